/*
 * Exercises db::Connection and its companions against real files, each test in a fresh temporary
 * folder. It covers opening and refusing files, binding and reading values, mapping SQLite errors
 * to error numbers, nested transactions and commit callbacks, attaching other files, compaction
 * into a new file and suspending foreign keys. Most tests start from makeDb, whose child table
 * must name an existing parent code, so inserting code '99' reliably breaks the foreign key.
 * Failures go through expectError, which requires a db::DbException with the given number, a
 * description and a source; compaction tests also check cause() and that no stray file is left in
 * the folder.
 */
#include "DbTestSupport.h"

#include "platform/db/Connection.h"
#include "support/DamagedDatabase.h"
#include "support/FileSizeLimit.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

#include <optional>
#include <sqlite3.h>
#include <stdexcept>

using namespace dbtest;
using db::Connection;
using db::ErrorCode::CommandError;
using db::ErrorCode::GeneralFailure;
using db::ErrorCode::IntegrityViolation;
using db::ErrorCode::InvalidArgument;
using db::ErrorCode::NoSuchTable;
using db::ErrorCode::ObjectClosed;

namespace {

// Creates the file and gives it two tables: parent, with codes '01' and '02', and child, whose
// code references parent. The returned connection keeps the file open, so callers that need it
// closed must drop or close it.
Connection makeDb(const QString& path)
{
    Connection c = Connection::open(path, Connection::OpenMode::Create);
    c.executeScript(QStringLiteral(
        "CREATE TABLE parent (code TEXT(2) PRIMARY KEY, name TEXT);"
        "CREATE TABLE child (id INTEGER PRIMARY KEY, code TEXT NOT NULL REFERENCES parent(code), "
        "  flag BOOLEAN, born DATE);"
        "INSERT INTO parent VALUES ('01', 'One'), ('02', 'Two');"));
    return c;
}

} // namespace

TEST(Connection, MissingOrForeignFilesFailWithGeneralFailure)
{
    testsupport::TempDir dir;
    const QString missing = dir.file(QStringLiteral("Missing.brx"));
    // Neither the default mode nor ReadOnly may create a missing file; the next check confirms
    // that no file appeared.
    expectError(GeneralFailure, [&] { Connection::open(missing); });
    expectError(GeneralFailure, [&] { Connection::open(missing, Connection::OpenMode::ReadOnly); });
    EXPECT_FALSE(QFile::exists(missing));

    // a text file given the database extension
    const QString text = dir.file(QStringLiteral("Truong.brx"));
    // About 2.5 KB of text, so the file is neither empty nor starts with a database header.
    writeFile(text, QByteArray("This is not a database, only some text written by an editor.\n").repeated(40));
    // Create mode also refuses an existing non-database file rather than overwriting it.
    for (auto mode : {Connection::OpenMode::ReadWrite, Connection::OpenMode::ReadOnly,
                      Connection::OpenMode::Create}) {
        SCOPED_TRACE(int(mode));
        expectError(GeneralFailure, [&] { Connection::open(text, mode); });
    }
    // isDatabaseFile is false for a text file, a missing path and a folder alike.
    EXPECT_FALSE(db::isDatabaseFile(text));
    EXPECT_FALSE(db::isDatabaseFile(missing));
    EXPECT_FALSE(db::isDatabaseFile(dir.path()));
    // nothing was left behind for the failed opens
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("Truong.ldb"))));
}

TEST(Connection, DamagedDatabaseFailsToOpen)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Damaged.brx"));
    {
        Connection c = makeDb(path);
        // Three thousand rows of 40 characters, written in one transaction, give the file many
        // pages, so a write into its middle hits stored data.
        c.execute(QStringLiteral("CREATE TABLE big (a INTEGER, b TEXT)"));
        db::Transaction t(c);
        for (int i = 0; i < 3000; ++i)
            c.execute(QStringLiteral("INSERT INTO big VALUES (?, ?)"), {i, QString(40, QChar(u'x'))});
        t.commit();
    }
    // The file must be valid before the damage, so that the later false comes from the overwrite
    // alone.
    ASSERT_TRUE(db::isDatabaseFile(path));
    {
        // The inner scope closes the QFile, so the bytes are on the file before it is checked.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(f.size() / 2);
        f.write(QByteArray(8192, '\x5a'));
    }
    // isDatabaseFile detects damage far from the header, so it looks beyond the file's first
    // bytes.
    EXPECT_FALSE(db::isDatabaseFile(path));
    expectError(GeneralFailure, [&] { Connection::open(path); });
}

