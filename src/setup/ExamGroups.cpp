/*
 * Carries out the exam-group operations on exmDSnhom: reads step a db::Statement row by row, and
 * each write opens a db::Transaction on a copy of the connection and commits only after its last
 * statement. InsertExamGroup reads the stored codes and inserts its row inside the same
 * transaction.
 */
#include "setup/ExamGroups.h"

#include "common/LegacyRuntime.h"
#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace examgroups {

namespace {

ExamGroup readRow(const db::Statement& read)
{
    // The columns in the order ReadExamGroups selects them: code, name, symbol, subjects, rooms.
    return ExamGroup{read.value(0), read.value(1), read.value(2), read.value(3), read.value(4)};
}

QList<QVariant> storedCodes(const db::Connection& connection)
{
    QList<QVariant> codes;
    db::Statement read(connection, u"SELECT MaNhom FROM exmDSnhom"_s);
    while (read.step())
        codes.append(read.value(0));
    return codes;
}

qint64 countOf(const db::Connection& connection, const QString& sql, const QVariant& code)
{
    db::Connection c = connection;
    return c.scalar(sql, {code}).toLongLong();
}

} // namespace

QList<ExamGroup> ReadExamGroups(const db::Connection& connection)
{
    QList<ExamGroup> groups;
    db::Statement read(connection, u"SELECT MaNhom, TenNhom, GP, SLMonthi, SLPhongthi FROM exmDSnhom"_s);
    while (read.step())
        groups.append(readRow(read));
    return groups;
}

std::optional<QString> NextGroupCode(const QList<QVariant>& codes)
{
    // Starting at 0 makes an empty list give 1, that is "01"; stored codes "03" and "07" give 8.
    int highest = 0;
    for (const QVariant& code : codes)
        highest = std::max(highest, int(ToByte(code)));
    const int next = highest + 1;
    // With "99" stored, next is 100 and no code is returned.
    if (next > MaxGroupCode)
        return std::nullopt;
    // Width 2 with '0' fill pads 8 to "08"; 10 to 99 stay as they are.
    return u"%1"_s.arg(next, 2, 10, QLatin1Char('0'));
}

EntryCheck CheckGroupEntry(const GroupEntry& entry)
{
    // The order of the checks decides which box is reported when several are blank.
    if (entry.name.trimmed().isEmpty())
        return EntryCheck::MissingName;
    if (entry.subjects.trimmed().isEmpty())
        return EntryCheck::MissingSubjects;
    if (entry.rooms.trimmed().isEmpty())
        return EntryCheck::MissingRooms;
    return EntryCheck::Ok;
}

GroupValues ValuesOfEntry(const GroupEntry& entry, int charset)
{
    const QString symbol = entry.symbol.trimmed();
    return GroupValues{
        VietTextHelper::encode(entry.name.trimmed(), charset),
        symbol.isEmpty() ? QVariant() : QVariant(symbol),
        int(ToByte(entry.subjects.trimmed())),
        int(ToByte(entry.rooms.trimmed())),
    };
}

std::optional<ExamGroup> InsertExamGroup(const db::Connection& connection, const GroupValues& values)
{
    db::Connection c = connection;
    db::Transaction transaction(c);
    const std::optional<QString> code = NextGroupCode(storedCodes(c));
    // Returning here skips commit, and no INSERT has run.
    if (!code)
        return std::nullopt;
    c.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) VALUES (?, ?, ?, ?, ?)"_s,
              {*code, values.name, values.symbol, values.subjects, values.rooms});
    transaction.commit();
    return ExamGroup{*code, values.name, values.symbol, values.subjects, values.rooms};
}

int UpdateExamGroup(const db::Connection& connection, const QVariant& code, const GroupValues& values)
{
    db::Connection c = connection;
    db::Transaction transaction(c);
    const int written
        = c.execute(u"UPDATE exmDSnhom SET TenNhom = ?, GP = ?, SLMonthi = ?, SLPhongthi = ? WHERE MaNhom = ?"_s,
                    {values.name, values.symbol, values.subjects, values.rooms, code});
    transaction.commit();
    return written;
}

DeleteResult DeleteExamGroup(const db::Connection& connection, const QVariant& code)
{
    db::Connection c = connection;
    db::Transaction transaction(c);
    // Subjects are asked first, so a group with both subjects and candidates reports HasSubjects.
    if (countOf(c, u"SELECT COUNT(*) FROM exmPhanNhomMon WHERE MaNhom = ?"_s, code) > 0)
        return DeleteResult::HasSubjects;
    if (countOf(c, u"SELECT COUNT(*) FROM exmDangKyThi WHERE MaNhom = ?"_s, code) > 0)
        return DeleteResult::HasCandidates;
    const int deleted = c.execute(u"DELETE FROM exmDSnhom WHERE MaNhom = ?"_s, {code});
    transaction.commit();
    // Zero rows deleted means no group had that code.
    return deleted > 0 ? DeleteResult::Deleted : DeleteResult::NotFound;
}

bool IsSymbolCharacter(QChar c)
{
    const char16_t u = c.toUpper().unicode();
    // The letter test also requires the character as typed to be below 0x80, so a non-ASCII
    // character whose upper case falls in A to Z is refused; 'a' becomes 'A' and passes.
    return (u >= u'A' && u <= u'Z' && c.unicode() < 0x80) || (u >= u'0' && u <= u'9');
}

} // namespace examgroups
