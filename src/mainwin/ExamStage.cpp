/*
 * Reads and writes ExamStatus through one shared row filter, so both touch the same exmInfo rows.
 */
#include "mainwin/ExamStage.h"

using namespace Qt::StringLiterals;

namespace {

const QString ExamRowCondition = u" WHERE ExamCode <> 'sys' AND ExamCode <> ''"_s;

} // namespace

bool OpenStoredExamStage(RecordsetPtr& rs, const db::Connection& year)
{
    return OpenRecordset(u"SELECT ExamStatus FROM exmInfo"_s + ExamRowCondition, year, rs);
}

int WriteExamStage(db::Connection& year, int stage)
{
    // The update has no row limit, so every row the filter matches gets the stage.
    return year.execute(u"UPDATE exmInfo SET ExamStatus = ?"_s + ExamRowCondition, {stage});
}
