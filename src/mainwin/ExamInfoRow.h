#pragma once
// The exmInfo row the exam-information dialog (frmTTKythiHienthoi) shows for
// the working exam.
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

#include <QString>

// Opens rs on every column of the exmInfo row of examCode (bound); failures
// are reported as OpenRecordset reports them.
bool OpenExamInfoRow(RecordsetPtr& rs, const db::Connection& year, const QString& examCode);
