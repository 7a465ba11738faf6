// The status detail sheets of a group and subject: one sheet per room, a page
// break only between two drawn rooms, blank and filled tables, candidates
// entered by hand listed with the pupils, seat ties broken by candidate
// number, the refusals before anything is drawn, and the print window's
// redraw only while the chooser that printed is loaded.
#include "examday/StatusDetailSheets.h"

#include "candidates/ChonNhomFixture.h"
#include "data/SchoolSettings.h"
#include "examday/ExamDayWindows.h"
#include "platform/print/VPDocument.h"
#include "print/frmPrint.h"
#include "support/DocumentReading.h"
#include "support/FailedDrawing.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using testsupport::ruledTables;
using testsupport::runningText;

namespace {

// The choice every test reads and draws: group 01 named "Khối 9" with subject TO named "Toán".
// registerTyped and record write those same codes, so their rows belong to it.
const StatusSheetChoice Choice{u"01"_s, u"Khối 9"_s, u"TO"_s, u"Toán"_s};

// Cell texts of one column from row 2 to the last row, skipping the header in row 1. A table
// holding only its header gives an empty list.
QStringList column(const vp::TableOut& t, int col)
{
    QStringList out;
    for (int r = 2; r <= t.rows; ++r)
        out << t.cell(r, col).text;
    return out;
}

// Stands in for the group-and-subject chooser.
class ChooserStandIn : public QWidget
{
};

} // namespace

// Sheets are read from the fixture's school-year connection. SetUp adds group 01 so that Choice
// names an existing group; each test then seats its own candidates.
class StatusDetailSheetsTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        // Stops before adding the group when the base setup has already failed fatally.
        ASSERT_FALSE(HasFatalFailure());
        addGroup(u"01"_s, u"Khối 9"_s);
    }

    // A candidate entered by hand: in no pupil list.
    void registerTyped(const QString& code, const QString& name, const QVariant& number, const QVariant& room,
                       const QVariant& seat)
    {
        // The row has no pupil code from mDSHocsinh, so the sheet can only show the Hoten written
        // here. Number, room and seat stay variants so tests can pass null, empty or zero.
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, SBD, PhongThi, SttPhongThi) "
                               u"VALUES (?, '01', ?, ?, ?, ?)"_s,
                               {code, name, number, room, seat});
    }

    // One detail row of subject TO. Sitting is stored as -1 or 0, and level goes into KyLuat,
    // which StatusSheetLevelText turns into words (1 gives "Bị nhắc nhở").
    void record(const QString& pupil, bool sat, const QVariant& level, const QVariant& sheets, const QVariant& notes)
    {
        YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi, Notes) "
                               u"VALUES ('TO', ?, ?, ?, ?, ?)"_s,
                               {pupil, sat ? -1 : 0, level, sheets, notes});
    }

    // Expected name of a listed pupil, read from the pupil table. Gives an empty string when the
    // code is not there.
    QString nameOf(const QString& pupil)
    {
        db::Statement s(YearConnection, u"SELECT Hoten FROM mDSHocsinh WHERE Mahocsinh = ?"_s);
        s.bind(1, pupil);
        return s.step() ? s.value(0).toString() : QString();
    }

    // Fixed paper size 9 and 2 cm side margins, so the printable width checked later follows from
    // them. Drawing happens between StartDoc and EndDoc, with a callback that sets the heading
    // font and size.
    void layOut(VPDocument& doc, const StatusSheetData& data)
    {
        doc.setPaperSize(9);
        doc.setMarginLeft(u"2cm"_s);
        doc.setMarginRight(u"2cm"_s);
        doc.StartDoc();
        DrawStatusDetailSheets(doc, data, Choice, DataFont, [&doc] {
            doc.setFontName(u"Heading"_s);
            doc.setFontSize(10);
        });
        doc.EndDoc();
    }
};

// With W = 14000 the blank widths add up exactly: 700+2000+3600+1000+700+2000+1000+3000 = 14000.
// The level texts exist only for 1 to 3; a null level, 0 and the out-of-range 7 all give an empty
// string.
TEST(StatusDetailSheetColumns, BlankSheetsSpanThePrintableWidth)
{
    const double W = 14000;
    const std::vector<double> blank = StatusSheetWidths(false, W);
    EXPECT_EQ(blank, (std::vector<double>{700, 2000, 3600, 1000, 700, 2000, 1000, 3000}));
    EXPECT_EQ(StatusSheetHeaders(false).size(), blank.size());
    const std::vector<double> filled = StatusSheetWidths(true, 13 * 14 * 100);
    EXPECT_EQ(filled, (std::vector<double>{910, 2800, 5040, 1400, 910, 2800, 4200}));
    EXPECT_EQ(StatusSheetHeaders(true).size(), filled.size());
    const std::pair<QVariant, QString> levels[]
        = {{QVariant(), QString()}, {0, QString()},        {1, u"Bị nhắc nhở"_s},
           {2, u"Lập biên bản"_s},  {3, u"Bị trừ điểm"_s}, {7, QString()}};
    for (const auto& [level, text] : levels)
        EXPECT_EQ(StatusSheetLevelText(level), text) << level.toString().toStdString();
}

