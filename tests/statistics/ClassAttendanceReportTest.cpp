// The exam attendance of a class: which classes give a report at all, the
// table laid out with its merged pupil cells, texts and repeated header row,
// a page too narrow, and the report through the print window and the class
// chooser.
#include "StatisticsQueriesFixture.h"

#include "common/MainWindowCommands.h"
#include "platform/print/VPDocument.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/ClassAttendanceReport.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/frmChonLopthi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

// Fixture that narrows the shared statistics data to one practice exam and adds pupils in classes
// XB and XE, so each case of the attendance report has a pupil to show it.
class ClassAttendance : public testsupport::StatisticsQueriesFixture
{
protected:
    void SetUp() override
    {
        StatisticsQueriesFixture::SetUp();
        // An ASSERT inside the base SetUp only returns from that function, so a failure there is
        // checked here before any rows are added on top of it.
        ASSERT_FALSE(HasFatalFailure());
        // The table is emptied first so that exactly one information row exists, with ExamDataType
        // 0; the tests later change or delete that single row.
        exec(u"DELETE FROM exmInfo"_s);
        exec(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('HK1', 'Thi thử', 0)"_s);
        // XB: P3 and P4 of the exam, P8 of the class but not registered,
        // P10 no longer attends; XE: PE, who has no exam-day record.
        exec(u"INSERT INTO mDSLophoc (Tenlop) VALUES ('XE')"_s);
        // A Khonghoc value of -1 marks P10 as no longer attending, and that alone removes him from
        // XB's pupils.
        exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop, Khonghoc) VALUES ('P8', 'HS P8', 'XB', 0), "
             u"('P10', 'HS P10', 'XB', -1), ('PE', 'HS PE', 'XE', 0)"_s);
        // P10 is given a registration and an exam-day record so the test shows that these do not
        // bring back a pupil who no longer attends.
        exec(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, PhongThi) VALUES ('P10', 'G1', 'HS', 1)"_s);
        exec(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('ZT', 'P10', -1)"_s);
        // Birth dates and genders come from the school database's master list; a Gioitinh of -1
        // prints as "Nam" and 0 as "Nữ", and NULLs print as empty cells.
        SchoolConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Ngaysinh, Gioitinh) VALUES "
                                 u"('P3', 'HS P3', '2010-05-04', -1), ('P4', 'HS P4', NULL, NULL), "
                                 u"('P8', 'HS P8', '2011-12-15', 0), ('P10', 'HS P10', NULL, NULL), "
                                 u"('PE', 'HS PE', NULL, NULL)"_s);
        // Discipline code 1 prints as "Bị nhắc nhở", with the note shown beside it on P3's Toán
        // row.
        exec(u"UPDATE exmChitietThi SET KyLuat = 1, Notes = 'Quay cóp' WHERE MaHocSinh = 'P3' AND MaMon = 'ZT'"_s);
        exec(u"UPDATE exmChitietThi SET KyLuat = 4 WHERE MaHocSinh = 'P4' AND MaMon = 'ZN'"_s);
        // A NULL DaThi prints as "Không" and code 3 as "Bị trừ điểm" on P4's Văn row, while code 4
        // on his Ngoại ngữ row prints nothing.
        exec(u"UPDATE exmChitietThi SET KyLuat = 3, DaThi = NULL WHERE MaHocSinh = 'P4' AND MaMon = 'ZV'"_s);
    }
    // Report state, main-window commands and redraw registrations are static, so they are reset
    // here to keep one test's report from being redrawn in the next.
    void TearDown() override
    {
        ResetReportState();
        mainwin::MainWindowCommands::clear();
        reports::clearRegistrations();
        CurrentReportCode = ReportCode::NoReport;
        StatisticsQueriesFixture::TearDown();
    }
};

} // namespace

