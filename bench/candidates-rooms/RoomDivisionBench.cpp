// Dividing 20,000 candidates of one group into 800 rooms of 25 and storing
// rooms, seats and the room count, beside the floor: the group read in number
// order, then the same updates in one prepared-statement loop in one
// transaction.
//
// Divide: read the group in number order, divide, fit the ranges and store
// (what the window does from choosing the group to "Cập nhật").
// Store: the storing alone, the candidates already read.
// Floor: the group's codes read in number order, then one UPDATE per
// candidate and one of the group, in one transaction.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "candidates/RoomDivision.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000
constexpr int RoomSize = 25;                         // 800 rooms

// The candidates' codes in number order.
QStringList& codes()
{
    static QStringList c;
    return c;
}

bool setUpSchool()
{
    static benchsupport::BenchExamOnce exam;
    return benchsupport::OpenBenchExamOnce(exam, 1, Candidates, TESSARIN_SYSTEM_DB_PATH, [] {
        // One group of every candidate.
        YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01'"_s);
        for (const rooms::Candidate& c : rooms::ReadCandidatesInNumberOrder(YearConnection, u"01"_s))
            codes() << c.code;
        return codes().size() == Candidates;
    });
}

QList<rooms::RoomRange> division()
{
    const rooms::Division d = rooms::DivideCandidates(Candidates, rooms::DivideBy::RoomSize, QString::number(RoomSize));
    return rooms::FitRoomRanges(rooms::RangesOfCounts(d.counts), Candidates);
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        QStringList codes;
        db::Statement read(YearConnection,
                           u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ? ORDER BY SBDIndex, MaHocSinh"_s);
        read.bindAll({u"01"_s});
        while (read.step())
            codes << read.value(0).toString();
        db::Transaction t(YearConnection);
        db::Statement write(YearConnection,
                            u"UPDATE exmDangKyThi SET PhongThi = ?, SttPhongThi = ? WHERE MaHocSinh = ?"_s);
        for (int i = 0; i < codes.size(); ++i) {
            write.bind(1, i / RoomSize + 1);
            write.bind(2, i % RoomSize + 1);
            write.bind(3, codes.at(i));
            write.execute();
            write.reset();
        }
        YearConnection.execute(u"UPDATE exmDSnhom SET SLPhongthi = ? WHERE MaNhom = ?"_s,
                               {Candidates / RoomSize, u"01"_s});
        t.commit();
    }
    state.counters["candidates"] = Candidates;
}

void Store(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const QList<rooms::RoomRange> ranges = division();
    for (auto _ : state)
        rooms::StoreRooms(YearConnection, u"01"_s, codes(), ranges);
    state.counters["rooms"] = double(ranges.size());
}

void Divide(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        QStringList codes;
        for (const rooms::Candidate& c : rooms::ReadCandidatesInNumberOrder(YearConnection, u"01"_s))
            codes << c.code;
        const QList<rooms::RoomRange> ranges = division();
        rooms::StoreRooms(YearConnection, u"01"_s, codes, ranges);
    }
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Store)->Unit(benchmark::kMillisecond);
BENCHMARK(Divide)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
