// The exam result of a class: the table laid out from given counts (its
// geometry, spans, empty cells and percentages), the counts read over the
// hand-worked exam of two groups, the whole report in the print window, the
// class chooser drawing it and the print window drawing it again, and its
// file that cannot be written when it is printed.
#include "StatisticsQueriesFixture.h"

#include "common/MainWindowCommands.h"
#include "platform/print/VPDocument.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/ClassResultReport.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsWindows.h"
#include "statistics/frmChonLopthi.h"
#include "support/PrintToFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

QString allText(const VPDocument& doc)
{
    QStringList texts;
    for (int p = 1; p <= doc.PageCount(); ++p)
        for (const vp::TextItem& t : doc.page(p).texts)
            if (t.table < 0)
                texts.append(t.text);
    return texts.join(u' ');
}

ClassResultData sampleData(std::vector<std::vector<std::optional<double>>> marks)
{
    ClassResultData data;
    data.className = u"10A1"_s;
    data.bands = BandsFromBounds(DefaultBounds());
    const char* names[] = {"Toán", "Văn", "Sử", "Địa"};
    for (size_t i = 0; i < marks.size(); ++i) {
        data.subjects.push_back({u"S"_s + QString::number(i), QString::fromUtf8(names[i % 4]), int(i)});
        data.counts.push_back(CountMarks(data.bands, marks[i]));
    }
    return data;
}

} // namespace

TEST(ClassResultReport, TableOfBandsAndPasses)
{
    // Toán: 9, 8, 3 — Văn: no mark — Sử: 4, 0, no value (no pass) — a
    // single subject: every mark passes.
    const ClassResultData data = sampleData({{9.0, 8.0, 3.0}, {}, {4.0, 0.0, std::nullopt}});
    VPDocument doc;
    doc.StartDoc();
    const double W = 15700;
    DrawClassResultTable(doc, W, data);
    doc.EndDoc();
    ASSERT_EQ(doc.tableCount(), 1);
    const vp::TableOut& t = doc.table(0);
    EXPECT_EQ(t.cols, 7);
    EXPECT_EQ(t.rows, 7);
    EXPECT_EQ(t.border, vp::BorderAll);
    const std::vector<double> widths{1500, 2560, 2560, 2560, 2560, 2560, 1400};
    EXPECT_EQ(t.colWidths, widths);
    std::vector<double> heights(7, 350);
    heights[0] = 400;
    EXPECT_EQ(t.setHeights, heights);

    const QStringList header{u"Môn"_s,      u"8<=Điểm<=10"_s, u"6.5<=Điểm<8"_s, u"5<=Điểm<6.5"_s,
                             u"0<Điểm<5"_s, u"Điểm=0"_s,      u"Trên TBình"_s};
    // Rows 2 to 7, columns 2 to 7: counts over percentages.
    const QStringList body[6] = {
        {u"2"_s, {}, {}, u"1"_s, {}, u"2"_s},
        {u"66.7%"_s, {}, {}, u"33.3%"_s, {}, u"66.67%"_s},
        {{}, {}, {}, {}, {}, {}},
        {{}, {}, {}, {}, {}, {}},
        {{}, {}, {}, u"1"_s, u"1"_s, {}},
        {{}, {}, {}, u"50.0%"_s, u"50.0%"_s, u"0.00%"_s},
    };
    for (int c = 1; c <= 7; ++c) {
        EXPECT_EQ(t.cell(1, c).text, header[c - 1]) << c;
        EXPECT_TRUE(doc.fonts().spec(t.cell(1, c).font).bold) << c;
        for (int r = 1; r <= 7; ++r)
            EXPECT_EQ(t.cell(r, c).align, vp::AlignCenterMiddle) << r << ',' << c;
        for (int r = 2; r <= 7; ++r)
            if (c > 1) {
                EXPECT_EQ(t.cell(r, c).text, body[r - 2][c - 2]) << r << ',' << c;
            }
    }
    EXPECT_EQ(t.cell(2, 1).text, u"Toán\r\n(Dự thi: 3)"_s);
    EXPECT_EQ(t.cell(4, 1).text, u"Văn\r\n"_s);
    EXPECT_EQ(t.cell(6, 1).text, u"Sử\r\n(Dự thi: 2)\r\n(Không có điểm: 1)"_s);
    for (const int r : {2, 4, 6}) {
        EXPECT_EQ(t.cell(r, 1).rowSpan, 2) << r;
        EXPECT_TRUE(t.cell(r + 1, 1).covered) << r;
        EXPECT_TRUE(doc.fonts().spec(t.cell(r, 1).font).bold) << r;
        EXPECT_TRUE(doc.fonts().spec(t.cell(r + 1, 7).font).bold) << r;
        EXPECT_FALSE(doc.fonts().spec(t.cell(r + 1, 3).font).bold) << r;
    }

    // A single subject whose every mark passes: three rows, "100%".
    VPDocument one;
    one.StartDoc();
    DrawClassResultTable(one, W, sampleData({{5.0, 10.0}}));
    one.EndDoc();
    EXPECT_EQ(one.table(0).rows, 3);
    EXPECT_EQ(one.table(0).cell(3, 7).text, u"100%"_s);
    EXPECT_EQ(one.table(0).cell(2, 7).text, u"2"_s);
}

