/*
 * Wraps SQLite behind Connection, Statement and Transaction, plus helpers that work on whole
 * files. A Connection is a handle to a shared Impl, so its copies share one sqlite3 handle, its
 * attachments, lock markers and queued commit callbacks, and closing any copy closes it for all.
 * openFile opens the file, sets the busy wait, reads and optionally checks the file, and switches
 * foreign keys on before a Connection exists. Statement prepares exactly one statement on that
 * handle, then binds and reads values. Transaction begins a transaction or nests a savepoint and
 * runs the queued callbacks only after the outermost commit. compactInto copies a database with
 * VACUUM INTO into a temporary file, checks the copy, then commits it into place.
 */
#include "platform/db/Connection.h"

#include "platform/db/AccessFunctions.h"
#include "platform/db/LockMarker.h"
#include "platform/files/WholeFile.h"
#include "platform/db/SqliteSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QHash>
#include <algorithm>

#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace db {

using detail::throwError;
using detail::throwSqlite;

namespace {

// Files up to this size get a full quick check when they are opened; larger
// ones only have their header and schema read (a damaged page shows up as
// GeneralFailure when a statement reaches it).
constexpr qint64 QuickCheckLimit = 64LL * 1024 * 1024;
// Passed to sqlite3_busy_timeout: a statement meeting a lock held elsewhere retries for up to 5
// seconds before failing as busy.
constexpr int BusyTimeoutMs = 5000;

// Why a file that would not open or attach failed: busy and I/O errors are
// what they say, anything else means the file is no sound database.
Cause damagedCause(Cause cause)
{
    // For example, Busy stays Busy and Io stays Io, while None or any other cause becomes Corrupt.
    return cause == Cause::Busy || cause == Cause::Io ? cause : Cause::Corrupt;
}

// Used for an empty path, a directory, or a missing file, so every such case reads the same.
QString notFoundMessage(const QString& path)
{
    return u"Could not find file '"_s + path + u"'."_s;
}

// Runs a statement without parameters or rows of interest.
int exec(sqlite3* handle, const char* sql)
{
    // The caller gets only the result code; no callback and no error buffer are passed, so the
    // message must later be read from the handle, as throwSqlite does.
    return sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
}

// Reads the schema (and, when asked, runs PRAGMA quick_check(1)) so that a
// file that is not a database, or is damaged, fails here rather than at the
// first statement: sqlite3_open_v2 itself reads nothing.
void validate(sqlite3* handle, const QString& path, bool fullCheck)
{
    // The statement is finalized on every path; sqlite3_finalize accepts a null statement, which
    // covers a prepare that failed.
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(handle, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            rc = SQLITE_OK;
    }
    // The message is read before finalizing, so it describes the failed prepare or step rather
    // than whatever finalize leaves behind.
    QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    // The quick check runs only once the schema read has succeeded, and only when the caller asked
    // for it.
    if (rc == SQLITE_OK && fullCheck) {
        rc = sqlite3_prepare_v2(handle, "PRAGMA quick_check(1)", -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
            // With a limit of 1, quick_check returns a single row: "ok", or the text of its first
            // problem, which then becomes the message.
            if (rc == SQLITE_ROW) {
                const QString result = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
                if (result == u"ok"_s) {
                    rc = SQLITE_OK;
                } else {
                    rc = SQLITE_CORRUPT;
                    message = result;
                }
            } else {
                message = QString::fromUtf8(sqlite3_errmsg(handle));
            }
        } else {
            message = QString::fromUtf8(sqlite3_errmsg(handle));
        }
        sqlite3_finalize(stmt);
    }
    // Both the schema read and the quick check end here, so both are reported as "not a database
    // or damaged" with the same wording.
    if (rc != SQLITE_OK) {
        // A file another program holds locked past the wait is busy, not damaged.
        const Cause cause = detail::errorCause(rc, message);
        throwError(ErrorCode::GeneralFailure,
                   u"The file '"_s + path + u"' is not a database or is damaged ("_s + message + u")."_s, u"Open"_s,
                   damagedCause(cause));
    }
}

} // namespace

// ---------------------------------------------------------------------------

struct Connection::Impl
{
    sqlite3* db = nullptr;
    QString path;
    OpenMode mode = OpenMode::ReadWrite;
    // The lock marker of the main file; it is present only when openFile was asked for one.
    std::unique_ptr<LockMarker> marker;
    // Attached files by alias (lower case): absolute path and lock marker.
    struct Attached
    {
        QString alias;
        QString path;
        Connection::AttachAccess access = Connection::AttachAccess::ReadWrite;
        std::unique_ptr<LockMarker> marker;
    };
    // Keyed by the lower-case alias, so "Ext1" and "ext1" count as the same attachment; each
    // entry's marker lives exactly as long as its entry.
    std::map<QString, Attached> attached;
    // Numbers nested savepoints; it only ever grows, so two savepoints on one connection never
    // share a name.
    int savepointCounter = 0;
    // Source of the "ext<n>" aliases that attachFile hands out.
    int aliasCounter = 0;
    std::vector<std::function<void()>> whenCommitted;   // waiting for the outermost commit

