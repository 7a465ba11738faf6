#pragma once
// What the mark-entry window reads and writes: the rooms (or, when the exam
// enters marks by anonymisation code, the paper bags) of a group, the chosen
// subject with its mark kind, one room's candidates with the stored marks of
// the subject, and the save of the edited marks.
//
// Every value reaches SQL bound; errors reach the caller as db::DbException.
// The save writes only the marks the user changed, in one transaction: a
// mark set is added or changed, a mark emptied is deleted.
#include "data/SchoolSettings.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace db {
class Connection;
}

namespace markentry {

// What the exam enters marks by (its mark-input mode).
enum class EntryBy {
    Number = 1, // candidate number, room by room
    Name = 2,   // name, room by room
    Code = 3,   // anonymisation code, paper bag by paper bag
};
EntryBy EntryByOf(int markInputType);

// One entry of the room or bag list.
struct ListEntry
{
    qint64 room = 0;
    QString bagCode; // trimmed; by code only
    int papers = 0;  // by code only: the bag's paper count
};

struct Subject
{
    QString code;
    QString name; // as stored
    bool numeric = true;
};

enum class Refusal {
    None,
    NoRooms,       // no candidate of the group has a room
    RoomMissing,   // a candidate of the group has no room
    NoSubject,     // the group does not sit the subject
    BagsOutOfStep, // by code: a room with papers to mark has no coded bag
};

struct Listing
{
    Refusal refusal = Refusal::None;
    Subject subject;
    QList<ListEntry> entries; // rooms ascending; bags in the order of their rooms
};

// The group's rooms or bags and the subject. By code, a room none of whose
// candidates holds an anonymisation code for the subject has no papers to
// mark and is left out of the list rather than refused.
Listing LoadListing(const db::Connection& connection, const QString& groupCode, const QString& subjectCode, EntryBy by);

struct Candidate
{
    QString pupilCode;
    QString seat;  // SttPhongthi as text
    QString label; // candidate number, name or anonymisation code, as stored
    bool sat = true;
    std::optional<double> mark; // stored mark of the subject; none for no row or Null
};

// The candidates of a room in seat order (by code: those holding a code for
// the subject), each with an exam-day record of the subject, and their
// stored marks of it.
QList<Candidate> LoadRoom(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                          qint64 room, EntryBy by);

// The marks edited since the room was loaded or saved: pupil code → the new
// mark, or none for a mark to delete. A change back to the stored value
// drops the entry.
class MarkChanges
{
public:
    void clear();
    // Remembers the stored mark of a pupil, against which changes compare.
    void setStored(const QString& pupilCode, std::optional<double> mark);
    void set(const QString& pupilCode, std::optional<double> mark);
    bool isEmpty() const { return m_changes.isEmpty(); }
    const QHash<QString, std::optional<double>>& changes() const { return m_changes; }
    std::optional<double> stored(const QString& pupilCode) const { return m_stored.value(pupilCode); }
    // Forgets the changes.
    void discard() { m_changes.clear(); }
    // The stored marks become the saved ones; the changes are cleared.
    void saved();

private:
    QHash<QString, std::optional<double>> m_stored;
    QHash<QString, std::optional<double>> m_changes;
};

// Whether a save takes the mark: for a numeric subject a number from 0 to
// 10, for a letter-marked one the mark value of one of its grades (the only
// marks the window writes).
bool MarkAccepted(double mark, bool numeric, const LetterGradeSet& grades);

// Writes the changes of the subject's marks in one transaction (nothing when
// it fails). A mark the subject cannot hold (MarkAccepted) refuses the whole
// save with a db::DbException (InvalidArgument) before anything is written.
void SaveMarks(const db::Connection& connection, const Subject& subject, const MarkChanges& changes,
               const LetterGradeSet& grades);

// Whether marks may be entered now: school-year data open, an exam loaded at
// the stage "Nhập kết quả thi", and an operator of level 0 or 1.
bool MarkEntryAllowed(bool yearDataOpen, int examDataStatus, int examStatus, int userLevel);
bool MarkEntryAllowedNow();

} // namespace markentry
