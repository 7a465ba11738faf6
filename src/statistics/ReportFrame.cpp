/*
 * Draws the frame shared by the statistics reports into a VPDocument, namely a heading, a title,
 * the report's own body and a closing block with the date and the headmaster, and runs a whole
 * printout through printrun. Column widths come from ColumnSpec lists: fixed widths first, then
 * the rest of the printable width split by shares, with PageTooNarrow thrown when a column ends up
 * without width. PrintStatisticsReport fills a ReportFrameData in the run's prepare step, applying
 * the page layout and reading the headings, fonts and footer, draws it through drawFrame, sorts
 * failures into messages and shows those messages only after the hourglass is gone.
 */
#include "statistics/ReportFrame.h"

#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/PageLayout.h"
#include "print/PrintRun.h"
#include "print/ReportHeading.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "statistics/StatisticsError.h"
#include "statistics/StatisticsQueries.h"

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

QString decoded(const QString& stored)
{
    // Stored names are in DataCharset and must be decoded before they are drawn.
    return VietTextHelper::decode(stored, DataCharset);
}

QString upper(const QString& text)
{
    return VietTextHelper::ToUpper(text, VietTextHelper::Unicode);
}

// The name is always set; a size of 0 or less leaves the document's current size.
void useDataFont(VPDocument& doc, const FontSpec& font)
{
    doc.setFontName(font.name);
    if (font.size > 0)
        doc.setFontSize(font.size);
}

} // namespace

HeadingTexts CurrentHeadingTexts()
{
    // Province, school and exam names are decoded from the data character set; the school year is
    // used as it is.
    return {decoded(ProvinceName), decoded(SchoolName), decoded(CurrentExam.ExamName), CurrentSchoolYear};
}

ReportFonts CurrentReportFonts()
{
    return {DataFont, HeadingFontName(DataCharset)};
}

// Only StatisticsError is caught; it leaves the name empty and sets failed, which the footer shows
// as a note and PrintStatisticsReport reports after a successful print. Any other exception passes
// to the caller.
FooterData ReadFooterData(const db::Connection& school, const QString& schoolYear, const QDate& today)
{
    FooterData footer;
    footer.date = today;
    try {
        footer.headmaster = decoded(ReadHeadmaster(school, schoolYear)).trimmed();
    } catch (const StatisticsError&) {
        footer.failed = true;
    }
    return footer;
}

QString FooterDateLine(const QDate& date)
{
    // Day, month and year are written without zero padding.
    return u"Ngày "_s + QString::number(date.day()) + u" tháng "_s + QString::number(date.month()) + u" năm "_s
        + QString::number(date.year());
}

QString FooterFailedNote()
{
    return u"(Không đọc được tên Hiệu trưởng)"_s;
}

// A borderless 2×2 table splits W as 2/5 and 3/5, e.g. 3600 and 5400 twips of 9000. The left
// column holds the province with its prefix and the school; the right one holds the exam name in
// bold and the school year. The data font is applied only when it has a name or a size.
void DrawStatisticsHeading(VPDocument& doc, double W, const HeadingTexts& heading, const FontSpec& dataFont)
{
    doc.setTableBorder(vp::BorderNone);
    doc.StartTable();
    doc.setTableCell(vp::TableRows, QVariant(2));
    doc.setTableCell(vp::TableCols, QVariant(2));
    doc.setTableCell(vp::ColWidth, 0, 1, QVariant(W * 2 / 5));
    doc.setTableCell(vp::ColWidth, 0, 2, QVariant(W * 3 / 5));
    if (!dataFont.name.isEmpty())
        doc.setTableCell(vp::CellFontName, 1, 1, 2, 2, QVariant(dataFont.name));
    if (dataFont.size > 0)
        doc.setTableCell(vp::CellFontSize, 1, 1, 2, 2, QVariant(double(dataFont.size)));
    doc.setTableCell(vp::CellAlign, 1, 1, 2, 2, QVariant(int(vp::AlignCenterMiddle)));
    doc.setTableCell(vp::CellText, 1, 1, QVariant(u"Sở GD & ĐT "_s + heading.province.trimmed()));
    doc.setTableCell(vp::CellText, 2, 1, QVariant(heading.school.trimmed()));
    doc.setTableCell(vp::CellText, 1, 2, QVariant(heading.examName.trimmed()));
    doc.setTableCell(vp::CellFontBold, 1, 2, QVariant(true));
    doc.setTableCell(vp::CellText, 2, 2, QVariant(u"Năm học: "_s + heading.schoolYear.trimmed()));
    doc.EndTable();
    // Ends the line after the table so the title starts below it.
    doc.Text(u"\r\n"_s);
}

