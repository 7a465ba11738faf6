#pragma once
// The printed exam-day records of one room, as the records window
// (frmTTChitietThi) shows them: the report's own two-by-two heading, the
// title and the group's name in the title font, the subject, the room number
// with the number of candidates, and a ruled table copied from the grid's
// shown cells (edits not yet saved included), the attendance tick printed as
// "Có" or "Không" and the birth dates as dd/MM/yyyy.
//
// Reading the grid and drawing are separate steps. The records window's
// PrintTTChiTietThi() is
//
//   return examdayprint::PrintExamDayRecords(this, [this] {
//       examdayprint::ExamDayRecordsList list = examdayprint::ReadExamDayRecordsGrid(*vsfGridTTChiTietThi);
//       list.groupName = lblTenNhomThi->text();      // as shown (Unicode)
//       list.subjectName = lblTenMonThi->text();
//       list.room = ChosenRoom(cboPhongThi);
//       list.countText = lblSLThiSinhPThi->text();
//       return list;
//   });
//
// which also lets the print window draw the records again under report code
// 4, from the window as it is then, while that window is loaded
// (RegisterExamDayRecordsRedraw); a test draws on a VPDocument without any
// window.
#include "common/DataFont.h"
#include "print/RoomCandidatePrint.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;
class VPDocument;

namespace grid {
class FlexGrid;
}

namespace examdayprint {

// The grid's columns: 0 row number, 1 name, 2 birth date, 3 gender,
// 4 candidate number, 5 attendance tick, 6 discipline level, 7 sheets,
// 8 notes.
inline constexpr int BirthDateColumn = 2;
inline constexpr int AttendanceColumn = 5;

struct ExamDayRecordsList
{
    std::vector<double> gridWidths; // widths of every grid column, twips
    QStringList captions;           // the grid's header texts
    std::vector<QStringList> rows;  // per candidate, the printed texts of every column
    QString groupName;              // as shown (Unicode); trimmed when drawn
    QString subjectName;
    qint64 room = -1;
    QString countText; // the count label's text
};

// Every column of the grid: its width, its header text (row 0) and, for each
// candidate row, the text it shows; the attendance column gives "Có" for a
// ticked cell and "Không" otherwise, the birth-date column dd/MM/yyyy.
ExamDayRecordsList ReadExamDayRecordsGrid(const grid::FlexGrid& grid);

// A birth date as printed (ShownDateOfText): a date shown as year-month-day or with another
// separator (dashes, dots) becomes dd/MM/yyyy; any other text, empty
// included, prints as it is.
QString PrintedBirthDate(const QString& shown);

// Draws the records into the started document: the report's own heading
// (roomprint::DrawReportOwnHeading), then centred, at 12 points, bold, in the
// heading font of the data character set: "THÔNG TIN CHI TIẾT CỦA QÚA TRÌNH
// THI" and the group's name in capitals; in `dataFont`'s name, still bold,
// "Môn thi : " and the subject; not bold, the room line and, after three
// tabs, the number of candidates; then the table (roomprint::DrawGridCopy,
// the names left-aligned).
void DrawExamDayRecords(VPDocument& doc, const ExamDayRecordsList& list, const FontSpec& dataFont,
                        const roomprint::RoomPrintHeading& heading);

// Reads the records through `read` and draws them into the print window
// under the hourglass: page set-up, the document, page 1 shown and
// "Tr : <page>/<pages>" in its page box. Any error shows "Lỗi trong Function
// PrintTTChiTietThi!" and gives false; one while drawing leaves no document. The window and `read` are kept for the
// print window's redraw.
bool PrintExamDayRecords(QWidget* window, std::function<ExamDayRecordsList()> read);

// Registers the redraw of report code 4: the records read again from the
// window that printed last, while it is loaded; nothing before a first print
// or after that window has closed.
void RegisterExamDayRecordsRedraw();

} // namespace examdayprint