TEST(Connection, OpensWithForeignKeysAndSharesTheHandle)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("School.brx"));
    Connection c = makeDb(path);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(c.path(), QFileInfo(path).absoluteFilePath());
    // Open itself switches foreign keys on, which is why the insert below is refused.
    EXPECT_EQ(c.scalar(QStringLiteral("PRAGMA foreign_keys")).toLongLong(), 1);
    expectError(IntegrityViolation, [&] {
        c.execute(QStringLiteral("INSERT INTO child (code) VALUES ('99')"));
    });

    // Copies share one underlying handle, so closing any copy closes the database for all of them.
    Connection copy = c;
    EXPECT_TRUE(copy == c);
    EXPECT_EQ(copy.handle(), c.handle());
    copy.close();
    EXPECT_FALSE(c.isOpen());
    expectError(ObjectClosed, [&] { c.execute(QStringLiteral("SELECT 1")); });
    // A default-constructed Connection behaves like a closed one.
    expectError(ObjectClosed, [&] { Connection().scalar(QStringLiteral("SELECT 1")); });

    Connection reopened = Connection::open(path, Connection::OpenMode::ReadOnly);
    EXPECT_EQ(reopened.scalar(QStringLiteral("SELECT count(*) FROM parent")).toLongLong(), 2);
    // A write on a read-only connection reports GeneralFailure, not a specific code.
    expectError(GeneralFailure, [&] { reopened.execute(QStringLiteral("DELETE FROM parent")); });
}

TEST(Connection, BindsValuesAndReadsThemBack)
{
    testsupport::TempDir dir;
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    // execute returns the number of rows changed, here 1. The bool and the QDate are bound
    // positionally.
    EXPECT_EQ(c.execute(QStringLiteral("INSERT INTO child (code, flag, born) VALUES (?, ?, ?)"),
                        {QStringLiteral("01"), true, QDate(2004, 5, 1)}),
              1);
    const qint64 id = c.lastInsertRowId();
    EXPECT_GT(id, 0);
    // A true value read back from the BOOLEAN column comes out as -1, and the date is stored as
    // ISO text.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT flag FROM child WHERE id = ?"), {id}), QVariant(qint64(-1)));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT born FROM child WHERE id = ?"), {id}),
              QVariant(QStringLiteral("2004-05-01")));
    // a Boolean column holding the keyword TRUE (1) still reads -1
    c.execute(QStringLiteral("UPDATE child SET flag = TRUE WHERE id = ?"), {id});
    // Even the integer 1 reads as -1 from the BOOLEAN column, while the expression flag <> 0 has
    // no declared type and reads plain 1.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT flag FROM child WHERE id = ?"), {id}), QVariant(qint64(-1)));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT flag <> 0 FROM child WHERE id = ?"), {id}).toLongLong(), 1);

    // A query with no row gives an invalid QVariant rather than throwing.
    EXPECT_FALSE(c.scalar(QStringLiteral("SELECT name FROM parent WHERE code = ?"), {QStringLiteral("77")})
                     .isValid());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT ?"), {QVariant()}), QVariant());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT ?"), {2.5}), QVariant(2.5));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT ?"), {u8("Đức")}), QVariant(u8("Đức")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT ?"), {QByteArray("\x01\x02", 2)}), QVariant(QByteArray("\x01\x02", 2)));
    // The UPDATE touches both parent rows, so the count is 2.
    EXPECT_EQ(c.execute(QStringLiteral("UPDATE parent SET name = upper(name)")), 2);

    // A Statement can be prepared once and bound by parameter name; step() returns true while a
    // row is available.
    db::Statement s(c, QStringLiteral("SELECT name FROM parent WHERE code = :code"));
    s.bind(QStringLiteral(":code"), QStringLiteral("02"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0), QVariant(QStringLiteral("TWO")));
    EXPECT_EQ(s.columnName(0), QStringLiteral("name"));
    EXPECT_EQ(s.declaredType(0), QStringLiteral("TEXT"));
    // reset() must come before the statement is stepped again; bind(1, …) then sets the same
    // parameter by its 1-based position.
    s.reset();
    s.bind(1, QStringLiteral("01"));
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0), QVariant(QStringLiteral("ONE")));
    // Code '01' matches one row, so a second step finds none.
    EXPECT_FALSE(s.step());
}

