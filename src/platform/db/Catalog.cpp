#include "platform/db/Catalog.h"

#include "platform/db/SqliteSupport.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace db {

using detail::throwError;

namespace {

// The operation name passed with each error thrown from this file.
const QString Op = u"Catalog"_s;

bool oneOf(const QString& word, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words) {
        // The comparison is exact and case-sensitive, so callers upper- or lower-case the word
        // first.
        if (word == QStringView(w))
            return true;
    }
    return false;
}

// Kind and size from a declared type: TEXT(50)/VARCHAR(50) -> Text 50,
// INTEGER/LONG -> Integer, SMALLINT/BYTE -> SmallInt, BOOLEAN/BIT/YESNO ->
// Boolean, REAL/DOUBLE/SINGLE/NUMERIC/CURRENCY -> Real, DATE, DATETIME, BLOB;
// other names by SQLite's affinity rules.
ColumnKind kindOf(const QString& declared, int* size)
{
    *size = 0;
    // Upper-casing lets the lists below match any spelling, such as "varchar(50)".
    QString type = declared.trimmed().toUpper();
    QString args;
    const qsizetype paren = type.indexOf(u'(');
    if (paren >= 0) {
        const qsizetype close = type.indexOf(u')', paren);
        // A missing ')' takes the whole rest of the text as the arguments.
        args = type.mid(paren + 1, close < 0 ? -1 : close - paren - 1);
        type = type.left(paren).trimmed();
    }
    // simplified collapses inner whitespace, so "DOUBLE   PRECISION" matches its list entry.
    type = type.simplified();
    if (oneOf(type, {u"TEXT", u"VARCHAR", u"CHAR", u"NVARCHAR", u"NCHAR", u"CHARACTER", u"VARYING CHARACTER",
                     u"NATIVE CHARACTER", u"NTEXT", u"MEMO", u"LONGTEXT", u"CLOB", u"STRING"})) {
        *size = args.split(u',').value(0).trimmed().toInt();
        return ColumnKind::Text;
    }
    if (oneOf(type, {u"INTEGER", u"INT", u"LONG", u"BIGINT", u"COUNTER", u"AUTOINCREMENT", u"INT4", u"INT8",
                     u"MEDIUMINT", u"UNSIGNED BIG INT"}))
        return ColumnKind::Integer;
    if (oneOf(type, {u"SMALLINT", u"BYTE", u"TINYINT", u"SHORT", u"INT2"}))
        return ColumnKind::SmallInt;
    if (oneOf(type, {u"BOOLEAN", u"BOOL", u"BIT", u"YESNO", u"LOGICAL"}))
        return ColumnKind::Boolean;
    if (oneOf(type, {u"REAL", u"DOUBLE", u"DOUBLE PRECISION", u"FLOAT", u"SINGLE", u"NUMERIC", u"DECIMAL",
                     u"CURRENCY", u"MONEY", u"NUMBER", u"FLOAT4", u"FLOAT8"}))
        return ColumnKind::Real;
    if (type == u"DATE"_s)
        return ColumnKind::Date;
    if (oneOf(type, {u"DATETIME", u"TIMESTAMP", u"TIME"}))
        return ColumnKind::DateTime;
    // An empty declared type is taken as Blob, which is SQLite's affinity for a column with no
    // type.
    if (type.isEmpty() || oneOf(type, {u"BLOB", u"BINARY", u"VARBINARY", u"LONGBINARY", u"IMAGE", u"OLEOBJECT"}))
        return ColumnKind::Blob;
    // The fallbacks follow SQLite's affinity order, with INT tested first, so "UNSIGNED INTEGER"
    // gives Integer.
    if (type.contains(u"INT"_s))
        return ColumnKind::Integer;
    if (type.contains(u"CHAR"_s) || type.contains(u"CLOB"_s) || type.contains(u"TEXT"_s))
        return ColumnKind::Text;
    if (type.contains(u"BLOB"_s))
        return ColumnKind::Blob;
    // Anything left over is Real, matching SQLite's numeric affinity for unknown names.
    return ColumnKind::Real;
}

