/*
 * Builds, dates and upgrades the exam tables of a school-year database from template tables in the
 * system database, guided by the rTablesList and rFKList rows of a table-set type. createTables
 * copies each template's columns, primary key, listed foreign keys and indexes into a new table,
 * and addMissingColumns brings an existing table up to its template. PrepareExamTables reads the
 * working tables' version, then adds only missing indexes, rebuilds every table (version 0), or
 * drops and re-adds the version-2 parts (version 1), inside one transaction on the year
 * connection. It also copies operators from the school's mUsers into exmUsers and checks a typed
 * password against the school's store.
 */
#include "data/ExamTables.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/CurrentExam.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "data/SettingsRows.h"
#include "platform/db/Catalog.h"
#include "platform/text/VietTextHelper.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The source that every exception raised through fail carries.
const QString Source = u"ExamTables"_s;

QString upgradeFailedMessage()
{
    return u"<b>Quá trình thực hiện nâng cấp dữ liệu lên TSN 2.0 không thành công!<nb><bo Đó&ng><ie>"_s;
}

QString badTemplateMessage()
{
    return u"<b>Thông tin dữ liệu mẫu trong tệp hệ thống không đúng.<nb><br>Bạn nên cài đặt lại phần mềm "
           u"trước khi tiếp tục sử dụng<b>!<nb><bo Đó&ng><ix>"_s;
}

// Shown when the exam tables' version cannot be told: the tables are left
// alone rather than dropped on a guess.
QString unknownVersionMessage()
{
    return u"<b>Không xác định được phiên bản dữ liệu thi trong dữ liệu năm học<nb>.<br>Dữ liệu được giữ "
           u"nguyên, không được nâng cấp. Bạn hãy kiểm tra lại tệp dữ liệu<b>!<nb><bo Đó&ng><ie>"_s;
}

// Every failure of the helpers below goes through here, and the public functions' catch blocks
// turn it into false with a captured or shown error.
[[noreturn]] void fail(qint32 number, const QString& description)
{
    throw db::DbException(number, description, Source);
}

// One rTablesList row: the exam table to make (target) and the template table in the system
// database that it is built from.
struct TableListRow
{
    QString target;
    QVariant source;   // Null when the row names no template
};

// One rFKList row, each field trimmed: a single-column key called name, from column of table to
// refColumn of refTable.
struct ForeignKeyRow
{
    QString table;
    QString name;
    QString refTable;
    QString column;
    QString refColumn;
};

// A Null field reads as an empty text, so a missing name compares as blank instead of failing.
QString trimmedText(const db::Recordset& rs, const QString& field)
{
    return rs.value(field).toString().trimmed();
}

// The rows of the table list of one table-set type. The query's failure is
// reported by OpenRecordset.
bool readTableList(int type, QList<TableListRow>& rows)
{
    RecordsetPtr rs;
    if (!OpenRecordset(u"SELECT rTablesList.* FROM rTablesList WHERE rTablesList.Type = ?"_s, SystemConnection, rs,
                       {type}))
        return false;
    try {
        for (; !rs->eof(); rs->moveNext()) {
            // An invalid value stays invalid, which later marks the row as naming no template; any
            // other value is kept as trimmed text.
            const QVariant source = rs->value(u"TableSource"_s);
            rows << TableListRow{trimmedText(*rs, u"TableTarget"_s),
                                 source.isValid() ? QVariant(source.toString().trimmed()) : QVariant()};
        }
    } catch (const db::DbException&) {
        // A read error part-way through leaves rows holding only what was read so far, so a caller
        // must drop them once false comes back.
        CaptureError();
        return false;
    }
    CloseRecordset(rs);
    return true;
}

// Works like readTableList, for the rFKList rows of the type; each row later yields one
// single-column key.
bool readForeignKeyList(int type, QList<ForeignKeyRow>& rows)
{
    RecordsetPtr rs;
    if (!OpenRecordset(u"SELECT rFKList.* FROM rFKList WHERE rFKList.Type = ?"_s, SystemConnection, rs, {type}))
        return false;
    try {
        for (; !rs->eof(); rs->moveNext()) {
            rows << ForeignKeyRow{trimmedText(*rs, u"TableName"_s), trimmedText(*rs, u"FKName"_s),
                                  trimmedText(*rs, u"RefTable"_s), trimmedText(*rs, u"FKColumn"_s),
                                  trimmedText(*rs, u"RefColumn"_s)};
        }
    } catch (const db::DbException&) {
        CaptureError();
        return false;
    }
    CloseRecordset(rs);
    return true;
}

