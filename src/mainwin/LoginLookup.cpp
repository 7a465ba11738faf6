/*
 * Finds an operator's exmUsers row and checks a typed password, either against the stored hash or
 * through the school's list. After a login, a password the school kept is replaced by a fresh
 * hash.
 */
#include "mainwin/LoginLookup.h"

#include "data/ExamTables.h"
#include "data/PasswordHash.h"

using namespace Qt::StringLiterals;

bool OpenOperatorLogin(RecordsetPtr& rs, const db::Connection& year, const QString& storedName)
{
    return OpenRecordset(u"SELECT UserName, Password, EnablePassword, UserLevel FROM exmUsers WHERE UserName = ?"_s,
                         year, rs, {storedName});
}

bool OperatorPasswordMatches(const QString& storedName, const QString& stored, const QString& typed)
{
    if (IsPasswordKeptBySchool(stored))
        return SchoolPasswordMatches(storedName, typed);
    return VerifyPassword(stored, typed);
}

QString PasswordKeptAfterLogin(const QString& stored, const QString& typed)
{
    return IsPasswordKeptBySchool(stored) ? HashPassword(typed) : stored;
}

void KeepLoginPassword(const db::Connection& year, const QString& storedName, const QString& stored,
                       const QString& kept)
{
    // Nothing is written when the value is unchanged, as it is whenever PasswordKeptAfterLogin
    // returned `stored`.
    if (kept == stored)
        return;
    // Matching the old Password too means the write changes nothing if the row moved on since it
    // was read.
    db::Connection(year).execute(u"UPDATE exmUsers SET Password = ? WHERE UserName = ? AND Password = ?"_s,
                                 {kept.isEmpty() ? QVariant(u""_s) : QVariant(kept), storedName, stored});
}
