/*
 * Loads the rows of a SQLite query into memory and lets a Recordset move over them, edit them and
 * write the changes back to the base tables. loadRows fills a RowStore, which clones share through
 * Data; each Recordset has its own Cursor holding a filtered, sorted view of row indices and the
 * edit in progress. The store's version tells each cursor when rows appeared or disappeared, and
 * sync rebuilds its view then. In Optimistic mode update and deleteCurrent write at once. In batch
 * mode rows keep a status and their original values in pending until updateBatch writes them in
 * one transaction or cancelBatch restores them.
 */
#include "platform/db/Recordset.h"

#include "platform/db/RecordFilter.h"
#include "platform/db/SqliteSupport.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace db {

using detail::quoteIdentifier;
using detail::throwError;

namespace {

// Life of a row held by the recordset.
enum RowStatus : quint8 {
    Clean,      // as read (or as written)
    Modified,   // batch: changed, update pending
    New,        // batch: added, insert pending
    Adding,     // AddNew in progress
    Deleted,    // batch: delete pending (no longer visible)
    Removed     // gone: deleted, or an addition cancelled
};

// Deleted and Removed rows stay in the store, so row indices never shift; they are only left out
// of every view.
bool isVisible(quint8 status)
{
    return status == Clean || status == Modified || status == New || status == Adding;
}

// Filled in loadRows from SQLite's column metadata; the table and origin fields decide which base
// tables and columns a row is written back to.
struct ColumnInfo
{
    QString name;
    QString database;   // "main" or the alias of an attached file; empty for expressions
    QString table;      // the base table the column comes from
    QString origin;     // its name in that table
    // Set from the declared type; the column's non-zero integers are kept as -1, both when read
    // and when assigned.
    bool boolean = false;
};

// A base table the rows are written to, and how its rows are found again.
struct WriteTarget
{
    QString database;
    QString table;
    // At most one recordset column per base column; a second column with the same origin is left
    // out.
    std::vector<int> columns;      // recordset columns that come from this table
    // In primary-key order; cleared when any key column is missing from the query.
    std::vector<int> keyColumns;   // recordset columns holding its primary key
    // Chosen only when the key is incomplete, the recordset selected the hidden rowid, and this is
    // the only target.
    bool useRowid = false;
    QString problem;               // why the table cannot be written, empty when it can
};

// Words at parenthesis depth 0 of an SQL text, upper-cased, skipping quoted
// texts, [names], "names" and comments.
QStringList topLevelWords(const QString& sql)
{
    // Unbalanced parentheses can take the depth below zero; words are then collected only while it
    // is back at zero.
    QStringList words;
    int depth = 0;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        // Skips to the matching close character; an unterminated quote runs to the end. A doubled
        // quote inside a text ends one quoted run and starts the next, so the whole text is still
        // skipped.
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? u']' : c;
            ++i;
            while (i < n && sql.at(i) != close)
                ++i;
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/"_s, i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c.isLetter() || c == u'_') {
            const qsizetype start = i;
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == u'_' || sql.at(i) == u'$'))
                ++i;
            if (depth == 0)
                words << sql.mid(start, i - start).toUpper();
        } else {
            ++i;
        }
    }
    return words;
}

// Rows of DISTINCT, GROUP BY and compound queries stand for no single table row.
bool rowsAreAggregated(const QString& sql)
{
    // Only top-level words count, so "... WHERE b IN (SELECT DISTINCT b FROM u)" or count(DISTINCT
    // x) does not mark the rows as aggregated, and neither does a quoted name such as [Group].
    static const QStringList marks{u"DISTINCT"_s, u"GROUP"_s, u"HAVING"_s, u"UNION"_s, u"INTERSECT"_s,
                                   u"EXCEPT"_s};
    const QStringList words = topLevelWords(sql);
    for (const QString& w : words) {
        if (marks.contains(w))
            return true;
    }
    return false;
}

// An alias that keeps the extra column apart from the query's own names; loadRows reads it by
// position, as column 0.
const QString HiddenRowid = u"__tessarin_rowid__"_s;

// The query with the base table's rowid selected first, or empty when the
// text does not start with a plain SELECT.
QString withRowid(const QString& sql)
{
    // Needs whitespace after SELECT or SELECT ALL, so "SELECT*" or a query starting with WITH
    // gives empty. Example: "select a from t" becomes "select rowid AS __tessarin_rowid__, a from
    // t", inserted where the match ends.
    static const QRegularExpression start(u"^\\s*SELECT(\\s+ALL)?\\s"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = start.match(sql);
    if (!m.hasMatch())
        return QString();
    return sql.left(m.capturedEnd()) + u"rowid AS "_s + HiddenRowid + u", "_s + sql.mid(m.capturedEnd());
}

// SQLite's column metadata functions give a null pointer for expression columns; these become
// empty strings.
QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// One value of a row as the recordset keeps it: a whole number or a decimal
// itself, text as UTF-8 in its chunk's buffer (as SQLite gives it), anything
// else (bytes, values assigned after reading) in the store's `assigned` list.
// Reading many rows so makes no allocation per value and moves nothing.
struct StoredCell
{
    // The type tag picks the union member in use: integer, real, text (offset and size of its
    // bytes in the chunk's text buffer) or index (a slot of RowStore::assigned).
    enum Type : quint8 { Null, Integer, Real, Text, Assigned };
    union {
        qint64 integer;
        double real;
        struct
        {
            // Offsets count from the start of the chunk's own text buffer, so growing that buffer
            // never invalidates a cell.
            quint32 offset;
            quint32 size;
        } text;
        // Once a cell is Assigned it keeps this slot, and later assignments overwrite it instead
        // of growing the list.
        quint64 index;
    };
    Type type = Null;
};

// Holds up to ChunkRows rows, columnCount cells per row, row after row; text holds the UTF-8 bytes
// of those rows' text cells.
struct RowChunk
{
    std::vector<StoredCell> cells;
    std::vector<char> text;
};

// The buffers of closed recordsets, kept (up to a limit) for the next ones:
// recordsets are opened and closed all the time, and memory fresh from the
// system costs a page fault per page on first use.
class ChunkPool
{
public:
    static ChunkPool& instance()
    {
        // A function-local static, built on first use; the mutex guards its lists because
        // recordsets may be opened and closed from several threads.
        static ChunkPool pool;
        return pool;
    }

    // Empty buffers with room for at least the given number of cells and bytes.
    RowChunk acquire(size_t cellCount, size_t textBytes)
    {
        RowChunk chunk;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            takeInto(m_cells, cellCount, &chunk.cells);
            takeInto(m_texts, textBytes, &chunk.text);
        }
        // A reused buffer still holds the size of its last use; clearing it keeps the capacity but
        // lets appendRow's resize start from zero.
        chunk.cells.clear();
        chunk.cells.reserve(cellCount);
        chunk.text.clear();
        chunk.text.reserve(textBytes);
        return chunk;
    }

    // Called from ~RowStore; buffers that would take the pool past Limit are freed, and chunks is
    // left empty.
    void release(std::vector<RowChunk>& chunks)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (RowChunk& chunk : chunks) {
            keep(m_cells, std::move(chunk.cells));
            keep(m_texts, std::move(chunk.text));
        }
        chunks.clear();
    }

