#pragma once
// The own candidate list of an exam whose candidates are entered for it: the
// registrations of one exam group as the list window shows, numbers and
// saves them. Plain functions, without widgets; the window (frmNHDSHS) only
// wires them.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace owncandidates {

// One registration of a group as stored (exmDangKyThi).
struct Candidate
{
    QString code;   // MaHocSinh
    QString name;   // Hoten, as stored (data character set)
    QVariant birth; // Ngaysinh; Null when not given
    bool male = false;
    QString sortKey; // HotenIndex
};

// The registrations of a group in name-key order; the group code is bound.
// Throws db::DbException.
QList<Candidate> ReadCandidates(const db::Connection& year, const QString& groupCode);

// "dd/MM/yyyy", empty for Null or a value that is no date.
QString BirthText(const QVariant& birth);
// The stored date of a typed "dd/MM/yyyy"; Null when empty or no date.
QVariant BirthValue(const QString& text);

// One row of the list as the window holds it (the new-entry row excluded).
struct ListRow
{
    QString code{};  // empty for a row not saved yet
    QString name{};  // as stored (data character set)
    QString birth{}; // "dd/MM/yyyy" or empty
    bool male = false;
    QString sortKey{};    // empty: made from the name when saved
    bool changed = false; // the row's change mark
    bool deleted = false; // hidden as deleted
};

// The position (1 = the first row) of the first row not deleted whose
// trimmed name is empty; 0 when every such row has a name. A save refuses
// while there is one.
int FirstUnnamedRow(const QList<ListRow>& rows);

// True when a save has something to write: a saved row deleted or a row
// carrying its change mark.
bool HasWorkToSave(const QList<ListRow>& rows);

// The longest name and name key stored.
inline constexpr int StoredNameLength = 40;
inline constexpr int StoredSortKeyLength = 45;

// The name key of a name as stored (data character set `charset`).
QString SortKeyOf(const QString& storedName, int charset);

// Writes the list of the group in one transaction: deletes the registrations
// of the deleted saved rows, updates the marked saved rows and adds the
// marked new ones under a new pupil code (made in one pass by
// StudentCodeGenerator: the codes GenerateStudentCode gives row by row; the
// date part is random for a row without a birth date). Names are stored
// trimmed and cut to StoredNameLength, keys cut to StoredSortKeyLength; a row without a
// key gets one from its name in `charset`. An empty birth date stores none,
// also over a stored one; a birth text that is no dd/MM/yyyy date throws
// (13, "Type mismatch"). Long work: one progress step per marked row.
// Returns the codes of the rows, in order (new codes filled in; empty for
// deleted rows), and no codes at all when the user cancelled. Nothing is
// written when it throws (db::DbException) or is cancelled.
QStringList SaveList(const db::Connection& year, const QString& groupCode, const QList<ListRow>& rows, int charset);

// The running numbers of the list after an import appended rows at its end.
// `numbers` are the rows' number cells and `hidden` tells which rows are
// hidden as deleted; the first `rowsBefore` rows were there before the import.
// The added rows continue from the number of the last shown row before them
// (1, 2, ... when there is none, or it holds no number above 0); every other row keeps
// its number. Returns the numbers of all rows.
QStringList NumberAfterImport(const QStringList& numbers, const QList<bool>& hidden, int rowsBefore);

} // namespace owncandidates
