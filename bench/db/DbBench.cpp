// Reading 100,000 rows of eight columns (texts, whole numbers, decimals):
// through the client recordset (open, then walk every field), beside a plain
// prepared-statement loop that makes the same Qt values.
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Sizes the table the fixture fills and is the count each full read is checked against. The
// items-processed figure of every benchmark is also based on it, so changing it changes both the
// data and the checks.
constexpr int Rows = 100000;
// Selects all eight columns in table order. The loops below hard-code eight columns or list these
// eight names, so they must change together with this query.
const QString Query = QStringLiteral(
    "SELECT MaHocSinh, Hoten, Tenlop, SBDIndex, PhongThi, MarkSum, MarkTotal, Ngaysinh FROM exmDangKyThi");

// Members are constructed in declaration order and destroyed in reverse. The temporary directory
// therefore outlives the connection to the file inside it.
struct Fixture
{
    QTemporaryDir dir;
    db::Connection connection;

    Fixture()
    {
        // Creates the database file inside the temporary directory, so it disappears with the
        // fixture.
        connection = db::Connection::open(dir.filePath(QStringLiteral("Bench.brx")), db::Connection::OpenMode::Create);
        connection.execute(QStringLiteral(
            "CREATE TABLE exmDangKyThi (MaHocSinh TEXT PRIMARY KEY, Hoten TEXT, Tenlop TEXT, SBDIndex INTEGER, "
            "PhongThi INTEGER, MarkSum REAL, MarkTotal REAL, Ngaysinh DATE)"));
        // All 100,000 inserts share this one transaction, committed once at the end. The statement
        // is prepared once and reused for every row.
        db::Transaction t(connection);
        db::Statement insert(connection, QStringLiteral("INSERT INTO exmDangKyThi VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 0; i < Rows; ++i) {
            // For i = 7 the row is "HS0000000007", "Nguyễn Văn Thành 7", "11A", 7, 8, 0.7, about
            // 0.72 and "2008-08-08". Tenlop cycles "10A", "11A", "12A", so one row in three is
            // "11A". MarkSum runs from 0 to 9.9 in steps of 0.1, and the ten-digit zero-padded
            // code keeps MaHocSinh unique.
            insert.bindAll({QStringLiteral("HS%1").arg(i, 10, 10, QChar(u'0')),
                            QString(QString::fromUtf8("Nguyễn Văn Thành ") + QString::number(i)),
                            QStringLiteral("1%1A").arg(i % 3), i, i % 24 + 1, (i % 100) / 10.0, (i % 97) / 9.7,
                            QStringLiteral("2008-%1-%2").arg(i % 12 + 1, 2, 10, QChar(u'0')).arg(i % 28 + 1, 2, 10,
                                                                                                  QChar(u'0'))});
            insert.execute();
        }
        t.commit();
    }
};

// The function-local static builds the database on first call and shares it with every benchmark.
// Each benchmark calls this before its timed loop, so the setup cost is never measured.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The plain loop: step, and turn each column into its Qt value.
void PlainStatementLoop(benchmark::State& state)
{
    db::Connection& c = fixture().connection;
    for (auto _ : state) {
        // The statement is prepared inside the loop, so each iteration times the preparation as
        // well as the reads.
        db::Statement s(c, Query);
        sqlite3_stmt* stmt = s.handle();
        qint64 sum = 0;
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int col = 0; col < 8; ++col) {
                // Dispatches on each value's storage class. Ngaysinh holds text such as
                // "2008-08-08" despite its DATE type, so it takes the text branch. NULLs fall to
                // the default and add nothing.
                switch (sqlite3_column_type(stmt, col)) {
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(stmt, col);
                    break;
                case SQLITE_FLOAT:
                    sum += qint64(sqlite3_column_double(stmt, col));
                    break;
                case SQLITE_TEXT: {
                    // sqlite3_column_text is called before sqlite3_column_bytes, so the byte count
                    // is that of the UTF-8 text. Passing the length avoids a scan for the
                    // terminator.
                    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                                           sqlite3_column_bytes(stmt, col));
                    sum += text.size();
                    break;
                }
                default:
                    break;
                }
            }
            ++rows;
        }
        // Keeps the sum live so the column conversions cannot be optimised away.
        benchmark::DoNotOptimize(sum);
        if (rows != Rows)
            state.SkipWithError("wrong row count");
    }
    // Reports rows per second: each iteration reads Rows rows.
    state.SetItemsProcessed(state.iterations() * Rows);
}

