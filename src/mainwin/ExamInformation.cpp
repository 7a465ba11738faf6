/*
 * Saves an existing exam's editable settings in one transaction. It updates the exmList row and
 * the exmInfo row by their stored code, then records the backup setting. An exmInfo update that
 * matches no row throws, which undoes the exmList update as well.
 */
#include "mainwin/ExamInformation.h"

#include "data/SettingsRows.h"
#include "platform/db/DbError.h"
#include "platform/text/VietTextHelper.h"

using namespace Qt::StringLiterals;

namespace {

// Trims the text and turns an empty result into NULL; any other text is encoded into the data
// character set.
QVariant storedOrNull(const QString& typed, int charset)
{
    const QString text = typed.trimmed();
    return text.isEmpty() ? QVariant() : QVariant(VietTextHelper::encode(text, charset));
}

} // namespace

void SaveExamSettings(const db::Connection& yearConnection, const QString& storedCode, const ExamSettings& settings,
                      bool backupOnLock, int charset)
{
    // The name does not go through storedOrNull, so a blank name is stored as an empty string
    // rather than NULL.
    const QString name = VietTextHelper::encode(settings.name.trimmed(), charset);
    const QVariant objective = storedOrNull(settings.objective, charset);
    const QVariant prefix = storedOrNull(settings.prefix, charset);

    db::Connection year(yearConnection);
    db::Transaction transaction(year);
    year.execute(u"UPDATE exmList SET ExamDate = ?, ExamName = ?, Notes = ? WHERE ExamCode = ?"_s,
                 {settings.date, name, objective, storedCode});
    // COALESCE keeps the stored RoundMark, DecimalMark or ScoringType whenever SettingValue yields
    // Null for that setting.
    const int changed = year.execute(
        u"UPDATE exmInfo SET ExamDate = ?, ExamName = ?, ExamObjective = ?, SBDPrefix = ?, "
        u"RoundMark = COALESCE(?, RoundMark), DecimalMark = COALESCE(?, DecimalMark), MarkInputType = ?, "
        u"SLHSPT = ?, ScoringType = COALESCE(?, ScoringType), KeyPhach = ? WHERE ExamCode = ?"_s,
        {settings.date, name, objective, prefix, SettingValue(settings.roundMark), SettingValue(settings.decimalMark),
         int(settings.markInputType), settings.pupilsPerRoom, SettingValue(settings.scoringType),
         int(settings.keyPhach), storedCode});
    // Only the exmInfo update's count is checked. Throwing here abandons the uncommitted exmList
    // update as well.
    if (changed == 0)
        throw db::DbException(db::ErrorCode::RowNotFound, u"The exam "_s + storedCode + u" has no exmInfo row."_s,
                              u"Tessarin.SaveExamSettings"_s,
                              u"Bản ghi thông tin của kỳ thi không còn trong dữ liệu (một bản khác của chương trình "
                              u"đã thay đổi dữ liệu). Chưa có gì được ghi."_s,
                              db::Cause::Changed);
    const QString backup = backupOnLock ? u"True"_s : u"False"_s;
    WriteSetting(year, SettingsTable::Exam, u"dataBackup"_s, backup);
    transaction.commit();
}
