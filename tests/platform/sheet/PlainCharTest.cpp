// Texts the reader judges byte by byte. Built twice: with the compiler's own
// char and, in test_sheet_unsigned_char, with the reader and these tests built
// where a plain char is unsigned, as on ARM Linux.
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"

#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using sheet::SheetCell;

namespace {

QByteArray u16(int v)
{
    QByteArray out(2, '\0');
    qToLittleEndian<quint16>(quint16(v), out.data());
    return out;
}

QByteArray record(int id, const QByteArray& body)
{
    return u16(id) + u16(int(body.size())) + body;
}

// An Excel 5 workbook in code page 1200 of one sheet holding `cells`.
sheet::WorkbookReadResult readExcel5(const QByteArray& cells)
{
    const QByteArray globalsBof = record(0x0809, u16(0x0500) + u16(0x0005) + QByteArray(4, '\0'));
    const QByteArray sheetBof = record(0x0809, u16(0x0500) + u16(0x0010) + QByteArray(4, '\0'));
    const QByteArray eof = record(0x000A, {});
    const QByteArray codePage = record(0x0042, u16(1200));
    const auto boundSheet = [](quint32 position) {
        QByteArray at(4, '\0');
        qToLittleEndian<quint32>(position, at.data());
        return record(0x0085, at + QByteArray("\0\0\x01S", 4));
    };
    const qsizetype head = (globalsBof + codePage + boundSheet(0) + eof).size();
    const QByteArray stream
        = globalsBof + codePage + boundSheet(quint32(head)) + eof + sheetBof + cells + eof;
    return sheet::ReadWorkbook(sheet::CompoundFile::withStream(u"Book"_s, stream));
}

} // namespace

// A text of code page 1200 whose record has no room for two bytes a character
// holds `length` bytes: one a character where all are ASCII (1 to 127), else
// UTF-16LE. Every byte value in the first place of a two-byte text.
TEST(PlainChar, Biff5CodePage1200BytesAreAsciiOnlyBelow128)
{
    QByteArray cells;
    for (int byte = 1; byte < 256; ++byte)
        cells += record(0x0204, u16(byte - 1) + u16(0) + u16(15) + u16(2) + char(byte) + 'A');
    const auto read = readExcel5(cells);
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    const sheet::Sheet& s = read.sheets.first();
    for (int byte = 1; byte < 256; ++byte) {
        const QString expected
            = byte < 0x80 ? QString(QChar(char16_t(byte))) + u'A' : QString(QChar(char16_t(0x4100 | byte)));
        EXPECT_EQ(s.cell(byte - 1, 0), SheetCell::fromText(expected)) << "byte " << byte;
    }
}
