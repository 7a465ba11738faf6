/*
 * Reads and writes single rows of exmSYSVARS and sysVars by key, and keeps the five mirrored exam
 * globals in step with their rows. The read, update and write build their SQL from tableName and
 * KeyMatch. Update and write first run the value through mirrorOf, which converts it before any
 * SQL runs. After the write they register the resulting assignment with whenCommitted.
 * InsertInitialExamSettings and LoadExamSysVars go through the same MirroredSettings list to
 * create or load all five rows.
 */
#include "data/SettingsRows.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"

#include <QList>

#include <algorithm>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

QString tableName(SettingsTable table)
{
    return table == SettingsTable::Exam ? u"exmSYSVARS"_s : u"sysVars"_s;
}

// Starts with a blank because it is appended straight after the table name or SET clause; the key
// is always the last parameter.
const QString KeyMatch = u" WHERE UCASE(TRIM(sVar)) = UCASE(TRIM(?))"_s;

// Sets a mirror to a value converted beforehand.
using Assign = std::function<void()>;

struct MirroredSetting
{
    QString key;
    bool editable;     // sEditable of the row a new table gets
    QString initial;   // sDefault of that row, and of a missing row put back
    Assign (*mirror)(const QVariant& stored);   // converts the stored value (Null: the first value); throws
};

// Each converter runs before the write, so a value ToByte refuses throws with nothing written; a
// Null value converts to the same value as initial.
const MirroredSetting MirroredSettings[] = {
    {u"examDataStatus"_s, false, u"0"_s,
     [](const QVariant& v) -> Assign {
         const quint8 status = v.isNull() ? 0 : ToByte(v);
         return [status] { ExamDataStatus = status; };
     }},
    {u"CurrentUser"_s, false, u"Admin"_s,
     [](const QVariant& v) -> Assign {
         const QString user = v.isNull() ? u"Admin"_s : v.toString();
         return [user] { CurrentUser = user; };
     }},
    {u"CurrentUserLevel"_s, false, u"0"_s,
     [](const QVariant& v) -> Assign {
         const quint8 level = v.isNull() ? 0 : ToByte(v);
         return [level] { CurrentUserLevel = level; };
     }},
    {u"dataBackup"_s, true, u"True"_s,
     [](const QVariant& v) -> Assign {
         // A Null value counts as true, matching the initial "True".
         const bool backup = v.isNull() || IsTrue(v);
         return [backup] { DataBackupOnLock = backup; };
     }},
    {u"Version"_s, false, u"2.0"_s,
     [](const QVariant& v) -> Assign {
         const QString version = v.isNull() ? u"2.0"_s : v.toString();
         return [version] { DataVersionText = version; };
     }},
};

// The mirror a write of the value sets, when the row has one on this
// connection; converted before anything is written.
Assign mirrorOf(const db::Connection& connection, SettingsTable table, const QString& key, const QVariant& value)
{
    // Only exmSYSVARS on YearConnection is mirrored; the same key written on another connection
    // sets no global.
    if (table != SettingsTable::Exam || !(connection == YearConnection))
        return {};
    for (const MirroredSetting& setting : MirroredSettings) {
        if (SameName(setting.key, key))
            return setting.mirror(value);
    }
    return {};
}

void insertRow(const db::Connection& connection, SettingsTable table, const QString& key, bool editable,
               const QVariant& value)
{
    db::Connection(connection).execute(
        u"INSERT INTO "_s + tableName(table) + u" (sVar, sEditable, sDefault) VALUES (?, ?, ?)"_s,
        {key, editable, value});
}

// Returns the number of changed rows; several rows whose keys differ only in case or end blanks
// are all updated.
int updateRows(const db::Connection& connection, SettingsTable table, const QString& key, const QVariant& value)
{
    return db::Connection(connection).execute(u"UPDATE "_s + tableName(table) + u" SET sDefault = ?"_s + KeyMatch,
                                              {value, key});
}

} // namespace

std::optional<QVariant> ReadSetting(const db::Connection& connection, SettingsTable table, const QString& key)
{
    // LIMIT 1 with no ORDER BY: among duplicate keys, which row is first is left to the database
    // engine.
    db::Statement read(connection, u"SELECT sDefault FROM "_s + tableName(table) + KeyMatch + u" LIMIT 1"_s);
    read.bindAll({key});
    if (!read.step())
        return std::nullopt;
    return read.value(0);
}

int UpdateSetting(const db::Connection& connection, SettingsTable table, const QString& key, const QVariant& value)
{
    const Assign mirror = mirrorOf(connection, table, key, value);
    const int changed = updateRows(connection, table, key, value);
    // The mirror is set only when some row changed, so a key with no row leaves the global as it
    // was.
    if (changed > 0 && mirror)
        db::Connection(connection).whenCommitted(mirror);
    return changed;
}

void WriteSetting(const db::Connection& connection, SettingsTable table, const QString& key, const QVariant& value,
                  bool editable)
{
    const Assign mirror = mirrorOf(connection, table, key, value);
    // Unlike UpdateSetting, the mirror is registered whether the row was updated or inserted.
    if (updateRows(connection, table, key, value) == 0)
        insertRow(connection, table, key, editable, value);
    if (mirror)
        db::Connection(connection).whenCommitted(mirror);
}

// The mirror of each initial value is registered only on YearConnection; another connection gets
// the rows alone.
void InsertInitialExamSettings(const db::Connection& connection)
{
    for (const MirroredSetting& setting : MirroredSettings) {
        insertRow(connection, SettingsTable::Exam, setting.key, setting.editable, setting.initial);
        if (connection == YearConnection)
            db::Connection(connection).whenCommitted(setting.mirror(setting.initial));
    }
}

// All rows are read and the recordset closed before any insert, so no insert runs while the same
// table is still open for reading.
bool LoadExamSysVars()
{
    RecordsetPtr rs;
    if (!OpenRecordset(u"SELECT sVar, sDefault FROM exmSYSVARS"_s, YearConnection, rs))
        return false;
    try {
        QList<std::pair<QVariant, QVariant>> rows;   // key, value
        for (; !rs->eof(); rs->moveNext())
            rows.append({rs->value(0), rs->value(1)});
        CloseRecordset(rs);
        for (const MirroredSetting& setting : MirroredSettings) {
            // Rows with a Null key are skipped; the first row whose key matches wins.
            const auto row = std::find_if(rows.cbegin(), rows.cend(), [&setting](const auto& r) {
                return !r.first.isNull() && SameName(r.first.toString(), setting.key);
            });
            if (row != rows.cend())
                setting.mirror(row->second)();
            else
                insertRow(YearConnection, SettingsTable::Exam, setting.key, true, setting.initial);
        }
        return true;
    } catch (const db::DbException&) {
        CaptureError();
        IgnoreFailure([&] { CloseRecordset(rs); });
        return false;
    }
}
