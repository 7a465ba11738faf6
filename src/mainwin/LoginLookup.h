#pragma once
// The operator row the login dialog (frmLogin) checks a name against, and the
// check of a typed password against an operator's stored one.
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

#include <QString>

// Opens rs on the exmUsers row (UserName, Password, EnablePassword,
// UserLevel) named storedName (bound; UserName compares without regard to
// case); failures are reported as OpenRecordset reports them.
bool OpenOperatorLogin(RecordsetPtr& rs, const db::Connection& year, const QString& storedName);

// Whether `typed` is the password of the operator `storedName` whose exmUsers
// row keeps `stored`: the stored hash checked (an empty or Null one matches
// only the empty password); for an operator copied from the school's user
// list who has not logged in since (PasswordKeptBySchool), the password that
// list keeps. Throws db::DbException when the school's list cannot be read.
bool OperatorPasswordMatches(const QString& storedName, const QString& stored, const QString& typed);

// The stored form of the password once an operator has logged in with it:
// `stored` itself, or for an operator copied from the school's user list
// whose password was kept there, the hash of `typed` (slow: made before any
// transaction). Throws db::DbException when no hash can be made.
QString PasswordKeptAfterLogin(const QString& stored, const QString& typed);

// Writes `kept` into the operator's exmUsers row on `year` when it differs
// from `stored` and the row still keeps `stored`. Throws db::DbException.
void KeepLoginPassword(const db::Connection& year, const QString& storedName, const QString& stored,
                       const QString& kept);