TEST(ClassResultReport, APageTooNarrowForTheBandsIsRefused)
{
    const struct
    {
        double W;
        bool fits;
    } cases[] = {{2900, false}, {2000, false}, {2905, true}, {9000, true}};
    for (const auto& c : cases) {
        VPDocument doc;
        doc.StartDoc();
        if (c.fits) {
            EXPECT_NO_THROW(DrawClassResultTable(doc, c.W, sampleData({{9.0}}))) << c.W;
            EXPECT_GT(doc.table(0).colWidths[1], 0) << c.W;
        } else {
            EXPECT_THROW(DrawClassResultTable(doc, c.W, sampleData({{9.0}})), PageTooNarrow) << c.W;
        }
    }
}

namespace {

class ClassResultPrint : public testsupport::StatisticsQueriesFixture
{
protected:
    void SetUp() override
    {
        StatisticsQueriesFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // P2 has a mark row of Văn without a value.
        exec(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES ('P2', 'ZV', NULL)"_s);
    }
    void TearDown() override
    {
        ResetReportState();
        mainwin::MainWindowCommands::clear();
        reports::clearRegistrations();
        CurrentReportCode = ReportCode::NoReport;
        StatisticsQueriesFixture::TearDown();
    }
};

struct SubjectFigures
{
    const char* code;
    qint64 marked, withoutMark;
    std::vector<qint64> counts;
    QStringList percents;
    qint64 pass;
    QString passPercent;
};

} // namespace

TEST_F(ClassResultPrint, FiguresOfEachClassOverTheTwoGroups)
{
    // Each candidate counts only where his own group marks the subject with
    // numbers: P4 (XB, G2) has a letter mark of Văn stored as 0, which is
    // left out; Toán (×2 in G1, ×1 in G2) is listed once.
    const struct
    {
        const char* cls;
        std::vector<SubjectFigures> subjects;
    } cases[] = {
        {"XA",
         {{"ZT", 2, 0, {1, 0, 0, 1, 0}, {u"50.0%"_s, {}, {}, u"50.0%"_s, {}}, 1, u"50.00%"_s},
          {"ZV", 1, 1, {0, 1, 0, 0, 0}, {{}, u"100.0%"_s, {}, {}, {}}, 1, u"100%"_s}}},
        {"XB",
         {{"ZT", 2, 0, {1, 1, 0, 0, 0}, {u"50.0%"_s, u"50.0%"_s, {}, {}, {}}, 2, u"100%"_s},
          {"ZV", 1, 0, {0, 1, 0, 0, 0}, {{}, u"100.0%"_s, {}, {}, {}}, 1, u"100%"_s},
          {"ZN", 1, 0, {0, 0, 1, 0, 0}, {{}, {}, u"100.0%"_s, {}, {}}, 1, u"100%"_s}}},
        {"XC",
         {{"ZT", 2, 0, {1, 0, 1, 0, 0}, {u"50.0%"_s, {}, u"50.0%"_s, {}, {}}, 2, u"100%"_s},
          // P6 was absent: his mark row without a value is counted apart.
          {"ZN", 1, 1, {1, 0, 0, 0, 0}, {u"100.0%"_s, {}, {}, {}, {}}, 1, u"100%"_s}}},
        {"XD", {}},
    };
    for (const auto& c : cases) {
        const ClassResultData d = ReadClassResult(YearConnection, QString::fromLatin1(c.cls));
        ASSERT_EQ(d.bands.size(), 5u);
        ASSERT_EQ(d.subjects.size(), c.subjects.size()) << c.cls;
        ASSERT_EQ(d.counts.size(), c.subjects.size()) << c.cls;
        for (size_t i = 0; i < c.subjects.size(); ++i) {
            const SubjectFigures& f = c.subjects[i];
            const MarkDistribution& m = d.counts[i];
            EXPECT_EQ(d.subjects[i].code, QString::fromLatin1(f.code)) << c.cls;
            EXPECT_EQ(m.marked, f.marked) << c.cls << f.code;
            EXPECT_EQ(m.withoutMark, f.withoutMark) << c.cls << f.code;
            for (size_t k = 0; k < 5; ++k) {
                EXPECT_EQ(m.bands[k].count, f.counts[k]) << c.cls << f.code << k;
                EXPECT_EQ(m.bands[k].percent, f.percents[qsizetype(k)]) << c.cls << f.code << k;
            }
            EXPECT_EQ(m.pass.count, f.pass) << c.cls << f.code;
            EXPECT_EQ(m.pass.percent, f.passPercent) << c.cls << f.code;
        }
    }

    // The school's own bands: two rows give three bands.
    exec(u"INSERT INTO rMarkRange (MaxValue, MinValue) VALUES (10, 5), (5, 0)"_s);
    const ClassResultData custom = ReadClassResult(YearConnection, u" XB "_s);
    ASSERT_EQ(custom.bands.size(), 3u);
    EXPECT_EQ(custom.counts[0].bands[0].count, 2); // Toán 8 and 7 in 5<=Điểm<=10
}

TEST_F(ClassResultPrint, TheReportInThePrintWindowAndItsFailures)
{
    frmPrint* p = Forms::get<frmPrint>();
    ReportLayoutPending = true;
    ASSERT_TRUE(PrintKetquaThiOfLop(u"XB"_s));
    const VPDocument& doc = *p->VP;
    EXPECT_EQ(doc.Orientation(), vp::Landscape);
    EXPECT_FALSE(ReportLayoutPending);
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    EXPECT_TRUE(allText(doc).contains(u"KẾT QUẢ THI CỦA LỚP XB"_s)) << allText(doc).toStdString();
    ASSERT_EQ(doc.tableCount(), 3); // heading, body, closing block
    const vp::TableOut& t = doc.table(1);
    EXPECT_EQ(t.rows, 7);
    EXPECT_EQ(t.cols, 7);
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    EXPECT_DOUBLE_EQ(t.colWidths[1], (W - 2900) / 5);
    EXPECT_EQ(t.cell(2, 1).text, u"Toán\r\n(Dự thi: 2)"_s);
    EXPECT_EQ(t.cell(4, 1).text, u"Văn\r\n(Dự thi: 1)"_s);
    EXPECT_EQ(t.cell(5, 3).text, u"100.0%"_s);
    EXPECT_EQ(t.cell(6, 1).text, u"Ngoại ngữ\r\n(Dự thi: 1)"_s);
    EXPECT_EQ(t.cell(6, 4).text, u"1"_s);
    EXPECT_EQ(doc.table(2).cell(2, 2).text, u"HIỆU TRƯỞNG"_s);

    // A failed count: its message, then the report's, and no document left.
    exec(u"DROP TABLE exmDiem"_s);
    messages().expectMessage(u"Function <b>GetQualityMarkExam<nb>"_s);
    messages().expectMessage(u"Function <b>PrintKetquaThiOfLop<nb>"_s);
    EXPECT_FALSE(PrintKetquaThiOfLop(u"XB"_s));
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(p->VP->PageCount(), 0);
}

TEST_F(ClassResultPrint, TheChooserDrawsItAndThePrintWindowDrawsItAgain)
{
    mainwin::MainWindowCommands::clear();
    reports::clearRegistrations();
    RegisterStatisticsWindows();
    CurrentReportCode = ReportCode::ClassResults;
    frmChonLopthi::p_ReportInfor = 1;
    frmChonLopthi* w = Forms::get<frmChonLopthi>();
    ASSERT_TRUE(w->isLoaded);
    w->show();
    w->cboLopthi->setCurrentIndex(w->cboLopthi->findText(u"XC"_s));
    w->cmdChon_Click();
    EXPECT_FALSE(w->isVisible());
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->VP->tableCount(), 3);
    EXPECT_EQ(p->VP->table(1).rows, 5);
    EXPECT_EQ(p->VP->table(1).cell(2, 2).text, u"1"_s); // P5's 10

