#pragma once
// The printed room lists of an exam group: for every room of the group, one
// after another and each on a new page, the standard heading, the title with
// the group's name, the room number and the number of candidates, and a
// ruled table of the room's candidates in seat order (seat, candidate number,
// name, class, birth date, gender, birthplace).
//
// Reading, checking and drawing are separate steps, so a report window runs
// them as
//
//   RoomListData data = ReadRoomLists(YearConnection, SchoolDbPath, code, LayoutForDataType(type));
//   if (CheckRoomLists(data) != RoomListRefusal::None) { ...message...; return; }   // nothing drawn
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawRoomLists(*p.VP, data, groupName, heading);
//   });
//
// and a test or a benchmark draws on a VPDocument without any window. The
// group code reaches SQL bound, the school database is attached by its bound
// path.
#include "common/DataFont.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace roomlists {

// The class layout (seven columns, with the class) serves the exams of the
// school's own pupils; the own-candidates layout (six columns, the
// birthplace always empty) the exams whose candidates were entered for it.
enum class RoomListLayout { Classes, OwnCandidates };
RoomListLayout LayoutForDataType(int examDataType);

// One candidate as stored (texts in the data character set).
struct RoomListCandidate
{
    QVariant room;
    QVariant seat;
    QVariant number;
    QVariant name;
    QVariant className;
    QVariant birthDate;
    QVariant gender;
    QVariant birthplace;
};

struct RoomListData
{
    RoomListLayout layout = RoomListLayout::Classes;
    // The candidates listed, by room and then by seat. In the class layout a
    // registration whose pupil is missing from the school-year list or from
    // the school's master list is not listed.
    std::vector<RoomListCandidate> candidates;
    // Every room of the group's registrations, ascending (a room whose
    // candidates are all unlisted still has its page).
    std::vector<qint64> rooms;
    // Every registration of the group, listed or not: how many there are,
    // and how many lack a candidate number, or a room or a seat.
    int registrations = 0;
    int withoutNumber = 0;
    int withoutRoom = 0;
};

// Reads the group's candidates and rooms. Errors reach the caller as
// db::DbException.
RoomListData ReadRoomLists(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode,
                           RoomListLayout layout);

enum class RoomListRefusal {
    None,
    NoCandidate,   // nothing to list
    MissingNumber, // a registration of the group has no candidate number
    MissingRoom,   // a registration of the group lacks its room or its seat
};
// The first refusal that applies, in the order above.
RoomListRefusal CheckRoomLists(const RoomListData& data);
// Its message (mark-up, "" for None).
QString RefusalMessage(RoomListRefusal refusal);

// The widths of the table's columns in twips for a printable width: the seat
// column 600, the others sharing the rest by their factors (class layout
// 1.3, 2.7, 0.6, 1.2, 1.1, 3.1; own candidates 1.3, 3, 1.2, 1.1, 3.4), so
// the table spans the printable width.
std::vector<double> ColumnWidths(RoomListLayout layout, double printableWidth);
// The header texts of the columns.
std::vector<QString> ColumnHeaders(RoomListLayout layout);

// Draws the lists of every room into the started document. `heading` draws
// the standard heading at the top of each room's first page; the title is
// written in the font it leaves, everything after it in `dataFont`.
// `groupName` is the group's name as stored. Rooms are drawn in the order of
// data.rooms, each after the first on a new page.
void DrawRoomLists(VPDocument& doc, const RoomListData& data, const QString& groupName, const FontSpec& dataFont,
                   const std::function<void()>& heading);

} // namespace roomlists