// Room 1's 45 candidates need 46 table rows (header plus one each), which run from page 1 onto
// page 2. Room 3 starts on page 3, and there is no fourth page after it.
TEST_F(StatusDetailSheetsTest, BlankSheetsOnePerRoomWithTypedCandidatesAndNoTrailingPageBreak)
{
    // Room 1 runs over a page (45 candidates); room 3 holds two pupils on the
    // same seat and a candidate entered by hand; no room 2.
    registerSeated(u"01"_s, 0, 45, 45);
    // Both pupils sit on seat 1. Within that seat the lower number C02 comes first, ahead of C09,
    // although C09 was registered first.
    registerPupil(pupils().at(50), u"01"_s, u"C09"_s, 3, 1);
    registerPupil(pupils().at(51), u"01"_s, u"C02"_s, 3, 1);
    registerTyped(u"typed-1"_s, u"Hồ Typed"_s, u"C05"_s, 3, 2);

    const StatusSheetData data = ReadStatusSheets(YearConnection, Choice, false);
    ASSERT_EQ(CheckStatusSheets(data), StatusSheetRefusal::None);
    // Only rooms that hold candidates are read, so room 2 is absent rather than drawn empty.
    ASSERT_EQ(data.rooms, (std::vector<qint64>{1, 3}));
    VPDocument doc;
    layOut(doc, data);

    const std::vector<int> tables = ruledTables(doc);
    ASSERT_EQ(tables.size(), 2u);
    const vp::TableOut& first = doc.table(tables[0]);
    const vp::TableOut& last = doc.table(tables[1]);
    EXPECT_EQ(first.firstPage, 1);
    EXPECT_EQ(first.lastPage, 2);
    EXPECT_EQ(last.firstPage, 3);
    EXPECT_EQ(doc.PageCount(), 3);
    EXPECT_EQ(runningText(doc, 1), u"CHI TIẾT TÌNH TRẠNG THI KHỐI 9|Môn thi: Toán|Phòng thi số : 1"_s);
    // The continuation page of room 1 has no running heading. Row 1 of room 1's table is repeated
    // there instead, as the loop below checks.
    EXPECT_EQ(runningText(doc, 2), QString());
    EXPECT_EQ(runningText(doc, 3), u"CHI TIẾT TÌNH TRẠNG THI KHỐI 9|Môn thi: Toán|Phòng thi số : 3"_s);
    bool repeated = false;
    for (const vp::CellBox& box : doc.page(2).cells)
        repeated = repeated || (box.table == tables[0] && box.row == 1 && box.repeated);
    EXPECT_TRUE(repeated);

    ASSERT_EQ(first.cols, 8);
    EXPECT_EQ(first.rows, 46);
    // Printable width is the page width less both margins. The blank table must fill it to within
    // half a unit.
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    EXPECT_NEAR(first.width(), W, 0.5);
    for (int c = 1; c <= 8; ++c) {
        EXPECT_EQ(first.cell(1, c).text, StatusSheetHeaders(false)[size_t(c - 1)]);
        EXPECT_EQ(first.cell(1, c).align, vp::AlignCenterMiddle);
        EXPECT_EQ(first.cell(2, c).align, c == 3 ? vp::AlignLeftMiddle : vp::AlignCenterMiddle);
    }
    EXPECT_EQ(first.cell(2, 1).text, u"1"_s);
    EXPECT_EQ(first.cell(2, 2).text, u"A001"_s);
    EXPECT_EQ(first.cell(2, 3).text, nameOf(pupils().at(0)));
    for (int c = 4; c <= 8; ++c)
        EXPECT_EQ(first.cell(2, c).text, QString()) << c;

    // Seat ties by candidate number; the typed candidate listed by its own name.
    EXPECT_EQ(column(last, 2), (QStringList{u"C02"_s, u"C09"_s, u"C05"_s}));
    EXPECT_EQ(column(last, 3), (QStringList{nameOf(pupils().at(51)), nameOf(pupils().at(50)), u"Hồ Typed"_s}));
    EXPECT_EQ(column(last, 1), (QStringList{u"1"_s, u"1"_s, u"2"_s}));
}