TEST_F(ClassAttendance, WhichClassesGiveAReport)
{
    // The class name is passed with spaces around it, and it still matches XB.
    const ClassAttendanceData xb = ReadClassAttendance(YearConnection, SchoolDbPath, u" XB "_s);
    EXPECT_EQ(xb.outcome, AttendanceOutcome::Ready);
    ASSERT_EQ(xb.pupils.size(), 3u); // P10 no longer attends
    // Five records: two for P3 and three for P4, while P8 has none.
    EXPECT_EQ(xb.records.size(), 5u);
    const struct
    {
        const char* cls;
        AttendanceOutcome outcome;
    } cases[] = {
        {"XA", AttendanceOutcome::NoPupil},  // its pupils are missing from the master list
        {"XE", AttendanceOutcome::NoRecord}, // its pupil has no exam-day record
        {"XZ", AttendanceOutcome::NoPupil},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadClassAttendance(YearConnection, SchoolDbPath, QString::fromLatin1(c.cls)).outcome, c.outcome)
            << c.cls;

    // None of them touches the print window, nor says anything.
    for (const char* cls : {"XA", "XE"})
        TinhtrangthiLop(QString::fromLatin1(cls));
    // Forms::find only looks for an existing window, so a null result shows that neither call
    // created the print window.
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);

    // An exam of entered candidates is refused; an exam without its
    // information row gives nothing.
    exec(u"UPDATE exmInfo SET ExamDataType = 1"_s);
    EXPECT_EQ(ReadClassAttendance(YearConnection, SchoolDbPath, u"XB"_s).outcome, AttendanceOutcome::NotSchoolPupils);
    // The message is queued before the call, and a pending count of zero afterwards proves it was
    // shown.
    messages().expectMessage(u"Kỳ thi không lấy dữ liệu học sinh trong năm học !<b><bo Đó&ng><nb><ii>"_s);
    TinhtrangthiLop(u"XB"_s);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    exec(u"DELETE FROM exmInfo"_s);
    EXPECT_EQ(ReadClassAttendance(YearConnection, SchoolDbPath, u"XB"_s).outcome, AttendanceOutcome::NoExamInfo);
    TinhtrangthiLop(u"XB"_s);
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);

    // A read that fails: the report's message, and no print window.
    exec(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('HK1', 'Thi thử', 0)"_s);
    // With the records table gone, the read throws, and TinhtrangthiLop turns that throw into its
    // own message.
    exec(u"DROP TABLE exmChitietThi"_s);
    EXPECT_THROW(ReadClassAttendance(YearConnection, SchoolDbPath, u"XB"_s), StatisticsError);
    messages().expectMessage(u"Lỗi khi in thống kê tình trạng thi theo lớp <b><bo Đó&ng><nb><ix>"_s);
    TinhtrangthiLop(u"XB"_s);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
}

TEST_F(ClassAttendance, TheTableOfTheClass)
{
    // Forms::get creates the print window, so its orientation can be read before the report is
    // drawn.
    frmPrint* p = Forms::get<frmPrint>();
    ReportLayoutPending = true;
    const int orientation = p->VP->Orientation();
    TinhtrangthiLop(u"XB"_s);
    const VPDocument& doc = *p->VP;
    EXPECT_TRUE(ReportLayoutPending); // the page set-up as the user left it
    EXPECT_EQ(doc.Orientation(), orientation);
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    // The body table sits between the heading and the closing block, so it is table(1).
    ASSERT_EQ(doc.tableCount(), 3); // standard heading, table, closing block
    QStringList lines;
    for (const vp::TextItem& t : doc.page(1).texts)
        if (t.table < 0)
            lines.append(t.text);
    EXPECT_TRUE(lines.contains(u"THÔNG TIN VỀ TÌNH TRẠNG THI LỚP: XB"_s)) << lines.join(u'|').toStdString();

    const vp::TableOut& t = doc.table(1);
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    ASSERT_EQ(t.cols, 8);
    // The six fixed columns add up to 6650, and the rest of the printable width is split evenly
    // between Kỷ luật and Ghi chú; for example, W = 9000 gives 1175 each.
    const std::vector<double> widths{550, 2300, 1000, 900, 1100, 800, (W - 6650) / 2, (W - 6650) / 2};
    for (size_t c = 0; c < 8; ++c)
        EXPECT_DOUBLE_EQ(t.colWidths[c], widths[c]) << c;
    // P3: Toán, Văn; P4: Ngoại ngữ, Toán, Văn; P8: no record.
    const QStringList rows[] = {
        {u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s, u"Môn"_s, u"Có mặt"_s, u"Kỷ luật"_s, u"Ghi chú"_s},
        {u"1"_s, u"HS P3"_s, u"04/05/2010"_s, u"Nam"_s, u"Toán"_s, u"Có"_s, u"Bị nhắc nhở"_s, u"Quay cóp"_s},
        {{}, {}, {}, {}, u"Văn"_s, u"Có"_s, {}, {}},
        {u"2"_s, u"HS P4"_s, {}, {}, u"Ngoại ngữ"_s, u"Có"_s, {}, {}},
        {{}, {}, {}, {}, u"Toán"_s, u"Có"_s, {}, {}},
        {{}, {}, {}, {}, u"Văn"_s, u"Không"_s, u"Bị trừ điểm"_s, {}},
        {u"3"_s, u"HS P8"_s, u"15/12/2011"_s, u"Nữ"_s, {}, {}, {}, {}},
    };
    // One header row, two rows for P3, three for P4 and one for P8: a pupil without records still
    // gets a row, with empty subject cells.
    ASSERT_EQ(t.rows, 7);
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(t.cell(r, c).text, rows[r - 1][c - 1]) << r << ',' << c;
    // The first four columns span as many rows as the pupil has records, while the subject column
    // never spans.
    const struct
    {
        int row, span;
    } spans[] = {{2, 2}, {4, 3}, {7, 1}};
    for (const auto& s : spans)
        for (int c = 1; c <= 4; ++c) {
            EXPECT_EQ(t.cell(s.row, c).rowSpan, s.span) << s.row << ',' << c;
            EXPECT_EQ(t.cell(s.row, 5).rowSpan, 1) << s.row;
        }
    EXPECT_TRUE(t.cell(3, 1).covered);
    EXPECT_TRUE(t.cell(6, 4).covered);
    EXPECT_FALSE(t.cell(6, 5).covered);

    // Only the first row is flagged as a header, and the flagged row is the one that repeats after
    // a page break.
    EXPECT_TRUE(t.header[0]);
    EXPECT_FALSE(t.header[1]);
    EXPECT_EQ(t.setHeights, std::vector<double>(7, 230));
    EXPECT_TRUE(doc.fonts().spec(t.cell(1, 2).font).bold);
    EXPECT_FALSE(doc.fonts().spec(t.cell(2, 2).font).bold);
    for (int c = 1; c <= 8; ++c) {
        EXPECT_EQ(t.cell(1, c).align, vp::AlignCenterMiddle) << c;
        const bool left = c == 2 || c == 5 || c == 7 || c == 8;
        EXPECT_EQ(t.cell(4, c).align, left ? vp::AlignLeftMiddle : vp::AlignCenterMiddle) << c;
    }
}

