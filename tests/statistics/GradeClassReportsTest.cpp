// The pass-rate and result-category reports of the classes of a grade: the
// tables laid out over the statistics fixture against hand-worked figures,
// the grade rows and the column geometry over made-up classes, and the
// reports drawn through the grade chooser into the print window, again on a
// redraw, and failing whole when a read fails.
#include "StatisticsQueriesFixture.h"

#include "common/MainWindowCommands.h"
#include "platform/print/VPDocument.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/GradeClassReports.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/frmChonKhoithi.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;
using mainwin::MainWindowCommands;

namespace {

ReportFrameData sampleFrame()
{
    return {{u"Hà Nam"_s, u"THPT Lý Nhân"_s, u"Thi thử"_s, u"2026-2027"_s},
            {{u"Times New Roman"_s, 11}, u"Times New Roman"_s},
            {QDate(2009, 3, 5), u"Nguyễn Văn An"_s, false}};
}

// The report's own table (between the heading and the closing block).
const vp::TableOut& bodyTable(const VPDocument& doc)
{
    return doc.table(1);
}

// Every row of the table, its cells' texts joined by '|'.
QStringList rowTexts(const vp::TableOut& t)
{
    QStringList rows;
    for (int r = 1; r <= t.rows; ++r) {
        QStringList cells;
        for (int c = 1; c <= t.cols; ++c)
            cells << t.cell(r, c).text;
        rows << cells.join(u'|');
    }
    return rows;
}

bool bold(const VPDocument& doc, const vp::TableOut& t, int row, int col)
{
    return doc.fonts().spec(t.cell(row, col).font).bold;
}

// The spans, emphasis and alignment both tables share; `boldFrom` is the
// first of the bold figure columns.
void expectClassTableShape(const VPDocument& doc, const vp::TableOut& t, int classes, int boldFrom)
{
    ASSERT_EQ(t.rows, 2 * classes + 3);
    EXPECT_TRUE(t.header[0]);
    EXPECT_FALSE(t.header[1]);
    EXPECT_EQ(t.setHeights[0], 400);
    for (int r = 2; r <= t.rows; ++r)
        EXPECT_EQ(t.setHeights[size_t(r - 1)], 350) << r;
    for (int k = 0; k < classes; ++k) {
        const int r = 2 * k + 2;
        for (int c = 1; c <= 3; ++c) {
            EXPECT_EQ(t.cell(r, c).rowSpan, 2) << r << "," << c;
            EXPECT_TRUE(t.cell(r + 1, c).covered) << r << "," << c;
        }
        EXPECT_EQ(t.cell(r, 2).align, vp::AlignLeftMiddle);
        EXPECT_EQ(t.cell(r, 4).align, vp::AlignCenterMiddle);
        EXPECT_FALSE(bold(doc, t, r, 2));
        EXPECT_FALSE(bold(doc, t, r, 4));
        EXPECT_TRUE(bold(doc, t, r + 1, 1));
        EXPECT_TRUE(bold(doc, t, r, boldFrom));
        EXPECT_TRUE(bold(doc, t, r + 1, t.cols));
    }
    const int R = t.rows - 1;
    EXPECT_EQ(t.cell(R, 1).colSpan, 2);
    EXPECT_EQ(t.cell(R, 1).rowSpan, 2);
    EXPECT_TRUE(t.cell(R, 2).covered);
    EXPECT_EQ(t.cell(R, 3).rowSpan, 2);
    EXPECT_EQ(t.cell(R, 1).align, vp::AlignCenterMiddle);
    for (int c = 1; c <= t.cols; ++c) {
        EXPECT_TRUE(bold(doc, t, 1, c)) << c;
        EXPECT_TRUE(bold(doc, t, R, c)) << c;
        EXPECT_TRUE(bold(doc, t, R + 1, c)) << c;
    }
}

double sum(const std::vector<double>& v)
{
    double s = 0;
    for (const double x : v)
        s += x;
    return s;
}

} // namespace

class GradeClassReports : public testsupport::StatisticsQueriesFixture
{
protected:
    void TearDown() override
    {
        MainWindowCommands::clear();
        reports::clearRegistrations();
        ResetReportState();
        frmChonKhoithi::p_ReportType = 0;
        StatisticsQueriesFixture::TearDown();
    }

    void draw(VPDocument& doc, bool passRates)
    {
        doc.setOrientation(vp::Portrait);
        DrawStatisticsReport(doc, sampleFrame(), u"Tiêu đề\r\n\r\n"_s, [&](VPDocument& d, double W) {
            const GradeClassFigures f = ReadGradeClassFigures(YearConnection, u"T1"_s, passRates);
            passRates ? DrawPassRateTable(d, W, f) : DrawCategoryTable(d, W, f);
        });
    }
};

