// One room's work at three sizes of exam: loading a room and saving it, as
// mark entry, the exam-day records, the per-room list and the seat moves do,
// each beside its floor (the same reads and writes in plain SQL: one query
// for the room, one prepared statement for its rows, one transaction with its
// commit). Each iteration takes the next room of group 01 (rooms of 24 spread
// over the whole exam) and changes every value it saves, so each save writes.
//
// The exam: 5,000, 20,000 or 80,000 candidates (the benchmark's argument) in
// three groups, nine subjects each, with exam-day records, marks and codes
// (benchsupport::FillBenchExam). The time of one room should not grow with
// the exam.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "../support/StatementRuns.h"
#include "candidates/CandidateMoves.h"
#include "candidates/RoomCandidates.h"
#include "data/SchoolData.h"
#include "examday/ExamDayRecords.h"
#include "marks/MarkEntry.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <ranges>

using namespace Qt::StringLiterals;

namespace {

const QString Group = u"01"_s;
const QString Subject = u"TO"_s;

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QList<qint64> rooms; // of group 01
    int candidates = 0;  // of the exam in the working tables
    bool ok = false;
};

School& school()
{
    static School s;
    return s;
}

// The working tables hold an exam of `candidates` candidates (the school has
// as many pupils as the largest exam has candidates).
bool useExam(int candidates)
{
    School& s = school();
    if (!s.ok) {
        if (!benchsupport::OpenPrintingBenchSchool(s.dir, s.messages, benchsupport::LargeExam, TESSARIN_SYSTEM_DB_PATH))
            return false;
        s.ok = true;
    }
    if (s.candidates == candidates)
        return true;
    s.candidates = 0;
    benchsupport::EmptyBenchExam(YearConnection);
    benchsupport::FillBenchExam(YearConnection, 4, candidates);
    s.rooms = roomcandidates::LoadRooms(YearConnection, Group);
    if (s.rooms.size() < 2)
        return false;
    s.candidates = candidates;
    return true;
}

// The rooms taken in turn, spread over the exam.
class RoomCycle
{
public:
    explicit RoomCycle(const QList<qint64>& rooms)
        : m_rooms(rooms)
    {
    }
    qint64 next()
    {
        m_at = (m_at + 37) % m_rooms.size();
        return m_rooms.at(m_at);
    }
    qint64 after(qint64 room) const
    {
        const qsizetype i = m_rooms.indexOf(room);
        return m_rooms.at((i + 1) % m_rooms.size());
    }

private:
    const QList<qint64>& m_rooms;
    qsizetype m_at = 0;
};

// The mark a save writes in place of the stored one: always another.
double changedMark(std::optional<double> stored)
{
    return !stored || *stored >= 10 ? 0.25 : *stored + 0.25;
}

template<typename Work>
void perRoom(benchmark::State& state, Work work)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    RoomCycle rooms(school().rooms);
    for (auto _ : state)
        work(rooms.next());
    state.counters["rooms"] = double(school().rooms.size());
}

// Mark entry: the room's candidates with their marks, then every mark
// changed and saved.
void MarkEntryRoom(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        markentry::MarkChanges changes;
        for (const markentry::Candidate& c :
             markentry::LoadRoom(YearConnection, Group, Subject, room, markentry::EntryBy::Number)) {
            changes.setStored(c.pupilCode, c.mark);
            changes.set(c.pupilCode, changedMark(c.mark));
        }
        markentry::SaveMarks(YearConnection, markentry::Subject{Subject, {}, true}, changes, LetterGradeSet());
    });
}

void MarkEntryFloor(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        db::Statement read(YearConnection,
                           u"SELECT k.MaHocSinh, k.SttPhongThi, k.SBD, c.DaThi, d.MarkValue FROM exmDangKyThi k "
                           u"JOIN exmChitietThi c ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = ?1 "
                           u"LEFT JOIN exmDiem d ON d.MaHocSinh = k.MaHocSinh AND d.MaMon = ?1 "
                           u"WHERE k.MaNhom = ?2 AND k.PhongThi = ?3 ORDER BY k.SttPhongThi, k.MaHocSinh"_s);
        read.bindAll({Subject, Group, room});
        QList<QPair<QString, double>> marks;
        while (read.step())
            marks.append(
                {read.value(0).toString(),
                 changedMark(read.value(4).isNull() ? std::nullopt : std::optional(read.value(4).toDouble()))});
        db::Transaction transaction(YearConnection);
        db::Statement write(YearConnection, u"UPDATE exmDiem SET MarkValue = ? WHERE MaHocSinh = ? AND MaMon = ?"_s);
        benchsupport::ExecuteEach(write, marks, [](const auto& m) { return db::Params{m.second, m.first, Subject}; });
        transaction.commit();
    });
}

// Exam-day records: the room's candidates with their records, then every
// record saved with a changed sheet count.
void ExamDayRoom(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        QList<examday::RecordEntry> entries;
        for (const examday::CandidateRecord& c : examday::LoadRoomRecords(YearConnection, Group, Subject, room))
            entries.append(
                {c.pupilCode, true, examday::LevelText(0), QString::number(c.sheets.toInt() % 5 + 1), QString()});
        examday::SaveRecords(YearConnection, Subject, entries, 0);
    });
}

