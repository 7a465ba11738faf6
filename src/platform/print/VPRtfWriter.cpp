#include "platform/print/VPRtfWriter.h"

#include "platform/print/VPDocument.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

namespace {

// Rounds to the nearest whole number, because RTF control words take integer arguments; for
// example 1417.6 twips is written as 1418.
QByteArray num(double v) { return QByteArray::number(qint64(std::llround(v))); }

// Appends text as RTF body text. The characters \, { and } get a backslash. A tab becomes \tab,
// and CR, LF or a CR LF pair becomes one \line. Any other control character below 0x20 is dropped,
// and ASCII is copied as it is.
void escape(QByteArray& out, const QString& text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text.at(i).unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out += '\\';
            out += char(u);
        } else if (u == u'\t') {
            out += "\\tab ";
        } else if (u == u'\r' || u == u'\n') {
            // a line break inside a cell; CR LF is one break
            if (u == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
                ++i;
            out += "\\line ";
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // in a group of its own, which the simpler RTF readers need to
            // resume the text after it
            out += "{\\u";
            out += QByteArray::number(int(qint16(u)));
            out += "?}";
        }
    }
}

// Holds the font and colour tables while one document is written; each Writer serves a single
// run().
class Writer
{
public:
    explicit Writer(const VPDocument& doc)
        : m_doc(doc), m_fonts(doc.fonts())
    {
    }

    // The body is written first and the header last, because familyIndex and colorIndex grow the
    // tables while the body is produced, and the tables must list every index the body uses.
    QByteArray run()
    {
        // Reserves index 0 for the header font (the \deff0 default) and colour 1 for black before
        // any body text takes a slot.
        collect();
        QByteArray body;
        writeSection(body);
        for (const Block& b : m_doc.flow()) {
            switch (b.kind) {
            case Block::Line: writeLine(body, b); break;
            case Block::Table: writeTable(body, m_doc.table(b.table)); break;
            // The \fs2 keeps the empty paragraph that carries the page break as small as possible.
            case Block::PageBreak: body += "\\pard\\plain\\fs2\\page\\par\n"; break;
            }
        }

        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_families.size(); ++i) {
            const QString& fam = m_families[i];
            const QString low = fam.toLower();
            // The RTF font family is only guessed from the name: a name containing "mono" counts
            // as modern, one containing "sans" as swiss, and every other name as roman.
            const char* kind = low.contains(u"mono"_s) ? "\\fmodern" : low.contains(u"sans"_s) ? "\\fswiss" : "\\froman";
            out += "{\\f" + QByteArray::number(i) + kind + "\\fcharset0 ";
            escape(out, fam);
            out += ";}";
        }
        // The empty entry right after \colortbl is colour 0, the automatic colour, so colorIndex
        // numbers the listed colours from 1.
        out += "}\n{\\colortbl;";
        for (QRgb c : m_colors)
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
                   + QByteArray::number(qBlue(c)) + ';';
        out += "}\n{\\*\\generator Tessarin;}\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Font table slots are keyed by family name alone. Fonts that differ only in size or style
    // share one \f entry, and a linear search finds an existing entry.
    int familyIndex(int font)
    {
        const QString fam = m_fonts.family(font);
        int i = int(m_families.indexOf(fam));
        if (i < 0) {
            i = int(m_families.size());
            m_families.push_back(fam);
        }
        return i;
    }

    int colorIndex(QRgb c)
    {
        // Forcing full alpha makes colours that differ only in alpha share one table entry; RTF
        // has no alpha.
        c |= 0xff000000;
        if (auto it = m_colorIndex.constFind(c); it != m_colorIndex.constEnd())
            return *it;
        m_colors.push_back(c);
        // Taken after the push, so the first colour gets 1, matching its position after the
        // automatic entry.
        const int i = int(m_colors.size());   // 0 is the automatic colour
        m_colorIndex.insert(c, i);
        return i;
    }

    void collect()
    {
        // When there are no pages, the document's own header font id is used, so \f0 still exists.
        familyIndex(m_doc.PageCount() ? m_doc.page(1).headerFont : m_doc.headerFontId());
        colorIndex(0xff000000);
    }

