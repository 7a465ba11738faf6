#include "platform/sheet/CodePage.h"

#include <QStringDecoder>
#include <QtEndian>

#include <new>

namespace sheet {
namespace {

// 0x80..0x9F of Windows code page 1252; 0xA0..0xFF are those of Latin-1
constexpr char16_t k1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// 0x80..0xFF of Windows code page 1258
constexpr char16_t k1258[128]
    = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0xFFFD, 0x2039, 0x0152,
       0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
       0xFFFD, 0x203A, 0x0153, 0xFFFD, 0xFFFD, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
       0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
       0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
       0x00C1, 0x00C2, 0x0102, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x0300, 0x00CD,
       0x00CE, 0x00CF, 0x0110, 0x00D1, 0x0309, 0x00D3, 0x00D4, 0x01A0, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
       0x00DB, 0x00DC, 0x01AF, 0x0303, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
       0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x0301, 0x00ED, 0x00EE, 0x00EF, 0x0111, 0x00F1, 0x0323, 0x00F3, 0x00F4,
       0x01A1, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x01B0, 0x20AB, 0x00FF};

QString byTable(const QByteArray& bytes, int codePage)
{
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        const auto b = quint8(c);
        if (b < 0x80)
            *out++ = b;
        else if (codePage == 1258)
            *out++ = k1258[b - 0x80];
        else
            *out++ = b < 0xA0 ? k1252[b - 0x80] : char16_t(b);
    }
    return text;
}

// The name of a converter for the code page, empty when the system has none.
QByteArray converterName(int codePage)
{
    switch (codePage) {
    case 10000:
    case 32768: return "macintosh";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 950: return "Big5";
    default: break;
    }
    for (const char* prefix : {"windows-", "cp", "ibm-"}) {
        const QByteArray name = prefix + QByteArray::number(codePage);
        if (QStringDecoder(name.constData()).isValid())
            return name;
    }
    return {};
}

// The code pages of two bytes a character that the system decodes: whether
// `b` begins a character of two bytes.
bool isLeadByte(int codePage, quint8 b)
{
    switch (codePage) {
    case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    case 936:
    case 949:
    case 950: return b >= 0x81 && b <= 0xFE;
    default: return false;
    }
}

// Whether the bytes end in a lead byte without the byte it needs after it.
bool endsInLoneLeadByte(int codePage, const QByteArray& bytes)
{
    bool lone = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        lone = isLeadByte(codePage, quint8(bytes.at(i)));
        if (lone && i + 1 < bytes.size()) {
            ++i;
            lone = false;
        }
    }
    return lone;
}

} // namespace

CodePage::CodePage(int codePage)
{
    // 1252 also for the codes that stand for it and for ASCII
    if (codePage == 1252 || codePage == 367 || codePage == 32769)
        table_ = 1252;
    else if (codePage == 1200)
        utf16_ = true;
    else if (codePage == 1258)
        table_ = 1258;
    else
        converter_ = converterName(codePage);
    if (!converter_.isEmpty())
        codePage_ = codePage;
}

QString CodePage::decode(const QByteArray& bytes) const
{
    if (table_ != 0)
        return byTable(bytes, table_);
    if (utf16_) {
        QString text(bytes.size() / 2, Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            out[i] = qFromLittleEndian<quint16>(bytes.constData() + 2 * i);
        return text;
    }
    if (converter_.isEmpty())
        return {};
    // Bytes the code page does not have become U+FFFD. The system's
    // converters keep a lead byte at the end for a next call that never comes,
    // and give bytes that Windows leaves undefined (0x98 of code page 1251) as
    // C1 control characters, which no text holds.
    const bool loneLead = endsInLoneLeadByte(codePage_, bytes);
    QStringDecoder decoder(converter_.constData());
    // the converter opened when the code page was made: one that does not open now lacks memory,
    // and would give an empty text
    if (!decoder.isValid())
        throw std::bad_alloc();
    QString text = decoder.decode(loneLead ? bytes.chopped(1) : bytes);
    for (QChar& c : text) {
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            c = QChar::ReplacementCharacter;
    }
    if (loneLead)
        text.append(QChar::ReplacementCharacter);
    return text;
}

} // namespace sheet
