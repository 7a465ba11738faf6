#include "platform/sheet/CodePage.h"
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/NumberFormat.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/SheetStore.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <random>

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

// Code page 1258 keeps tone marks apart from their letters; the texts must come out whole and composed.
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
    EXPECT_EQ(sheet::CodePage(1258).decode(stored), u"Nguy\u00ea\u0303n"_s);
    EXPECT_EQ(SheetCell::fromText(sheet::CodePage(1258).decode(stored)).text, u"Nguyễn"_s);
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

// A directory entry's name longer than the 64 bytes of its field is damage,
// not a name to read past the field.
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

namespace {

// Little-endian bytes, built up field by field.
struct Bytes
{
    QByteArray b;
    Bytes& u8(int v)
    {
        b.append(char(v));
        return *this;
    }
    Bytes& u16(int v)
    {
        char at[2];
        qToLittleEndian<quint16>(quint16(v), at);
        b.append(at, 2);
        return *this;
    }
    Bytes& u32(quint32 v)
    {
        char at[4];
        qToLittleEndian<quint32>(v, at);
        b.append(at, 4);
        return *this;
    }
    Bytes& f64(double v)
    {
        char at[8];
        qToLittleEndian<double>(v, at);
        b.append(at, 8);
        return *this;
    }
    Bytes& raw(const QByteArray& bytes)
    {
        b.append(bytes);
        return *this;
    }
    // UTF-16LE code units
    Bytes& wide(const QString& text)
    {
        for (const QChar c : text)
            u16(c.unicode());
        return *this;
    }
    operator QByteArray() const { return b; }
};

QByteArray record(quint16 id, const QByteArray& body)
{
    return Bytes().u16(id).u16(int(body.size())).raw(body);
}

// A cell record's row, column and XF.
Bytes at(int row, int column, int xf = 15)
{
    return Bytes().u16(row).u16(column).u16(xf);
}

QByteArray labelSst(int row, int column, quint32 index)
{
    return record(0x00FD, at(row, column).u32(index));
}

// An Excel 97 shared string table of the given strings' bodies, split into
// records at the given lengths (the rest in the last).
QByteArray sst(const QList<QByteArray>& strings, const QList<qsizetype>& split = {})
{
    QByteArray body = Bytes().u32(quint32(strings.size())).u32(quint32(strings.size()));
    for (const QByteArray& s : strings)
        body += s;
    QByteArray out;
    quint16 id = 0x00FC;
    qsizetype from = 0;
    for (const qsizetype length : split) {
        out += record(id, body.mid(from, length));
        from += length;
        id = 0x003C;
    }
    return out + record(id, body.mid(from));
}

struct SheetSpec
{
    QString name;
    QByteArray records; // between its BOF and EOF
    int visibility = 0;
    int type = 0;       // 0 a worksheet, 2 a chart
    int bofType = 0x10; // of the sheet's own BOF
};

// A workbook stream: its globals (the records given, then one BOUNDSHEET per
// sheet) and its sheets. Excel 5 names are Latin-1 bytes.
QByteArray workbookStream(const QByteArray& globals, const QList<SheetSpec>& sheets, bool biff8 = true)
{
    const auto bof = [&](int type) {
        return record(0x0809,
                      biff8 ? Bytes().u16(0x0600).u16(type).u16(0).u16(0).u32(0).u32(0)
                            : Bytes().u16(0x0500).u16(type).u16(0).u16(0));
    };
    const auto boundSheets = [&](const QList<quint32>& positions) {
        QByteArray out;
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            Bytes body;
            body.u32(positions.value(i)).u8(sheets[i].visibility).u8(sheets[i].type);
            if (biff8)
                body.u8(int(sheets[i].name.size())).u8(1).wide(sheets[i].name);
            else
                body.u8(int(sheets[i].name.size())).raw(sheets[i].name.toLatin1());
            out += record(0x0085, body);
        }
        return out;
    };
    const QByteArray eof = record(0x000A, {});
    QList<quint32> positions;
    quint32 next = quint32((bof(5) + globals + boundSheets({}) + eof).size());
    QByteArray tail;
    for (const SheetSpec& s : sheets) {
        positions.append(next);
        const QByteArray sheet = bof(s.bofType) + s.records + eof;
        tail += sheet;
        next += quint32(sheet.size());
    }
    return bof(5) + globals + boundSheets(positions) + eof + tail;
}

sheet::WorkbookReadResult readStream(const QByteArray& stream, bool biff8 = true)
{
    return sheet::ReadWorkbook(sheet::CompoundFile::withStream(biff8 ? u"Workbook"_s : u"Book"_s, stream));
}

// A BIFF8 text of the shared strings: 16-bit length, options, characters.
QByteArray wideString(const QString& text)
{
    return Bytes().u16(int(text.size())).u8(1).wide(text);
}
QByteArray narrowString(const QByteArray& latin1)
{
    return Bytes().u16(int(latin1.size())).u8(0).raw(latin1);
}

// The first `count` shared strings, through a sheet holding them in A1, B1, ...
QStringList sharedStrings(const QByteArray& sstRecords, int count)
{
    QByteArray cells;
    for (int i = 0; i < count; ++i)
        cells += labelSst(0, i, quint32(i));
    const auto read = readStream(workbookStream(sstRecords, {{u"S"_s, cells}}));
    EXPECT_TRUE(read.ok()) << read.error.detail.toStdString();
    QStringList texts;
    for (int i = 0; read.ok() && i < count; ++i)
        texts << read.sheets.first().cell(0, i).text;
    return texts;
}

} // namespace

// The hostile file that made FreeXL read far past its buffer: one text of
// 33,000 UTF-16 characters over eight records of the string table.
TEST(SheetReader, TextOfEightStringTableRecordsArrivesWhole)
{
    const auto result = ReadSheetFile(fixture("long-shared-string.xls"));
    ASSERT_TRUE(result.ok()) << result.error.detail.toStdString();
    EXPECT_EQ(result.sheet.cell(1, 0).text, QString(33000, QChar(0x1EA0)));
    EXPECT_EQ(result.sheet.rowCount(), 2);
    EXPECT_EQ(result.sheet.columnCount(), 1);
}