// Grade T1 of the fixture: XA (P1 Giỏi, P2 Không đạt), XB split across the
// groups (P3 Khá, P4 Trung bình, judged over G2's ZT and ZN alone), XC (P5
// Giỏi, P6 Không đạt); XD sat nothing and is not listed. Toán stands once
// though G1 weights it 2 and G2 1.
TEST_F(GradeClassReports, PassRatesOfTheClasses)
{
    VPDocument doc;
    draw(doc, true);
    ASSERT_EQ(doc.tableCount(), 3);
    const vp::TableOut& t = bodyTable(doc);
    EXPECT_EQ(t.cols, 7);
    EXPECT_EQ(t.border, vp::BorderAll);
    EXPECT_EQ(rowTexts(t),
              (QStringList{
                  u"Lớp|Chủ nhiệm|Tổng số|Toán|Văn|Ngoại ngữ|Đỗ"_s,
                  // Toán 9 and 4; Văn only P1's 7.5 (P2 sat without a mark).
                  u"XA|Cô Lan|2|1|1||1"_s,
                  u"|||50.00%|100%||50.00%"_s,
                  // Văn only P3's 6.5: P4's letter mark of G2 counts nowhere.
                  u"XB||2|2|1|1|2"_s,
                  u"|||100%|100%|100%|100.00%"_s,
                  // Ngoại ngữ only P5's 9: P6's mark row without a value is no mark.
                  u"XC||2|2||1|1"_s,
                  u"|||100%||100%|50.00%"_s,
                  // Over the 6 candidates of the classes.
                  u"Toàn khối||6|5|2|2|4"_s,
                  u"|||83.33%|33.33%|33.33%|66.67%"_s,
              }));
    expectClassTableShape(doc, t, 3, 7);
    EXPECT_FALSE(bold(doc, t, 2, 6));
}

TEST_F(GradeClassReports, ResultCategoriesOfTheClasses)
{
    VPDocument doc;
    draw(doc, false);
    ASSERT_EQ(doc.tableCount(), 3);
    const vp::TableOut& t = bodyTable(doc);
    EXPECT_EQ(t.cols, 8);
    EXPECT_EQ(rowTexts(t),
              (QStringList{
                  u"Lớp|Chủ nhiệm|Tổng số|Giỏi|Khá|Trung bình|Đỗ|Không đạt"_s,
                  u"XA|Cô Lan|2|1|||1|1"_s,
                  u"|||50.00%|0.00%|0.00%|50.00%|50.00%"_s,
                  u"XB||2||1|1|2|"_s,
                  u"|||0.00%|50.00%|50.00%|100.00%|0.00%"_s,
                  u"XC||2|1|||1|1"_s,
                  u"|||50.00%|0.00%|0.00%|50.00%|50.00%"_s,
                  u"Toàn khối||6|2|1|1|4|2"_s,
                  u"|||33.33%|16.67%|16.67%|66.67%|33.33%"_s,
              }));
    expectClassTableShape(doc, t, 3, 7);
    EXPECT_FALSE(bold(doc, t, 2, 6));
}

TEST_F(GradeClassReports, APageTooNarrowIsRefusedWithNothingDrawn)
{
    for (const bool passRates : {true, false}) {
        VPDocument doc;
        doc.setOrientation(vp::Portrait);
        doc.setMarginLeft(1000);
        doc.setMarginRight(doc.PageWidth() - 1000 - (passRates ? 5400 : 4300));
        EXPECT_THROW(draw(doc, passRates), PageTooNarrow) << passRates;
        EXPECT_EQ(doc.PageCount(), 0) << passRates;
        EXPECT_EQ(doc.tableCount(), 0) << passRates;
    }
}