// Returns a pointer into rows, valid only while that list is unchanged; when targets repeat, the
// first match wins.
const TableListRow* findTarget(const QList<TableListRow>& rows, const QString& name)
{
    for (const TableListRow& row : rows) {
        if (SameName(row.target, name))
            return &row;
    }
    return nullptr;
}

// Fails with ItemNotFound when the row's source is invalid or blank, otherwise reads the
// template's definition from the system catalog.
db::TableDef templateTable(const TableListRow& row)
{
    const QString source = row.source.toString().trimmed();
    if (!row.source.isValid() || source.isEmpty())
        fail(db::ErrorCode::ItemNotFound, u"The table list names no template for "_s + row.target + u'.');
    return db::Catalog(SystemConnection).table(source);
}

// A foreign key of the list, checked against the target database: the key
// column must be in the table and the referenced table and column must exist
// there already (a key points to a table created earlier).
db::ForeignKeyDef foreignKey(const ForeignKeyRow& row, const db::TableDef& table, const db::Catalog& target)
{
    const db::ColumnDef* column = table.column(row.column);
    if (!column)
        fail(db::ErrorCode::ItemNotFound,
             u"The key "_s + row.name + u" names the column "_s + row.column + u", which "_s + table.name
                 + u" does not have."_s);
    // A key of a table to itself is resolved against the definition being built, since that table
    // is not yet in the target catalog.
    const bool self = SameName(row.refTable, table.name);
    if (!self && !target.hasTable(row.refTable))
        fail(db::ErrorCode::NoSuchTable,
             u"The key "_s + row.name + u" of "_s + table.name + u" refers to the table "_s + row.refTable
                 + u", which does not exist."_s);
    const db::TableDef parent = self ? table : target.table(row.refTable);
    const db::ColumnDef* refColumn = parent.column(row.refColumn);
    if (!refColumn)
        fail(db::ErrorCode::ItemNotFound,
             u"The key "_s + row.name + u" refers to the column "_s + row.refColumn + u", which "_s + parent.name
                 + u" does not have."_s);
    // Keys made here always cascade on update and on delete; a list row carries no choice about
    // that.
    db::ForeignKeyDef key;
    key.columns = QStringList{column->name};
    key.referencedTable = parent.name;
    key.referencedColumns = QStringList{refColumn->name};
    key.cascadeUpdate = true;
    key.cascadeDelete = true;
    return key;
}

// An index of a template table, under the name it takes on the exam table.
struct IndexDef
{
    // Already renamed for the exam table: for source T and target E, the template index T_Code
    // becomes E_Code.
    QString name;
    bool unique = false;
    QStringList columns;
    QStringList terms; // the key columns as SQL: name, collation, order
};

// The indexes written for the template `source` (those of its primary key
// come with the table), each named <source>_<suffix> in System.brx and
// <target>_<suffix> on the exam table. Throws db::DbException.
QList<IndexDef> templateIndexes(const QString& source, const QString& target)
{
    QList<IndexDef> indexes;
    // origin 'c' keeps only indexes made by CREATE INDEX and leaves out those SQLite makes itself
    // for a primary key or a UNIQUE constraint.
    db::Statement list(SystemConnection,
                       u"SELECT name, \"unique\" FROM pragma_index_list(?1) WHERE origin = 'c' ORDER BY name"_s);
    db::Statement columns(SystemConnection,
                          u"SELECT name, \"desc\", coll FROM pragma_index_xinfo(?1) "
                          u"WHERE key = 1 ORDER BY seqno"_s);
    const QString prefix = source + u'_';
    list.bindAll({source});
    while (list.step()) {
        const QString name = list.value(0).toString();
        // The suffix is whatever follows the prefix (matched without case); a name that is only
        // the prefix, or starts with something else, cannot be renamed, so the whole template is
        // refused.
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || name.size() == prefix.size())
            fail(db::ErrorCode::InvalidArgument,
                 u"The index "_s + name + u" of the template "_s + source + u" is not named "_s + prefix
                     + u"<suffix>."_s);
        IndexDef index;
        index.name = target + u'_' + name.mid(prefix.size());
        index.unique = list.value(1).toLongLong() != 0;
        columns.reset();
        columns.bindAll({name});
        while (columns.step()) {
            // A Null name marks an expression term, which cannot be rebuilt from column names
            // alone.
            if (columns.value(0).isNull())
                fail(db::ErrorCode::InvalidArgument,
                     u"The index "_s + name + u" of the template "_s + source + u" holds an expression."_s);
            index.columns << columns.value(0).toString();
            // Each term keeps its collation and its DESC, so the exam index sorts exactly as the
            // template's does.
            index.terms << db::Catalog::quoteIdentifier(columns.value(0).toString()) + u" COLLATE "_s
                    + db::Catalog::quoteIdentifier(columns.value(2).toString())
                    + (columns.value(1).toLongLong() != 0 ? u" DESC"_s : QString());
        }
        columns.reset();
        indexes << index;
    }
    list.reset();
    return indexes;
}