// Room 1 holds pupils 0 and 1 plus the typed candidate, each with a TO record. Room 2 holds pupils
// 2 and 3, who have none. Pupil 10 has a record but no room.
TEST_F(StatusDetailSheetsTest, FilledSheetsCarryTheRecordsOfTheSubject)
{
    registerSeated(u"01"_s, 0, 4, 2); // rooms 1 and 2
    registerTyped(u"typed-1"_s, u"Hồ Typed"_s, u"A009"_s, 1, 3);
    registerPupil(pupils().at(10), u"01"_s, u"A010"_s, QVariant(), QVariant()); // no room
    record(pupils().at(0), true, 0, 1, QVariant());
    record(pupils().at(1), false, 2, 0, u"Vắng"_s);
    record(u"typed-1"_s, true, 3, 2, QVariant());
    record(pupils().at(10), true, 1, 1, QVariant());
    // Another subject's record is no record of this one.
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('VA', ?, -1)"_s,
                           {pupils().at(2)});

    const StatusSheetData data = ReadStatusSheets(YearConnection, Choice, true);
    // A candidate without a room is no refusal on filled sheets.
    ASSERT_EQ(CheckStatusSheets(data), StatusSheetRefusal::None);
    VPDocument doc;
    layOut(doc, data);
    const std::vector<int> tables = ruledTables(doc);
    ASSERT_EQ(tables.size(), 2u);
    // Two pages, one per room. The roomless but recorded pupil 10 adds neither a sheet nor a page.
    EXPECT_EQ(doc.PageCount(), 2); // the roomless candidate draws no sheet and no break
    const vp::TableOut& room1 = doc.table(tables[0]);
    ASSERT_EQ(room1.cols, 7);
    // Sitting -1 reads "Có" and 0 reads "Không". Level 0 and null notes leave their cells empty.
    // Row order follows the seats 1, 2, 3.
    const QStringList expected[] = {
        {u"1"_s, u"A001"_s, nameOf(pupils().at(0)), u"Có"_s, u"1"_s, QString(), QString()},
        {u"2"_s, u"A002"_s, nameOf(pupils().at(1)), u"Không"_s, u"0"_s, u"Lập biên bản"_s, u"Vắng"_s},
        {u"3"_s, u"A009"_s, u"Hồ Typed"_s, u"Có"_s, u"2"_s, u"Bị trừ điểm"_s, QString()},
    };
    ASSERT_EQ(room1.rows, 4);
    for (int r = 2; r <= 4; ++r)
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(room1.cell(r, c).text, expected[r - 2].at(c - 1)) << r << ',' << c;
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(room1.cell(1, c).align, vp::AlignCenterMiddle) << c;
        // Name, level and notes are left-aligned; every other column is centred.
        const bool left = c == 3 || c == 6 || c == 7;
        EXPECT_EQ(room1.cell(2, c).align, left ? vp::AlignLeftMiddle : vp::AlignCenterMiddle) << c;
    }
    // Room 2 has no record of the subject: its sheet holds the header row alone.
    EXPECT_EQ(doc.table(tables[1]).rows, 1);
    EXPECT_EQ(runningText(doc, 2), u"CHI TIẾT TÌNH TRẠNG THI KHỐI 9|Môn thi: Toán|Phòng thi số : 2"_s);
}

