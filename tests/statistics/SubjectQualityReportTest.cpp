// The mark-quality report of a subject in a grade: its table over the hand-
// worked exam of the statistics fixture (figures checked by hand), the marks
// it counts (only candidates whose own group marks the subject with numbers,
// mark rows without a value apart), its failures, and the report drawn from
// the subject and grade chooser into the print window and drawn again there.
#include "StatisticsQueriesFixture.h"

#include "common/MainWindowCommands.h"
#include "platform/print/VPDocument.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/SubjectQualityReport.h"
#include "statistics/frmChonMonthi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

using Row = std::vector<const char*>; // the texts of one table row, UTF-8

void expectRow(const vp::TableOut& t, int row, const Row& texts, const char* what)
{
    ASSERT_EQ(int(texts.size()), t.cols) << what << " row " << row;
    for (int c = 1; c <= t.cols; ++c)
        EXPECT_EQ(t.cell(row, c).text, QString::fromUtf8(texts[size_t(c - 1)]))
            << what << " row " << row << " col " << c;
}

ReportFrameData frameOf()
{
    return {{u"Hà Nam"_s, u"THPT Lý Nhân"_s, u"Thi thử"_s, u"2026-2027"_s},
            {{u"Times New Roman"_s, 11}, u"Times New Roman"_s},
            {QDate(2009, 3, 5), u"Nguyễn Văn An"_s, false}};
}

SubjectGradeChoice choiceOf(const char* subject, const char* name)
{
    return {{QString::fromLatin1(subject), QString::fromUtf8(name)}, {u"T1"_s, u"Khối thử"_s}};
}

class SubjectQualityReportTest : public testsupport::StatisticsQueriesFixture
{
protected:
    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        reports::clearRegistrations();
        CurrentReportCode = ReportCode::NoReport;
        ResetReportState();
        StatisticsQueriesFixture::TearDown();
    }

    // The report drawn on a landscape page of printable width 15,700 twips.
    std::unique_ptr<VPDocument> draw(const SubjectGradeChoice& choice)
    {
        auto doc = std::make_unique<VPDocument>();
        doc->setOrientation(vp::Landscape);
        doc->setMarginLeft(0);
        doc->setMarginRight(doc->PageWidth() - 15700);
        DrawStatisticsReport(*doc, frameOf(), SubjectQualityTitle(choice), [&](VPDocument& d, double W) {
            DrawSubjectQualityTable(d, W, ReadSubjectQuality(YearConnection, choice));
        });
        return doc;
    }
};

QString bodyText(const VPDocument& doc)
{
    QStringList texts;
    for (int p = 1; p <= doc.PageCount(); ++p)
        for (const vp::TextItem& t : doc.page(p).texts)
            if (t.table < 0)
                texts.append(t.text);
    return texts.join(u' ');
}

} // namespace

TEST_F(SubjectQualityReportTest, TheTableOfEachSubjectOverTheHandWorkedExam)
{
    // Classes of grade T1 that sat: XA, XB (split across the groups), XC; XD
    // sat nothing. ZT has coefficient 2 in G1 and 1 in G2: every mark counts
    // once. ZV is letter-marked in G2, so P4's stored 0 is no mark of it.
    // P6's ZN mark row holds no value: counted apart. ZL is letter-marked in
    // both groups.
    const struct
    {
        const char* subject;
        const char* name;
        std::vector<Row> rows; // classes, then the total
        const char* note;      // the note under the table, "" for none
    } cases[] = {
        {"ZT",
         "Toán",
         {{"XA", "2", "1", "50.0%", "", "", "", "", "1", "50.0%", "", "", "1", "50.00%"},
          {"XB", "2", "1", "50.0%", "1", "50.0%", "", "", "", "", "", "", "2", "100%"},
          {"XC", "2", "1", "50.0%", "", "", "1", "50.0%", "", "", "", "", "2", "100%"},
          {"Tổng", "6", "3", "50.0%", "1", "16.7%", "1", "16.7%", "1", "16.7%", "", "0.0%", "5", "83.33%"}},
         ""},
        {"ZV",
         "Văn",
         {{"XA", "1", "", "", "1", "100.0%", "", "", "", "", "", "", "1", "100%"},
          {"XB", "1", "", "", "1", "100.0%", "", "", "", "", "", "", "1", "100%"},
          {"XC", "", "", "", "", "", "", "", "", "", "", "", "", ""},
          {"Tổng", "2", "", "0.0%", "2", "100.0%", "", "0.0%", "", "0.0%", "", "0.0%", "2", "100.00%"}},
         ""},
        {"ZN",
         "Ngoại ngữ",
         {{"XA", "", "", "", "", "", "", "", "", "", "", "", "", ""},
          {"XB", "1", "", "", "", "", "1", "100.0%", "", "", "", "", "1", "100%"},
          {"XC", "1", "1", "100.0%", "", "", "", "", "", "", "", "", "1", "100%"},
          {"Tổng", "2", "1", "50.0%", "", "0.0%", "1", "50.0%", "", "0.0%", "", "0.0%", "2", "100.00%"}},
         "Không tính 1 bài thi chưa có điểm."},
        {"ZL",
         "Thể dục",
         {{"XA", "", "", "", "", "", "", "", "", "", "", "", "", ""},
          {"XB", "", "", "", "", "", "", "", "", "", "", "", "", ""},
          {"XC", "", "", "", "", "", "", "", "", "", "", "", "", ""},
          {"Tổng", "", "", "", "", "", "", "", "", "", "", "", "", ""}},
         ""},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<VPDocument> doc = draw(choiceOf(c.subject, c.name));
        ASSERT_EQ(doc->tableCount(), 3) << c.subject;
        const vp::TableOut& t = doc->table(1);
        ASSERT_EQ(t.rows, 5) << c.subject;
        ASSERT_EQ(t.cols, 14) << c.subject;
        expectRow(t, 1,
                  {"Lớp", "Dự thi", "8<=Điểm<=10", "", "6.5<=Điểm<8", "", "5<=Điểm<6.5", "", "0<Điểm<5", "", "Điểm=0",
                   "", "Trên TBình", ""},
                  c.subject);
        for (size_t r = 0; r < c.rows.size(); ++r)
            expectRow(t, int(r) + 2, c.rows[r], c.subject);
        EXPECT_EQ(bodyText(*doc).contains(u"chưa có điểm"_s), *c.note != 0) << c.subject;
        if (*c.note) {
            EXPECT_TRUE(bodyText(*doc).contains(QString::fromUtf8(c.note))) << c.subject;
        }
        EXPECT_TRUE(
            bodyText(*doc).contains(u"CHẤT LƯỢNG MÔN "_s + QString::fromUtf8(c.name).toUpper() + u" KHỐI THỬ"_s))
            << c.subject;
    }
}

