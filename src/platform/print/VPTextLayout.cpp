#include "platform/print/VPTextLayout.h"

#include <QStringList>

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

void wrapText(FontTable& fonts, int font, const QString& text, double avail, std::vector<QString>& out)
{
    out.clear();
    if (!text.contains(u'\r') && !text.contains(u'\n') && !text.contains(u'\t')) {
        wrapLine(fonts, font, text, avail, out);
        return;
    }
    for (QString line : hardLines(text)) {
        line.replace(u'\t', u' ');
        wrapLine(fonts, font, line, avail, out);
    }
}

} // namespace vp
