#include "platform/sheet/Biff5Text.h"
#include "platform/sheet/SheetReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using sheet::ReadSheetFile;
using sheet::SheetCell;
using sheet::SheetReadError;
using Kind = sheet::SheetReadError::Kind;
using Type = sheet::SheetCell::Type;

namespace {

QString fixture(const char* name)
{
    return QString::fromUtf8(TESSARIN_SOURCE_DIR "/tests/platform/sheet/data/") + QString::fromUtf8(name);
}

struct CellCase
{
    int row;
    int column;
    SheetCell cell;
};

// What both fixtures hold; they were written by a spreadsheet program from the same rows.
std::vector<CellCase> commonCells()
{
    return {
        {0, 0, SheetCell::fromText(u"Họ và tên"_s)},
        {0, 1, SheetCell::fromText(u"Ngày sinh"_s)},
        {0, 2, SheetCell::fromText(u"Giới tính"_s)},
        {0, 3, SheetCell::fromText(u"Điểm"_s)},
        {0, 4, SheetCell::fromText(u"Số"_s)},
        {1, 0, SheetCell::fromText(u"Nguyễn Văn An"_s)},
        {1, 1, SheetCell::fromDate(QDate(2000, 5, 13))},
        {1, 2, SheetCell::fromText(u"Nam"_s)},
        {1, 3, SheetCell::fromNumber(7.5)},
        {1, 4, SheetCell::fromInteger(12)},
        {2, 0, SheetCell::fromText(u"Trần Thị Bích Ngọc"_s)},
        {2, 1, SheetCell::fromDate(QDate(1999, 12, 31))},
        {2, 2, SheetCell::fromText(u"nữ"_s)},
        {2, 3, SheetCell::fromNumber(9.25)},
        {2, 4, SheetCell::fromInteger(-3)},
        {3, 0, SheetCell::fromText(u"Lê Đức Thọ"_s)},
        {3, 1, SheetCell()},
        {3, 2, SheetCell::fromText(u"NAM"_s)},
        {3, 3, SheetCell()},
        {3, 4, SheetCell::fromInteger(100000)},
        {4, 0, SheetCell::fromText(u"Phạm Thị Hường"_s)},
        {4, 3, SheetCell::fromNumber(0.1)},
        {4, 4, SheetCell::fromInteger(0)},
        {5, 0, SheetCell()},
        {5, 4, SheetCell()},
        {6, 0, SheetCell::fromText(u"Ô sau một dòng trống"_s)},
        {6, 1, SheetCell()},
    };
}

void expectCells(const char* file, const std::vector<CellCase>& cases)
{
    const auto result = ReadSheetFile(fixture(file));
    ASSERT_TRUE(result.ok()) << result.error.detail.toStdString();
    EXPECT_EQ(result.sheet.rowCount(), 7);
    EXPECT_EQ(result.sheet.columnCount(), 5);
    for (const CellCase& c : cases) {
        const SheetCell got = result.sheet.cell(c.row, c.column);
        EXPECT_EQ(got, c.cell) << file << " cell " << c.row << "," << c.column << ": got type " << int(got.type)
                               << " \"" << got.displayText().toStdString() << "\", want \""
                               << c.cell.displayText().toStdString() << "\"";
    }
}

} // namespace

TEST(SheetReader, Biff8CellsArriveTyped)
{
    auto cases = commonCells();
    cases.push_back({4, 1, SheetCell::fromDateTime(QDate(2001, 1, 2), QTime(8, 30, 15))});
    cases.push_back({4, 2, SheetCell()}); // an empty text is written as no cell
    expectCells("candidates-biff8.xls", cases);
}

// FreeXL shifts the texts of a code page 1258 workbook by one letter; they must come out whole.
TEST(SheetReader, Biff5CodePage1258TextsArriveWhole)
{
    auto cases = commonCells();
    cases.push_back({4, 1, SheetCell::fromDate(QDate(2001, 1, 2))}); // the CSV import kept the date only
    cases.push_back({4, 2, SheetCell()});
    expectCells("candidates-biff5.xls", cases);
}

TEST(SheetReader, TextsAreComposed)
{
    for (const char* file : {"candidates-biff5.xls", "candidates-biff8.xls"}) {
        const auto result = ReadSheetFile(fixture(file));
        ASSERT_TRUE(result.ok()) << file;
        for (int r = 0; r < result.sheet.rowCount(); ++r) {
            for (int c = 0; c < result.sheet.columnCount(); ++c) {
                const QString text = result.sheet.cell(r, c).text;
                EXPECT_EQ(text, text.normalized(QString::NormalizationForm_C)) << file << " " << r << "," << c;
            }
        }
    }
    // code page 1258 keeps "ễ" as "ê" and a combining tilde: read back as one letter
    const QByteArray stored("Nguy\xEA\xDEn", 7);
    EXPECT_EQ(sheet::Biff5Text::decode1258(stored), u"Nguy\u00ea\u0303n"_s);
    EXPECT_EQ(SheetCell::fromText(sheet::Biff5Text::decode1258(stored)).text, u"Nguyễn"_s);
}