    // Runs when the last Connection copy sharing this Impl goes away.
    ~Impl() { close(); }

    // Queued callbacks are dropped, then the attachments and their markers, then the handle, and
    // the main marker goes last, so it outlives the open file. sqlite3_close_v2 defers the real
    // close until any statement still alive is finalized.
    void close()
    {
        whenCommitted.clear();
        attached.clear();
        if (db) {
            sqlite3_close_v2(db);
            db = nullptr;
        }
        marker.reset();
    }
};

// The copy and assignment operators copy only the shared pointer: copies use the same handle and
// the same transaction state.
Connection::Connection() = default;
Connection::~Connection() = default;
Connection::Connection(const Connection&) = default;
Connection& Connection::operator=(const Connection&) = default;

// Opens with a lock marker and runs the quick check only on files up to QuickCheckLimit.
Connection Connection::open(const QString& path, OpenMode mode)
{
    return Connection::openFile(path, mode, true, Check::BySize);
}

bool Connection::isOpen() const
{
    // False for a default-constructed connection and after close() on any copy.
    return m_impl && m_impl->db;
}

void Connection::close()
{
    if (m_impl)
        m_impl->close();
}

QString Connection::path() const
{
    return m_impl ? m_impl->path : QString();
}

// Asks SQLite to free cache memory it is not using; it has no effect on data.
void Connection::releaseCache() const
{
    if (m_impl && m_impl->db)
        sqlite3_db_release_memory(m_impl->db);
}

sqlite3* Connection::handle() const
{
    return m_impl ? m_impl->db : nullptr;
}

// Prepares exactly one statement, binds every parameter by position, runs it to completion and
// returns the rows changed (0 for a read).
int Connection::execute(const QString& sql, const Params& params)
{
    Statement statement(*this, sql);
    statement.bindAll(params);
    return statement.execute();
}

// Unlike execute, this runs any number of statements and binds no parameters. SQLite allocates the
// error text, so it is freed with sqlite3_free, which accepts null.
void Connection::executeScript(const QString& sql)
{
    if (!isOpen())
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, u"ExecuteScript"_s);
    char* error = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    const int rc = sqlite3_exec(m_impl->db, utf8.constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const QString message = error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(error);
        throw DbException(detail::errorNumber(rc, message), message, detail::errorSource(u"ExecuteScript"_s), QString(),
                          detail::errorCause(m_impl->db, rc, message));
    }
}

// Returns the first column of the first row, or a null QVariant when the statement yields no row.
QVariant Connection::scalar(const QString& sql, const Params& params)
{
    Statement statement(*this, sql);
    statement.bindAll(params);
    if (!statement.step())
        return QVariant();
    QVariant value = statement.value(0);
    statement.reset();
    return value;
}

qint64 Connection::lastInsertRowId() const
{
    // Returns 0 when the connection is closed, and otherwise the rowid of the last successful
    // insert on this handle.
    return isOpen() ? sqlite3_last_insert_rowid(m_impl->db) : 0;
}

void Connection::attach(const QString& path, const QString& alias, AttachAccess access)
{
    const QString op = u"Attach"_s;
    if (!isOpen())
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, op);
    // The alias is spliced into the SQL text, so only plain identifiers pass; main and temp are
    // names SQLite itself reserves.
    if (!detail::isPlainIdentifier(alias) || alias.compare(u"main"_s, Qt::CaseInsensitive) == 0
        || alias.compare(u"temp"_s, Qt::CaseInsensitive) == 0) {
        throwError(ErrorCode::InvalidArgument, u"'"_s + alias + u"' cannot name an attached database."_s, op);
    }
    // A duplicate alias is refused before SQLite is asked to do anything.
    if (m_impl->attached.count(alias.toLower()))
        throwError(ErrorCode::NotAllowed, u"The name '"_s + alias + u"' is already attached."_s, op);
    const QFileInfo info(path);
    // A missing path or a directory fails here, before ATTACH is ever run.
    if (path.isEmpty() || !info.isFile())
        throwError(ErrorCode::GeneralFailure, notFoundMessage(path), op, Cause::CannotOpen);
    const QString absolute = info.absoluteFilePath();
    // A read-only attachment goes through a URI (the connection takes URIs;
    // its own paths are absolute and never start with "file:").
    const QString name = access == AttachAccess::ReadOnly
        ? QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded) + u"?mode=ro"_s
        : absolute;
    // The file name is bound as a parameter; the alias cannot be, which is why it was checked
    // above.
    execute(u"ATTACH DATABASE ? AS "_s + alias, {name});
    try {
        // ATTACH need not read the file, so reading its sqlite_master forces a bad file to fail
        // now. On failure the attachment is undone, ignoring any error from doing so, and the
        // failure is reported as damage unless it was busy or I/O.
        scalar(u"SELECT count(*) FROM "_s + alias + u".sqlite_master"_s);
    } catch (const DbException& e) {
        try {
            execute(u"DETACH DATABASE "_s + alias);
        } catch (const DbException&) {
        }
        throwError(ErrorCode::GeneralFailure,
                   u"The file '"_s + absolute + u"' is not a database or is damaged ("_s + e.description() + u")."_s,
                   op, damagedCause(e.cause()));
    }
    // The attachment is recorded, and its lock marker created, only after the file has proved
    // readable.
    Impl::Attached entry;
    entry.alias = alias;
    entry.path = absolute;
    entry.access = access;
    entry.marker = std::make_unique<LockMarker>(absolute);
    m_impl->attached.emplace(alias.toLower(), std::move(entry));
}