// Each case must fail with its message before any print window appears, and must leave the chooser
// shown. A null and an empty number refuse alike, as do seat 0 and a null room.
TEST_F(StatusDetailSheetsTest, RefusalsComeBeforeThePrintWindowIsTouched)
{
    struct Case
    {
        const char* name;
        std::function<void()> setUp;
        bool filled;
        QString message;
    };
    const Case cases[] = {
        {"no candidate, blank", [] {}, false, u"Không có học sinh nào đăng ký dự thi tại nhóm này."_s},
        {"no record, filled", [this] { registerSeated(u"01"_s, 0, 2, 2); }, true,
         u"Chưa có thông tin chi tiết về Nhóm-Môn này."_s},
        {"a typed candidate without number", [this] { registerTyped(u"t"_s, u"X"_s, QVariant(), 1, 3); }, false,
         u"chưa được đánh số báo danh"_s},
        {"an empty number", [this] { registerTyped(u"t"_s, u"X"_s, u""_s, 1, 3); }, false,
         u"chưa được đánh số báo danh"_s},
        {"no seat", [this] { registerTyped(u"t"_s, u"X"_s, u"Z1"_s, 1, 0); }, false, u"chưa được phân phòng thi"_s},
        {"no room", [this] { registerTyped(u"t"_s, u"X"_s, u"Z1"_s, QVariant(), 1); }, false,
         u"chưa được phân phòng thi"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the registrations so that each case starts from an empty group. Detail records
        // are not touched here.
        YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
        c.setUp();
        auto* chooser = Forms::get<ChooserStandIn>();
        chooser->show();
        messages().expectMessage(c.message);
        EXPECT_FALSE(PrintStatusDetailSheets(Choice, c.filled, chooser));
        EXPECT_EQ(messages().pendingExpectations(), 0);
        EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
        EXPECT_TRUE(chooser->isVisible());
    }
}

// Six pupils three to a room give two sheets. Pupil 4 therefore sits in room 2, which later
// matters for the filled redraw.
TEST_F(StatusDetailSheetsTest, DrawsIntoThePrintWindowAndAgainOnlyWhileTheChooserIsLoaded)
{
    RegisterExamDayWindows();
    EXPECT_FALSE(reports::canRedraw(ReportCode::StatusDetailSheets)); // nothing printed yet
    registerSeated(u"01"_s, 0, 6, 3);                                 // rooms 1 and 2
    auto* chooser = Forms::get<ChooserStandIn>();
    chooser->show();
    StatusSheetChoice chosen = Choice;

    // This overload takes a callback that reads the choice, not a fixed choice. Redraws call it
    // again, so later edits to chosen show up in them.
    ASSERT_TRUE(PrintStatusDetailSheets(
        chooser, [&chosen] { return chosen; }, false));
    EXPECT_FALSE(chooser->isVisible());
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->VP->IsDocOpen());
    // The read-out "Tr: 1/2" counts the two one-page room sheets.
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/2"_s);
    EXPECT_EQ(ruledTables(*p->VP).size(), 2u);
    EXPECT_EQ(p->VP->table(ruledTables(*p->VP)[0]).cols, 8);

    // The redraws read the chooser's choice as it is then: filled sheets of
    // a subject with one record.
    record(pupils().at(4), true, 1, 3, QVariant());
    // Filled redraw: room 1 has no TO record and keeps only its header. Room 2 lists pupil 4 at
    // level 1.
    ASSERT_TRUE(reports::redraw(ReportCode::FilledStatusDetailSheets));
    std::vector<int> tables = ruledTables(*p->VP);
    ASSERT_EQ(tables.size(), 2u);
    EXPECT_EQ(p->VP->table(tables[0]).rows, 1);
    EXPECT_EQ(column(p->VP->table(tables[1]), 6), QStringList{u"Bị nhắc nhở"_s});
    // Only the group name changes. The next redraw's heading follows it, proving the choice is
    // read at redraw time.
    chosen.groupName = u"Khối 6"_s;
    ASSERT_TRUE(reports::redraw(ReportCode::StatusDetailSheets));
    EXPECT_TRUE(runningText(*p->VP, 1).startsWith(u"CHI TIẾT TÌNH TRẠNG THI KHỐI 6"_s));

    // Once the chooser has gone there is nothing to read: nothing is drawn.
    Forms::unload(chooser);
    Forms::deleteUnloaded();
    EXPECT_FALSE(reports::canRedraw(ReportCode::StatusDetailSheets));
    p->VP->KillDoc();
    EXPECT_FALSE(reports::redraw(ReportCode::StatusDetailSheets));
    EXPECT_FALSE(reports::redraw(ReportCode::FilledStatusDetailSheets));
    EXPECT_TRUE(ruledTables(*p->VP).empty());
}

// The first print succeeds, so the print window already exists. The helper then expects the second
// print to return false with error number 5 and the "-PrintDetail" source.
TEST_F(StatusDetailSheetsTest, AFailedDrawingLeavesNoDocumentAndShowsTheErrorOfPrintDetail)
{
    registerSeated(u"01"_s, 0, 6, 3);
    auto* chooser = Forms::get<ChooserStandIn>();
    ASSERT_TRUE(PrintStatusDetailSheets(Choice, false, chooser));
    testsupport::expectFailedDrawingDiscarded(
        messages(), [chooser] { EXPECT_FALSE(PrintStatusDetailSheets(Choice, false, chooser)); },
        u"Lỗi số 5: "_s + testsupport::DrawingFailureShown, u"-PrintDetail"_s);
}
