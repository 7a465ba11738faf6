/*
 * Reads what the group chooser needs from the year's database: every group as a recordset, and the
 * exam's data kind from exmInfo's first row.
 */
#include "candidates/GroupChoice.h"

using namespace Qt::StringLiterals;

bool OpenGroupChoice(RecordsetPtr& rs, const db::Connection& year)
{
    return OpenRecordsetBatch(rs, u"SELECT MaNhom, TenNhom FROM exmDSnhom ORDER BY MaNhom"_s, year, true);
}

std::optional<int> ReadExamDataKind(const db::Connection& year)
{
    RecordsetPtr info;
    if (!OpenRecordset(u"SELECT * FROM exmInfo"_s, year, info))
        return std::nullopt;
    // An exmInfo that has no rows gives no kind, just as a failed open does.
    if (IsRecordsetEmpty(info)) {
        CloseRecordset(info);
        return std::nullopt;
    }
    const QVariant dataType = info->value(u"ExamDataType"_s);
    CloseRecordset(info);
    return dataType.isNull() ? 0 : dataType.toInt();
}