void Connection::detach(const QString& alias)
{
    const QString op = u"Detach"_s;
    if (!isOpen())
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, op);
    // The alias is spliced into the SQL, so it is validated as in attach.
    if (!detail::isPlainIdentifier(alias))
        throwError(ErrorCode::InvalidArgument, u"'"_s + alias + u"' cannot name an attached database."_s, op);
    execute(u"DETACH DATABASE "_s + alias);
    // The entry is erased only after SQLite has detached, so a failed DETACH leaves it recorded.
    m_impl->attached.erase(alias.toLower());
}

// Reuses an attachment of the same absolute path when its access is enough: a read-write
// attachment serves any request, and a read-only one serves read-only requests. A read-only
// attachment asked for writing is detached and attached again. For example, with ext1 attached
// read-only and ReadWrite asked outside a transaction, ext1 is detached and the file comes back as
// ext2.
QString Connection::attachFile(const QString& path, AttachAccess access)
{
    if (!isOpen())
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, u"Attach"_s);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    for (const auto& [key, entry] : m_impl->attached) {
        if (entry.path != absolute)
            continue;
        if (entry.access == AttachAccess::ReadWrite || access == AttachAccess::ReadOnly)
            return entry.alias;
        // The upgrade needs a detach, which is refused while a transaction is open.
        if (inTransaction())
            throwError(ErrorCode::NotAllowed,
                       u"The file '"_s + absolute + u"' is attached for reading and cannot be written now."_s,
                       u"Attach"_s);
        detach(entry.alias);
        break;
    }
    QString alias;
    // The counter only grows, and the loop also skips any alias already in the map, such as one
    // attach was given by name.
    do {
        alias = u"ext"_s + QString::number(++m_impl->aliasCounter);
    } while (m_impl->attached.count(alias));
    // attach makes every check, so a missing or damaged file throws from here.
    attach(path, alias, access);
    return alias;
}

Connection::OpenMode Connection::mode() const
{
    return m_impl ? m_impl->mode : OpenMode::ReadWrite;
}

bool Connection::inTransaction() const
{
    // SQLite leaves autocommit mode while a BEGIN is open, so a zero here means a transaction is
    // in progress.
    return isOpen() && sqlite3_get_autocommit(m_impl->db) == 0;
}

// Outside a transaction fn runs at once; inside one it waits for the outermost commit. A rollback
// of the transaction or savepoint that was open when fn was queued drops it, and so does a failed
// commit.
void Connection::whenCommitted(std::function<void()> fn)
{
    if (inTransaction())
        m_impl->whenCommitted.push_back(std::move(fn));
    else
        fn();
}

// ---------------------------------------------------------------------------