// The grade rows over made-up classes: every share of the grade's
// candidates, a total of 0 left empty, no short "100%" form.
TEST(GradeClassTotals, GradeRowsSumTheClasses)
{
    const auto results = [](int gioi, int kha, int trungBinh, int khongDat) {
        std::vector<ExamResult> r;
        for (const auto& [count, category] :
             {std::pair{gioi, int(Gioi)}, {kha, int(Kha)}, {trungBinh, int(TrungBinh)}, {khongDat, int(KhongDat)}})
            r.insert(r.end(), size_t(count), ExamResult{0, 0, category});
        return r;
    };
    const auto pass = [](qint64 count) { return BandCount{count, QString()}; };

    // A class of 40: 5, 12, 15, 8 → Đỗ 32.
    const ClassResultCounts forty = TallyCategories(results(5, 12, 15, 8));
    const QStringList counts{
        QString::number(forty.counts[TallyGioi].count), QString::number(forty.counts[TallyKha].count),
        QString::number(forty.counts[TallyTrungBinh].count), QString::number(forty.counts[TallyDo].count),
        QString::number(forty.counts[TallyKhongDat].count)};
    EXPECT_EQ(counts, (QStringList{u"5"_s, u"12"_s, u"15"_s, u"32"_s, u"8"_s}));
    EXPECT_EQ(forty.counts[TallyGioi].percent, u"12.50%"_s);
    EXPECT_EQ(forty.counts[TallyDo].percent, u"80.00%"_s);
    EXPECT_EQ(forty.counts[TallyKhongDat].percent, u"20.00%"_s);

    GradeClassFigures f;
    f.subjects = {{u"A"_s, u"Toán"_s, 1}, {u"B"_s, u"Văn"_s, 2}, {u"C"_s, u"Sử"_s, 3}};
    // 30 + 10 candidates with 3 and 1 Giỏi, nobody Khá; Toán passed by
    // everybody, Văn by 4 + 14, Sử by nobody.
    f.classes.push_back({u"6A"_s, u""_s, TallyCategories(results(3, 0, 20, 7)), {pass(30), pass(4), pass(0)}});
    f.classes.push_back({u"6B"_s, u""_s, TallyCategories(results(1, 0, 9, 0)), {pass(10), pass(14), pass(-1)}});
    const GradeTotals t = SumGradeClasses(f);
    EXPECT_EQ(t.candidates, 40);
    EXPECT_EQ(t.categories[TallyGioi].count, 4);
    EXPECT_EQ(t.categories[TallyGioi].percent, u"10.00%"_s);
    EXPECT_EQ(t.categories[TallyKha].count, 0);
    EXPECT_EQ(t.categories[TallyKha].percent, QString());
    EXPECT_EQ(t.categories[TallyDo].count, 33);
    EXPECT_EQ(t.categories[TallyDo].percent, u"82.50%"_s);
    ASSERT_EQ(t.passes.size(), 3u);
    EXPECT_EQ(t.passes[0].percent, u"100.00%"_s);
    EXPECT_EQ(t.passes[1].count, 18);
    EXPECT_EQ(t.passes[1].percent, u"45.00%"_s);
    EXPECT_EQ(t.passes[2].count, 0);
    EXPECT_EQ(t.passes[2].percent, QString());

    // 45 of 120 → 37.50%; counts far beyond 32 bits add up.
    GradeClassFigures big;
    big.subjects = {{u"A"_s, u"Toán"_s, 1}};
    ClassResultCounts many;
    many.candidates = 120;
    big.classes.push_back({u"6A"_s, u""_s, many, {pass(45)}});
    EXPECT_EQ(SumGradeClasses(big).passes[0].percent, u"37.50%"_s);
    many.candidates = 3'000'000'000;
    many.counts[TallyDo].count = 1'500'000'000;
    big.classes = {{u"6A"_s, u""_s, many, {pass(3'000'000'000)}}, {u"6B"_s, u""_s, many, {pass(0)}}};
    const GradeTotals huge = SumGradeClasses(big);
    EXPECT_EQ(huge.candidates, 6'000'000'000);
    EXPECT_EQ(huge.categories[TallyDo].percent, u"50.00%"_s);
    EXPECT_EQ(huge.passes[0].percent, u"50.00%"_s);
}

TEST(GradeClassTotals, ColumnGeometry)
{
    const double W = 15700;
    // Subject columns share W − 5400; the category columns W − 4300.
    for (const int n : {1, 3, 8}) {
        const std::vector<double> w = FitColumnsOrRefuse(W, PassRateColumns(n));
        ASSERT_EQ(w.size(), size_t(n + 4)) << n;
        EXPECT_EQ((std::vector<double>{w[0], w[1], w[2], w.back()}), (std::vector<double>{800, 2500, 900, 1200}));
        EXPECT_DOUBLE_EQ(w[3], (W - 5400) / n) << n;
        EXPECT_DOUBLE_EQ(sum(w), W) << n;
    }
    const std::vector<double> c = FitColumnsOrRefuse(W, CategoryColumns());
    ASSERT_EQ(c.size(), 8u);
    EXPECT_DOUBLE_EQ(c[3], (W - 4300) / 5);
    EXPECT_DOUBLE_EQ(sum(c), W);
    // A page that leaves the shared columns no width is refused.
    const struct
    {
        double W;
        bool passRates;
        bool fits;
    } pages[] = {{5400, true, false}, {5401, true, true}, {4300, false, false}, {4301, false, true}, {0, false, false}};
    for (const auto& p : pages)
        EXPECT_EQ(FitColumns(p.W, p.passRates ? PassRateColumns(3) : CategoryColumns()).has_value(), p.fits) << p.W;
}

// Through the grade chooser: OK draws the report of the type into the print
// window with its title and portrait layout, the print window draws it again
// from the kept choice, a failed read fails the whole report.
TEST_F(GradeClassReports, DrawnFromTheGradeChooserAndAgainByThePrintWindow)
{
    MainWindowCommands::clear();
    reports::clearRegistrations();
    RegisterStatisticsWindows();
    const struct
    {
        int type;
        ReportCode code;
        const char* title;
        int cols;
        double left, right; // cm
    } cases[] = {
        {4, ReportCode::ClassResultQuality, "CHẤT LƯỢNG THI CỦA KHỐI THỬ", 7, 3, 1.5},
        {5, ReportCode::ClassPassQuality, "XẾP LOẠI CHẤT LƯỢNG ĐỖ CỦA KHỐI THỬ", 8, 3.5, 2},
    };
    for (const auto& c : cases) {
        ReportLayoutPending = true;
        CurrentReportCode = c.code;
        frmChonKhoithi::p_ReportType = c.type;
        frmChonKhoithi* g = Forms::get<frmChonKhoithi>();
        ASSERT_TRUE(g->isLoaded);
        g->show();
        g->cboKhoithi->setCurrentIndex(g->cboKhoithi->findText(u"Khối thử"_s));
        g->cmdChon_Click();
        EXPECT_FALSE(g->isVisible()) << c.type;
        frmPrint* p = Forms::find<frmPrint>();
        ASSERT_NE(p, nullptr);
        VPDocument& doc = *p->VP;
        ASSERT_EQ(doc.tableCount(), 3) << c.type;
        EXPECT_EQ(bodyTable(doc).cols, c.cols);
        EXPECT_EQ(bodyTable(doc).rows, 9);
        EXPECT_EQ(doc.Orientation(), vp::Portrait);
        EXPECT_NEAR(doc.MarginLeft(), c.left * vp::TwipsPerCm, 1);
        EXPECT_NEAR(doc.MarginRight(), c.right * vp::TwipsPerCm, 1);
        QString text;
        for (const vp::TextItem& item : doc.page(1).texts)
            if (item.table < 0)
                text += item.text + u' ';
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
        EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);

        // A redraw (page set-up changed, export) leaves the fixed layout to
        // the first drawing and draws the same table from the kept choice.
        EXPECT_FALSE(ReportLayoutPending);
        const QStringList first = rowTexts(bodyTable(doc));
        EXPECT_TRUE(reports::redraw(c.code));
        EXPECT_EQ(rowTexts(bodyTable(doc)), first);
        Forms::unload(p);
        EXPECT_EQ(Forms::find<frmChonKhoithi>(), nullptr);
    }

    // A failed read: its message, then the report's; no document left.
    for (const auto& [type, code, method] : {std::tuple{4, ReportCode::ClassResultQuality, "PrintChatluongThiOfKhoi"},
                                             std::tuple{5, ReportCode::ClassPassQuality, "PrintChatluongKqDoKhoi"}}) {
        CurrentReportCode = code;
        frmChonKhoithi::p_ReportType = type;
        frmChonKhoithi* g = Forms::get<frmChonKhoithi>();
        g->cboKhoithi->setCurrentIndex(g->cboKhoithi->findText(u"Khối thử"_s));
        g->cmdChon_Click();
        ASSERT_EQ(Forms::find<frmPrint>()->VP->tableCount(), 3);
        YearConnection.execute(u"ALTER TABLE mDSGiaovien RENAME TO mDSGiaovienCu"_s);
        messages().expectMessage(u"Function <b>GetHomeroomTeacher<nb>"_s);
        messages().expectMessage(u"Function <b>"_s + QString::fromLatin1(method) + u"<nb>"_s);
        EXPECT_TRUE(reports::redraw(code));
        EXPECT_EQ(messages().pendingExpectations(), 0);
        EXPECT_EQ(Forms::find<frmPrint>()->VP->PageCount(), 0);
        YearConnection.execute(u"ALTER TABLE mDSGiaovienCu RENAME TO mDSGiaovien"_s);
        Forms::unload(Forms::find<frmPrint>());
    }
}
