#pragma once
// The working exam's stage as stored: exmInfo's ExamStatus on the exam's own
// row (every row but the 'sys' and empty-code ones), read and written for the
// exam-stage dialog (frmExamTimer).
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

// Opens rs on ExamStatus of the exam's row; failures are reported as
// OpenRecordset reports them.
bool OpenStoredExamStage(RecordsetPtr& rs, const db::Connection& year);
// Stores the stage on the exam's row; returns the rows written (0: exmInfo
// holds no exam). Errors are thrown as db::DbException.
int WriteExamStage(db::Connection& year, int stage);