private:
    // Counted by capacity, over both lists together.
    static constexpr size_t Limit = 32u * 1024 * 1024;

    template<typename T>
    static size_t bytes(const std::vector<T>& v)
    {
        return v.capacity() * sizeof(T);
    }

    // The smallest kept buffer that is large enough, if any.
    template<typename T>
    void takeInto(std::vector<std::vector<T>>& list, size_t count, std::vector<T>* out)
    {
        // Best fit by linear scan; best equal to the list size means none fits. Example: kept
        // capacities 100, 40 and 64 with count 50 give the 64.
        size_t best = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].capacity() >= count && (best == list.size() || list[i].capacity() < list[best].capacity()))
                best = i;
        }
        if (best == list.size())
            return;
        // The byte count is taken before the move, while the vector still sits in the list with
        // its capacity.
        m_bytes -= bytes(list[best]);
        *out = std::move(list[best]);
        list.erase(list.begin() + qsizetype(best));
    }

    template<typename T>
    void keep(std::vector<std::vector<T>>& list, std::vector<T>&& v)
    {
        const size_t size = bytes(v);
        // A moved-from or never-grown vector has no capacity and is not kept.
        if (size == 0 || m_bytes + size > Limit)
            return;   // freed when `v` goes
        m_bytes += size;
        list.push_back(std::move(v));
    }

    std::mutex m_mutex;
    std::vector<std::vector<StoredCell>> m_cells;
    std::vector<std::vector<char>> m_texts;
    size_t m_bytes = 0;
};

// The rows and what the recordset knows of its query; shared by clones.
struct RowStore
{
    // Connection, SQL text (after the bare-name rewrite), parameters and lock are kept so that
    // requery can run the same query again.
    Connection connection;
    QString sql;
    Params params;
    LockType lock = LockType::Optimistic;
    // When set, rows are written only to the base table of this name; see writeTargets.
    QString uniqueTable;

    std::vector<ColumnInfo> columns;
    // The query's own columns; the hidden rowid column is not counted.
    int columnCount = 0;
    QHash<QString, int> exactNames;   // first column of each name, as written

    // Rows in chunks of ChunkRows rows, columnCount cells each (see StoredCell).
    using Cell = StoredCell;
    using Chunk = RowChunk;
    // Row r lives in chunk r >> 10 at slot r & 1023; row 2050, for example, is slot 2 of chunk 2.
    static constexpr int ChunkShift = 10;
    static constexpr int ChunkRows = 1 << ChunkShift;
    std::vector<Chunk> chunks;
    // Never shrinks: a value assigned to a cell that is not yet Assigned takes a new slot.
    std::vector<QVariant> assigned;

    RowStore() = default;
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;
    ~RowStore() { ChunkPool::instance().release(chunks); }

    // One entry per row ever appended, Removed ones included; its size is the row count.
    std::vector<quint8> status;       // RowStatus per row
    // Parallel to status only while hasRowid; addNew pushes 0 until an insert reads the real rowid
    // back.
    std::vector<qint64> rowids;       // the base table's rowid per row, when selected
    bool hasRowid = false;
    bool aggregated = false;

    struct Pending
    {
        std::vector<QVariant> original;   // values before the first change (empty for new rows)
        std::vector<bool> touched;        // columns assigned since the last write
    };
    // Keyed by store row index; filled only in batch mode and cleared by updateBatch and
    // cancelBatch.
    std::unordered_map<int, Pending> pending;
    quint64 version = 0;   // bumped when rows appear or disappear

    // Worked out on first write and reset by setUniqueTable.
    std::optional<std::vector<WriteTarget>> targets;

    int rowCount() const { return int(status.size()); }

    // The first chunk holds 16 rows before it grows, so a row pointer stays good only until the
    // next appendRow.
    Cell* cells(int r)
    {
        return chunks[size_t(r >> ChunkShift)].cells.data() + size_t(r & (ChunkRows - 1)) * size_t(columnCount);
    }
    const Cell* cells(int r) const
    {
        return chunks[size_t(r >> ChunkShift)].cells.data() + size_t(r & (ChunkRows - 1)) * size_t(columnCount);
    }

    // Text is decoded from UTF-8 on every read; nothing caches the QString.
    QVariant value(int r, int column) const
    {
        const Cell& cell = cells(r)[column];
        switch (cell.type) {
        case Cell::Null:
            return QVariant();
        case Cell::Integer:
            return QVariant(qint64(cell.integer));
        case Cell::Real:
            return QVariant(cell.real);
        case Cell::Text:
            return QVariant(QString::fromUtf8(chunks[size_t(r >> ChunkShift)].text.data() + cell.text.offset,
                                              qsizetype(cell.text.size)));
        case Cell::Assigned:
            return assigned[size_t(cell.index)];
        }
        return QVariant();
    }

    std::vector<QVariant> rowValues(int r) const
    {
        std::vector<QVariant> values;
        values.reserve(size_t(columnCount));
        for (int c = 0; c < columnCount; ++c)
            values.push_back(value(r, c));
        return values;
    }

    // Assigning Null to a cell that is not Assigned only retypes it; an Assigned cell stores the
    // invalid QVariant in its slot, which value returns as Null as well.
    void setValue(int r, int column, const QVariant& v)
    {
        Cell& cell = cells(r)[column];
        if (cell.type == Cell::Assigned) {
            assigned[size_t(cell.index)] = v;
        } else if (!v.isValid()) {
            cell.type = Cell::Null;
        } else {
            cell.index = assigned.size();
            cell.type = Cell::Assigned;
            assigned.push_back(v);
        }
    }

    // Stops at the shorter of the row and the vector, so an empty vector changes nothing.
    void setRow(int r, const std::vector<QVariant>& values)
    {
        for (int c = 0; c < columnCount && size_t(c) < values.size(); ++c)
            setValue(r, c, values[size_t(c)]);
    }

    // A new row of Nulls at the end. The first chunk starts small, so that the
    // many recordsets of a few rows take little memory.
    Cell* appendRow(quint8 rowStatus)
    {
        const int r = rowCount();
        const size_t width = size_t(columnCount);
        // A new chunk starts at row 0 and at every multiple of 1024 rows; the text buffer is
        // reserved at 16 bytes per cell.
        if ((r & (ChunkRows - 1)) == 0) {
            const size_t rows = r == 0 ? 16 : size_t(ChunkRows);
            chunks.push_back(ChunkPool::instance().acquire(rows * width, rows * width * 16));
        }
        Chunk& chunk = chunks.back();
        // resize default-constructs the cells, whose type is Null.
        chunk.cells.resize(chunk.cells.size() + width);
        status.push_back(rowStatus);
        return cells(r);
    }

    // The row's values for filters, without copying the row.
    struct RowAccess : detail::RowValues
    {
        // Reads values only when the filter asks, so a filter reads just the columns it names.
        const RowStore* store;
        int row;
        RowAccess(const RowStore* s, int r)
            : store(s)
            , row(r)
        {
        }
        QVariant value(int column) const override { return store->value(row, column); }
    };