// The raw readers give each storage class as SQLite holds it, text as its
// UTF-8 bytes, and refuse a column outside the row as value() does.
TEST(Connection, ReadsRawValuesWithoutVariants)
{
    testsupport::TempDir dir;
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    // One column per storage class, in the order listed in kinds.
    db::Statement s(c, QStringLiteral("SELECT 7, 2.5, ?, CAST(x'0102' AS BLOB), NULL"));
    s.bind(1, u8("Đức"));
    ASSERT_TRUE(s.step());
    using Kind = db::Statement::Storage;
    const Kind kinds[] = {Kind::Integer, Kind::Float, Kind::Text, Kind::Blob, Kind::Null};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.storage(i), kinds[i]) << i;
    EXPECT_EQ(s.integer(0), 7);
    // The raw readers convert: integer 7 read as real gives 7.0, and real 2.5 read as integer
    // gives 2.
    EXPECT_EQ(s.real(0), 7.0);
    EXPECT_EQ(s.real(1), 2.5);
    EXPECT_EQ(s.integer(1), 2);
    EXPECT_EQ(s.bytes(2), QByteArrayView(u8("Đức").toUtf8()));
    EXPECT_EQ(s.bytes(3), QByteArrayView("\x01\x02", 2));
    // A NULL column gives a null byte view and integer 0.
    EXPECT_TRUE(s.bytes(4).isNull());
    EXPECT_EQ(s.integer(4), 0);
    // The row has columns 0 to 4, so both 5 and -1 are outside it.
    expectError(db::ErrorCode::ItemNotFound, [&] { s.storage(5); });
    expectError(db::ErrorCode::ItemNotFound, [&] { s.bytes(-1); });
}

TEST(Connection, MapsSqliteErrorsToErrorNumbers)
{
    testsupport::TempDir dir;
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    // Each case pairs SQL and parameters with the expected error number; -1 marks a statement
    // expected to succeed.
    struct Case
    {
        const char* sql;
        QList<QVariant> params;
        qint32 number;
    };
    const Case cases[] = {
        {"SELEC * FROM parent", {}, CommandError},
        {"SELECT nosuchcolumn FROM parent", {}, CommandError},
        {"SELECT * FROM nosuchtable", {}, NoSuchTable},
        {"INSERT INTO parent VALUES ('01', 'again')", {}, IntegrityViolation},
        {"INSERT INTO child (code) VALUES (NULL)", {}, IntegrityViolation},
        {"DELETE FROM parent WHERE code = '01' AND 1 = (SELECT 1)", {}, -1},   // fine: no child rows yet
        {"SELECT * FROM parent WHERE code = ?", {}, InvalidArgument},
        {"SELECT 1; DROP TABLE parent", {}, CommandError},
        {"", {}, CommandError},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sql);
        if (k.number == -1) {
            EXPECT_NO_THROW(c.execute(QString::fromUtf8(k.sql), k.params));
            continue;
        }
        expectError(k.number, [&] { c.execute(QString::fromUtf8(k.sql), k.params); });
    }
    // the statement after the first was never run
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name = 'parent'")).toLongLong(), 1);
    // The description names the missing table, and the number is compared with a fixed value.
    try {
        c.execute(QStringLiteral("SELECT * FROM nosuchtable"));
    } catch (const db::DbException& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("nosuchtable")));
        EXPECT_EQ(e.number(), qint32(0x80040E37));
    }
}

