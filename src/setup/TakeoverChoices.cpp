/*
 * Three fixed queries on the school-year connection, each handed to OpenRecordsetBatch with the
 * same final flag and its result returned unchanged.
 */
#include "setup/TakeoverChoices.h"

using namespace Qt::StringLiterals;

bool OpenStartOfYearProbe(RecordsetPtr& rs, const db::Connection& year)
{
    return OpenRecordsetBatch(rs, u"SELECT * FROM TempDShocsinh LIMIT 1"_s, year, true);
}

bool OpenTakeoverGroups(RecordsetPtr& rs, const db::Connection& year)
{
    return OpenRecordsetBatch(rs, u"SELECT manhom, tennhom FROM exmDSnhom ORDER BY manhom"_s, year, true);
}

bool OpenTakeoverGrades(RecordsetPtr& rs, const db::Connection& year)
{
    return OpenRecordsetBatch(rs, u"SELECT DISTINCT khoilop FROM TempDShocsinh ORDER BY khoilop"_s, year, true);
}
