// The statistics report frame: the column geometry of the reports' tables,
// the heading, title and closing block drawn on a document without any
// window, a failed body leaving no document, the headmaster's read, and the
// whole report through the print window with its messages.
#include "StatisticsQueriesFixture.h"

#include "data/CurrentExam.h"
#include "data/SchoolSettings.h"
#include "platform/print/VPDocument.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/ReportFrame.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsQueries.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace statistics;

namespace {

// Joins, with single spaces, every text item on every page whose table index is below zero, so the
// title can be found apart from the heading, body and closing tables; pages are numbered from 1 up
// to PageCount().
QString pageText(const VPDocument& doc)
{
    QStringList texts;
    for (int p = 1; p <= doc.PageCount(); ++p)
        for (const vp::TextItem& t : doc.page(p).texts)
            if (t.table < 0)
                texts.append(t.text);
    return texts.join(u' ');
}

// The exam name is padded with spaces so the heading test can check that it is trimmed to "Thi học
// kỳ I"; the footer date 2009-03-05 gives the expected closing line "Ngày 5 tháng 3 năm 2009".
ReportFrameData sampleFrame()
{
    return {{u"Hà Nam"_s, u"THPT Lý Nhân"_s, u"  Thi học kỳ I  "_s, u"2026-2027"_s},
            {{u"Times New Roman"_s, 11}, u"Times New Roman"_s},
            {QDate(2009, 3, 5), u"Nguyễn Văn An"_s, false}};
}

} // namespace

// Expected widths are fixed columns plus an equal share of what is left for each band. For 5
// quality bands at 15700, the fixed 700+700+500+800 = 2700 leave 13000, so each band gets 2600,
// split 1000/1600. For 4 bands each gets 3250, split 1250/2000 in the same 5:8 ratio. At 2700
// nothing is left, so the table is refused.
TEST(ReportFrame, ColumnGeometryOfTheReports)
{
    const struct
    {
        const char* what;
        std::vector<ColumnSpec> columns;
        double W;
        std::vector<double> widths; // empty: refused
    } cases[] = {
        {"quality, 5 bands",
         SubjectQualityColumns(5),
         15700,
         {700, 700, 1000, 1600, 1000, 1600, 1000, 1600, 1000, 1600, 1000, 1600, 500, 800}},
        {"quality, 4 bands",
         SubjectQualityColumns(4),
         15700,
         {700, 700, 1250, 2000, 1250, 2000, 1250, 2000, 1250, 2000, 500, 800}},
        {"quality, page as wide as the fixed columns", SubjectQualityColumns(5), 2700, {}},
        {"quality, narrower still", SubjectQualityColumns(5), 1000, {}},
        {"quality, no band", SubjectQualityColumns(0), 15700, {700, 700, 500, 800}},
        {"band table, 5 bands", BandTableColumns(5), 12900, {1500, 2000, 2000, 2000, 2000, 2000, 1400}},
        {"band table, too narrow", BandTableColumns(5), 2900, {}},
        {"attendance", AttendanceColumns(), 10650, {550, 2300, 1000, 900, 1100, 800, 2000, 2000}},
        {"mark list, 1 subject", MarkListColumns(1), 10300, {550, 1200, 700, 2300, 1050, 2000, 700, 750, 1050}},
        {"mark list, too narrow", MarkListColumns(3), 8300, {}},
        {"pass rates, 2 subjects", PassRateColumns(2), 9400, {800, 2500, 900, 2000, 2000, 1200}},
        {"categories", CategoryColumns(), 9300, {800, 2500, 1000, 1000, 1000, 1000, 1000, 1000}},
        {"categories, too narrow", CategoryColumns(), 4299, {}},
    };
    // Each case checks both entry points: FitColumns answers with an empty optional where
    // FitColumnsOrRefuse throws PageTooNarrow. Both must agree on every refused case.
    for (const auto& c : cases) {
        const std::optional<std::vector<double>> widths = FitColumns(c.W, c.columns);
        if (c.widths.empty()) {
            EXPECT_FALSE(widths) << c.what;
            EXPECT_THROW(FitColumnsOrRefuse(c.W, c.columns), PageTooNarrow) << c.what;
            continue;
        }
        ASSERT_TRUE(widths) << c.what;
        ASSERT_EQ(widths->size(), c.widths.size()) << c.what;
        // Widths are compared within 1e-9 because the shares are computed in floating point.
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_NEAR((*widths)[i], c.widths[i], 1e-9) << c.what << " column " << i + 1;
    }
}