    QByteArray fontCodes(int font, QRgb color)
    {
        const FontSpec& s = m_fonts.spec(font);
        // \fs counts half-points: a 10.5 pt font gives \fs21.
        QByteArray f = "\\f" + QByteArray::number(familyIndex(font)) + "\\fs" + num(s.size * 2.0);
        if (s.bold)
            f += "\\b";
        // The italic flag is also taken from the resolved QFont, so a face that is italic by
        // itself is marked italic.
        if (s.italic || m_fonts.font(font).italic())
            f += "\\i";
        if (s.underline)
            f += "\\ul";
        f += "\\cf" + QByteArray::number(colorIndex(color));
        return f;
    }

    static const char* alignCode(int align)
    {
        // Alignment codes 0 to 8 are read as row times 3 plus column; code % 3 picks left (0),
        // centre (1) or right (2). Out-of-range codes count as 6, which is left.
        const int a = align < 0 || align > 8 ? 6 : align;
        switch (a % 3) {
        case 1: return "\\qc";
        case 2: return "\\qr";
        default: return "\\ql";
        }
    }

    // Writes a header or footer paragraph. Text with no | is centred. Otherwise the parts before,
    // between and after the bars go left, centre and right, using tab stops at half and full
    // printable width. A blank text writes nothing.
    void runningText(QByteArray& out, const QString& text, const Page& page)
    {
        if (text.trimmed().isEmpty())
            return;
        const int font = page.headerFont;
        const double width = page.size.width() - page.marginLeft - page.marginRight;
        QStringList parts = text.split(u'|');
        if (parts.size() == 1) {
            out += "\\pard\\plain\\qc";
            parts = {parts[0]};
        } else {
            // For example, a printable width of 9000 twips puts the centre tab at 4500 and the
            // right tab at 9000.
            out += "\\pard\\plain\\ql\\tqc\\tx" + num(width / 2.0) + "\\tqr\\tx" + num(width);
            // "A|B" is padded to three parts; parts past the third are never written, because the
            // loop stops at three.
            while (parts.size() < 3)
                parts.push_back(QString());
        }
        out += '{' + fontCodes(font, 0xff000000) + ' ';
        for (int i = 0; i < parts.size() && i < 3; ++i) {
            if (i > 0)
                out += "\\tab ";
            QString s = parts[i];
            // Capitals are applied before the % codes are read, so %D is not a code, and only
            // lower-case %d and %t become fields.
            if (m_fonts.capitals(font))
                s = s.toUpper();
            // %d page number, %t page count, %% a percent sign
            qsizetype start = 0;
            // "Page %d of %t" writes "Page ", a PAGE field, " of " and a NUMPAGES field. A % at
            // the very end, or one followed by any other character, is copied as it is.
            for (qsizetype k = 0; k < s.size(); ++k) {
                if (s.at(k) != u'%' || k + 1 >= s.size())
                    continue;
                const QChar n = s.at(k + 1);
                if (n != u'd' && n != u't' && n != u'%')
                    continue;
                escape(out, s.mid(start, k - start));
                // The field result 1 is only what a reader shows until it updates the fields.
                if (n == u'd')
                    out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
                else if (n == u't')
                    out += "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}";
                else
                    out += '%';
                // Skips the code letter; start then points just past it, so the next literal
                // stretch begins after the code.
                ++k;
                start = k + 1;
            }
            escape(out, s.mid(start));
        }
        out += "}\\par";
    }