void createIndex(const db::Connection& connection, const QString& table, const IndexDef& index)
{
    // SQLite would take a quoted name that is no column for a text.
    const db::Catalog catalog(connection);
    for (const QString& column : index.columns) {
        if (!catalog.hasColumn(table, column))
            fail(db::ErrorCode::ItemNotFound,
                 u"The index "_s + index.name + u" needs the column "_s + column + u", which "_s + table
                     + u" does not have."_s);
    }
    // IF NOT EXISTS turns a second call with the same index name into a no-op, even when that
    // index's columns differ.
    db::Connection(connection)
        .execute((index.unique ? u"CREATE UNIQUE INDEX "_s : u"CREATE INDEX "_s) + u"IF NOT EXISTS "_s
                 + db::Catalog::quoteIdentifier(index.name) + u" ON "_s + db::Catalog::quoteIdentifier(table) + u" ("_s
                 + index.terms.join(u", "_s) + u')');
}

// Index names are matched without case, as SQLite treats them.
bool indexExists(const db::Connection& connection, const QString& name)
{
    db::Statement find(connection, u"SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?1 COLLATE NOCASE"_s);
    find.bindAll({name});
    return find.step();
}

// Creates each requested table that the list names and skips silently any name it lacks. All
// tables of one call commit together; any failure is captured and the transaction is left
// uncommitted, and the function returns false.
bool createTables(const QStringList& tables, const db::Connection& connection, int type)
{
    QList<ForeignKeyRow> keys;
    QList<TableListRow> list;
    // Both lists are read before the transaction opens; a failed read has already been reported by
    // OpenRecordset.
    if (!readForeignKeyList(type, keys) || !readTableList(type, list))
        return false;
    try {
        db::Transaction transaction(connection);
        db::Catalog target(connection);
        for (const QString& requested : tables) {
            const QString name = requested.trimmed();
            const TableListRow* row = findTarget(list, name);
            if (!row)
                continue;
            const db::TableDef source = templateTable(*row);

            db::TableDef def;
            def.name = name;
            for (const db::ColumnDef& c : source.columns) {
                db::ColumnDef column;
                column.name = c.name;
                column.kind = c.kind;
                column.size = c.size;
                column.noCase = c.noCase;
                // An autoincrement column takes neither NOT NULL nor a default from its template;
                // every other column takes both.
                if (c.autoIncrement) {
                    column.autoIncrement = true;
                } else {
                    column.notNull = c.notNull;
                    column.defaultValue = c.defaultValue;
                    column.defaultSql = c.defaultSql;
                }
                def.columns << column;
            }
            def.primaryKey = source.primaryKey;
            // Each listed key of this table is checked against the target catalog as it stands, so
            // a table referred to must come earlier in tables or exist already.
            for (const ForeignKeyRow& key : keys) {
                if (SameName(key.table, name))
                    def.foreignKeys << foreignKey(key, def, target);
            }
            target.createTable(def);   // a table that exists already fails here
            for (const IndexDef& index : templateIndexes(source.name, name))
                createIndex(connection, name, index);

            // Seeded right after creation and in the same transaction, so a new exmSYSVARS never
            // commits without its first rows.
            if (SameName(name, u"exmSYSVARS"_s)) {
                InsertInitialExamSettings(connection);
            } else if (SameName(name, u"exmUsers"_s)) {
                // New tables hold no exam: their operators are those of the
                // working tables between exams, each hashed at his first login.
                CopyOperatorsFromSchool(connection, SchoolDbPath, CopiedPasswords::KeptBySchool);
            }
        }
        transaction.commit();
    } catch (const std::exception&) {
        CaptureError();
        return false;
    }
    return true;
}

