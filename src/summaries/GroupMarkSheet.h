#pragma once
// The mark sheet of an exam group: every candidate of the group with his
// candidate number, name, birth date, gender, class or room and the stored
// mark of each of the group's subjects, laid out by exam room (one page per
// room, by seat) or by class (one page per class, by name).
//
// Every registration of the group is on the sheet. A candidate who is no
// pupil of the school (an exam of entered candidates, or a pupil since
// removed) keeps the name, birth date and gender of his registration and has
// no class; by class those candidates share a page without a class name.
// Rooms are the group's own room numbers, whatever they are: a page for each
// room that has candidates, in ascending order, headed by its number.
//
// Reading (ReadSheet: bound queries, the school database attached), the
// pages (SheetPages) and the cell texts (RowTexts) are plain functions; the
// window frmPreView shows the first page as a sample on which the columns
// are chosen and sized, and DrawSheet draws every page with the chosen
// columns spread over the printable width in the proportions of their
// on-screen widths, so a wide sheet is scaled to the page.
#include "common/DataFont.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace groupmarksheet {

enum class Layout { ByRoom = 0, ByClass = 1 };

// The sheet's columns, in grid order; the subjects follow, then the hidden
// pupil code.
enum Column { ColSeat = 0, ColNumber, ColName, ColBorn, ColGender, ColClass, ColRoom, FirstSubjectColumn };

struct Subject
{
    QString code;
    QString name; // as stored (data character set)
};

struct Pupil
{
    QString pupilCode;
    QVariant number;    // SBD
    QVariant name;      // the school-year pupil list's, else the registration's
    QVariant nameIndex; // sort key of the name
    QVariant born;
    QVariant gender;    // true: male
    QVariant className; // Null for a candidate who is no pupil of the school
    QVariant room;
    QVariant seat;
};

struct SheetData
{
    QList<Subject> subjects;   // by display order (STTMon), then code
    std::vector<Pupil> pupils; // every registration of the group
    // The stored marks: pupil code → subject code (both as their NOCASE
    // columns match them, db::NoCaseKey) → mark.
    QHash<QString, QHash<QString, QVariant>> marks;
    qint64 markRows = 0;

    QVariant markOf(const QString& pupilCode, const QString& subjectCode) const;
};

// The group code reaches SQL bound; the school database is attached by its
// path. Errors reach the caller as db::DbException.
SheetData ReadSheet(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode);

enum class Refusal {
    None,
    UnassignedRooms, // a candidate of the group has no room (Null or 0)
    NoSubjects,
    NoCandidates,
    NoMarks,
};
// The refusals in the order the load checks them.
Refusal CheckSheet(const SheetData& data);
QString RefusalMessage(Refusal refusal);

struct SheetPage
{
    QString title;           // "Phòng thi số : 12" or "Tên lớp : 10A1"
    QString count;           // "Số thí sinh : 24" or "Số học sinh : 31"
    std::vector<int> pupils; // indices into SheetData::pupils, in print order
};
// By room: the rooms in ascending order, each by seat (no seat last), then
// candidate number. By class: the classes by name (no class last), each by
// name's sort key, then name.
std::vector<SheetPage> SheetPages(const SheetData& data, Layout layout, int charset);

// The headers of the grid on screen and of the printed table, for every
// column but the hidden pupil code.
QStringList ScreenHeaders(const QList<Subject>& subjects, int charset);
QStringList PrintHeaders(const QList<Subject>& subjects, int charset);
// The key of each grid column: "sttphongthi", "sbd", …, the lower-cased
// subject codes, "mahocsinh".
QStringList ColumnKeys(const QList<Subject>& subjects);

// A stored mark in its shortest decimal form (7.3, 8, 6.25); empty for Null.
QString MarkText(const QVariant& mark);

// The texts of one pupil's row in every column but the hidden pupil code:
// the seat by room, `place` (his place on the page, from 1) by class; the
// birth date as dd/MM/yyyy; "Nam"/"Nữ" ("" for Null); the marks.
QStringList RowTexts(const SheetData& data, const Pupil& pupil, int place, Layout layout, int charset);

// A printed column: its grid column and its on-screen width (twips).
struct PrintColumn
{
    int column = 0;
    double width = 0;
};

// Draws one page per page of the layout into the started document: the
// heading (the caller's), the title "BẢNG ĐIỂM NHÓM " and the group's name,
// the room or class line and its count, and a ruled table of the chosen
// columns whose header row repeats on every page it runs over. Page breaks
// come only between pages.
void DrawSheet(VPDocument& doc, const SheetData& data, Layout layout, const QString& groupName,
               const std::vector<PrintColumn>& columns, const FontSpec& dataFont, int charset,
               const std::function<void()>& heading);

} // namespace groupmarksheet
