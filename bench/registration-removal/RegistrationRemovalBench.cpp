// Removing 1,000 registrations of a group from a marked exam of 20,000
// candidates (nine subjects: exam-day records, marks and anonymisation codes
// for each), as the registration window saves them: the batch told of each
// removal, then saved in one transaction. Beside it the floor of the same
// deletions in plain SQL: the codes in a temporary table, one DELETE a table,
// one transaction. The rows are put back between iterations, untimed.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "../support/StatementRuns.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "setup/Registration.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Removed = 1000;
const QString Group = u"01"_s;
const QStringList Tables = {u"exmDangKyThi"_s, u"exmChitietThi"_s, u"exmDiem"_s, u"exmPhach"_s};

// The registrations removed.
QStringList RemovedCodes;

benchsupport::BenchExamOnce& exam()
{
    static benchsupport::BenchExamOnce e;
    return e;
}

// The exam, and a copy of the rows that the removal deletes; when it could
// not be made, the benchmark is skipped and false returned.
bool examReady(benchmark::State& state)
{
    const bool ready
        = benchsupport::OpenBenchExamOnce(exam(), 1, benchsupport::MediumExam, TESSARIN_SYSTEM_DB_PATH, [] {
              db::Statement read(YearConnection,
                                 u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ? "
                                 u"ORDER BY SBDIndex LIMIT ?"_s);
              read.bindAll({Group, Removed});
              while (read.step())
                  RemovedCodes << read.value(0).toString();
              read.reset();
              YearConnection.execute(u"CREATE TEMP TABLE Kept (Code TEXT PRIMARY KEY COLLATE NOCASE)"_s);
              db::Statement keep(YearConnection, u"INSERT INTO temp.Kept VALUES (?)"_s);
              benchsupport::ExecuteEach(keep, RemovedCodes, [](const QString& code) { return db::Params{code}; });
              for (const QString& table : Tables)
                  YearConnection.execute(u"CREATE TEMP TABLE Kept"_s + table + u" AS SELECT * FROM main."_s + table
                                         + u" WHERE MaHocSinh IN (SELECT Code FROM temp.Kept)"_s);
              return RemovedCodes.size() == Removed;
          });
    if (!ready)
        state.SkipWithError("the sample exam could not be made");
    return ready;
}

void putBack()
{
    db::Transaction transaction(YearConnection);
    for (const QString& table : Tables)
        YearConnection.execute(u"INSERT INTO main."_s + table + u" SELECT * FROM temp.Kept"_s + table);
    transaction.commit();
}

void RemoveRegistrations(benchmark::State& state)
{
    if (!examReady(state))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        registration::RegistrationBatch batch;
        batch.load(YearConnection, Group);
        state.ResumeTiming();
        for (const QString& code : std::as_const(RemovedCodes))
            batch.remove(code);
        batch.save(YearConnection);
        state.PauseTiming();
        putBack();
        state.ResumeTiming();
    }
}

void RemoveRegistrationsFloor(benchmark::State& state)
{
    if (!examReady(state))
        return;
    for (auto _ : state) {
        db::Transaction transaction(YearConnection);
        YearConnection.execute(u"CREATE TEMP TABLE Gone (Code TEXT PRIMARY KEY COLLATE NOCASE)"_s);
        db::Statement code(YearConnection, u"INSERT INTO temp.Gone VALUES (?)"_s);
        benchsupport::ExecuteEach(code, RemovedCodes, [](const QString& c) { return db::Params{c}; });
        for (const QString& table : {u"exmPhach"_s, u"exmDiem"_s, u"exmChitietThi"_s})
            YearConnection.execute(u"DELETE FROM "_s + table + u" WHERE MaHocSinh IN (SELECT Code FROM temp.Gone)"_s);
        YearConnection.execute(
            u"DELETE FROM exmDangKyThi WHERE MaHocSinh IN (SELECT Code FROM temp.Gone) AND MaNhom = ?"_s, {Group});
        YearConnection.execute(u"DROP TABLE temp.Gone"_s);
        transaction.commit();
        state.PauseTiming();
        putBack();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(RemoveRegistrationsFloor)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(RemoveRegistrations)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    exam().messages.reset();
    CloseAllConnections();
    return 0;
}