    // Three tries in order: exact name, the first column whose name matches without regard to
    // case, then "Table.Column" against the base table and its origin or column name.
    int fieldIndex(const QString& name) const
    {
        const auto it = exactNames.constFind(name);
        if (it != exactNames.constEnd())
            return it.value();
        for (int i = 0; i < columnCount; ++i) {
            if (columns[size_t(i)].name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        // "Table.Column" by the base table's name
        const qsizetype dot = name.lastIndexOf(u'.');
        // The last dot splits, so "a.b.c" looks for column "c" of table "a.b"; a leading dot does
        // not split.
        if (dot > 0) {
            const QStringView table = QStringView(name).left(dot);
            const QStringView column = QStringView(name).mid(dot + 1);
            for (int i = 0; i < columnCount; ++i) {
                const ColumnInfo& c = columns[size_t(i)];
                if (c.table.compare(table, Qt::CaseInsensitive) == 0
                    && (c.origin.compare(column, Qt::CaseInsensitive) == 0
                        || c.name.compare(column, Qt::CaseInsensitive) == 0))
                    return i;
            }
        }
        return -1;
    }

    const std::vector<WriteTarget>& writeTargets();
};

} // namespace

// The Recordset's shared store; clones hold the same Data through shared_ptr.
struct Recordset::Data : RowStore
{
};

// The state each Recordset has of its own: its view, position, filter, sort and edit.
struct Recordset::Cursor
{
    std::vector<int> view;   // visible rows in order
    int pos = 0;             // index into view; -1 BOF, view.size() EOF
    // Starts unequal to any store version, so the first sync always builds the view.
    quint64 version = ~quint64(0);
    // The deleted row is kept at pos in the view; leaveRow takes it out.
    bool currentDeleted = false;   // the current row was deleted and stays until the cursor moves

    QString filterText;
    detail::RecordFilter filter;
    QString sortText;
    QList<detail::SortKey> sortKeys;

    EditMode editMode = EditMode::None;
    int editRow = -1;
    // The whole row as it was before the first assignment; empty while adding.
    std::vector<QVariant> editBackup;
    std::vector<bool> editTouched;
    // The store row that was current when AddNew began; cancelUpdate returns to it.
    int rowBeforeAdd = -1;
};

// ---------------------------------------------------------------------------
// Reading

namespace {

// Throws ObjectClosed when the connection is closed and CommandError when the statement has no
// result columns; statement and step errors are thrown as DbException.
void loadRows(RowStore& store, const Connection& connection, const QString& sqlText, const Params& params,
              LockType lock)
{
    const QString op = u"Recordset.Open"_s;
    if (!connection.isOpen())
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, op);

    RowStore* data = &store;
    data->connection = connection;
    data->params = params;
    data->lock = lock;

    // A bare table name opens the whole table.
    static const QRegularExpression bareName(u"^\\s*\\[?([A-Za-z_][A-Za-z0-9_$]*)\\]?\\s*$"_s);
    const QRegularExpressionMatch bare = bareName.match(sqlText);
    data->sql = bare.hasMatch() ? u"SELECT * FROM "_s + quoteIdentifier(bare.captured(1)) : sqlText;

    // Optional so that the rowid rewrite can take the statement's place.
    std::optional<Statement> statement;
    statement.emplace(connection, data->sql);
    sqlite3_stmt* stmt = statement->handle();
    if (sqlite3_column_count(stmt) == 0)
        throwError(ErrorCode::CommandError, u"The statement returns no rows."_s, op);

    // The offset would skip a hidden first column; the columns are described once, from the query
    // as written.
    auto describe = [&](sqlite3_stmt* s, int offset) {
        const int n = sqlite3_column_count(s) - offset;
        data->columns.clear();
        data->columns.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            ColumnInfo c;
            c.name = fromUtf8(sqlite3_column_name(s, i + offset));
            c.database = fromUtf8(sqlite3_column_database_name(s, i + offset));
            c.table = fromUtf8(sqlite3_column_table_name(s, i + offset));
            c.origin = fromUtf8(sqlite3_column_origin_name(s, i + offset));
            c.boolean = detail::isBooleanDeclaredType(sqlite3_column_decltype(s, i + offset));
            data->columns.push_back(std::move(c));
        }
        data->columnCount = n;
    };
    describe(stmt, 0);

    // Rows of a single table whose primary key the query leaves out are found
    // again by rowid, selected as a hidden first column.
    if (lock != LockType::ReadOnly) {
        data->aggregated = rowsAreAggregated(data->sql);
        QString database, table;
        bool single = true;
        // Expression columns are ignored; the rows come from a single table when every other
        // column names the same database and table.
        for (const ColumnInfo& c : data->columns) {
            if (c.table.isEmpty())
                continue;
            if (table.isEmpty()) {
                database = c.database;
                table = c.table;
            } else if (c.table != table || c.database != database) {
                single = false;
            }
        }
        if (!data->aggregated && single && !table.isEmpty()) {
            bool keyPresent = false;
            // Names the key columns in key order; a table without a declared primary key gives
            // none, and its rows are then found by rowid.
            Statement pk(connection,
                         u"SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk"_s);
            pk.bindAll({table, database});
            QStringList key;
            while (pk.step())
                key << pk.value(0).toString();
            if (!key.isEmpty()) {
                // True only when every key column is the origin of some recordset column from that
                // table.
                keyPresent = std::all_of(key.cbegin(), key.cend(), [&](const QString& k) {
                    return std::any_of(data->columns.cbegin(), data->columns.cend(), [&](const ColumnInfo& c) {
                        return c.table == table && c.origin.compare(k, Qt::CaseInsensitive) == 0;
                    });
                });
            }
            const QString rewritten = keyPresent ? QString() : withRowid(data->sql);
            if (!rewritten.isEmpty()) {
                try {
                    Statement withId(connection, rewritten);
                    // The rewrite is kept only when it adds exactly one column, so the other
                    // columns keep their places shifted by one.
                    if (sqlite3_column_count(withId.handle()) == data->columnCount + 1) {
                        statement.emplace(std::move(withId));
                        stmt = statement->handle();
                        data->hasRowid = true;
                    }
                } catch (const DbException&) {
                    // ambiguous or absent rowid (a view, a join): rows are written by key only
                }
            }
        }
    }

    // Bound after the possible swap, on the statement that is stepped.
    statement->bindAll(params);
    const int n = data->columnCount;
    const int offset = data->hasRowid ? 1 : 0;
    // Copied once so that each integer cell needs no lookup in the column list.
    std::vector<bool> booleans(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c)
        booleans[size_t(c)] = data->columns[size_t(c)].boolean;
    // A single NULL in the hidden column drops the rowids of every row, below.
    bool rowidsComplete = true;
    sqlite3* handle = connection.handle();
    while (true) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
            sqlite3_reset(stmt);
            // The message is read before sqlite3_reset, which can change the connection's error.
            throw DbException(detail::errorNumber(rc, message), message, detail::errorSource(op), QString(),
                              detail::errorCause(handle, rc, message));
        }
        if (offset) {
            if (sqlite3_column_type(stmt, 0) == SQLITE_NULL)
                rowidsComplete = false;
            data->rowids.push_back(sqlite3_column_int64(stmt, 0));
        }
        // The text buffer is taken after appendRow, which may have started a new chunk.
        RowStore::Cell* out = data->appendRow(Clean);
        std::vector<char>& text = data->chunks.back().text;
        for (int c = 0; c < n; ++c) {
            const int col = c + offset;
            RowStore::Cell& cell = out[c];
            switch (sqlite3_column_type(stmt, col)) {
            case SQLITE_INTEGER: {
                const qint64 v = sqlite3_column_int64(stmt, col);
                // In a Boolean column 1 and 5 become -1; 0 stays 0.
                cell.integer = booleans[size_t(c)] && v != 0 ? qint64(-1) : v;
                cell.type = RowStore::Cell::Integer;
                break;
            }
            case SQLITE_FLOAT:
                cell.real = sqlite3_column_double(stmt, col);
                cell.type = RowStore::Cell::Real;
                break;
            // The bytes are copied to the end of the chunk's text buffer; the offset is its size
            // before the copy.
            case SQLITE_TEXT: {
                const char* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
                const int size = sqlite3_column_bytes(stmt, col);
                cell.text.offset = quint32(text.size());
                cell.text.size = quint32(size);
                cell.type = RowStore::Cell::Text;
                text.insert(text.end(), utf8, utf8 + size);
                break;
            }
            // The cell is already Null from appendRow.
            case SQLITE_NULL:
                break;
            // Blobs and any other kind go through columnValue into the assigned list.
            default:
                data->setValue(data->rowCount() - 1, c, detail::columnValue(stmt, col));
                break;
            }
        }
    }
    sqlite3_reset(stmt);
    if (data->hasRowid && !rowidsComplete) {
        data->hasRowid = false;
        data->rowids.clear();
    }
    // Inserted from last to first so that, for duplicate names, the first column wins.
    for (int c = n - 1; c >= 0; --c)
        data->exactNames.insert(data->columns[size_t(c)].name, c);
}

} // namespace

