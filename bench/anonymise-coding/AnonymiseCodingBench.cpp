// Coding the bags and papers of 20,000 and of 80,000 candidates (three
// groups) in nine subjects, beside the floor of the same reads, checks and
// inserts in plain SQL.
//
// Code: for every group and subject, what the two windows do from choosing
// the subject to "Cập nhật": list the bags counted from attendance, make
// their codes and save them; list the bagged papers, make their automatic
// codes and save them (each save one transaction with its check for shared
// codes).
// Floor: the same reads, codes, checks for shared codes and inserts in plain
// SQL, one transaction per group and subject for the bags and one for the
// papers, as the windows save, each checking that nothing was written since
// its listing was read. Each read takes the group's candidates in the order
// of their pupil codes beside the subject's records of who sat, two ranges
// of two indexes in that same order, instead of looking a record up for
// each candidate.
//
// Read: the bag and paper listings alone, for every group and subject, with
// the candidates dealt to the groups in runs of pupil codes rather than in
// turn, so that each group's codes lie apart from the others' (3 and 12
// groups sharing each subject).
//
// The size as argument; the school is made once with pupils for the largest.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "anonymise/PaperBags.h"
#include "anonymise/PaperCodes.h"
#include "anonymise/SatCandidates.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    bool tried = false;
    bool opened = false;
    int candidates = 0; // of the exam made last; 0 while none is whole
    int runs = 0;       // groups dealt in runs of pupil codes; 0: three in turn
    QList<std::pair<QString, QString>> groupSubjects;
    int papers = 0;
};

School& school()
{
    static School s;
    return s;
}

void emptyCodes()
{
    YearConnection.execute(u"DELETE FROM exmPhach"_s);
    YearConnection.execute(u"DELETE FROM exmTuibaithi"_s);
}

// Deals the exam's candidates to `runs` groups in runs of pupil codes, each
// group taking the nine subjects, or with 0 back to three groups in turn.
void dealGroups(int candidates, int runs)
{
    db::Transaction t(YearConnection);
    for (int g = 4; g <= runs; ++g) {
        const QString group = QString::number(g).rightJustified(2, u'0');
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi) VALUES (?, ?, ?, 9)"_s,
                               {group, QString(u"Nhóm "_s + group), QString(QChar(char16_t(u'A' + g - 1)))});
        YearConnection.execute(
            u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient) "
            u"SELECT ?, MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient FROM exmPhanNhomMon "
            u"WHERE MaNhom = '01'"_s,
            {group});
    }
    if (runs == 0)
        YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = printf('%02d', (SBDIndex - 1) % 3 + 1)"_s);
    else
        YearConnection.execute(u"UPDATE exmDangKyThi SET MaNhom = printf('%02d', (SBDIndex - 1) * ? / ? + 1)"_s,
                               {runs, candidates});
    const QString kept = QString::number(std::max(runs, 3)).rightJustified(2, u'0');
    YearConnection.execute(u"DELETE FROM exmPhanNhomMon WHERE MaNhom > ?"_s, {kept});
    YearConnection.execute(u"DELETE FROM exmDSnhom WHERE MaNhom > ?"_s, {kept});
    t.commit();
}

// The school opened once, the exam of `candidates` made in it (its codes
// and bags emptied) unless it is the one made last, its candidates dealt to
// the groups as `runs` says (dealGroups).
bool useExam(int candidates, int runs = 0)
{
    School& s = school();
    if (!s.tried) {
        s.tried = true;
        s.opened = benchsupport::OpenPrintingBenchSchool(s.dir, s.messages, benchsupport::LargeExam,
                                                         TESSARIN_SYSTEM_DB_PATH);
    }
    if (!s.opened)
        return false;
    if (s.candidates == candidates && s.runs == runs)
        return true;
    if (s.candidates != candidates) {
        s.candidates = 0;
        s.runs = 0;
        benchsupport::EmptyBenchExam(YearConnection);
        benchsupport::FillBenchExam(YearConnection, 3, candidates);
        s.papers = YearConnection.scalar(u"SELECT count(*) FROM exmPhach"_s).toInt();
        emptyCodes();
        if (s.papers != candidates * 9)
            return false;
    }
    s.candidates = 0;
    if (s.runs != runs)
        dealGroups(candidates, runs);
    s.runs = runs;
    s.groupSubjects.clear();
    db::Statement gs(YearConnection, u"SELECT MaNhom, MaMon FROM exmPhanNhomMon ORDER BY MaNhom, MaMon"_s);
    while (gs.step())
        s.groupSubjects.append({gs.value(0).toString(), gs.value(1).toString()});
    if (s.groupSubjects.size() != 9 * std::max(runs, 3))
        return false;
    s.candidates = candidates;
    return true;
}