// A failed count yields its own function's message first, then the report's. A report's own
// failure message replaces the report's generic line. An error raised by the report's method
// itself, or by no named function, gives the report's line only once.
TEST(ReportFrame, FailureMessagesInTheirOrder)
{
    const QString count = u"Lỗi trong Function <b>GetQualityMarkExam<nb>!<bo Đó&ng><ie>"_s;
    const QString report = u"Lỗi trong Function <b>PrintBcaoCluongDiemMon<nb>!<bo Đó&ng><ie>"_s;
    const QString own = u"Lỗi khi in thống kê tình trạng thi theo lớp <b><bo Đó&ng><nb><ix>"_s;
    const StatisticsError failedCount(u"GetQualityMarkExam"_s, u"no table"_s);
    EXPECT_EQ(FailureMessages(failedCount, u"PrintBcaoCluongDiemMon"_s), (QStringList{count, report}));
    EXPECT_EQ(FailureMessages(failedCount, u"TinhtrangthiLop"_s, own),
              (QStringList{FunctionFailureMessage(u"GetQualityMarkExam"_s), own}));
    EXPECT_EQ(FailureMessages(StatisticsError(u"PrintBcaoCluongDiemMon"_s, u"x"_s), u"PrintBcaoCluongDiemMon"_s),
              QStringList{report});
    EXPECT_EQ(FailureMessages(StatisticsError(QString(), u"x"_s), u"PrintBcaoCluongDiemMon"_s), QStringList{report});
}

// The day and month are written without leading zeros.
TEST(ReportFrame, DateLines)
{
    EXPECT_EQ(FooterDateLine(QDate(2009, 3, 5)), u"Ngày 5 tháng 3 năm 2009"_s);
    EXPECT_EQ(FooterDateLine(QDate(2026, 12, 15)), u"Ngày 15 tháng 12 năm 2026"_s);
}

// The frame is drawn in both orientations. Each time, the body callback must receive the full text
// width, and the finished document must hold exactly three tables: heading, body and closing
// block.
TEST(ReportFrame, HeadingTitleBodyAndClosingBlock)
{
    for (const int orientation : {vp::Portrait, vp::Landscape}) {
        VPDocument doc;
        doc.setOrientation(orientation);
        doc.setMarginLeft(1440);
        doc.setMarginRight(720);
        // The text width is the page width less both margins: 1440 + 720 = 2160.
        const double W = doc.PageWidth() - 2160;
        double bodyW = 0;
        DrawStatisticsReport(doc, sampleFrame(), u"Chất lượng môn Toán Khối 6\r\n\r\n"_s, [&](VPDocument& d, double w) {
            bodyW = w;
            d.StartTable();
            d.setTableCell(vp::TableRows, QVariant(3));
            d.setTableCell(vp::TableCols, QVariant(2));
            d.setTableCell(vp::CellText, 1, 1, QVariant(u"Lớp"_s));
            d.EndTable();
        });
        // DrawStatisticsReport closes the document itself, and everything fits on a single page.
        EXPECT_FALSE(doc.IsDocOpen());
        EXPECT_EQ(doc.PageCount(), 1);
        EXPECT_DOUBLE_EQ(bodyW, W);
        ASSERT_EQ(doc.tableCount(), 3);

        const vp::TableOut& heading = doc.table(0);
        EXPECT_EQ(heading.border, vp::BorderNone);
        ASSERT_EQ(heading.colWidths.size(), 2u);
        // The heading splits the width 2:5 for the school side and 3:5 for the exam side. The
        // department line is prefixed "Sở GD & ĐT", and the school year is prefixed "Năm học:".
        EXPECT_DOUBLE_EQ(heading.colWidths[0], W * 2 / 5);
        EXPECT_DOUBLE_EQ(heading.colWidths[1], W * 3 / 5);
        EXPECT_EQ(heading.cell(1, 1).text, u"Sở GD & ĐT Hà Nam"_s);
        EXPECT_EQ(heading.cell(2, 1).text, u"THPT Lý Nhân"_s);
        EXPECT_EQ(heading.cell(1, 2).text, u"Thi học kỳ I"_s);
        EXPECT_TRUE(doc.fonts().spec(heading.cell(1, 2).font).bold);
        EXPECT_FALSE(doc.fonts().spec(heading.cell(2, 2).font).bold);
        EXPECT_EQ(heading.cell(2, 2).text, u"Năm học: 2026-2027"_s);
        EXPECT_EQ(heading.cell(1, 1).align, vp::AlignCenterMiddle);

        // The title is drawn in upper case outside any table.
        EXPECT_TRUE(pageText(doc).contains(u"CHẤT LƯỢNG MÔN TOÁN KHỐI 6"_s)) << pageText(doc).toStdString();
        EXPECT_EQ(doc.table(1).border, vp::BorderAll);

        const vp::TableOut& footer = doc.table(2);
        // The closing block has five rows, each 350 high, split into two equal columns with the
        // left column empty. The headmaster's name uses its own font, ".VnAristote" at 15 points
        // and not bold, rather than the frame's font.
        EXPECT_EQ(footer.rows, 5);
        EXPECT_EQ(footer.border, vp::BorderNone);
        EXPECT_DOUBLE_EQ(footer.colWidths[0], W / 2);
        EXPECT_DOUBLE_EQ(footer.colWidths[1], W / 2);
        EXPECT_EQ(footer.setHeights, std::vector<double>(5, 350));
        EXPECT_EQ(footer.cell(1, 1).text, QString());
        EXPECT_EQ(footer.cell(1, 2).text, u"Ngày 5 tháng 3 năm 2009"_s);
        EXPECT_TRUE(doc.fonts().spec(footer.cell(1, 2).font).italic);
        EXPECT_EQ(footer.cell(2, 2).text, u"HIỆU TRƯỞNG"_s);
        EXPECT_TRUE(doc.fonts().spec(footer.cell(2, 2).font).bold);
        EXPECT_EQ(footer.cell(5, 2).text, u"Nguyễn Văn An"_s);
        const vp::FontSpec& name = doc.fonts().spec(footer.cell(5, 2).font);
        EXPECT_EQ(name.name, u".VnAristote"_s);
        EXPECT_EQ(name.size, 15.0);
        EXPECT_FALSE(name.bold);
    }
}

