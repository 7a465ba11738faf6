#pragma once
// Helpers shared by the text tests: readable QString output, byte texts and
// the letter list.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

QT_BEGIN_NAMESPACE
// Shows a QString in failure messages: printable ASCII as it is, everything
// else as \uXXXX, so that legacy bytes can be read.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"';
    for (const QChar c : s) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            *os << char(c.unicode());
        } else {
            static const char hex[] = "0123456789ABCDEF";
            *os << "\\u" << hex[(c.unicode() >> 12) & 15] << hex[(c.unicode() >> 8) & 15]
                << hex[(c.unicode() >> 4) & 15] << hex[c.unicode() & 15];
        }
    }
    *os << '"';
}
QT_END_NAMESPACE

namespace texttest {

// A legacy text: one QChar per byte.
inline QString bytes(std::initializer_list<int> codes)
{
    QString s;
    for (const int c : codes)
        s.append(QChar(char16_t(c)));
    return s;
}

inline QString fromHex(const QString& hex)
{
    QString s;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        s.append(QChar(char16_t(hex.mid(i, 2).toUShort(nullptr, 16))));
    return s;
}

struct LetterRow {
    QString letter;
    bool tcvn3LowerCode = false; // a capital TCVN3 writes with its small letter's code
    QString tcvn3, vni, viscii;  // bytes, one QChar each
};

inline QList<LetterRow> readLetterTable()
{
    QList<LetterRow> rows;
    QFile f(QStringLiteral(TESSARIN_SOURCE_DIR "/tests/platform/text/data/vietnamese-letters.tsv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList cells = lines.at(i).split(u'\t');
        if (cells.size() < 6)
            continue;
        LetterRow r;
        r.letter = cells.at(0);
        r.tcvn3 = fromHex(cells.at(2));
        r.tcvn3LowerCode = !cells.at(3).isEmpty();
        r.vni = fromHex(cells.at(4));
        r.viscii = fromHex(cells.at(5));
        rows.append(r);
    }
    return rows;
}

} // namespace texttest
