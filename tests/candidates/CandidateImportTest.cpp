#include "candidates/CandidateImport.h"
#include "platform/sheet/SheetReader.h"
#include "platform/sheet/SheetWriter.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using candidateimport::CheckMapping;
using candidateimport::ColumnKey;
using candidateimport::Mapping;
using sheet::SheetCell;

namespace {

constexpr int ThisYear = 2026;
constexpr int Unicode = 3;

QString fixture(const char* name)
{
    return QString::fromUtf8(TESSARIN_SOURCE_DIR "/tests/platform/sheet/data/") + QString::fromUtf8(name);
}

// A mapping of text cells (an empty string is an empty cell), every row ticked.
Mapping textMapping(const QList<QStringList>& rows, const QList<ColumnKey>& keys, int firstSheetRow = 0)
{
    Mapping m;
    m.firstSheetRow = firstSheetRow;
    m.keys = keys;
    for (const QStringList& row : rows) {
        QList<SheetCell> cells;
        for (const QString& text : row)
            cells << (text.isEmpty() ? SheetCell() : SheetCell::fromText(text));
        m.cells << cells;
        m.ticked << true;
    }
    return m;
}

// Answers the questions from a list, in order, and keeps them.
struct Answers
{
    QList<bool> answers{};
    QStringList asked{};
    candidateimport::Ask ask()
    {
        return [this](const QString& q) {
            asked << q;
            return answers.value(int(asked.size()) - 1, false);
        };
    }
};

const QString NamelessQuestion = u"Một số dòng bạn chọn không có tên học sinh.<br><b>Bỏ qua tất cả các dòng kiểu "
                                 u"này?<nb><by Bỏ qua><bn Chọn lại><iq>"_s;

// Both fixtures were written by spreadsheet programs from the same rows:
// Vietnamese names, date and date-time cells, numbers and empty cells.
TEST(CandidateImport, CopiesAndImportsTheFixtures)
{
    // The BIFF5 file's maker kept only the date of the date-time.
    const struct
    {
        const char* file;
        QString stamp;
    } files[] = {{"candidates-biff8.xls", u"02/01/2001 08:30:15"_s}, {"candidates-biff5.xls", u"02/01/2001"_s}};
    for (const auto& [file, stamp] : files) {
        SCOPED_TRACE(file);
        const sheet::SheetReadResult read = sheet::ReadSheetFile(fixture(file));
        ASSERT_TRUE(read.ok());
        // Rows 2 to 7 of the sheet, columns A to E.
        Mapping m = candidateimport::CopyRange(read.sheet, QRect(QPoint(0, 1), QPoint(4, 6)));
        ASSERT_EQ(m.rowCount(), 6);
        ASSERT_EQ(m.columnCount(), 5);
        EXPECT_EQ(m.firstSheetRow, 1);
        EXPECT_FALSE(m.ticked.contains(true));
        QList<QStringList> shown;
        for (const QList<SheetCell>& row : std::as_const(m.cells)) {
            QStringList texts;
            for (const SheetCell& cell : row)
                texts << candidateimport::CellText(cell);
            shown << texts;
        }
        EXPECT_EQ(shown,
                  (QList<QStringList>{
                      {u"Nguyễn Văn An"_s, u"13/05/2000"_s, u"Nam"_s, u"7.5"_s, u"12"_s},
                      {u"Trần Thị Bích Ngọc"_s, u"31/12/1999"_s, u"nữ"_s, u"9.25"_s, u"-3"_s},
                      {u"Lê Đức Thọ"_s, u""_s, u"NAM"_s, u""_s, u"100000"_s},
                      {u"Phạm Thị Hường"_s, stamp, u""_s, u"0.1"_s, u"0"_s},
                      {u""_s, u""_s, u""_s, u""_s, u""_s},
                      {u"Ô sau một dòng trống"_s, u""_s, u""_s, u""_s, u""_s},
                  }));

        m.keys = {ColumnKey::Name, ColumnKey::Birth, ColumnKey::Gender, ColumnKey::None, ColumnKey::None};
        m.ticked = QList<bool>(6, true);
        Answers answers{{true}};
        ASSERT_TRUE(CheckMapping(m, answers.ask(), ThisYear).ok);
        EXPECT_EQ(answers.asked, QStringList{NamelessQuestion});
        EXPECT_EQ(m.ticked, (QList<bool>{true, true, true, true, false, true}));

        QStringList imported;
        for (const candidateimport::NewCandidate& c : candidateimport::RowsToAppend(m, ThisYear, Unicode)) {
            imported << c.name + u'|' + c.birth + u'|' + (c.male ? u"Nam"_s : u"Nữ"_s);
            EXPECT_FALSE(c.sortKey.isEmpty());
        }
        EXPECT_EQ(
            imported,
            (QStringList{u"Nguyễn Văn An|13/05/2000|Nam"_s, u"Trần Thị Bích Ngọc|31/12/1999|Nữ"_s, u"Lê Đức Thọ||Nam"_s,
                         u"Phạm Thị Hường|02/01/2001|Nữ"_s, u"Ô sau một dòng trống||Nữ"_s}));
    }
}

// The sheets offered are the visible ones; the one shown first is the first
// of them that holds data.
TEST(CandidateImport, SheetsOfferedAndShownFirst)
{
    const auto sheet = [](const char* name, bool hidden, bool data) {
        sheet::Sheet s(QString::fromUtf8(name), data ? 1 : 0, data ? 1 : 0);
        s.setHidden(hidden);
        if (data)
            s.setCell(0, 0, SheetCell::fromText(u"x"_s));
        return s;
    };
    const struct
    {
        const char* what;
        QList<sheet::Sheet> sheets;
        QList<int> offered;
        int shown;
    } cases[] = {
        {"a list after an empty sheet, a hidden one and instructions",
         {sheet("empty", false, false), sheet("old", true, true), sheet("guide", false, true),
          sheet("list", false, true)},
         {0, 2, 3},
         2},
        {"no sheet with data", {sheet("a", false, false), sheet("b", false, false)}, {0, 1}, 0},
        {"data only on a hidden sheet", {sheet("a", true, true), sheet("b", false, false)}, {1}, 1},
        {"every sheet hidden", {sheet("a", true, true)}, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(candidateimport::OfferedSheets(c.sheets), c.offered);
        EXPECT_EQ(candidateimport::FirstSheetShown(c.sheets), c.shown);
    }
    // the committed workbook: an empty sheet, a hidden old list, the instructions, the list
    const auto read = sheet::ReadWorkbookFile(fixture("candidates-fourth-sheet.xls"));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(candidateimport::OfferedSheets(read.sheets), (QList<int>{0, 2, 3}));
    EXPECT_EQ(candidateimport::FirstSheetShown(read.sheets), 2);
}

// A small workbook whose sheet spans every row and column the file format has:
// a list in A1:C3 and one stray cell in the last row and column, IV65536.
// Copying a selection never costs more than the mapping grid takes: a large
// one loses the empty rows and columns after its data, and is refused when it
// still holds too many cells; a selection of a usual size copies as it is.
TEST(CandidateImport, LargeSelectionsCopyOnlyWhatHoldsData)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"stray.xls"_s);
    sheet::SheetWriter writer;
    for (int r = 0; r < 3; ++r) {
        writer.setText(r, 0, u"Học sinh %1"_s.arg(r + 1));
        writer.setText(r, 1, u"0%1/05/2010"_s.arg(r + 1));
        writer.setText(r, 2, u"Nam"_s);
    }
    writer.setText(65535, 255, u"x"_s);
    ASSERT_EQ(writer.save(path).kind, sheet::SheetWriteError::Kind::None);
    const auto read = sheet::ReadSheetFile(path);
    ASSERT_TRUE(read.ok());
    const sheet::Sheet& sheet = read.sheet;
    ASSERT_EQ(sheet.rowCount(), 65536);
    ASSERT_EQ(sheet.columnCount(), 256);

