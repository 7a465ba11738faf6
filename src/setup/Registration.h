#pragma once
// Registration of the school's pupils into the exam groups (exmDangKyThi), for
// exams whose candidates are pupils of the school's classes.
//
// Pupils are registered by grade level, by class or one by one. A pupil is in
// one group at most: candidates held by another group in the stored
// registrations are never offered, nor pupils who no longer attend, nor
// pupils missing from the school database's master list (which gives birth
// date and gender). A pupil already in the group, stored or added but not
// saved, is not added twice.
//
// Every code, class name and grade reaches SQL as a bound parameter. Text
// stays in the stored character set; the windows decode it for display.
#include "data/ExamGroupList.h"
#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace registration {

// A pupil as the registration lists and hands him over.
struct PupilRow
{
    QString code;       // MaHocSinh
    QString name;       // Hoten
    QString className;  // Tenlop of the school-year list
    QString sortKey;    // HotenIndex
    QVariant birthDate; // Ngaysinh, ISO text or Null
    QVariant male;      // Gioitinh, Null when unknown
    QString groupCode;  // MaNhom (registrations only)
};

using GroupRow = ExamGroupEntry; // MaNhom, TenNhom

struct GradeRow
{
    QString code; // Makhoilop
    QString name; // Tenkhoilop
};

// The exam groups in the order they were entered (the order the table holds them).
QList<GroupRow> ReadGroups(const db::Connection& year);
// The school's grade levels (table order, or by code when byCode) and classes
// (by name).
QList<GradeRow> ReadGrades(const db::Connection& year, bool byCode = false);
QStringList ReadClasses(const db::Connection& year);

// The group's registrations whose pupil stands in the school-year list, by
// name sort key, gender and birth date (the values of the registration rows).
QList<PupilRow> ReadGroupRegistrations(const db::Connection& year, const QString& groupCode);

// The codes held by every group but this one in the stored registrations.
QSet<QString> PupilsOfOtherGroups(const db::Connection& year, const QString& groupCode);

// Attending pupils of the given classes (or of the classes of the given grade
// levels) who stand in the master list of the school database and whom no
// other group holds; by name sort key, gender and birth date. An empty choice
// gives nobody.
QList<PupilRow> CandidatesOfClasses(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode,
                                    const QStringList& classNames);
QList<PupilRow> CandidatesOfGrades(const db::Connection& year, const QString& schoolDbPath, const QString& groupCode,
                                   const QStringList& gradeCodes);

// The one group's registrations as the window edits them: the stored codes
// plus what was added, minus what was removed, written by save() in one
// transaction.
class RegistrationBatch
{
public:
    // Reads the group's stored codes; nothing pending.
    void load(const db::Connection& year, const QString& groupCode);
    void clear();

    const QString& groupCode() const { return m_group; }
    // Whether the group holds the pupil, stored or added, and not removed.
    bool contains(const QString& code) const;
    // Adds the pupil unless the group holds him; true when added. Adding back
    // a pupil whose stored registration was removed but not yet saved keeps
    // the stored row (its marks and records stay attached).
    bool add(const PupilRow& pupil);
    // Removes the pupil; true when the group held him.
    bool remove(const QString& code);
    bool hasChanges() const { return !m_added.isEmpty() || !m_removed.isEmpty(); }
    const QList<PupilRow>& added() const { return m_added; }
    const QSet<QString>& removed() const { return m_removed; }

    // Writes the removals (with the marks, exam-day records and anonymisation
    // codes of the removed pupils) and the additions in one transaction; the
    // stored codes then follow and nothing stays pending. Throws
    // db::DbException and keeps everything pending when it fails.
    void save(const db::Connection& year);

private:
    QString m_group;
    QHash<QString, QString> m_stored; // CodeKey → the code as stored
    QList<PupilRow> m_added;
    QSet<QString> m_addedKeys; // CodeKey
    QSet<QString> m_removed;   // stored codes removed, CodeKey
};

// Drops from the list every pupil whom the batch holds already, and every
// pupil named in `exclude` (CodeKey keys).
QList<PupilRow> WithoutRegistered(const QList<PupilRow>& pupils, const RegistrationBatch& batch,
                                  const QSet<QString>& exclude = {});

// A pupil code as the store's NOCASE columns match it (db::NoCaseKey): only
// the letters a-z are folded, so two codes that differ in the case of a
// Vietnamese letter ("đGA042IHD1D0", "ĐGA042IHD1D0") are two pupils, as in
// the store.
QString CodeKey(const QString& code);

// A birth date as the grids show it: dd/MM/yyyy, empty when Null, a text
// that is no date as stored.
QString RegistrationDateText(const QVariant& value);
// "Nam" for a true gender, otherwise (Null too) "Nữ".
QString RegistrationGenderText(const QVariant& value);

// ---- The pupil picker.

// Adds to the school database's master list, with code and name only, every
// pupil of the school-year list (attending or not) whose code it lacks; one
// transaction. Returns how many were added.
int CompleteMasterList(const db::Connection& year, const db::Connection& school, const QString& schoolDbPath);

// Attending pupils of the school year who stand in the master list, by class
// and name sort key.
QList<PupilRow> ReadPickerPupils(const db::Connection& year, const QString& schoolDbPath);

// Classes with their grade level, by grade and class ("select tenlop,
// makhoilop from mPhankhoilop").
struct GradeClassRow
{
    QString className;
    QString gradeCode;
};
QList<GradeClassRow> ReadGradeClasses(const db::Connection& year);

} // namespace registration