// Which tables the rows go back to, found once per recordset.
const std::vector<WriteTarget>& RowStore::writeTargets()
{
    if (targets)
        return *targets;
    std::vector<WriteTarget> result;
    // One target per (database, table), in the order their first columns appear.
    for (int i = 0; i < columnCount; ++i) {
        const ColumnInfo& c = columns[size_t(i)];
        if (c.table.isEmpty())
            continue;
        auto it = std::find_if(result.begin(), result.end(), [&](const WriteTarget& t) {
            return t.table == c.table && t.database == c.database;
        });
        if (it == result.end()) {
            WriteTarget t;
            t.database = c.database;
            t.table = c.table;
            result.push_back(t);
            it = result.end() - 1;
        }
        // one recordset column per base column
        const bool duplicate = std::any_of(it->columns.cbegin(), it->columns.cend(), [&](int other) {
            return columns[size_t(other)].origin.compare(c.origin, Qt::CaseInsensitive) == 0;
        });
        if (!duplicate)
            it->columns.push_back(i);
    }
    for (WriteTarget& t : result) {
        // Aggregated rows get a problem for every table, so any update or delete touching them is
        // refused.
        if (aggregated) {
            t.problem = u"The rows of this query do not stand for rows of table "_s + t.table + u'.';
            continue;
        }
        Statement pk(connection, u"SELECT name FROM pragma_table_info(?1, ?2) WHERE pk > 0 ORDER BY pk"_s);
        pk.bindAll({t.table, t.database});
        QStringList key;
        while (pk.step())
            key << pk.value(0).toString();
        // An empty key counts as incomplete, which leads to the rowid or to a problem.
        bool complete = !key.isEmpty();
        for (const QString& k : key) {
            const auto found = std::find_if(t.columns.cbegin(), t.columns.cend(), [&](int i) {
                return columns[size_t(i)].origin.compare(k, Qt::CaseInsensitive) == 0;
            });
            if (found == t.columns.cend()) {
                complete = false;
                break;
            }
            t.keyColumns.push_back(*found);
        }
        if (!complete) {
            t.keyColumns.clear();
            // Rowid alone is used only when there is one target, since the hidden rowid belongs to
            // that single table.
            if (hasRowid && result.size() == 1)
                t.useRowid = true;
            else
                t.problem = u"The query does not include the key of table "_s + t.table + u'.';
        }
    }
    // Matched by table name only, without regard to case or database; a name that matches nothing
    // leaves no targets, which deletes and inserts report.
    if (!uniqueTable.isEmpty()) {
        std::vector<WriteTarget> only;
        for (WriteTarget& t : result) {
            if (t.table.compare(uniqueTable, Qt::CaseInsensitive) == 0)
                only.push_back(std::move(t));
        }
        result = std::move(only);
    }
    targets = std::move(result);
    return *targets;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

QString tableName(const WriteTarget& t)
{
    // An empty database name, as for expressions, falls back to "main".
    return quoteIdentifier(t.database.isEmpty() ? u"main"_s : t.database) + u'.' + quoteIdentifier(t.table);
}

// Prepared statements reused within one write (a batch runs many alike).
class StatementCache
{
public:
    // One cache per write call; std::map keeps the references it returns valid as more statements
    // are added.
    explicit StatementCache(const Connection& connection)
        : m_connection(connection)
    {
    }

    Statement& get(const QString& sql)
    {
        auto it = m_statements.find(sql);
        if (it == m_statements.end())
            it = m_statements.emplace(sql, Statement(m_connection, sql)).first;
        return it->second;
    }

private:
    Connection m_connection;
    std::map<QString, Statement> m_statements;
};

// Values read back after an insert (defaults, counters), applied when the
// write is kept.
struct Readback
{
    int row = -1;
    // Pairs of recordset column and value read back from the table.
    std::vector<std::pair<int, QVariant>> values;
    std::optional<qint64> rowid;
};

[[noreturn]] void rowNotFound(const QString& op)
{
    throwError(ErrorCode::RowNotFound,
               u"Row cannot be located for updating. Some values may have been changed since it was last read."_s,
               op);
}

// Appends its parameters after those already in params, matching the order of the placeholders.
// Keys compare with IS, so a Null key matches Null, and with the original values, so a changed key
// still finds its row: setting id from 5 to 6 gives "SET id = ? WHERE id IS ?" with 6, 5.
QString whereClause(const RowStore& data, const WriteTarget& t, const QVariant* original, Params* params,
                    int row)
{
    QStringList parts;
    if (t.useRowid) {
        params->append(data.rowids[size_t(row)]);
        return u" WHERE rowid = ?"_s;
    }
    for (int k : t.keyColumns) {
        parts << quoteIdentifier(data.columns[size_t(k)].origin) + u" IS ?"_s;
        params->append(original[k]);
    }
    return u" WHERE "_s + parts.join(u" AND "_s);
}

void checkTarget(const WriteTarget& t, const QString& op)
{
    if (!t.problem.isEmpty())
        throwError(ErrorCode::NotAllowed, t.problem, op);
}

// Writes only touched columns, table by table; a table with no touched column is skipped before
// its problem is checked, so it cannot block writes to the others. An update that changes no row
// raises RowNotFound.
void writeUpdate(RowStore& data, StatementCache& cache, int row, const QVariant* original,
                 const std::vector<bool>& touched, const QString& op)
{
    const std::vector<QVariant> current = data.rowValues(row);
    for (const WriteTarget& t : data.writeTargets()) {
        QStringList sets;
        Params params;
        for (int c : t.columns) {
            if (touched[size_t(c)]) {
                sets << quoteIdentifier(data.columns[size_t(c)].origin) + u" = ?"_s;
                params << current[size_t(c)];
            }
        }
        if (sets.isEmpty())
            continue;
        checkTarget(t, op);
        const QString sql = u"UPDATE "_s + tableName(t) + u" SET "_s + sets.join(u", "_s)
            + whereClause(data, t, original, &params, row);
        Statement& s = cache.get(sql);
        s.bindAll(params);
        if (s.execute() == 0)
            rowNotFound(op);
    }
}

// Deletes need exactly one target table; original holds the values the row is found by.
void writeDelete(RowStore& data, StatementCache& cache, int row, const QVariant* original, const QString& op)
{
    const std::vector<WriteTarget>& targets = data.writeTargets();
    if (targets.empty())
        throwError(ErrorCode::NotAllowed, u"The rows of this query belong to no table."_s, op);
    if (targets.size() > 1)
        throwError(ErrorCode::NotAllowed,
                   u"The rows of this query come from several tables; name the table to delete from "
                   u"(setUniqueTable)."_s,
                   op);
    const WriteTarget& t = targets.front();
    checkTarget(t, op);
    Params params;
    const QString sql = u"DELETE FROM "_s + tableName(t) + whereClause(data, t, original, &params, row);
    Statement& s = cache.get(sql);
    s.bindAll(params);
    if (s.execute() == 0)
        rowNotFound(op);
}

// The insert is refused only for aggregated rows or rows of no table; a target's problem does not
// stop it, as an insert needs no key.
Readback writeInsert(RowStore& data, StatementCache& cache, int row, const std::vector<bool>& touched,
                     const QString& op)
{
    Readback readback;
    readback.row = row;
    const std::vector<QVariant> current = data.rowValues(row);
    if (data.aggregated)
        throwError(ErrorCode::NotAllowed, u"The rows of this query do not stand for rows of a table."_s, op);
    const std::vector<WriteTarget>& targets = data.writeTargets();
    if (targets.empty())
        throwError(ErrorCode::NotAllowed, u"The rows of this query belong to no table."_s, op);
    bool anyTouched = false;
    for (bool b : touched)
        anyTouched = anyTouched || b;
    for (const WriteTarget& t : targets) {
        QStringList names;
        Params params;
        for (int c : t.columns) {
            if (touched[size_t(c)]) {
                names << quoteIdentifier(data.columns[size_t(c)].origin);
                params << current[size_t(c)];
            }
        }
        // A table with nothing assigned is skipped when another table has assignments or there are
        // several tables; a single table with nothing assigned gets DEFAULT VALUES, as after
        // AddNew then Update with no values.
        if (names.isEmpty() && (anyTouched || targets.size() > 1))
            continue;
        QString sql;
        if (names.isEmpty())
            sql = u"INSERT INTO "_s + tableName(t) + u" DEFAULT VALUES"_s;
        else
            sql = u"INSERT INTO "_s + tableName(t) + u" ("_s + names.join(u", "_s) + u") VALUES ("_s
                + QStringList(names.size(), u"?"_s).join(u", "_s) + u')';
        Statement& s = cache.get(sql);
        s.bindAll(params);
        s.execute();
        // The rowid SQLite gave the row just inserted.
        const qint64 rowid = data.connection.lastInsertRowId();
        // Kept only for a single table whose rowid the recordset selected, so later writes find
        // the row by it.
        if (targets.size() == 1 && data.hasRowid)
            readback.rowid = rowid;
        // Read the row back for its defaults and counters.
        QStringList select;
        for (int c : t.columns)
            select << quoteIdentifier(data.columns[size_t(c)].origin);
        try {
            Statement& back = cache.get(u"SELECT "_s + select.join(u", "_s) + u" FROM "_s + tableName(t)
                                        + u" WHERE rowid = ?"_s);
            back.bindAll({rowid});
            if (back.step()) {
                for (size_t i = 0; i < t.columns.size(); ++i) {
                    const int c = t.columns[i];
                    QVariant v = back.value(int(i));
                    // The same Boolean rule as when reading: a non-zero integer becomes -1.
                    if (data.columns[size_t(c)].boolean && v.typeId() == QMetaType::LongLong && v.toLongLong() != 0)
                        v = qint64(-1);
                    readback.values.emplace_back(c, v);
                }
            }
            // Reset so that the cached statement can be bound again for the next row.
            back.reset();
        } catch (const DbException&) {
            // a table without rowid: the values stay as they were assigned
        }
    }
    return readback;
}

// Called at once for an optimistic insert, and after the commit for a batch.
void applyReadback(RowStore& data, const Readback& readback)
{
    for (const auto& [column, value] : readback.values)
        data.setValue(readback.row, column, value);
    if (readback.rowid && data.hasRowid)
        data.rowids[size_t(readback.row)] = *readback.rowid;
}

} // namespace

