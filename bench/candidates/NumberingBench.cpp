// Numbering one exam group of 20,000 candidates (pupils of the school), beside
// its floor: the group read in the sort's order by SQL, the numbers checked
// against those other groups keep, and the same 20,000 updates of SBD and
// SBDIndex through one prepared statement in one transaction.
//
// Store: what the store button does once the numbers are previewed (the
// check that no other registration keeps one of the numbers, then the
// updates in one transaction). Numbering: the whole path of the window (the
// group's candidates read with their names from the pupil list, ordered by
// the sort dialog's default keys, numbered and stored). The symbol alternates
// between iterations, so that every iteration writes new numbers.
#include "../support/BenchSchool.h"
#include "candidates/CandidateNumbers.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "sample-school/SampleSchool.h"

#include "platform/msgbox/ScriptedMessageHost.h"

#include <QApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using namespace candidatenumbers;

namespace {

constexpr int Candidates = 20000;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QStringList pupils; // in numbering order
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

bool setUpSchool()
{
    School& s = school();
    if (s.ok)
        return true;
    if (!benchsupport::OpenPrintingBenchSchool(s.dir, s.messages, Candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    db::Transaction transaction(YearConnection);
    YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDataType, SBDPrefix) "
                           u"VALUES ('KT01', 'HK1', 0, 'K')"_s);
    YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP) VALUES ('01', 'Khối 10', 'A')"_s);
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Gioitinh) "
                           u"SELECT Mahocsinh, '01', Hoten, HotenIndex, 0 FROM mDSHocsinh LIMIT ?"_s,
                           {Candidates});
    transaction.commit();
    for (const Candidate& c : LoadCandidates(YearConnection, u"01"_s, 0))
        s.pupils.append(c.pupilCode);
    s.ok = s.pupils.size() == Candidates;
    return s.ok;
}

QStringList numbersOf(qint64 iteration)
{
    const NumberFormat format;
    return NumberList(Candidates, 5, format, iteration % 2 ? u"A"_s : u"B"_s, u"K"_s);
}

// The floor of the whole path: the group's candidates read in the sort's
// order by SQL, the numbers checked against those the other registrations
// keep, and the updates.
void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList numbers = numbersOf(++iteration);
        state.ResumeTiming();
        QStringList pupils;
        db::Statement read(YearConnection,
                           u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ? "
                           u"ORDER BY HotenIndex, Ngaysinh, Gioitinh DESC"_s);
        read.bindAll({u"01"_s});
        while (read.step())
            pupils << read.value(0).toString();
        QSet<QString> kept;
        db::Statement others(YearConnection, u"SELECT SBD FROM exmDangKyThi WHERE MaNhom <> ? AND SBD <> ''"_s);
        others.bindAll({u"01"_s});
        while (others.step())
            kept.insert(others.value(0).toString().toUpper());
        for (const QString& number : numbers)
            if (kept.contains(number.toUpper()))
                state.SkipWithError("a number is kept by another group");
        db::Transaction transaction(YearConnection);
        db::Statement update(YearConnection,
                             u"UPDATE exmDangKyThi SET SBD = ?, SBDIndex = ? WHERE MaHocSinh = ? AND MaNhom = ?"_s);
        for (int j = 0; j < pupils.size(); ++j) {
            update.bind(1, numbers.at(j));
            update.bind(2, qint64(j + 1));
            update.bind(3, pupils.at(j));
            update.bind(4, u"01"_s);
            update.execute();
            update.reset();
        }
        transaction.commit();
    }
    state.counters["candidates"] = Candidates;
}

void Store(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 iteration = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QStringList numbers = numbersOf(++iteration);
        state.ResumeTiming();
        if (StoreNumbers(YearConnection, u"01"_s, school().pupils, numbers).rowsWritten != Candidates) {
            state.SkipWithError("not every number was stored");
            break;
        }
    }
    state.counters["candidates"] = Candidates;
}

void Numbering(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    qint64 iteration = 0;
    for (auto _ : state) {
        QList<Candidate> list = LoadCandidates(YearConnection, u"01"_s, 0);
        SortCandidates(list, ParseSortText(u"hotenindex , ngaysinh , gioitinh DESC "_s));
        const QString symbol = ++iteration % 2 ? u"A"_s : u"B"_s;
        const int width = EffectiveWidth(true, u"5"_s, symbol, u"K"_s, list.size());
        const QStringList numbers = NumberList(list.size(), width, NumberFormat{}, symbol, u"K"_s);
        QStringList pupils;
        pupils.reserve(list.size());
        for (const Candidate& c : std::as_const(list))
            pupils.append(c.pupilCode);
        if (StoreNumbers(YearConnection, u"01"_s, pupils, numbers).rowsWritten != Candidates) {
            state.SkipWithError("not every number was stored");
            break;
        }
    }
    state.counters["candidates"] = Candidates;
}

} // namespace

int main(int argc, char** argv)
{
    // The data layer's messages go through the message host, which needs the GUI.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("Floor", Floor)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("Store", Store)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::RegisterBenchmark("Numbering", Numbering)->Unit(benchmark::kMillisecond)->MinTime(2.0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    YearConnection.close();
    SystemConnection.close();
    return 0;
}