// Each case throws from inside the body while a table is still open. Either exception type must
// leave the document closed, with no pages and no tables.
TEST(ReportFrame, FailuresLeaveNoDocumentAndAFailedFooterSaysSo)
{
    const struct
    {
        const char* what;
        std::function<void()> fail;
    } cases[] = {
        {"a failed count", [] { throw StatisticsError(u"GetQualityMarkExam"_s, u"no table"_s); }},
        {"a page too narrow", [] { FitColumnsOrRefuse(2000, SubjectQualityColumns(5)); }},
    };
    for (const auto& c : cases) {
        VPDocument doc;
        bool threw = false;
        try {
            DrawStatisticsReport(doc, sampleFrame(), u"Tiêu đề"_s, [&](VPDocument& d, double) {
                d.StartTable();
                d.setTableCell(vp::TableRows, QVariant(2));
                d.setTableCell(vp::TableCols, QVariant(2));
                c.fail();
            });
        } catch (...) {
            threw = true;
        }
        EXPECT_TRUE(threw) << c.what;
        EXPECT_FALSE(doc.IsDocOpen()) << c.what;
        EXPECT_EQ(doc.PageCount(), 0) << c.what;
        EXPECT_EQ(doc.tableCount(), 0) << c.what;
    }

    // With the footer marked failed, the frame is drawn with an empty body. The name cell carries
    // FooterFailedNote(), while the date line is still written.
    VPDocument doc;
    ReportFrameData frame = sampleFrame();
    frame.footer.failed = true;
    DrawStatisticsReport(doc, frame, u"Tiêu đề"_s, {});
    const vp::TableOut& footer = doc.table(doc.tableCount() - 1);
    EXPECT_EQ(footer.cell(5, 2).text, FooterFailedNote());
    EXPECT_EQ(footer.cell(1, 2).text, u"Ngày 5 tháng 3 năm 2009"_s);
}

namespace {

// Resets the shared report state, such as ReportLayoutPending which the print tests set, before
// the base fixture tears down.
class ReportFramePrint : public testsupport::StatisticsQueriesFixture
{
protected:
    void TearDown() override
    {
        ResetReportState();
        StatisticsQueriesFixture::TearDown();
    }
};

} // namespace

// The school year is matched after trimming, and so is the stored name. A NULL headmaster, or a
// year with no row, gives an empty name and is not a failure. Only an unreadable table sets
// failed. The given date is passed through unchanged in every case.
TEST_F(ReportFramePrint, HeadmasterOfTheSchoolYear)
{
    SchoolConnection.execute(u"INSERT INTO mNienkhoa (Nienkhoa, Hieutruong) VALUES ('2090-2091', ' Trần Bình '), "
                             u"('2091-2092', NULL)"_s);
    const QDate today(2026, 12, 15);
    const struct
    {
        const char* year;
        const char* name;
    } cases[] = {{" 2090-2091 ", "Trần Bình"}, {"2091-2092", ""}, {"1990-1991", ""}};
    for (const auto& c : cases) {
        const FooterData f = ReadFooterData(SchoolConnection, QString::fromLatin1(c.year), today);
        EXPECT_FALSE(f.failed) << c.year;
        EXPECT_EQ(f.headmaster, QString::fromUtf8(c.name)) << c.year;
        EXPECT_EQ(f.date, today);
    }
    SchoolConnection.execute(u"DROP TABLE mNienkhoa"_s);
    EXPECT_TRUE(ReadFooterData(SchoolConnection, u"2090-2091"_s, today).failed);
}

