#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/SheetWriter.h"
#include "support/TempDir.h"
#include "TwentyThousandRows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;
using sheet::SheetFont;
using sheet::SheetWriteError;
using sheet::SheetWriter;
using Kind = sheet::SheetWriteError::Kind;

namespace {

struct Written
{
    int row;
    int column;
    QString text;
    std::optional<SheetFont> font; // none: the default font
};

const SheetFont kDefault{u"Arial"_s, 10, false};

// A candidate list under its heading, as the export writes one, with the texts that test
// the string table: a single-byte text, a character outside the 16-bit range, texts longer
// than one record and enough distinct names to need many continuation records; `overThreeRecords`
// adds two texts that run over three records or more, which some readers lose.
struct ExportLike
{
    SheetWriter writer;
    std::vector<Written> cells;

    explicit ExportLike(bool overThreeRecords)
    {
        writer.setDefaultFont(kDefault);
        writer.setPageHeader(u"&A"_s);
        writer.setPageFooter(u"Page &P"_s);
        const SheetFont face{u"Times New Roman"_s, 12, true};
        const auto sized = [&](int points) { return SheetFont{face.name, points, true}; };
        cells = {
            {2, 1, u"Trường THPT Nguyễn Trãi"_s, face},
            {4, 1, u"2026-2027"_s, sized(10)},
            {2, 4, u"Danh sách học sinh"_s, sized(14)},
            {4, 5, u"Nhóm 10A1"_s, face},
            {4, 9, u"Số học sinh đăng ký: 3000"_s, sized(10)},
            {6, 1, u"STT"_s, {}},
            {6, 2, u"Họ và tên"_s, {}},
            {6, 3, u"Ngày sinh"_s, {}},
            {6, 4, u"Giới tính"_s, {}},
        };
        for (int i = 0; i < 3000; ++i) {
            const int row = 7 + i;
            cells.push_back({row, 1, QString::number(i + 1), {}});
            cells.push_back({row, 2, u"Nguyễn Thị Ánh Tuyết %1"_s.arg(i), {}});
            cells.push_back({row, 3, u"%1/05/2010"_s.arg(i % 28 + 1, 2, 10, QChar(u'0')), {}});
            cells.push_back({row, 4, i % 3 ? u"Nữ"_s : u"Nam"_s, {}});
        }
        cells.push_back({3007, 1, u"-->"_s, {}});
        cells.push_back({3007, 4, u"Nữ"_s, {}});
        cells.push_back({3009, 1, u"Café crème à la française"_s, {}});
        cells.push_back({3009, 2, u"Ký hiệu 𝔸 ngoài mặt phẳng cơ bản"_s, {}});
        cells.push_back({3010, 1, QString(7000, u'x'), {}});
        cells.push_back({3010, 2, u"Ư"_s.repeated(4000), {}});
        if (overThreeRecords) {
            cells.push_back({3010, 3, QString(20000, u'y'), {}});
            cells.push_back({3010, 4, u"Ơ"_s.repeated(9000), {}});
        }
        cells.push_back({3011, 255, u"cột cuối"_s, {}});

        for (const Written& c : cells) {
            if (c.font)
                writer.setFont(c.row, c.column, *c.font);
            writer.setText(c.row, c.column, c.text);
        }
        if (overThreeRecords) {
            // a cell holds at most 32,767 characters
            writer.setText(3010, 5, QString(40000, u'z'));
            cells.push_back({3010, 5, QString(32767, u'z'), {}});
        }
        // set twice: the last text stands; an emptied cell and a formatted empty one hold nothing
        writer.setText(4, 1, u"2025-2026"_s);
        writer.setText(4, 1, u"2026-2027"_s);
        writer.setText(3012, 1, u"xoá"_s);
        writer.setText(3012, 1, QString());
        writer.setFont(3013, 1, face);
    }
};

QString save(const SheetWriter& writer, const testsupport::TempDir& dir, const QString& name = u"ds.xls"_s)
{
    const QString path = dir.file(name);
    const SheetWriteError error = writer.save(path);
    EXPECT_EQ(error.kind, Kind::None) << error.detail.toStdString();
    return path;
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A python3 that has xlrd: Debian's, which a python of the user's own may hide.
QString pythonWithXlrd()
{
    for (const QString& python : {u"/usr/bin/python3"_s, QStandardPaths::findExecutable(u"python3"_s)}) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        QProcess p;
        p.start(python, {u"-c"_s, u"import xlrd"_s});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

} // namespace

TEST(SheetWriter, CellsReadBackThroughTheReader)
{
    testsupport::TempDir dir;
    const ExportLike book(false);
    const QString path = save(book.writer, dir);
    // the file streamed in chunks holds what is laid out in memory
    const QByteArray bytes = book.writer.toBytes();
    EXPECT_GT(bytes.size(), 300 * 1024); // written in several chunks
    EXPECT_TRUE(contents(path) == bytes);
    const auto result = sheet::ReadSheetFile(path);
    ASSERT_TRUE(result.ok()) << result.error.detail.toStdString();
    EXPECT_EQ(result.sheet.name(), u"Sheet1"_s);
    EXPECT_EQ(result.sheet.rowCount(), 3014);
    EXPECT_EQ(result.sheet.columnCount(), 256);
    for (const Written& c : book.cells)
        EXPECT_EQ(result.sheet.cell(c.row, c.column), sheet::SheetCell::fromText(c.text))
            << "cell " << c.row << "," << c.column;
    EXPECT_TRUE(result.sheet.cell(3012, 1).isEmpty());
    EXPECT_TRUE(result.sheet.cell(3013, 1).isEmpty());
    EXPECT_TRUE(result.sheet.cell(0, 0).isEmpty());
}

TEST(SheetWriter, NameCellsFontsHeaderAndFooterReadBackThroughXlrd)
{
    const QString python = pythonWithXlrd();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    testsupport::TempDir dir;
    const ExportLike book(true);
    const QString path = save(book.writer, dir);
    QProcess p;
    p.start(python, {QStringLiteral(TESSARIN_SOURCE_DIR "/tests/platform/sheet/data/read-with-xlrd.py"), path});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(p.readAllStandardOutput()).object();

    const auto fontOf = [](const QJsonValue& v) {
        const QJsonObject f = v.toObject();
        return SheetFont{f[u"name"].toString(), f[u"points"].toInt(), f[u"bold"].toBool()};
    };
    EXPECT_EQ(read[u"sheets"].toArray(), QJsonArray{u"Sheet1"_s});
    EXPECT_EQ(fontOf(read[u"default_font"]), kDefault);
    EXPECT_EQ(read[u"header"].toString(), u"&A"_s);
    EXPECT_EQ(read[u"footer"].toString(), u"Page &P"_s);
    EXPECT_GT(read[u"extsst_entries"].toInt(), 100);
    EXPECT_EQ(read[u"extsst_errors"].toInt(), 0);

    // xlrd lists the cells row by row, and the formatted empty cell as a blank
    std::vector<Written> wanted = book.cells;
    std::sort(wanted.begin(), wanted.end(), [](const Written& a, const Written& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    const QJsonArray cells = read[u"cells"].toArray();
    ASSERT_EQ(cells.size(), qsizetype(wanted.size()) + 1);
    for (qsizetype i = 0; i < qsizetype(wanted.size()); ++i) {
        const Written& want = wanted[size_t(i)];
        const QJsonObject got = cells[i].toObject();
        SCOPED_TRACE("cell " + std::to_string(want.row) + "," + std::to_string(want.column));
        EXPECT_EQ(got[u"row"].toInt(), want.row);
        EXPECT_EQ(got[u"column"].toInt(), want.column);
        EXPECT_EQ(got[u"text"].toString(), want.text);
        const SheetFont font = fontOf(got[u"font"]);
        EXPECT_EQ(font, want.font.value_or(kDefault))
            << font.name.toStdString() << " " << font.points << (font.bold ? " bold" : "");
    }
    const QJsonObject blank = cells.last().toObject();
    EXPECT_EQ(blank[u"row"].toInt(), 3013);
    EXPECT_EQ(blank[u"text"].toString(), QString());
    EXPECT_EQ(fontOf(blank[u"font"]), (SheetFont{u"Times New Roman"_s, 12, true}));
}

TEST(SheetWriter, TheLastTextSetInACellStandsWhateverTheOrder)
{
    struct Set
    {
        int row;
        int column;
        QString text;
    };
    const struct
    {
        const char* what;
        std::vector<Set> sets;
        std::vector<Set> wanted;
    } cases[] = {
        {"in order", {{0, 0, u"a"_s}, {0, 0, u"b"_s}, {1, 0, u"c"_s}}, {{0, 0, u"b"_s}, {1, 0, u"c"_s}}},
        {"a heading, then a grid, then the heading again",
         {{4, 1, u"cũ"_s}, {2, 4, u"tiêu đề"_s}, {6, 1, u"x"_s}, {7, 1, u"y"_s}, {4, 1, u"mới"_s}},
         {{4, 1, u"mới"_s}, {2, 4, u"tiêu đề"_s}, {6, 1, u"x"_s}, {7, 1, u"y"_s}}},
        {"set back to nothing", {{3, 3, u"a"_s}, {9, 9, u"z"_s}, {3, 3, QString()}}, {{3, 3, QString()}}},
        {"backwards", {{2, 0, u"c"_s}, {1, 0, u"b"_s}, {0, 0, u"a"_s}, {1, 0, u"B"_s}},
         {{0, 0, u"a"_s}, {1, 0, u"B"_s}, {2, 0, u"c"_s}}},
    };
    testsupport::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SheetWriter writer;
        for (const Set& set : c.sets)
            writer.setText(set.row, set.column, set.text);
        const auto result = sheet::ReadSheetFile(save(writer, dir));
        ASSERT_TRUE(result.ok()) << result.error.detail.toStdString();
        for (const Set& want : c.wanted)
            EXPECT_EQ(result.sheet.cell(want.row, want.column).text, want.text) << want.row << "," << want.column;
    }
}

// A writer copied, or moved, saves what the original would; the copy then goes on alone, its
// texts and their index growing past what the two shared without the original seeing it.
TEST(SheetWriter, ACopyGoesOnAloneFromWhatItCopied)
{
    ExportLike original(false);
    const QByteArray before = original.writer.toBytes();
    ASSERT_FALSE(before.isEmpty());
    SheetWriter copy = original.writer;
    EXPECT_EQ(copy.toBytes(), before);
    for (int i = 0; i < 5000; ++i)
        copy.setText(4000 + i, 1, u"mới %1"_s.arg(i));
    copy.setText(2, 1, u"Trường khác"_s);
    EXPECT_EQ(original.writer.toBytes(), before);
    original.writer = copy;
    const QByteArray after = copy.toBytes();
    EXPECT_EQ(original.writer.toBytes(), after);
    const SheetWriter moved = std::move(copy);
    EXPECT_EQ(moved.toBytes(), after);

    testsupport::TempDir dir;
    const auto result = sheet::ReadSheetFile(save(moved, dir));
    ASSERT_TRUE(result.ok()) << result.error.detail.toStdString();
    EXPECT_EQ(result.sheet.cell(2, 1).text, u"Trường khác"_s);
    EXPECT_EQ(result.sheet.cell(8999, 1).text, u"mới 4999"_s);
    EXPECT_EQ(result.sheet.cell(7, 4).text, u"Nam"_s);
}

// Texts of characters outside the 16-bit range, a pair of surrogates each, laid out so that
// a record of the string table ends at every place in and around the first pairs, and long
// enough to go on over continuations: no record ends between a character's two halves, which
// other readers refuse (xlrd decodes each record's part of a text apart). A cell text cut at
// its limit loses a character whole, not half of it.
TEST(SheetWriter, ACharacterOutsideTheSixteenBitRangeStaysWholeInOneRecord)
{
    const QString python = pythonWithXlrd();
    testsupport::TempDir dir;
    const QString emoji = u"😀"_s;
    const QString longText = emoji.repeated(6000) + u"ế"_s;            // over two continuations
    const QString mixed = u"ế"_s + emoji.repeated(3) + u"ế"_s + emoji; // pairs after an odd start
    // The SST record holds 8 bytes of counts, the first text its 3 bytes of count and options
    // and as many one-byte characters: the second text starts 8,213 - filler bytes before the
    // record's end, from 13 bytes (a few characters fit) down to none (it starts a continuation);
    // past that the first text goes on in a continuation itself.
    for (int filler = 8200; filler <= 8216; ++filler) {
        SCOPED_TRACE(filler);
        SheetWriter writer;
        std::vector<Written> cells = {
            {0, 0, QString(filler, u'a'), {}},
            {1, 0, longText, {}},
            {2, 0, mixed, {}},
            {3, 0, emoji + u"ở giữa"_s + emoji, {}},
        };
        if (filler == 8200) {
            // cut at 32,767 characters, which would keep the first half of the last character
            writer.setText(4, 0, QString(32766, u'b') + emoji);
            cells.push_back({4, 0, QString(32766, u'b'), {}});
        }
        for (const Written& c : cells)
            writer.setText(c.row, c.column, c.text);
        const QString path = save(writer, dir);
        const auto read = sheet::ReadSheetFile(path);
        ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
        for (const Written& c : cells)
            EXPECT_EQ(read.sheet.cell(c.row, c.column).text, c.text) << c.row;
        if (python.isEmpty())
            continue;
        QProcess p;
        p.start(python, {QStringLiteral(TESSARIN_SOURCE_DIR "/tests/platform/sheet/data/read-with-xlrd.py"), path});
        ASSERT_TRUE(p.waitForFinished(120000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QJsonObject xlrd = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        EXPECT_EQ(xlrd[u"extsst_errors"].toInt(), 0);
        const QJsonArray got = xlrd[u"cells"].toArray();
        ASSERT_EQ(got.size(), qsizetype(cells.size()));
        for (qsizetype i = 0; i < got.size(); ++i)
            EXPECT_EQ(got[i].toObject()[u"text"].toString(), cells[size_t(i)].text) << i;
    }
    if (python.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed: read back by this program's reader only";
}

TEST(SheetWriter, CellsOutsideTheFileFormatAreRefused)
{
    testsupport::TempDir dir;
    const struct
    {
        int row;
        int column;
        Kind kind;
    } cases[] = {
        {65535, 255, Kind::None},
        {65536, 0, Kind::TooLarge},
        {0, 256, Kind::TooLarge},
        {-1, 0, Kind::TooLarge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column));
        SheetWriter writer;
        writer.setText(c.row, c.column, u"x"_s);
        EXPECT_EQ(writer.save(dir.file(u"big.xls"_s)).kind, c.kind);
    }
}

TEST(CompoundFile, WrittenStreamsOfEverySizeReadBack)
{
    // 8 MB needs more allocation-table sectors than the header can index
    for (const qsizetype size : {0, 1, 4095, 4096, 4097, 70000, 8'000'000}) {
        SCOPED_TRACE(size);
        QByteArray data(size, '\0');
        QRandomGenerator random{quint32(size)};
        for (char& b : data)
            b = char(random.bounded(256));
        bool broken = true;
        const auto read
            = sheet::CompoundFile::stream(sheet::CompoundFile::withStream(u"Workbook"_s, data), u"Workbook"_s, &broken);
        EXPECT_FALSE(broken);
        ASSERT_TRUE(read.has_value());
        // short streams are padded to the size that keeps them out of the mini stream
        EXPECT_EQ(read->size(), std::max<qsizetype>(size, 4096));
        EXPECT_TRUE(read->left(size) == data);
        // the container written around a stream that is streamed elsewhere is the same file
        const QByteArray framed = sheet::CompoundFile::headerAroundStream(size) + data
            + sheet::CompoundFile::afterStream(u"Workbook"_s, size);
        EXPECT_TRUE(framed == sheet::CompoundFile::withStream(u"Workbook"_s, data));
    }
}

#ifdef Q_OS_UNIX
namespace {

bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Makes a file or folder unchangeable for the test's life: by its mode, or for root, whom
// modes do not stop, by the immutable attribute. False when neither can be done here.
class Unchangeable
{
public:
    explicit Unchangeable(QString path, bool modeWillDo)
        : path_(std::move(path))
    {
        if (::geteuid() != 0) {
            ok_ = modeWillDo && ::chmod(QFile::encodeName(path_).constData(), 0555) == 0;
            return;
        }
        attribute_ = run(u"chattr"_s, {u"+i"_s, path_});
        ok_ = attribute_;
    }
    ~Unchangeable()
    {
        if (attribute_)
            run(u"chattr"_s, {u"-i"_s, path_});
        else
            ::chmod(QFile::encodeName(path_).constData(), 0755);
    }
    bool ok() const { return ok_; }

private:
    QString path_;
    bool ok_ = false;
    bool attribute_ = false;
};

} // namespace

TEST(SheetWriterSave, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind)
{
    const QByteArray old = "the old list";
    const struct
    {
        const char* what;
        const char* target; // under the test's folder
        Kind kind;
        // makes the write fail; returns the guard that undoes it, or nullptr to skip the case
        std::function<std::unique_ptr<Unchangeable>(const QString& dir)> prepare;
    } cases[] = {
        {"a folder that does not exist", "missing/ds.xls", Kind::CannotCreate, nullptr},
        {"a folder of the target's name", "ds.xls", Kind::CannotReplace,
         [](const QString& dir) {
             QDir(dir).mkpath(u"ds.xls"_s);
             return std::unique_ptr<Unchangeable>();
         }},
        {"an unwritable folder", "ro/ds.xls", Kind::CannotCreate,
         [&](const QString& dir) {
             QDir(dir).mkpath(u"ro"_s);
             writeFile(dir + u"/ro/ds.xls"_s, old);
             return std::make_unique<Unchangeable>(dir + u"/ro"_s, true);
         }},
        // for root only: an old file that cannot be replaced in a folder that can be written
        {"an old file that cannot be replaced", "ds.xls", Kind::CannotReplace,
         [&](const QString& dir) {
             writeFile(dir + u"/ds.xls"_s, old);
             return std::make_unique<Unchangeable>(dir + u"/ds.xls"_s, false);
         }},
        {"a cell outside the sheet", "ds.xls", Kind::TooLarge,
         [&](const QString& dir) {
             writeFile(dir + u"/ds.xls"_s, old);
             return std::unique_ptr<Unchangeable>();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        std::unique_ptr<Unchangeable> guard;
        if (c.prepare) {
            guard = c.prepare(dir.path());
            if (guard && !guard->ok()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": cannot be made here\n";
                continue;
            }
        }
        const QString target = dir.file(QString::fromUtf8(c.target));
        const QFileInfo before(target);
        const QStringList entriesBefore = QDir(before.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden);

        SheetWriter writer;
        writer.setText(0, 0, u"danh sách mới"_s);
        if (c.kind == Kind::TooLarge)
            writer.setText(70000, 0, u"x"_s);
        const SheetWriteError error = writer.save(target);
        EXPECT_EQ(error.kind, c.kind) << error.detail.toStdString();
        EXPECT_FALSE(error.message().isEmpty());

        const QFileInfo after(target);
        if (before.isFile()) {
            EXPECT_EQ(contents(target), old);
        }
        EXPECT_EQ(after.exists(), before.exists());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(QDir(after.absolutePath()).entryList(QDir::AllEntries | QDir::Hidden), entriesBefore);
    }
}

// A save stopped by a kill leaves its hidden temporary file beside the target, marked as a
// save's file until it is whole. The next save of that target removes such files, and only
// them: a file of another name, or of that name holding anything but a save's marked file
// (the user's own, a whole workbook such as a user's hidden copy, a workbook of another
// program, an empty file), a folder, a link and a file a save under way holds locked all stay.
TEST(SheetWriterSave, TheNextSaveRemovesWhatAStoppedSaveLeftAndNothingElse)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"ds.xls"_s);
    SheetWriter small;
    small.setText(0, 0, u"Nguyễn Văn An"_s);
    const QByteArray workbook = small.toBytes();
    const QByteArray large = ExportLike(false).writer.toBytes();
    ASSERT_GT(large.size(), 300 * 1024);
    const QByteArray foreign
        = contents(QStringLiteral(TESSARIN_SOURCE_DIR "/tests/platform/sheet/data/candidates-biff8.xls"));
    ASSERT_TRUE(sheet::CompoundFile::hasSignature(foreign));
    QByteArray otherHeader = large;
    otherHeader[0x3C] = 0; // a mini allocation table, which the writer never makes
    // the bytes as a save's file holds them until it is whole
    const auto marked = [](const QByteArray& bytes) -> QByteArray {
        return QByteArray(sheet::SheetTemporaryKind.mark, 8) + bytes.mid(8);
    };

    const struct
    {
        const char* name;
        QByteArray bytes;
        bool leftover;
    } files[] = {
        {".ds.xls.Ab12Cd", marked(large.left(256 * 1024)), true}, // stopped part-way
        {".ds.xls.xY9zW8", marked(workbook), true},               // stopped before it took the target's place
        {".ds.xls.HEADER", marked(large.left(512)), true},
        {".ds.xls.backup", workbook, false},                     // the user's hidden copy
        {".ds.xls.Unmark", large.left(256 * 1024), false},
        {".ds.xls.Same00", QByteArray(workbook.size(), 'x'), false},
        {".ds.xls.Qw56Er", QByteArray("ghi chú của tôi"), false},
        {".ds.xls.Em0pty", QByteArray(), true}, // a save killed before it wrote a byte
        {".ds.xls.Xl5Wt1", foreign, false},
        {".ds.xls.Mini00", otherHeader, false},
        {".ds.xls.Big000", large + QByteArray(4096, '\0'), false}, // longer than the header tells
        {".ds.xls.Ab12Cd.bak", workbook, false},
        {".ds.xls.Ab12C", workbook, false},
        {".ds.xls.Ab1-Cd", workbook, false},
        {"ds.xls.Ab12Cd", workbook, false},
        {".moi.xls.Ab12Cd", workbook, false},
        {".ds.xls.Live01", marked(workbook), false}, // locked below, as a save under way holds it
    };
    for (const auto& f : files)
        writeFile(dir.file(QString::fromUtf8(f.name)), f.bytes);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u".ds.xls.F0lder"_s));
    writeFile(dir.file(u"elsewhere.xls"_s), workbook);
    ASSERT_TRUE(QFile::link(dir.file(u"elsewhere.xls"_s), dir.file(u".ds.xls.Lnk123"_s)));

    // named as the save names its file, by the same means
    QString killed;
    {
        QTemporaryFile temp(dir.path() + u"/.ds.xls.XXXXXX"_s);
        temp.setAutoRemove(false);
        ASSERT_TRUE(temp.open());
        temp.write(marked(large.left(100000)));
        killed = temp.fileName();
    }

    const int live = ::open(QFile::encodeName(dir.file(u".ds.xls.Live01"_s)).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    ASSERT_EQ(small.save(path).kind, Kind::None);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString file = dir.file(QString::fromUtf8(f.name));
        EXPECT_EQ(QFile::exists(file), !f.leftover);
        if (!f.leftover) {
            EXPECT_TRUE(contents(file) == f.bytes);
        }
    }
    EXPECT_FALSE(QFile::exists(killed));
    EXPECT_TRUE(QFileInfo(dir.file(u".ds.xls.F0lder"_s)).isDir());
    EXPECT_TRUE(QFileInfo(dir.file(u".ds.xls.Lnk123"_s)).isSymLink());
    EXPECT_TRUE(contents(dir.file(u"elsewhere.xls"_s)) == workbook);
    EXPECT_TRUE(contents(path) == workbook);

    // once the save that held it is gone, its file is a leftover like the others
    ::close(live);
    ASSERT_EQ(small.save(path).kind, Kind::None);
    EXPECT_FALSE(QFile::exists(dir.file(u".ds.xls.Live01"_s)));
}

namespace {

// How a save of the 20,000-row list ended in a process of its own under a cap on its
// address space `budget` bytes above what it had (0: no cap).
struct CappedSave
{
    bool exited = false; // normally, not by a signal
    int code = -1;       // 0 refused for want of memory, 1 saved, 2 refused otherwise
    qint64 added = 0;    // the most address space the save added
};

CappedSave saveCapped(const QString& path, qint64 budget)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(SHEET_SAVE_CAPPED), {path, QString::number(budget)});
    CappedSave r;
    if (!child.waitForFinished(60000))
        return r;
    r.exited = child.exitStatus() == QProcess::NormalExit;
    r.code = child.exitCode();
    r.added = child.readAllStandardOutput().trimmed().toLongLong();
    return r;
}

} // namespace

// A save that cannot get its memory is a refusal like a full disk, wherever in the save the
// memory runs out: the process goes on, the old file stays whole and no new file is left.
TEST(SheetWriterSave, OutOfMemoryIsARefusalThatKeepsTheOldFile)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer maps far more address space than any cap allows";
#endif
    testsupport::TempDir dir;
    const QString path = dir.file(u"ds.xls"_s);
    const QByteArray right = TwentyThousandRows().toBytes();
    ASSERT_GT(right.size(), 500 * 1024);
    const QByteArray old = "the old list";
    writeFile(path, old);
    const CappedSave free = saveCapped(path, 0);
    ASSERT_TRUE(free.exited);
    ASSERT_EQ(free.code, 1);
    ASSERT_TRUE(contents(path) == right);
    const qint64 need = free.added;
    ASSERT_GT(need, 0);