// The ALTER TABLE that adds a column with its foreign key in place (SQLite
// cannot add a key to an existing column without rebuilding the table, which
// a transaction does not allow). Every name has been checked against the
// catalogs.
void addColumnWithKey(const db::Connection& connection, const QString& table, const db::ColumnDef& column,
                      const db::ForeignKeyDef& key)
{
    // With foreign keys on, SQLite refuses to add a REFERENCES column with a non-Null default, and
    // NOT NULL would need one, so both are refused here first.
    if (column.defaultValue.isValid() || !column.defaultSql.trimmed().isEmpty() || column.notNull)
        fail(db::ErrorCode::NotAllowed,
             u"The column "_s + column.name + u" of "_s + table
                 + u" cannot be added with both a foreign key and a default value."_s);
    QString sql = u"ALTER TABLE "_s + db::Catalog::quoteIdentifier(table) + u" ADD COLUMN "_s
        + db::Catalog::quoteIdentifier(column.name) + u' ' + column.declaredType();
    if (column.noCase)
        sql += u" COLLATE NOCASE"_s;
    // Only the first referenced column is used; keys built by foreignKey always hold exactly one.
    sql += u" REFERENCES "_s + db::Catalog::quoteIdentifier(key.referencedTable) + u" ("_s
        + db::Catalog::quoteIdentifier(key.referencedColumns.first()) + u") ON UPDATE CASCADE ON DELETE CASCADE"_s;
    db::Connection(connection).execute(sql);
}

// Adds to an existing table each template column it lacks, matched by name; columns it has already
// stay as they are, even where their types differ. reported is set only when this function has
// shown the bad-template message itself.
bool addMissingColumns(const QString& tableName, const db::Connection& connection, int type, bool* reported)
{
    const QString table = tableName.trimmed();
    QList<TableListRow> list;
    if (!readTableList(type, list))
        return false;
    const TableListRow* row = findTarget(list, table);
    // A missing row, or one without a template, means the system data is wrong, which gets its own
    // message instead of a captured error.
    if (!row || !row->source.isValid()) {
        ShowMessage(ProductTitle(), badTemplateMessage());
        if (reported)
            *reported = true;
        return false;
    }
    QList<ForeignKeyRow> keys;
    if (!readForeignKeyList(type, keys))
        return false;
    try {
        const db::TableDef source = templateTable(*row);
        db::Transaction transaction(connection);
        db::Catalog target(connection);
        const db::TableDef existing = target.table(table);
        for (const db::ColumnDef& c : source.columns) {
            if (existing.column(c.name))
                continue;
            db::ColumnDef column = c;
            // ALTER TABLE ADD COLUMN cannot add an autoincrement key, so the flag is dropped.
            column.autoIncrement = false;
            // Rows already in the table get the default, so a column without
            // one cannot be required.
            if (!column.defaultValue.isValid() && column.defaultSql.trimmed().isEmpty())
                column.notNull = false;
            const ForeignKeyRow* keyRow = nullptr;
            for (const ForeignKeyRow& k : keys) {
                if (SameName(k.table, table) && SameName(k.column, column.name)) {
                    keyRow = &k;
                    break;
                }
            }
            // foreignKey looks up the key column in the table definition, so it is given a copy of
            // the table with the new column appended.
            if (keyRow) {
                db::TableDef withColumn = existing;
                withColumn.columns << column;
                addColumnWithKey(connection, existing.name, column, foreignKey(*keyRow, withColumn, target));
            } else {
                target.addColumn(existing.name, column);
            }
        }
        transaction.commit();
    } catch (const std::exception&) {
        CaptureError();
        return false;
    }
    return true;
}

// Adds the version-2 columns of exmInfo, creates exmTuibaithi and exmPhach from type-2 templates,
// then writes Version 2.0; a failed step returns before the commit.
bool upgradeToV2(const db::Connection& connection, bool* reported)
{
    try {
        db::Transaction transaction(connection);
        if (!addMissingColumns(u"exmInfo"_s, connection, 2, reported))
            return false;
        if (!createTables({u"exmTuibaithi"_s, u"exmPhach"_s}, connection, 2))
            return false;
        // One Version row: an existing one is brought to 2.0, a missing one inserted.
        WriteSetting(connection, SettingsTable::Exam, u"Version"_s, u"2.0"_s, false);
        transaction.commit();
    } catch (const std::exception&) {
        ShowQueryError(upgradeFailedMessage());
        if (reported)
            *reported = true;
        return false;
    }
    return true;
}

// The version a text names: "1.0" to "5.0" exactly (blanks around it
// ignored), or 10 for a text that sorts after "5.0"; nothing for another text.
std::optional<int> versionOfText(const QVariant& value)
{
    if (!value.isValid())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    static const QStringList known = {u"1.0"_s, u"2.0"_s, u"3.0"_s, u"4.0"_s, u"5.0"_s};
    const qsizetype index = known.indexOf(text);
    if (index >= 0)
        return int(index) + 1;
    // Plain text comparison: "5.1" or "6.0" give 10, but "10" gives nothing, since '1' sorts
    // before '5'.
    if (text.compare(u"5.0"_s, Qt::CaseSensitive) > 0)
        return 10;
    return std::nullopt;
}