// Steps `candidates` (the pupil code's bytes first, in the codes' order)
// beside `sat` (the subject's records of who sat, the same) and calls `take`
// for each candidate who sat. Codes compare as the indexes order them
// (SQLite's NOCASE, the program's own function of it).
template<typename Take>
void besideRecords(db::Statement& candidates, db::Statement& sat, Take take)
{
    bool haveRecord = sat.step();
    QByteArray record = haveRecord ? sat.value(0).toByteArray() : QByteArray();
    while (candidates.step()) {
        const QByteArray pupil = candidates.value(0).toByteArray();
        int order = -1;
        while (haveRecord && (order = satcandidates::CompareNoCase(record, pupil)) < 0) {
            haveRecord = sat.step();
            if (haveRecord)
                record = sat.value(0).toByteArray();
        }
        if (haveRecord && order == 0)
            take(pupil);
    }
}

// For every group and subject, in two transactions as the windows save: the
// bags counted from attendance by room, their codes made, checked against
// each other and the subject's other bags and inserted; the papers of those
// who sat in a bagged room sorted by room and seat, their automatic codes
// checked against each other and the codes the group's other papers of the
// subject hold (the candidates who sat, trimmed and case-blind) and
// inserted. Both reads walk the group's candidates beside the subject's
// records of who sat.
void Floor(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const auto key = [](const QString& code) { return code.trimmed().toUpper(); };
    for (auto _ : state) {
        state.PauseTiming();
        emptyCodes();
        state.ResumeTiming();
        db::Statement bag(YearConnection,
                          u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                          u"VALUES (?, ?, ?, ?, ?)"_s);
        db::Statement paper(YearConnection, u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?)"_s);
        db::Statement sat(YearConnection,
                          u"SELECT CAST(MaHocSinh AS BLOB) FROM exmChitietThi WHERE MaMon = ? AND DaThi <> 0 "
                          u"ORDER BY MaHocSinh"_s);
        db::Statement rooms(YearConnection,
                            u"SELECT CAST(MaHocSinh AS BLOB), PhongThi FROM exmDangKyThi "
                            u"WHERE MaNhom = ? AND +PhongThi <> 0 ORDER BY MaHocSinh"_s);
        db::Statement candidates(YearConnection,
                                 u"SELECT CAST(k.MaHocSinh AS BLOB), k.PhongThi, k.SttPhongThi, k.SBD, p.Phach, "
                                 u"k.PhongThi IN (SELECT PhongThi FROM exmTuibaithi WHERE MaNhom = ?1 AND MaMon = ?2) "
                                 u"FROM exmDangKyThi k LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh "
                                 u"AND p.MaMon = ?2 WHERE k.MaNhom = ?1 ORDER BY k.MaHocSinh"_s);
        for (const auto& [group, subject] : std::as_const(school().groupSubjects)) {
            const QString symbol
                = YearConnection.scalar(u"SELECT GP FROM exmDSnhom WHERE MaNhom = ?"_s, {group}).toString();
            {
                QMap<qint64, qint64> counts;
                sat.reset();
                sat.bind(1, subject);
                rooms.reset();
                rooms.bind(1, group);
                besideRecords(rooms, sat, [&](const QByteArray&) { ++counts[rooms.value(1).toLongLong()]; });
                const QStringList codes = *paperbags::BagCodes(symbol, subject, int(counts.size()),
                                                               {.fixedWidth = true, .typedLength = {}});
                db::Transaction t(YearConnection);
                QSet<QString> others;
                db::Statement read(YearConnection,
                                   u"SELECT Tuibaithi FROM exmTuibaithi WHERE MaMon = ? AND MaNhom <> ?"_s);
                read.bindAll({subject, group});
                while (read.step())
                    others.insert(key(read.value(0).toString()));
                qsizetype i = 0;
                for (auto it = counts.cbegin(); it != counts.cend(); ++it, ++i) {
                    const QString k = key(codes.at(i));
                    if (others.contains(k))
                        state.SkipWithError("a bag code is shared");
                    others.insert(k);
                    bag.bindAll({group, subject, it.key(), codes.at(i), it.value()});
                    bag.execute();
                    bag.reset();
                }
                t.commit();
            }
            // The papers listed once, with the codes the group's others who
            // sat hold; written under the lock while nothing has changed.
            const db::ChangeStamp listedAt = db::changeStamp(YearConnection);
            struct Listed
            {
                qint64 room, seat;
                QString number;
                QByteArray pupil;
            };
            std::vector<Listed> listed;
            QSet<QString> others;
            sat.reset();
            sat.bind(1, subject);
            candidates.reset();
            candidates.bindAll({group, subject});
            besideRecords(candidates, sat, [&](const QByteArray& pupil) {
                if (candidates.value(5).toInt() == 1)
                    listed.push_back({candidates.value(1).toLongLong(), candidates.value(2).toLongLong(),
                                      candidates.value(3).toString(), pupil});
                else if (!candidates.value(4).isNull())
                    others.insert(key(candidates.value(4).toString()));
            });
            std::sort(listed.begin(), listed.end(), [&](const Listed& a, const Listed& b) {
                if (a.room != b.room)
                    return a.room < b.room;
                if (a.seat != b.seat)
                    return a.seat < b.seat;
                if (const int r = a.number.compare(b.number, Qt::CaseInsensitive))
                    return r < 0;
                return satcandidates::CompareNoCase(a.pupil, b.pupil) < 0;
            });
            const QStringList codes = papercodes::AutomaticCodes(int(listed.size()));
            db::Transaction t(YearConnection);
            if (db::changeStamp(YearConnection) != listedAt)
                state.SkipWithError("the papers changed");
            for (size_t i = 0; i < listed.size(); ++i) {
                const QString k = key(codes.at(qsizetype(i)));
                if (others.contains(k))
                    state.SkipWithError("a paper code is shared");
                others.insert(k);
                paper.bindAll({QString::fromUtf8(listed[i].pupil), subject, codes.at(qsizetype(i))});
                paper.execute();
                paper.reset();
            }
            t.commit();
        }
    }
    state.counters["papers"] = double(school().papers);
}