TEST(SheetReader, DisplayTextIsWhatTheSheetShows)
{
    EXPECT_EQ(SheetCell::fromDate(QDate(2000, 5, 3)).displayText(), u"03/05/2000"_s);
    EXPECT_EQ(SheetCell::fromDateTime(QDate(2001, 1, 2), QTime(8, 30, 15)).displayText(), u"02/01/2001 08:30:15"_s);
    EXPECT_EQ(SheetCell::fromNumber(0.1).displayText(), u"0.1"_s);
    EXPECT_EQ(SheetCell::fromNumber(1e20).displayText(), u"1e+20"_s);
    EXPECT_EQ(SheetCell::fromInteger(-3).displayText(), u"-3"_s);
    EXPECT_TRUE(SheetCell::fromDate(QDate(2000, 5, 3)).isNumeric());
    EXPECT_FALSE(SheetCell::fromText(u"12"_s).isNumeric());
    EXPECT_EQ(SheetCell::fromDate(QDate(2000, 5, 3)).plainText(), u"2000-05-03"_s);
}

TEST(SheetReader, ErrorsTellTheirKindApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(u"empty.xls"_s);
    QFile(empty).open(QIODevice::WriteOnly);
    const struct
    {
        QString path;
        Kind kind;
    } cases[] = {
        {fixture("damaged.xls"), Kind::Damaged},
        {fixture("renamed-text.xls"), Kind::NotSpreadsheet},
        {empty, Kind::NotSpreadsheet},
        {dir.filePath(u"missing.xls"_s), Kind::CannotOpen},
        {fixture("encrypted-biff8.xls"), Kind::PasswordProtected},
    };
    for (const auto& c : cases) {
        const auto result = ReadSheetFile(c.path);
        EXPECT_EQ(result.error.kind, c.kind) << c.path.toStdString() << ": " << result.error.detail.toStdString();
        EXPECT_FALSE(result.ok());
        EXPECT_EQ(result.sheet.rowCount(), 0);
    }
}

TEST(SheetReader, MessagesOfTheErrors)
{
    EXPECT_EQ((SheetReadError{Kind::PasswordProtected, {}}).message(),
              u"Không thể mở được file bạn vừa chọn!<br>Có thể file này có Password.<bo Đồ&ng ý><ie>"_s);
    EXPECT_EQ(
        (SheetReadError{Kind::CannotOpen, {}}).message(),
        u"Không thể mở được file bạn vừa chọn! <br>Có thể bạn đang mở file này trong ứng dụng khác!<bo Đồ&ng ý><ie>"_s);
    EXPECT_NE((SheetReadError{Kind::Damaged, {}}).message(), (SheetReadError{Kind::NotSpreadsheet, {}}).message());
    EXPECT_TRUE(SheetReadError{}.message().isEmpty());
}

// FreeXL reads a directory entry's name by the length the file states, past
// the 64 bytes of the name field: such a file must not reach it.
TEST(SheetReader, OverlongEntryNameIsDamage)
{
    QFile source(fixture("candidates-biff5.xls"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    const qsizetype directory = (qFromLittleEndian<quint32>(bytes.constData() + 0x30) + 1) * 512;
    ASSERT_LT(directory + 0x42, bytes.size());
    qToLittleEndian<quint16>(0xFFEA, bytes.data() + directory + 0x40); // the root entry's name length
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile target(dir.filePath(u"long-name.xls"_s));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(bytes);
    target.close();
    EXPECT_EQ(ReadSheetFile(target.fileName()).error.kind, Kind::Damaged);
}

TEST(SheetReader, RecordsMustLieInsideTheWorkbookStream)
{
    const auto record = [](quint16 id, QByteArray body) {
        QByteArray r(4, '\0');
        qToLittleEndian<quint16>(id, r.data());
        qToLittleEndian<quint16>(quint16(body.size()), r.data() + 2);
        return QByteArray(r + body);
    };
    const QByteArray whole = record(0x0809, QByteArray(8, 'b')) + record(0x000A, {});
    EXPECT_TRUE(sheet::Biff5Text::recordsFit(whole));
    EXPECT_TRUE(sheet::Biff5Text::recordsFit(whole + QByteArray(3, '\0'))); // padding shorter than a header
    QByteArray overrun = whole;
    qToLittleEndian<quint16>(0xFFF6, overrun.data() + 2);
    EXPECT_FALSE(sheet::Biff5Text::recordsFit(overrun));

    // a BIFF5 text cell of 10 letters in a record with room for 3
    QByteArray label(8, '\0');
    qToLittleEndian<quint16>(10, label.data() + 6);
    EXPECT_FALSE(sheet::Biff5Text::recordsFit(whole + record(0x0204, label + "abc")));
    EXPECT_TRUE(sheet::Biff5Text::recordsFit(whole + record(0x0204, label + "abcdefghij")));
    // a BIFF5 number format of 200 letters in a record with room for 3
    EXPECT_FALSE(sheet::Biff5Text::recordsFit(whole + record(0x041E, QByteArray("\x01\x00\xC8" "abc", 6))));
}