TEST_F(SubjectQualityReportTest, LayoutOfTheTable)
{
    const std::unique_ptr<VPDocument> doc = draw(choiceOf("ZT", "Toán"));
    const vp::TableOut& t = doc->table(1);
    const std::vector<double> widths{700, 700, 1000, 1600, 1000, 1600, 1000, 1600, 1000, 1600, 1000, 1600, 500, 800};
    ASSERT_EQ(t.colWidths.size(), widths.size());
    for (size_t i = 0; i < widths.size(); ++i)
        EXPECT_NEAR(t.colWidths[i], widths[i], 1e-6) << "column " << i + 1;
    EXPECT_EQ(t.border, vp::BorderAll);
    // Every band label and "Trên TBình" over two columns; the header repeats.
    for (int c = 3; c <= 13; c += 2) {
        EXPECT_EQ(t.cell(1, c).colSpan, 2) << c;
        EXPECT_TRUE(t.cell(1, c + 1).covered) << c;
    }
    EXPECT_TRUE(t.header[0]);
    EXPECT_FALSE(t.header[1]);
    const std::vector<double> heights{400, 350, 350, 350, 400};
    for (int r = 1; r <= 5; ++r) {
        EXPECT_DOUBLE_EQ(t.setHeights[size_t(r - 1)], heights[size_t(r - 1)]) << r;
        for (int c = 1; c <= 14; ++c) {
            EXPECT_EQ(t.cell(r, c).align, vp::AlignCenterMiddle) << r << "," << c;
            // Bold: the header, the total and the pass columns.
            const bool bold = r == 1 || r == 5 || c >= 13;
            if (!t.cell(r, c).covered) {
                EXPECT_EQ(doc->fonts().spec(t.cell(r, c).font).bold, bold) << r << "," << c;
            }
        }
    }
}

TEST_F(SubjectQualityReportTest, CountingTheClassesOfALargeExam)
{
    // 40,000 marks in one class overflow no counter; classes match trimmed
    // and without case; marks of classes not listed are left out.
    const std::vector<MarkRange> bands = BandsFromBounds(DefaultBounds());
    std::vector<QualityMark> marks(40000, QualityMark{u"xa "_s, 9.0});
    marks.push_back({u"XB"_s, 4.0});
    marks.push_back({u"XB"_s, std::nullopt});
    marks.push_back({u"XZ"_s, 9.0});
    const SubjectQualityTable t = CountSubjectQuality(bands, {u"XA"_s, u"XB"_s}, marks);
    ASSERT_EQ(t.classes.size(), 2u);
    EXPECT_EQ(t.classes[0].marks.marked, 40000);
    EXPECT_EQ(t.classes[0].marks.bands[0].count, 40000);
    EXPECT_EQ(t.classes[0].marks.pass.percent, u"100%"_s);
    EXPECT_EQ(t.classes[1].marks.marked, 1);
    EXPECT_EQ(t.classes[1].marks.withoutMark, 1);
    EXPECT_EQ(t.total.marked, 40001);
    EXPECT_EQ(t.total.withoutMark, 1);
    EXPECT_EQ(t.total.bands[0].count, 40000);
    EXPECT_EQ(t.total.bands[3].percent, u"0.0%"_s);
    EXPECT_EQ(t.total.pass.count, 40000);
    EXPECT_EQ(t.total.pass.percent, u"100.00%"_s);
}