// The title is uppercased in the heading font, 12 points and bold; afterwards the data font and
// normal weight are set again for the body.
void DrawReportTitle(VPDocument& doc, const QString& title, const ReportFonts& fonts)
{
    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.setFontName(fonts.heading);
    doc.setFontSize(12);
    doc.setFontBold(true);
    doc.Text(upper(title));
    useDataFont(doc, fonts.data);
    doc.setFontBold(false);
}

// A borderless 5×2 table in two halves of W, with only the right column filled: the italic date
// line in row 1, the uppercased title in the heading font in row 2, rows 3 and 4 empty, and in row
// 5 either the headmaster's name or the note saying it could not be read.
void DrawReportFooter(VPDocument& doc, double W, const FooterData& footer, const ReportFonts& fonts)
{
    useDataFont(doc, fonts.data);
    doc.Text(u"\r\n\r\n"_s);
    doc.setTableBorder(vp::BorderNone);
    doc.StartTable();
    doc.setTableCell(vp::TableRows, QVariant(5));
    doc.setTableCell(vp::TableCols, QVariant(2));
    doc.setTableCell(vp::RowHeight, 0, 0, QVariant(350.0));
    doc.setTableCell(vp::ColWidth, 0, 1, QVariant(W / 2));
    doc.setTableCell(vp::ColWidth, 0, 2, QVariant(W / 2));
    doc.setTableCell(vp::CellAlign, 1, 1, 5, 2, QVariant(int(vp::AlignCenterMiddle)));
    doc.setTableCell(vp::CellFontBold, 1, 1, 5, 2, QVariant(true));
    doc.setTableCell(vp::CellText, 1, 2, QVariant(FooterDateLine(footer.date)));
    doc.setTableCell(vp::CellFontItalic, 1, 2, QVariant(true));
    doc.setTableCell(vp::CellText, 2, 2, QVariant(upper(u"Hiệu trưởng"_s)));
    if (!fonts.heading.isEmpty())
        doc.setTableCell(vp::CellFontName, 2, 2, QVariant(fonts.heading));
    // Without a data font size the document's current size is used, and the name cell is 4 points
    // larger.
    const double size = fonts.data.size > 0 ? fonts.data.size : doc.FontSize();
    doc.setTableCell(vp::CellFontSize, 2, 2, QVariant(size));
    if (footer.failed) {
        doc.setTableCell(vp::CellText, 5, 2, QVariant(FooterFailedNote()));
        doc.setTableCell(vp::CellFontBold, 5, 2, QVariant(false));
        doc.setTableCell(vp::CellFontItalic, 5, 2, QVariant(true));
    } else {
        doc.setTableCell(vp::CellText, 5, 2, QVariant(footer.headmaster.trimmed()));
        doc.setTableCell(vp::CellFontName, 5, 2, QVariant(u".VnAristote"_s));
        doc.setTableCell(vp::CellFontSize, 5, 2, QVariant(size + 4));
        doc.setTableCell(vp::CellFontBold, 5, 2, QVariant(false));
    }
    doc.EndTable();
}

// Every column's twips count as fixed, even for a column with a share, which then takes only its
// part of the rest. With W 9000 and BandTableColumns(4), 1500 + 1400 leave 6100, so each band gets
// 1525. Any width that is not above 0, including a fixed 0, or a share when the rest is 0 or less,
// gives nullopt; an empty list gives an empty list.
std::optional<std::vector<double>> FitColumns(double W, const std::vector<ColumnSpec>& columns)
{
    double fixed = 0;
    double shares = 0;
    for (const ColumnSpec& c : columns) {
        fixed += c.twips;
        shares += c.share;
    }
    const double rest = W - fixed;
    std::vector<double> widths;
    widths.reserve(columns.size());
    for (const ColumnSpec& c : columns) {
        const double w = c.share > 0 ? rest * c.share / shares : c.twips;
        if (!(w > 0))
            return std::nullopt;
        widths.push_back(w);
    }
    return widths;
}

std::vector<double> FitColumnsOrRefuse(double W, const std::vector<ColumnSpec>& columns)
{
    std::optional<std::vector<double>> widths = FitColumns(W, columns);
    // PageTooNarrow carries W; PrintStatisticsReport turns it into PageTooNarrowMessage.
    if (!widths)
        throw PageTooNarrow{W};
    return *widths;
}

void StartReportTable(VPDocument& doc, int rows, const std::vector<double>& widths, bool centred)
{
    // Cells are counted from 1, and row 0 addresses a whole column for its width; when centred,
    // every cell is aligned.
    const int cols = int(widths.size());
    doc.StartTable();
    doc.setTableCell(vp::TableRows, QVariant(rows));
    doc.setTableCell(vp::TableCols, QVariant(cols));
    for (int c = 1; c <= cols; ++c)
        doc.setTableCell(vp::ColWidth, 0, c, QVariant(widths[size_t(c - 1)]));
    if (centred)
        doc.setTableCell(vp::CellAlign, 1, 1, rows, cols, QVariant(int(vp::AlignCenterMiddle)));
}