    void writeSection(QByteArray& out)
    {
        // A document without pages gives only its paper size, with no margins, orientation, header
        // or footer.
        if (m_doc.PageCount() == 0) {
            out += "\\paperw" + num(m_doc.PageWidth()) + "\\paperh" + num(m_doc.PageHeight()) + "\n";
            return;
        }
        // Only the first page's set-up is written; any other page sizes or margins are not kept in
        // the RTF.
        const Page& p = m_doc.page(1);
        out += "\\paperw" + num(p.size.width()) + "\\paperh" + num(p.size.height()) + "\\margl" + num(p.marginLeft)
               + "\\margr" + num(p.marginRight) + "\\margt" + num(p.marginTop) + "\\margb" + num(p.marginBottom);
        if (p.orientation == Landscape)
            out += "\\landscape";
        // The same values are given again as section properties, because some readers take only
        // one of the two sets.
        out += "\n\\sectd\\pgwsxn" + num(p.size.width()) + "\\pghsxn" + num(p.size.height()) + "\\marglsxn"
               + num(p.marginLeft) + "\\margrsxn" + num(p.marginRight) + "\\margtsxn" + num(p.marginTop)
               + "\\margbsxn" + num(p.marginBottom) + "\\headery" + num(p.headerMargin) + "\\footery"
               + num(p.footerMargin);
        if (p.orientation == Landscape)
            out += "\\lndscpsxn";
        out += '\n';
        if (!p.header.trimmed().isEmpty()) {
            out += "{\\header ";
            runningText(out, p.header, p);
            out += "}\n";
        }
        if (!p.footer.trimmed().isEmpty()) {
            out += "{\\footer ";
            runningText(out, p.footer, p);
            out += "}\n";
        }
    }

    void writeLine(QByteArray& out, const Block& b)
    {
        out += "\\pard\\plain";
        out += alignCode(b.align);
        if (b.runs.empty()) {
            out += "\\par\n";
            return;
        }
        for (const Run& r : b.runs) {
            out += '{' + fontCodes(r.font, r.color) + ' ';
            escape(out, r.text);
            out += '}';
        }
        out += "\\par\n";
    }

