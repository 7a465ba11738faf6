// The mark list of a class: each class of the hand-worked exam laid out in the
// print window with its figures, a page too narrow and a failed read refused
// with their messages, and the report drawn from the class chooser and again
// from the print window.
#include "StatisticsQueriesFixture.h"

#include "data/SchoolData.h"
#include "platform/print/VPDocument.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/ClassMarkListReport.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/frmChonLopthi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

class ClassMarkListReportTest : public testsupport::StatisticsQueriesFixture
{
protected:
    void SetUp() override
    {
        StatisticsQueriesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        exec(u"UPDATE exmDangKyThi SET Hoten = '  Lê Văn Ba ', SBD = ' 0007 ', Ngaysinh = '2010-03-05' "
             u"WHERE MaHocSinh = 'P3'"_s);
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
    // The body's table: heading, body, closing block.
    static const vp::TableOut& markTable(const VPDocument& doc) { return doc.table(1); }
};

} // namespace

TEST_F(ClassMarkListReportTest, EachClassWithItsHandWorkedFigures)
{
    frmPrint* p = Forms::get<frmPrint>();
    const QStringList fixed{u"STT"_s, u"Số báo danh"_s, u"Phòng"_s, u"Họ tên học sinh"_s, u"Ngày sinh"_s};
    const QStringList closing{u"Tổng"_s, u"T.Bình"_s, u"Đỗ loại"_s};
    const struct
    {
        const char* cls;
        QString teacher;
        QStringList subjects;
        std::vector<QStringList> rows;
    } cases[] = {
        // G1 only: ZT ×2, ZV ×1; P2 sat ZV without a mark yet.
        {"XA",
         u"Cô Lan"_s,
         {u"Toán"_s, u"Văn"_s},
         {{u"1"_s, u""_s, u"1"_s, u"HS"_s, u""_s, u"9"_s, u"7.5"_s, u"25.5"_s, u"8.5"_s, u"Giỏi"_s},
          {u"2"_s, u""_s, u"1"_s, u"HS"_s, u""_s, u"4"_s, u""_s, u"8"_s, u"2.7"_s, u"Không đạt"_s}}},
        // Split: P3 (G1) has no ZN; P4 (G2) has ZT ×1, ZN ×1 and ZV letter-marked,
        // which is neither printed nor counted for him.
        {"XB",
         QString(),
         {u"Toán"_s, u"Văn"_s, u"Ngoại Ngữ"_s},
         {{u"1"_s, u"0007"_s, u"1"_s, u"Lê Văn Ba"_s, u"05/03/2010"_s, u"8"_s, u"6.5"_s, u""_s, u"22.5"_s, u"7.5"_s,
           u"Khá"_s},
          {u"2"_s, u""_s, u"2"_s, u"HS"_s, u""_s, u"7"_s, u""_s, u"5"_s, u"12"_s, u"6.0"_s, u"Trung bình"_s}}},
        // P6 was absent from ZN.
        {"XC",
         QString(),
         {u"Toán"_s, u"Ngoại Ngữ"_s},
         {{u"1"_s, u""_s, u"2"_s, u"HS"_s, u""_s, u"10"_s, u"9"_s, u"19"_s, u"9.5"_s, u"Giỏi"_s},
          {u"2"_s, u""_s, u"2"_s, u"HS"_s, u""_s, u"5"_s, u"Bỏ thi"_s, u"5"_s, u"2.5"_s, u"Không đạt"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cls);
        ReportLayoutPending = true;
        ASSERT_TRUE(PrintDSDiemthiOfLop(QString::fromLatin1(c.cls)));
        const VPDocument& doc = *p->VP;
        EXPECT_EQ(doc.Orientation(), vp::Portrait); // fewer than 4 subjects
        ASSERT_EQ(doc.tableCount(), 3);
        QStringList running;
        for (const vp::TextItem& t : doc.page(1).texts)
            if (t.table < 0)
                running.append(t.text);
        EXPECT_TRUE(running.join(u' ').contains(u"BẢNG ĐIỂM THI HỌC SINH LỚP "_s + QString::fromLatin1(c.cls)));
        EXPECT_TRUE(running.contains(u"(Giáo viên chủ nhiệm: "_s + c.teacher + u')')) << running.join(u'|').toStdString();

        const vp::TableOut& t = markTable(doc);
        const int n = int(c.subjects.size());
        ASSERT_EQ(t.cols, 8 + n);
        ASSERT_EQ(t.rows, 1 + int(c.rows.size()));
        EXPECT_EQ(rowTexts(t, 1), fixed + c.subjects + closing);
        EXPECT_TRUE(t.header[0]);
        EXPECT_EQ(t.setHeights[0], 400);
        EXPECT_TRUE(doc.fonts().spec(t.cell(1, 4).font).bold);
        EXPECT_EQ(t.cell(1, 4).align, vp::AlignCenterMiddle);
        const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        for (int j = 6; j <= 5 + n; ++j)
            EXPECT_NEAR(t.colWidths[size_t(j - 1)], (W - 8300) / n, 1e-6);
        EXPECT_EQ(t.colWidths[3], 2300);
        for (int r = 2; r <= t.rows; ++r) {
            EXPECT_EQ(rowTexts(t, r), c.rows[size_t(r - 2)]);
            EXPECT_EQ(t.setHeights[size_t(r - 1)], 350);
            EXPECT_FALSE(doc.fonts().spec(t.cell(r, 4).font).bold);
            EXPECT_EQ(t.cell(r, 4).align, vp::AlignLeftMiddle);
            EXPECT_EQ(t.cell(r, 5).align, vp::AlignCenterMiddle);
        }
        EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    }
}

TEST_F(ClassMarkListReportTest, FourSubjectsTurnThePageAndPageSetUpStandsOnARedraw)
{
    exec(u"INSERT INTO mDSMonhoc (Mamon, Tenmon, STTMon) VALUES ('ZH', 'Hoá', 90), ('ZS', 'Sử', 95)"_s);
    exec(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, RegulationType, Coefficient) VALUES "
         u"('G1', 'ZH', 1, 1), ('G1', 'ZS', 1, 1)"_s);
    sat(u"P1"_s, u"ZH"_s, true, double(7.3f)); // kept in single precision
    sat(u"P2"_s, u"ZS"_s, true, 3);
    frmPrint* p = Forms::get<frmPrint>();
    ASSERT_TRUE(PrintDSDiemthiOfLop(u"XA"_s));
    EXPECT_EQ(p->VP->Orientation(), vp::Landscape);
    const vp::TableOut& t = markTable(*p->VP);
    ASSERT_EQ(t.cols, 12);
    EXPECT_EQ(rowTexts(t, 1).mid(5, 4), (QStringList{u"Hoá"_s, u"Toán"_s, u"Văn"_s, u"Sử"_s}));
    // No record of a subject of his group is an absence, counted in the
    // divisor: P1 (7.3 + 18 + 7.5) / 5 = 6.56 → 6.6; P2 (8 + 3) / 5 = 2.2.
    // A single-precision mark and its total print as typed.
    EXPECT_EQ(rowTexts(t, 2).mid(5),
              (QStringList{u"7.3"_s, u"9"_s, u"7.5"_s, u"Bỏ thi"_s, u"32.8"_s, u"6.6"_s, u"Không đạt"_s}));
    EXPECT_EQ(rowTexts(t, 3).mid(5),
              (QStringList{u"Bỏ thi"_s, u"4"_s, u""_s, u"3"_s, u"11"_s, u"2.2"_s, u"Không đạt"_s}));

    // The user's page set-up stands when the report is drawn again: a page
    // too narrow for the table is refused with its message, nothing drawn.
    EXPECT_FALSE(ReportLayoutPending);
    PageSetup.UnitMeasure = 1;
    PageSetup.Orientation = 1; // portrait
    PageSetup.LeftMargin = 6;
    PageSetup.RightMargin = 6;
    messages().expectMessage(u"Trang in quá hẹp"_s);
    EXPECT_FALSE(PrintDSDiemthiOfLop(u"XA"_s));
    EXPECT_EQ(p->VP->PageCount(), 0);
    EXPECT_EQ(p->VP->Orientation(), vp::Portrait);
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(ClassMarkListReportTest, AFailedReadLeavesNoListThatLooksComplete)
{
    frmPrint* p = Forms::get<frmPrint>();
    ASSERT_TRUE(PrintDSDiemthiOfLop(u"XA"_s));
    ASSERT_GT(p->VP->PageCount(), 0);
    exec(u"DROP TABLE exmDiem"_s);
    messages().expectMessage(u"Function <b>GetResultMarkExam<nb>"_s);
    messages().expectMessage(u"Function <b>PrintDSDiemthiOfLop<nb>"_s);
    EXPECT_FALSE(PrintDSDiemthiOfLop(u"XA"_s));
    EXPECT_EQ(p->VP->PageCount(), 0);
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(ClassMarkListReportTest, DrawnFromTheClassChooserAndAgainFromThePrintWindow)
{
    reports::clearRegistrations();
    RegisterStatisticsWindows();
    CurrentReportCode = ReportCode::ClassMarkList;
    frmChonLopthi::p_ReportInfor = 2;
    frmChonLopthi* w = Forms::get<frmChonLopthi>();
    ASSERT_TRUE(w->isLoaded);
    w->show();
    w->cboLopthi->setCurrentIndex(w->cboLopthi->findText(u"XC"_s));
    w->cmdChon_Click();
    EXPECT_FALSE(w->isVisible());
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(markTable(*p->VP).cell(2, 7).text, u"9"_s);

    // A mark changed meanwhile: the redraw reads it again for the kept class.
    exec(u"UPDATE exmDiem SET MarkValue = 7 WHERE MaHocSinh = 'P5' AND MaMon = 'ZN'"_s);
    EXPECT_TRUE(reports::redraw(ReportCode::ClassMarkList));
    EXPECT_EQ(rowTexts(markTable(*p->VP), 2).mid(5), (QStringList{u"10"_s, u"7"_s, u"17"_s, u"8.5"_s, u"Giỏi"_s}));

    // Closing the print window unloads the chooser: nothing is drawn again.
    Forms::unload(p);
    EXPECT_EQ(Forms::find<frmChonLopthi>(), nullptr);
    EXPECT_FALSE(reports::redraw(ReportCode::ClassMarkList));
}