// ---------------------------------------------------------------------------
// Recordset

Recordset::Recordset()
    : m_cursor(std::make_unique<Cursor>())
{
}

// Defined here, where Cursor is complete.
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

namespace {

[[noreturn]] void closedError(const QString& op)
{
    throwError(ErrorCode::ObjectClosed, u"Operation is not allowed when the object is closed."_s, op);
}

} // namespace

// close() comes first and the new store is assigned only after loadRows succeeds, so a failing
// open leaves the recordset closed. sync builds the view because the fresh cursor's version
// differs.
void Recordset::open(const Connection& connection, const QString& sql, const Params& params, LockType lock)
{
    close();
    auto data = std::make_shared<Data>();
    loadRows(*data, connection, sql, params, lock);
    m_data = std::move(data);
    m_cursor = std::make_unique<Cursor>();
    sync();
    m_cursor->pos = 0;
}

bool Recordset::isOpen() const
{
    return bool(m_data);
}

void Recordset::close()
{
    // Only this recordset lets go; the rows stay while a clone still holds them.
    m_data.reset();
    m_cursor = std::make_unique<Cursor>();
}

// Runs the stored SQL, parameters and lock again into a fresh store; uniqueTable, filter and sort
// carry over, the last two parsed again against the new columns once the new rows are in place.
// Pending changes and the edit in progress are dropped with the old store and cursor; clones keep
// the old store.
void Recordset::requery()
{
    ensureOpen(u"Requery"_s);
    auto data = std::make_shared<Data>();
    loadRows(*data, m_data->connection, m_data->sql, m_data->params, m_data->lock);
    data->uniqueTable = m_data->uniqueTable;
    const QString filterText = m_cursor->filterText;
    const QString sortText = m_cursor->sortText;
    m_data = std::move(data);
    m_cursor = std::make_unique<Cursor>();
    const auto resolve = [this](const QString& name) { return m_data->fieldIndex(name); };
    m_cursor->filter = detail::RecordFilter::parse(filterText, resolve);
    m_cursor->filterText = filterText;
    m_cursor->sortKeys = detail::parseSort(sortText, resolve);
    m_cursor->sortText = sortText;
    sync();
    m_cursor->pos = 0;
}

Connection Recordset::connection() const
{
    return m_data ? m_data->connection : Connection();
}

void Recordset::setUniqueTable(const QString& table)
{
    ensureOpen(u"UniqueTable"_s);
    m_data->uniqueTable = table;
    // Targets depend on uniqueTable, so they are worked out again on the next write.
    m_data->targets.reset();
}

QString Recordset::uniqueTable() const
{
    return m_data ? m_data->uniqueTable : QString();
}

void Recordset::ensureOpen(const QString& op) const
{
    if (!m_data)
        closedError(op);
}

// Brings the view up to date after rows appeared or disappeared through a clone.
void Recordset::sync() const
{
    // Keeps the current row when it is still visible; otherwise pos is clamped to the new view.
    // Example: pos 3 in a view of 5 whose row a clone deleted gives pos 3 of 4, the next row.
    Cursor& c = *m_cursor;
    if (c.version == m_data->version)
        return;
    const int current = c.pos >= 0 && c.pos < int(c.view.size()) ? c.view[size_t(c.pos)] : -1;
    rebuildView();
    if (current >= 0) {
        const auto it = std::find(c.view.begin(), c.view.end(), current);
        if (it != c.view.end())
            c.pos = int(it - c.view.begin());
        else
            c.pos = std::min(c.pos, int(c.view.size()));
    }
}

