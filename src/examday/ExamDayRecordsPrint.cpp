/*
 * Prints one room's exam-day records through the print window and keeps what it needs to print
 * them again. PrintExamDayRecords stores the window and its reader in one static LastRecords, so
 * the redraw registered under ReportCode::ExamDayRecords can run the same reader against the
 * window's current grid. ReadExamDayRecordsGrid turns grid cells into printed texts, and
 * DrawExamDayRecords lays out the heading, title lines and table on the VPDocument.
 */
#include "examday/ExamDayRecordsPrint.h"

#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportHeading.h"
#include "print/ReportRegistry.h"
#include "print/frmPrint.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace examdayprint {

namespace {

constexpr double TitleFontSize = 12;
constexpr int NameColumn = 2; // printed column of the names: left-aligned

const QString PrintFailure = u"Lỗi trong Function <b>PrintTTChiTietThi<nb>!<bo Đồ&ng ý><ie>"_s;

QString upper(const QString& text)
{
    return VietTextHelper::ToUpper(text, VietTextHelper::Unicode);
}

// What the print window draws again under code 4.
struct LastRecords
{
    std::function<ExamDayRecordsList()> read;
    QPointer<QWidget> window;

    // All three conditions must hold: a reader is set, the QPointer has not been cleared by the
    // window's destruction, and the window still counts as loaded.
    bool available() const { return read && window && Forms::isLoaded(window); }
};

LastRecords& last()
{
    // This is a single shared slot, and every print replaces it, so only the window that printed
    // last can be redrawn.
    static LastRecords records;
    return records;
}

} // namespace

QString PrintedBirthDate(const QString& shown)
{
    return ShownDateOfText(shown);
}

ExamDayRecordsList ReadExamDayRecordsGrid(const grid::FlexGrid& grid)
{
    ExamDayRecordsList list;
    const int cols = grid.Cols();
    for (int c = 0; c < cols; ++c) {
        list.gridWidths.push_back(grid.ColWidth(c));
        list.captions << grid.TextMatrix(0, c);
    }
    // Row 0 was read as the captions above, so candidate rows start at 1, and every row keeps one
    // text per column.
    for (int r = 1; r < grid.Rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c) {
            // The attendance column prints its check state rather than its text; any state other
            // than Checked prints "Không".
            if (c == AttendanceColumn)
                cells << (grid.CellChecked(r, c) == grid::Checked ? u"Có"_s : u"Không"_s);
            else if (c == BirthDateColumn)
                cells << PrintedBirthDate(grid.TextDisplay(r, c));
            else
                cells << grid.TextDisplay(r, c);
        }
        list.rows.push_back(cells);
    }
    return list;
}

void DrawExamDayRecords(VPDocument& doc, const ExamDayRecordsList& list, const FontSpec& dataFont,
                        const roomprint::RoomPrintHeading& heading)
{
    roomprint::DrawReportOwnHeading(doc, dataFont, heading);
    doc.Text(u"\r\n"_s);

    doc.setTextAlign(vp::AlignCenterMiddle);
    doc.setFontName(HeadingFontName(DataCharset)); // an empty name keeps the font
    doc.setFontSize(TitleFontSize);
    doc.setFontBold(true);
    doc.Text(upper(u"Thông tin chi tiết của qúa trình thi"_s) + u'\r');
    doc.Text(upper(list.groupName.trimmed()) + u'\r');

    // Only the font name changes here, so the title's size and bold carry into the subject line.
    doc.setFontName(dataFont.name);
    doc.Text(u"Môn thi : "_s + list.subjectName.trimmed() + u'\r');

    doc.setFontBold(false);
    doc.Text(u"Phòng thi số : "_s + QString::number(list.room) + u"\t\t\t"_s + u"Số lượng thí sinh : "_s
             + list.countText.trimmed() + u"\r\n\r\n"_s);

    roomprint::DrawGridCopy(doc, list.gridWidths, list.captions, list.rows, NameColumn);
}

bool PrintExamDayRecords(QWidget* window, std::function<ExamDayRecordsList()> read)
{
    const HourglassCursor hourglass;
    const printrun::PrintRun run{printrun::Readout::Spaced, printrun::MessageFailure(PrintFailure)};
    // This is stored before reading, so a read that fails still leaves this window and reader as
    // the redraw target.
    last() = LastRecords{read, window};
    ExamDayRecordsList list;
    try {
        list = read ? read() : ExamDayRecordsList{};
    } catch (...) {
        run.failed();
        return false;
    }
    return printrun::Print(run, [&](frmPrint& p) {
        // These four settings are stored in the data character set and decoded here. The list's
        // texts already arrive from the window in Unicode.
        const auto stored = [](const QString& text) { return VietTextHelper::decode(text, DataCharset); };
        const roomprint::RoomPrintHeading heading{stored(ProvinceName), stored(SchoolName),
                                                  stored(CurrentExam.ExamName), stored(CurrentSchoolYear)};
        DrawExamDayRecords(*p.VP, list, DataFont, heading);
    });
}

void RegisterExamDayRecordsRedraw()
{
    reports::registerRedraw(
        ReportCode::ExamDayRecords, [] { return last().available(); },
        [] {
            // This is tested again when the redraw runs, because the window may have closed after
            // the availability test.
            if (!last().available())
                return;
            // The copy lets the call work from its own values while PrintExamDayRecords reassigns
            // last().
            const LastRecords records = last();
            PrintExamDayRecords(records.window, records.read);
        });
}

} // namespace examdayprint
