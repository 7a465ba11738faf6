#pragma once

#include <utility>
// Connections to SQLite database files, prepared statements and transactions.
//
// A Connection is a shared handle: copies refer to the same open database, so
// the program's shared connections can be handed to recordsets and windows.
// Every value reaches SQL as a bound parameter; nothing here pastes text into
// a statement. Errors are thrown as db::DbException.
//
// Values are QVariant: an invalid QVariant (QVariant()) is Null; integers come
// back as qint64, decimals as double, text as QString, blobs as QByteArray.
// Booleans are stored -1/0 (bindings of bool become -1/0).
#include "platform/db/DbError.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

using Params = QList<QVariant>;

class Statement;
class Transaction;
class LockMarker;

class Connection
{
public:
    enum class OpenMode { ReadWrite, ReadOnly, Create };

    Connection();                      // not open
    ~Connection();
    Connection(const Connection&);
    Connection& operator=(const Connection&);

    // Opens the file. ReadWrite and ReadOnly require an existing SQLite file;
    // a missing, damaged or non-database file throws GeneralFailure. Create
    // makes the file when it does not exist. Foreign keys are switched on, the
    // Access-like SQL functions are registered, and the lock marker
    // (<path without its extension>.ldb) is written while the file is open.
    static Connection open(const QString& path, OpenMode mode = OpenMode::ReadWrite);

    bool isOpen() const;
    void close();                      // closes for every copy of the handle
    QString path() const;

    // Runs one statement with bound parameters; returns the rows changed.
    int execute(const QString& sql, const Params& params = {});
    // Runs a script of several statements without parameters (schema files).
    void executeScript(const QString& sql);
    // First column of the first row, Null when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});
    qint64 lastInsertRowId() const;

    // How an attached file may be used. A file attached for reading only
    // takes no part in this connection's write transactions: a commit then
    // syncs the main file's journal alone, where a writable attachment makes
    // every commit a two-file commit.
    enum class AttachAccess { ReadWrite, ReadOnly };

    // ATTACH of another file under an alias; the path is bound, never pasted.
    void attach(const QString& path, const QString& alias, AttachAccess access = AttachAccess::ReadWrite);
    void detach(const QString& alias);
    // Attaches the file for reading unless it is attached already, under a
    // generated alias ("ext1", "ext2", ...), and returns the alias to write in
    // SQL ("SELECT ... FROM " + alias + ".mDSHocsinh"). The file stays attached
    // for later reads. A file to be written is attached with ReadWrite (and
    // detached once written); one attached for reading is attached again for
    // writing, outside a transaction.
    QString attachFile(const QString& path, AttachAccess access = AttachAccess::ReadOnly);

    bool inTransaction() const;
    // Runs fn once what is written now is committed: at once when no
    // transaction is open, else when the outermost Transaction commits. It is
    // dropped when that transaction, or the savepoint open when fn was given,
    // rolls back, and when the connection closes first. fn must not throw.
    // Keeps values held in memory in step with the rows they mirror.
    void whenCommitted(std::function<void()> fn);

    // Gives back the memory of the pages SQLite keeps cached for this
    // connection (pages a statement still holds stay); later reads fetch
    // them from the file again.
    void releaseCache() const;

    sqlite3* handle() const;           // for the db layer's own classes only
    OpenMode mode() const;

    bool operator==(const Connection& other) const { return m_impl == other.m_impl; }

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
    friend class Statement;
    friend class Transaction;
    // How much of a file is read on opening: its schema only, a quick check
    // when it is small enough (what open() does), or a quick check whatever
    // its size.
    enum class Check { Schema, BySize, Full };
    // Opening with or without the lock marker, with the check asked for.
    static Connection openFile(const QString& path, OpenMode mode, bool withMarker, Check check);
    friend void compactInto(const QString& sourcePath, const QString& destinationPath);
    friend bool isDatabaseFile(const QString& path);
};

