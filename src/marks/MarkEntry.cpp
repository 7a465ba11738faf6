/*
 * Loads what the mark-entry window lists and saves the marks edited in it. LoadListing reads the
 * group's rooms, then the subject, and when entering by anonymisation code also the paper bags,
 * stopping at the first refusal. LoadRoom reads one room's candidates with their stored marks.
 * MarkChanges expects setStored for each loaded candidate, then set on each edit. Its changes go
 * to SaveMarks, and saved() afterwards makes the written marks the new stored ones. SaveMarks
 * checks every change before it writes any. MarkEntryAllowedNow applies MarkEntryAllowed to the
 * program's current year, exam and user state.
 */
#include "marks/MarkEntry.h"

#include "common/ShownValues.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"

using namespace Qt::StringLiterals;

namespace markentry {

namespace {

// A Null column reads as an empty string.
QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Whether any candidate of the group in the room holds an anonymisation
// code for the subject.
bool roomHasCodes(const db::Connection& connection, const QString& groupCode, const QString& subjectCode, qint64 room)
{
    // The LIMIT 1 stops at the first match, so step() is true exactly when at least one such
    // candidate exists.
    db::Statement read(connection,
                       u"SELECT 1 FROM exmDangKyThi k JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh "
                       u"WHERE k.MaNhom = ?1 AND p.MaMon = ?2 AND k.PhongThi = ?3 LIMIT 1"_s);
    read.bind(1, groupCode);
    read.bind(2, subjectCode);
    read.bind(3, room);
    return read.step();
}

} // namespace

// Any value other than 2 or 3, including 0 or an unknown mode, means entry by candidate number.
EntryBy EntryByOf(int markInputType)
{
    switch (markInputType) {
    case 2: return EntryBy::Name;
    case 3: return EntryBy::Code;
    default: return EntryBy::Number;
    }
}

Listing LoadListing(const db::Connection& connection, const QString& groupCode, const QString& subjectCode, EntryBy by)
{
    Listing listing;
    // Rooms arrive distinct and ascending from the query, so the listing keeps that order.
    QList<qint64> rooms;
    {
        db::Statement read(connection,
                           u"SELECT DISTINCT PhongThi FROM exmDangKyThi WHERE MaNhom = ? ORDER BY PhongThi"_s);
        read.bind(1, groupCode);
        // A Null or 0 room is noted but reading goes on. The refusals are decided after all rows:
        // no rows at all gives NoRooms, while any missing room gives RoomMissing, even when every
        // candidate lacks one.
        bool missing = false;
        bool any = false;
        while (read.step()) {
            any = true;
            const QVariant room = read.value(0);
            if (room.isNull() || room.toLongLong() == 0)
                missing = true;
            else
                rooms.append(room.toLongLong());
        }
        if (!any) {
            listing.refusal = Refusal::NoRooms;
            return listing;
        }
        if (missing) {
            listing.refusal = Refusal::RoomMissing;
            return listing;
        }
    }
    {
        db::Statement read(connection,
                           u"SELECT m.Mamon, m.Tenmon, p.RegulationType FROM exmPhanNhomMon p "
                           u"JOIN mDSMonhoc m ON p.MaMon = m.Mamon WHERE p.MaNhom = ? AND m.Mamon = ?"_s);
        read.bind(1, groupCode);
        read.bind(2, subjectCode);
        // The subject must appear among the group's subjects in exmPhanNhomMon and in mDSMonhoc,
        // or the listing is refused.
        if (!read.step()) {
            listing.refusal = Refusal::NoSubject;
            return listing;
        }
        // Only RegulationType 1 counts as numeric; a Null type reads as 0 and is treated as
        // letter-marked.
        listing.subject = Subject{text(read.value(0)), text(read.value(1)), read.value(2).toInt() == 1};
    }
    // By number or name, each room becomes one entry with no bag code and 0 papers.
    if (by != EntryBy::Code) {
        for (qint64 room : std::as_const(rooms))
            listing.entries.append(ListEntry{room, {}, 0});
        return listing;
    }
    // Bags are keyed by room; when the table holds two rows for one room, the later one read
    // replaces the earlier.
    QHash<qint64, ListEntry> bags;
    {
        db::Statement read(connection,
                           u"SELECT PhongThi, Tuibaithi, SLbaithi FROM exmTuibaithi "
                           u"WHERE MaNhom = ? AND MaMon = ?"_s);
        read.bind(1, groupCode);
        read.bind(2, subjectCode);
        while (read.step()) {
            const qint64 room = read.value(0).toLongLong();
            bags.insert(
                room,
                ListEntry{room, text(read.value(1)).trimmed(), read.value(2).isNull() ? 0 : read.value(2).toInt()});
        }
    }
    // Example: rooms 1, 2 and 3, with a coded bag only for room 1. Room 2 is skipped if none of
    // its candidates holds a code for the subject. Room 3, whose candidates do hold codes, refuses
    // the whole listing with BagsOutOfStep.
    for (qint64 room : std::as_const(rooms)) {
        const auto bag = bags.constFind(room);
        if (bag == bags.cend() || bag->bagCode.isEmpty()) {
            if (!roomHasCodes(connection, groupCode, subjectCode, room))
                continue;
            listing.refusal = Refusal::BagsOutOfStep;
            return listing;
        }
        listing.entries.append(*bag);
    }
    // When every room was skipped, nothing is left to mark, which is refused as well.
    if (listing.entries.isEmpty())
        listing.refusal = Refusal::BagsOutOfStep;
    return listing;
}

QList<Candidate> LoadRoom(const db::Connection& connection, const QString& groupCode, const QString& subjectCode,
                          qint64 room, EntryBy by)
{
    // The third column is chosen by mode. Only the by-code query joins exmPhach, which keeps only
    // candidates holding a code for the subject. ?1 (the subject code) is reused in every join.
    const QString label = by == EntryBy::Code ? u"p.Phach"_s : by == EntryBy::Name ? u"k.Hoten"_s : u"k.SBD"_s;
    const QString codes
        = by == EntryBy::Code ? u"JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = ?1 "_s : QString();
    // The inner join with exmChitietThi keeps only candidates with an exam-day record of the
    // subject. The left join with exmDiem keeps those who have no mark yet.
    db::Statement read(connection,
                       u"SELECT k.MaHocSinh, k.SttPhongThi, "_s + label
                           + u", c.DaThi, d.MarkValue FROM exmDangKyThi k "
                             u"JOIN exmChitietThi c ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = ?1 "_s
                           + codes
                           + u"LEFT JOIN exmDiem d ON d.MaHocSinh = k.MaHocSinh AND d.MaMon = ?1 "
                             u"WHERE k.MaNhom = ?2 AND k.PhongThi = ?3 "
                             u"ORDER BY k.SttPhongThi, k.MaHocSinh"_s);
    read.bind(1, subjectCode);
    read.bind(2, groupCode);
    read.bind(3, room);
    QList<Candidate> candidates;
    while (read.step()) {
        Candidate c;
        c.pupilCode = text(read.value(0));
        c.seat = text(read.value(1));
        c.label = text(read.value(2));
        const QVariant sat = read.value(3);
        // Only a stored 0 means the candidate did not sit; Null counts as sat.
        c.sat = sat.isNull() || sat.toLongLong() != 0;
        const QVariant mark = read.value(4);
        if (!mark.isNull())
            c.mark = mark.toDouble();
        candidates.append(c);
    }
    return candidates;
}

void MarkChanges::clear()
{
    m_stored.clear();
    m_changes.clear();
}

void MarkChanges::setStored(const QString& pupilCode, std::optional<double> mark)
{
    m_stored.insert(pupilCode, mark);
}

// value() on a pupil never stored gives no mark. Example: stored 7, set 7.5 records a change, and
// a later set 7 removes it again.
void MarkChanges::set(const QString& pupilCode, std::optional<double> mark)
{
    if (m_stored.value(pupilCode) == mark)
        m_changes.remove(pupilCode);
    else
        m_changes.insert(pupilCode, mark);
}

// Later calls to set compare against the marks just saved.
void MarkChanges::saved()
{
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it)
        m_stored.insert(it.key(), it.value());
    m_changes.clear();
}

