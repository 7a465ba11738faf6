// Saving an own candidate list of 20,000 imported rows (names of a sample
// school's pupils, every row with a birth date), beside the floor.
//
// Save: the list's save: every row new, each given a pupil code in one pass
// (the codes in use read once, the name dictionaries looked up once per name
// part), its name key made, and inserted, in one transaction.
// RowByRow: the same codes made as one code at a time does it (every
// dictionary and every code in use asked for each row), for comparison; one
// iteration.
// Floor: the codes in use read once, each row's name key made and the rows
// inserted through one prepared statement in one transaction, the codes
// encoded beforehand.
// The registrations are removed between iterations, outside the timing.
#include "../support/BenchSchool.h"
#include "candidates/OwnCandidateList.h"
#include "data/PupilCodes.h"

#include <QDate>
#include <QSet>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int Rows = 20000;

struct Setup : benchsupport::RecordingBenchSchool
{
    QList<owncandidates::ListRow> rows;
    QStringList codes; // the codes the save gives, for the floor
};

Setup& setup()
{
    static Setup s = [] {
        Setup s;
        SampleSchoolOptions options;
        options.pupils = 3000;
        if (!benchsupport::OpenRecordingBenchSchool(s, options, true, TESSARIN_SYSTEM_DB))
            return s;
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType) VALUES ('KT01', 'HK1', 1)"_s);
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP) VALUES ('01', 'Khối 10', 'A')"_s);
        QStringList names;
        db::Statement read(YearConnection, u"SELECT Hoten FROM mDSHocsinh ORDER BY Mahocsinh"_s);
        while (read.step())
            names << read.value(0).toString();
        for (int i = 0; i < Rows; ++i)
            s.rows << owncandidates::ListRow{.name = names.at(i % names.size()),
                                             .birth = QDate(2008, 1, 1).addDays(i % 730).toString(u"dd/MM/yyyy"_s),
                                             .male = i % 2 == 0,
                                             .changed = true};
        return s;
    }();
    return s;
}

void removeRegistrations()
{
    YearConnection.execute(u"DELETE FROM exmDangKyThi"_s);
}

void Save(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!s.error.isEmpty())
            break;
        s.codes = owncandidates::SaveList(YearConnection, u"01"_s, s.rows, DataCharset);
        state.PauseTiming();
        removeRegistrations();
        state.ResumeTiming();
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
    state.counters["rows"] = Rows;
}

void RowByRow(benchmark::State& state)
{
    Setup& s = setup();
    for (auto _ : state) {
        if (!s.error.isEmpty())
            break;
        db::Transaction t(YearConnection);
        db::Statement insert(YearConnection,
                             u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, "
                             u"Ngaysinh, Gioitinh) VALUES (?, '01', ?, ?, ?, ?)"_s);
        for (const owncandidates::ListRow& row : std::as_const(s.rows)) {
            const QVariant birth = owncandidates::BirthValue(row.birth);
            const QString code = GenerateStudentCode(YearConnection, row.name, row.male, 1, birth.toDate());
            insert.bindAll({code, row.name, owncandidates::SortKeyOf(row.name, DataCharset), birth, row.male});
            insert.execute();
            insert.reset();
        }
        t.commit();
        state.PauseTiming();
        removeRegistrations();
        state.ResumeTiming();
    }
    if (!s.error.isEmpty())
        state.SkipWithError(s.error.toUtf8().constData());
}

void Floor(benchmark::State& state)
{
    Setup& s = setup();
    if (s.codes.size() != Rows) {
        state.SkipWithError("the save ran first");
        return;
    }
    for (auto _ : state) {
        db::Transaction t(YearConnection);
        QSet<QString> held;
        for (const QString& table : {u"mDSHocsinh"_s, u"exmDangKyThi"_s}) {
            db::Statement codes(YearConnection, u"SELECT MaHocsinh FROM "_s + table);
            while (codes.step())
                held.insert(codes.value(0).toString());
        }
        db::Statement insert(YearConnection,
                             u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, "
                             u"Ngaysinh, Gioitinh) VALUES (?, '01', ?, ?, ?, ?)"_s);
        for (int i = 0; i < Rows; ++i) {
            const owncandidates::ListRow& row = s.rows.at(i);
            held.insert(s.codes.at(i));
            insert.bindAll({s.codes.at(i), row.name, owncandidates::SortKeyOf(row.name, DataCharset),
                            owncandidates::BirthValue(row.birth), row.male});
            insert.execute();
            insert.reset();
        }
        t.commit();
        state.PauseTiming();
        removeRegistrations();
        state.ResumeTiming();
    }
    state.counters["rows"] = Rows;
}

} // namespace

BENCHMARK(Save)->Unit(benchmark::kMillisecond);
BENCHMARK(RowByRow)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