// A prepared statement owning its sqlite3_stmt.
class Statement
{
public:
    Statement(const Connection& connection, const QString& sql);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const QVariant& value);          // 1-based
    void bind(const QString& name, const QVariant& value); // ":name", "@name" or "?NNN"
    void bindAll(const Params& params);
    bool step();                                          // true while a row is available
    void reset();                                         // ready to bind and step again
    int execute();                                        // step to the end; returns rows changed

    int columnCount() const;
    QString columnName(int index) const;
    QString declaredType(int index) const;                // "" for expressions
    QVariant value(int index) const;

    // A column of the current row read as the type it is stored as, without
    // a QVariant: its storage class, then the value of an Integer (as stored:
    // a Boolean column's 1 stays 1), a number as a double (SQLite's own
    // conversion), the UTF-8 bytes of a Text or the bytes
    // of a Blob (valid until the statement steps, resets or is read as
    // another type; empty for Null), or a Text as a QString.
    enum class Storage { Null, Integer, Float, Text, Blob };
    Storage storage(int index) const;
    qint64 integer(int index) const;
    double real(int index) const;
    QByteArrayView bytes(int index) const;
    QString text(int index) const;
    // Binds a text (copied; a null view binds the empty text, as a null
    // QString does) or an integer, without a QVariant.
    void bindText(int index, QStringView text);
    void bindInteger(int index, qint64 value);
    // Binds a text given as its UTF-8 bytes, or bytes as a Blob: copied,
    // or with Kept::ByCaller read where they lie, which the caller keeps
    // unchanged until the statement is stepped for the last time with them.
    enum class Kept { Copied, ByCaller };
    void bindUtf8(int index, QByteArrayView utf8, Kept kept = Kept::Copied);
    void bindBlob(int index, QByteArrayView bytes, Kept kept = Kept::Copied);
    QString sql() const;
    sqlite3_stmt* handle() const;                         // for the db layer's own classes only

private:
    Connection m_connection;
    sqlite3_stmt* m_stmt = nullptr;
    mutable std::vector<bool> m_booleanColumns;   // declared BOOLEAN, read on first use
};

// Begins a transaction, or a savepoint when one is already open on the
// connection; rolls back in its destructor unless commit() was called.
class Transaction
{
public:
    explicit Transaction(const Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();
    void rollback();

private:
    Connection m_connection;
    QString m_savepoint;   // empty for the outermost transaction
    std::size_t m_committedMark = 0;   // whenCommitted functions given before it began
    bool m_done = false;
};

// Switches foreign-key enforcement off on the connection for a scope and back
// on when the scope ends, also on an exception. SQLite can change the setting
// only outside a transaction: inside one this does nothing. Used to empty a
// set of tables whose keys all lie within the set, which lets SQLite drop each
// table's rows whole instead of one by one.
class ForeignKeysSuspended
{
public:
    explicit ForeignKeysSuspended(const Connection& connection);
    ~ForeignKeysSuspended();
    ForeignKeysSuspended(const ForeignKeysSuspended&) = delete;
    ForeignKeysSuspended& operator=(const ForeignKeysSuspended&) = delete;

    bool active() const { return m_active; }

private:
    Connection m_connection;
    bool m_active = false;
};

// Copies a database into a new file (VACUUM INTO), leaving the source as it
// is; the compaction through a copy that damaged files go through. The source
// is read without a quick check, and the copy must be whole before it is put
// in place: its integrity check passes and every table holds as many rows as
// a count in the source yields; else the source is damaged beyond copying
// (Cause::Corrupt). Throws on failure with the cause (a full disk or size
// limit, no permission, a fault of the disk, no memory, a damaged file); the
// destination is not left half written. The copy is written beside the
// destination and renamed over it at the end, so compactInto(path, path)
// compacts a file in place; a destination that is in use (a live lock marker)
// is refused.
void compactInto(const QString& sourcePath, const QString& destinationPath);

// True when the SQLite file opens and passes a quick check.
bool isDatabaseFile(const QString& path);

// The state of a database as one connection sees it: the file's data version
// (which moves when another connection commits) and the rows this connection
// has changed. Two equal stamps mean nothing was written in between, so a plan
// read at the first still holds at the second.
using ChangeStamp = std::pair<qint64, qint64>;
ChangeStamp changeStamp(const Connection& connection);

} // namespace db
