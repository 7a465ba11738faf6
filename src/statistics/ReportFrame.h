#pragma once
// The frame every statistics report is drawn in, and the geometry of the
// reports' tables.
//
// Order of drawing: the page set-up and the report's fixed page layout (once
// per print window), the printable width W (page width less the left and
// right margins), the document started, the heading (a borderless table: the
// education department and the school on the left, two fifths of W; the exam
// in bold and the school year on the right, three fifths), the title (centred,
// heading font, 12 points, bold, in capitals), the report's body, the closing
// block (the date line and "HIỆU TRƯỞNG" over the headmaster's name in the
// right half of a borderless table of five rows), the document ended, page 1
// shown and the page read-out "Tr : 1/3" written.
//
// A report window calls
//
//   StatisticsReport report;
//   report.method = u"PrintKetquaThiOfLop"_s;
//   report.title = u"Kết quả thi của lớp "_s + decodedClass + u"\r\n\r\n"_s;
//   PrintStatisticsReport(report, [&](VPDocument& doc, double W) {
//       const std::vector<double> widths = FitColumnsOrRefuse(W, BandTableColumns(nb));
//       ... tables, counts through the reads of StatisticsQueries ...
//   });
//
// and the body throws on any failure (a StatisticsError from a read or a
// count, a page too narrow from FitColumnsOrRefuse): the document is then
// discarded, so no report that looks complete is left in the preview, and the
// failed operation's message is shown, then the report method's. A report
// that reads its data before it calls PrintStatisticsReport leaves the shown
// document as it was when a read fails; it shows FailureMessages(error,
// method) itself. A headmaster that cannot be read shows the closing block's
// message and prints a note in place of the name. Tests draw on a
// VPDocument through DrawStatisticsReport, without any window.
//
// The attendance report of a class draws the print window's standard heading
// and a title of its own and keeps the page set-up as the user left it: its
// report sets failureMessage, layout = std::nullopt and heading =
// ReportHeadingStyle::Standard.
#include "common/DataFont.h"
#include "statistics/MarkBands.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace statistics {

class StatisticsError;

// The heading's data texts, decoded (printed trimmed).
struct HeadingTexts
{
    QString province;
    QString school;
    QString examName;
    QString schoolYear;
};
// From ProvinceName, SchoolName, CurrentExam.ExamName and CurrentSchoolYear.
HeadingTexts CurrentHeadingTexts();

struct ReportFonts
{
    FontSpec data;   // every table and text
    QString heading; // title and the headmaster caption (HeadingFontName of the data character set)
};
ReportFonts CurrentReportFonts();

// What the closing block prints.
struct FooterData
{
    QDate date;
    QString headmaster;  // decoded; "" when the year has no row or no name
    bool failed = false; // the name could not be read: a note is printed in its place
};
// Reads the headmaster of the school year; a failure is kept in `failed`.
FooterData ReadFooterData(const db::Connection& school, const QString& schoolYear, const QDate& today);
// "Ngày 5 tháng 3 năm 2009".
QString FooterDateLine(const QDate& date);
// Printed in place of the name when it could not be read.
QString FooterFailedNote();

void DrawStatisticsHeading(VPDocument& doc, double W, const HeadingTexts& heading, const FontSpec& dataFont);
// `title` decoded, with its line breaks; printed in capitals.
void DrawReportTitle(VPDocument& doc, const QString& title, const ReportFonts& fonts);
void DrawReportFooter(VPDocument& doc, double W, const FooterData& footer, const ReportFonts& fonts);

// ---- Column geometry -------------------------------------------------------
// A column of a fixed width in twips, or `share` parts of what the fixed
// columns leave of W.
struct ColumnSpec
{
    double twips = 0;
    double share = 0;
};
// The widths, or nothing when a column would be zero or narrower (the page
// is too narrow for the table).
std::optional<std::vector<double>> FitColumns(double W, const std::vector<ColumnSpec>& columns);
// The same, throwing PageTooNarrow.
std::vector<double> FitColumnsOrRefuse(double W, const std::vector<ColumnSpec>& columns);
struct PageTooNarrow
{
    double width = 0;
};
QString PageTooNarrowMessage();

