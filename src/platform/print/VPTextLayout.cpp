#include "platform/print/VPTextLayout.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace vp {

std::vector<QString> hardLines(const QString& text)
{
    std::vector<QString> out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (!isLineBreak(c))
            continue;
        out.push_back(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    out.push_back(text.mid(start));
    return out;
}

void wrapLine(FontTable& fonts, int font, const QString& line, double avail, std::vector<QString>& out)
{
    if (avail <= 0 || fonts.width(font, line) <= avail + LayoutEps) {
        out.push_back(line);
        return;
    }
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    QString cur;
    for (const QString& w : words) {
        const QString cand = cur.isEmpty() ? w : cur + u' ' + w;
        if (fonts.width(font, cand) <= avail + LayoutEps) {
            cur = cand;
            continue;
        }
        if (!cur.isEmpty()) {
            out.push_back(cur);
            cur.clear();
        }
        if (fonts.width(font, w) <= avail + LayoutEps) {
            cur = w;
            continue;
        }
        QString piece;
        for (qsizetype i = 0; i < w.size(); ++i) {
            QString unit(w.at(i));
            if (w.at(i).isHighSurrogate() && i + 1 < w.size())
                unit += w.at(++i);
            if (!piece.isEmpty() && fonts.width(font, piece + unit) > avail + LayoutEps) {
                out.push_back(piece);
                piece.clear();
            }
            piece += unit;
        }
        cur = piece;
    }
    if (!cur.isEmpty() || out.empty())
        out.push_back(cur);
}

namespace {

bool hasBreakOrTab(const QString& text)
{
    for (const QChar c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            return true;
    return false;
}

// The cell's lines as they stand in the text: its own line breaks, tabs read
// as blanks.
std::vector<QString> cellHardLines(const QString& text)
{
    if (!hasBreakOrTab(text))
        return {text};
    std::vector<QString> lines = hardLines(text);
    for (QString& line : lines)
        line.replace(u'\t', u' ');
    return lines;
}

// Whether a text set in `font` is no wider than avail; measured only when
// its characters' advances leave it in doubt.
bool fitsWidth(FontTable& fonts, int font, const QString& text, double avail)
{
    return fonts.surelyFits(font, text, avail) || fonts.width(font, text) <= avail + LayoutEps;
}

// Breaks one line between words only; a word wider than avail stands alone.
void wrapWords(FontTable& fonts, int font, const QString& line, double avail, std::vector<QString>& out)
{
    if (avail <= 0 || fitsWidth(fonts, font, line, avail)) {
        out.push_back(line);
        return;
    }
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    QString cur;
    for (const QString& w : words) {
        if (cur.isEmpty()) {
            cur = w;
            continue;
        }
        const QString cand = cur + u' ' + w;
        if (fitsWidth(fonts, font, cand, avail)) {
            cur = cand;
            continue;
        }
        out.push_back(cur);
        cur = w;
    }
    if (!cur.isEmpty() || out.empty())
        out.push_back(cur);
}

bool hasWordWiderThan(FontTable& fonts, int font, const std::vector<QString>& lines, double avail)
{
    for (const QString& line : lines) {
        if (!line.contains(u' ')) {
            if (!fitsWidth(fonts, font, line, avail))
                return true;
            continue;
        }
        for (const QStringView w : QStringView(line).split(u' ', Qt::SkipEmptyParts))
            if (!fitsWidth(fonts, font, w.toString(), avail))
                return true;
    }
    return false;
}

double widestWord(FontTable& fonts, int font, const std::vector<QString>& lines)
{
    double widest = 0;
    for (const QString& line : lines) {
        if (!line.contains(u' ')) {
            widest = std::max(widest, fonts.width(font, line)); // one word: the cell's own text, shared
            continue;
        }
        for (const QStringView w : QStringView(line).split(u' ', Qt::SkipEmptyParts))
            widest = std::max(widest, fonts.width(font, w.toString()));
    }
    return widest;
}

} // namespace

CellFit fitCellText(FontTable& fonts, int font, const QString& text, double avail)
{
    CellFit fit;
    fit.font = font;
    const int size20 = int(std::lround(fonts.spec(font).size * 20.0));
    const int floor20 = std::min(size20, int(std::lround(MinFittedFontSize * 20.0)));
    const bool canShrink = size20 > floor20;
    if (!hasBreakOrTab(text)) {
        // The usual cell: one line that fits, most often seen to fit without
        // measuring it (it is measured when it is drawn); or one word in a
        // font that cannot be made smaller, which stands as it is whatever
        // its width.
        if (avail <= 0 || (!canShrink && !text.contains(u' ')) || fitsWidth(fonts, font, text, avail)) {
            fit.wholeText = true;
            return fit;
        }
    }
    const std::vector<QString> lines = cellHardLines(text);
    if (avail > 0 && canShrink && hasWordWiderThan(fonts, font, lines, avail)) {
        // A word that does not fit: the largest size at which every word
        // does, in steps of a twentieth of a point, down to the floor.
        const double widest = widestWord(fonts, font, lines);
        int s20 = std::clamp(int(std::floor(size20 * avail / widest)), floor20, size20 - 1);
        int f = fonts.resized(font, s20 / 20.0);
        while (s20 > floor20 && widestWord(fonts, f, lines) > avail + LayoutEps) {
            --s20;
            f = fonts.resized(font, s20 / 20.0);
        }
        fit.font = f;
    }
    static thread_local std::vector<QString> out;
    out.clear();
    for (const QString& line : lines)
        wrapWords(fonts, fit.font, line, avail, out);
    fit.lines = int(std::max<size_t>(1, out.size()));
    fit.wholeText = out.size() == 1 && out.front() == text;
    return fit;
}

void wrapCellText(FontTable& fonts, int font, const QString& text, double avail, std::vector<QString>& out)
{
    out.clear();
    for (const QString& line : cellHardLines(text))
        wrapWords(fonts, font, line, avail, out);
}

} // namespace vp
