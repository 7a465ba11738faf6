#pragma once
// What the exam-day form chooser (frmInmauTheoDoiThi) reads: the groups and
// a group's subjects, each into a recordset whose record n + 1 stands for list
// entry n. Failures are reported as OpenRecordset reports them.
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

#include <QString>

// Every column of every group (SLPhongthi included), in code order.
bool OpenFormGroups(RecordsetPtr& rs, const db::Connection& year);
// The group's subjects (Mamon, Tenmon) that stand in the subject list, in
// the subjects' order, equal places by code.
bool OpenFormSubjects(RecordsetPtr& rs, const db::Connection& year, const QString& groupCode);