// Columns are the subject, one per band and the pass count; each row takes two table rows, counts
// above percentages, with the subject cell spanning both. Three rows and four bands give a 7×6
// table. The border is set only when bordered, otherwise the current border stays. Each row's
// counts pointer must point to a distribution.
void DrawBandTable(VPDocument& doc, double W, const std::vector<MarkRange>& bands,
                   const std::vector<BandTableRow>& rows, bool bordered, bool repeatHeader)
{
    const int nb = int(bands.size());
    const std::vector<double> widths = FitColumnsOrRefuse(W, BandTableColumns(nb));
    const int cols = nb + 2;
    const int tableRows = 1 + 2 * int(rows.size());

    if (bordered)
        doc.setTableBorder(vp::BorderAll);
    StartReportTable(doc, tableRows, widths, true);
    doc.setTableCell(vp::RowHeight, 0, 0, QVariant(350.0));
    doc.setTableCell(vp::RowHeight, 1, 0, QVariant(400.0));
    if (repeatHeader)
        doc.setTableCell(vp::RowIsHeader, 1, 0, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, 1, 1, cols, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, 1, tableRows, 1, QVariant(true));
    doc.setTableCell(vp::CellFontBold, 1, cols, tableRows, cols, QVariant(true));

    doc.setTableCell(vp::CellText, 1, 1, QVariant(u"Môn"_s));
    for (int k = 0; k < nb; ++k)
        doc.setTableCell(vp::CellText, 1, 2 + k, QVariant(bands[size_t(k)].label.trimmed()));
    doc.setTableCell(vp::CellText, 1, cols, QVariant(u"Trên TBình"_s));

    // A zero count leaves its cell empty, matching the empty percent text MarkDistribution gives
    // for it.
    const auto countText = [](qint64 count) { return count > 0 ? QString::number(count) : QString(); };
    for (size_t i = 0; i < rows.size(); ++i) {
        const MarkDistribution& d = *rows[i].counts;
        const int r = 2 + 2 * int(i);
        doc.setTableCell(vp::CellText, r, 1, QVariant(rows[i].subjectCell));
        doc.setTableCell(vp::RowSpan, r, 1, QVariant(2));
        // A distribution with fewer bands than the table leaves the remaining cells empty.
        for (int k = 0; k < nb && size_t(k) < d.bands.size(); ++k) {
            doc.setTableCell(vp::CellText, r, 2 + k, QVariant(countText(d.bands[size_t(k)].count)));
            doc.setTableCell(vp::CellText, r + 1, 2 + k, QVariant(d.bands[size_t(k)].percent));
        }
        doc.setTableCell(vp::CellText, r, cols, QVariant(countText(d.pass.count)));
        doc.setTableCell(vp::CellText, r + 1, cols, QVariant(d.pass.percent));
    }
    doc.EndTable();
}

QString PageTooNarrowMessage()
{
    return u"<b>Trang in quá hẹp<nb>, không đủ chỗ cho các cột của báo cáo.<br>"
           u"Hãy chọn khổ giấy rộng hơn, hướng giấy ngang hoặc lề nhỏ hơn trong phần đặt trang in."
           u"<bo Đó&ng><ix>"_s;
}

std::vector<ColumnSpec> SubjectQualityColumns(int bands)
{
    // Each band gets a pair of share columns, 5 and 8; with two bands the shares total 26, so each
    // pair takes 5/26 and 8/26 of the rest.
    std::vector<ColumnSpec> c{{700, 0}, {700, 0}};
    for (int k = 0; k < bands; ++k) {
        c.push_back({0, 5});
        c.push_back({0, 8});
    }
    c.push_back({500, 0});
    c.push_back({800, 0});
    return c;
}

std::vector<ColumnSpec> BandTableColumns(int bands)
{
    std::vector<ColumnSpec> c{{1500, 0}};
    // A negative band count gives no band column.
    c.insert(c.end(), size_t(std::max(bands, 0)), ColumnSpec{0, 1});
    c.push_back({1400, 0});
    return c;
}

std::vector<ColumnSpec> AttendanceColumns()
{
    // The share-1 columns split whatever the fixed ones leave, equally.
    return {{550, 0}, {2300, 0}, {1000, 0}, {900, 0}, {1100, 0}, {800, 0}, {0, 1}, {0, 1}};
}

std::vector<ColumnSpec> MarkListColumns(int subjects)
{
    std::vector<ColumnSpec> c{{550, 0}, {1200, 0}, {700, 0}, {2300, 0}, {1050, 0}};
    c.insert(c.end(), size_t(std::max(subjects, 0)), ColumnSpec{0, 1});
    c.insert(c.end(), {{700, 0}, {750, 0}, {1050, 0}});
    return c;
}

