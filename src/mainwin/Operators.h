#pragma once
// The operators of the working exam (exmUsers): their user IDs, the lists by
// level, who may edit or delete whom, creating, editing and deleting an
// operator and changing one's own password. No widgets and no messages: the
// operator windows call these and report what happens.
//
// User IDs are "U", the level digit and the operator's number within the
// level in at least four digits (U10003: the third operator of level 1).
// Operators copied from the school's user list may carry IDs of other forms;
// every rule here reads them as generously as it can (UserIDNumber).
//
// Passwords are stored as libsodium hashes (data/PasswordHash.h); Null
// stands for "no password", which only the empty password matches. Every
// name and value reaches SQL as a bound parameter. Errors of the database
// are thrown as db::DbException.
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace operators {

inline constexpr int LevelCount = 3;   // 0 administrator, 1 data entry, 2 user

// "U", the level digit and the number in at least four digits:
// (1, 3) → "U10003", (2, 100) → "U20100", (0, 12345) → "U012345".
QString FormatUserID(int level, qint64 number);

// The operator number an ID carries: for "U<digit><digits>" the digits after
// the level digit ("U10003" → 3, "U1003" → 3, "U2012345" → 12345); for any
// other ID its last run of digits ("GV-12" → 12, "U2-7a" → 7); 0 for an ID
// without digits, an empty or Null ID, or a number too long to read.
qint64 UserIDNumber(const QVariant& id);

// One row of exmUsers as the operator windows need it.
struct OperatorRow
{
    QVariant userId;              // Null when the row has none
    QString userName;             // as stored (data character set)
    int level = 0;
    bool enablePassword = false;  // the operator may log in
    bool hasPassword = false;     // a password is stored (never the password itself)
};

// The operators of the level in ID order: by the number their ID carries,
// then by the ID's text without regard to case; rows without an ID first.
QList<OperatorRow> LoadOperators(const db::Connection& connection, int level);

// The ID for a new operator of the level: one above the highest number that
// the level's IDs carry (1 for an empty level), moved further up while an
// operator of any level already holds that ID.
QString NextUserID(const db::Connection& connection, int level);

// Gives the level's operators the IDs U<level>0001, U<level>0002, … in their
// ID order, so that the numbers are dense again after a deletion. A row
// without an ID keeps none and takes no number. Only the rows whose ID
// changes are written, in one transaction (savepoint inside a running one).
// Returns the rows written.
int RenumberUserIDs(const db::Connection& connection, int level);

// The operator named ADMIN (trimmed, without regard to case) is protected:
// nobody edits or deletes it in the level-0 list.
bool IsAdminName(const QString& userName);

// What a click on an edit or delete button does with the selected operator.
enum class Access {
    Ignored,   // nothing happens, no message
    Refused,   // the operator is told that this is not allowed
    Allowed,
};

// Level 0: the ADMIN operator is ignored; another is edited by ADMIN or by
// himself, and deleted by ADMIN only. Levels 1 and 2: always allowed. Names
// compared trimmed and without regard to case.
Access EditAccess(int level, const QString& selectedName, const QString& currentUser);
Access DeleteAccess(int level, const QString& selectedName, const QString& currentUser);

// Whether an operator of that name exists (without regard to case).
bool OperatorNameExists(const db::Connection& connection, const QString& userName);

// The stored form of a password typed in the operator dialog: Null when the
// password is switched off or the text holds only blanks, else its hash.
QVariant StoredPasswordFor(const QString& typedPassword, bool enablePassword);

// Creates the operator with the next ID of the level (both in one
// transaction) and returns the ID given. The name is stored as given.
QString CreateOperator(const db::Connection& connection, const QString& userName, int level,
                       const QString& typedPassword, bool enablePassword);

// Edits an operator's password settings. With the password switched off the
// stored password is removed. With it on, an empty typed password keeps the
// stored one, a text of blanks removes it, anything else replaces it. Name,
// level and ID never change. Returns the rows written (0: no such operator).
int UpdateOperator(const db::Connection& connection, const QString& userName, const QString& typedPassword,
                   bool enablePassword);

// Deletes the operator and renumbers the level's IDs, in one transaction.
// Returns the rows deleted (0: no such operator; nothing is renumbered then).
int DeleteOperator(const db::Connection& connection, const QString& userName, int level);

enum class PasswordChange {
    Changed,
    NoOperator,         // no operator of that name at that level
    WrongOldPassword,
};

// Changes the password of the operator of that name and level after the old
// password has been checked against the stored hash. An empty new password
// removes the password (Null). Nothing is written unless the result is
// Changed.
PasswordChange ChangeOwnPassword(const db::Connection& connection, const QString& userName, int level,
                                 const QString& oldPassword, const QString& newPassword);

// An operator's stored name as the deletion question shows it: decoded from
// the data character set, trimmed, in capitals and escaped for the mark-up
// (names copied from the school's user list are not filtered as typed ones
// are).
QString NameForMessage(const QString& storedName, int charset);

// Whether a character may be typed into an operator's name: a digit, or a
// character from "A" to "z" (the letters and the six signs between them).
bool IsNameCharacter(QChar c);

} // namespace operators