QString quoted(const QString& text)
{
    QString t = text;
    // Single quotes are doubled, so it's becomes 'it''s'.
    t.replace(u'\'', u"''"_s);
    return u'\'' + t + u'\'';
}

// A default value as an SQL literal suited to the column's kind.
QString defaultLiteral(const QVariant& raw, ColumnKind kind)
{
    const QVariant value = detail::normalizeValue(raw);
    // A value that is still invalid after normalizing is written as NULL.
    if (!value.isValid())
        return u"NULL"_s;
    const bool numeric = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
    switch (kind) {
    case ColumnKind::Boolean: {
        // Booleans are written as -1 for true and 0 for false, and any non-zero number counts as
        // true: 2.5 gives -1.
        if (numeric)
            return value.toDouble() != 0 ? u"-1"_s : u"0"_s;
        const QString t = value.toString().trimmed();
        if (oneOf(t.toLower(), {u"true", u"yes", u"on", u"-1", u"1"}))
            return u"-1"_s;
        if (oneOf(t.toLower(), {u"false", u"no", u"off", u"0"}))
            return u"0"_s;
        // Text that reads as neither true nor false stays a quoted string.
        return quoted(t);
    }
    case ColumnKind::Integer:
    case ColumnKind::SmallInt:
    case ColumnKind::Real: {
        if (value.typeId() == QMetaType::LongLong)
            return QString::number(value.toLongLong());
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'g', 17);
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        // Numeric text keeps its form: "12" gives 12 and "12.5" gives 12.5. Text without a '.'
        // goes through qint64, so "1e3" gives 1000.
        if (ok)
            return value.toString().trimmed().contains(u'.') ? QString::number(d, 'g', 17)
                                                              : QString::number(qint64(d));
        return quoted(value.toString());
    }
    case ColumnKind::Blob:
        if (value.typeId() == QMetaType::QByteArray)
            return u"X'"_s + QString::fromLatin1(value.toByteArray().toHex()) + u'\'';
        return numeric ? value.toString() : quoted(value.toString());
    default:
        return quoted(value.toString());
    }
}

// A default read back from the schema: a literal becomes a value; anything
// else stays an SQL expression.
QVariant parseDefault(const QString& raw, QString* expression)
{
    QString text = raw.trimmed();
    // Enclosing parentheses are stripped again and again, so "((0))" reads as 0.
    while (text.startsWith(u'(') && text.endsWith(u')'))
        text = text.mid(1, text.size() - 2).trimmed();
    if (text.size() >= 2 && text.startsWith(u'\'') && text.endsWith(u'\'')) {
        const QString inner = text.mid(1, text.size() - 2);
        // a single literal only: inner quotes come doubled
        if (!inner.contains(QRegularExpression(u"(?<!')'(?!')"_s)))
            return QString(inner).replace(u"''"_s, u"'"_s);
    }
    if (text.compare(u"NULL"_s, Qt::CaseInsensitive) == 0)
        return QVariant();
    if (text.compare(u"TRUE"_s, Qt::CaseInsensitive) == 0)
        return qint64(-1);
    if (text.compare(u"FALSE"_s, Qt::CaseInsensitive) == 0)
        return qint64(0);
    // Whole numbers become qint64. Ones too large for it fail toLongLong and are read as a double
    // below instead.
    static const QRegularExpression whole(u"^[+-]?\\d+$"_s);
    if (whole.match(text).hasMatch()) {
        bool ok = false;
        const qint64 v = text.toLongLong(&ok);
        if (ok)
            return v;
    }
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (ok)
        return d;
    // X'…' hex literals become a byte array.
    static const QRegularExpression blob(u"^[xX]'([0-9A-Fa-f]*)'$"_s);
    const auto m = blob.match(text);
    if (m.hasMatch())
        return QByteArray::fromHex(m.captured(1).toLatin1());
    *expression = raw.trimmed();
    return QVariant();
}