TEST(Connection, TransactionsAndSavepoints)
{
    testsupport::TempDir dir;
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    // Re-queries on each call, so every check sees the current row count.
    auto count = [&] { return c.scalar(QStringLiteral("SELECT count(*) FROM parent")).toLongLong(); };

    {
        // A Transaction that is never committed rolls back in its destructor.
        db::Transaction t(c);
        EXPECT_TRUE(c.inTransaction());
        c.execute(QStringLiteral("INSERT INTO parent VALUES ('03', 'Three')"));
    }   // not committed: rolled back
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(count(), 2);

    {
        db::Transaction outer(c);
        c.execute(QStringLiteral("INSERT INTO parent VALUES ('03', 'Three')"));
        {
            // Rows: outer keeps '03'; the first savepoint's rollback drops '04'; the second's
            // commit keeps '05'; the third's destructor drops '06'. That gives '01,02,03,05'.
            db::Transaction inner(c);   // a savepoint
            c.execute(QStringLiteral("INSERT INTO parent VALUES ('04', 'Four')"));
            inner.rollback();
        }
        {
            db::Transaction inner(c);
            c.execute(QStringLiteral("INSERT INTO parent VALUES ('05', 'Five')"));
            inner.commit();
        }
        {
            db::Transaction inner(c);
            c.execute(QStringLiteral("INSERT INTO parent VALUES ('06', 'Six')"));
        }   // inner destructor: back to its savepoint only
        EXPECT_TRUE(c.inTransaction());
        outer.commit();
        // A committed transaction cannot be committed again.
        expectError(db::ErrorCode::NotAllowed, [&] { outer.commit(); });
    }
    EXPECT_FALSE(c.inTransaction());
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT group_concat(code, ',') FROM (SELECT code FROM parent ORDER BY code)")),
              QVariant(QStringLiteral("01,02,03,05")));

    // a failing statement inside leaves the transaction open and rollback-able
    {
        // The refused duplicate does not end the transaction, so the explicit rollback also undoes
        // '07'. That leaves 4 rows: 01, 02, 03 and 05.
        db::Transaction t(c);
        c.execute(QStringLiteral("INSERT INTO parent VALUES ('07', 'Seven')"));
        expectError(IntegrityViolation, [&] { c.execute(QStringLiteral("INSERT INTO parent VALUES ('07', 'x')")); });
        t.rollback();
    }
    EXPECT_EQ(count(), 4);
}

// What is written waits for the outermost commit: a value mirrored in memory
// follows only the rows that stay.
TEST(Connection, WhenCommittedWaitsForTheOutermostCommit)
{
    testsupport::TempDir dir;
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    QStringList ran;
    // Returns a callback that appends its label to ran, so the order of the labels shows the order
    // in which the callbacks ran.
    const auto note = [&ran](const char* what) { return [&ran, what] { ran << QString::fromLatin1(what); }; };

    c.whenCommitted(note("alone"));
    EXPECT_EQ(ran, QStringList{QStringLiteral("alone")});   // no transaction: at once

    ran.clear();
    {
        db::Transaction outer(c);
        c.whenCommitted(note("outer"));
        {
            db::Transaction inner(c);
            // The savepoint's destructor rolls it back, and the callback registered inside it is
            // discarded.
            c.whenCommitted(note("dropped with its savepoint"));
        }
        {
            db::Transaction inner(c);
            c.whenCommitted(note("released"));
            inner.commit();
        }
        // Nothing runs on a savepoint's commit; callbacks wait for the outermost commit.
        EXPECT_TRUE(ran.isEmpty());
        outer.commit();
    }
    // Callbacks run in the order they were registered.
    EXPECT_EQ(ran, (QStringList{QStringLiteral("outer"), QStringLiteral("released")}));

    ran.clear();
    {
        db::Transaction t(c);
        // A rolled-back transaction drops its callbacks, so only 'after' runs.
        c.whenCommitted(note("rolled back"));
    }
    c.whenCommitted(note("after"));
    EXPECT_EQ(ran, QStringList{QStringLiteral("after")});

    // a commit that is refused runs nothing, nor does a later one
    c.execute(QStringLiteral("PRAGMA defer_foreign_keys = ON"));
    ran.clear();
    {
        db::Transaction t(c);
        c.execute(QStringLiteral("INSERT INTO child (code) VALUES ('99')"));
        c.whenCommitted(note("refused"));
        expectError(IntegrityViolation, [&] { t.commit(); });
    }
    {
        // The empty transaction commits cleanly, and the callback from the refused commit is not
        // carried over to it.
        db::Transaction t(c);
        t.commit();
    }
    EXPECT_TRUE(ran.isEmpty());
}

