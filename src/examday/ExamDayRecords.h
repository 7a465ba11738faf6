#pragma once
// The exam-day records of a group and subject, room by room: whether each
// candidate sat the subject, the discipline level, the number of answer
// sheets and a note, stored in exmChitietThi (one row per subject and
// candidate). Read and written here without widgets; the group-and-subject
// chooser (frmNhomMonthi) and the records window (frmTTChitietThi) only wire
// these.
//
// Every value reaches SQL bound. A room's candidates come in candidate-number
// order (SBDIndex), equal indexes by candidate number and then pupil code, so
// the order is the same at every load. Every row the window shows carries its
// candidate's pupil code, and the save writes by that code: a save writes
// exactly the candidates shown, in one transaction, creating the records that
// are missing; it refuses (writing nothing) a list without candidates or with
// a row that lacks its code. Database errors reach the caller as
// db::DbException.
#include "data/ExamGroupList.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
}

namespace examday {

// The columns of the records grid.
enum Column {
    ColStt = 0,    // row number 1..n
    ColName = 1,   // name, trimmed
    ColBirth = 2,  // birth date dd/MM/yyyy
    ColGender = 3, // "Nam" / "Nữ"
    ColNumber = 4, // candidate number
    ColSat = 5,    // ticked when the candidate sat the subject
    ColLevel = 6,  // discipline level text
    ColSheets = 7, // answer sheets
    ColNotes = 8,  // note
    ColumnCount = 9
};

// ---- Discipline levels (exmChitietThi.KyLuat) 0 to 3.
inline constexpr int LevelCount = 4;

// The level's text ("Không bị kỷ luật", "Bị nhắc nhở", "Lập biên bản",
// "Bị trừ điểm"); empty for any other value.
QString LevelText(int level);
// The level whose text the trimmed text is; -1 when none.
int LevelOfText(const QString& text);
// The four texts in level order, as the level column's drop-down list gives
// them ("a|b|c|d").
QString LevelComboList();
// The colour a row takes for the level: light cyan for 1, the tooltip
// background for 2, light pink for 3; an invalid colour (normal colours) for
// 0 and anything else.
QColor LevelColor(int level);
// The colour of a row being edited: the level's colour when the candidate is
// ticked, normal colours (invalid) otherwise.
QColor EditedRowColor(bool sat, const QString& levelText);

// ---- The group-and-subject choice.
struct Choice
{
    QString groupCode;   // MaNhom as stored
    QString groupName;   // TenNhom as stored (data character set)
    QString subjectCode; // MaMon
    QString subjectName; // Tenmon as stored, trimmed
    bool operator==(const Choice&) const = default;
};

using Group = ExamGroupEntry; // name as stored

struct Subject
{
    QString code;
    QString name; // as stored, trimmed
};

// Every exam group, in code order.
QList<Group> LoadGroups(const db::Connection& connection);
// The subjects of the group (those that exist in the subject list), in the
// subjects' order.
QList<Subject> LoadSubjects(const db::Connection& connection, const QString& groupCode);

// ---- A room's candidates with their records.
struct CandidateRecord
{
    QString pupilCode;
    QVariant name;
    QVariant birthDate;
    QVariant gender;
    QVariant number;
    bool hasRecord = false; // a record of the subject exists
    QVariant sat;           // DaThi
    QVariant level;         // KyLuat
    QVariant sheets;        // SoToThi
    QVariant notes;         // Notes (data character set)
};

// The rooms of the group (the room entries' numbers), ascending; candidates
// without a room are left out.
QList<qint64> LoadRooms(const db::Connection& connection, const QString& groupCode);
// The candidates of one room of the group with their records of the subject.
QList<CandidateRecord> LoadRoomRecords(const db::Connection& connection, const QString& groupCode,
                                       const QString& subjectCode, qint64 room);

// The grid texts of a candidate's row, ColumnCount of them (column 0 holds
// `position`, ColSat is empty: the tick is RowTicked). Names, numbers and
// notes are shown in Unicode.
QStringList RowTexts(const CandidateRecord& candidate, int position, int charset);
bool RowTicked(const CandidateRecord& candidate);
// The level whose colour the loaded row takes, whether or not the candidate
// sat (-1 when none).
int RowLevel(const CandidateRecord& candidate);

// ---- Editing.
// Ticking fills the level 0 text and one sheet; unticking empties both.
struct TickTexts
{
    QString level;
    QString sheets;
};
TickTexts TextsForTick(bool sat);

// Quick entry of sheet counts: the digit of a key code (48-57 main keyboard,
// 96-105 numeric pad), or -1 for any other key.
int QuickEntryDigit(int keyCode);
// The row the cursor goes to after a digit on `row` of the candidate rows
// 1..`rows`: the next one, or the same on the last.
int QuickEntryNextRow(int row, int rows);

// ---- Saving.
// One grid row as the save reads it (Unicode texts).
struct RecordEntry
{
    QString pupilCode;
    bool sat = false;
    QString level;  // the level column's text
    QString sheets; // the sheet column's text
    QString notes;
};

enum class SaveResult {
    Saved,        // every entry written
    NoCandidates, // nothing to save: refused
    MissingCode,  // a row without its candidate: refused, nothing written
    BadSheets,    // a sheet count outside 0..MaxSheets: refused, nothing written
};

// The largest sheet count a record takes (the grid's two-digit column).
inline constexpr int MaxSheets = 99;

// Writes the entries' records of the subject in one transaction: DaThi, the
// level (the text's level; Null for an empty text, which unticking leaves;
// unchanged for any other text), SoToThi (the text's whole number, else 0;
// a number outside 0..MaxSheets refuses the whole save) and Notes (trimmed,
// Null when empty). A candidate without a record gets one. Other
// candidates' records are not touched.
SaveResult SaveRecords(const db::Connection& connection, const QString& subjectCode, const QList<RecordEntry>& entries,
                       int charset);

} // namespace examday
