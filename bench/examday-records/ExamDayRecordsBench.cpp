// Saving the exam-day records of 800 rooms of 25 (20,000 candidates) for one
// subject, room by room as the records window saves them, beside the floor:
// the same inserts in one prepared-statement loop, one transaction a room.
//
// Save: the first save of every room (no record of the subject yet): each
// room's entries written in one transaction, a record created for each
// candidate. Resave: the same once the records exist, every record changed:
// the grid alternates between two versions (sheets 2 and 3 for a candidate
// who sat, a note and none for one who did not), so each save writes every
// record. LoadAndSave: each room read with its records as the window shows
// it, then saved. Floor: one INSERT a candidate, prepared once a room, one
// transaction a room. FloorOneTransaction: the same inserts in a single
// transaction, for comparison. FloorResave: one UPDATE a candidate of the
// changed values, prepared once a room, one transaction a room.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "data/SchoolData.h"
#include "examday/ExamDayRecords.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000
constexpr int RoomSize = 25;                         // 800 rooms
const QString Subject = u"TO"_s;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QList<qint64> rooms;
    QList<QList<examday::RecordEntry>> entries; // a room's grid as the save reads it
    QList<QList<examday::RecordEntry>> changed; // the same grid with every record changed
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
    if (!benchsupport::OpenBenchExam(s.dir, s.messages, 1, Candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    // One group, rooms of 25 in number order.
    YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = '01', PhongThi = (SBDIndex - 1) / ? + 1"_s, {RoomSize});
    s.rooms = examday::LoadRooms(YearConnection, u"01"_s);
    int n = 0;
    for (qint64 room : std::as_const(s.rooms)) {
        QList<examday::RecordEntry> entries;
        QList<examday::RecordEntry> changed;
        for (const examday::CandidateRecord& c : examday::LoadRoomRecords(YearConnection, u"01"_s, Subject, room)) {
            const bool sat = ++n % 10 != 0;
            entries.append({c.pupilCode, sat, sat ? examday::LevelText(n % 7 == 0 ? 1 : 0) : QString(),
                            sat ? u"2"_s : QString(), n % 50 == 0 ? u"Ghi chú"_s : QString()});
            examday::RecordEntry other = entries.last();
            if (sat)
                other.sheets = u"3"_s;
            else
                other.notes = other.notes.isEmpty() ? u"Vắng"_s : QString();
            changed.append(other);
        }
        s.entries.append(entries);
        s.changed.append(changed);
    }
    s.ok = s.rooms.size() == Candidates / RoomSize && n == Candidates;
    return s.ok;
}

void clearSubject()
{
    YearConnection.execute(u"DELETE FROM exmChitietThi WHERE MaMon = ?"_s, {Subject});
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const bool oneTransaction = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        clearSubject();
        state.ResumeTiming();
        std::unique_ptr<db::Transaction> all;
        if (oneTransaction)
            all = std::make_unique<db::Transaction>(YearConnection);
        for (const QList<examday::RecordEntry>& room : std::as_const(school().entries)) {
            std::unique_ptr<db::Transaction> t;
            if (!oneTransaction)
                t = std::make_unique<db::Transaction>(YearConnection);
            db::Statement insert(YearConnection,
                                 u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, SoToThi, Notes, "
                                 u"KyLuat) VALUES (?, ?, ?, ?, ?, ?)"_s);
            for (const examday::RecordEntry& e : room) {
                insert.bind(1, Subject);
                insert.bind(2, e.pupilCode);
                insert.bind(3, e.sat ? -1 : 0);
                insert.bind(4, e.sheets.toInt());
                insert.bind(5, e.notes.isEmpty() ? QVariant() : QVariant(e.notes));
                insert.bind(6, e.sat ? QVariant(examday::LevelOfText(e.level)) : QVariant());
                insert.execute();
                insert.reset();
            }
            if (t)
                t->commit();
        }
        if (all)
            all->commit();
    }
    state.counters["candidates"] = Candidates;
}

// The grid of each room of the given version (0: as first saved, 1: changed).
const QList<QList<examday::RecordEntry>>& version(int which)
{
    return which == 0 ? school().entries : school().changed;
}

void FloorResave(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    clearSubject();
    for (const QList<examday::RecordEntry>& room : std::as_const(school().entries))
        examday::SaveRecords(YearConnection, Subject, room, DataCharset);
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        for (const QList<examday::RecordEntry>& room : version(which)) {
            db::Transaction t(YearConnection);
            db::Statement update(YearConnection,
                                 u"UPDATE exmChitietThi SET DaThi = ?, SoToThi = ?, Notes = ?, KyLuat = ? "
                                 u"WHERE MaMon = ? AND MaHocSinh = ?"_s);
            for (const examday::RecordEntry& e : room) {
                update.bind(1, e.sat ? -1 : 0);
                update.bind(2, e.sheets.toInt());
                update.bind(3, e.notes.isEmpty() ? QVariant() : QVariant(e.notes));
                update.bind(4, e.sat ? QVariant(examday::LevelOfText(e.level)) : QVariant());
                update.bind(5, Subject);
                update.bind(6, e.pupilCode);
                if (update.execute() != 1)
                    state.SkipWithError("a record was not found");
                update.reset();
            }
            t.commit();
        }
    }
    state.counters["candidates"] = Candidates;
}

void Save(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const bool existing = state.range(0) != 0;
    if (existing) {
        clearSubject();
        for (const QList<examday::RecordEntry>& room : std::as_const(school().entries))
            examday::SaveRecords(YearConnection, Subject, room, DataCharset);
    }
    int which = 0;
    for (auto _ : state) {
        if (!existing) {
            state.PauseTiming();
            clearSubject();
            state.ResumeTiming();
        } else {
            which = 1 - which; // every record differs from the stored one
        }
        for (const QList<examday::RecordEntry>& room : version(which))
            if (examday::SaveRecords(YearConnection, Subject, room, DataCharset) != examday::SaveResult::Saved)
                state.SkipWithError("a room was refused");
    }
    state.counters["rooms"] = double(school().rooms.size());
}

void LoadAndSave(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        clearSubject();
        state.ResumeTiming();
        for (qint64 room : std::as_const(school().rooms)) {
            QList<examday::RecordEntry> entries;
            for (const examday::CandidateRecord& c : examday::LoadRoomRecords(YearConnection, u"01"_s, Subject, room))
                entries.append({c.pupilCode, true, examday::LevelText(0), u"1"_s, QString()});
            examday::SaveRecords(YearConnection, Subject, entries, DataCharset);
        }
    }
}

} // namespace

BENCHMARK(Floor)->Arg(0)->ArgName("oneTransaction")->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(0)->ArgName("existing")->Unit(benchmark::kMillisecond);
BENCHMARK(Save)->Arg(1)->ArgName("existing")->Unit(benchmark::kMillisecond);
BENCHMARK(FloorResave)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor)->Arg(1)->ArgName("oneTransaction")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return benchsupport::RunWidgetBenchmarks(argc, argv);
}