QString columnSql(const ColumnDef& c, bool inlineKey)
{
    QString sql = detail::quoteIdentifier(c.name) + u' ';
    // A counter is always written as INTEGER PRIMARY KEY AUTOINCREMENT, whatever its kind and the
    // inlineKey flag. It also gets no default.
    if (c.autoIncrement) {
        sql += u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
    } else {
        sql += c.declaredType();
        if (inlineKey)
            sql += u" PRIMARY KEY"_s;
    }
    if (c.notNull)
        sql += u" NOT NULL"_s;
    if (!c.autoIncrement) {
        // A value default wins over an SQL expression. The expression is wrapped in parentheses,
        // which SQLite requires for expression defaults.
        if (c.defaultValue.isValid())
            sql += u" DEFAULT "_s + defaultLiteral(c.defaultValue, c.kind);
        else if (!c.defaultSql.trimmed().isEmpty())
            sql += u" DEFAULT ("_s + c.defaultSql.trimmed() + u')';
    }
    if (c.noCase)
        sql += u" COLLATE NOCASE"_s;
    return sql;
}

QString identifierList(const QStringList& names)
{
    QStringList q;
    for (const QString& n : names)
        q << detail::quoteIdentifier(n);
    return q.join(u", "_s);
}

QString createSql(const TableDef& def, const QString& name)
{
    QStringList parts;
    const ColumnDef* counter = nullptr;
    for (const ColumnDef& c : def.columns) {
        if (c.autoIncrement) {
            // A counter must be the only one, and the key must be either not given or exactly that
            // column, compared case-insensitively. This is because createSql writes the counter as
            // the inline INTEGER PRIMARY KEY.
            if (counter || !(def.primaryKey.isEmpty()
                             || (def.primaryKey.size() == 1
                                 && def.primaryKey.first().compare(c.name, Qt::CaseInsensitive) == 0)))
                throwError(ErrorCode::InvalidArgument,
                           u"The counter column "_s + c.name + u" of table "_s + def.name
                               + u" must be its whole primary key."_s,
                           Op);
            counter = &c;
        }
    }
    // Every column is written with inlineKey false, because the key goes into a table constraint
    // instead.
    for (const ColumnDef& c : def.columns)
        parts << columnSql(c, false);
    // With a counter the key is already inline, so no separate PRIMARY KEY clause is added.
    if (!counter && !def.primaryKey.isEmpty())
        parts << u"PRIMARY KEY ("_s + identifierList(def.primaryKey) + u')';
    for (const ForeignKeyDef& fk : def.foreignKeys) {
        QString clause = u"FOREIGN KEY ("_s + identifierList(fk.columns) + u") REFERENCES "_s
            + detail::quoteIdentifier(fk.referencedTable);
        // Without referenced columns, the reference means the parent's primary key.
        if (!fk.referencedColumns.isEmpty())
            clause += u" ("_s + identifierList(fk.referencedColumns) + u')';
        // NO ACTION is written out for each action that does not cascade.
        clause += fk.cascadeUpdate ? u" ON UPDATE CASCADE"_s : u" ON UPDATE NO ACTION"_s;
        clause += fk.cascadeDelete ? u" ON DELETE CASCADE"_s : u" ON DELETE NO ACTION"_s;
        parts << clause;
    }
    return u"CREATE TABLE "_s + detail::quoteIdentifier(name) + u" (\n  "_s + parts.join(u",\n  "_s) + u"\n)"_s;
}

} // namespace

QString ColumnDef::declaredType() const
{
    switch (kind) {
    case ColumnKind::Text:
        // A size of 0 or below writes plain TEXT.
        return size > 0 ? u"TEXT("_s + QString::number(size) + u')' : u"TEXT"_s;
    case ColumnKind::Integer:
        return u"INTEGER"_s;
    case ColumnKind::SmallInt:
        return u"SMALLINT"_s;
    case ColumnKind::Boolean:
        return u"BOOLEAN"_s;
    case ColumnKind::Real:
        return u"REAL"_s;
    case ColumnKind::Date:
        return u"DATE"_s;
    case ColumnKind::DateTime:
        return u"DATETIME"_s;
    case ColumnKind::Blob:
        return u"BLOB"_s;
    }
    return QString();
}

