// The exam results of a grade: the hand-worked exam's grade laid out in the
// print window with its band figures (a letter mark stored as a number and a
// mark row without a value counted in no band), custom bands, a subject
// without marks, a page too narrow and a failed count refused, and the report
// drawn from the grade chooser and again from the print window.
#include "StatisticsQueriesFixture.h"

#include "data/SchoolData.h"
#include "platform/print/VPDocument.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/GradeResultReport.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/frmChonKhoithi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

class GradeResultReportTest : public testsupport::StatisticsQueriesFixture
{
protected:
    void SetUp() override
    {
        StatisticsQueriesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ReportLayoutPending = true;
    }
    void TearDown() override
    {
        reports::clearRegistrations();
        CurrentReportCode = ReportCode::NoReport;
        ResetReportState();
        StatisticsQueriesFixture::TearDown();
    }

    static QStringList rowTexts(const vp::TableOut& t, int row)
    {
        QStringList texts;
        for (int c = 1; c <= t.cols; ++c)
            texts.append(t.cell(row, c).text);
        return texts;
    }
    static const vp::TableOut& bandTable(const VPDocument& doc) { return doc.table(1); }
};

} // namespace

TEST_F(GradeResultReportTest, TheGradeWithItsHandWorkedFigures)
{
    frmPrint* p = Forms::get<frmPrint>();
    ASSERT_TRUE(PrintKetquaThiOfKhoi(u"T1"_s, u"Khối thử"_s));
    const VPDocument& doc = *p->VP;
    EXPECT_EQ(doc.Orientation(), vp::Landscape);
    ASSERT_EQ(doc.tableCount(), 3);
    QStringList running;
    for (const vp::TextItem& t : doc.page(1).texts)
        if (t.table < 0)
            running.append(t.text);
    EXPECT_TRUE(running.join(u' ').contains(u"KẾT QUẢ THI CỦA KHỐI THỬ"_s)) << running.join(u'|').toStdString();

    const vp::TableOut& t = bandTable(doc);
    ASSERT_EQ(t.cols, 7);
    ASSERT_EQ(t.rows, 7); // three subjects
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"Môn"_s, u"8<=Điểm<=10"_s, u"6.5<=Điểm<8"_s, u"5<=Điểm<6.5"_s,
                                           u"0<Điểm<5"_s, u"Điểm=0"_s, u"Trên TBình"_s}));
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    EXPECT_EQ(t.colWidths[0], 1500);
    for (int k = 1; k <= 5; ++k)
        EXPECT_NEAR(t.colWidths[size_t(k)], (W - 2900) / 5, 1e-6);
    EXPECT_EQ(t.colWidths[6], 1400);
    EXPECT_TRUE(t.header[0]);
    EXPECT_FALSE(t.header[1]);
    EXPECT_EQ(t.setHeights, (std::vector<double>{400, 350, 350, 350, 350, 350, 350}));

    // Toán: P1 9, P2 4, P3 8, P4 7, P5 10, P6 5; P9's mark row has no value
    // and P7 is no pupil of the year. Văn: numbers in G1 only (7.5, 6.5; P2
    // not marked yet): P4's 0 is a letter mark of G2. Ngoại ngữ: 5 and 9; P6
    // absent without a value.
    const std::vector<QStringList> expected{
        {u"Toán\r\n(Dự thi: 6)"_s, u"3"_s, u"1"_s, u"1"_s, u"1"_s, u""_s, u"5"_s},
        {QString(), u"50.0%"_s, u"16.7%"_s, u"16.7%"_s, u"16.7%"_s, u""_s, u"83.33%"_s},
        {u"Văn\r\n(Dự thi: 2)"_s, u""_s, u"2"_s, u""_s, u""_s, u""_s, u"2"_s},
        {QString(), u""_s, u"100.0%"_s, u""_s, u""_s, u""_s, u"100%"_s},
        {u"Ngoại ngữ\r\n(Dự thi: 2)"_s, u"1"_s, u""_s, u"1"_s, u""_s, u""_s, u"2"_s},
        {QString(), u"50.0%"_s, u""_s, u"50.0%"_s, u""_s, u""_s, u"100%"_s},
    };
    for (int r = 2; r <= 7; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rowTexts(t, r).mid(1), expected[size_t(r - 2)].mid(1));
        EXPECT_TRUE(doc.fonts().spec(t.cell(r, 1).font).bold);
        EXPECT_TRUE(doc.fonts().spec(t.cell(r, 7).font).bold);
        EXPECT_FALSE(doc.fonts().spec(t.cell(r, 2).font).bold);
        EXPECT_EQ(t.cell(r, 4).align, vp::AlignCenterMiddle);
    }
    for (int k = 0; k < 3; ++k) {
        const int r = 2 + 2 * k;
        EXPECT_EQ(t.cell(r, 1).text, expected[size_t(2 * k)].first());
        EXPECT_EQ(t.cell(r, 1).rowSpan, 2);
        EXPECT_TRUE(t.cell(r + 1, 1).covered);
    }
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
}