// Three states, so that a catalog that cannot be read is never taken for a missing column.
enum class Presence { Absent, Present, Unknown };

// Whether the table has the column; Unknown when the catalog cannot be read.
Presence columnPresence(const db::Connection& connection, const QString& table, const QString& column)
{
    try {
        const db::Catalog catalog(connection);
        if (!catalog.hasTable(table))
            return Presence::Absent;
        return catalog.hasColumn(table, column) ? Presence::Present : Presence::Absent;
    } catch (const std::exception&) {
        return Presence::Unknown;
    }
}

// The first row's first column, Null when there is no row. Throws.
std::optional<QVariant> firstValue(const db::Connection& connection, const QString& sql,
                                   const db::Params& params = {})
{
    db::Statement statement(connection, sql);
    statement.bindAll(params);
    if (!statement.step())
        return std::nullopt;
    // A row holding Null gives a present optional with a Null value, which callers tell apart from
    // no row at all.
    QVariant value = statement.value(0);
    statement.reset();
    return value;
}

// Reads VersionDB of mauExmInfo in the file at path, opened read-only; a file that will not open,
// no row, an unknown text or any error all give 0.
int systemVersion(const QString& path)
{
    try {
        const db::Connection connection = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
        const auto value = firstValue(connection, u"SELECT mauExmInfo.VersionDB FROM mauExmInfo"_s);
        if (value)
            return versionOfText(*value).value_or(0);
    } catch (const std::exception&) {
    }
    return 0;
}

// For example, with all four exmList columns and exmInfo.VersionDB present and a first exmInfo row
// holding "2.0", the result is 2; a missing exmList column gives 0 before exmInfo is looked at.
int examTableVersion(const db::Connection& connection)
{
    // Only a positive finding (the catalog was read and the column is not
    // there) gives 0 or 1, the versions whose upgrade drops tables.
    for (const QString& column : {u"ExamCode"_s, u"ExamName"_s, u"ExamDate"_s, u"Notes"_s}) {
        switch (columnPresence(connection, u"exmList"_s, column)) {
        case Presence::Unknown:
            return DataVersionUnknown;
        case Presence::Absent:
            return 0;
        case Presence::Present:
            break;
        }
    }
    switch (columnPresence(connection, u"exmInfo"_s, u"VersionDB"_s)) {
    case Presence::Unknown:
        return DataVersionUnknown;
    case Presence::Absent:
        return 1;
    case Presence::Present:
        break;
    }
    try {
        // A first row whose VersionDB is Null or an unknown text gives DataVersionUnknown, not a
        // guess.
        if (const auto value = firstValue(connection, u"SELECT exmInfo.VersionDB FROM exmInfo"_s))
            return versionOfText(*value).value_or(DataVersionUnknown);
        // No exam in the working tables: the Version settings row decides.
        if (const auto value = ReadSetting(connection, SettingsTable::Exam, u"Version"_s))
            return versionOfText(*value).value_or(DataVersionUnknown);
        // Without it the tables hold no exam whose data an upgrade could lose.
        return 1;
    } catch (const std::exception&) {
        return DataVersionUnknown;
    }
}

// Reads the exam version of an attached archive; anything short of a readable, known VersionDB, an
// unreadable catalog included, counts as 1.
int archiveVersion(const db::Connection& connection)
{
    if (columnPresence(connection, u"exmInfo"_s, u"VersionDB"_s) != Presence::Present)
        return 1;
    try {
        if (const auto value = firstValue(connection, u"SELECT exmInfo.VersionDB From exmInfo"_s))
            return versionOfText(*value).value_or(1);
    } catch (const std::exception&) {
    }
    return 1;
}

// AddMissingExamIndexes with its failure reported as a failed upgrade.
bool addMissingIndexes(const db::Connection& connection)
{
    try {
        AddMissingExamIndexes(connection);
    } catch (const std::exception&) {
        ShowQueryError(upgradeFailedMessage());
        return false;
    }
    return true;
}

} // namespace