// Keeps visible rows that pass the filter, in store order, then sorts them stably, so rows with
// equal keys keep that order.
void Recordset::rebuildView() const
{
    Cursor& c = *m_cursor;
    const Data& d = *m_data;
    c.view.clear();
    const int rows = d.rowCount();
    c.view.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        if (isVisible(d.status[size_t(r)]) && c.filter.matches(RowStore::RowAccess(&d, r)))
            c.view.push_back(r);
    }
    if (!c.sortKeys.isEmpty()) {
        // the keys are read once, then the positions sorted by them
        const size_t keyCount = size_t(c.sortKeys.size());
        std::vector<QVariant> keys;
        keys.reserve(c.view.size() * keyCount);
        for (int r : c.view) {
            for (const detail::SortKey& k : c.sortKeys)
                keys.push_back(d.value(r, k.column));
        }
        std::vector<int> order(c.view.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        // Descending only reverses each comparison, so Nulls come last in a descending key.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            for (size_t k = 0; k < keyCount; ++k) {
                const int cmp = detail::compareForSort(keys[size_t(a) * keyCount + k], keys[size_t(b) * keyCount + k]);
                if (cmp != 0)
                    return c.sortKeys[qsizetype(k)].descending ? cmp > 0 : cmp < 0;
            }
            return false;
        });
        std::vector<int> sorted(c.view.size());
        for (size_t i = 0; i < order.size(); ++i)
            sorted[i] = c.view[size_t(order[i])];
        c.view = std::move(sorted);
    }
    // A deleted current row is no longer visible, so the rebuilt view no longer holds it.
    c.currentDeleted = false;
    c.version = d.version;
}

// The store index of the current row, or -1 at BOF or EOF.
int Recordset::currentRow() const
{
    sync();
    const Cursor& c = *m_cursor;
    if (c.pos < 0 || c.pos >= int(c.view.size()))
        return -1;
    return c.view[size_t(c.pos)];
}

int Recordset::currentRowChecked(const QString& op) const
{
    ensureOpen(op);
    const int row = currentRow();
    // A deleted current row still stands in the view but counts as no current record.
    if (row < 0 || m_cursor->currentDeleted)
        throwError(ErrorCode::NoCurrentRecord,
                   u"Either BOF or EOF is True, or the current record has been deleted. Requested operation "
                   u"requires a current record."_s,
                   op);
    return row;
}

// Before the cursor moves: the edit in progress is ended (written in
// optimistic mode), and a deleted current row leaves the view.
bool Recordset::leaveRow()
{
    // If update throws, callers have not yet moved pos, so the cursor stays on the row.
    Cursor& c = *m_cursor;
    if (c.editMode == EditMode::InProgress || c.editMode == EditMode::Add)
        update();
    sync();
    // Erasing the deleted row leaves pos on the row after it; true tells the caller that it
    // already stands there.
    if (c.currentDeleted) {
        if (c.pos >= 0 && c.pos < int(c.view.size()))
            c.view.erase(c.view.begin() + c.pos);
        c.currentDeleted = false;
        if (c.editMode == EditMode::Delete)
            c.editMode = EditMode::None;
        return true;
    }
    return false;
}

bool Recordset::bof() const
{
    ensureOpen(u"BOF"_s);
    sync();
    // An empty view is both BOF and EOF.
    return m_cursor->view.empty() || m_cursor->pos < 0;
}

bool Recordset::eof() const
{
    ensureOpen(u"EOF"_s);
    sync();
    return m_cursor->view.empty() || m_cursor->pos >= int(m_cursor->view.size());
}

int Recordset::recordCount() const
{
    ensureOpen(u"RecordCount"_s);
    sync();
    // The deleted current row still held in the view is not counted.
    return int(m_cursor->view.size()) - (m_cursor->currentDeleted ? 1 : 0);
}

int Recordset::absolutePosition() const
{
    ensureOpen(u"AbsolutePosition"_s);
    sync();
    const Cursor& c = *m_cursor;
    if (c.view.empty() || c.pos < 0)
        return PositionBOF;
    if (c.pos >= int(c.view.size()))
        return PositionEOF;
    // Positions count from 1.
    return c.pos + 1;
}

void Recordset::setAbsolutePosition(int position)
{
    ensureOpen(u"AbsolutePosition"_s);
    // The range is checked against the view after a deleted current row has left it: with 5 rows
    // and the current one deleted, position 5 is refused.
    leaveRow();
    if (position < 1 || position > int(m_cursor->view.size()))
        throwError(ErrorCode::InvalidArgument,
                   u"Arguments are of the wrong type, are out of acceptable range, or are in conflict with one "
                   u"another."_s,
                   u"AbsolutePosition"_s);
    m_cursor->pos = position - 1;
}

void Recordset::moveFirst()
{
    ensureOpen(u"MoveFirst"_s);
    leaveRow();
    m_cursor->pos = 0;
}

void Recordset::moveLast()
{
    ensureOpen(u"MoveLast"_s);
    leaveRow();
    // An empty view gives pos 0, which is EOF as well.
    m_cursor->pos = m_cursor->view.empty() ? 0 : int(m_cursor->view.size()) - 1;
}

void Recordset::moveNext()
{
    ensureOpen(u"MoveNext"_s);
    sync();
    // A deleted current row may be left even at the end; taking it out already moves to the next
    // row, so pos is not increased then.
    if (!m_cursor->currentDeleted && eof())
        throwError(ErrorCode::NoCurrentRecord,
                   u"Either BOF or EOF is True, or the current record has been deleted."_s, u"MoveNext"_s);
    if (!leaveRow())
        ++m_cursor->pos;
    m_cursor->pos = std::min(m_cursor->pos, int(m_cursor->view.size()));
}

void Recordset::movePrevious()
{
    ensureOpen(u"MovePrevious"_s);
    sync();
    if (!m_cursor->currentDeleted && bof())
        throwError(ErrorCode::NoCurrentRecord,
                   u"Either BOF or EOF is True, or the current record has been deleted."_s, u"MovePrevious"_s);
    // After the deleted row leaves, pos stands on the following row, so one step back reaches the
    // previous one.
    leaveRow();
    m_cursor->pos = std::max(m_cursor->pos - 1, -1);
}

void Recordset::move(int rows)
{
    ensureOpen(u"Move"_s);
    // Zero only ends the edit and takes out a deleted current row.
    if (rows == 0) {
        leaveRow();
        return;
    }
    sync();
    if (!m_cursor->currentDeleted && ((rows > 0 && eof()) || (rows < 0 && bof())))
        throwError(ErrorCode::NoCurrentRecord,
                   u"Either BOF or EOF is True, or the current record has been deleted."_s, u"Move"_s);
    const bool deleted = leaveRow();
    // after a deleted row left the view, the next row stands at its place
    int target = m_cursor->pos + rows - (deleted && rows > 0 ? 1 : 0);
    m_cursor->pos = std::clamp(target, -1, int(m_cursor->view.size()));
}

int Recordset::fieldCount() const
{
    ensureOpen(u"Fields"_s);
    // The hidden rowid column is not counted.
    return m_data->columnCount;
}

QString Recordset::fieldName(int index) const
{
    ensureOpen(u"Fields"_s);
    if (index < 0 || index >= m_data->columnCount)
        throwError(ErrorCode::ItemNotFound, u"Item cannot be found in the collection: "_s + QString::number(index)
                       + u'.',
                   u"Fields"_s);
    return m_data->columns[size_t(index)].name;
}

int Recordset::fieldIndex(const QString& name) const
{
    ensureOpen(u"Fields"_s);
    return m_data->fieldIndex(name);
}

QVariant Recordset::value(int index) const
{
    const int row = currentRowChecked(u"Value"_s);
    if (index < 0 || index >= m_data->columnCount)
        throwError(ErrorCode::ItemNotFound, u"Item cannot be found in the collection: "_s + QString::number(index)
                       + u'.',
                   u"Value"_s);
    // An invalid QVariant stands for Null.
    return m_data->value(row, index);
}

