// Coding the bags and papers of 20,000 candidates (three groups) in nine
// subjects, beside the floor of the same reads, checks and inserts in plain
// SQL.
//
// Code: for every group and subject, what the two windows do from choosing
// the subject to "Cập nhật": list the bags counted from attendance, make
// their codes and save them; list the bagged papers, make their automatic
// codes and save them (each save one transaction with its check for shared
// codes).
// Floor: the same reads, codes, checks for shared codes and inserts in plain
// SQL, one transaction per group and subject for the bags and one for the
// papers, as the windows save, each checking that nothing was written since
// its listing was read.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "anonymise/PaperBags.h"
#include "anonymise/PaperCodes.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "sample-school/SampleSchool.h"

#include <QSet>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr int Candidates = benchsupport::MediumExam; // 20,000

struct School
{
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

bool setUpSchool()
{
    static benchsupport::BenchExamOnce exam;
    return benchsupport::OpenBenchExamOnce(exam, 3, Candidates, TESSARIN_SYSTEM_DB_PATH, [] {
        School& s = school();
        db::Statement gs(YearConnection, u"SELECT MaNhom, MaMon FROM exmPhanNhomMon ORDER BY MaNhom, MaMon"_s);
        while (gs.step())
            s.groupSubjects.append({gs.value(0).toString(), gs.value(1).toString()});
        s.papers = YearConnection.scalar(u"SELECT count(*) FROM exmPhach"_s).toInt();
        emptyCodes();
        return s.groupSubjects.size() == 27 && s.papers == Candidates * 9;
    });
}

// For every group and subject, in two transactions as the windows save: the
// bags counted from attendance by room, their codes made, checked against
// the subject's other bags and inserted; the papers of those who sat in a
// bagged room read by room and seat, their automatic codes checked against
// the codes the group's other papers of the subject hold (the candidates who
// sat, trimmed and case-blind) and inserted. Each read takes the group's
// candidates in key order and looks up their records, as any query here
// must to be fast.
void Floor(benchmark::State& state)
{
    if (!setUpSchool()) {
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
        for (const auto& [group, subject] : std::as_const(school().groupSubjects)) {
            const QString symbol
                = YearConnection.scalar(u"SELECT GP FROM exmDSnhom WHERE MaNhom = ?"_s, {group}).toString();
            {
                QList<std::pair<qint64, qint64>> rooms;
                db::Statement count(YearConnection,
                                    u"SELECT k.PhongThi, count(*) FROM exmDangKyThi k CROSS JOIN exmChitietThi c "
                                    u"ON c.MaMon = ?2 AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                                    u"WHERE k.MaNhom = ?1 GROUP BY +k.PhongThi ORDER BY +k.PhongThi"_s);
                count.bindAll({group, subject});
                while (count.step())
                    rooms.append({count.value(0).toLongLong(), count.value(1).toLongLong()});
                const QStringList codes
                    = *paperbags::BagCodes(symbol, subject, int(rooms.size()), {.fixedWidth = true, .typedLength = {}});
                db::Transaction t(YearConnection);
                QSet<QString> others;
                db::Statement read(YearConnection,
                                   u"SELECT Tuibaithi FROM exmTuibaithi WHERE MaMon = ? AND MaNhom <> ?"_s);
                read.bindAll({subject, group});
                while (read.step())
                    others.insert(key(read.value(0).toString()));
                for (qsizetype i = 0; i < rooms.size(); ++i) {
                    if (others.contains(key(codes.at(i))))
                        state.SkipWithError("a bag code is shared");
                    bag.bindAll({group, subject, rooms.at(i).first, codes.at(i), rooms.at(i).second});
                    bag.execute();
                    bag.reset();
                }
                t.commit();
            }
            // The papers listed once, with the codes the group's others who
            // sat hold; written under the lock while nothing has changed.
            const db::ChangeStamp listedAt = db::changeStamp(YearConnection);
            QStringList pupils;
            QSet<QString> others;
            db::Statement sat(YearConnection,
                              u"SELECT k.MaHocSinh, p.Phach, k.PhongThi IN (SELECT PhongThi FROM exmTuibaithi "
                              u"WHERE MaNhom = ?1 AND MaMon = ?2) FROM exmDangKyThi k CROSS JOIN exmChitietThi c "
                              u"ON c.MaMon = ?2 AND c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                              u"LEFT JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = c.MaMon "
                              u"WHERE k.MaNhom = ?1 ORDER BY +k.PhongThi, k.SttPhongThi, k.SBD, k.MaHocSinh"_s);
            sat.bindAll({group, subject});
            while (sat.step()) {
                if (sat.value(2).toInt() == 1)
                    pupils << sat.value(0).toString();
                else if (!sat.value(1).isNull())
                    others.insert(key(sat.value(1).toString()));
            }
            const QStringList codes = papercodes::AutomaticCodes(int(pupils.size()));
            db::Transaction t(YearConnection);
            if (db::changeStamp(YearConnection) != listedAt)
                state.SkipWithError("the papers changed");
            for (qsizetype i = 0; i < pupils.size(); ++i) {
                if (others.contains(codes.at(i)))
                    state.SkipWithError("a paper code is shared");
                paper.bindAll({pupils.at(i), subject, codes.at(i)});
                paper.execute();
                paper.reset();
            }
            t.commit();
        }
    }
    state.counters["papers"] = double(school().papers);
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

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Code)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
