/*
 * These tests exercise the export of a candidate list to an .xls workbook. They cover the file
 * name chosen, the rounding of font sizes, and the visible cells taken from a grid, whose workbook
 * must equal the one built from those cells copied into a table. The saved file is read back
 * through the program's own sheet reader and through xlrd. This checks the heading cells, the list
 * placed from row 7, the fonts, the page header and footer, and the progress reported per row. A
 * list longer than the file format holds is refused and leaves any existing file untouched.
 */
#include "transfer/CandidateListExport.h"

#include "CandidateListExportReadBack.h"
#include "platform/grid/FlexGrid.h"
#include "platform/sheet/SheetReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <map>

using namespace Qt::StringLiterals;
using namespace listexport;
using sheet::SheetFont;

namespace {

TEST(CandidateListExport, ChosenNamesGetTheExtensionUnlessTheyEndInIt)
{
    // TargetPath appends ".xls" unless the name already ends in it. The extension is matched
    // ignoring case and trailing blanks. A name of four characters or fewer always gains it, and
    // an empty name (a cancelled dialog) stays empty.
    const struct
    {
        QString chosen;
        QString path;
    } cases[] = {
        {u""_s, u""_s}, // the dialog cancelled
        {u"/tmp/ds"_s, u"/tmp/ds.xls"_s},
        {u"/tmp/DS.XLS"_s, u"/tmp/DS.XLS"_s},
        {u"/tmp/ds.Xls"_s, u"/tmp/ds.Xls"_s},
        {u"/tmp/ds.xls  "_s, u"/tmp/ds.xls  "_s}, // blanks around it do not hide the extension
        {u"/tmp/ds.txt"_s, u"/tmp/ds.txt.xls"_s},
        {u".xls"_s, u".xls.xls"_s}, // four characters or fewer always get it
        {u"a"_s, u"a.xls"_s},
        {u"a.xl"_s, u"a.xl.xls"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TargetPath(c.chosen), c.path) << c.chosen.toStdString();
}

TEST(CandidateListExport, FontSizesRoundToWholePointsHalvesToEven)
{
    // Halves go to the even neighbour: 10.5 gives 10 and 11.5 gives 12, while 9.75 gives 10.
    const std::pair<qreal, int> cases[] = {{9.75, 10}, {10.5, 10}, {11.5, 12}, {8.25, 8}, {12.0, 12}, {13.4999, 13}};
    for (const auto& [size, points] : cases)
        EXPECT_EQ(WholePoints(size), points) << size;
}

// Hidden rows and columns take no place; the row left out (the new-entry row)
// is not taken; the texts are the displayed ones.
TEST(CandidateListExport, VisibleCellsOfTheGridInOrder)
{
    // Every cell reads "row:column", so the expected table shows which ones were taken.
    grid::FlexGrid g;
    g.setRows(6);
    g.setCols(5);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 5; ++c)
            g.setTextMatrix(r, c, QString::number(r) + u':' + QString::number(c));
    g.setColHidden(1, true);
    g.setColHidden(4, true);
    g.setRowHidden(2, true);
    // Column 3's "0.00" format makes the 7.5 typed in row 1 display as "7.50", and the export
    // takes that displayed text.
    g.setColFormat(3, u"0.00"_s);
    g.setTextMatrix(1, 3, u"7.5"_s);

    const ExportTable wanted = {{u"0:0"_s, u"0:2"_s, u"0:3"_s},
                                {u"1:0"_s, u"1:2"_s, u"7.50"_s},
                                {u"3:0"_s, u"3:2"_s, u"3:3"_s},
                                {u"4:0"_s, u"4:2"_s, u"4:3"_s}};
    // The second argument is the row left out. Here row 5 is dropped along with hidden row 2,
    // leaving rows 0, 1, 3 and 4 over columns 0, 2 and 3, which is 12 cells.
    EXPECT_EQ(VisibleCells(g, 5), wanted);
    EXPECT_EQ(CellCount(wanted), 12);
    // -1 leaves no row out, so five visible rows remain.
    EXPECT_EQ(VisibleCells(g, -1).size(), 5);
    EXPECT_EQ(VisibleCells(g, 2), VisibleCells(g, -1)); // a hidden row is not taken anyway

    // the workbook built straight from the grid is the one built from its visible cells
    const ExportHeading heading{u"Trường"_s, u"2026-2027"_s, u"10A"_s, u"Số học sinh: 4"_s};
    for (int skip : {5, -1, 2}) {
        SCOPED_TRACE(skip);
        QList<qsizetype> fromGrid;
        QList<qsizetype> fromTable;
        const QByteArray direct
            = BuildExportSheet(heading, FontSpec{}, g, skip, [&](qsizetype n) { fromGrid << n; }).toBytes();
        const QByteArray copied = BuildExportSheet(heading, FontSpec{}, VisibleCells(g, skip), [&](qsizetype n) {
                                      fromTable << n;
                                  }).toBytes();
        // Built both ways, the workbooks must match byte for byte and report the same progress
        // counts.
        EXPECT_EQ(direct, copied);
        EXPECT_EQ(fromGrid, fromTable);
        EXPECT_EQ(CellCount(g, skip), CellCount(VisibleCells(g, skip)));
    }
}

struct Expected
{
    QString text;
    SheetFont font;
};

const ExportHeading Heading{u"Trường THPT Lê Quý Đôn"_s, u"2025-2026"_s, u"Khối 10 – Tự nhiên"_s,
                            u"Số học sinh đăng ký: 2"_s};
// A data size of 10.5 rounds half to even, giving the 10-point heading fonts expected below.
const FontSpec Data{u"Times New Roman"_s, 10.5};
const ExportTable Table = {{u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s},
                           {u"1"_s, u"Nguyễn Thị Ánh"_s, u"02/09/2010"_s, u"Nữ"_s},
                           {u"2"_s, u"Đặng Văn Ước"_s, u"31/12/2010"_s, u"Nam"_s}};
// This is the workbook's default font, which every list cell keeps.
const SheetFont Default{u"Arial"_s, 10, false};

// Row and column from 0 (B3 is 2, 1) to what the cell must hold.
std::map<std::pair<int, int>, Expected> expectedCells()
{
    // The heading sits at B3 (school), B5 (year), E3 (a 14-point title), F5 (the group, prefixed
    // "Nhóm ") and J5 (the count), all bold in the data face.
    std::map<std::pair<int, int>, Expected> cells = {
        {{2, 1}, {Heading.school, {u"Times New Roman"_s, 10, true}}},
        {{4, 1}, {Heading.year, {u"Times New Roman"_s, 10, true}}},
        {{2, 4}, {u"Danh sách học sinh"_s, {u"Times New Roman"_s, 14, true}}},
        {{4, 5}, {u"Nhóm Khối 10 – Tự nhiên"_s, {u"Times New Roman"_s, 10, true}}},
        {{4, 9}, {Heading.total, {u"Times New Roman"_s, 10, true}}},
    };
    for (int k = 0; k < Table.size(); ++k)
        for (int j = 0; j < Table[k].size(); ++j)
            cells[{6 + k, 1 + j}] = {Table[k][j], Default};
    return cells;
}

QString saved(const testsupport::TempDir& dir, QList<qsizetype>* progress = nullptr)
{
    const QString path = dir.file(u"ds.xls"_s);
    // The progress callback is given a running count of cells written.
    const auto book = BuildExportSheet(Heading, Data, Table, [&](qsizetype done) {
        if (progress)
            *progress << done;
    });
    const auto error = book.save(path);
    EXPECT_EQ(error.kind, sheet::SheetWriteError::Kind::None) << error.detail.toStdString();
    return path;
}

TEST(CandidateListExportFile, HeadingAndListReadBackThroughTheReader)
{
    testsupport::TempDir dir;
    QList<qsizetype> progress;
    const auto read = sheet::ReadSheetFile(saved(dir, &progress));
    ASSERT_TRUE(read.ok()) << read.error.detail.toStdString();
    // The count is reported after each row of four cells: 4, 8, then 12.
    EXPECT_EQ(progress, (QList<qsizetype>{4, 8, 12}));
    EXPECT_EQ(read.sheet.name(), u"Sheet1"_s);
    // The last list row is index 8 and J5 is column index 9, which gives a sheet of 9 by 10.
    EXPECT_EQ(read.sheet.rowCount(), 9);
    EXPECT_EQ(read.sheet.columnCount(), 10);
    const auto cells = expectedCells();
    for (int r = 0; r < read.sheet.rowCount(); ++r)
        for (int c = 0; c < read.sheet.columnCount(); ++c) {
            const auto it = cells.find({r, c});
            // Every cell not in the expected map must be empty.
            EXPECT_EQ(read.sheet.cell(r, c),
                      it == cells.end() ? sheet::SheetCell() : sheet::SheetCell::fromText(it->second.text))
                << "cell " << r << "," << c;
        }
}

TEST(CandidateListExportFile, NameTextsFontsHeaderAndFooterReadBackThroughXlrd)
{
    const QString python = testsupport::pythonWithXlrd();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    testsupport::TempDir dir;
    QString failure;
    const QJsonObject read = testsupport::readWithXlrd(python, saved(dir), &failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    EXPECT_EQ(read[u"sheets"].toArray(), QJsonArray{u"Sheet1"_s});
    EXPECT_EQ(testsupport::xlrdFont(read[u"default_font"]), Default);
    // "&A" and "&P" are the header and footer codes for the sheet name and the page number.
    EXPECT_EQ(read[u"header"].toString(), u"&A"_s);
    EXPECT_EQ(read[u"footer"].toString(), u"Page &P"_s);
    const auto wanted = expectedCells();
    const QJsonArray cells = read[u"cells"].toArray();
    ASSERT_EQ(cells.size(), qsizetype(wanted.size()));
    // The map is ordered by row, then column, matching the order in which the reader script lists
    // cells.
    auto it = wanted.begin(); // both row by row
    for (const QJsonValue& v : cells) {
        const QJsonObject got = v.toObject();
        SCOPED_TRACE("cell " + std::to_string(it->first.first) + "," + std::to_string(it->first.second));
        EXPECT_EQ(got[u"row"].toInt(), it->first.first);
        EXPECT_EQ(got[u"column"].toInt(), it->first.second);
        EXPECT_EQ(got[u"text"].toString(), it->second.text);
        const SheetFont font = testsupport::xlrdFont(got[u"font"]);
        EXPECT_EQ(font, it->second.font) << font.name.toStdString() << " " << font.points;
        ++it;
    }
}

// Without a data font (none loaded) the heading keeps the workbook's face and size.
TEST(CandidateListExportFile, HeadingWithoutADataFontKeepsTheWorkbookFace)
{
    const QString python = testsupport::pythonWithXlrd();
    if (python.isEmpty())
        GTEST_SKIP() << "python3-xlrd is not installed";
    testsupport::TempDir dir;
    const QString path = dir.file(u"ds.xls"_s);
    // With an empty table only the five heading cells are written.
    ASSERT_EQ(BuildExportSheet(Heading, FontSpec{}, {}).save(path).kind, sheet::SheetWriteError::Kind::None);
    QString failure;
    const QJsonArray cells = testsupport::readWithXlrd(python, path, &failure)[u"cells"].toArray();
    ASSERT_EQ(cells.size(), 5) << failure.toStdString();
    // The sizes stay 10 and 14 as with a data font, but the face falls back to the default Arial.
    const int points[] = {10, 14, 10, 10, 10}; // B3, E3, B5, F5, J5
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(testsupport::xlrdFont(cells[i].toObject()[u"font"]), (SheetFont{u"Arial"_s, points[i], true})) << i;
}

// A list the file format cannot hold is refused, and the file already there stays.
TEST(CandidateListExportFile, AListTooLongForTheFileKeepsTheOldFile)
{
    testsupport::TempDir dir;
    const QString path = dir.file(u"ds.xls"_s);
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old list");
    }
    // Rows start at index 6, so this many rows put the last at index 65536. That is one past the
    // 65,536 rows a sheet of this format holds.
    ExportTable table(65536 - 6 + 1, QStringList{u"x"_s}); // the last one on row 65,537
    const auto error = BuildExportSheet(Heading, Data, table).save(path);
    EXPECT_EQ(error.kind, sheet::SheetWriteError::Kind::TooLarge);
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the old list"));
    // One row fewer ends the list at index 65535, the last row the format allows.
    table.removeLast(); // the longest list that fits
    EXPECT_EQ(BuildExportSheet(Heading, Data, table).save(path).kind, sheet::SheetWriteError::Kind::None);
}

} // namespace
