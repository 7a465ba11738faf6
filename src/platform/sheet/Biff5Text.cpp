/*
 * Reads a BIFF record stream, where each record is a little-endian id and body length followed by
 * the body. walk() serves isEncrypted() and labels() and stops at an EOF record. recordsFit()
 * instead checks every record of the stream past each EOF. labels() first scans the globals for
 * the offset of the first worksheet's BOF, then walks that sheet. decode1258() maps each byte
 * through a table to one UTF-16 unit.
 */
#include "platform/sheet/Biff5Text.h"

#include <QtEndian>

namespace sheet {
namespace {

constexpr quint16 kBof = 0x0809;
constexpr quint16 kEof = 0x000A;
constexpr quint16 kFilePass = 0x002F;
constexpr quint16 kBoundSheet = 0x0085;
constexpr quint16 kLabel = 0x0204;
constexpr quint16 kRString = 0x00D6;
constexpr quint16 kFormat = 0x041E;

// Reads without a bounds check; every caller checks the size first.
quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData()) + at);
}
quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(b.constData()) + at);
}

// Walks the records from `at` to the next EOF record; the callback sees each
// record's id and body. False when a record runs past the stream.
template<typename F>
bool walk(const QByteArray& s, qsizetype at, F&& f)
{
    // Fewer than four bytes left means no further header, so a stream that ends without an EOF
    // record gives false.
    while (at + 4 <= s.size()) {
        const quint16 id = u16(s, at);
        const quint16 len = u16(s, at + 2);
        if (at + 4 + len > s.size())
            return false;
        // A callback that returns false stops the walk, and the walk counts as whole.
        if (!f(id, s.mid(at + 4, len)))
            return true;
        if (id == kEof)
            return true;
        at += 4 + len;
    }
    return false;
}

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

} // namespace

bool Biff5Text::recordsFit(const QByteArray& s)
{
    qsizetype at = 0;
    bool biff8 = false;
    // Unlike walk(), this runs past EOF records through every substream of the stream.
    while (at + 4 <= s.size()) {
        const quint16 id = u16(s, at);
        const qsizetype len = u16(s, at + 2);
        if (at + 4 + len > s.size())
            return false;
        // A BOF of version 0x0600 marks BIFF8; the flag holds until the next BOF.
        if (id == kBof && len >= 2)
            biff8 = u16(s, at + 4) == 0x0600;
        // FreeXL also copies a text cell and a number format by their stated lengths: they must fit their records
        if ((id == kLabel || id == kRString) && len >= 8) {
            const qsizetype chars = u16(s, at + 4 + 6);
            // The count is at body offset 6; BIFF8 adds a flag byte at 8 whose bit 0 means two
            // bytes a character. BIFF8, length 15, 3 characters, flag 1: need 9 + 6 = 15, fits.
            // BIFF5, length 10, 3 characters: need 11, fails.
            const qsizetype need = biff8 ? (len >= 9 && (s.at(at + 4 + 8) & 1) ? 9 + 2 * chars : 9 + chars) : 8 + chars;
            if (need > len)
                return false;
        }
        if (id == kFormat && len >= 3) {
            // In BIFF8 the count is at body offset 2 and the flag at 4, and a body under 5 bytes
            // fails. In BIFF5 a count byte at offset 2 follows the index: length 5 with count 3
            // needs 6 and fails.
            const qsizetype need = biff8 ? (len >= 5 ? 5 + u16(s, at + 4 + 2) * ((s.at(at + 4 + 4) & 1) ? 2 : 1) : 5)
                                         : 3 + quint8(s.at(at + 4 + 2));
            if (need > len)
                return false;
        }
        at += 4 + len;
    }
    return true;
}

bool Biff5Text::isEncrypted(const QByteArray& s)
{
    bool found = false;
    walk(s, 0, [&](quint16 id, const QByteArray&) {
        if (id == kFilePass)
            found = true;
        // Returning false after the first FILEPASS ends the walk there.
        return !found;
    });
    return found;
}

bool Biff5Text::labels(const QByteArray& s, QList<Label>* out)
{
    // the globals name each sheet with the offset of its BOF; the first worksheet is read
    qsizetype sheetAt = -1;
    const bool globalsOk = walk(s, 0, [&](quint16 id, const QByteArray& body) {
        // Only the first sheet whose byte 5 is zero is taken; its first four bytes give the offset
        // of its BOF.
        if (id == kBoundSheet && body.size() >= 6 && sheetAt < 0 && quint8(body.at(5)) == 0)
            sheetAt = u32(body, 0);
        return true;
    });
    // The globals must reach their EOF, and the offset must point inside the stream at a BOF
    // record.
    if (!globalsOk || sheetAt < 0 || sheetAt + 4 > s.size() || u16(s, sheetAt) != kBof)
        return false;
    return walk(s, sheetAt, [&](quint16 id, const QByteArray& body) {
        if ((id == kLabel || id == kRString) && body.size() >= 8) {
            const int length = u16(body, 6);
            // Row at body offset 0, column at 2, text bytes from offset 8; mid() clips a length
            // that runs past the body.
            out->append({u16(body, 0), u16(body, 2), body.mid(8, length)});
        }
        return true;
    });
}

QString Biff5Text::decode1258(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    // Each byte gives exactly one character, so the text is as long as the bytes and combining
    // tone marks stay separate.
    for (const char c : bytes) {
        const auto b = quint8(c);
        text.append(QChar(b < 0x80 ? char16_t(b) : k1258[b - 0x80]));
    }
    return text;
}

} // namespace sheet
