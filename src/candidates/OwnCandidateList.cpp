/*
 * Reads, checks, saves and renumbers the own candidate registrations of one exam group in
 * exmDangKyThi. ReadCandidates fills the list window. FirstUnnamedRow and HasWorkToSave decide
 * whether a save goes ahead. SaveList then writes every row in one transaction and returns the
 * codes the window puts back into its rows. BirthText and BirthValue convert between the stored
 * date and the typed text, and NumberAfterImport recounts the running numbers after an import.
 */
#include "candidates/OwnCandidateList.h"

#include "common/LegacyRuntime.h"
#include "common/Progress.h"
#include "common/ShownValues.h"
#include "data/PupilCodes.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/SystemHelper.h"

#include <QDate>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace owncandidates {

namespace {

QString text(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

QList<Candidate> ReadCandidates(const db::Connection& year, const QString& groupCode)
{
    QList<Candidate> list;
    db::Statement s(year,
                    u"SELECT MaHocSinh, Hoten, Ngaysinh, Gioitinh, HotenIndex FROM exmDangKyThi "
                    u"WHERE MaNhom = ? ORDER BY HotenIndex"_s);
    s.bindAll({groupCode});
    while (s.step()) {
        const QVariant gender = s.value(3);
        // A Null gender reads as not male; any other value is decided by IsTrue.
        list << Candidate{text(s.value(0)), text(s.value(1)), s.value(2), !gender.isNull() && IsTrue(gender),
                          text(s.value(4))};
    }
    return list;
}

QString BirthText(const QVariant& birth)
{
    return ShownDate(birth, NotADate::ShownEmpty);
}

QVariant BirthValue(const QString& text)
{
    // Surrounding spaces are ignored. A text such as 31/02/2000 parses to an invalid date and so
    // gives Null.
    const QDate date = QDate::fromString(text.trimmed(), u"dd/MM/yyyy"_s);
    return date.isValid() ? QVariant(date) : QVariant();
}

QString SortKeyOf(const QString& storedName, int charset)
{
    return SystemHelper::RegistrationSortKey(storedName, charset).left(StoredSortKeyLength);
}

int FirstUnnamedRow(const QList<ListRow>& rows)
{
    // Returns i + 1 so that the first row is 1 and 0 can mean none. Deleted rows are passed over
    // even when their name is empty.
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!rows.at(i).deleted && rows.at(i).name.trimmed().isEmpty())
            return int(i) + 1;
    return 0;
}

bool HasWorkToSave(const QList<ListRow>& rows)
{
    for (const ListRow& row : rows)
        if ((row.deleted && !row.code.isEmpty()) || (!row.deleted && row.changed))
            return true;
    return false;
}

QStringList SaveList(const db::Connection& year, const QString& groupCode, const QList<ListRow>& rows, int charset)
{
    QStringList codes;
    db::Transaction transaction(year);
    // Only marked rows that are not deleted make progress steps, so the total matches the number
    // of steps the loop takes.
    const auto marked
        = std::count_if(rows.cbegin(), rows.cend(), [](const ListRow& row) { return row.changed && !row.deleted; });
    ProgressRun run(QString(), marked);
    qint64 written = 0;
    db::Statement remove(year, u"DELETE FROM exmDangKyThi WHERE MaHocSinh = ?"_s);
    db::Statement update(year,
                         u"UPDATE exmDangKyThi SET Hoten = ?, HotenIndex = ?, Ngaysinh = ?, Gioitinh = ? "
                         u"WHERE MaHocSinh = ?"_s);
    db::Statement insert(year,
                         u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, "
                         u"Gioitinh) VALUES (?, ?, ?, ?, ?, ?)"_s);
    // made at the first new row, the codes in use read then; those removed after it are freed for the rows below
    std::optional<StudentCodeGenerator> newCodes;
    // Every row, deleted or not, adds exactly one entry to codes, so the result lines up with rows
    // index for index.
    for (const ListRow& row : rows) {
        if (row.deleted) {
            if (!row.code.isEmpty()) {
                remove.bindAll({row.code});
                remove.execute();
                remove.reset();
                // A freed code goes back to the generator only once the generator exists. Codes
                // deleted before the first new row are already gone from the table when it reads
                // the codes in use.
                if (newCodes)
                    newCodes->released(row.code);
            }
            codes << QString();
            continue;
        }
        QString code = row.code;
        if (row.changed) {
            const QString name = row.name.trimmed().left(StoredNameLength);
            // A key the row already carries is kept, cut to length. Otherwise one is made from the
            // trimmed, cut name.
            const QString key
                = row.sortKey.isEmpty() ? SortKeyOf(name, charset) : row.sortKey.left(StoredSortKeyLength);
            const QVariant birth = BirthValue(row.birth);
            // Typed text that is not a date stops the whole save before anything is committed.
            if (birth.isNull() && !row.birth.trimmed().isEmpty())
                throw db::DbException(13, u"Type mismatch"_s);
            if (code.isEmpty()) {
                if (!newCodes)
                    newCodes.emplace(year);
                // For a row without a date, birth.toDate() is an invalid QDate.
                code = newCodes->next(name, row.male, 1, birth.toDate());
                insert.bindAll({code, groupCode, name, key, birth, row.male});
                insert.execute();
                insert.reset();
            } else {
                update.bindAll({name, key, birth, row.male, code});
                update.execute();
                update.reset();
            }
            // written counts only marked rows, so the last step reaches marked. A false step ends
            // the save without committing.
            if (!run.step(++written))
                return {}; // cancelled: the transaction rolls back
        }
        codes << code;
    }
    transaction.commit();
    return codes;
}

QStringList NumberAfterImport(const QStringList& numbers, const QList<bool>& hidden, int rowsBefore)
{
    QStringList result = numbers;
    // A negative rowsBefore means every row is new; a value past the list means no row is.
    rowsBefore = std::clamp(rowsBefore, 0, int(numbers.size()));
    int last = 0;
    // Walks back to the last row before the import that is not hidden. Rows past the end of hidden
    // count as shown.
    for (int i = rowsBefore - 1; i >= 0; --i) {
        if (i < hidden.size() && hidden.at(i))
            continue;
        bool ok = false;
        const int n = numbers.at(i).trimmed().toInt(&ok);
        // Example: shown numbers 1, 2, 3 before two imported rows give 4 and 5. A non-number or 0
        // in that last shown row restarts the added rows at 1.
        last = ok && n > 0 ? n : 0;
        break;
    }
    for (int i = rowsBefore; i < result.size(); ++i)
        result[i] = QString::number(++last);
    return result;
}

} // namespace owncandidates