void ExamDayFloor(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        db::Statement read(YearConnection,
                           u"SELECT k.MaHocSinh, k.Hoten, k.Ngaysinh, k.Gioitinh, k.SBD, c.DaThi, c.KyLuat, "
                           u"c.SoToThi, c.Notes FROM exmDangKyThi k LEFT JOIN exmChitietThi c "
                           u"ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = ? WHERE k.MaNhom = ? AND k.PhongThi = ? "
                           u"ORDER BY k.SBDIndex, k.SBD, k.MaHocSinh"_s);
        read.bindAll({Subject, Group, room});
        QList<QPair<QString, int>> sheets;
        while (read.step())
            sheets.append({read.value(0).toString(), read.value(7).toInt() % 5 + 1});
        db::Transaction transaction(YearConnection);
        db::Statement write(YearConnection,
                            u"UPDATE exmChitietThi SET DaThi = -1, SoToThi = ?, Notes = NULL, "
                            u"KyLuat = 0 WHERE MaMon = ? AND MaHocSinh = ?"_s);
        benchsupport::ExecuteEach(write, sheets, [](const auto& s) { return db::Params{s.second, Subject, s.first}; });
        transaction.commit();
    });
}

// The per-room list: the room's candidates in seat order, then the seats
// saved in the reverse order.
void RoomListRoom(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        QStringList codes;
        for (const roomcandidates::Candidate& c : roomcandidates::LoadRoom(YearConnection, Group, room))
            codes.prepend(c.pupilCode);
        roomcandidates::SaveSeatOrder(YearConnection, codes);
    });
}

void RoomListFloor(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        db::Statement read(
            YearConnection,
            u"SELECT MaHocSinh, Hoten, NgaySinh, Gioitinh, SBD, SttPhongThi, SBDIndex, HotenIndex "
            u"FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi = ? ORDER BY SttPhongThi, SBD, MaHocSinh"_s);
        read.bindAll({Group, room});
        QStringList codes;
        while (read.step())
            codes.prepend(read.value(0).toString());
        db::Transaction transaction(YearConnection);
        db::Statement write(YearConnection, u"UPDATE exmDangKyThi SET SttPhongThi = ? WHERE MaHocSinh = ?"_s);
        qint64 seat = 0;
        benchsupport::ExecuteEach(write, codes, [&seat](const QString& code) { return db::Params{++seat, code}; });
        transaction.commit();
    });
}

// A seat move: the room's candidates read, the first one moved to the next
// room (after its last seat) and the room renumbered. The rooms keep their
// sizes on the whole as every room gives one and takes one in turn.
void SeatMoveRoom(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        const QList<roomcandidates::Candidate> candidates = roomcandidates::LoadRoom(YearConnection, Group, room);
        if (!candidates.isEmpty())
            candidatemoves::MoveToRoom(YearConnection, Group, room, RoomCycle(school().rooms).after(room),
                                       {candidates.first().pupilCode});
    });
}

void SeatMoveFloor(benchmark::State& state)
{
    perRoom(state, [](qint64 room) {
        const qint64 target = RoomCycle(school().rooms).after(room);
        db::Statement read(YearConnection,
                           u"SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi = ? "
                           u"ORDER BY SttPhongThi, SBD, MaHocSinh"_s);
        read.bindAll({Group, room});
        QStringList codes;
        while (read.step())
            codes << read.value(0).toString();
        if (codes.isEmpty())
            return;
        db::Transaction transaction(YearConnection);
        const qint64 seat
            = YearConnection
                  .scalar(u"SELECT MAX(SttPhongThi) FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi = ?"_s,
                          {Group, target})
                  .toLongLong()
            + 1;
        YearConnection.execute(u"UPDATE exmDangKyThi SET PhongThi = ?, SttPhongThi = ? WHERE MaNhom = ? AND "
                               u"PhongThi = ? AND MaHocSinh = ?"_s,
                               {target, seat, Group, room, codes.first()});
        db::Statement renumber(YearConnection, u"UPDATE exmDangKyThi SET SttPhongThi = ? WHERE MaHocSinh = ?"_s);
        qint64 left = 0; // the others move up a seat
        benchsupport::ExecuteEach(renumber, std::ranges::subrange(codes.cbegin() + 1, codes.cend()),
                                  [&left](const QString& code) {
                                      return db::Params{++left, code};
                                  });
        transaction.commit();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Registered size by size, so that each exam is made once.
    struct Entry
    {
        const char* name;
        void (*run)(benchmark::State&);
    };
    const Entry entries[] = {
        {"MarkEntryFloor", MarkEntryFloor}, {"MarkEntryRoom", MarkEntryRoom}, {"ExamDayFloor", ExamDayFloor},
        {"ExamDayRoom", ExamDayRoom},       {"RoomListFloor", RoomListFloor}, {"RoomListRoom", RoomListRoom},
        {"SeatMoveFloor", SeatMoveFloor},   {"SeatMoveRoom", SeatMoveRoom},
    };
    for (const int candidates : {benchsupport::SmallExam, benchsupport::MediumExam, benchsupport::LargeExam}) {
        for (const Entry& e : entries)
            benchmark::RegisterBenchmark(e.name, e.run)
                ->ArgName("candidates")
                ->Arg(candidates)
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    CloseAllConnections();
    return 0;
}