const ColumnDef* TableDef::column(const QString& name) const
{
    const QString wanted = name.trimmed();
    for (const ColumnDef& c : columns) {
        // The match is case-insensitive on the trimmed name, and the first match wins.
        if (c.name.compare(wanted, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

Catalog::Catalog(const Connection& connection)
    : m_connection(connection)
{
}

QString Catalog::quoteIdentifier(const QString& name)
{
    return detail::quoteIdentifier(name);
}

QStringList Catalog::tables() const
{
    // Names starting with sqlite_ are internal and are skipped. The backslash escapes '_' so that
    // it is not a wildcard. Results come in sqlite_master's rowid order.
    Statement s(m_connection,
                u"SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
                u"ORDER BY rowid"_s);
    QStringList names;
    while (s.step())
        names << s.value(0).toString();
    return names;
}

QString Catalog::canonicalName(const QString& name) const
{
    // NOCASE lets "orders" find "Orders".
    Statement s(m_connection,
                u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE "
                u"AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"_s);
    s.bindAll({name.trimmed()});
    // The stored spelling is returned, or an empty string when there is no such table; hasTable
    // and the other callers rely on that empty string.
    return s.step() ? s.value(0).toString() : QString();
}

bool Catalog::hasTable(const QString& name) const
{
    return !canonicalName(name).isEmpty();
}

TableDef Catalog::table(const QString& name) const
{
    const QString canonical = canonicalName(name);
    if (canonical.isEmpty())
        throwError(ErrorCode::NoSuchTable, u"The table '"_s + name.trimmed() + u"' does not exist."_s, Op);
    TableDef def;
    def.name = canonical;
    const QByteArray tableUtf8 = canonical.toUtf8();

    // Columns are read in declaration order (cid).
    Statement info(m_connection,
                   u"SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1) ORDER BY cid"_s);
    info.bindAll({canonical});
    QList<QPair<int, QString>> key;
    while (info.step()) {
        ColumnDef c;
        c.name = info.value(0).toString();
        c.kind = kindOf(info.value(1).toString(), &c.size);
        c.notNull = info.value(2).toLongLong() != 0;
        // A NULL dflt_value means there is no default. Otherwise it is parsed, and an unparsed
        // expression ends up in defaultSql.
        if (info.value(3).isValid())
            c.defaultValue = parseDefault(info.value(3).toString(), &c.defaultSql);
        // pk is the column's 1-based place in the primary key, or 0 when the column is outside it.
        // Sorting the pairs later restores the key order, so (2,b),(1,a) becomes a, b.
        const int pk = int(info.value(4).toLongLong());
        if (pk > 0)
            key << qMakePair(pk, c.name);
        const char* collation = nullptr;
        int autoinc = 0;
        // Collation and AUTOINCREMENT are read per column from SQLite's column metadata. If the
        // call fails, both keep their default values.
        if (sqlite3_table_column_metadata(m_connection.handle(), "main", tableUtf8.constData(),
                                          c.name.toUtf8().constData(), nullptr, &collation, nullptr, nullptr,
                                          &autoinc)
            == SQLITE_OK) {
            // Only NOCASE sets noCase; any other collation is not recorded.
            c.noCase = collation && qstricmp(collation, "NOCASE") == 0;
            c.autoIncrement = autoinc != 0;
        }
        def.columns << c;
    }
    std::sort(key.begin(), key.end());
    for (const auto& k : key)
        def.primaryKey << k.second;

    // Keys in the order they are declared (SQLite numbers them from the last).
    Statement fks(m_connection,
                  u"SELECT id, \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?1) "
                  u"ORDER BY id DESC, seq"_s);
    fks.bindAll({canonical});
    // The rows of one key share an id and come in seq order. A new id starts a new ForeignKeyDef,
    // so a two-column key fills one entry with two column pairs.
    qint64 current = -1;
    while (fks.step()) {
        const qint64 id = fks.value(0).toLongLong();
        // The isEmpty test also starts an entry for the very first row, whatever its id.
        if (id != current || def.foreignKeys.isEmpty()) {
            ForeignKeyDef fk;
            fk.referencedTable = fks.value(1).toString();
            fk.cascadeUpdate = fks.value(4).toString().compare(u"CASCADE"_s, Qt::CaseInsensitive) == 0;
            fk.cascadeDelete = fks.value(5).toString().compare(u"CASCADE"_s, Qt::CaseInsensitive) == 0;
            def.foreignKeys << fk;
            current = id;
        }
        ForeignKeyDef& fk = def.foreignKeys.last();
        fk.columns << fks.value(2).toString();
        fk.referencedColumns << fks.value(3).toString();
    }
    // "REFERENCES t" without columns means t's primary key
    for (ForeignKeyDef& fk : def.foreignKeys) {
        // A key written without columns lists empty "to" names. These are replaced by the parent's
        // primary key when the parent table exists; table() reads that parent in full.
        const bool implicit = std::all_of(fk.referencedColumns.cbegin(), fk.referencedColumns.cend(),
                                          [](const QString& c) { return c.isEmpty(); });
        if (implicit && hasTable(fk.referencedTable))
            fk.referencedColumns = table(fk.referencedTable).primaryKey;
    }
    return def;
}

bool Catalog::hasColumn(const QString& tableName, const QString& column) const
{
    const QString canonical = canonicalName(tableName);
    if (canonical.isEmpty())
        return false;
    // The column lookup is case-insensitive on the trimmed name. A missing table gives false
    // instead of an error.
    Statement s(m_connection, u"SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2 COLLATE NOCASE"_s);
    s.bindAll({canonical, column.trimmed()});
    return s.step();
}

void Catalog::createTable(const TableDef& def)
{
    // Empty names and column names that differ only in case are refused before any SQL is built.
    if (def.name.trimmed().isEmpty() || def.columns.isEmpty())
        throwError(ErrorCode::InvalidArgument, u"A table needs a name and at least one column."_s, Op);
    QSet<QString> seen;
    for (const ColumnDef& c : def.columns) {
        if (c.name.trimmed().isEmpty() || seen.contains(c.name.toLower()))
            throwError(ErrorCode::InvalidArgument,
                       u"The columns of table "_s + def.name + u" need distinct names."_s, Op);
        seen.insert(c.name.toLower());
    }
    // The table is created under its trimmed name.
    m_connection.execute(createSql(def, def.name.trimmed()));
}

void Catalog::addColumn(const QString& tableName, const ColumnDef& column)
{
    const QString canonical = canonicalName(tableName);
    if (canonical.isEmpty())
        throwError(ErrorCode::NoSuchTable, u"The table '"_s + tableName.trimmed() + u"' does not exist."_s, Op);
    // SQLite's ADD COLUMN cannot add a PRIMARY KEY column, so counters are refused up front.
    if (column.autoIncrement)
        throwError(ErrorCode::NotAllowed,
                   u"A counter column cannot be added to an existing table ("_s + column.name + u")."_s, Op);
    // The column is written with inlineKey false, so it never becomes part of a key.
    m_connection.execute(u"ALTER TABLE "_s + detail::quoteIdentifier(canonical) + u" ADD COLUMN "_s
                         + columnSql(column, false));
}

QStringList Catalog::referencingTables(const QString& canonical, const QStringList& columns) const
{
    // Tables (other than itself) with a key referring to the table, or to one
    // of the given columns when columns are given.
    QStringList result;
    // Each other table's foreign keys are scanned, and one matching row is enough to list that
    // table once.
    for (const QString& other : tables()) {
        if (other.compare(canonical, Qt::CaseInsensitive) == 0)
            continue;
        Statement s(m_connection, u"SELECT \"to\" FROM pragma_foreign_key_list(?1) WHERE \"table\" = ?2 "
                                  u"COLLATE NOCASE"_s);
        s.bindAll({other, canonical});
        while (s.step()) {
            const QString to = s.value(0).toString();
            // With no columns given, any reference counts. Implicit references have an empty "to",
            // so they count only in that case.
            if (columns.isEmpty()
                || std::any_of(columns.cbegin(), columns.cend(),
                               [&](const QString& c) { return c.compare(to, Qt::CaseInsensitive) == 0; })) {
                result << other;
                break;
            }
        }
    }
    return result;
}

void Catalog::dropTable(const QString& name)
{
    // Dropping is refused while another table refers to this one; a table that refers only to
    // itself is not blocked.
    const QString canonical = canonicalName(name);
    if (canonical.isEmpty())
        throwError(ErrorCode::NoSuchTable, u"The table '"_s + name.trimmed() + u"' does not exist."_s, Op);
    const QStringList children = referencingTables(canonical, {});
    if (!children.isEmpty())
        throwError(ErrorCode::IntegrityViolation,
                   u"The table "_s + canonical + u" cannot be deleted: "_s + children.join(u", "_s)
                       + u" refer to it."_s,
                   Op);
    m_connection.execute(u"DROP TABLE "_s + detail::quoteIdentifier(canonical));
}

void Catalog::dropColumns(const QString& tableName, const QStringList& columns)
{
    if (columns.isEmpty())
        return;
    // table() throws NoSuchTable for an unknown table.
    const TableDef def = table(tableName);
    QStringList dropped;
    for (const QString& name : columns) {
        const ColumnDef* c = def.column(name);
        if (!c)
            throwError(ErrorCode::ItemNotFound,
                       u"The column "_s + name.trimmed() + u" is not in table "_s + def.name + u'.', Op);
        // Names are resolved to their stored spelling and deduplicated, so "Name" and "name" drop
        // one column.
        if (!dropped.contains(c->name))
            dropped << c->name;
    }
    for (const QString& c : dropped) {
        // Primary-key columns cannot be dropped.
        if (def.primaryKey.contains(c, Qt::CaseInsensitive))
            throwError(ErrorCode::NotAllowed,
                       u"The column "_s + c + u" belongs to the primary key of table "_s + def.name + u'.', Op);
    }
    // Dropping every column is refused.
    if (dropped.size() >= def.columns.size())
        throwError(ErrorCode::NotAllowed, u"A table keeps at least one column ("_s + def.name + u")."_s, Op);
    // Only references to the dropped columns by name block the drop.
    const QStringList children = referencingTables(def.name, dropped);
    if (!children.isEmpty())
        throwError(ErrorCode::IntegrityViolation,
                   u"The columns cannot be deleted from "_s + def.name + u": "_s + children.join(u", "_s)
                       + u" refer to them."_s,
                   Op);

    auto involved = [&](const QStringList& names) {
        return std::any_of(names.cbegin(), names.cend(),
                           [&](const QString& n) { return dropped.contains(n, Qt::CaseInsensitive); });
    };
    // A dropped column inside one of this table's own foreign keys forces the rebuild.
    const bool inForeignKey = std::any_of(def.foreignKeys.cbegin(), def.foreignKeys.cend(),
                                          [&](const ForeignKeyDef& fk) { return involved(fk.columns); });

    // SQLite drops a plain column in place (keeping every other part of the
    // table as written); a column in a key, index or constraint needs the rebuild.
    if (!inForeignKey) {
        // The in-place drop runs in its own transaction. If SQLite refuses, for example because
        // the column is indexed or in a UNIQUE constraint, the error is swallowed and the rebuild
        // below runs. It is rethrown only when a transaction is still open afterwards.
        try {
            Transaction transaction(m_connection);
            for (const QString& c : dropped)
                m_connection.execute(u"ALTER TABLE "_s + detail::quoteIdentifier(def.name) + u" DROP COLUMN "_s
                                     + detail::quoteIdentifier(c));
            transaction.commit();
            return;
        } catch (const DbException&) {
            if (m_connection.inTransaction())
                throw;
        }
    }

    TableDef rebuilt = def;
    // The rebuilt definition loses the dropped columns and every foreign key that uses one of
    // them. Names in `dropped` already have their stored spelling, so the plain contains check
    // matches.
    rebuilt.columns.erase(std::remove_if(rebuilt.columns.begin(), rebuilt.columns.end(),
                                         [&](const ColumnDef& c) { return dropped.contains(c.name); }),
                          rebuilt.columns.end());
    rebuilt.foreignKeys.erase(std::remove_if(rebuilt.foreignKeys.begin(), rebuilt.foreignKeys.end(),
                                             [&](const ForeignKeyDef& fk) { return involved(fk.columns); }),
                              rebuilt.foreignKeys.end());
    // Indexes that cover dropped columns are left out inside rebuildTable.
    rebuildTable(def, rebuilt, dropped);
}

void Catalog::addForeignKey(const QString& tableName, const ForeignKeyDef& key)
{
    TableDef def = table(tableName);
    if (key.columns.isEmpty())
        throwError(ErrorCode::InvalidArgument, u"A foreign key needs at least one column."_s, Op);
    // Column names are resolved to their stored spelling in this copy, so the caller's key is left
    // as it was.
    ForeignKeyDef fk = key;
    for (QString& c : fk.columns) {
        const ColumnDef* column = def.column(c);
        if (!column)
            throwError(ErrorCode::ItemNotFound,
                       u"The column "_s + c.trimmed() + u" is not in table "_s + def.name + u'.', Op);
        c = column->name;
    }
    const QString parent = canonicalName(fk.referencedTable);
    if (parent.isEmpty())
        throwError(ErrorCode::NoSuchTable, u"The table '"_s + fk.referencedTable.trimmed() + u"' does not exist."_s,
                   Op);
    fk.referencedTable = parent;
    // A self-reference reuses def instead of reading the table again.
    const TableDef parentDef = parent == def.name ? def : table(parent);
    // With no referenced columns the parent's primary key is used. A parent without a primary key
    // then fails the count check below.
    if (fk.referencedColumns.isEmpty())
        fk.referencedColumns = parentDef.primaryKey;
    if (fk.referencedColumns.size() != fk.columns.size())
        throwError(ErrorCode::InvalidArgument,
                   u"The foreign key of "_s + def.name + u" names as many columns on each side."_s, Op);
    for (QString& c : fk.referencedColumns) {
        const ColumnDef* column = parentDef.column(c);
        if (!column)
            throwError(ErrorCode::ItemNotFound,
                       u"The column "_s + c.trimmed() + u" is not in table "_s + parent + u'.', Op);
        c = column->name;
    }
    TableDef rebuilt = def;
    rebuilt.foreignKeys << fk;
    // Adding the key needs a rebuild, since SQLite's ALTER TABLE cannot add constraints. Nothing
    // is dropped.
    rebuildTable(def, rebuilt, {});
}

// The table is made again under a new name with the new definition, its rows
// copied, the old table dropped and the new one renamed, its indexes and
// triggers made again, all in one transaction. Foreign keys are switched off
// for the time (dropping a table with them on would delete, or cascade into,
// the rows that refer to it) and checked for the table before the commit.
void Catalog::rebuildTable(const TableDef& before, const TableDef& after, const QStringList& dropped)
{
    if (m_connection.inTransaction())
        throwError(ErrorCode::NotAllowed,
                   u"Table "_s + before.name + u" cannot be rebuilt inside a transaction."_s, Op);
    // True when the index covers any dropped column, so indexes on removed columns are not made
    // again.
    auto mentionsDropped = [&](const QString& indexName) {
        Statement s(m_connection, u"SELECT name FROM pragma_index_info(?1)"_s);
        s.bindAll({indexName});
        while (s.step()) {
            if (dropped.contains(s.value(0).toString(), Qt::CaseInsensitive))
                return true;
        }
        return false;
    };

    // Indexes written by hand, and those that UNIQUE constraints made.
    QStringList recreate;
    {
        // Only indexes written with CREATE INDEX have sql. The automatic primary-key index comes
        // back through createSql's PRIMARY KEY clause.
        Statement s(m_connection, u"SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = ?1 "
                                  u"COLLATE NOCASE AND sql IS NOT NULL"_s);
        s.bindAll({before.name});
        while (s.step()) {
            if (!mentionsDropped(s.value(0).toString()))
                recreate << s.value(1).toString();
        }
        // Origin 'u' marks indexes made by UNIQUE constraints. createSql writes no UNIQUE clause,
        // so each one becomes a named unique index: for table T, T_unique1, T_unique2 and so on.
        Statement u(m_connection, u"SELECT name FROM pragma_index_list(?1) WHERE origin = 'u'"_s);
        u.bindAll({before.name});
        int n = 0;
        while (u.step()) {
            const QString index = u.value(0).toString();
            if (mentionsDropped(index))
                continue;
            Statement cols(m_connection, u"SELECT name FROM pragma_index_info(?1) ORDER BY seqno"_s);
            cols.bindAll({index});
            QStringList names;
            while (cols.step())
                names << cols.value(0).toString();
            recreate << u"CREATE UNIQUE INDEX "_s
                    + detail::quoteIdentifier(before.name + u"_unique"_s + QString::number(++n)) + u" ON "_s
                    + detail::quoteIdentifier(before.name) + u" ("_s + identifierList(names) + u')';
        }
    }
    // Triggers go away with the dropped table, so their SQL is saved to run again after the
    // rename.
    QStringList triggers;
    {
        Statement s(m_connection,
                    u"SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE"_s);
        s.bindAll({before.name});
        while (s.step())
            triggers << s.value(0).toString();
    }
    // The AUTOINCREMENT counter lives in sqlite_sequence, which exists only once some table has
    // used AUTOINCREMENT. Its value is saved so the rebuilt table does not hand out ids again.
    QVariant sequence;
    if (m_connection.scalar(u"SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'"_s).toLongLong() > 0)
        sequence = m_connection.scalar(u"SELECT seq FROM sqlite_sequence WHERE name = ?1"_s, {before.name});

    // A free temporary name is found by appending '_' until no table has it.
    QString temporary = u"tessarin_rebuild_"_s + before.name;
    while (hasTable(temporary))
        temporary += u'_';
    // Only the columns kept in the new definition are copied, named in the same order on both
    // sides.
    QStringList kept;
    for (const ColumnDef& c : after.columns)
        kept << c.name;

    // The earlier foreign_keys setting is remembered and put back after the rebuild, whether it
    // succeeds or fails.
    const bool keysWereOn = m_connection.scalar(u"PRAGMA foreign_keys"_s).toLongLong() != 0;
    m_connection.execute(u"PRAGMA foreign_keys = OFF"_s);
    try {
        Transaction transaction(m_connection);
        m_connection.execute(createSql(after, temporary));
        m_connection.execute(u"INSERT INTO "_s + detail::quoteIdentifier(temporary) + u" ("_s
                             + identifierList(kept) + u") SELECT "_s + identifierList(kept) + u" FROM "_s
                             + detail::quoteIdentifier(before.name));
        // Dropping the old table first frees its name for the rename.
        m_connection.execute(u"DROP TABLE "_s + detail::quoteIdentifier(before.name));
        // Legacy renaming leaves views and triggers of other tables unchecked
        // while the table is away.
        m_connection.execute(u"PRAGMA legacy_alter_table = ON"_s);
        m_connection.execute(u"ALTER TABLE "_s + detail::quoteIdentifier(temporary) + u" RENAME TO "_s
                             + detail::quoteIdentifier(before.name));
        // Legacy renaming is switched off straight after the rename, so the statements that follow
        // behave normally.
        m_connection.execute(u"PRAGMA legacy_alter_table = OFF"_s);
        for (const QString& sql : recreate)
            m_connection.execute(sql);
        for (const QString& sql : triggers)
            m_connection.execute(sql);
        // max keeps the higher of the saved counter and the value the copied rows produced.
        if (sequence.isValid())
            m_connection.execute(u"UPDATE sqlite_sequence SET seq = max(seq, ?1) WHERE name = ?2"_s,
                                 {sequence, before.name});
        // With keys switched off, the copied rows are checked for this table here. Any violation
        // aborts the transaction, and the message names the parent table of the first failing row.
        Statement check(m_connection, u"SELECT \"table\", rowid, parent FROM pragma_foreign_key_check(?1)"_s);
        check.bindAll({before.name});
        if (check.step()) {
            const QString parent = check.value(2).toString();
            check.reset();
            throwError(ErrorCode::IntegrityViolation,
                       u"Rows of table "_s + before.name + u" have no matching row in table "_s + parent + u'.',
                       Op);
        }
        transaction.commit();
    } catch (...) {
        try {
            m_connection.execute(u"PRAGMA legacy_alter_table = OFF"_s);
            if (keysWereOn)
                m_connection.execute(u"PRAGMA foreign_keys = ON"_s);
        } catch (const DbException&) {
        }
        throw;
    }
    if (keysWereOn)
        m_connection.execute(u"PRAGMA foreign_keys = ON"_s);
}

} // namespace db