    void writeTable(QByteArray& out, const TableOut& t)
    {
        // A table with no rows or no columns writes nothing; it needs no closing \pard.
        if (t.rows == 0 || t.cols == 0)
            return;
        // \trleft is measured from the left margin, while t.left is measured from the paper edge,
        // so page 1's margin is subtracted.
        const double left = m_doc.PageCount() ? t.left - m_doc.page(1).marginLeft : t.left;
        // \trgaph is half the space between cells, so the cell padding stands in for it.
        const double gap = VPDocument::CellPadX;
        // the anchor of every cell a span covers
        std::vector<std::pair<int, int>> anchor(size_t(t.rows * t.cols), {0, 0});
        // Every cell of a span maps to its top-left cell; a cell that is not covered is its own
        // anchor. Example: a 2-by-2 span at (1,1) maps (1,1), (1,2), (2,1) and (2,2) to (1,1).
        for (int r = 1; r <= t.rows; ++r)
            for (int c = 1; c <= t.cols; ++c) {
                const TableCellOut& cell = t.cell(r, c);
                if (cell.covered)
                    continue;
                for (int rr = r; rr < r + cell.rowSpan; ++rr)
                    for (int cc = c; cc < c + cell.colSpan; ++cc)
                        anchor[size_t((rr - 1) * t.cols + (cc - 1))] = {r, c};
            }

        // RTF wants each row's cell definitions (\clN… \cellx) before its contents, so every row
        // is written in two passes over the columns.
        for (int r = 1; r <= t.rows; ++r) {
            out += "\\trowd\\trgaph" + num(gap) + "\\trleft" + num(left);
            if (t.header[size_t(r - 1)])
                out += "\\trhdr";
            if (t.setHeights[size_t(r - 1)] > 0)
                out += "\\trrh" + num(t.setHeights[size_t(r - 1)]);
            out += '\n';
            double x = left;
            for (int c = 1; c <= t.cols; ++c) {
                const auto [ar, ac] = anchor[size_t((r - 1) * t.cols + (c - 1))];
                const TableCellOut& a = t.cell(ar, ac);
                // The first cell of a vertical merge gets \clvmgf and the cells below it get
                // \clvmrg; \clmgf and \clmrg do the same across a row.
                if (ar == r && a.rowSpan > 1)
                    out += "\\clvmgf";
                else if (ar < r)
                    out += "\\clvmrg";
                if (ac == c && a.colSpan > 1)
                    out += "\\clmgf";
                else if (ac < c)
                    out += "\\clmrg";
                // Vertical alignment is the row of the code, code / 3: 0 is top, 1 is bottom and 2
                // is centre, matching emitText.
                const int v = (a.align < 0 || a.align > 8 ? 6 : a.align) / 3;
                out += v == 0 ? "\\clvertalt" : v == 1 ? "\\clvertalb" : "\\clvertalc";
                // Covered cells take their edges from the anchor cell and the anchor's position,
                // so every cell of a span is bordered alike.
                writeEdges(out, t, a, ar, ac);
                if (qAlpha(a.back))
                    out += "\\clcbpat" + QByteArray::number(colorIndex(a.back));
                // \cellx is each cell's right edge, counted from the same origin as \trleft.
                x += t.colWidths[size_t(c - 1)];
                out += "\\cellx" + num(x) + '\n';
            }
            for (int c = 1; c <= t.cols; ++c) {
                const auto [ar, ac] = anchor[size_t((r - 1) * t.cols + (c - 1))];
                const TableCellOut& cell = t.cell(r, c);
                out += "\\pard\\intbl\\plain";
                // Only the anchor cell gets text; the cells a span covers still need an empty
                // \cell, so the counts match the definitions.
                if (ar == r && ac == c) {
                    out += alignCode(cell.align);
                    out += '{' + fontCodes(cell.fitFont, cell.color) + ' ';
                    escape(out, cell.text);
                    out += '}';
                }
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
        out += "\\pard\n";
    }

    // Works out which sides of the cell lie on the table's outer boundary. An outer side takes
    // penTB or penLR and the inner sides take pen. A side is drawn only when its flag is set and
    // its pen is above zero.
    void writeEdges(QByteArray& out, const TableOut& t, const TableCellOut& a, int r, int c)
    {
        const bool top = r == 1;
        const bool bottom = r + a.rowSpan - 1 == t.rows;
        const bool left = c == 1;
        const bool right = c + a.colSpan - 1 == t.cols;
        auto edge = [&](const char* code, bool on, double pen) {
            if (!on || pen <= 0)
                return;
            out += code;
            // Widths above 75 twips are written as 75.
            out += "\\brdrs\\brdrw" + num(std::min(pen, 75.0));
        };
        // With EdgesFromTable, the box flag rules the outer sides and the row or column flags rule
        // the inner sides.
        if (a.edges == EdgesFromTable) {
            const int B = t.border;
            edge("\\clbrdrt", top ? (B & BorderBox) : (B & BorderRows), top ? t.penTB : t.pen);
            edge("\\clbrdrl", left ? (B & BorderBox) : (B & BorderColumns), left ? t.penLR : t.pen);
            edge("\\clbrdrb", bottom ? (B & BorderBox) : (B & BorderRows), bottom ? t.penTB : t.pen);
            edge("\\clbrdrr", right ? (B & BorderBox) : (B & BorderColumns), right ? t.penLR : t.pen);
        } else {
            // The cell's own edge bits decide which sides appear; position only picks the pen.
            edge("\\clbrdrt", a.edges & EdgeTop, top ? t.penTB : t.pen);
            edge("\\clbrdrl", a.edges & EdgeLeft, left ? t.penLR : t.pen);
            edge("\\clbrdrb", a.edges & EdgeBottom, bottom ? t.penTB : t.pen);
            edge("\\clbrdrr", a.edges & EdgeRight, right ? t.penLR : t.pen);
        }
    }

    const VPDocument& m_doc;
    // A reference to the document's font table, used for family names, specs and capitals.
    FontTable& m_fonts;
    // Font table entries in \fN order.
    QStringList m_families;
    // Colours in \cfN order, where entry k is \cf(k+1).
    QList<QRgb> m_colors;
    // Maps an opaque colour to its \cf index, so each colour is listed once.
    QHash<QRgb, int> m_colorIndex;
};

} // namespace

QByteArray rtfText(const VPDocument& doc)
{
    return Writer(doc).run();
}

bool writeRtf(const VPDocument& doc, const QString& path, FileError* error)
{
    // The whole RTF is built in memory before any byte is written.
    const FileError result = writeWholeFile(path, rtfText(doc));
    // When error is null, the reason for a failure is dropped and only the bool is returned.
    if (error)
        *error = result;
    return !result.failed();
}

} // namespace vp