TEST(Connection, AttachBindsThePathAndChecksTheAlias)
{
    testsupport::TempDir dir;
    // The apostrophes and double quotes in the folder and file names would break a path spliced
    // into SQL text.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("it's \"data\"")));
    const QString other = dir.file(QStringLiteral("it's \"data\"/Truong'2004.brx"));
    {
        Connection o = Connection::open(other, Connection::OpenMode::Create);
        o.execute(QStringLiteral("CREATE TABLE mDSHocsinh (Mahocsinh TEXT PRIMARY KEY, Noisinh TEXT)"));
        o.execute(QStringLiteral("INSERT INTO mDSHocsinh VALUES ('HS1', ?)"), {u8("Hà Nội")});
    }
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    c.attach(other, QStringLiteral("school"));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Noisinh FROM school.mDSHocsinh WHERE Mahocsinh = 'HS1'")),
              QVariant(u8("Hà Nội")));
    // the attached file carries its lock marker while attached
    EXPECT_TRUE(QFile::exists(dir.file(QStringLiteral("it's \"data\"/Truong'2004.ldb"))));
    // An alias differing only in case counts as already used.
    expectError(db::ErrorCode::NotAllowed, [&] { c.attach(other, QStringLiteral("SCHOOL")); });
    // Each alias is rejected: an SQL fragment, the reserved names main and temp, an empty one, a
    // leading digit, a space and a non-ASCII letter.
    for (const char* alias : {"x; DROP TABLE parent", "main", "temp", "", "1abc", "a b", "ä"}) {
        SCOPED_TRACE(alias);
        expectError(InvalidArgument, [&] { c.attach(other, QString::fromUtf8(alias)); });
    }
    // Detaching removes the attached file's marker and its tables.
    c.detach(QStringLiteral("school"));
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("it's \"data\"/Truong'2004.ldb"))));
    expectError(NoSuchTable, [&] { c.scalar(QStringLiteral("SELECT count(*) FROM school.mDSHocsinh")); });

    // attaching once per file
    const QString alias = c.attachFile(other);
    EXPECT_EQ(c.attachFile(other), alias);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM ") + alias + QStringLiteral(".mDSHocsinh")).toLongLong(),
              1);

    // a file that is not a database, or none at all
    const QString text = dir.file(QStringLiteral("notes.exm"));
    writeFile(text, QByteArray("plain text, not a database\n").repeated(100));
    // Unlike a plain SQLite ATTACH, a missing file is refused and not created.
    expectError(GeneralFailure, [&] { c.attach(text, QStringLiteral("notes")); });
    expectError(GeneralFailure, [&] { c.attach(dir.file(QStringLiteral("none.exm")), QStringLiteral("none")); });
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("none.exm"))));
    // A refused attach leaves no entry in the database list.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = 'notes'")).toLongLong(),
              0);
}