Connection Connection::openFile(const QString& path, Connection::OpenMode mode, bool withMarker, Check check)
{
    const QString op = u"Open"_s;
    const QFileInfo info(path);
    // An empty path or a directory can never be opened as a database.
    if (path.isEmpty() || info.isDir())
        throwError(ErrorCode::GeneralFailure, notFoundMessage(path), op, Cause::CannotOpen);
    const bool exists = info.exists();
    // Only Create may make a file that does not exist yet.
    if (!exists && mode != Connection::OpenMode::Create)
        throwError(ErrorCode::GeneralFailure, notFoundMessage(path), op, Cause::CannotOpen);
    // An absolute path never reads as a "file:" URI.
    const QString absolute = info.absoluteFilePath();

    // One thread uses a connection at a time: SQLite need not lock it on every call.
    int flags = SQLITE_OPEN_EXRESCODE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
    // EXRESCODE gives extended result codes and NOMUTEX skips SQLite's per-call locking; URI
    // support is what lets the mode=ro attachments in attach work.
    switch (mode) {
    case Connection::OpenMode::ReadOnly:
        flags |= SQLITE_OPEN_READONLY;
        break;
    case Connection::OpenMode::ReadWrite:
        flags |= SQLITE_OPEN_READWRITE;
        break;
    case Connection::OpenMode::Create:
        flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        break;
    }
    sqlite3* handle = nullptr;
    // A failed open may still allocate a handle, which carries the message; sqlite3_close_v2 also
    // accepts null when no handle was allocated.
    int rc = sqlite3_open_v2(absolute.toUtf8().constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle))
                                       : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        const Cause cause = detail::errorCause(rc, message);
        throwError(ErrorCode::GeneralFailure,
                   u"The file '"_s + absolute + u"' cannot be opened ("_s + message + u")."_s, op,
                   cause == Cause::None ? Cause::CannotOpen : cause);
    }
    try {
        sqlite3_extended_result_codes(handle, 1);
        sqlite3_busy_timeout(handle, BusyTimeoutMs);
        // Full always checks and Schema never does; BySize checks files up to 64 MiB. For example,
        // a 10 MB file is quick-checked and a 100 MB one only has its schema read.
        const bool quickCheck
            = check == Check::Full || (check == Check::BySize && QFileInfo(absolute).size() <= QuickCheckLimit);
        // A file just created (exists is false) gets no quick check, but its schema is still read.
        validate(handle, absolute, exists && quickCheck);
        // SQLite starts each connection with foreign keys off, so each connection opened here
        // switches them on.
        rc = exec(handle, "PRAGMA foreign_keys=ON");
        if (rc == SQLITE_OK)
            rc = detail::registerAccessFunctions(handle);
        if (rc != SQLITE_OK)
            throwSqlite(handle, rc, op);
    } catch (...) {
        // No Connection owns the handle yet, so any failure after the open closes it here before
        // the error propagates.
        sqlite3_close_v2(handle);
        throw;
    }

    // The Impl is built only once everything has succeeded, so a Connection never holds a
    // half-set-up handle.
    Connection connection;
    connection.m_impl = std::make_shared<Connection::Impl>();
    connection.m_impl->db = handle;
    connection.m_impl->path = absolute;
    connection.m_impl->mode = mode;
    // The internal opens made by compactInto and isDatabaseFile pass false and leave no marker.
    if (withMarker)
        connection.m_impl->marker = std::make_unique<LockMarker>(absolute);
    return connection;
}

// ---------------------------------------------------------------------------

Statement::Statement(const Connection& connection, const QString& sql)
    : m_connection(connection)
{
    const QString op = u"Prepare"_s;
    sqlite3* handle = connection.handle();
    if (!handle)
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, op);
    const QByteArray utf8 = sql.toUtf8();
    const char* tail = nullptr;
    // tail is set to the first byte after the first statement.
    const int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &m_stmt, &tail);
    if (rc != SQLITE_OK)
        throwSqlite(handle, rc, op);
    // SQL that is empty, or only comments, compiles to no statement at all.
    if (!m_stmt)
        throwError(ErrorCode::CommandError, u"The statement is empty."_s, op);
    // A second statement after the first is refused, never run silently.
    const char* end = utf8.constData() + utf8.size();
    // The rest of the text is compiled only to see whether it holds anything. For example, "SELECT
    // 1; " passes because the trailing space compiles to nothing, while "SELECT 1; SELECT 2" is
    // refused, as is a rest that fails to compile.
    if (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const int rc2 = sqlite3_prepare_v2(handle, tail, int(end - tail), &next, nullptr);
        const bool more = rc2 != SQLITE_OK || next != nullptr;
        sqlite3_finalize(next);
        if (more) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            throwError(ErrorCode::CommandError, u"Characters found after the end of the SQL statement."_s, op);
        }
    }
}

Statement::~Statement()
{
    // After a move m_stmt is null, and finalizing null does nothing.
    sqlite3_finalize(m_stmt);
}

// The source is left holding no statement, so only one destructor finalizes it.
Statement::Statement(Statement&& other) noexcept
    : m_connection(std::move(other.m_connection))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_booleanColumns(std::move(other.m_booleanColumns))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_connection = std::move(other.m_connection);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_booleanColumns = std::move(other.m_booleanColumns);
    }
    return *this;
}

void Statement::bind(int index, const QVariant& value)
{
    if (!m_stmt)
        throwError(ErrorCode::ObjectClosed, u"The statement is not prepared."_s, u"Bind"_s);
    // Parameters are numbered from 1, as SQLite numbers them; an index outside 1..count is refused
    // before any value is bound.
    if (index < 1 || index > sqlite3_bind_parameter_count(m_stmt))
        throwError(ErrorCode::InvalidArgument, u"There is no parameter "_s + QString::number(index) + u"."_s,
                   u"Bind"_s);
    detail::bindValue(m_stmt, index, value);
}

