#pragma once
// The four exam forms of a room, one room to a page: the tracking sheet (a
// room's candidates with empty columns for the signature, the number of
// answer sheets and discipline), the blank and the filled status summary
// (attendance, sheets, discipline and notes of the chosen subject) and the
// room mark sheet (the chosen subject's marks, or letter grades for a
// letter-marked subject).
//
// Reading and drawing are separate, so the exam-forms dialog runs
//
//   ExamFormRead read = ReadExamForms(YearConnection, form, choice, onFailure);   // before the print window
//   ... the empty-room message ...
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawExamForms(*p.VP, read.data, DataFont, [&p] { p.PrintHeaderText(); });
//   });
//
// and a test draws on a VPDocument without any window. Every value reaches
// SQL bound. Stored texts are in the data character set and are decoded
// when drawn.
#include "common/DataFont.h"
#include "print/ReportCode.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace examforms {

enum class ExamForm { TrackingSheet, BlankSummary, FilledSummary, RoomMarkSheet };

// The form of a report code: 8, -1, 10 and 11; none for any other code.
std::optional<ExamForm> FormForReportCode(ReportCode code);
// The caption of the exam-forms dialog under the report code.
QString DialogCaption(ReportCode code);

// Room k as the room list names it: "Phòng thi 07", "Phòng thi 12".
QString RoomLabel(int room);
// The room number on a page: "07" for rooms 1 to 9, "12" from room 10 on.
QString RoomNumberText(qint64 room);

// What the dialog hands to the printout. The names are as shown (Unicode).
struct ExamFormChoice
{
    QString groupCode;
    QString groupName;
    QString subjectCode;
    QString subjectName;
    int roomCount = 0; // rooms 1 .. roomCount of the group
    bool allRooms = true;
    QString roomChoice; // one character per room, '1' chosen
};

// The rooms to print, ascending: every room of the group, or only the chosen
// ones.
std::vector<int> RoomsToPrint(const ExamFormChoice& choice);
// Whether at least one of the group's rooms is chosen.
bool AnyRoomChosen(const QString& roomChoice, int roomCount);

// One candidate of a room, as stored. The detail values are Null where the
// form reads none or the candidate has no row for the subject.
struct ExamFormRow
{
    QVariant seat;
    QVariant number;
    QVariant name;
    QVariant birthDate;
    QVariant gender;
    QVariant present; // filled summary
    QVariant discipline;
    QVariant sheets;
    QVariant notes;
    QVariant mark; // mark sheet
};

struct ExamFormRoom
{
    qint64 room = 0;
    std::vector<ExamFormRow> rows;
};

struct ExamFormData
{
    ExamForm form = ExamForm::TrackingSheet;
    QString groupName;   // as shown
    QString subjectName; // as shown
    bool letterMarked = false;
    std::vector<ExamFormRoom> rooms; // the rooms that draw a page, ascending
};

// A room's candidates in seat order; equal seats keep a stable order by
// candidate number, then pupil code. The summaries join the candidate's
// exam-day record of the subject, the mark sheet his mark; a candidate
// without one is listed all the same. Errors reach the caller as
// db::DbException.
std::vector<ExamFormRow> ReadRoomRows(const db::Connection& year, ExamForm form, const QString& groupCode, qint64 room,
                                      const QString& subjectCode);
// Whether the group marks the subject with letters.
bool IsLetterMarked(const db::Connection& year, const QString& groupCode, const QString& subjectCode);

struct ExamFormRead
{
    ExamFormData data;
    std::vector<qint64> emptyRooms;  // rooms without candidates: no page
    std::vector<qint64> failedRooms; // rooms whose read failed: no page
};
// Reads every room to print. A room whose read fails calls onRoomFailure
// inside the catch block (CaptureError() gives the error) and the run goes
// on with the next room.
ExamFormRead ReadExamForms(const db::Connection& year, ExamForm form, const ExamFormChoice& choice,
                           const std::function<void()>& onRoomFailure);

// The columns of a form: captions and their widths in twips, in units of the
// printable width (14, 16 or 10 units to the width).
std::vector<QString> ColumnHeaders(ExamForm form);
std::vector<double> ColumnWidths(ExamForm form, double printableWidth);
// The cell texts of one candidate's row.
std::vector<QString> RowTexts(const ExamFormData& data, const ExamFormRow& row);

// Draws the rooms into the started document: each room after the first on a
// new page, so a room without candidates leaves no blank page. `heading`
// draws the standard heading at the top of each room's page; the title is
// written in the font it leaves, everything after it in `dataFont`.
void DrawExamForms(VPDocument& doc, const ExamFormData& data, const FontSpec& dataFont,
                   const std::function<void()>& heading);

} // namespace examforms