    constexpr int Steps = 48;
    int refused = 0;
    int saved = 0;
    for (int i = 0; i < Steps; ++i) {
        // from a few pages above the process's size up to a little over what the save takes
        const qint64 budget = 16 * 1024 + (need + need / 8) * i / (Steps - 1);
        SCOPED_TRACE(budget);
        writeFile(path, old);
        const CappedSave r = saveCapped(path, budget);
        ASSERT_TRUE(r.exited) << "ended by a signal";
        ASSERT_TRUE(r.code == 0 || r.code == 1) << r.code;
        if (r.code == 0) {
            ++refused;
            EXPECT_TRUE(contents(path) == old);
        } else {
            ++saved;
            EXPECT_TRUE(contents(path) == right);
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"ds.xls"_s});
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(saved, 0);
}

TEST(SheetWriterSave, ANewFileReplacesTheOldOneAndKeepsItsPermissions)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"ds.xls"_s);
    writeFile(path, "the old list");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    SheetWriter writer;
    writer.setText(0, 0, u"danh sách mới"_s);
    ASSERT_EQ(writer.save(path).kind, Kind::None);

    const auto read = sheet::ReadSheetFile(path);
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    EXPECT_EQ(read.sheet.cell(0, 0).text, u"danh sách mới"_s);
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"ds.xls"_s});

    // a new file gets what the user's mask leaves of read and write for all, not owner-only
    const mode_t mask = ::umask(022);
    const QString fresh = dir.file(u"moi.xls"_s);
    ASSERT_EQ(writer.save(fresh).kind, Kind::None);
    ::umask(mask);
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}
#endif