// The order matters: ArchivedExamTables takes the first nine, leaving out exmSYSVARS and exmList,
// and PrepareExamTables passes this list to createTables, which builds the tables in this order.
const QStringList& ExamTables()
{
    static const QStringList tables = {u"exmInfo"_s,      u"exmDSnhom"_s, u"exmPhanNhomMon"_s, u"exmDangKyThi"_s,
                                       u"exmChitietThi"_s, u"exmDiem"_s,   u"exmTuibaithi"_s,   u"exmPhach"_s,
                                       u"exmUsers"_s,      u"exmSYSVARS"_s, u"exmList"_s};
    return tables;
}

const QStringList& ArchivedExamTables()
{
    static const QStringList tables = ExamTables().mid(0, 9);
    return tables;
}

// The exmInfo columns that a version-1 table lacks: dropped before the upgrade from version 1
// re-adds them, and accepted as missing from a version-1 archive.
const QStringList& ExamInfoVersion2Columns()
{
    static const QStringList columns = {u"VersionDB"_s,         u"Nienkhoa"_s,          u"KeyPhach"_s,
                                        u"KeyPhachType"_s,      u"KeyPhachStatus"_s,    u"KeyPhachNumber"_s,
                                        u"KeyPhachPassword1"_s, u"KeyPhachPassword2"_s, u"KeyPhachPassword3"_s,
                                        u"KeyPhachPassword4"_s, u"KeyPhachPassword5"_s, u"KeyPhachFileName"_s,
                                        u"PhachType"_s};
    return columns;
}

bool CreateTablesFromTemplate(const QStringList& tables, const db::Connection& connection, int tableSetType)
{
    return createTables(tables, connection, tableSetType);
}

bool AddMissingColumns(const QString& table, const db::Connection& connection, int tableSetType)
{
    return addMissingColumns(table, connection, tableSetType, nullptr);
}

// systemMode reads the template file at path, archiveMode reads the connection as an archive, and
// otherwise the working tables are read, with YearConnection standing in for a closed connection.
int GetDataVersion(const QString& path, bool systemMode, bool archiveMode, const db::Connection& connection)
{
    if (systemMode)
        return systemVersion(path);
    if (archiveMode)
        return archiveVersion(connection);
    return examTableVersion(connection.isOpen() ? connection : YearConnection);
}

// Drops the named tables and the named columns of columnTable that exist, in one transaction;
// names not present are skipped, so a repeated drop changes nothing further.
bool DropTablesAndColumns(const db::Connection& connection, const QStringList& tables, const QStringList& columns,
                          const QString& columnTable)
{
    try {
        db::Transaction transaction(connection);
        db::Catalog catalog(connection);
        QStringList pending;
        for (const QString& table : tables) {
            if (TableExists(table, connection))
                pending << table.trimmed();
        }
        // A table that others refer to goes after them: drop what can be
        // dropped, and try the rest again until nothing is left.
        while (!pending.isEmpty()) {
            std::optional<db::DbException> refused;
            QStringList left;
            for (const QString& table : pending) {
                try {
                    catalog.dropTable(table);
                } catch (const db::DbException& e) {
                    // Only a refusal by a foreign key is retried; any other error aborts the whole
                    // drop.
                    if (e.number() != db::ErrorCode::IntegrityViolation)
                        throw;
                    refused = e;
                    left << table;
                }
            }
            // A pass that drops nothing throws the last refusal instead of looping for ever. With
            // pending {A, B} where B refers to A, the first pass drops B and keeps A, and the
            // second drops A.
            if (left.size() == pending.size())
                throw *refused;
            pending = left;
        }
        if (!columnTable.trimmed().isEmpty() && !columns.isEmpty()) {
            QStringList present;
            for (const QString& column : columns) {
                if (ColumnExists(column, columnTable, connection))
                    present << column.trimmed();
            }
            if (!present.isEmpty())
                catalog.dropColumns(columnTable.trimmed(), present);
        }
        transaction.commit();
    } catch (const std::exception&) {
        CaptureError();
        return false;
    }
    return true;
}

// Any catalog error reads as no table, so a database that cannot be read looks like a missing
// table here.
bool TableExists(const QString& table, const db::Connection& connection)
{
    try {
        return db::Catalog(connection).hasTable(table.trimmed());
    } catch (const std::exception&) {
        return false;
    }
}

// An Unknown presence also reads as false.
bool ColumnExists(const QString& column, const QString& table, const db::Connection& connection)
{
    return columnPresence(connection, table.trimmed(), column.trimmed()) == Presence::Present;
}