TEST_F(SubjectQualityReportTest, FailuresLeaveNoReport)
{
    frmPrint* p = Forms::get<frmPrint>();
    const struct
    {
        const char* what;
        const char* sql;      // run before the drawing
        QStringList messages; // expected in order
    } cases[] = {
        {"a stored mark that is no number",
         "UPDATE exmDiem SET MarkValue = 'abc' WHERE MaHocSinh = 'P3'",
         {u"Function <b>GetQualityMarkExam<nb>"_s, u"Function <b>PrintBcaoCluongDiemMon<nb>"_s}},
        {"no class of the grade sat any longer",
         "UPDATE exmChitietThi SET DaThi = 0",
         {u"Function <b>GetDSLopExam<nb>"_s, u"Function <b>PrintBcaoCluongDiemMon<nb>"_s}},
        {"the band table unreadable",
         "DROP TABLE rMarkRange",
         {u"Function <b>EstablishMarkRange<nb>"_s, u"Function <b>PrintBcaoCluongDiemMon<nb>"_s}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(PrintBcaoCluongDiemMon(choiceOf("ZT", "Toán"))) << c.what;
        ASSERT_GT(p->VP->PageCount(), 0) << c.what;
        YearConnection.execute(u"SAVEPOINT s"_s);
        exec(QString::fromLatin1(c.sql));
        for (const QString& m : c.messages)
            messages().expectMessage(m);
        EXPECT_FALSE(PrintBcaoCluongDiemMon(choiceOf("ZT", "Toán"))) << c.what;
        EXPECT_EQ(p->VP->PageCount(), 0) << c.what;
        EXPECT_EQ(messages().pendingExpectations(), 0) << c.what;
        YearConnection.execute(u"ROLLBACK TO s"_s);
        YearConnection.execute(u"RELEASE s"_s);
    }

    // Drawn again before any choice was confirmed: the report's message alone.
    messages().expectMessage(u"Function <b>PrintBcaoCluongDiemMon<nb>"_s);
    EXPECT_FALSE(PrintBcaoCluongDiemMon(SubjectGradeChoice{}));
    EXPECT_EQ(p->VP->PageCount(), 0);

    // A page too narrow for the table is refused with its message.
    PageSetup.Orientation = 1;
    PageSetup.LeftMargin = 15;
    messages().expectMessage(u"Trang in quá hẹp"_s);
    EXPECT_FALSE(PrintBcaoCluongDiemMon(choiceOf("ZT", "Toán")));
    EXPECT_EQ(p->VP->PageCount(), 0);
}

TEST_F(SubjectQualityReportTest, DrawnFromTheChooserAndAgainByThePrintWindow)
{
    mainwin::MainWindowCommands::clear();
    reports::clearRegistrations();
    RegisterStatisticsWindows();
    CurrentReportCode = ReportCode::SubjectQuality;
    ReportLayoutPending = true;

    frmChonMonthi* s = Forms::get<frmChonMonthi>();
    ASSERT_TRUE(s->isLoaded);
    s->show();
    s->cboMonthi->setCurrentIndex(s->cboMonthi->findText(u"Toán"_s));
    s->cboKhoilop->setCurrentIndex(s->cboKhoilop->findText(u"Khối thử"_s));
    s->cmdChon_Click();
    EXPECT_FALSE(s->isVisible());
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->VP->Orientation(), vp::Landscape);
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    EXPECT_EQ(p->VP->table(1).cell(5, 2).text, u"6"_s);

    // Closed while the print window shows the report: hidden, and the print
    // window draws it again with fresh data for the same choice and its
    // current page set-up.
    s->cmdDong->click();
    EXPECT_TRUE(Forms::isLoaded(s));
    exec(u"UPDATE exmDiem SET MarkValue = 2 WHERE MaHocSinh = 'P5' AND MaMon = 'ZT'"_s);
    PageSetup.Orientation = 1; // the user's page set-up: portrait
    EXPECT_TRUE(reports::redraw(ReportCode::SubjectQuality));
    EXPECT_EQ(p->VP->Orientation(), vp::Portrait);
    const vp::TableOut& t = p->VP->table(1);
    EXPECT_EQ(t.cell(4, 3).text, u""_s); // XC: 10 became 2
    EXPECT_EQ(t.cell(4, 9).text, u"1"_s);
    EXPECT_EQ(t.cell(5, 13).text, u"4"_s);
    EXPECT_EQ(t.cell(5, 14).text, u"66.67%"_s);

    // Closing the print window unloads the chooser: nothing is drawn again.
    Forms::unload(p);
    EXPECT_EQ(Forms::find<frmChonMonthi>(), nullptr);
    EXPECT_FALSE(reports::redraw(ReportCode::SubjectQuality));
}