// A file attached for reading is not written and not locked by the
// connection's write transactions; attached for writing, it is both.
TEST(Connection, AFileAttachedForReadingStaysOutOfWriteTransactions)
{
    testsupport::TempDir dir;
    // The folder name has spaces, a non-ASCII letter and the characters % ? #, which the path must
    // survive unchanged.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Năm học 100%?#")));
    const QString other = dir.file(QStringLiteral("Năm học 100%?#/Truong.brx"));
    {
        Connection o = Connection::open(other, Connection::OpenMode::Create);
        o.execute(QStringLiteral("CREATE TABLE t (x INTEGER)"));
    }
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    c.execute(QStringLiteral("CREATE TABLE y (x INTEGER)"));
    const QString alias = c.attachFile(other);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM ") + alias + QStringLiteral(".t")).toLongLong(), 0);
    // By default attachFile attaches for reading, so writes through the alias fail.
    EXPECT_THROW(c.execute(QStringLiteral("INSERT INTO ") + alias + QStringLiteral(".t VALUES (1)")),
                 db::DbException);

    // A separate connection stands in for another program using the attached file.
    Connection second = Connection::open(other, Connection::OpenMode::ReadWrite);
    {
        db::Transaction t(c);
        c.execute(QStringLiteral("INSERT INTO y VALUES (1)"));
        // Another program can start writing the attached file meanwhile:
        // this transaction holds no write lock on it.
        EXPECT_NO_THROW(second.execute(QStringLiteral("BEGIN IMMEDIATE")));
        second.execute(QStringLiteral("ROLLBACK"));
        t.commit();
    }
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM y")).toLongLong(), 1);
    // After the commit the second connection can still write; this row is the first of two.
    second.execute(QStringLiteral("INSERT INTO t VALUES (2)"));

    // Wanted for writing, it is attached again as writable.
    const QString writable = c.attachFile(other, Connection::AttachAccess::ReadWrite);
    c.execute(QStringLiteral("INSERT INTO ") + writable + QStringLiteral(".t VALUES (3)"));
    EXPECT_EQ(second.scalar(QStringLiteral("SELECT count(*) FROM t")).toLongLong(), 2);
    // Once a writable alias exists, a read request returns that same alias.
    EXPECT_EQ(c.attachFile(other), writable);
    c.detach(writable);
}

TEST(Connection, CompactsIntoANewFile)
{
    testsupport::TempDir dir;
    const QString path = dir.file(QStringLiteral("Truong.brx"));
    {
        Connection c = makeDb(path);
        // 5000 rows of 100 characters, then the delete keeps only a values 0 to 99. The freed
        // pages stay in the file, so its size does not shrink.
        c.execute(QStringLiteral("CREATE TABLE big (a INTEGER, b TEXT)"));
        db::Transaction t(c);
        for (int i = 0; i < 5000; ++i)
            c.execute(QStringLiteral("INSERT INTO big VALUES (?, ?)"), {i, QString(100, QChar(u'y'))});
        t.commit();
        c.execute(QStringLiteral("DELETE FROM big WHERE a >= 100"));
    }
    const qint64 before = QFileInfo(path).size();
    const QString copy = path + QStringLiteral(".bak");
    db::compactInto(path, copy);
    ASSERT_TRUE(QFile::exists(copy));
    // The copy holds 100 of the 5000 rows, so it falls below a quarter of the source's size.
    EXPECT_LT(QFileInfo(copy).size(), before / 4);
    EXPECT_EQ(QFileInfo(path).size(), before);   // the source is left as it was
    {
        Connection c = Connection::open(copy, Connection::OpenMode::ReadOnly);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM big")).toLongLong(), 100);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT name FROM parent WHERE code = '02'")), QVariant(QStringLiteral("Two")));
    }
    EXPECT_TRUE(db::isDatabaseFile(copy));

    // a file in use is not replaced
    {
        // The destination is open through this connection, so compaction refuses to replace it.
        Connection open = Connection::open(copy);
        expectError(GeneralFailure, [&] { db::compactInto(path, copy); });
    }

    // in place, through the same mechanism
    db::compactInto(path, path);
    EXPECT_LT(QFileInfo(path).size(), before / 4);
    EXPECT_TRUE(db::isDatabaseFile(path));

    // a file that is no database: no destination, no temporary left behind
    const QString text = dir.file(QStringLiteral("Text.brx"));
    writeFile(text, QByteArray("just text\n").repeated(500));
    const QString target = dir.file(QStringLiteral("Text.brx.bak"));
    expectError(GeneralFailure, [&] { db::compactInto(text, target); });
    expectError(GeneralFailure, [&] { db::compactInto(dir.file(QStringLiteral("none.brx")), target); });
    EXPECT_FALSE(QFile::exists(target));
    // Only the three files made on purpose remain: a failed compaction leaves no temporary.
    const QStringList left = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList({QStringLiteral("Text.brx"), QStringLiteral("Truong.brx"),
                                 QStringLiteral("Truong.brx.bak")}));
}

