/*
 * Reads the working exam's row from exmInfo into the global CurrentExam and DataVersionText,
 * filling defaults for Null columns. Missing VersionDB and Nienkhoa values are written back
 * through the same connection. formatExamDate converts stored dates to dd/MM/yyyy and raises a
 * DbException for a value it cannot read. That lets the loader's single catch handle it like a
 * database failure. The recordset is closed both on success and in the error handler.
 */
#include "data/CurrentExam.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"

#include <QDate>
#include <QDateTime>


using namespace Qt::StringLiterals;

namespace {

constexpr int KeyLength = 14;

[[noreturn]] void throwTypeMismatch()
{
    // Error number 13 is thrown as a DbException so that LoadCurrentExamInfo's handler shows its
    // read-error message.
    throw db::DbException(13, u"Type mismatch"_s, u"Tessarin"_s);
}

quint8 byteOr(const QVariant& value, quint8 whenNull)
{
    // whenNull stands in for a Null column; a non-null value is converted by ToByte.
    return value.isNull() ? whenNull : ToByte(value);
}

// A stored date ("YYYY-MM-DD", possibly with a time) as "dd/MM/yyyy".
QString formatExamDate(const QVariant& value)
{
    if (value.isNull())
        return QString();
    QDate date;
    if (value.typeId() == QMetaType::QDate)
        date = value.toDate();
    else if (value.typeId() == QMetaType::QDateTime)
        date = value.toDateTime().date();
    else if (value.typeId() == QMetaType::QString)
        date = QDate::fromString(value.toString().trimmed().left(10), Qt::ISODate);
    if (!date.isValid())
        throwTypeMismatch();
    return date.toString(u"dd/MM/yyyy"_s);
}

void showExamInfoError()
{
    ShowMessage(ProductTitle(), u"<b>Lỗi khi thực hiện lấy các thông tin hệ thống của kỳ thi!<nb><bo Đó&ng><ie>"_s);
}

} // namespace

bool LoadCurrentExamInfo(const db::Connection& connection)
{
    RecordsetPtr rs;
    try {
        if (!OpenRecordset(u"SELECT exmInfo.* FROM exmInfo WHERE (ExamCode <> 'sys') AND (ExamCode <> '')"_s,
                           connection, rs)) {
            showExamInfoError();
            return false;
        }
        // With no exam row, the recordset is closed and false is returned with no message and
        // CurrentExam untouched.
        if (rs->eof()) {
            CloseRecordset(rs);
            return false;
        }
        // The row is written back by the key as stored (blanks and all).
        const QVariant storedCode = rs->value(u"ExamCode"_s);
        ExamInfo& exam = CurrentExam;
        // The code is trimmed only in memory; storedCode keeps its padding for the WHERE clauses
        // below.
        exam.ExamCode = storedCode.toString().trimmed();
        const QVariant name = rs->value(u"ExamName"_s);
        exam.ExamName = name.isNull() ? u"Exam"_s : name.toString();

        db::Connection target = connection;   // a handle on the same database, for the write-backs
        const QVariant version = rs->value(u"VersionDB"_s);
        if (version.isNull()) {
            DataVersionText = u"2.0"_s;
            target.execute(u"UPDATE exmInfo SET VersionDB = '2.0' WHERE ExamCode = ?"_s, {storedCode});
        } else {
            DataVersionText = version.toString().trimmed();
        }
        // Nienkhoa is not read into memory; a Null value is only filled in the table with the
        // current school year.
        if (rs->value(u"Nienkhoa"_s).isNull()) {
            target.execute(u"UPDATE exmInfo SET Nienkhoa = ? WHERE ExamCode = ?"_s,
                           {CurrentSchoolYear.trimmed(), storedCode});
        }

        exam.ExamDate = formatExamDate(rs->value(u"ExamDate"_s));
        const quint8 status = byteOr(rs->value(u"ExamStatus"_s), 1);
        // A Null status reads as 1 and a stored 0 is raised to 1, so the stage is never 0 after a
        // load.
        exam.ExamStatus = status == 0 ? 1 : status;
        exam.ExamDataType = byteOr(rs->value(u"ExamDataType"_s), 0);
        exam.ScoringType = byteOr(rs->value(u"ScoringType"_s), 0);
        exam.MarkInputType = byteOr(rs->value(u"MarkInputType"_s), 1);
        exam.KeyPhach = byteOr(rs->value(u"KeyPhach"_s), 0);
        exam.KeyPhachType = byteOr(rs->value(u"KeyPhachType"_s), 0);
        exam.KeyPhachStatus = byteOr(rs->value(u"KeyPhachStatus"_s), 0);
        exam.KeyPhachNumber = byteOr(rs->value(u"KeyPhachNumber"_s), 1);
        const QVariant key = rs->value(u"KeyPhachPassword1"_s);
        // The anonymisation key is kept as a hash, held whole; other forms
        // fill the 14-character field.
        const QString keyText = key.isNull() ? QString() : key.toString();
        // A short key such as "abc" is padded to 14 characters with 11 blanks; a longer one is cut
        // to its first 14.
        exam.KeyPhachPassword1 = IsPasswordHash(keyText) ? keyText : keyText.leftJustified(KeyLength, u' ', true);
        const QVariant keyFile = rs->value(u"KeyPhachFileName"_s);
        exam.KeyPhachFileName = keyFile.isNull() ? QString() : keyFile.toString();
        exam.PhachType = byteOr(rs->value(u"PhachType"_s), 1);

        CloseRecordset(rs);
        return true;
    } catch (const db::DbException&) {
        CaptureError();
        // The close is wrapped so that a second failure while closing does not escape the handler
        // and skip the message.
        IgnoreFailure([&] { CloseRecordset(rs); });
        showExamInfoError();
        return false;
    }
}
