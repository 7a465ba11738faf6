/*
 * Checks and writes a new exam in the school-year data. CheckNewExam runs its refusals in a fixed
 * order: an exam already in the working tables, then a missing code, a bad code, a code already
 * listed, and a missing name. ExamCreationMessage turns each refusal into its message. CreateExam
 * runs the same check again inside its own transaction before it writes the exmList and exmInfo
 * rows and the exam setting, so everything is written together or nothing is.
 */
#include "mainwin/ExamCreation.h"

#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SettingsRows.h"
#include "platform/db/DbError.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

using namespace Qt::StringLiterals;

namespace {

// An empty text becomes a Null QVariant, so the optional columns (objective, prefix) store NULL
// rather than an empty string.
QVariant textOrNull(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

bool IsValidExamCode(const QString& typed)
{
    // The code is trimmed first, so " HK1_A " passes as "HK1_A", while ".HK1" fails at the leading
    // dot and "HK1/A" fails at the '/'. Any Unicode letter or digit passes isLetterOrNumber,
    // accented letters included.
    const QString code = typed.trimmed();
    if (code.isEmpty() || code.size() > ExamCodeMaxLength || code.startsWith(u'.'))
        return false;
    for (const QChar c : code) {
        if (c.isLetterOrNumber() || c == u' ' || c == u'-' || c == u'_' || c == u'.')
            continue;
        return false;
    }
    return true;
}

QString ExamInWorkingTables(const db::Connection& yearConnection)
{
    // Runs on its own copy of the given connection. LIMIT 1 takes whichever non-'sys', non-empty
    // row comes first, and a Null result means no exam.
    db::Connection year(yearConnection);
    const QVariant code = year.scalar(
        u"SELECT ExamCode FROM exmInfo WHERE ExamCode <> 'sys' AND ExamCode <> '' LIMIT 1"_s);
    return code.isNull() ? QString() : code.toString().trimmed();
}

ExamCreationCheck CheckNewExam(const db::Connection& yearConnection, const ExamSettings& exam, int charset,
                               QString* heldExam)
{
    // The held exam is checked first and handed back through heldExam even when it is empty, so
    // callers can always read it after the call.
    const QString held = ExamInWorkingTables(yearConnection);
    if (heldExam)
        *heldExam = held;
    if (!held.isEmpty())
        return ExamCreationCheck::ExamInTables;

    const QString code = exam.code.trimmed();
    if (code.isEmpty())
        return ExamCreationCheck::MissingCode;
    if (!IsValidExamCode(code))
        return ExamCreationCheck::BadCode;

    // Codes compare without regard to case in the data character set; the
    // list of the school year's exams is short, so it is read whole.
    const QString wanted = VietTextHelper::ToUpper(VietTextHelper::encode(code, charset), charset);
    // exmList holds codes already encoded, so only ToUpper is applied to each listed code before
    // it is compared with the encoded, upper-cased typed code.
    db::Statement list(yearConnection, u"SELECT ExamCode FROM exmList"_s);
    while (list.step()) {
        const QString listed = list.value(0).toString().trimmed();
        if (VietTextHelper::ToUpper(listed, charset) == wanted)
            return ExamCreationCheck::ExistingCode;
    }

    // The name is checked last, so a duplicate or bad code is reported before a missing name.
    if (exam.name.trimmed().isEmpty())
        return ExamCreationCheck::MissingName;
    return ExamCreationCheck::Ok;
}

QString ExamCreationMessage(ExamCreationCheck check, const QString& heldExam)
{
    // heldExam is the only value placed in a message, and it goes through escapeMarkup so its
    // characters cannot break the message markup.
    switch (check) {
    case ExamCreationCheck::Ok:
        return {};
    case ExamCreationCheck::ExamInTables:
        return u"Chương trình <b>đang làm việc với kỳ thi "_s + msgbox::escapeMarkup(heldExam)
            + u"<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s;
    case ExamCreationCheck::MissingCode:
        return u"Bạn chưa nhập <b>mã kỳ thi<nb>!<bo Đó&ng><ix>"_s;
    case ExamCreationCheck::BadCode:
        return u"<b>Mã kỳ thi<nb> chỉ được gồm <b>chữ cái<nb>, <b>chữ số<nb>, dấu cách và các dấu "
               u"<b>- _ .<nb>, không bắt đầu bằng dấu chấm!<bo Đó&ng><ix>"_s;
    case ExamCreationCheck::ExistingCode:
        return u"Giá trị <b>mã kỳ thi<nb> bạn nhập <b>đã tồn tại<nb>!<bo Đó&ng><ix>"_s;
    case ExamCreationCheck::MissingName:
        return u"Bạn chưa nhập <b>tên kỳ thi<nb>!<bo Đó&ng><ix>"_s;
    }
    // Reached only for a value that no case names.
    return {};
}

void CreateExam(const db::Connection& yearConnection, const QString& schoolDbPath, const QString& schoolYear,
                const QString& dataVersionText, const ExamSettings& exam, int charset)
{
    db::Connection year(yearConnection);
    // The transaction spans the re-check and every write, so a throw anywhere before commit leaves
    // nothing written.
    db::Transaction transaction(year);

    // Checked again inside the transaction, so that what is written follows
    // from what was checked.
    if (CheckNewExam(year, exam, charset) != ExamCreationCheck::Ok)
        throw db::DbException(db::ErrorCode::NotAllowed, u"The new exam was refused by its checks."_s,
                              u"Tessarin.CreateExam"_s,
                              u"Trong lúc tạo kỳ thi, một bản khác của chương trình đã thay đổi dữ liệu nên kỳ thi mới "
                              u"không còn hợp lệ. Chưa có gì được ghi. Bạn hãy thực hiện lại."_s,
                              db::Cause::Changed);

    // Each typed text is trimmed and then encoded into the data character set, the same form that
    // CheckNewExam compares against.
    const auto stored = [charset](const QString& typed) { return VietTextHelper::encode(typed.trimmed(), charset); };
    const QString code = stored(exam.code);
    const QString name = stored(exam.name);
    const QVariant objective = textOrNull(stored(exam.objective));
    const QVariant prefix = textOrNull(stored(exam.prefix));

    // Tables without an exam row start the exam empty, with the school's
    // operators of this school year.
    const QVariant rows = year.scalar(u"SELECT COUNT(*) FROM exmInfo"_s);
    // COUNT(*) includes 'sys' rows, so the tables are emptied and the operators copied only when
    // exmInfo has no rows at all. Operator passwords are copied hashed.
    if (rows.toLongLong() < 1) {
        if (!ClearExamTables(year))
            throw db::DbException(db::ErrorCode::GeneralFailure, u"The exam tables could not be emptied."_s,
                                  u"Tessarin.CreateExam"_s, u"Không xoá được dữ liệu trong các bảng kỳ thi."_s);
        CopyOperatorsFromSchool(year, schoolDbPath, CopiedPasswords::Hashed);
    }

    year.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName, Notes) VALUES (?, ?, ?, ?)"_s,
                 {code, exam.date, name, objective});
    // The version column falls back to "2.0" when dataVersionText is blank. KeyPhachNumber and
    // ExamStatus are written as fixed values, and the four later KeyPhach passwords as NULL.
    year.execute(u"INSERT INTO exmInfo (ExamCode, ExamDate, ExamName, ExamObjective, ExamDataType, SBDPrefix, "
                 u"RoundMark, DecimalMark, MarkInputType, VersionDB, Nienkhoa, KeyPhach, KeyPhachNumber, "
                 u"KeyPhachPassword2, KeyPhachPassword3, KeyPhachPassword4, KeyPhachPassword5, ExamStatus) "
                 u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, NULL, NULL, NULL, NULL, 1)"_s,
                 {code, exam.date, name, objective, int(exam.examDataType), prefix, SettingValue(exam.roundMark),
                  SettingValue(exam.decimalMark), int(exam.markInputType), dataVersionText.trimmed().isEmpty() ? u"2.0"_s : dataVersionText.trimmed(),
                  schoolYear.trimmed(), int(exam.keyPhach)});

    // The tables now hold an exam; the settings row is added when missing.
    WriteSetting(year, SettingsTable::Exam, u"examDataStatus"_s, u"1"_s);

    transaction.commit();
}