QVariant Recordset::value(const QString& name) const
{
    ensureOpen(u"Value"_s);
    const int index = m_data->fieldIndex(name);
    if (index < 0)
        throwError(ErrorCode::ItemNotFound, u"Item cannot be found in the collection: "_s + name + u'.',
                   u"Value"_s);
    return value(index);
}

bool Recordset::isNull(const QString& name) const
{
    // Throws like value when there is no current row.
    return !value(name).isValid();
}

void Recordset::checkUpdatable(const QString& op) const
{
    ensureOpen(op);
    if (m_data->lock == LockType::ReadOnly)
        throwError(ErrorCode::NotAllowed,
                   u"Current Recordset does not support updating: it was opened read-only."_s, op);
}

void Recordset::setValue(const QString& name, const QVariant& value)
{
    ensureOpen(u"Value"_s);
    const int index = m_data->fieldIndex(name);
    if (index < 0)
        throwError(ErrorCode::ItemNotFound, u"Item cannot be found in the collection: "_s + name + u'.',
                   u"Value"_s);
    setValue(index, value);
}

// The first assignment starts an edit and backs up the whole row; values go straight into the
// shared store, so clones see them before Update. Boolean columns keep non-zero integers as -1.
void Recordset::setValue(int index, const QVariant& value)
{
    checkUpdatable(u"Value"_s);
    const int row = currentRowChecked(u"Value"_s);
    if (index < 0 || index >= m_data->columnCount)
        throwError(ErrorCode::ItemNotFound, u"Item cannot be found in the collection: "_s + QString::number(index)
                       + u'.',
                   u"Value"_s);
    Cursor& c = *m_cursor;
    // While adding, the edit is already open and the backup stays empty.
    if (c.editMode == EditMode::None) {
        c.editMode = EditMode::InProgress;
        c.editRow = row;
        c.editBackup = m_data->rowValues(row);
        c.editTouched.assign(size_t(m_data->columnCount), false);
    }
    QVariant v = detail::normalizeValue(value);
    if (m_data->columns[size_t(index)].boolean && v.typeId() == QMetaType::LongLong && v.toLongLong() != 0)
        v = qint64(-1);
    m_data->setValue(row, index, v);
    c.editTouched[size_t(index)] = true;
}

void Recordset::addNew()
{
    checkUpdatable(u"AddNew"_s);
    // An edit in progress on the old row is ended, and written in optimistic mode, first.
    leaveRow();
    Data& d = *m_data;
    Cursor& c = *m_cursor;
    c.rowBeforeAdd = currentRow();
    const int row = d.rowCount();
    d.appendRow(Adding);
    if (d.hasRowid)
        d.rowids.push_back(0);
    ++d.version;
    // The new row goes at the end of this view, past filter and sort; setting the cursor's version
    // means it is not rebuilt, while clones rebuild and show the row if their filter passes it.
    c.view.push_back(row);
    c.version = d.version;
    c.pos = int(c.view.size()) - 1;
    c.editMode = EditMode::Add;
    c.editRow = row;
    c.editBackup.clear();
    c.editTouched.assign(size_t(d.columnCount), false);
}

void Recordset::update()
{
    ensureOpen(u"Update"_s);
    Cursor& c = *m_cursor;
    if (c.editMode != EditMode::InProgress && c.editMode != EditMode::Add)
        return;
    Data& d = *m_data;
    const int row = c.editRow;
    const QString op = u"Update"_s;
    // An optimistic write that throws leaves the edit open, since the mode is cleared only at the
    // end, so values can be changed or the edit cancelled.
    if (c.editMode == EditMode::Add) {
        if (d.lock == LockType::Optimistic) {
            StatementCache cache(d.connection);
            const Readback readback = writeInsert(d, cache, row, c.editTouched, op);
            applyReadback(d, readback);
            d.status[size_t(row)] = Clean;
        } else {
            d.status[size_t(row)] = New;
            // New rows keep no original values, only which columns were assigned.
            d.pending[row].touched = c.editTouched;
        }
    } else {
        if (d.lock == LockType::Optimistic) {
            StatementCache cache(d.connection);
            writeUpdate(d, cache, row, c.editBackup.data(), c.editTouched, op);
            d.status[size_t(row)] = Clean;
        } else {
            RowStore::Pending& p = d.pending[row];
            // A Clean row becomes Modified and keeps its first original values; a row already
            // Modified or New keeps them and only merges the touched flags, so every column
            // changed in any edit is written.
            if (d.status[size_t(row)] == Clean) {
                d.status[size_t(row)] = Modified;
                p.original = c.editBackup;
                p.touched = c.editTouched;
            } else {
                if (p.touched.empty())
                    p.touched.assign(size_t(d.columnCount), false);
                for (size_t i = 0; i < p.touched.size(); ++i)
                    p.touched[i] = p.touched[i] || c.editTouched[i];
            }
        }
    }
    c.editMode = EditMode::None;
    c.editRow = -1;
    c.editBackup.clear();
}

void Recordset::cancelUpdate()
{
    ensureOpen(u"CancelUpdate"_s);
    Cursor& c = *m_cursor;
    Data& d = *m_data;
    switch (c.editMode) {
    case EditMode::InProgress:
        // Only the row's values are restored; the backup is the whole row.
        d.setRow(c.editRow, c.editBackup);
        break;
    case EditMode::Add: {
        sync();
        d.status[size_t(c.editRow)] = Removed;
        // The cancelled row is Removed and its cells set to Null; the cursor goes back to the row
        // it left, or to EOF when that row is no longer in the view.
        d.setRow(c.editRow, std::vector<QVariant>(size_t(d.columnCount)));
        const auto it = std::find(c.view.begin(), c.view.end(), c.editRow);
        if (it != c.view.end())
            c.view.erase(it);
        ++d.version;
        c.version = d.version;
        const auto back = std::find(c.view.begin(), c.view.end(), c.rowBeforeAdd);
        c.pos = back != c.view.end() ? int(back - c.view.begin()) : int(c.view.size());
        break;
    }
    // A batch delete is not undone here; cancelBatch restores it.
    case EditMode::Delete:
    case EditMode::None:
        break;
    }
    c.editMode = EditMode::None;
    c.editRow = -1;
    c.editBackup.clear();
}

// The row stays in the view as the deleted current row until the cursor moves; the store version
// is bumped so clones rebuild, while this cursor keeps its view.
void Recordset::deleteCurrent()
{
    checkUpdatable(u"Delete"_s);
    const int row = currentRowChecked(u"Delete"_s);
    Cursor& c = *m_cursor;
    Data& d = *m_data;
    // A row still being added was never written, so it simply goes.
    if (c.editMode == EditMode::Add) {
        // the row being added simply disappears
        d.status[size_t(row)] = Removed;
        c.editMode = EditMode::None;
        c.editRow = -1;
    } else {
        // An edit in progress is rolled back first, so the delete finds the row by its values as
        // read.
        if (c.editMode == EditMode::InProgress) {
            d.setRow(c.editRow, c.editBackup);
            c.editMode = EditMode::None;
            c.editRow = -1;
            c.editBackup.clear();
        }
        if (d.lock == LockType::Optimistic) {
            StatementCache cache(d.connection);
            writeDelete(d, cache, row, d.rowValues(row).data(), u"Delete"_s);
            d.status[size_t(row)] = Removed;
        } else if (d.status[size_t(row)] == New) {
            d.status[size_t(row)] = Removed;
            d.pending.erase(row);
        } else {
            d.status[size_t(row)] = Deleted;
            c.editMode = EditMode::Delete;
        }
    }
    c.currentDeleted = true;
    ++d.version;
    c.version = d.version;
}