// The same through Statement::value (QVariant per field).
void StatementValueLoop(benchmark::State& state)
{
    db::Connection& c = fixture().connection;
    for (auto _ : state) {
        db::Statement s(c, Query);
        qint64 sum = 0;
        while (s.step()) {
            for (int col = 0; col < 8; ++col) {
                const QVariant v = s.value(col);
                // Strings count by length; every other value is converted to an integer,
                // truncating decimals, so the sum matches the plain loop's.
                sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Reads from the current row to eof and leaves the recordset there. RecordsetOpenAndWalk calls it
// straight after open.
qint64 walk(db::Recordset& rs)
{
    qint64 sum = 0;
    const int fields = rs.fieldCount();
    while (!rs.eof()) {
        for (int col = 0; col < fields; ++col) {
            const QVariant v = rs.value(col);
            sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
        }
        rs.moveNext();
    }
    return sum;
}

// Open the recordset (all rows read into memory), then walk every field by index.
void RecordsetOpenAndWalk(benchmark::State& state)
{
    db::Connection& c = fixture().connection;
    for (auto _ : state) {
        db::Recordset rs;
        rs.open(c, Query, {}, db::LockType::Optimistic);
        benchmark::DoNotOptimize(walk(rs));
        // The count is checked after the walk, so a short open fails the run instead of timing
        // less work.
        if (rs.recordCount() != Rows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Opening alone.
void RecordsetOpen(benchmark::State& state)
{
    db::Connection& c = fixture().connection;
    for (auto _ : state) {
        db::Recordset rs;
        rs.open(c, Query, {}, db::LockType::Optimistic);
        benchmark::DoNotOptimize(rs.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Walking an open recordset by field name, as the windows do.
void RecordsetWalkByName(benchmark::State& state)
{
    db::Connection& c = fixture().connection;
    // Opened once outside the timing. Each iteration only rewinds with moveFirst and walks, so
    // loading is never measured here.
    db::Recordset rs;
    rs.open(c, Query, {}, db::LockType::Optimistic);
    const QStringList names{QStringLiteral("MaHocSinh"), QStringLiteral("Hoten"),    QStringLiteral("Tenlop"),
                            QStringLiteral("SBDIndex"),  QStringLiteral("PhongThi"), QStringLiteral("MarkSum"),
                            QStringLiteral("MarkTotal"), QStringLiteral("Ngaysinh")};
    for (auto _ : state) {
        rs.moveFirst();
        qint64 sum = 0;
        while (!rs.eof()) {
            for (const QString& name : names) {
                // Looks each column up by name for every field of every row; this lookup cost is
                // what this benchmark adds over the index walk.
                const QVariant v = rs.value(name);
                sum += v.typeId() == QMetaType::QString ? v.toString().size() : v.toLongLong();
            }
            rs.moveNext();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Filter and sort on the rows in memory.
void RecordsetFilterAndSort(benchmark::State& state)
{
    db::Connection& c = fixture().connection;
    db::Recordset rs;
    rs.open(c, Query, {}, db::LockType::Optimistic);
    for (auto _ : state) {
        // "11A" needs i % 3 == 1 and MarkSum >= 5 needs i % 100 >= 50, so roughly one row in six
        // passes before sorting.
        rs.setFilter(QStringLiteral("Tenlop = '11A' AND MarkSum >= 5"));
        rs.setSort(QStringLiteral("PhongThi, Hoten DESC"));
        benchmark::DoNotOptimize(rs.recordCount());
        // Clearing filter and sort returns the recordset to all rows, so every iteration starts
        // from the same state.
        rs.setFilter(QString());
        rs.setSort(QString());
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

// Opening the file: the schema read, the quick check of a file of this size,
// the functions registered, the lock marker written and removed.
void ConnectionOpen(benchmark::State& state)
{
    // Calling fixture() first makes sure the file exists before the timed opens.
    const QString path = fixture().connection.path();
    for (auto _ : state) {
        // Read-only, so repeated opens never change the file the other benchmarks read.
        db::Connection c = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
        benchmark::DoNotOptimize(c.handle());
    }
}

} // namespace

BENCHMARK(ConnectionOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainStatementLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(StatementValueLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsetOpenAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsetOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsetWalkByName)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsetFilterAndSort)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
