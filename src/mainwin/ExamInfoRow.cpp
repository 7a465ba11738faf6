/*
 * Opens the working exam's exmInfo row, matched by the bound exam code.
 */
#include "mainwin/ExamInfoRow.h"

using namespace Qt::StringLiterals;

bool OpenExamInfoRow(RecordsetPtr& rs, const db::Connection& year, const QString& examCode)
{
    return OpenRecordset(u"SELECT * FROM exmInfo WHERE ExamCode = ?"_s, year, rs, {examCode});
}