EditMode Recordset::editMode() const
{
    ensureOpen(u"EditMode"_s);
    return m_cursor->editMode;
}

void Recordset::updateBatch()
{
    checkUpdatable(u"UpdateBatch"_s);
    Cursor& c = *m_cursor;
    // In optimistic mode no row is Modified, New or Deleted, so after the edit is written nothing
    // more happens.
    if (c.editMode == EditMode::InProgress || c.editMode == EditMode::Add)
        update();
    Data& d = *m_data;
    std::vector<int> deletes, updates, inserts;
    for (int r = 0; r < d.rowCount(); ++r) {
        switch (d.status[size_t(r)]) {
        case Deleted:
            deletes.push_back(r);
            break;
        case Modified:
            updates.push_back(r);
            break;
        case New:
            inserts.push_back(r);
            break;
        default:
            break;
        }
    }
    if (deletes.empty() && updates.empty() && inserts.empty())
        return;

    const QString op = u"UpdateBatch"_s;
    std::vector<Readback> readbacks;
    {
        // Deletes first, then updates, then inserts, so that a key given up by
        // one row can be taken by another; all or nothing.
        StatementCache cache(d.connection);
        Transaction transaction(d.connection);
        for (int r : deletes) {
            const auto it = d.pending.find(r);
            // A row edited and then deleted is found by its original values: key 5 changed to 6
            // and deleted gives a delete where the key is 5.
            const std::vector<QVariant> original = it != d.pending.end() && !it->second.original.empty()
                ? it->second.original
                : d.rowValues(r);
            writeDelete(d, cache, r, original.data(), op);
        }
        for (int r : updates) {
            const RowStore::Pending& p = d.pending.at(r);
            writeUpdate(d, cache, r, p.original.data(), p.touched, op);
        }
        for (int r : inserts) {
            const RowStore::Pending& p = d.pending.at(r);
            readbacks.push_back(writeInsert(d, cache, r, p.touched, op));
        }
        // Readbacks and statuses are applied only after the commit, so a write that throws leaves
        // every row with its pending status.
        transaction.commit();
    }
    for (const Readback& rb : readbacks)
        applyReadback(d, rb);
    for (int r : deletes)
        d.status[size_t(r)] = Removed;
    for (int r : updates)
        d.status[size_t(r)] = Clean;
    for (int r : inserts)
        d.status[size_t(r)] = Clean;
    d.pending.clear();
    if (c.editMode == EditMode::Delete)
        c.editMode = EditMode::None;
}

void Recordset::cancelBatch()
{
    ensureOpen(u"CancelBatch"_s);
    // Ends an edit in progress first, so its row is restored before the batch is undone.
    cancelUpdate();
    Data& d = *m_data;
    for (int r = 0; r < d.rowCount(); ++r) {
        const quint8 status = d.status[size_t(r)];
        if (status == New) {
            d.status[size_t(r)] = Removed;
        } else if (status == Modified || status == Deleted) {
            const auto it = d.pending.find(r);
            // A row deleted without an earlier edit has no original; its values are as read and
            // only its status changes.
            if (it != d.pending.end() && !it->second.original.empty())
                d.setRow(r, it->second.original);
            d.status[size_t(r)] = Clean;
        }
    }
    d.pending.clear();
    // Rows came back and went, so the bumped version makes sync rebuild this view and those of
    // clones.
    ++d.version;
    m_cursor->editMode = EditMode::None;
    sync();
    m_cursor->pos = 0;
}

bool Recordset::hasPendingChanges() const
{
    if (!m_data)
        return false;
    // In batch mode an open edit counts as pending; in optimistic mode update would write it.
    if (m_data->lock == LockType::BatchOptimistic
        && (m_cursor->editMode == EditMode::InProgress || m_cursor->editMode == EditMode::Add))
        return true;
    for (quint8 s : m_data->status) {
        if (s == Modified || s == New || s == Deleted)
            return true;
    }
    return false;
}

void Recordset::setFilter(const QString& expression)
{
    ensureOpen(u"Filter"_s);
    // The row is left before parsing, so a bad expression throws with the old filter still in
    // place but the cursor already off the row.
    leaveRow();
    m_cursor->filter = detail::RecordFilter::parse(expression,
                                                   [this](const QString& n) { return m_data->fieldIndex(n); });
    // A blank expression is kept as empty text; it parses to a filter that matches every row.
    m_cursor->filterText = expression.trimmed().isEmpty() ? QString() : expression;
    // Rebuilt directly, as the store version has not changed and sync would do nothing.
    rebuildView();
    m_cursor->pos = 0;
}

QString Recordset::filter() const
{
    return m_cursor ? m_cursor->filterText : QString();
}

bool Recordset::find(const QString& criterion, int skip, bool forward)
{
    ensureOpen(u"Find"_s);
    // Parsed before the row is left, so a bad criterion changes neither the edit nor the position.
    const detail::RecordFilter test = detail::RecordFilter::parse(
        criterion, [this](const QString& n) { return m_data->fieldIndex(n); });
    const bool deleted = leaveRow();
    Cursor& c = *m_cursor;
    const int size = int(c.view.size());
    if (forward) {
        // From BOF the search starts at row 0 and skip is not used; otherwise at pos + skip, one
        // less when a deleted row left the view. Example: pos 2, skip 1 starts at 3. No match
        // leaves the cursor at EOF.
        int start = c.pos < 0 ? 0 : c.pos + skip - (deleted && skip > 0 ? 1 : 0);
        for (int i = std::max(start, 0); i < size; ++i) {
            if (test.matches(RowStore::RowAccess(m_data.get(), c.view[size_t(i)]))) {
                c.pos = i;
                return true;
            }
        }
        c.pos = size;
        return false;
    }
    // From EOF it starts at the last row; otherwise at pos - skip, one less when a deleted row
    // left the view. Example: pos 4, skip 1 starts at 3. No match leaves the cursor at BOF.
    int start = (c.pos >= size ? size - 1 : c.pos - (deleted ? 1 : 0)) - skip;
    for (int i = std::min(start, size - 1); i >= 0; --i) {
        if (test.matches(RowStore::RowAccess(m_data.get(), c.view[size_t(i)]))) {
            c.pos = i;
            return true;
        }
    }
    c.pos = -1;
    return false;
}

void Recordset::setSort(const QString& sort)
{
    ensureOpen(u"Sort"_s);
    leaveRow();
    m_cursor->sortKeys = detail::parseSort(sort, [this](const QString& n) { return m_data->fieldIndex(n); });
    // A blank sort is kept as empty text and gives no keys, so the view keeps store order.
    m_cursor->sortText = sort.trimmed().isEmpty() ? QString() : sort;
    rebuildView();
    m_cursor->pos = 0;
}

QString Recordset::sort() const
{
    return m_cursor ? m_cursor->sortText : QString();
}

// Shares the rows with this recordset but gets a fresh cursor: no filter, no sort, no edit, at the
// first row. sync builds its view because the fresh version differs.
Recordset Recordset::clone() const
{
    ensureOpen(u"Clone"_s);
    Recordset copy;
    copy.m_data = m_data;
    copy.m_cursor = std::make_unique<Cursor>();
    copy.sync();
    copy.m_cursor->pos = 0;
    return copy;
}

} // namespace db