// An unknown version is refused with its message and leaves the tables untouched, a newer one
// returns NewerData with no change, and the current one only gets its missing indexes.
ExamTablesStatus PrepareExamTables(const db::Connection& yearConnection)
{
    const int version = GetDataVersion(QString(), false, false, yearConnection);
    if (version == DataVersionUnknown) {
        ShowMessage(ProductTitle(), unknownVersionMessage());
        return ExamTablesStatus::Failed;
    }
    if (version > DataVersion)
        return ExamTablesStatus::NewerData;
    if (version == DataVersion)
        return addMissingIndexes(yearConnection) ? ExamTablesStatus::Ready : ExamTablesStatus::Failed;

    bool ok = false;
    bool reported = false;
    try {
        db::Transaction transaction(yearConnection);
        // Version-0 tables are dropped whole and rebuilt from type-2 templates, losing their rows,
        // which is why examTableVersion gives 0 only on a positive finding.
        if (version == 0) {
            ok = DropTablesAndColumns(yearConnection, ExamTables(), {}, QString())
                && CreateTablesFromTemplate(ExamTables(), yearConnection, 2);
        } else {
            // Whatever version-2 tables and exmInfo columns exist are dropped first, so
            // upgradeToV2 always starts from a plain version-1 layout.
            ok = DropTablesAndColumns(yearConnection, {u"exmTuibaithi"_s, u"exmPhach"_s}, ExamInfoVersion2Columns(),
                                      u"exmInfo"_s)
                && upgradeToV2(yearConnection, &reported);
        }
        // The tables an upgrade keeps get the indexes of their templates.
        if (ok && !addMissingIndexes(yearConnection))
            return ExamTablesStatus::Failed;
        // A failed step, the early return after a failed index step included, leaves this
        // transaction uncommitted.
        if (ok)
            transaction.commit();
    } catch (const std::exception&) {
        CaptureError();
        ok = false;
    }
    if (!ok) {
        // reported stops a second message when upgradeToV2 or addMissingColumns has already shown
        // one.
        if (!reported)
            ShowMessage(ProductTitle(), upgradeFailedMessage());
        return ExamTablesStatus::Failed;
    }
    return ExamTablesStatus::Ready;
}

// Collects every type-2 template index whose name is missing on an existing table, then creates
// them all in one transaction. Unlike most functions here it throws on failure. An index whose
// name exists already is kept, whatever its columns.
void AddMissingExamIndexes(const db::Connection& connection)
{
    QList<TableListRow> list;
    if (!readTableList(2, list))
        fail(db::ErrorCode::GeneralFailure, u"The table list of System.brx cannot be read."_s);
    const db::Catalog catalog(connection);
    QList<QPair<QString, IndexDef>> missing;
    for (const TableListRow& row : std::as_const(list)) {
        // Rows without a template, and tables the database lacks, are skipped.
        if (!row.source.isValid() || !catalog.hasTable(row.target))
            continue;
        for (const IndexDef& index : templateIndexes(row.source.toString(), row.target)) {
            if (!indexExists(connection, index.name))
                missing.append({row.target, index});
        }
    }
    if (missing.isEmpty())
        return;
    db::Transaction transaction(connection);
    for (const auto& [table, index] : std::as_const(missing))
        createIndex(connection, table, index);
    transaction.commit();
}