std::vector<ColumnSpec> PassRateColumns(int subjects)
{
    std::vector<ColumnSpec> c{{800, 0}, {2500, 0}, {900, 0}};
    c.insert(c.end(), size_t(std::max(subjects, 0)), ColumnSpec{0, 1});
    c.push_back({1200, 0});
    return c;
}

std::vector<ColumnSpec> CategoryColumns()
{
    return {{800, 0}, {2500, 0}, {1000, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 1}, {0, 1}};
}

namespace {

// The frame's content in the started document: heading, title, body and the
// closing block.
void drawFrame(VPDocument& doc, const ReportFrameData& frame, const QString& title,
               const std::function<void(VPDocument&, double)>& body)
{
    // The printable width between the margins, handed to every part of the frame and to the body.
    const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
    // The title is drawn only with the statistics heading; the standard heading draws none here.
    if (frame.headingStyle == ReportHeadingStyle::Standard) {
        DrawStandardHeading(doc);
    } else {
        DrawStatisticsHeading(doc, W, frame.heading, frame.fonts.data);
        DrawReportTitle(doc, title, frame.fonts);
    }
    // Reset before the body so its tables are bordered unless it changes the border.
    doc.setTableBorder(vp::BorderAll);
    if (body)
        body(doc, W);
    // A table the body left open is closed so the footer table does not start inside it.
    if (doc.IsTableOpen())
        doc.EndTable();
    DrawReportFooter(doc, W, frame.footer, frame.fonts);
}

} // namespace

void DrawStatisticsReport(VPDocument& doc, const ReportFrameData& frame, const QString& title,
                          const std::function<void(VPDocument&, double)>& body)
{
    // printrun::DrawDocument runs the drawing of the frame on the given document.
    printrun::DrawDocument(doc, [&] { drawFrame(doc, frame, title, body); });
}

QStringList FailureMessages(const StatisticsError& error, const QString& method, const QString& reportMessage)
{
    // When the error names a routine other than the report's method, that routine's failure
    // message comes first, followed by the report's own message or the method's generic one; for
    // instance an error from "EstablishMarkRange" gives two messages.
    QStringList messages;
    if (!error.operation.isEmpty() && error.operation != method)
        messages.append(FunctionFailureMessage(error.operation));
    messages.append(reportMessage.isEmpty() ? FunctionFailureMessage(method) : reportMessage);
    return messages;
}

bool PrintStatisticsReport(const StatisticsReport& report, const std::function<void(VPDocument&, double)>& body)
{
    // Messages are only collected inside the hourglass block and shown after it closes.
    std::vector<QString> messages;
    const QString failure
        = report.failureMessage.isEmpty() ? FunctionFailureMessage(report.method) : report.failureMessage;
    bool ok = false;
    {
        const HourglassCursor hourglass;
        ReportFrameData frame;
        printrun::PrintRun run;
        run.readout = printrun::Readout::Spaced;
        run.prepare = [&](frmPrint& p) {
            if (const std::optional<ReportPageLayout>& l = report.layout)
                SetReportPageLayout(ReportLayoutPending, *p.VP, l->orientation, l->left, l->right, l->top, l->bottom,
                                    l->header, l->footer);
            // The frame is read again on every prepare, so each printout takes the current names
            // and a fresh headmaster read.
            frame = ReportFrameData{CurrentHeadingTexts(), CurrentReportFonts(),
                                    ReadFooterData(SchoolConnection, CurrentSchoolYear, QDate::currentDate())};
            frame.headingStyle = report.heading;
        };
        // The messages are shown once the hourglass is gone.
        run.failed = [&] {
            try {
                // Rethrows the exception being handled, so this handler only works when printrun
                // calls it from inside a catch.
                throw;
            } catch (const PageTooNarrow&) {
                messages.push_back(PageTooNarrowMessage());
            } catch (const StatisticsError& e) {
                const QStringList failed = FailureMessages(e, report.method, report.failureMessage);
                messages.insert(messages.end(), failed.begin(), failed.end());
            } catch (...) {
                // Anything other than the two known errors is captured and answered with the
                // report's failure message.
                CaptureError();
                messages.push_back(failure);
            }
        };
        // The print window's own failures (a file of the printout that
        // cannot be written) show the report's message with the reason.
        run.keptFailed = printrun::MessageFailure(failure);
        // The frame is captured by reference, so drawing uses what prepare last filled in.
        ok = printrun::Print(run, [&](frmPrint& p) { drawFrame(*p.VP, frame, report.title, body); });
        // An unread headmaster name does not fail the print; it adds one more message after a
        // successful one.
        if (ok && frame.footer.failed)
            messages.push_back(FunctionFailureMessage(u"FooterReportExam"_s));
    }
    for (const QString& m : messages)
        ShowMessage(ProductTitle(), m);
    return ok;
}

} // namespace statistics