    // A redraw reads the marks again for the class last chosen, not for a
    // class only selected in the list.
    exec(u"UPDATE exmDiem SET MarkValue = 3 WHERE MaHocSinh = 'P5' AND MaMon = 'ZT'"_s);
    w->cboLopthi->setCurrentIndex(w->cboLopthi->findText(u"XA"_s));
    EXPECT_TRUE(reports::redraw(ReportCode::ClassResults));
    const vp::TableOut& t = p->VP->table(1);
    EXPECT_EQ(t.cell(2, 1).text, u"Toán\r\n(Dự thi: 2)"_s);
    EXPECT_EQ(t.cell(2, 2).text, QString());
    EXPECT_EQ(t.cell(2, 5).text, u"1"_s);
    EXPECT_EQ(t.cell(3, 7).text, u"50.00%"_s);

    // Once the chooser is unloaded nothing is drawn again.
    w->close();
    EXPECT_FALSE(reports::redraw(ReportCode::ClassResults));
}

TEST_F(ClassResultPrint, APrintedFileThatCannotBeWrittenShowsTheReportsMessageWithTheReason)
{
    mainwin::MainWindowCommands::clear();
    reports::clearRegistrations();
    RegisterStatisticsWindows();
    CurrentReportCode = ReportCode::ClassResults;
    frmChonLopthi::p_ReportInfor = 1;
    frmChonLopthi* w = Forms::get<frmChonLopthi>();
    ASSERT_TRUE(w->isLoaded);
    w->show();
    w->cboLopthi->setCurrentIndex(w->cboLopthi->findText(u"XC"_s));
    w->cmdChon_Click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->VP->PageCount(), 0);

    // Printed to a file whose name is taken by a folder: the report's own
    // message under the product's name, the reason on the line beneath.
    testsupport::TempDir dir;
    const QString folder = dir.file(u"ketqua.pdf"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString message = u"Lỗi trong Function <b>PrintKetquaThiOfLop<nb>!<bo Đó&ng><ie><br>"_s;
    messages().expectMessage(message);
    testsupport::printToFile(*p, folder);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().last().title, u"Tessarin"_s);
    EXPECT_TRUE(messages().last().text.startsWith(message));
    EXPECT_GT(messages().last().text.size(), message.size()); // a reason follows
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_GT(p->VP->PageCount(), 0); // the preview keeps the report
}
