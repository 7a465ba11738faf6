// Coding the bags and papers of 20,000 candidates (three groups) in nine
// subjects, beside the floor: the same inserts in one prepared-statement
// loop in one transaction.
//
// Code: for every group and subject, what the two windows do from choosing
// the subject to "Cập nhật": list the bags counted from attendance, make
// their codes and save them; list the bagged papers, make their automatic
// codes and save them (each save one transaction with its check for shared
// codes).
// Floor: one INSERT per bag and per paper, the rows known beforehand, in the
// order the windows write them. FloorBySubject: the same, one transaction
// per group and subject for the bags and one for the papers, as the saves
// of the windows are.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "anonymise/PaperBags.h"
#include "anonymise/PaperCodes.h"
#include "data/SchoolData.h"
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

struct Row
{
    QVariant a, b, c, d, e;
};

struct School
{
    QTemporaryDir dir;
    std::unique_ptr<ScriptedMessageScope> messages;
    QList<std::pair<QString, QString>> groupSubjects;
    QList<Row> bags;               // MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi
    QList<Row> papers;             // MaHocSinh, MaMon, Phach
    QList<qsizetype> bagSubject;   // the index in groupSubjects of each bag
    QList<qsizetype> paperSubject; // and of each paper
    bool ok = false;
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

bool setUpSchool()
{
    School& s = school();
    if (s.ok)
        return true;
    if (!benchsupport::OpenBenchExam(s.dir, s.messages, 3, Candidates, TESSARIN_SYSTEM_DB_PATH))
        return false;
    // The rows the floor writes: those the program writes, read once, in the
    // order it writes them (group by group, subject by subject, room by room).
    db::Statement gs(YearConnection, u"SELECT MaNhom, MaMon FROM exmPhanNhomMon ORDER BY MaNhom, MaMon"_s);
    while (gs.step())
        s.groupSubjects.append({gs.value(0).toString(), gs.value(1).toString()});
    const auto subjectIndex = [&s](const QVariant& group, const QVariant& subject) {
        return s.groupSubjects.indexOf(std::pair{group.toString(), subject.toString()});
    };
    db::Statement bags(YearConnection, u"SELECT * FROM exmTuibaithi ORDER BY MaNhom, MaMon, PhongThi"_s);
    while (bags.step()) {
        s.bags.append({bags.value(0), bags.value(1), bags.value(2), bags.value(3), bags.value(4)});
        s.bagSubject.append(subjectIndex(bags.value(0), bags.value(1)));
    }
    db::Statement papers(YearConnection,
                         u"SELECT p.MaHocSinh, p.MaMon, p.Phach, k.MaNhom FROM exmPhach p "
                         u"JOIN exmDangKyThi k ON k.MaHocSinh = p.MaHocSinh "
                         u"ORDER BY k.MaNhom, p.MaMon, k.PhongThi, k.SttPhongThi"_s);
    while (papers.step()) {
        s.papers.append({papers.value(0), papers.value(1), papers.value(2), {}, {}});
        s.paperSubject.append(subjectIndex(papers.value(3), papers.value(1)));
    }
    emptyCodes();
    s.ok = s.groupSubjects.size() == 27 && s.papers.size() == Candidates * 9;
    return s.ok;
}

void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        emptyCodes();
        state.ResumeTiming();
        db::Transaction t(YearConnection);
        db::Statement bag(YearConnection,
                          u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                          u"VALUES (?, ?, ?, ?, ?)"_s);
        for (const Row& r : std::as_const(school().bags)) {
            bag.bindAll({r.a, r.b, r.c, r.d, r.e});
            bag.execute();
            bag.reset();
        }
        db::Statement paper(YearConnection, u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?)"_s);
        for (const Row& r : std::as_const(school().papers)) {
            paper.bindAll({r.a, r.b, r.c});
            paper.execute();
            paper.reset();
        }
        t.commit();
    }
    state.counters["papers"] = double(school().papers.size());
}

// The same inserts, subject by subject, each subject's bags and then its
// papers in a transaction of their own: the floor of saving as the windows
// do, one group and subject at a time.
void FloorBySubject(benchmark::State& state)
{
    if (!setUpSchool()) {
        state.SkipWithError("the sample exam could not be made");
        return;
    }
    const School& s = school();
    for (auto _ : state) {
        state.PauseTiming();
        emptyCodes();
        state.ResumeTiming();
        db::Statement bag(YearConnection,
                          u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                          u"VALUES (?, ?, ?, ?, ?)"_s);
        db::Statement paper(YearConnection, u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?)"_s);
        qsizetype b = 0;
        qsizetype p = 0;
        for (qsizetype gs = 0; gs < s.groupSubjects.size(); ++gs) {
            {
                db::Transaction t(YearConnection);
                for (; b < s.bags.size() && s.bagSubject.at(b) == gs; ++b) {
                    const Row& r = s.bags.at(b);
                    bag.bindAll({r.a, r.b, r.c, r.d, r.e});
                    bag.execute();
                    bag.reset();
                }
                t.commit();
            }
            db::Transaction t(YearConnection);
            for (; p < s.papers.size() && s.paperSubject.at(p) == gs; ++p) {
                const Row& r = s.papers.at(p);
                paper.bindAll({r.a, r.b, r.c});
                paper.execute();
                paper.reset();
            }
            t.commit();
        }
    }
    state.counters["papers"] = double(s.papers.size());
}

void Code(benchmark::State& state)
{
    if (!setUpSchool()) {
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
            if (!paperbags::SaveBags(YearConnection, group, subject, bags.bags, bags.isNew).isEmpty())
                state.SkipWithError("bag codes refused");

            const QList<papercodes::Paper> papers = papercodes::ListSubjectPapers(YearConnection, group, subject);

            QStringList pupils;
            pupils.reserve(papers.size());
            for (const papercodes::Paper& p : papers)
                pupils.append(p.pupilCode);
            if (!papercodes::SaveCodes(YearConnection, group, subject, pupils,
                                       papercodes::AutomaticCodes(int(papers.size())))
                     .isEmpty())
                state.SkipWithError("paper codes refused");
        }
    }
    state.counters["papers"] = double(school().papers.size());
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(FloorBySubject)->Unit(benchmark::kMillisecond);
BENCHMARK(Code)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
