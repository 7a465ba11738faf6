#pragma once
// What the group chooser (frmChonNhom) reads: its group recordset, which the
// summaries read the chosen group from, and the exam's data kind for the
// room lists.
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

#include <optional>

// Opens rs on every group's MaNhom and TenNhom in code order (client-side,
// so the list and the recordset keep one order). Failures are reported as
// OpenRecordsetBatch reports them.
bool OpenGroupChoice(RecordsetPtr& rs, const db::Connection& year);

// exmInfo's ExamDataType (Null reads as 0); nullopt when exmInfo cannot be
// opened (reported as OpenRecordset reports it) or holds no row.
std::optional<int> ReadExamDataKind(const db::Connection& year);