    // QRect(left column, top row, columns, rows)
    const struct
    {
        const char* what;
        QRect selection;
        QRect copied; // null: refused
    } cases[] = {
        {"the list", QRect(0, 0, 3, 3), QRect(0, 0, 3, 3)},
        {"the list with empty rows and columns after it", QRect(0, 0, 6, 40), QRect(0, 0, 6, 40)},
        {"three whole columns, within the limit", QRect(0, 0, 3, 65536), QRect(0, 0, 3, 65536)},
        {"five whole columns", QRect(0, 0, 5, 65536), QRect(0, 0, 3, 3)},
        {"five whole columns from the second row", QRect(0, 1, 5, 65535), QRect(0, 1, 3, 2)},
        {"the first rows, whole", QRect(0, 0, 256, 3), QRect(0, 0, 256, 3)},
        {"the whole sheet", QRect(0, 0, 256, 65536), QRect()},
        {"the last column, whole", QRect(255, 0, 1, 65536), QRect(255, 0, 1, 65536)},
        {"a large empty part", QRect(3, 3, 200, 60000), QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect copied = candidateimport::RangeToCopy(sheet, c.selection);
        EXPECT_EQ(copied, c.copied);
        if (copied.isNull())
            continue;
        const Mapping m = candidateimport::CopyRange(sheet, copied);
        EXPECT_EQ(m.rowCount(), copied.height());
        EXPECT_EQ(m.columnCount(), copied.width());
    }
    EXPECT_EQ(candidateimport::RangeTooLargeMessage(QRect(0, 0, 256, 65536)),
              u"Vùng dữ liệu bạn chọn quá lớn (<b>65.536 dòng × 256 cột<nb>).<br>Mỗi lần chỉ chuyển nhập được "
              u"tối đa 250.000 ô: hãy chọn vùng chỉ gồm các dòng và cột có dữ liệu cần chuyển nhập.<ix><bo Đóng>"_s);
}

// A large selection is cut to the last row and column holding data inside it:
// cells just outside each of its edges do not count, those on its edges do.
TEST(CandidateImport, LargeSelectionsAreCutAtTheirEdges)
{
    sheet::Sheet sheet(u"S"_s, 3002, 202);
    // (row, column)
    for (const auto& [row, column] : {std::pair{0, 0}, {0, 60}, {300, 0}, {3001, 5}, {5, 201}, {250, 3}, {7, 40}})
        sheet.setCell(row, column, SheetCell::fromText(u"x"_s));
    // QRect(left column, top row, columns, rows): each over MaxCopiedCells cells
    const struct
    {
        const char* what;
        QRect selection;
        QRect copied; // null: refused
    } cases[] = {
        {"no cell of an edge's outside counts", QRect(1, 1, 200, 3000), QRect(1, 1, 40, 250)},
        {"a cell on the bottom edge", QRect(1, 1, 200, 3001), QRect(1, 1, 40, 3001)},
        {"a cell on the right edge", QRect(1, 1, 201, 3000), QRect(1, 1, 201, 250)},
        {"a cell on the left edge", QRect(0, 1, 200, 3000), QRect(0, 1, 41, 300)},
        {"a cell on the top edge", QRect(1, 0, 200, 3000), QRect(1, 0, 60, 251)},
        {"cells only outside", QRect(41, 251, 150, 2700), QRect()},
        {"the whole sheet", QRect(0, 0, 256, 65536), QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(qint64(c.selection.width()) * c.selection.height(), candidateimport::MaxCopiedCells);
        EXPECT_EQ(candidateimport::RangeToCopy(sheet, c.selection), c.copied);
    }
}

TEST(CandidateImport, MappingRefusals)
{
    using enum ColumnKey;
    const struct
    {
        QList<ColumnKey> keys;
        QList<bool> ticked;
        QString message;
    } cases[] = {
        // The first repeated key met from the left.
        {{Name, Birth, Name, Birth}, {true}, u"Chọn trùng cột <b>Họ và tên<nb>.<ix><bo Đóng>"_s},
        {{Birth, Name, None, Birth, Name}, {true}, u"Chọn trùng cột <b>Ngày sinh<nb>.<ix><bo Đóng>"_s},
        {{Gender, Name, Gender}, {true}, u"Chọn trùng cột <b>Giới tính<nb>.<ix><bo Đóng>"_s},
        {{None, None}, {true}, u"Bạn chưa chọn cột dữ liệu để đồng bộ.<ix><bo Đóng>"_s},
        {{Birth, Gender}, {true}, u"Bạn phải chọn cột <b>họ tên<nb>!<ix><bo Đóng>"_s},
        {{Name}, {false, false}, u"Bạn chưa chọn nhập hàng dữ liệu nào.<ix><bo Đóng>"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        Mapping m;
        m.keys = c.keys;
        m.ticked = c.ticked;
        m.cells
            = QList<QList<SheetCell>>(c.ticked.size(), QList<SheetCell>(c.keys.size(), SheetCell::fromText(u"x"_s)));
        Answers answers;
        const candidateimport::CheckResult result = CheckMapping(m, answers.ask(), ThisYear);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, c.message);
        EXPECT_TRUE(answers.asked.isEmpty());
    }
}

// Rows without a name and birth dates that are no date: each question comes
// once, each answer governs its own kind, and what an answer changed stays.
TEST(CandidateImport, QuestionsAnsweredEachWay)
{
    const QList<QStringList> rows = {
        {u"An"_s, u"05/13/2000"_s},   // sheet row 4: month and day swapped
        {u""_s, u"1/1/2001"_s},       // 5: no name
        {u"Bình"_s, u"31/02/2000"_s}, // 6: no such day
        {u"   "_s, u"x"_s},           // 7: a blank name is a name
        {u""_s, u"abc"_s},            // 8: no name (its date goes with it)
        {u"Chi"_s, u""_s},            // 9
    };
    const QString badDateQuestion
        = u"Một số giá trị ngày sinh không hợp lệ.<br>Dòng 6 của bảng tính: <b>31/02/2000<nb>"
          u"<br><b>Bỏ qua tất cả các giá trị không hợp lệ này?<nb><by Bỏ qua><bn Chọn lại><iq>"_s;
    const struct
    {
        QList<bool> answers;
        bool ok;
        int questions;
        QList<bool> ticked;
        QStringList births;
    } cases[] = {
        {{true, true},
         true,
         2,
         {true, false, true, true, false, true},
         {u"05/13/2000"_s, u"1/1/2001"_s, u""_s, u""_s, u"abc"_s, u""_s}},
        {{true, false},
         false,
         2,
         {true, false, true, true, true, true},
         {u"05/13/2000"_s, u"1/1/2001"_s, u"31/02/2000"_s, u"x"_s, u"abc"_s, u""_s}},
        {{false},
         false,
         1,
         {true, true, true, true, true, true},
         {u"05/13/2000"_s, u"1/1/2001"_s, u"31/02/2000"_s, u"x"_s, u"abc"_s, u""_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.answers));
        Mapping m = textMapping(rows, {ColumnKey::Name, ColumnKey::Birth}, 3);
        Answers answers{c.answers};
        const candidateimport::CheckResult result = CheckMapping(m, answers.ask(), ThisYear);
        EXPECT_EQ(result.ok, c.ok);
        EXPECT_TRUE(result.message.isEmpty());
        ASSERT_EQ(answers.asked.size(), c.questions);
        EXPECT_EQ(answers.asked.first(), NamelessQuestion);
        if (c.questions > 1) {
            EXPECT_EQ(answers.asked.at(1), badDateQuestion);
        }
        EXPECT_EQ(m.ticked, c.ticked);
        QStringList births;
        for (const QList<SheetCell>& row : std::as_const(m.cells))
            births << candidateimport::CellText(row.at(1));
        EXPECT_EQ(births, c.births);
        if (result.ok) {
            QStringList imported;
            for (const candidateimport::NewCandidate& n : candidateimport::RowsToAppend(m, ThisYear, Unicode))
                imported << n.name + u'|' + n.birth;
            EXPECT_EQ(imported, (QStringList{u"An|13/05/2000"_s, u"Bình|"_s, u"   |"_s, u"Chi|"_s}));
        }
    }
}

TEST(CandidateImport, BirthDates)
{
    const struct
    {
        SheetCell cell;
        std::optional<QString> birth;
    } cases[] = {
        {SheetCell(), u""_s},
        {SheetCell::fromDate(QDate(2000, 5, 13)), u"13/05/2000"_s},
        {SheetCell::fromDateTime(QDate(2001, 1, 2), QTime(8, 30)), u"02/01/2001"_s},
        {SheetCell::fromText(u"5/6/2000"_s), u"05/06/2000"_s},
        {SheetCell::fromText(u"05/13/2000"_s), u"13/05/2000"_s},
        {SheetCell::fromText(u"1/2/99"_s), u"01/02/1999"_s},
        {SheetCell::fromText(u"  "_s), u""_s},
        {SheetCell::fromText(u"05-03-2008"_s), u"05/03/2008"_s},
        {SheetCell::fromText(u"5-3-08"_s), u"05/03/2008"_s},
        {SheetCell::fromText(u"05.03.2008"_s), u"05/03/2008"_s},
        {SheetCell::fromText(u"05-03/2008"_s), std::nullopt},
        {SheetCell::fromText(u"31/02/2000"_s), std::nullopt},
        {SheetCell::fromText(u"13 tháng 5"_s), std::nullopt},
        {SheetCell::fromInteger(36659), std::nullopt},
        {SheetCell::fromNumber(7.5), std::nullopt},
        {SheetCell::fromTime(QTime(8, 0)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell.displayText().toStdString());
        EXPECT_EQ(candidateimport::BirthText(c.cell, ThisYear), c.birth);
    }
}

// "nam" in any case is a boy; anything else, an empty cell and no gender
// column a girl. Names are cut to 40 characters.
TEST(CandidateImport, GenderAndNameLength)
{
    const QStringList genders = {u"nam"_s, u"NAM"_s, u"Nam"_s, u"nAm"_s, u"nữ"_s, u""_s, u" nam"_s, u"Nam."_s, u"x"_s};
    QList<QStringList> rows;
    for (const QString& g : genders)
        rows << QStringList{u"Tên"_s, g};
    Mapping m = textMapping(rows, {ColumnKey::Name, ColumnKey::Gender});
    QList<bool> male;
    for (const candidateimport::NewCandidate& c : candidateimport::RowsToAppend(m, ThisYear, Unicode))
        male << c.male;
    EXPECT_EQ(male, (QList<bool>{true, true, true, true, false, false, false, false, false}));

    const QString longName = u"Nguyễn Thị Thanh Hương Lan Anh Ngọc Bích Thuỷ Tiên"_s;
    Mapping names = textMapping({{longName, u"Nam"_s}}, {ColumnKey::Name, ColumnKey::None});
    const QList<candidateimport::NewCandidate> one = candidateimport::RowsToAppend(names, ThisYear, Unicode);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one.first().name, longName.left(40));
    EXPECT_FALSE(one.first().male);
}

} // namespace