void Statement::bind(const QString& name, const QVariant& value)
{
    if (!m_stmt)
        throwError(ErrorCode::ObjectClosed, u"The statement is not prepared."_s, u"Bind"_s);
    // The name must include its prefix, as in ":id"; SQLite returns 0 for a name it does not know.
    const int index = sqlite3_bind_parameter_index(m_stmt, name.toUtf8().constData());
    if (index == 0)
        throwError(ErrorCode::InvalidArgument, u"There is no parameter named "_s + name + u"."_s, u"Bind"_s);
    detail::bindValue(m_stmt, index, value);
}

void Statement::bindAll(const Params& params)
{
    if (!m_stmt)
        throwError(ErrorCode::ObjectClosed, u"The statement is not prepared."_s, u"Bind"_s);
    const int count = sqlite3_bind_parameter_count(m_stmt);
    // The number of values must match exactly. For example, "?, ?" given three values throws and
    // binds nothing.
    if (params.size() != count) {
        throwError(ErrorCode::InvalidArgument,
                   u"The statement takes "_s + QString::number(count) + u" parameters; "_s
                       + QString::number(params.size()) + u" were given."_s,
                   u"Bind"_s);
    }
    for (int i = 0; i < count; ++i)
        detail::bindValue(m_stmt, i + 1, params.at(i));
}

// Returns true when a row is ready and false when the statement is done; on an error the message
// is read first, then the statement is reset so it can run again, and then the error is thrown.
bool Statement::step()
{
    if (!m_stmt || !m_connection.isOpen())
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, u"Execute"_s);
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_connection.handle()));
    sqlite3_reset(m_stmt);
    throw DbException(detail::errorNumber(rc, message), message, detail::errorSource(u"Execute"_s), QString(),
                      detail::errorCause(m_connection.handle(), rc, message));
}

void Statement::reset()
{
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

// Drains every row. sqlite3_changes keeps the count of the last writing statement on the handle,
// so a read-only statement reports 0 instead of a stale count.
int Statement::execute()
{
    while (step()) {
    }
    const int changed = sqlite3_stmt_readonly(m_stmt) ? 0 : sqlite3_changes(m_connection.handle());
    sqlite3_reset(m_stmt);
    return changed;
}

int Statement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

QString Statement::columnName(int index) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, index)) : QString();
}

QString Statement::declaredType(int index) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_column_decltype(m_stmt, index)) : QString();
}

// Integers are read directly; other storage goes through columnValue.
QVariant Statement::value(int index) const
{
    if (!m_stmt || index < 0 || index >= sqlite3_column_count(m_stmt))
        throwError(ErrorCode::ItemNotFound, u"There is no column "_s + QString::number(index) + u"."_s,
                   u"Value"_s);
    if (sqlite3_column_type(m_stmt, index) == SQLITE_INTEGER) {
        const qint64 v = sqlite3_column_int64(m_stmt, index);
        // A Boolean column holding 1 (the SQL keyword TRUE) reads as -1 like every true.
        if (v > 0) {
            // The declared type of each column is looked up once per statement, on the first
            // positive integer read, and kept for the reads that follow.
            if (m_booleanColumns.empty()) {
                const int count = sqlite3_column_count(m_stmt);
                m_booleanColumns.resize(size_t(count));
                for (int i = 0; i < count; ++i)
                    m_booleanColumns[size_t(i)] = detail::isBooleanDeclaredType(sqlite3_column_decltype(m_stmt, i));
            }
            if (m_booleanColumns[size_t(index)])
                return QVariant(qint64(-1));
        }
        return QVariant(v);
    }
    return detail::columnValue(m_stmt, index);
}

namespace {

// The statement of a column read, or a throw as value() throws.
sqlite3_stmt* columnOf(sqlite3_stmt* stmt, int index)
{
    if (!stmt || index < 0 || index >= sqlite3_column_count(stmt))
        throwError(ErrorCode::ItemNotFound, u"There is no column "_s + QString::number(index) + u"."_s, u"Value"_s);
    return stmt;
}

sqlite3_stmt* parameterOf(sqlite3_stmt* stmt, int index)
{
    if (!stmt)
        throwError(ErrorCode::ObjectClosed, u"The statement is not prepared."_s, u"Bind"_s);
    if (index < 1 || index > sqlite3_bind_parameter_count(stmt))
        throwError(ErrorCode::InvalidArgument, u"There is no parameter "_s + QString::number(index) + u"."_s,
                   u"Bind"_s);
    return stmt;
}

} // namespace

// Reports how the value in the current row is stored; a NULL value, or any other type code, gives
// Null.
Statement::Storage Statement::storage(int index) const
{
    switch (sqlite3_column_type(columnOf(m_stmt, index), index)) {
    case SQLITE_INTEGER: return Storage::Integer;
    case SQLITE_FLOAT: return Storage::Float;
    case SQLITE_TEXT: return Storage::Text;
    case SQLITE_BLOB: return Storage::Blob;
    default: return Storage::Null;
    }
}