// PrintStatisticsReport returns whether the report was drawn. On failure the shown messages are
// checked against the queued expectations, and the print window is left with no pages.
TEST_F(ReportFramePrint, ReportsThroughThePrintWindow)
{
    StatisticsReport quality;
    quality.method = u"PrintBcaoCluongDiemMon"_s;
    quality.title = u"Chất lượng"_s;
    StatisticsReport classResult;
    classResult.method = u"PrintKetquaThiOfLop"_s;
    classResult.title = u"Kết quả"_s;

    frmPrint* p = Forms::get<frmPrint>();
    // A pending layout is applied by a report that has one: the quality report turns the page to
    // landscape and clears the flag.
    ReportLayoutPending = true;
    EXPECT_TRUE(PrintStatisticsReport(quality, [](VPDocument& d, double W) {
        const std::vector<double> widths = FitColumnsOrRefuse(W, SubjectQualityColumns(5));
        d.StartTable();
        d.setTableCell(vp::TableRows, QVariant(1));
        d.setTableCell(vp::TableCols, QVariant(int(widths.size())));
        d.EndTable();
    }));
    EXPECT_FALSE(ReportLayoutPending);
    EXPECT_EQ(p->VP->Orientation(), vp::Landscape);
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    // Table 1 is the body; five quality bands give 14 columns.
    EXPECT_EQ(p->VP->table(1).cols, 14);

    // A failed count: its message, then the report's; nothing left drawn.
    messages().expectMessage(u"Function <b>GetQualityMarkExam<nb>"_s);
    messages().expectMessage(u"Function <b>PrintBcaoCluongDiemMon<nb>"_s);
    // The first read succeeds. After exmDiem is dropped, the second read throws, so the count's
    // message and then the report's are shown.
    EXPECT_FALSE(PrintStatisticsReport(quality, [](VPDocument&, double) {
        ReadSubjectMarks(YearConnection, u"ZT"_s);
        YearConnection.execute(u"DROP TABLE exmDiem"_s);
        ReadSubjectMarks(YearConnection, u"ZT"_s);
    }));
    EXPECT_EQ(p->VP->PageCount(), 0);

    // A page too narrow for the table is refused with its message.
    messages().expectMessage(u"Trang in quá hẹp"_s);
    EXPECT_FALSE(PrintStatisticsReport(classResult, [](VPDocument&, double W) {
        // A fixed column of 30000 is wider than any text width the page can give, so the table is
        // always refused.
        FitColumnsOrRefuse(W, {{30000, 0}, {0, 1}});
    }));
    EXPECT_EQ(p->VP->PageCount(), 0);

    // The attendance report's frame: the standard heading, the page set-up
    // left as it was, and its own failure message.
    ReportLayoutPending = true;
    StatisticsReport attendance;
    attendance.method = u"TinhtrangthiLop"_s;
    attendance.failureMessage = u"Lỗi khi in thống kê tình trạng thi theo lớp <b><bo Đó&ng><nb><ix>"_s;
    // With no layout, the page set-up is left alone and ReportLayoutPending stays set. The
    // standard heading writes the school year in upper case in cell (2, 2).
    attendance.layout = std::nullopt;
    attendance.heading = ReportHeadingStyle::Standard;
    EXPECT_TRUE(PrintStatisticsReport(attendance, {}));
    EXPECT_TRUE(ReportLayoutPending);
    ASSERT_EQ(p->VP->tableCount(), 2);
    EXPECT_TRUE(p->VP->table(0).cell(2, 2).text.startsWith(u"NĂM HỌC"_s));
    messages().expectMessage(u"tình trạng thi theo lớp"_s);
    // The error comes from the report's own method, so only its own failure message is expected.
    EXPECT_FALSE(PrintStatisticsReport(
        attendance, [](VPDocument&, double) { throw StatisticsError(u"TinhtrangthiLop"_s, u"no table"_s); }));
    EXPECT_EQ(messages().pendingExpectations(), 0);

    // A headmaster that cannot be read: the report is drawn with the note,
    // and the closing block's message is shown.
    SchoolConnection.execute(u"DROP TABLE mNienkhoa"_s);
    messages().expectMessage(u"Function <b>FooterReportExam<nb>"_s);
    EXPECT_TRUE(PrintStatisticsReport(quality, {}));
    EXPECT_EQ(p->VP->table(p->VP->tableCount() - 1).cell(5, 2).text, FooterFailedNote());
    EXPECT_EQ(messages().pendingExpectations(), 0);
}
