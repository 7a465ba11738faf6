#pragma once
// Taking a grade level of the school's start-of-year list (TempDShocsinh, in
// the school-year database) over into an exam group, in an exam whose
// candidates are entered for it: every pupil of the grade is registered
// (exmDangKyThi) in the group under the list's own code, with the list's
// name (as stored), birth date and gender and the name sort key. Candidate
// number, room and seat stay empty.
//
// A pupil whose code the exam registers already, in any group, is left as
// registered: taking the same grade over twice adds nobody, and an existing
// registration never changes its code, so its marks, exam-day records and
// anonymisation codes stay with it. Nothing is generated, so no name enters
// the system database's name dictionaries.
//
// The take-over runs in one transaction (a savepoint inside a running one)
// and reports each pupil to CurrentProgress(): a failure, or a cancel by the
// user, leaves the registrations as they were. Every value reaches SQL bound.
// No widgets and no messages; errors are thrown as db::DbException.
#include "platform/db/Connection.h"

#include <QString>
#include <QVariant>

namespace setup {

struct TakeoverResult
{
    int pupils = 0;            // pupils of the grade in the list
    int registered = 0;        // registrations added to the group
    int alreadyRegistered = 0; // pupils the exam registered before, left as they were
    bool cancelled = false;    // the user stopped it: nothing was written
};

// Registers the pupils of gradeLevel (compared as the list's khoilop is)
// into the group groupCode. A pupil row without a code (Null or blank) or
// without a name (Null) throws 94 "Invalid use of Null" and writes nothing;
// a group that does not exist is refused by the foreign key.
TakeoverResult TakeOverStartOfYearList(const db::Connection& connection, const QString& groupCode,
                                       const QVariant& gradeLevel, int charset);

} // namespace setup