// For every group and subject, the bags counted from attendance (none is
// stored) and the papers listed, nothing saved.
void Read(benchmark::State& state)
{
    if (!useExam(int(state.range(0)), int(state.range(1)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        qint64 counted = 0;
        for (const auto& [group, subject] : std::as_const(school().groupSubjects)) {
            for (const paperbags::Bag& bag : paperbags::ListBags(YearConnection, group, subject).bags)
                counted += bag.papers;
            benchmark::DoNotOptimize(papercodes::ListSubjectPapers(YearConnection, group, subject));
        }
        if (counted != school().papers)
            state.SkipWithError("the bags do not hold every paper");
    }
    state.counters["papers"] = double(school().papers);
}

void Code(benchmark::State& state)
{
    if (!useExam(int(state.range(0)))) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        emptyCodes();
        state.ResumeTiming();
        for (const auto& [group, subject] : std::as_const(school().groupSubjects)) {
            paperbags::Listing bags = paperbags::ListBags(YearConnection, group, subject);
            const QString symbol = *paperbags::GroupSymbol(YearConnection, group);
            const QStringList bagCodes
                = *paperbags::BagCodes(symbol, subject, int(bags.bags.size()), {.fixedWidth = true, .typedLength = {}});
            for (qsizetype i = 0; i < bags.bags.size(); ++i)
                bags.bags[i].code = bagCodes.at(i);
            if (!paperbags::SaveBags(YearConnection, group, subject, bags.bags, bags.isNew, bags.readAt).isEmpty())
                state.SkipWithError("bag codes refused");

            const papercodes::SubjectPapers papers = papercodes::ListSubjectPapers(YearConnection, group, subject);

            QStringList pupils;
            pupils.reserve(papers.papers.size());
            for (const papercodes::Paper& p : papers.papers)
                pupils.append(p.pupilCode);
            if (!papercodes::SaveCodes(YearConnection, group, subject, pupils,
                                       papercodes::AutomaticCodes(int(papers.papers.size())), &papers)
                     .isEmpty())
                state.SkipWithError("paper codes refused");
        }
    }
    state.counters["papers"] = double(school().papers);
}

} // namespace

int main(int argc, char** argv)
{
    // Size by size, the floor beside the program, so that each exam is made once.
    for (const int candidates : {benchsupport::MediumExam, benchsupport::LargeExam}) {
        benchmark::RegisterBenchmark("Floor", Floor)
            ->ArgName("candidates")
            ->Arg(candidates)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("Code", Code)
            ->ArgName("candidates")
            ->Arg(candidates)
            ->Unit(benchmark::kMillisecond);
    }
    // Dealt in runs last, so that the exams above are made once.
    benchmark::RegisterBenchmark("Read", Read)
        ->ArgNames({"candidates", "groups"})
        ->Args({benchsupport::MediumExam, 3})
        ->Args({benchsupport::MediumExam, 12})
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    school().messages.reset();
    return 0;
}