qint64 Statement::integer(int index) const
{
    return sqlite3_column_int64(columnOf(m_stmt, index), index);
}

double Statement::real(int index) const
{
    return sqlite3_column_double(columnOf(m_stmt, index), index);
}

// A NULL blob gives an empty view. The bytes belong to SQLite and stay valid only until the next
// step, reset, or type conversion of this column.
QByteArrayView Statement::bytes(int index) const
{
    sqlite3_stmt* stmt = columnOf(m_stmt, index);
    const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, index));
    return QByteArrayView(data, data ? sqlite3_column_bytes(stmt, index) : 0);
}

// NULL gives a null QString, which differs from the empty string that an empty text value gives.
QString Statement::text(int index) const
{
    sqlite3_stmt* stmt = columnOf(m_stmt, index);
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return data ? QString::fromUtf8(data, sqlite3_column_bytes(stmt, index)) : QString();
}

// The length is given in bytes: UTF-16 takes two per character. A null view is bound as an empty
// string rather than NULL, and SQLITE_TRANSIENT makes SQLite copy the text.
void Statement::bindText(int index, QStringView text)
{
    const int rc = sqlite3_bind_text16(parameterOf(m_stmt, index), index, text.isNull() ? u"" : text.utf16(),
                                       int(text.size() * 2), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK)
        throwSqlite(sqlite3_db_handle(m_stmt), rc, u"Bind"_s);
}

// With any Kept other than Copied, SQLite uses the caller's bytes in place, so they must stay
// alive until the parameter is rebound or the statement is finalized.
void Statement::bindUtf8(int index, QByteArrayView utf8, Kept kept)
{
    const int rc = sqlite3_bind_text(parameterOf(m_stmt, index), index, utf8.isNull() ? "" : utf8.data(),
                                     int(utf8.size()), kept == Kept::Copied ? SQLITE_TRANSIENT : SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throwSqlite(sqlite3_db_handle(m_stmt), rc, u"Bind"_s);
}

// As in bindUtf8: a null view binds an empty blob, not NULL.
void Statement::bindBlob(int index, QByteArrayView bytes, Kept kept)
{
    const int rc = sqlite3_bind_blob(parameterOf(m_stmt, index), index, bytes.isNull() ? "" : bytes.data(),
                                     int(bytes.size()), kept == Kept::Copied ? SQLITE_TRANSIENT : SQLITE_STATIC);
    if (rc != SQLITE_OK)
        throwSqlite(sqlite3_db_handle(m_stmt), rc, u"Bind"_s);
}

void Statement::bindInteger(int index, qint64 value)
{
    const int rc = sqlite3_bind_int64(parameterOf(m_stmt, index), index, value);
    if (rc != SQLITE_OK)
        throwSqlite(sqlite3_db_handle(m_stmt), rc, u"Bind"_s);
}

QString Statement::sql() const
{
    return m_stmt ? QString::fromUtf8(sqlite3_sql(m_stmt)) : QString();
}

sqlite3_stmt* Statement::handle() const
{
    return m_stmt;
}

// ---------------------------------------------------------------------------

Transaction::Transaction(const Connection& connection)
    : m_connection(connection)
{
    if (!connection.isOpen())
        throwError(ErrorCode::ObjectClosed, u"The connection is closed."_s, u"BeginTrans"_s);
    // Records how many callbacks were already queued, so that a rollback drops only those queued
    // during this transaction.
    m_committedMark = connection.m_impl->whenCommitted.size();
    // Inside an open transaction this becomes a savepoint with a name unique on this connection.
    if (connection.inTransaction()) {
        m_savepoint = u"tessarin_sp"_s + QString::number(++connection.m_impl->savepointCounter);
        m_connection.execute(u"SAVEPOINT "_s + m_savepoint);
    } else {
        // A writable connection takes the write lock at once with BEGIN IMMEDIATE, so a conflict
        // shows at the start (after the busy wait) rather than at the first write; a read-only one
        // uses a plain BEGIN.
        m_connection.execute(connection.m_impl->mode == Connection::OpenMode::ReadOnly ? u"BEGIN"_s
                                                                                       : u"BEGIN IMMEDIATE"_s);
    }
}

Transaction::~Transaction()
{
    if (m_done)
        return;
    try {
        // Any transaction not committed is rolled back when the object goes away.
        rollback();
    } catch (...) {
        // A destructor must not throw; SQLite rolls back what is left when the
        // connection closes.
    }
}

void Transaction::commit()
{
    if (m_done)
        throwError(ErrorCode::NotAllowed, u"The transaction has already ended."_s, u"CommitTrans"_s);
    // Releasing a savepoint folds its work into the outer transaction; its callbacks stay queued
    // for the outer commit.
    if (!m_savepoint.isEmpty()) {
        m_connection.execute(u"RELEASE "_s + m_savepoint);
        m_done = true;
        return;
    }
    // If COMMIT fails, the callbacks are dropped, whatever is still open is rolled back, and the
    // original error is rethrown.
    try {
        m_connection.execute(u"COMMIT"_s);
    } catch (const DbException&) {
        // A refused commit (a deferred key check, a full disk) leaves nothing half done.
        m_done = true;
        m_connection.m_impl->whenCommitted.clear();
        if (m_connection.inTransaction()) {
            try {
                m_connection.execute(u"ROLLBACK"_s);
            } catch (const DbException&) {
            }
        }
        throw;
    }
    m_done = true;
    // The list is emptied before any callback runs. Callbacks then run in the order they were
    // queued, with no transaction open.
    const std::vector<std::function<void()>> committed = std::exchange(m_connection.m_impl->whenCommitted, {});
    for (const std::function<void()>& fn : committed)
        fn();
}

// Calling this again does nothing. For example, with a mark of 2 and five callbacks queued, the
// first two are kept.
void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    std::vector<std::function<void()>>& pending = m_connection.m_impl->whenCommitted;
    pending.resize(std::min(pending.size(), m_committedMark));
    // Some errors end the transaction inside SQLite; nothing is left to undo then.
    if (!m_connection.isOpen() || !m_connection.inTransaction())
        return;   // SQLite already rolled back (or the connection went away)
    if (!m_savepoint.isEmpty()) {
        // ROLLBACK TO undoes the work but keeps the savepoint open; RELEASE then removes it.
        m_connection.execute(u"ROLLBACK TO "_s + m_savepoint);
        m_connection.execute(u"RELEASE "_s + m_savepoint);
    } else {
        m_connection.execute(u"ROLLBACK"_s);
    }
}

