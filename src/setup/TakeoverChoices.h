#pragma once
// What the start-of-year take-over dialog (frmNhomKhoi) offers: the check
// that a start-of-year list exists, the exam groups and the list's grade
// levels, each opened client-side into a recordset whose record n + 1 stands
// for list entry n. Failures are reported as OpenRecordsetBatch reports them.
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

// At most one row of TempDShocsinh (empty when the list is empty).
bool OpenStartOfYearProbe(RecordsetPtr& rs, const db::Connection& year);
// Every group's manhom and tennhom, in code order.
bool OpenTakeoverGroups(RecordsetPtr& rs, const db::Connection& year);
// The distinct khoilop of TempDShocsinh, in order.
bool OpenTakeoverGrades(RecordsetPtr& rs, const db::Connection& year);
