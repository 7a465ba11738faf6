#pragma once
// The catalog of a database: its tables and their columns, keys and foreign
// keys; creating tables from a definition, adding columns, dropping tables and
// columns (rebuilding the table where SQLite cannot alter it in place).
#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {

// Kinds of column the program reads and writes, and how they are declared:
// Text "TEXT(size)" (size 0: unlimited), Integer "INTEGER", SmallInt
// "SMALLINT" (0..255), Boolean "BOOLEAN" (-1/0), Real "REAL",
// Date "DATE" (YYYY-MM-DD), DateTime "DATETIME" (YYYY-MM-DD HH:MM:SS),
// Blob "BLOB".
enum class ColumnKind { Text, Integer, SmallInt, Boolean, Real, Date, DateTime, Blob };

struct ColumnDef
{
    QString name;
    ColumnKind kind = ColumnKind::Text;
    int size = 0;                  // defined size for Text
    QVariant defaultValue;         // Null: no default
    // A default that is an SQL expression rather than a value (CURRENT_TIMESTAMP,
    // date('now')), as the catalog reads it from a table; used when
    // defaultValue is Null. Only ever SQL that came from a schema.
    QString defaultSql;
    bool notNull = false;
    bool noCase = false;           // COLLATE NOCASE
    bool autoIncrement = false;

    QString declaredType() const;  // "TEXT(8)", "INTEGER", ...
};

struct ForeignKeyDef
{
    QStringList columns;
    QString referencedTable;
    QStringList referencedColumns;
    bool cascadeUpdate = true;
    bool cascadeDelete = true;
};

struct TableDef
{
    QString name;
    QList<ColumnDef> columns;
    QStringList primaryKey;
    QList<ForeignKeyDef> foreignKeys;

    const ColumnDef* column(const QString& name) const;   // case-insensitive
};

class Catalog
{
public:
    explicit Catalog(const Connection& connection);

    QStringList tables() const;                  // user tables, creation order
    bool hasTable(const QString& name) const;    // case-insensitive
    TableDef table(const QString& name) const;   // throws NoSuchTable
    bool hasColumn(const QString& table, const QString& column) const;

    void createTable(const TableDef& def);
    void addColumn(const QString& table, const ColumnDef& column);
    void dropTable(const QString& name);
    // Drops columns by rebuilding the table with its rows, keys and the
    // foreign keys that do not involve the dropped columns, in one transaction.
    void dropColumns(const QString& table, const QStringList& columns);
    // Adds a foreign key by rebuilding the table, in one transaction.
    void addForeignKey(const QString& table, const ForeignKeyDef& key);

    // Quotes an identifier for SQL ("a""b"); use only on names checked
    // against the catalog.
    static QString quoteIdentifier(const QString& name);

private:
    QString canonicalName(const QString& name) const;   // as stored, empty when absent
    QStringList referencingTables(const QString& table, const QStringList& columns) const;
    void rebuildTable(const TableDef& before, const TableDef& after, const QStringList& dropped);

    Connection m_connection;
};

} // namespace db
