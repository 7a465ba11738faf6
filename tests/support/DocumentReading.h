#pragma once
// Reading a laid-out print document the way the printout tests do: the
// running text of a page and of the document, the ruled tables, a table row's texts, a page of
// a given printable width, and a stand-in for the standard heading drawn first.
#include "platform/print/VPDocument.h"

#include <QStringList>
#include <QVariant>

#include <vector>

namespace testsupport {

// Every text of running text on a page (outside tables), joined by '|'.
inline QString runningText(const VPDocument& doc, int page)
{
    QStringList out;
    for (const vp::TextItem& t : doc.page(page).texts)
        if (t.table < 0)
            out << t.text;
    return out.join(u'|');
}

// The running texts of a page, one entry each, with their fonts' names:
// "text@font".
inline QStringList runningTextWithFonts(const VPDocument& doc, int page)
{
    QStringList out;
    for (const vp::TextItem& t : doc.page(page).texts)
        if (t.table < 0)
            out << t.text + u'@' + doc.fonts().spec(t.font).name;
    return out;
}

// The lines of running text of the whole document as built, tabs kept,
// empty lines left out.
inline QStringList flowLines(const VPDocument& doc)
{
    QStringList out;
    for (const vp::Block& b : doc.flow()) {
        QString line;
        for (const vp::Run& r : b.runs)
            line += r.text;
        if (b.kind == vp::Block::Line && !line.isEmpty())
            out << line;
    }
    return out;
}

// The indexes of the tables with borders all round (a heading has none).
inline std::vector<int> ruledTables(const VPDocument& doc)
{
    std::vector<int> out;
    for (int i = 0; i < doc.tableCount(); ++i)
        if (doc.table(i).border == vp::BorderAll)
            out.push_back(i);
    return out;
}

// The first table with borders all round, or none.
inline const vp::TableOut* firstRuledTable(const VPDocument& doc)
{
    const std::vector<int> ruled = ruledTables(doc);
    return ruled.empty() ? nullptr : &doc.table(ruled.front());
}

// An A4 page (portrait unless the caller turns it) whose printable width,
// between equal side margins, is `printable` twips.
inline void setPrintableWidth(VPDocument& doc, double printable)
{
    doc.setPaperSize(9);
    doc.setOrientation(vp::Portrait);
    const double margin = (doc.PageWidth() - printable) / 2;
    doc.setMarginLeft(margin);
    doc.setMarginRight(margin);
}

// The texts of a table row, column by column.
inline QStringList rowTexts(const vp::TableOut& t, int row)
{
    QStringList out;
    for (int c = 1; c <= t.cols; ++c)
        out << t.cell(row, c).text;
    return out;
}

// A stand-in for the standard heading: a borderless table of one row and
// two cells.
inline void standInHeading(VPDocument& doc)
{
    doc.StartTable();
    doc.setTableBorder(vp::BorderNone);
    doc.setTableCell(vp::TableRows, QVariant(1));
    doc.setTableCell(vp::TableCols, QVariant(2));
    doc.setTableCell(vp::CellText, 1, 1, QVariant(QStringLiteral("SỞ GD&ĐT")));
    doc.setTableCell(vp::CellText, 1, 2, QVariant(QStringLiteral("Kỳ thi")));
    doc.EndTable();
}

} // namespace testsupport
