#pragma once
// The status detail sheets of a group and subject: for every room of the
// group, each on a page of its own, the standard heading, the title with the
// group's name, the subject and the room, and a ruled table of the room's
// candidates in seat order (ties by candidate number). A blank sheet leaves
// attendance, sheets, discipline, signature and notes to be filled in by
// hand; a filled sheet carries what the exam-day records hold for the
// subject.
//
// Every candidate of the group is listed, those entered for the exam by hand
// (absent from the school-year pupil list) included; a filled sheet lists
// the candidates that have a record for the subject. Reading, checking and
// drawing are separate steps:
//
//   StatusSheetData data = ReadStatusSheets(YearConnection, choice, includeData);   // codes bound
//   if (CheckStatusSheets(data) != StatusSheetRefusal::None) { ...message...; return; }  // nothing drawn
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawStatusDetailSheets(*p.VP, data, choice, DataFont, [&p] { p.PrintHeaderText(); });
//   });
//
// The chooser's PrintDetail(includeData) is one call:
//
//   return PrintStatusDetailSheets(this, [this] { return StatusSheetChoice{...}; }, includeData);
//
// which draws into the print window and lets the print window draw the sheets
// again under report codes 2 (blank) and 3 (filled) while the chooser is
// loaded (RegisterStatusSheetRedraws).
#include "common/DataFont.h"
#include "examday/ExamDayRecords.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QWidget;
class VPDocument;

namespace db {
class Connection;
}

// The group and subject, codes and names as stored (data character set).
// The group and subject of the sheets, as stored.
using StatusSheetChoice = examday::Choice;

// One candidate as stored; the record's fields stay Null on blank sheets.
struct StatusSheetCandidate
{
    QVariant room;
    QVariant seat;
    QVariant number;
    QVariant name;
    QVariant attended;
    QVariant sheets;
    QVariant level;
    QVariant notes;
};

struct StatusSheetData
{
    bool filled = false;
    // By room, seat and candidate number.
    std::vector<StatusSheetCandidate> candidates;
    // The group's rooms, ascending (a registration without a room, or in room
    // 0, has none).
    std::vector<qint64> rooms;
};

// Reads the candidates (on filled sheets with their record of the subject)
// and the rooms of the group. Errors reach the caller as db::DbException.
StatusSheetData ReadStatusSheets(const db::Connection& year, const StatusSheetChoice& choice, bool filled);

enum class StatusSheetRefusal {
    None,
    NoCandidate,   // nothing to list
    MissingNumber, // blank sheets: a candidate has no candidate number
    MissingRoom,   // blank sheets: a candidate lacks a room or a seat
};
// The first refusal that applies, in the order above.
StatusSheetRefusal CheckStatusSheets(const StatusSheetData& data);
// Its message (mark-up; "" for None).
QString StatusSheetRefusalMessage(StatusSheetRefusal refusal, bool filled);

// The table's header texts and widths in twips for a printable width: eight
// columns on blank sheets, seven on filled ones.
std::vector<QString> StatusSheetHeaders(bool filled);
std::vector<double> StatusSheetWidths(bool filled, double printableWidth);

// The text of a discipline level on a filled sheet: levels 1 to 3 by name,
// empty for level 0, no level or any other value.
QString StatusSheetLevelText(const QVariant& level);

// Draws one sheet per room of data.rooms into the started document, a page
// break between two rooms and none after the last. `heading` draws the
// standard heading at the top of each sheet; the title line is written in
// the font it leaves, everything after it in `dataFont`.
void DrawStatusDetailSheets(VPDocument& doc, const StatusSheetData& data, const StatusSheetChoice& choice,
                            const FontSpec& dataFont, const std::function<void()>& heading);

// Reads, checks and draws the sheets of the choice into the print window
// under the hourglass. A failed read shows the read-failure message, a
// refusal its message, any other error the numbered error titled
// "<chooser>-PrintDetail"; each gives false with the print window untouched,
// or, for an error while drawing, with no document left in it.
// Before drawing, the chooser (when given) is hidden; after, page 1 is shown
// and "Tr: <page>/<pages>" written in the page box. The chooser and `choice`
// are kept for the print window's redraws.
bool PrintStatusDetailSheets(QWidget* chooser, std::function<StatusSheetChoice()> choice, bool includeData);
bool PrintStatusDetailSheets(const StatusSheetChoice& choice, bool includeData, QWidget* chooser = nullptr);

// Registers the redraws of report codes 2 (blank) and 3 (filled): the last
// printed choice, read again, while its chooser is loaded; nothing before a
// first print or after the chooser has closed.
void RegisterStatusSheetRedraws();