// A text of the string table goes on in a CONTINUE record wherever the
// writer split it; where its characters go on, the new record starts with an
// option byte that may change their width.
TEST(SheetReader, SharedStringsAcrossRecords)
{
    const QString name = u"Nguyễn Thị 𝔸"_s; // a letter outside the basic plane: two UTF-16 units
    const QByteArray runsAndExtra = Bytes().u16(2).u8(0x0C).u16(2).u32(5).raw("ab").raw(QByteArray(2 * 4 + 5, '\x7F'));
    const struct
    {
        const char* what;
        QByteArray records;
        QStringList want;
    } cases[] = {
        {"whole", sst({wideString(name), narrowString("x")}), {name, u"x"_s}},
        {"split in the middle of the characters",
         sst({Bytes().u16(6).u8(1).wide(u"Ngu"_s).u8(1).wide(u"yên"_s)}, {8 + 3 + 6}),
         {u"Nguyên"_s}},
        {"narrow characters going on wide",
         sst({Bytes().u16(4).u8(0).raw("ab").u8(1).wide(u"ễy"_s)}, {8 + 3 + 2}),
         {u"abễy"_s}},
        {"wide characters going on narrow",
         sst({Bytes().u16(4).u8(1).wide(u"ễ"_s).u8(0).raw("abc")}, {8 + 3 + 2}),
         {u"ễabc"_s}},
        {"split between the two units of one letter",
         sst({Bytes().u16(3).u8(1).wide(u"a"_s).wide(u"𝔸"_s.left(1)).u8(1).wide(u"𝔸"_s.right(1))}, {8 + 3 + 4}),
         {u"a𝔸"_s}},
        {"the characters starting in the next record", sst({Bytes().u16(2).u8(1).u8(0).raw("ab")}, {8 + 3}), {u"ab"_s}},
        {"the next text starting in the next record",
         sst({narrowString("x"), narrowString("yz")}, {8 + 4}),
         {u"x"_s, u"yz"_s}},
        {"formatting runs and extra data over the split",
         sst({runsAndExtra, narrowString("n")}, {8 + 9 + 2 + 3}),
         {u"ab"_s, u"n"_s}},
        {"in five records",
         sst({Bytes().u16(10).u8(1).wide(u"ưư"_s).u8(1).wide(u"ưư"_s).u8(0).raw("uu").u8(1).wide(u"ưư"_s).u8(1).wide(
                 u"ưư"_s)},
             {8 + 3 + 4, 5, 3, 5}),
         {u"ưưưưuuưưưư"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sharedStrings(c.records, int(c.want.size())), c.want);
    }
}

// Every record is read only inside the stream and inside itself: a file that
// does not hold together is damaged, whatever its lengths and positions say.
TEST(SheetReader, RecordsMustLieInsideTheWorkbookStream)
{
    const QByteArray cell = labelSst(0, 0, 0);
    const QByteArray strings = sst({narrowString("abc")});
    // one sheet reading the first shared string of `table`, or holding `records`
    const auto withTable = [&](const QByteArray& table) { return workbookStream(table, {{u"S"_s, cell}}); };
    const auto withCells = [&](const QByteArray& records) { return workbookStream({}, {{u"S"_s, records}}); };
    const QByteArray good = withTable(strings);
    ASSERT_TRUE(readStream(good).ok());
    const qsizetype boundSheet = good.indexOf(QByteArray("\x85\x00", 2));
    ASSERT_GT(boundSheet, 0);
    const auto edited = [&](qsizetype at, quint32 value, int width) {
        QByteArray out = good;
        if (width == 2)
            qToLittleEndian<quint16>(quint16(value), out.data() + at);
        else
            qToLittleEndian<quint32>(value, out.data() + at);
        return out;
    };
    QByteArray twice = workbookStream(strings, {{u"S"_s, cell}, {u"T"_s, cell}});
    const qsizetype first = twice.indexOf(QByteArray("\x85\x00", 2));
    const qsizetype second = twice.indexOf(QByteArray("\x85\x00", 2), first + 1);
    std::memcpy(twice.data() + second + 4, twice.constData() + first + 4, 4);

    const struct
    {
        const char* what;
        QByteArray stream;
    } cases[] = {
        {"a record longer than the stream", edited(2, 0xFFF6, 2)},
        {"a stream that ends before the sheet's EOF", good.left(good.size() - 4)},
        {"a sheet beyond the stream", edited(boundSheet + 4, 0x7FFFFFF0, 4)},
        {"a sheet inside the globals", edited(boundSheet + 4, 0, 4)},
        {"two sheets at one position", twice},
        {"no BOF first", good.mid(20)},
        {"a text longer than its string table", withTable(sst({Bytes().u16(200).u8(0).raw("abc")}))},
        {"a string table claiming more texts than it has",
         withTable(record(0x00FC, Bytes().u32(9).u32(9).raw(narrowString("abc"))))},
        {"a text split inside one UTF-16 unit",
         withTable(sst({Bytes().u16(2).u8(1).u8('a').u8(0).u8('b').u8(1).u8('c').u8(0)}, {8 + 3 + 3}))},
        {"a CONTINUE record without the option byte", withTable(sst({Bytes().u16(2).u8(0).raw("a")}, {8 + 4}))},
        {"a cell naming a string the table does not have", workbookStream(strings, {{u"S"_s, labelSst(0, 0, 1)}})},
        {"a label longer than its record", withCells(record(0x0204, at(0, 0).u16(50).u8(0).raw("short")))},
        {"a cell beyond column IV", withCells(record(0x0203, at(0, 256).f64(1)))},
        {"a MULRK record of a broken length",
         withCells(record(0x00BD, Bytes().u16(0).u16(0).u16(15).u32(2).u16(15).u8(0)))},
        {"a number cut short", withCells(record(0x0203, at(0, 0).u32(0)))},
        {"no worksheet at all", workbookStream(strings, {{u"Chart"_s, {}, 0, 2, 0x20}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = readStream(c.stream);
        EXPECT_EQ(read.error.kind, Kind::Damaged) << read.error.detail.toStdString();
        EXPECT_TRUE(read.sheets.isEmpty());
    }
}

// Cells of every kind a workbook holds, numbers shown as dates and times by
// their formats, in the 1900 and the 1904 date systems.
TEST(SheetReader, CellsOfEveryKind)
{
    // XFs 0-15 general, 16 a date of its own format, 17 a time built in, 18 a date-time of its own format
    const auto xf = [](int format) { return record(0x00E0, Bytes().u16(0).u16(format).raw(QByteArray(16, '\0'))); };
    const auto format = [](int index, const QString& text) {
        return record(0x041E, Bytes().u16(index).u16(int(text.size())).u8(1).wide(text));
    };
    QByteArray globals = format(164, u"dd/mm/yyyy"_s) + format(165, u"d/m/yy h:mm:ss"_s);
    for (int i = 0; i < 16; ++i)
        globals += xf(0);
    globals += xf(164) + xf(21) + xf(165) + sst({wideString(u"chữ"_s), narrowString("")});
    const auto formula = [](int row, int column, const QByteArray& result) {
        return record(0x0006, at(row, column).raw(result).u16(0).u32(0).u16(0));
    };
    const auto special
        = [](int kind, int value) { return Bytes().u8(kind).u8(0).u8(value).u8(0).u8(0).u8(0).u16(0xFFFF).b; };

    const QByteArray rows = record(0x027E, at(0, 0).u32(12 << 2 | 2)) // RK integer
        + record(0x027E, at(0, 1).u32(quint32(-3) << 2 | 2 | 1))      // RK integer in hundredths
        + record(0x027E, at(0, 2).u32(0x401E0000))                    // RK float 7.5
        + record(0x0203, at(0, 3).f64(0.1))                           // NUMBER
        // MULRK of a date, a time and a date-time
        + record(0x00BD,
                 Bytes()
                     .u16(1)
                     .u16(0)
                     .u16(16)
                     .u32(36659 << 2 | 2)
                     .u16(17)
                     .u32(0x3FE00000)
                     .u16(18)
                     .u32(36659 << 2 | 2)
                     .u16(2))
        + record(0x0205, at(2, 0).u8(1).u8(0)) // TRUE
        + record(0x0205, at(2, 1).u8(7).u8(1)) // #DIV/0!
        + formula(2, 2, Bytes().f64(42))       // a formula's number
        + formula(2, 3, special(0, 0))         // a formula's text
        + record(0x04BC, QByteArray(10, '\0')) // its shared formula
        + record(0x0207, Bytes().u16(4).u8(0).raw("ab")) + record(0x003C, Bytes().u8(1).wide(u"ơn"_s))
        + formula(2, 4, special(1, 1))                                                 // TRUE
        + formula(2, 5, special(2, 7))                                                 // an error
        + labelSst(3, 0, 0) + labelSst(3, 1, 1)                                        // a text, an empty text
        + record(0x0204, at(3, 2).raw(Bytes().u16(3).u8(1).wide(u"Le"_s).u16(0x0302))) // LABEL, decomposed
        + record(0x0203, at(4, 0, 18).f64(61.5))                                       // a date-time
        + record(0x0201, at(5, 6))                                                     // BLANK: size only
        // a chart inside the sheet, whose records are not the sheet's
        + record(0x0809, Bytes().u16(0x0600).u16(0x20).raw(QByteArray(12, '\0'))) + record(0x0203, at(9, 9).f64(5))
        + record(0x000A, {});

    for (const bool from1904 : {false, true}) {
        SCOPED_TRACE(from1904 ? "1904" : "1900");
        const QByteArray mode = from1904 ? record(0x0022, Bytes().u16(1)) : QByteArray();
        const auto read = readStream(workbookStream(mode + globals, {{u"S"_s, rows}}));
        ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
        const sheet::Sheet& s = read.sheets.first();
        const QDate day = from1904 ? QDate(2004, 5, 14) : QDate(2000, 5, 13);
        const struct
        {
            int row;
            int column;
            SheetCell want;
        } cells[] = {
            {0, 0, SheetCell::fromInteger(12)},
            {0, 1, SheetCell::fromNumber(-0.03)},
            {0, 2, SheetCell::fromNumber(7.5)},
            {0, 3, SheetCell::fromNumber(0.1)},
            {1, 0, SheetCell::fromDate(day)},
            {1, 1, SheetCell::fromTime(QTime(12, 0))},
            {1, 2, SheetCell::fromDateTime(day, QTime(0, 0))},
            {2, 0, SheetCell::fromInteger(1)},
            {2, 1, SheetCell()},
            {2, 2, SheetCell::fromNumber(42)},
            {2, 3, SheetCell::fromText(u"abơn"_s)},
            {2, 4, SheetCell::fromInteger(1)},
            {2, 5, SheetCell()},
            {3, 0, SheetCell::fromText(u"chữ"_s)},
            {3, 1, SheetCell()},
            {3, 2, SheetCell::fromText(u"Lê"_s)},
            {4, 0, SheetCell::fromDateTime(from1904 ? QDate(1904, 3, 2) : QDate(1900, 3, 1), QTime(12, 0))},
            {9, 9, SheetCell()},
        };
        for (const auto& c : cells)
            EXPECT_EQ(s.cell(c.row, c.column), c.want)
                << c.row << "," << c.column << ": " << s.cell(c.row, c.column).displayText().toStdString();
        EXPECT_EQ(s.cell(3, 2).text.size(), 2); // composed
        // as large as its cells, the blank one included, not the chart's
        EXPECT_EQ(s.rowCount(), 6);
        EXPECT_EQ(s.columnCount(), 7);
    }
}

TEST(SheetReader, NumberFormatsTellDatesAndTimes)
{
    using Shape = sheet::NumberShape;
    const struct
    {
        QString format;
        Shape shape;
    } cases[] = {
        {u"General"_s, Shape::Number},
        {u"0.00E+00"_s, Shape::Number},
        {u"#,##0.00\" days\""_s, Shape::Number},
        {u"[Red]0.0;[Blue]-0.0"_s, Shape::Number},
        {u"dd/mm/yyyy"_s, Shape::Date},
        {u"[$-42A]d mmmm yyyy"_s, Shape::Date},
        {u"mmm-yy"_s, Shape::Date},
        {u"m"_s, Shape::Date},
        {u"h:mm AM/PM"_s, Shape::Time},
        {u"mm:ss"_s, Shape::Time},
        {u"[h]:mm"_s, Shape::Time},
        {u"[ss]"_s, Shape::Time},
        {u"dd/mm/yyyy hh:mm:ss"_s, Shape::DateTime},
        {u"\"Ngày\" d"_s, Shape::Date},
        {u"0\\d"_s, Shape::Number},
        {u"0;\"dd\" d"_s, Shape::Number},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet::FormatShape(c.format), c.shape) << c.format.toStdString();
    EXPECT_EQ(sheet::BuiltInFormatShape(14), Shape::Date);
    EXPECT_EQ(sheet::BuiltInFormatShape(22), Shape::DateTime);
    EXPECT_EQ(sheet::BuiltInFormatShape(46), Shape::Time);
    EXPECT_EQ(sheet::BuiltInFormatShape(2), Shape::Number);

    // Excel's 1900 counts a 29 February that was not; numbers outside the calendar stay numbers
    EXPECT_EQ(sheet::NumberCell(1, Shape::Date, false), SheetCell::fromDate(QDate(1900, 1, 1)));
    EXPECT_EQ(sheet::NumberCell(59, Shape::Date, false), SheetCell::fromDate(QDate(1900, 2, 28)));
    EXPECT_EQ(sheet::NumberCell(61, Shape::Date, false), SheetCell::fromDate(QDate(1900, 3, 1)));
    EXPECT_EQ(sheet::NumberCell(0, Shape::Date, true), SheetCell::fromDate(QDate(1904, 1, 1)));
    EXPECT_EQ(sheet::NumberCell(36659.99999999, Shape::DateTime, false),
              SheetCell::fromDateTime(QDate(2000, 5, 14), QTime(0, 0)));
    EXPECT_EQ(sheet::NumberCell(1.75, Shape::Time, false), SheetCell::fromTime(QTime(18, 0)));
    for (const double outside : {-1.0, 1e300, std::nan(""), 2958466.0})
        EXPECT_EQ(sheet::NumberCell(outside, Shape::Date, false).type, SheetCell::Type::Number) << outside;
}

// Every sheet arrives with its name and whether it is hidden; charts are no sheets.
TEST(SheetReader, EverySheetWithItsNameAndHiddenFlag)
{
    const auto read = sheet::ReadWorkbookFile(fixture("candidates-fourth-sheet.xls"));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    QStringList names;
    for (const sheet::Sheet& s : read.sheets)
        names << s.name() + (s.isHidden() ? u" (hidden)"_s : QString()) + (s.hasData() ? u" *"_s : QString());
    EXPECT_EQ(names, (QStringList{u"Trống"_s, u"Cũ (hidden) *"_s, u"Hướng dẫn *"_s, u"Danh sách *"_s}));
    const sheet::Sheet& list = read.sheets.at(3);
    EXPECT_EQ(list.cell(1, 0).text, u"Đỗ Minh Khoa"_s);
    EXPECT_EQ(list.cell(2, 1), SheetCell::fromDate(QDate(2011, 11, 20)));
    EXPECT_EQ(ReadSheetFile(fixture("candidates-fourth-sheet.xls")).sheet.name(), u"Trống"_s);

    // in the stream's order of BOUNDSHEET records, whatever order the sheets lie in
    const auto built = readStream(workbookStream(
        {}, {{u"Đồ thị"_s, {}, 0, 2, 0x20}, {u"Ẩn"_s, record(0x0203, at(0, 0).f64(1)), 2}, {u"Một"_s, {}}}));
    ASSERT_TRUE(built.ok()) << built.error.detail.toStdString();
    ASSERT_EQ(built.sheets.size(), 2);
    EXPECT_EQ(built.sheets[0].name(), u"Ẩn"_s);
    EXPECT_TRUE(built.sheets[0].isHidden());
    EXPECT_EQ(built.sheets[1].name(), u"Một"_s);
    EXPECT_FALSE(built.sheets[1].isHidden());
    EXPECT_FALSE(built.sheets[1].hasData());
}

// Excel 5 texts and sheet names are bytes in the workbook's code page.
TEST(SheetReader, Biff5TextsInTheirCodePage)
{
    const QByteArray nguyen("Nguy\xEA\xDEn", 7); // code page 1258: "ê" and a combining tilde
    const QByteArray rows = record(0x0204, at(0, 0).u16(int(nguyen.size())).raw(nguyen));
    const auto named = [&](int codePage) {
        QByteArray stream = workbookStream(record(0x0042, Bytes().u16(codePage)), {{u"Trang"_s, rows}}, false);
        return readStream(stream, false);
    };
    const auto vietnamese = named(1258);
    ASSERT_TRUE(vietnamese.ok()) << vietnamese.error.detail.toStdString();
    EXPECT_EQ(vietnamese.sheets.first().cell(0, 0).text, u"Nguyễn"_s);
    const auto western = named(1252);
    ASSERT_TRUE(western.ok());
    EXPECT_EQ(western.sheets.first().cell(0, 0).text, u"Nguy\u00ea\u00den"_s);
    EXPECT_EQ(named(1251).sheets.first().cell(0, 0).text, u"NguyкЮn"_s);
    const auto unknown = named(4242);
    EXPECT_EQ(unknown.error.kind, Kind::Damaged) << unknown.error.detail.toStdString();
}

// A sheet that claims the whole grid but holds two cells is as large as they are.
TEST(SheetReader, SheetSizeFollowsItsCells)
{
    const QByteArray dimensions = record(0x0200, Bytes().u32(0).u32(65536).u16(0).u16(256).u16(0));
    const auto read = readStream(
        workbookStream({}, {{u"S"_s, dimensions + record(0x0203, at(2, 1).f64(1)) + record(0x0203, at(0, 3).f64(2))}}));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    EXPECT_EQ(read.sheets.first().rowCount(), 3);
    EXPECT_EQ(read.sheets.first().columnCount(), 4);
}

// An encrypted workbook is told apart before any of its encrypted records is read.
TEST(SheetReader, EncryptedWorkbookIsPasswordProtected)
{
    QByteArray encrypted = workbookStream(record(0x002F, Bytes().u16(1).raw(QByteArray(52, '\x5A'))),
                                          {{u"S"_s, record(0x00FD, QByteArray(3, '\x5A'))}});
    EXPECT_EQ(readStream(encrypted).error.kind, Kind::PasswordProtected);
}

// Hostile containers: every chain that comes back to a sector it has passed,
// or claims more than the file holds, is damage found before memory grows.
TEST(SheetReader, LoopingAndOversizedChainsAreDamage)
{
    for (const char* file : {
             "chain-difat-claims-every-sector.xls", // the table's index points to itself, 0xFFFFFFFF table sectors
             "chain-difat-loop.xls",                // the same with a count the file could hold
             "chain-fat-sector-twice.xls",          // one sector twice in the allocation table
             "chain-directory-loop.xls",
             "chain-stream-loop.xls",      // the workbook's chain goes back to its start
             "chain-stream-huge.xls",      // a workbook of nearly 4 GB in a file of 5 KB
             "chain-mini-stream-loop.xls", // a small workbook's chain in the mini stream loops
             "chain-mini-fat-loop.xls",
             "directory-tree-loop.xls", // the root storage's tree of entries comes back to an entry
         }) {
        const auto read = sheet::ReadWorkbookFile(fixture(file));
        EXPECT_EQ(read.error.kind, Kind::Damaged) << file << ": " << read.error.detail.toStdString();
        EXPECT_TRUE(read.sheets.isEmpty()) << file;
    }
}

// A workbook embedded as an object lies in a storage of its own below the
// root; only the file's own workbook stream is read.
TEST(SheetReader, OnlyTheRootStoragesWorkbookIsRead)
{
    const auto read = sheet::ReadWorkbookFile(fixture("embedded-workbook.xls"));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    ASSERT_EQ(read.sheets.size(), 1);
    EXPECT_EQ(read.sheets.first().name(), u"Danh sách"_s);
    EXPECT_EQ(read.sheets.first().cell(0, 0), SheetCell::fromText(u"Bảng của tệp"_s));

    const auto embeddedOnly = sheet::ReadWorkbookFile(fixture("embedded-workbook-only.xls"));
    EXPECT_EQ(embeddedOnly.error.kind, Kind::NotSpreadsheet) << embeddedOnly.error.detail.toStdString();
}

// Another program's Excel 5 export in code page 1200 holds its texts as
// UTF-16LE, their lengths counting characters or bytes; no text keeps a U+0000.
TEST(SheetReader, Biff5CodePage1200TextsAreUtf16)
{
    const auto read = sheet::ReadWorkbookFile(fixture("biff5-codepage-1200.xls"));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    ASSERT_EQ(read.sheets.size(), 2);
    EXPECT_EQ(read.sheets[0].name(), u"Danh sách"_s); // its length in characters
    EXPECT_EQ(read.sheets[1].name(), u"Lớp 10A"_s);   // its length in bytes
    const sheet::Sheet& list = read.sheets[0];
    EXPECT_EQ(list.cell(0, 0), SheetCell::fromText(u"Trần Thị B"_s));
    EXPECT_EQ(list.cell(1, 0), SheetCell::fromText(u"Nguyễn Văn An"_s));
    EXPECT_EQ(list.cell(2, 0), SheetCell::fromText(u"Lê"_s)); // "Lê" and a U+0000
    // 1,500 characters over a LABEL and a CONTINUE record, split inside a character's two bytes
    EXPECT_EQ(list.cell(3, 0), SheetCell::fromText(u"Trần Thị Bích Ngọc, "_s.repeated(75)));
    EXPECT_EQ(read.sheets[1].cell(0, 0), SheetCell::fromText(u"Ổn"_s));

    // a code page without a converter is refused as before
    const auto unknown = sheet::ReadWorkbookFile(fixture("biff5-codepage-unknown.xls"));
    EXPECT_EQ(unknown.error.kind, Kind::Damaged) << unknown.error.detail.toStdString();
}

// Excel 5 writes a LABEL longer than its record's 2,080 bytes on in CONTINUE records.
TEST(SheetReader, Biff5LabelOverContinueRecordsArrivesWhole)
{
    const auto read = sheet::ReadWorkbookFile(fixture("biff5-long-label.xls"));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    const sheet::Sheet& s = read.sheets.first();
    // code page 1258: tone marks apart from their letters, composed on reading
    const QString stored = u"Pha\u0323m Thi\u0323 H\u01b0\u01a1\u0300ng "_s.repeated(200).left(3000);
    EXPECT_EQ(s.cell(0, 0), SheetCell::fromText(stored));
    EXPECT_EQ(s.cell(0, 0).text.left(15), u"Phạm Thị Hường "_s);
    EXPECT_EQ(s.cell(1, 0), SheetCell::fromText(u"AB"_s)); // bytes 0 dropped
    EXPECT_EQ(s.rowCount(), 2);
}

// Texts are composed in pieces cut where composing cannot cross, so that a
// long text costs time in proportion to its length and comes out as if
// composed whole; a run of combining characters longer than any letter
// carries is read as it stands, composed as far as it composes.
TEST(SheetReader, LongTextsAndLongMarkRunsComposeAsWhole)
{
    const auto decomposed = sheet::ReadWorkbookFile(fixture("long-decomposed-text.xls"));
    ASSERT_TRUE(decomposed.ok()) << decomposed.error.detail.toStdString();
    const QString nfd = u"Nguyễn Thị Hường, Đỗ Ánh Dương; "_s.normalized(QString::NormalizationForm_D).repeated(300);
    EXPECT_EQ(decomposed.sheets.first().cell(0, 0).text, u"Nguyễn Thị Hường, Đỗ Ánh Dương; "_s.repeated(300));
    EXPECT_EQ(decomposed.sheets.first().cell(0, 0).text, nfd.normalized(QString::NormalizationForm_C));
    const auto run = sheet::ReadWorkbookFile(fixture("combining-marks-run.xls"));
    ASSERT_TRUE(run.ok()) << run.error.detail.toStdString();
    // the dots below go before the acute accents, the first onto the letter
    EXPECT_EQ(run.sheets.first().cell(0, 0).text, u"\u1EA1"_s + u"\u0323"_s.repeated(19) + u"\u0301"_s.repeated(20));

    // characters that compose or reorder across their neighbours: Latin marks, Vietnamese letters,
    // Hangul jamo, Tamil and Kannada vowel signs, Tibetan vowels that decompose into marks,
    // Greek with iota subscripts, a musical note outside the basic plane
    const QStringList pool{u"a"_s,      u"e"_s,      u" "_s,      u"\u0301"_s,         u"\u0323"_s, u"\u0302"_s,
                           u"\u031B"_s, u"\u1EBF"_s, u"\u1100"_s, u"\u1161"_s,         u"\u11A8"_s, u"\uAC00"_s,
                           u"\u0B95"_s, u"\u0BC6"_s, u"\u0BBE"_s, u"\u0CC6"_s,         u"\u0CC2"_s, u"\u0CD5"_s,
                           u"\u0F40"_s, u"\u0F73"_s, u"\u0F71"_s, u"\u0F72"_s,         u"\u03B1"_s, u"\u0345"_s,
                           u"\u0344"_s, u"\u1F00"_s, u"𝅗𝅥"_s,     QString(1, QChar(0))};
    quint32 state = 12345;
    const auto label = [](int row, const QString& text) {
        return record(0x0204, at(row, 0).u16(int(text.size())).u8(1).wide(text));
    };
    QByteArray cells;
    QStringList texts;
    for (int row = 0; row < 8; ++row) {
        QString text;
        while (text.size() < 1500) {
            state = state * 1103515245u + 12345u;
            text += pool.at(int((state >> 16) % pool.size()));
        }
        texts << text;
        cells += label(row, text);
    }
    const struct
    {
        const char* what;
        QString text;
    } runs[] = {
        {"32 marks on one letter", u"a"_s + u"\u0301\u0323"_s.repeated(16)},
        {"33 marks on one letter", u"a"_s + u"\u0301\u0323"_s.repeated(16) + u"\u0301"_s},
        {"33 Tibetan vowels of two marks each", u"\u0F40"_s + u"\u0F73"_s.repeated(33)},
        {"two marks on each of many letters", u"e\u0323\u0302"_s.repeated(500)},
        // after 40 marks of three classes a mark that still reaches the letter, and one the
        // normal form takes apart; U+0000 inside the run
        {"a long run between words", u"Nguy\u00EAn "_s + u"e"_s + u"\u0301\u0323\u031B\u0345"_s.repeated(10)
                                         + u"\u0302\u0340"_s + QChar(0) + u"\u0301 Th\u1ECB"_s},
        {"a run of 3,000 marks on a letter outside the basic plane",
         u"\U0001D158"_s + u"\u0301\u0316\U0001D165\u0F73\u0344\u05B0"_s.repeated(500) + u"x"_s},
        {"many long runs", QString(u"o"_s + u"\u0323\u0302\u0301"_s.repeated(12) + u" \u1EDB"_s).repeated(40)},
    };
    for (const auto& c : runs) {
        SCOPED_TRACE(c.what);
        const auto read = readStream(workbookStream({}, {{u"S"_s, label(0, c.text)}}));
        ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
        QString whole = c.text;
        whole.remove(QChar(u'\0'));
        EXPECT_EQ(read.sheets.first().cell(0, 0).text, whole.normalized(QString::NormalizationForm_C));
    }
    const auto read = readStream(workbookStream({}, {{u"S"_s, cells}}));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    for (int row = 0; row < texts.size(); ++row) {
        QString whole = texts[row];
        whole.remove(QChar(u'\0'));
        EXPECT_EQ(read.sheets.first().cell(row, 0).text, whole.normalized(QString::NormalizationForm_C)) << row;
    }
}

namespace {

QByteArray fixtureBytes(const char* name)
{
    QFile file(fixture(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

// Several writers end the file where the workbook stream ends, inside its last
// sector: the sector is read as if filled with zeros, every chain still checked.
TEST(SheetReader, FileEndingInsideItsLastSector)
{
    const QByteArray file = fixtureBytes("partial-last-sector.xls");
    ASSERT_NE(file.size() % 512, 0);
    const auto read = sheet::ReadWorkbook(file);
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    ASSERT_EQ(read.sheets.size(), 1);
    EXPECT_EQ(read.sheets.first().rowCount(), 200);
    EXPECT_EQ(read.sheets.first().cell(0, 0), SheetCell::fromText(u"Học sinh số 0"_s));
    EXPECT_EQ(read.sheets.first().cell(199, 0), SheetCell::fromText(u"Học sinh số 199"_s));

    // the stream's entry (the directory's second, in sector 1) claiming more than its chain holds
    const qsizetype sizeField = 2 * 512 + 128 + 0x78;
    const quint32 size = qFromLittleEndian<quint32>(file.constData() + sizeField);
    const qsizetype padded = (size + 511) / 512 * 512;
    const struct
    {
        const char* what;
        quint32 size;
        bool read;
    } cases[] = {
        {"up to the end of the last sector", quint32(padded), true},
        {"a byte past the last sector", quint32(padded + 1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray edited = file;
        qToLittleEndian<quint32>(c.size, edited.data() + sizeField);
        const auto r = sheet::ReadWorkbook(edited);
        EXPECT_EQ(r.ok(), c.read) << r.error.detail.toStdString();
        if (!c.read) {
            EXPECT_EQ(r.error.kind, Kind::Damaged);
        }
    }
    // a file cut inside the allocation table or the directory stays damaged
    for (const qsizetype cut : {512 + 100, 2 * 512 + 100})
        EXPECT_EQ(sheet::ReadWorkbook(file.left(cut)).error.kind, Kind::Damaged) << cut;
}

// gnumeric's Excel 95 export in code page 1200 writes a text of plain ASCII
// one byte a character and any other text as UTF-16LE, its length counting
// bytes, in one workbook; long ones go on in CONTINUE records.
TEST(SheetReader, Biff5CodePage1200TextsInTheFormTheirRecordHolds)
{
    const auto read = sheet::ReadWorkbookFile(fixture("biff5-gnumeric-codepage-1200.xls"));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    ASSERT_EQ(read.sheets.size(), 2);
    EXPECT_EQ(read.sheets[0].name(), u"DanhSach"_s);
    EXPECT_EQ(read.sheets[1].name(), u"Lớp 10A"_s);
    const sheet::Sheet& list = read.sheets[0];
    const struct
    {
        int row;
        int column;
        SheetCell cell;
    } cells[] = {
        {0, 0, SheetCell::fromText(u"STT"_s)},
        {0, 1, SheetCell::fromText(u"Họ và tên"_s)},
        {1, 0, SheetCell::fromInteger(1)},
        {1, 1, SheetCell::fromText(u"Trần Thị Bích Ngọc"_s)},
        {1, 2, SheetCell::fromText(u"Nam"_s)},
        {2, 1, SheetCell::fromText(u"Lê Đức Thọ"_s)},
        {2, 2, SheetCell::fromText(u"Nữ"_s)},
        {3, 1, SheetCell::fromText(u"Nguyễn Văn An, "_s.repeated(140).left(2100))}, // UTF-16 over 3 records
        {4, 1, SheetCell::fromText(u"Nguyen Van An, "_s.repeated(141).left(2101))}, // one byte each over 2
        {4, 2, SheetCell::fromText(u"Nam"_s)},
    };
    for (const auto& c : cells)
        EXPECT_EQ(list.cell(c.row, c.column), c.cell) << c.row << "," << c.column;
    EXPECT_EQ(read.sheets[1].cell(0, 0), SheetCell::fromText(u"Ổn"_s));

    // An RSTRING's formatting runs (a count byte, two bytes each) follow its
    // text and are never read as text, whichever its length counts.
    const QString name = u"Nguyễn"_s;
    const QByteArray runs = Bytes().u8(12).raw(QByteArray(24, '\x01'));
    const auto rstring
        = [&](int row, int length) { return record(0x00D6, at(row, 0).u16(length).wide(name).raw(runs)); };
    const QByteArray rows = rstring(0, int(name.size())) + rstring(1, int(2 * name.size()))
        + record(0x00D6, at(2, 0).u16(3).raw("abc").u8(1).u16(0x0300));
    const auto rich = readStream(workbookStream(record(0x0042, Bytes().u16(1200)), {{u"S"_s, rows}}, false), false);
    ASSERT_TRUE(rich.ok()) << rich.error.detail.toStdString();
    EXPECT_EQ(rich.sheets.first().cell(0, 0), SheetCell::fromText(name)); // its length in characters
    EXPECT_EQ(rich.sheets.first().cell(1, 0), SheetCell::fromText(name)); // in bytes
    EXPECT_EQ(rich.sheets.first().cell(2, 0), SheetCell::fromText(u"abc"_s));
}

// Every record form of a cell that carries a value is read: the FORMULA
// records of Excel 3 and 4 and the cell records of Excel 2 that older writers
// put in Excel 97 streams.
TEST(SheetReader, OlderCellRecordFormsAreRead)
{
    const auto read = sheet::ReadWorkbookFile(fixture("old-formula-records.xls"));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    const sheet::Sheet& s = read.sheets.first();
    EXPECT_EQ(s.cell(1, 0), SheetCell::fromNumber(3)); // 0x0406
    EXPECT_EQ(s.cell(1, 1), SheetCell::fromNumber(2)); // 0x0206
    EXPECT_EQ(s.cell(1, 2), SheetCell::fromDate(QDate(2005, 1, 1)));
    EXPECT_EQ(s.columnCount(), 3);

    // Excel 2's forms: row, column, three bytes of attributes, the value
    const auto older = [](int id, int column, const QByteArray& value) {
        return record(quint16(id), Bytes().u16(0).u16(column).raw(QByteArray(3, '\0')).raw(value));
    };
    const QByteArray rows = older(0x0003, 0, Bytes().f64(7.5)) + older(0x0002, 1, Bytes().u16(12))
        + older(0x0004, 2, Bytes().u8(3).raw("Nam")) + older(0x0005, 3, Bytes().u8(1).u8(0)) + older(0x0001, 5, {});
    for (const bool biff8 : {true, false}) {
        SCOPED_TRACE(biff8 ? "BIFF8" : "BIFF5");
        const auto r = readStream(workbookStream({}, {{u"S"_s, rows}}, biff8), biff8);
        ASSERT_TRUE(r.ok()) << r.error.detail.toStdString();
        const sheet::Sheet& t = r.sheets.first();
        EXPECT_EQ(t.cell(0, 0), SheetCell::fromNumber(7.5));
        EXPECT_EQ(t.cell(0, 1), SheetCell::fromInteger(12));
        EXPECT_EQ(t.cell(0, 2), SheetCell::fromText(u"Nam"_s));
        EXPECT_EQ(t.cell(0, 3), SheetCell::fromInteger(1));
        EXPECT_EQ(t.columnCount(), 6);
    }
    // cut short, they are damage like the others
    const auto cut = readStream(workbookStream({}, {{u"S"_s, older(0x0003, 0, Bytes().u32(0))}}));
    EXPECT_EQ(cut.error.kind, Kind::Damaged);
}

// A number format only shows the numbers: a FORMAT record holding one
// character less than its count gives the text it holds, and the cells are read.
TEST(SheetReader, FormatShorterThanItsCountIsRead)
{
    const auto read = ReadSheetFile(fixture("format-count-too-long.xls"));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    EXPECT_EQ(read.sheet.cell(0, 0), SheetCell::fromText(u"Ngày sinh"_s));
    EXPECT_EQ(read.sheet.cell(1, 0), SheetCell::fromDate(QDate(2011, 3, 5)));

    // a FORMAT record too short for its own count: the cells show in General
    const QByteArray xf = record(0x00E0, Bytes().u16(0).u16(164).raw(QByteArray(16, '\0')));
    const QByteArray cell = record(0x0203, at(0, 0, 0).f64(2.5));
    for (const bool biff8 : {true, false}) {
        SCOPED_TRACE(biff8 ? "BIFF8" : "BIFF5");
        const auto r
            = readStream(workbookStream(record(0x041E, Bytes().u16(164).u8(9)) + xf, {{u"S"_s, cell}}, biff8), biff8);
        ASSERT_TRUE(r.ok()) << r.error.detail.toStdString();
        EXPECT_EQ(r.sheets.first().cell(0, 0), SheetCell::fromNumber(2.5));
    }
}

// Files of Excel 2, 3 and 4 are told apart from files that are no workbook,
// with a message that names what to do; a workbook whose every sheet is
// hidden has its own message.
TEST(SheetReader, OlderExcelVersionsAndHiddenWorkbooks)
{
    for (const char* file : {"excel2.xls", "excel3.xls", "excel4.xls", "excel4-workbook.xls"}) {
        const auto read = sheet::ReadWorkbookFile(fixture(file));
        EXPECT_EQ(read.error.kind, Kind::OlderExcel) << file << ": " << read.error.detail.toStdString();
        EXPECT_TRUE(read.sheets.isEmpty());
    }
    // the same first bytes and no BOF of a known sheet type
    QByteArray notBof = fixtureBytes("excel4.xls");
    notBof[6] = 0x11;
    EXPECT_EQ(sheet::ReadWorkbook(notBof).error.kind, Kind::NotSpreadsheet);
    EXPECT_EQ((SheetReadError{Kind::OlderExcel, {}}).message(),
              u"Không thể mở được file bạn vừa chọn!<br>Tệp này được lưu bằng phiên bản Excel cũ (Excel 4.0 trở về "
              u"trước), chương trình không đọc được.<br>Hãy mở tệp trong chương trình bảng tính và lưu lại theo dạng "
              u"<b>Excel 97-2003 (*.xls)<nb>.<bo Đồ&ng ý><ie>"_s);

    const auto hidden = sheet::ReadWorkbookFile(fixture("all-sheets-hidden.xls"));
    ASSERT_TRUE(hidden.ok()) << hidden.error.detail.toStdString();
    ASSERT_EQ(hidden.sheets.size(), 2);
    EXPECT_TRUE(hidden.sheets[0].isHidden() && hidden.sheets[1].isHidden());
    EXPECT_EQ((SheetReadError{Kind::NoVisibleSheet, {}}).message(),
              u"Không thể mở được file bạn vừa chọn!<br>Tệp Excel này không có trang tính nào được hiển thị."
              u"<bo Đồ&ng ý><ie>"_s);
}

// A lead byte of code page 932 or 936 without its second byte at a text's end,
// and a byte Windows leaves undefined (0x98 of code page 1251), become U+FFFD.
TEST(SheetReader, BytesACodePageDoesNotHaveBecomeReplacementCharacters)
{
    const auto japanese = sheet::ReadWorkbookFile(fixture("biff5-codepage-932.xls"));
    ASSERT_TRUE(japanese.ok()) << japanese.error.detail.toStdString();
    EXPECT_EQ(japanese.sheets.first().cell(0, 0), SheetCell::fromText(u"\uFFFD"_s)); // only the lead byte
    EXPECT_EQ(japanese.sheets.first().cell(1, 0), SheetCell::fromText(u"abc\uFFFD"_s));
    EXPECT_EQ(japanese.sheets.first().cell(2, 0), SheetCell::fromText(u"あ"_s));
    const auto cyrillic = sheet::ReadWorkbookFile(fixture("biff5-codepage-1251.xls"));
    ASSERT_TRUE(cyrillic.ok()) << cyrillic.error.detail.toStdString();
    EXPECT_EQ(cyrillic.sheets.first().cell(0, 0), SheetCell::fromText(u"А\uFFFDБ"_s));

    const struct
    {
        int codePage;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {936, QByteArray("\x81\x40\x81"), u"\u4E02\uFFFD"_s},
        {936, QByteArray("\x81\x40"), u"\u4E02"_s},
        {932, QByteArray("\x82\xA0\x82\xA0"), u"ああ"_s},
        {932, QByteArray("\x82\x82\x82"), u"\uFFFD"_s.prepend(sheet::CodePage(932).decode("\x82\x82"))},
        {950, QByteArray("a\xA4"), u"a\uFFFD"_s},
        {1250, QByteArray("\x81\x8A"), u"\uFFFD\u0160"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sheet::CodePage(c.codePage).decode(c.bytes), c.text) << c.codePage << " " << c.bytes.toHex().data();
}

// Cells given out of order, given twice or emptied later: the last value given for a cell counts.
TEST(SheetReader, LastValueOfACellCountsInAnyOrder)
{
    const auto formula = [](int row, int column) {
        return record(0x0006, at(row, column).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF).u16(0).u32(0).u16(0));
    };
    const QByteArray strings = sst({narrowString("x"), narrowString("")});
    const QByteArray rows = record(0x0203, at(2, 1).f64(1.5)) // emptied by an empty shared string below
        + record(0x027E, at(0, 0).u32(7 << 2 | 2))            // given again below
        + labelSst(1, 0, 0)                                   // emptied by a BLANK below
        + record(0x0203, at(0, 0).f64(2.5)) + record(0x0201, at(1, 0))
        + record(0x0204, at(3, 2).u16(3).u8(0).raw("own")) + formula(0, 3)
        + record(0x0207, Bytes().u16(1).u8(0).raw("f")) + labelSst(2, 1, 1)
        + record(0x00BD, Bytes().u16(4).u16(0).u16(15).u32(1 << 2 | 2).u16(15).u32(2 << 2 | 2).u16(1))
        + record(0x0201, at(4, 1))                                   // right after its value
        + record(0x0203, at(5, 0).f64(9)) + record(0x0201, at(5, 0)) // the same in order
        + record(0x0203, at(6, 1).f64(3)) + record(0x0203, at(6, 0).f64(4)) + record(0x0203, at(6, 1).f64(5));
    const auto read = readStream(workbookStream(strings, {{u"S"_s, rows}}));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    const sheet::Sheet& s = read.sheets.first();
    const struct
    {
        int row;
        int column;
        SheetCell want;
    } cells[] = {
        {0, 0, SheetCell::fromNumber(2.5)},
        {0, 3, SheetCell::fromText(u"f"_s)},
        {1, 0, SheetCell()},
        {2, 1, SheetCell()},
        {3, 2, SheetCell::fromText(u"own"_s)},
        {4, 0, SheetCell::fromInteger(1)},
        {4, 1, SheetCell()},
        {5, 0, SheetCell()},
        {6, 0, SheetCell::fromNumber(4)},
        {6, 1, SheetCell::fromNumber(5)},
    };
    for (const auto& c : cells)
        EXPECT_EQ(s.cell(c.row, c.column), c.want)
            << c.row << "," << c.column << ": " << s.cell(c.row, c.column).displayText().toStdString();
    EXPECT_EQ(s.rowCount(), 7);
    EXPECT_EQ(s.columnCount(), 4);

    // every value emptied again: the sheet holds no data but keeps its size
    const auto emptied = readStream(workbookStream({},
                                                   {{u"S"_s,
                                                     record(0x0203, at(1, 1).f64(1)) + record(0x0203, at(0, 0).f64(2))
                                                         + record(0x0201, at(1, 1)) + record(0x0201, at(0, 0))}}));
    ASSERT_TRUE(emptied.ok()) << emptied.error.detail.toStdString();
    EXPECT_FALSE(emptied.sheets.first().hasData());
    EXPECT_EQ(emptied.sheets.first().rowCount(), 2);
    EXPECT_EQ(emptied.sheets.first().cell(1, 1), SheetCell());
}

// Runs of RK records are read as every cell record is: a cell given again
// keeps its last value in or out of order, and each value takes the shape of
// its XF.
TEST(SheetReader, RkRunsKeepEveryRuleOfTheCells)
{
    QByteArray globals;
    for (int i = 0; i < 16; ++i)
        globals += record(0x00E0, Bytes().u16(0).u16(0).raw(QByteArray(16, '\0')));
    globals += record(0x00E0, Bytes().u16(0).u16(14).raw(QByteArray(16, '\0'))); // XF 16: a date
    const auto rk = [](int row, int column, quint32 value, int xf = 15) {
        return record(0x027E, at(row, column, xf).u32(value));
    };
    const quint32 half = 0x3FE00000; // 0.5, the high bits of its double
    const QByteArray rows = rk(0, 0, 1 << 2 | 2) + rk(0, 1, 2 << 2 | 2) + rk(0, 1, 3 << 2 | 2) // given again
        + rk(0, 0, 4 << 2 | 2)                                                                 // out of order
        + rk(1, 0, 40000 << 2 | 2, 16) + rk(1, 1, 125 << 2 | 3) + rk(1, 2, half) + rk(1, 3, half | 1)
        + rk(1, 4, quint32(-7) << 2 | 2) + rk(1, 255, 9 << 2 | 2) + record(0x0203, at(1, 5).f64(6.5))
        + rk(2, 0, 1 << 2 | 2, 99) // an XF the workbook does not have: General
        + rk(1, 6, 8 << 2 | 2);    // a row before
    const auto read = readStream(workbookStream(globals, {{u"S"_s, rows}}));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    const sheet::Sheet& s = read.sheets.first();
    const struct
    {
        int row;
        int column;
        SheetCell want;
    } cells[] = {
        {0, 0, SheetCell::fromInteger(4)},
        {0, 1, SheetCell::fromInteger(3)},
        {1, 0, SheetCell::fromDate(QDate(2009, 7, 6))},
        {1, 1, SheetCell::fromNumber(1.25)},
        {1, 2, SheetCell::fromNumber(0.5)},
        {1, 3, SheetCell::fromNumber(0.005)},
        {1, 4, SheetCell::fromInteger(-7)},
        {1, 255, SheetCell::fromInteger(9)},
        {1, 5, SheetCell::fromNumber(6.5)},
        {2, 0, SheetCell::fromInteger(1)},
        {1, 6, SheetCell::fromInteger(8)},
    };
    for (const auto& c : cells)
        EXPECT_EQ(s.cell(c.row, c.column), c.want)
            << c.row << "," << c.column << ": " << s.cell(c.row, c.column).displayText().toStdString();
    EXPECT_EQ(s.rowCount(), 3);
    EXPECT_EQ(s.columnCount(), 256);

    // a cell beyond the last column inside a run is damage
    const auto beyond = readStream(workbookStream(globals, {{u"S"_s, rk(0, 0, 2) + rk(0, 256, 2)}}));
    EXPECT_EQ(beyond.error.kind, Kind::Damaged);
}

// Texts come out composed, without U+0000, whichever form holds them: shared
// strings of 8 and 16 bits side by side in one record, texts of cells and
// sheet names. Characters that compose alone (an Angstrom sign, a
// compatibility ideograph, a letter excluded from composition) or with the
// character before them (Hangul, Oriya and Latin marks) are composed;
// precomposed Vietnamese is kept.
TEST(SheetReader, TextsComposeWhereTheirCharactersDo)
{
    const QStringList texts{
        u"Nguyễn"_s,       u"\u212B"_s,       u"Ph\u1EA1m"_s, u"\uF900"_s,       u"\u0958"_s,
        u"\uAC00\u11A8"_s, u"\u0B47\u0B3E"_s, u"e\u0301"_s,   u"\u00EA\u0301"_s, u"a"_s + QChar(0) + u"b"_s,
        u"Trần"_s};
    QList<QByteArray> strings;
    for (const QString& t : texts)
        strings << wideString(t);
    strings << narrowString(QByteArray("x\0y", 3)) << narrowString("M");
    const QStringList read = sharedStrings(sst(strings), int(strings.size()));
    QStringList want;
    for (QString t : texts)
        want << t.remove(QChar(0)).normalized(QString::NormalizationForm_C);
    want << u"xy"_s << u"M"_s;
    EXPECT_EQ(read, want);

    QByteArray labels;
    for (int row = 0; row < texts.size(); ++row)
        labels += record(0x0204, at(row, 0).u16(int(texts[row].size())).u8(1).wide(texts[row]));
    const auto cells = readStream(workbookStream({}, {{u"\u212B e\u0301"_s, labels}}));
    ASSERT_TRUE(cells.ok()) << cells.error.detail.toStdString();
    EXPECT_EQ(cells.sheets.first().name(), u"\u00C5 \u00E9"_s);
    for (int row = 0; row < texts.size(); ++row)
        EXPECT_EQ(cells.sheets.first().cell(row, 0).text, want[row]) << row;
}

// A sheet gives back every cell as it was set, whatever its fields, in any
// order; a copy keeps its cells when the sheet changes.
TEST(Sheet, KeepsEveryCellAsSet)
{
    SheetCell textWithNumber = SheetCell::fromText(u"chữ"_s);
    textWithNumber.number = 3;
    SheetCell emptyText;
    emptyText.type = Type::Text;
    SheetCell nullDate;
    nullDate.type = Type::Date;
    const std::vector<CellCase> cases = {
        {0, 0, SheetCell::fromText(u"Họ và tên"_s)},
        {9, 3, SheetCell::fromInteger(std::numeric_limits<qint64>::min())},
        {9, 2, SheetCell::fromInteger(std::numeric_limits<qint64>::max())},
        {2, 0, SheetCell::fromNumber(-0.25)},
        {2, 1, SheetCell::fromNumber(1e308)},
        {1, 4, SheetCell::fromDate(QDate(2000, 5, 13))},
        {1, 5, nullDate},
        {1, 6, SheetCell::fromDateTime(QDate(1900, 3, 1), QTime(12, 0, 1))},
        {1, 7, SheetCell::fromDateTime(QDate(2001, 1, 1), QTime())},
        {1, 8, SheetCell::fromDateTime(QDate(-7000000, 1, 1), QTime(1, 2, 3))},
        {1, 9, SheetCell::fromTime(QTime(0, 0))},
        {1, 10, SheetCell::fromTime(QTime(23, 59, 59, 999))},
        {70000, 65535, textWithNumber},
        {3, 3, emptyText},
    };
    sheet::Sheet s(u"S"_s, 70001, 65536);
    for (auto c = cases.rbegin(); c != cases.rend(); ++c)
        s.setCell(c->row, c->column, c->cell);
    s.setCell(0, 0, SheetCell::fromText(u"thay"_s));
    const sheet::Sheet before = s;
    s.setCell(0, 0, cases.front().cell);
    s.setCell(2, 0, SheetCell());
    s.setCell(5, 5, SheetCell());
    s.setCell(-1, 0, SheetCell::fromInteger(1));
    s.setCell(0, 65536, SheetCell::fromInteger(1));
    for (const CellCase& c : cases) {
        const SheetCell want = c.row == 2 && c.column == 0 ? SheetCell() : c.cell;
        EXPECT_EQ(s.cell(c.row, c.column), want) << c.row << "," << c.column;
    }
    EXPECT_EQ(s.cell(5, 5), SheetCell());
    EXPECT_EQ(s.cell(-1, 0), SheetCell());
    EXPECT_EQ(s.cell(0, 65536), SheetCell());
    EXPECT_EQ(before.cell(0, 0), SheetCell::fromText(u"thay"_s));
    EXPECT_EQ(before.cell(2, 0), SheetCell::fromNumber(-0.25));
    EXPECT_TRUE(s.hasData());
    EXPECT_FALSE(sheet::Sheet().hasData());
}

// Cells given out of order, each many times and emptied now and then: the
// last value given for a cell counts, for cells in the format's grid (sorted
// in place) and for cells beyond it.
TEST(SheetBuilder, LastValueGivenCountsInAnyOrder)
{
    for (const int firstRow : {0, 65530}) {
        SCOPED_TRACE(firstRow);
        std::mt19937 random(quint32(firstRow) + 1);
        std::map<std::pair<int, int>, SheetCell> want;
        sheet::Sheet s;
        const auto strings = std::make_shared<const sheet::detail::SharedStrings>();
        sheet::detail::SheetBuilder builder(s, strings);
        for (int i = 0; i < 5000; ++i) {
            const int row = firstRow + int(random() % 12);
            const int column = int(random() % 12);
            if (random() % 5 == 0) {
                builder.setEmpty(row, column);
                want[{row, column}] = SheetCell();
            } else {
                builder.setInteger(row, column, i);
                want[{row, column}] = SheetCell::fromInteger(i);
            }
        }
        builder.finish();
        for (const auto& [cell, value] : want)
            EXPECT_EQ(s.cell(cell.first, cell.second), value) << cell.first << "," << cell.second;
    }
}

// A stream that lies in one run of sectors is read where it lies; one whose
// sectors lie out of order is gathered.
TEST(CompoundFile, StreamInPlaceOnlyWhereItLiesInOneRun)
{
    QByteArray cells;
    for (int row = 0; row < 400; ++row)
        cells += record(0x0203, at(row, 0).f64(row + 0.5));
    const QByteArray stream = workbookStream({}, {{u"S"_s, cells}});
    ASSERT_GT(stream.size(), 4096); // not padded
    const QByteArray file = sheet::CompoundFile::withStream(u"Workbook"_s, stream);
    QByteArray gathered;
    const std::optional<QByteArrayView> inPlace = sheet::CompoundFile::streamInPlace(file, u"Workbook"_s, &gathered);
    ASSERT_TRUE(inPlace);
    EXPECT_EQ(*inPlace, stream);
    EXPECT_EQ(inPlace->constData(), file.constData() + sheet::CompoundFile::HeaderSize);
    EXPECT_TRUE(gathered.isNull());
    const std::optional<QByteArray> copied = sheet::CompoundFile::stream(file, u"Workbook"_s);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, stream);
    EXPECT_NE(copied->constData(), inPlace->constData());

    // the stream's second and third sectors swapped, its chain 0, 2, 1, 3, ...
    QByteArray swapped = file;
    const auto sectorAt = [](quint32 sector) { return (qsizetype(sector) + 1) * 512; };
    const qsizetype fat = sectorAt(qFromLittleEndian<quint32>(file.constData() + 0x4C));
    const auto link = [&](quint32 from, quint32 to) { qToLittleEndian<quint32>(to, swapped.data() + fat + 4 * from); };
    swapped.replace(sectorAt(1), 512, file.mid(sectorAt(2), 512));
    swapped.replace(sectorAt(2), 512, file.mid(sectorAt(1), 512));
    link(0, 2);
    link(2, 1);
    link(1, 3);
    const std::optional<QByteArrayView> apart = sheet::CompoundFile::streamInPlace(swapped, u"Workbook"_s, &gathered);
    ASSERT_TRUE(apart);
    EXPECT_EQ(*apart, stream);
    EXPECT_EQ(apart->constData(), gathered.constData());
    EXPECT_EQ(gathered, stream);
    const auto read = sheet::ReadWorkbook(swapped);
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    EXPECT_EQ(read.sheets.first().cell(399, 0), SheetCell::fromNumber(399.5));
    // read from a file, whose bytes go once the stream is gathered
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile target(dir.filePath(u"apart.xls"_s));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
    target.write(swapped);
    target.close();
    const auto fromFile = sheet::ReadWorkbookFile(target.fileName());
    ASSERT_TRUE(fromFile.ok()) << fromFile.error.detail.toStdString();
    EXPECT_EQ(fromFile.sheets.first().cell(399, 0), SheetCell::fromNumber(399.5));
    EXPECT_EQ(fromFile.sheets.first().rowCount(), 400);
}

namespace {

// How a read ended in a process of its own under a cap on its address space
// `budget` bytes above what it had (0: no cap).
struct CappedRead
{
    bool exited = false; // normally, not by a signal
    int code = -1;       // 0 refused for want of memory, 1 read, 2 refused otherwise
    qint64 added = 0;    // the most address space the read added
    QByteArray digest;   // of what was read, when asked for
};

CappedRead readCapped(const QString& path, qint64 budget, bool digest = false)
{
    QProcess child;
    QStringList arguments{path, QString::number(budget)};
    if (digest)
        arguments << u"digest"_s;
    child.start(QString::fromLocal8Bit(SHEET_READ_CAPPED), arguments);
    CappedRead r;
    if (!child.waitForFinished(60000))
        return r;
    r.exited = child.exitStatus() == QProcess::NormalExit;
    r.code = child.exitCode();
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    r.added = lines.value(0).trimmed().toLongLong();
    r.digest = lines.value(1).trimmed();
    return r;
}

} // namespace

// A workbook larger than the memory left is refused for want of memory (not
// as damaged: the file may be whole) and the program goes on, wherever in the
// read the memory runs out: the file's bytes, the cells, the shared strings,
// the sheets.
TEST(SheetReader, OutOfMemoryIsARefusal)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps far more address space than any cap allows";
#endif
    // a MULRK record of 256 numbers a row
    QByteArray dense;
    for (int row = 0; row < 8192; ++row) {
        Bytes body;
        body.u16(row).u16(0);
        for (int column = 0; column < 256; ++column)
            body.u16(15).u32(quint32(row + column) << 2 | 3);
        dense += record(0x00BD, body.u16(255));
    }
    QList<SheetSpec> manySheets;
    for (int i = 0; i < 30000; ++i)
        manySheets.append({u"Sheet"_s + QString::number(i + 1), record(0x0203, at(0, 0).f64(i))});
    QList<QByteArray> strings;
    for (int i = 0; i < 1000000; ++i)
        strings.append(narrowString(QByteArray(1, char('a' + i % 26))));
    QList<qsizetype> split(1000000 / 2048, 2048 * 4);
    split.first() += 8;
    QByteArray sstCells;
    for (int i = 0; i < 1000; ++i)
        sstCells += labelSst(i, 0, quint32(i * 1000));
    QByteArray rk;
    for (int i = 0; i < 400000; ++i)
        rk += record(0x027E, at(i / 250, i % 250).u32(quint32(i) << 2 | 2));
    const struct
    {
        const char* what;
        QByteArray stream;
        int sheets;
        int row;
        int column;
        SheetCell last;
    } shapes[] = {
        {"dense numbers", workbookStream({}, {{u"S"_s, dense}}), 1, 8191, 255, SheetCell::fromNumber(84.46)},
        {"many sheets", workbookStream({}, manySheets), 30000, 0, 0, SheetCell::fromNumber(29999)},
        {"shared strings", workbookStream(sst(strings, split), {{u"S"_s, sstCells}}), 1, 999, 0,
         SheetCell::fromText(u"c"_s)},
        {"an RK record a cell", workbookStream({}, {{u"S"_s, rk}}), 1, 1599, 249, SheetCell::fromInteger(399999)},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const QString path = dir.filePath(QString::fromLatin1(shape.what) + u".xls"_s);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(sheet::CompoundFile::withStream(u"Workbook"_s, shape.stream));
        }
        const auto whole = sheet::ReadWorkbookFile(path);
        ASSERT_TRUE(whole.ok()) << whole.error.detail.toStdString();
        ASSERT_EQ(whole.sheets.size(), shape.sheets);
        EXPECT_EQ(whole.sheets.last().cell(shape.row, shape.column), shape.last);

        const CappedRead free = readCapped(path, 0);
        ASSERT_TRUE(free.exited);
        ASSERT_EQ(free.code, 1);
        ASSERT_GT(free.added, 0);
        for (const double part : {0.2, 0.5, 0.8}) {
            SCOPED_TRACE(part);
            const CappedRead capped = readCapped(path, qint64(double(free.added) * part));
            EXPECT_TRUE(capped.exited);
            EXPECT_EQ(capped.code, 0);
        }
    }
}

// However little memory is left, wherever in the read it runs out, a read
// ends in the refusal or in the same sheets as a read with memory to spare:
// many sheets (each its own list entry, name and cells), a shared string a
// sheet, and texts over many CONTINUE records (a shared string, a cell's own
// text and a formula's), with the address space capped at every step from
// just above what the process holds up to what the read needs, and a little past it.
TEST(SheetReader, EveryCapGivesTheRefusalOrTheRightSheets)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps far more address space than any cap allows";
#endif
    QList<SheetSpec> numberSheets;
    for (int i = 0; i < 5000; ++i)
        numberSheets.append({u"Sheet"_s + QString::number(i + 1), record(0x0203, at(0, 0).f64(i + 0.5))});

    // strings of 9 bytes, 900 to a record
    QList<QByteArray> strings;
    QList<SheetSpec> stringSheets;
    for (int i = 0; i < 20000; ++i) {
        strings.append(narrowString(QByteArray::number(100000 + i)));
        stringSheets.append({u"T"_s + QString::number(i), labelSst(0, 0, quint32(i))});
    }
    QList<qsizetype> split(20000 / 900, 900 * 9);
    split.first() += 8;

    // a text of 60,000 characters, decomposed so that reading composes it, in records of about 1,000 bytes
    const QString nfd = u"Nguyễn Thị Hường "_s.normalized(QString::NormalizationForm_D);
    const QString longText = nfd.repeated(60000 / int(nfd.size()) + 1).left(60000);
    const auto continued = [](quint16 id, const QByteArray& body, qsizetype first) {
        QByteArray out = record(id, body.left(first));
        for (qsizetype at = first; at < body.size(); at += 998)
            out += record(0x003C, QByteArray(1, '\x01') + body.mid(at, 998)); // wide characters go on
        return out;
    };
    const QByteArray textBody = wideString(longText);
    QByteArray sstBody = Bytes().u32(1).u32(1);
    sstBody += textBody;
    const QByteArray formula
        = record(0x0006, at(0, 1).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0xFFFF).u16(0).u32(0).u16(0));
    const QByteArray texts = labelSst(0, 0, 0) + continued(0x0204, at(1, 0).raw(textBody), 1001) + formula
        + continued(0x0207, textBody, 1001);

    const struct
    {
        const char* what;
        QByteArray stream;
    } shapes[] = {
        {"5000 sheets of a number", workbookStream({}, numberSheets)},
        {"20000 sheets of a shared string", workbookStream(sst(strings, split), stringSheets)},
        {"texts over CONTINUE records", workbookStream(continued(0x00FC, sstBody, 1001), {{u"S"_s, texts}})},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.what);
        const QString path = dir.filePath(QString::fromLatin1(shape.what) + u".xls"_s);
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(sheet::CompoundFile::withStream(u"Workbook"_s, shape.stream));
        }
        const CappedRead free = readCapped(path, 0, true);
        ASSERT_TRUE(free.exited);
        ASSERT_EQ(free.code, 1);
        ASSERT_GT(free.added, 0);
        ASSERT_FALSE(free.digest.isEmpty());
        // 44 steps up to the need, 4 past it
        constexpr int kSteps = 48;
        int refused = 0;
        int read = 0;
        for (int step = 0; step < kSteps; ++step) {
            const qint64 budget = std::max<qint64>(1, free.added * step / (kSteps - 4));
            SCOPED_TRACE(budget);
            const CappedRead capped = readCapped(path, budget, true);
            EXPECT_TRUE(capped.exited);
            EXPECT_TRUE(capped.code == 0 || capped.code == 1) << capped.code;
            if (capped.code == 1) {
                EXPECT_EQ(capped.digest, free.digest);
            }
            refused += capped.code == 0;
            read += capped.code == 1;
        }
        EXPECT_GT(refused, 0);
        EXPECT_GT(read, 0);
    }
    // what the texts' workbook holds
    const auto read = readStream(workbookStream(continued(0x00FC, sstBody, 1001), {{u"S"_s, texts}}));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    const QString composed = longText.normalized(QString::NormalizationForm_C);
    EXPECT_EQ(read.sheets.first().cell(0, 0), SheetCell::fromText(composed));
    EXPECT_EQ(read.sheets.first().cell(1, 0), SheetCell::fromText(composed));
    EXPECT_EQ(read.sheets.first().cell(0, 1), SheetCell::fromText(composed));
}