// ---------------------------------------------------------------------------

namespace {

// An empty file or a database: what a copy stopped before its end leaves.
bool copyLeftover(const QString&, const QByteArray& head, qint64 size)
{
    // A file counts as a leftover copy when it is empty or starts with the SQLite header text.
    return size == 0 || head.startsWith("SQLite format 3");
}

// The engine keeps the copy's journal beside it while it writes: it goes with the copy.
const files::TemporaryKind DatabaseCopyKind{"", ".tmp", nullptr, copyLeftover, true};

// Copies the open database into the file `target` (VACUUM INTO). A failure is
// thrown with the cause SQLite's extended code tells and, for a fault of the
// disk, the system's error number read where SQLite kept it.
void vacuumInto(sqlite3* handle, const QString& target, const QString& op)
{
    sqlite3_stmt* stmt = nullptr;
    // The target path is bound as a parameter rather than spliced into the SQL.
    int rc = sqlite3_prepare_v2(handle, "VACUUM INTO ?", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        const QByteArray name = target.toUtf8();
        rc = sqlite3_bind_text(stmt, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            rc = SQLITE_OK;
    }
    if (rc == SQLITE_OK) {
        sqlite3_finalize(stmt);
        return;
    }
    // The extended code, system errno and message are read before finalize, while they still
    // describe the failure.
    const int code = sqlite3_extended_errcode(handle);
    const int systemError = sqlite3_system_errno(handle);
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_finalize(stmt);
    throw DbException(detail::errorNumber(code, message), message, detail::errorSource(op), QString(),
                      detail::errorCause(code, message, systemError));
}

// The tables of a database that hold rows of their own (virtual tables keep
// theirs in tables of their own).
QStringList storedTables(Connection& connection)
{
    QStringList tables;
    // Views are filtered out by type, and virtual tables by rootpage 0, so only tables holding
    // their own rows are counted.
    Statement statement(connection, u"SELECT name FROM sqlite_master WHERE type = 'table' AND rootpage > 0"_s);
    while (statement.step())
        tables.append(statement.value(0).toString());
    return tables;
}

// Throws, as damaged, unless the copy is whole: its integrity check passes and
// each table of the source holds as many rows in the copy as a plain count in
// the source yields (a count the source fails counts as a difference).
void checkCopyWhole(Connection& source, Connection& copy, const QString& op)
{
    const QString damaged = u"The copy of '"_s + source.path() + u"' is not whole ("_s;
    const QString verdict = copy.scalar(u"PRAGMA integrity_check(1)"_s).toString();
    if (verdict != u"ok"_s)
        throwError(ErrorCode::GeneralFailure, damaged + verdict + u")."_s, op, Cause::Corrupt);
    for (const QString& table : storedTables(source)) {
        const QString count = u"SELECT count(*) FROM "_s + detail::quoteIdentifier(table);
        const qint64 copied = copy.scalar(count).toLongLong();
        // -1 marks a source count that failed, and it can never equal a real count. For example,
        // with the source unreadable and 10 rows in the copy, the error reads "10 rows copied,
        // unreadable in the file".
        qint64 held = -1;
        try {
            held = source.scalar(count).toLongLong();
        } catch (const DbException&) {
        }
        if (held != copied)
            throwError(ErrorCode::GeneralFailure,
                       damaged + u"table "_s + table + u": "_s + QString::number(copied) + u" rows copied, "_s
                           + (held < 0 ? u"unreadable"_s : QString::number(held)) + u" in the file)."_s,
                       op, Cause::Corrupt);
    }
}

} // namespace

// Steps: refuse a destination in use, open the source read-only, VACUUM INTO a temporary file,
// reopen that copy and check it is whole, then commit it into place.
void compactInto(const QString& sourcePath, const QString& destinationPath)
{
    const QString op = u"Compact"_s;
    const QFileInfo source(sourcePath);
    if (!source.isFile())
        throwError(ErrorCode::GeneralFailure, notFoundMessage(sourcePath), op, Cause::CannotOpen);
    if (destinationPath.isEmpty())
        throwError(ErrorCode::GeneralFailure, u"No destination was given."_s, op, Cause::CannotOpen);
    const QFileInfo destination(files::finalPath(destinationPath));

    // A file that is open (here or elsewhere) is never replaced under its users.
    if (destination.isFile() && LockMarker::isLive(destination.absoluteFilePath()))
        throwError(ErrorCode::GeneralFailure,
                   u"The file '"_s + destinationPath + u"' is in use and cannot be replaced."_s, op, Cause::Busy);

    // The source is read as it stands, without a quick check: a file that
    // fails one (a damaged list of free pages, say) may still have every table
    // whole. The copy is what is checked, before it takes any file's place.
    Connection connection
        = Connection::openFile(sourcePath, Connection::OpenMode::ReadOnly, false, Connection::Check::Schema);

    // VACUUM INTO accepts an existing empty file: the copy's temporary file, made
    // with the source's permissions.
    files::WholeFile copy(destinationPath, DatabaseCopyKind);
    struct stat st = {};
    // The copy gets the source's permission bits, masked to 07777, or 0666 when the source cannot
    // be stat'ed.
    const mode_t mode = ::stat(QFile::encodeName(sourcePath).constData(), &st) == 0 ? (st.st_mode & 07777) : 0666;
    if (const files::FileError e = copy.open({.mode = mode, .exactMode = true}); e.failed())
        throw fileException(e, op);
    try {
        vacuumInto(connection.handle(), copy.temporaryPath(), op);
        Connection copied = Connection::openFile(copy.temporaryPath(), Connection::OpenMode::ReadOnly, false,
                                                 Connection::Check::Schema);
        checkCopyWhole(connection, copied, op);
    } catch (const DbException& e) {
        // Any database failure is rethrown under the Compact operation, with its number, text and
        // cause kept, once the source is closed.
        connection.close();
        throwError(e.number(), e.description(), op, e.cause());
    }
    // The source is closed before the copy is committed into place.
    connection.close();
    if (const files::FileError e = copy.commit(); e.failed())
        throw fileException(e, op);
}

// data_version changes when another connection commits to the file, and total_changes counts this
// connection's own changes, so together the two values move after any change. A copy is used
// because scalar is not const.
ChangeStamp changeStamp(const Connection& connection)
{
    Connection c(connection);
    return {c.scalar(u"PRAGMA data_version"_s).toLongLong(), c.scalar(u"SELECT total_changes()"_s).toLongLong()};
}

// Runs the full quick check whatever the file's size and leaves no lock marker; the temporary
// connection closes as soon as it is destroyed.
bool isDatabaseFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return false;
    try {
        Connection::openFile(path, Connection::OpenMode::ReadOnly, false, Connection::Check::Full);
        return true;
    } catch (const DbException&) {
        return false;
    }
}

ForeignKeysSuspended::ForeignKeysSuspended(const Connection& connection)
    : m_connection(connection)
{
    // SQLite ignores a change to foreign_keys inside a transaction, so keys are suspended only
    // outside one, and only when they are on; m_active records that there is something to restore.
    if (m_connection.isOpen() && !m_connection.inTransaction()
        && m_connection.scalar(QStringLiteral("PRAGMA foreign_keys")).toLongLong() != 0) {
        m_connection.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        m_active = true;
    }
}

ForeignKeysSuspended::~ForeignKeysSuspended()
{
    // Nothing is restored unless the constructor itself switched keys off.
    if (!m_active)
        return;
    try {
        m_connection.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    } catch (...) {
        // The connection is gone or busy; every new connection switches keys on anyway.
    }
}

} // namespace db