// The numeric range includes both 0 and 10. A letter mark must equal a grade's mark value exactly.
bool MarkAccepted(double mark, bool numeric, const LetterGradeSet& grades)
{
    if (numeric)
        return mark >= 0 && mark <= 10; // false for NaN too
    for (const LetterGrade* g : {&grades.A, &grades.B, &grades.C, &grades.G})
        if (mark == double(g->markValue))
            return true;
    return false;
}

void SaveMarks(const db::Connection& connection, const Subject& subject, const MarkChanges& changes,
               const LetterGradeSet& grades)
{
    // With no changes, no transaction is opened.
    if (changes.isEmpty())
        return;
    const auto& all = changes.changes();
    // Every change is checked first, so one bad mark stops the save before any statement runs.
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (it.value() && !MarkAccepted(*it.value(), subject.numeric, grades))
            throw db::DbException(
                db::ErrorCode::InvalidArgument,
                u"The mark %1 of %2 is not a mark of the subject %3; nothing was saved."_s.arg(ExactMark(*it.value()),
                                                                                               it.key(), subject.code),
                u"SaveMarks"_s,
                u"Điểm %1 của học sinh %2 không phải là điểm hợp lệ của môn %3. Chưa có điểm nào được ghi."_s.arg(
                    ExactMark(*it.value()), it.key(), subject.code));
    const QString& subjectCode = subject.code;
    db::Transaction transaction(connection);
    // Each statement is prepared once and reset after each execute for the next pupil.
    db::Statement remove(connection, u"DELETE FROM exmDiem WHERE MaHocSinh = ? AND MaMon = ?"_s);
    db::Statement update(connection, u"UPDATE exmDiem SET MarkValue = ?1 WHERE MaHocSinh = ?2 AND MaMon = ?3"_s);
    // The placeholders are numbered so the binds match the update's: 1 mark, 2 pupil, 3 subject.
    db::Statement insert(connection, u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?2, ?3, ?1)"_s);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        // A change to no mark deletes the row; if there is no row, nothing is deleted.
        if (!it.value()) {
            remove.bind(1, it.key());
            remove.bind(2, subjectCode);
            remove.execute();
            remove.reset();
            continue;
        }
        update.bind(1, *it.value());
        update.bind(2, it.key());
        update.bind(3, subjectCode);
        // When no row was updated, the pupil has no mark of the subject yet, so one is inserted.
        const int changed = update.execute();
        update.reset();
        if (changed == 0) {
            insert.bind(1, *it.value());
            insert.bind(2, it.key());
            insert.bind(3, subjectCode);
            insert.execute();
            insert.reset();
        }
    }
    // Commit is reached only after every change ran; an exception from any execute leaves before
    // it.
    transaction.commit();
}

bool MarkEntryAllowed(bool yearDataOpen, int examDataStatus, int examStatus, int userLevel)
{
    // Any user level up to 1 passes.
    return yearDataOpen && examDataStatus == 1 && examStatus == 4 && userLevel <= 1;
}

bool MarkEntryAllowedNow()
{
    return MarkEntryAllowed(YearConnection.isOpen(), ExamDataStatus, CurrentExam.ExamStatus, CurrentUserLevel);
}

} // namespace markentry