TEST_F(GradeResultReportTest, CustomBandsAndASubjectWithoutMarks)
{
    exec(u"INSERT INTO rMarkRange (MaxValue, MinValue) VALUES (10, 7), (NULL, 0)"_s); // 10;7;0: 3 bands
    exec(u"DELETE FROM exmDiem WHERE MaMon = 'ZN'"_s);
    frmPrint* p = Forms::get<frmPrint>();
    ASSERT_TRUE(PrintKetquaThiOfKhoi(u"T1"_s, u"Khối thử"_s));
    const vp::TableOut& t = bandTable(*p->VP);
    ASSERT_EQ(t.cols, 5);
    ASSERT_EQ(t.rows, 7);
    EXPECT_EQ(rowTexts(t, 1), (QStringList{u"Môn"_s, u"7<=Điểm<=10"_s, u"0<Điểm<7"_s, u"Điểm=0"_s, u"Trên TBình"_s}));
    EXPECT_EQ(rowTexts(t, 2).mid(1), (QStringList{u"4"_s, u"2"_s, u""_s, u"5"_s}));
    EXPECT_EQ(rowTexts(t, 3).mid(1), (QStringList{u"66.7%"_s, u"33.3%"_s, u""_s, u"83.33%"_s}));
    // Sat, but no mark stored: the name alone, every figure empty.
    EXPECT_EQ(t.cell(6, 1).text, u"Ngoại ngữ\r\n"_s);
    EXPECT_EQ(rowTexts(t, 6).mid(1), QStringList(4, QString()));
    EXPECT_EQ(rowTexts(t, 7).mid(1), QStringList(4, QString()));
}

TEST_F(GradeResultReportTest, ARefusedPageAndAFailedCountLeaveNoReport)
{
    frmPrint* p = Forms::get<frmPrint>();
    ASSERT_TRUE(PrintKetquaThiOfKhoi(u"T1"_s, u"Khối thử"_s));
    // The user's page set-up: portrait with margins leaving less than the
    // 2900 twips of the fixed columns.
    PageSetup.UnitMeasure = 1;
    PageSetup.Orientation = 1;
    PageSetup.LeftMargin = 8;
    PageSetup.RightMargin = 8;
    messages().expectMessage(u"Trang in quá hẹp"_s);
    EXPECT_FALSE(PrintKetquaThiOfKhoi(u"T1"_s, u"Khối thử"_s));
    EXPECT_EQ(p->VP->PageCount(), 0);

    PageSetup.LeftMargin = 2;
    PageSetup.RightMargin = 2;
    exec(u"DROP TABLE exmDiem"_s);
    messages().expectMessage(u"Function <b>GetQualityMarkExam<nb>"_s);
    messages().expectMessage(u"Function <b>PrintKetquaThiOfKhoi<nb>"_s);
    EXPECT_FALSE(PrintKetquaThiOfKhoi(u"T1"_s, u"Khối thử"_s));
    EXPECT_EQ(p->VP->PageCount(), 0);
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(GradeResultReportTest, DrawnFromTheGradeChooserAndAgainFromThePrintWindow)
{
    reports::clearRegistrations();
    RegisterStatisticsWindows();
    CurrentReportCode = ReportCode::GradeResults;
    frmChonKhoithi::p_ReportType = 3;
    frmChonKhoithi* w = Forms::get<frmChonKhoithi>();
    ASSERT_TRUE(w->isLoaded);
    w->show();
    w->cboKhoithi->setCurrentIndex(w->cboKhoithi->findText(u"Khối thử"_s));
    w->cmdChon_Click();
    EXPECT_FALSE(w->isVisible());
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(bandTable(*p->VP).cell(2, 7).text, u"5"_s);

    // A mark changed meanwhile: the redraw counts it for the kept grade.
    exec(u"UPDATE exmDiem SET MarkValue = 3 WHERE MaHocSinh = 'P6' AND MaMon = 'ZT'"_s);
    EXPECT_TRUE(reports::redraw(ReportCode::GradeResults));
    EXPECT_EQ(rowTexts(bandTable(*p->VP), 2).mid(1),
              (QStringList{u"3"_s, u"1"_s, u""_s, u"2"_s, u""_s, u"4"_s}));

    Forms::unload(p);
    EXPECT_EQ(Forms::find<frmChonKhoithi>(), nullptr);
    EXPECT_FALSE(reports::redraw(ReportCode::GradeResults));
}
