/*
 * Opens the recordsets the exam-form chooser fills its group and subject lists from, on the
 * school-year connection.
 */
#include "examday/ExamFormChoices.h"

using namespace Qt::StringLiterals;

bool OpenFormGroups(RecordsetPtr& rs, const db::Connection& year)
{
    return OpenRecordset(u"SELECT * FROM exmDSnhom ORDER BY MaNhom"_s, year, rs);
}

bool OpenFormSubjects(RecordsetPtr& rs, const db::Connection& year, const QString& groupCode)
{
    // The group code is bound as a parameter, and the inner join drops subject codes missing from
    // mDSMonhoc.
    return OpenRecordset(u"SELECT mDSMonhoc.Mamon, mDSMonhoc.Tenmon FROM mDSMonhoc INNER JOIN exmPhanNhomMon "
                         u"ON mDSMonhoc.Mamon = exmPhanNhomMon.MaMon WHERE exmPhanNhomMon.MaNhom = ? "
                         u"ORDER BY mDSMonhoc.STTMon, mDSMonhoc.Mamon"_s,
                         year, rs, {groupCode});
}