// Any index of mDSHocsinh whose first key column is Tenlop counts as present. Returns false when
// Tenlop is missing or on any error, and true when an index exists or was made.
bool AddPupilClassIndex(const db::Connection& connection)
{
    try {
        db::Statement existing(connection,
                               u"SELECT 1 FROM pragma_index_list('mDSHocsinh') AS L "
                               u"JOIN pragma_index_info(L.name) AS I ON I.seqno = 0 "
                               u"WHERE I.name = 'Tenlop' COLLATE NOCASE"_s);
        if (existing.step())
            return true;
        existing.reset();
        if (!db::Catalog(connection).hasColumn(u"mDSHocsinh"_s, u"Tenlop"_s))
            return false;
        db::Connection(connection).execute(u"CREATE INDEX IF NOT EXISTS idxHocsinhTenlop ON mDSHocsinh (Tenlop)"_s);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// The school database at the path: the open SchoolConnection when it is that
// file, else a read-only connection of its own.
db::Connection schoolDatabase(const QString& schoolDbPath)
{
    // An empty path is refused before any connection is tried.
    if (schoolDbPath.trimmed().isEmpty())
        fail(db::ErrorCode::GeneralFailure, u"No school database is open to read the operators from."_s);
    const QString absolute = QFileInfo(schoolDbPath).absoluteFilePath();
    // The open SchoolConnection is reused only when its path equals the absolute path QFileInfo
    // gives for schoolDbPath.
    return SchoolConnection.isOpen() && SchoolConnection.path() == absolute
        ? SchoolConnection
        : db::Connection::open(schoolDbPath, db::Connection::OpenMode::ReadOnly);
}

} // namespace

// Copies each mUsers row of the school into exmUsers, column by name; every mUsers column must
// exist in exmUsers, or the copy fails before any row is read.
void CopyOperatorsFromSchool(const db::Connection& yearConnection, const QString& schoolDbPath,
                             CopiedPasswords passwords)
{
    const db::Connection school = schoolDatabase(schoolDbPath);

    const db::TableDef users = db::Catalog(school).table(u"mUsers"_s);
    const db::TableDef target = db::Catalog(yearConnection).table(u"exmUsers"_s);
    // Every column of mUsers goes into the column of that name in exmUsers.
    QStringList from;
    QStringList into;
    int password = -1;
    int pupil = -1;
    int teacher = -1;
    for (const db::ColumnDef& c : users.columns) {
        const db::ColumnDef* t = target.column(c.name);
        if (!t)
            fail(db::ErrorCode::ItemNotFound,
                 u"The column "_s + c.name + u" of mUsers is not in exmUsers."_s);
        // Remembers where the three specially handled columns fall in the row; each stays -1 when
        // mUsers lacks it.
        if (SameName(c.name, u"Password"_s))
            password = int(from.size());
        else if (SameName(c.name, u"Mahocsinh"_s))
            pupil = int(from.size());
        else if (SameName(c.name, u"Magiaovien"_s))
            teacher = int(from.size());
        from << db::Catalog::quoteIdentifier(c.name);
        into << db::Catalog::quoteIdentifier(t->name);
    }
    QStringList marks;
    for (qsizetype i = 0; i < into.size(); ++i)
        marks << u"?"_s;

    db::Statement read(school, u"SELECT "_s + from.join(u", "_s) + u" FROM mUsers"_s);
    db::Statement pupils(yearConnection, u"SELECT 1 FROM mDSHocsinh WHERE Mahocsinh = ?"_s);
    db::Statement teachers(yearConnection, u"SELECT 1 FROM mDSGiaovien WHERE Magiaovien = ?"_s);
    db::Statement insert(yearConnection, u"INSERT INTO exmUsers ("_s + into.join(u", "_s) + u") VALUES ("_s
                                             + marks.join(u", "_s) + u')');
    // Resets before and after each step, so one lookup statement serves every row.
    auto listed = [](db::Statement& lookup, const QVariant& code) {
        lookup.reset();
        lookup.bindAll({code});
        const bool found = lookup.step();
        lookup.reset();
        return found;
    };

    // Every row goes in within one transaction, so a failed insert part-way commits none of them
    // here.
    db::Transaction transaction(yearConnection);
    while (read.step()) {
        db::Params values;
        values.reserve(from.size());
        for (int i = 0; i < from.size(); ++i)
            values << read.value(i);
        // An operator tied to a pupil or teacher of another school year stays out.
        if (pupil >= 0 && values.at(pupil).isValid() && !listed(pupils, values.at(pupil)))
            continue;
        if (teacher >= 0 && values.at(teacher).isValid() && !listed(teachers, values.at(teacher)))
            continue;
        if (password >= 0 && values.at(password).isValid()) {
            const QString stored = values.at(password).toString();
            // An empty password stays empty instead of being hashed or marked; a non-empty one
            // becomes the school-kept mark or a hash, as passwords says.
            if (stored.isEmpty())
                values[password] = QString(u""_s);
            else if (passwords == CopiedPasswords::KeptBySchool)
                values[password] = PasswordKeptBySchool();
            else
                values[password] = HashPassword(VietTextHelper::EncodePassword(stored));
        }
        insert.reset();
        insert.bindAll(values);
        insert.execute();
    }
    transaction.commit();
}

// Looks up the user's stored password in the school's mUsers, passes it through EncodePassword and
// compares the result exactly with typed; an unknown user gives false.
bool SchoolPasswordMatches(const QString& userName, const QString& typed)
{
    const db::Connection school = schoolDatabase(SchoolDbPath);
    db::Statement read(school, u"SELECT Password FROM mUsers WHERE UserName = ?"_s);
    read.bindAll({userName});
    if (!read.step())
        return false;
    const QVariant stored = read.value(0);
    read.reset();
    QString password = stored.isNull() ? QString() : VietTextHelper::EncodePassword(stored.toString());
    const bool matches = password == typed;
    // The plain password is overwritten in this string before the string goes out of scope.
    password.fill(u'\0');
    return matches;
}