// The tables of the reports. `bands` bands, `n` subjects.
// Mark quality of a subject: Lớp 700, Dự thi 700, each band a count (5
// parts) and a percentage (8 parts) of (W − 2700) ÷ bands, Trên TBình 500
// and 800: 2 × bands + 4 columns.
std::vector<ColumnSpec> SubjectQualityColumns(int bands);
// Result of a class and of a grade: subject 1500, bands sharing W − 2900,
// Trên TBình 1400.
std::vector<ColumnSpec> BandTableColumns(int bands);
// Attendance of a class: 550, 2300, 1000, 900, 1100, 800 and two columns
// sharing W − 6650.
std::vector<ColumnSpec> AttendanceColumns();
// Mark list of a class: 550, 1200, 700, 2300, 1050, the subjects sharing
// W − 8300, 700, 750, 1050.
std::vector<ColumnSpec> MarkListColumns(int subjects);
// Pass rates of the classes: 800, 2500, 900, the subjects sharing W − 5400,
// 1200.
std::vector<ColumnSpec> PassRateColumns(int subjects);
// Result categories of the classes: 800, 2500, 1000, five sharing W − 4300.
std::vector<ColumnSpec> CategoryColumns();

// Starts a table of `rows` rows with a column of each width; with `centred`
// every cell is centred.
void StartReportTable(VPDocument& doc, int rows, const std::vector<double>& widths, bool centred);

// The table of the results of a class or a grade: a header row ("Môn", each
// band's label, "Trên TBình"), then two rows per subject: its cell (spanning
// both), each band's count and then its share, the passes likewise. The
// first column, the header and the passes in bold. `bordered`: every cell
// framed; `repeatHeader`: the header row repeats on every page the table
// runs over.
struct BandTableRow
{
    QString subjectCell;
    const MarkDistribution* counts = nullptr;
};
void DrawBandTable(VPDocument& doc, double W, const std::vector<MarkRange>& bands,
                   const std::vector<BandTableRow>& rows, bool bordered, bool repeatHeader);

// ---- The frame -------------------------------------------------------------
// The statistics heading and the title in the title style, or the print
// window's standard heading (DrawStandardHeading) and no title: the body then
// draws its own.
enum class ReportHeadingStyle { Statistics, Standard };

struct ReportFrameData
{
    HeadingTexts heading;
    ReportFonts fonts;
    FooterData footer;
    ReportHeadingStyle headingStyle = ReportHeadingStyle::Statistics;
};

// Starts the document, draws heading, title, body(doc, W) and closing block
// and ends the document. Anything the body throws discards the document
// (KillDoc) and leaves DrawStatisticsReport.
void DrawStatisticsReport(VPDocument& doc, const ReportFrameData& frame, const QString& title,
                          const std::function<void(VPDocument&, double)>& body);

// A report's fixed page layout in the print control's coding (0 portrait,
// 1 landscape), margins in centimetres; the default is the landscape layout
// most statistics reports use.
struct ReportPageLayout
{
    quint8 orientation = 1;
    float left = 4, right = 2, top = 2, bottom = 2, header = 1.5f, footer = 1.5f;
};

struct StatisticsReport
{
    QString method;         // the print method, named in the failure message
    QString failureMessage; // the report's own failure message; "" for FunctionFailureMessage(method)
    // Applied once per print window (ReportLayoutPending); nullopt keeps the
    // page set-up as the user left it.
    std::optional<ReportPageLayout> layout = ReportPageLayout{};
    ReportHeadingStyle heading = ReportHeadingStyle::Statistics;
    QString title; // decoded, with its line breaks (statistics heading only)
};

// The messages of a failed report, in the order they are shown: the failed
// operation's (unless it is the report method itself), then the report's own
// (`reportMessage`, or FunctionFailureMessage(method) when it is empty).
QStringList FailureMessages(const StatisticsError& error, const QString& method, const QString& reportMessage = {});

// The whole report into the print window under the hourglass: page set-up,
// the fixed layout, the frame read from the shared state and today's date,
// the drawing, page 1 shown and the page read-out. False after a failure,
// whose messages it has shown: the failed operation's, then the report's
// (a page too narrow shows PageTooNarrowMessage alone). A headmaster that
// could not be read shows the closing block's message after the drawing.
bool PrintStatisticsReport(const StatisticsReport& report, const std::function<void(VPDocument&, double)>& body);

} // namespace statistics