namespace {

// A file with a few tables of some size, its rows counted table by table.
QMap<QString, qint64> writeCompactionSource(const QString& path)
{
    // Counts from the committed file: parent 2, child 2 and big 3000. The two indexes give the
    // index damage a target.
    QMap<QString, qint64> rows;
    Connection c = makeDb(path);
    c.executeScript(QStringLiteral("CREATE TABLE big (a INTEGER, b TEXT); CREATE INDEX big_a ON big (a);"
                                   "CREATE INDEX parent_name ON parent (name);"));
    db::Transaction t(c);
    for (int i = 0; i < 3000; ++i)
        c.execute(QStringLiteral("INSERT INTO big VALUES (?, ?)"), {i, QString(100, QChar(u'y'))});
    c.execute(QStringLiteral("INSERT INTO child (code, flag) VALUES ('01', 1), ('02', 0)"));
    t.commit();
    for (const QString& table : {QStringLiteral("parent"), QStringLiteral("child"), QStringLiteral("big")})
        rows[table] = c.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong();
    return rows;
}

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file yields an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Copies what is whole of a damaged file, and refuses, as damaged, a file
// whose copy could not be whole: the old destination and the folder stay as
// they were.
TEST(Connection, CompactionCopiesAFileWholeOrRefusesItAsDamaged)
{
    // copied says whether compaction should succeed despite the damage.
    enum class Damage { FreeList, TableRoot, IndexEntry };
    const struct
    {
        const char* name;
        Damage damage;
        bool copied;
    } cases[] = {
        // the quick check refuses the file, yet every table copies whole
        {"a broken free list", Damage::FreeList, true},
        // the table cannot be read: no copy is made
        {"a table's root page overwritten", Damage::TableRoot, false},
        // a copy is made, but its index lacks a row of its table
        {"an index entry lost", Damage::IndexEntry, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("Truong.brx"));
        const QString copy = path + QStringLiteral(".bak");
        const QMap<QString, qint64> rows = writeCompactionSource(path);
        switch (c.damage) {
        case Damage::FreeList: ASSERT_NO_FATAL_FAILURE(testsupport::breakFreeList(path)); break;
        case Damage::TableRoot:
            ASSERT_NO_FATAL_FAILURE(testsupport::overwriteRootPage(path, QStringLiteral("child")));
            break;
        case Damage::IndexEntry:
            ASSERT_NO_FATAL_FAILURE(testsupport::dropIndexEntry(path, QStringLiteral("parent_name")));
            break;
        }
        // Every kind of damage, even a broken free list, makes isDatabaseFile return false.
        EXPECT_FALSE(db::isDatabaseFile(path));
        const QByteArray damaged = readBytes(path);
        // Known content in the destination shows whether a refused compaction kept it.
        writeFile(copy, "old copy");

        if (c.copied) {
            db::compactInto(path, copy);
            Connection copied = Connection::open(copy, Connection::OpenMode::ReadOnly);
            // Each table in the copy must hold as many rows as it had before the damage.
            for (auto it = rows.begin(); it != rows.end(); ++it)
                EXPECT_EQ(copied.scalar(QStringLiteral("SELECT count(*) FROM ") + it.key()).toLongLong(), it.value())
                    << it.key().toStdString();
            copied.close();
            EXPECT_TRUE(db::isDatabaseFile(copy));
        } else {
            try {
                db::compactInto(path, copy);
                ADD_FAILURE() << "compacted";
            } catch (const db::DbException& e) {
                // A refusal reports GeneralFailure with Cause::Corrupt.
                EXPECT_EQ(e.number(), GeneralFailure) << e.what();
                EXPECT_EQ(e.cause(), db::Cause::Corrupt) << e.what();
            }
            EXPECT_EQ(readBytes(copy), QByteArray("old copy"));
        }
        EXPECT_EQ(readBytes(path), damaged);
        // Hidden files are listed too, so a leftover temporary would show.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("Truong.brx"), QStringLiteral("Truong.brx.bak")}));
    }
}

// The engine's failures while copying carry their cause, which the message the
// user reads names: a full disk (here the file size limit) and a lack of memory.
TEST(Connection, CompactionFailuresCarryTheirCause)
{
    const struct
    {
        const char* name;
        db::Cause cause;
    } cases[] = {
        {"file size limit", db::Cause::DiskFull},
        {"heap limit", db::Cause::OutOfMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString path = dir.file(QStringLiteral("Truong.brx"));
        const QString copy = path + QStringLiteral(".bak");
        writeCompactionSource(path);
        writeFile(copy, "old copy");
        // The exception is kept and examined only after the limit is lifted, so the assertions do
        // not run under the limit.
        std::optional<db::DbException> failure;
        auto compact = [&] {
            try {
                db::compactInto(path, copy);
            } catch (const db::DbException& e) {
                failure = e;
            }
        };
        if (c.cause == db::Cause::DiskFull) {
            // The source holds 3000 rows of 100 characters, far beyond 64 KB, so the copy must hit
            // the limit. The limit ends with this scope.
            testsupport::FileSizeLimit limit(64 * 1024);
            ASSERT_TRUE(limit.active());
            compact();
        } else {
            // A negative argument reads the current heap limit without changing it, so it can be
            // restored afterwards.
            const sqlite3_int64 before = sqlite3_hard_heap_limit64(-1);
            // The limit leaves only 96 KB above what is in use now.
            sqlite3_hard_heap_limit64(sqlite3_memory_used() + 96 * 1024);
            compact();
            sqlite3_hard_heap_limit64(before);
        }
        ASSERT_TRUE(failure.has_value()) << "compacted";
        EXPECT_EQ(failure->cause(), c.cause) << failure->what();
        EXPECT_TRUE(failure->source().startsWith(QStringLiteral("Tessarin.Db"))) << failure->what();
        // The old destination survives, and nothing else is left in the folder.
        EXPECT_EQ(readBytes(copy), QByteArray("old copy"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList({QStringLiteral("Truong.brx"), QStringLiteral("Truong.brx.bak")}));
    }
}

TEST(Connection, ForeignKeysSuspendedForAScopeOnlyOutsideATransaction)
{
    testsupport::TempDir dir;
    Connection c = makeDb(dir.file(QStringLiteral("School.brx")));
    // Reads the setting afresh on each call.
    auto keysOn = [&] { return c.scalar(QStringLiteral("PRAGMA foreign_keys")).toLongLong() != 0; };

    try {
        // The setting is restored even when the scope is left by an exception, as the check after
        // the catch confirms.
        db::ForeignKeysSuspended off(c);
        EXPECT_TRUE(off.active());
        EXPECT_FALSE(keysOn());
        throw std::runtime_error("leave the scope by an exception");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(keysOn());

    {
        db::Transaction t(c);
        db::ForeignKeysSuspended off(c);   // SQLite cannot change the setting here
        // Inside a transaction the guard does not take effect and says so through active(), and
        // foreign keys stay on.
        EXPECT_FALSE(off.active());
        EXPECT_TRUE(keysOn());
    }
    EXPECT_TRUE(keysOn());
}