TEST_F(ClassAttendance, ALongClassRepeatsTheHeaderRowAndANarrowPageIsRefused)
{
    // Codes Q00 to Q79 are zero-padded to two digits and added to both lists with no exam records,
    // so each one adds a single row.
    for (int i = 0; i < 80; ++i) {
        const QString code = u"Q%1"_s.arg(i, 2, 10, QChar(u'0'));
        exec(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten, Tenlop, Khonghoc) VALUES (?, ?, 'XB', 0)"_s,
             {code, QString(u"HS "_s + code)});
        SchoolConnection.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten) VALUES (?, ?)"_s,
                                 {code, QString(u"HS "_s + code)});
    }
    const ClassAttendanceData data = ReadClassAttendance(YearConnection, SchoolDbPath, u"XB"_s);
    ASSERT_EQ(data.pupils.size(), 83u);
    VPDocument doc;
    doc.StartDoc();
    // The table is drawn straight into a blank document, with no heading, so it is table(0).
    DrawClassAttendance(doc, 9000, data, {u"Times New Roman"_s, 11});
    doc.EndDoc();
    ASSERT_GE(doc.PageCount(), 2);
    const vp::TableOut& t = doc.table(0);
    // Header, then P3's two rows, P4's three, P8's one, and one row for each of the eighty new
    // pupils.
    EXPECT_EQ(t.rows, 1 + 2 + 3 + 1 + 80);
    EXPECT_EQ(t.cell(t.rows, 1).text, u"83"_s);
    for (int page = 2; page <= doc.PageCount(); ++page) {
        bool repeated = false;
        for (const vp::CellBox& b : doc.page(page).cells)
            repeated = repeated || (b.row == 1 && b.repeated);
        EXPECT_TRUE(repeated) << page;
    }

    // At 6650 the fixed columns leave nothing for the two shared ones, and 5000 is narrower than
    // the fixed columns alone, so both widths are refused before any table is started.
    for (const double W : {6650.0, 5000.0}) {
        VPDocument narrow;
        narrow.StartDoc();
        EXPECT_THROW(DrawClassAttendance(narrow, W, data, {}), PageTooNarrow) << W;
        EXPECT_EQ(narrow.tableCount(), 0) << W;
    }
}

TEST_F(ClassAttendance, TheChooserDrawsItAndThePrintWindowDrawsItAgain)
{
    mainwin::MainWindowCommands::clear();
    reports::clearRegistrations();
    RegisterStatisticsWindows();
    // The current report code tells the chooser's select button which report to draw.
    CurrentReportCode = ReportCode::ClassAttendance;
    frmChonLopthi* w = Forms::get<frmChonLopthi>();
    ASSERT_TRUE(w->isLoaded);
    w->show();
    w->cboLopthi->setCurrentIndex(w->cboLopthi->findText(u"XB"_s));
    w->cmdChon_Click();
    EXPECT_FALSE(w->isVisible());
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VP->table(1).rows, 7);

    // The redraw reads the exam-day records as they are now.
    exec(u"UPDATE exmChitietThi SET Notes = 'Đến muộn' WHERE MaHocSinh = 'P4' AND MaMon = 'ZT'"_s);
    // The redraw returns true while the chooser is loaded and reads the records again; cell (5, 8)
    // is P4's Toán note.
    EXPECT_TRUE(reports::redraw(ReportCode::ClassAttendance));
    EXPECT_EQ(p->VP->table(1).cell(5, 8).text, u"Đến muộn"_s);
    w->close();
    // Once the chooser is closed, no redraw is made.
    EXPECT_FALSE(reports::redraw(ReportCode::ClassAttendance));
}
