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
// papers, as the windows save.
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

// The codes of a query's first column, in capitals.
QSet<QString> codesOf(const QString& sql, const db::Params& params)
{
    QSet<QString> codes;
    db::Statement read(YearConnection, sql);
    read.bindAll(params);
    while (read.step())
        codes.insert(read.value(0).toString().toUpper());
    return codes;
}

// For every group and subject, in two transactions as the windows save: the
// bags counted from attendance by room, their codes made, checked against
// the subject's other bags and inserted; the papers of those who sat read by
// room and seat, their automatic codes checked against the group and
// subject's other papers and inserted.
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
                                    u"SELECT k.PhongThi, count(*) FROM exmDangKyThi k JOIN exmChitietThi c "
                                    u"ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = ?2 WHERE k.MaNhom = ?1 "
                                    u"AND c.DaThi <> 0 GROUP BY k.PhongThi ORDER BY k.PhongThi"_s);
                count.bindAll({group, subject});
                while (count.step())
                    rooms.append({count.value(0).toLongLong(), count.value(1).toLongLong()});
                const QStringList codes
                    = *paperbags::BagCodes(symbol, subject, int(rooms.size()), {.fixedWidth = true, .typedLength = {}});
                db::Transaction t(YearConnection);
                const QSet<QString> others = codesOf(
                    u"SELECT Tuibaithi FROM exmTuibaithi WHERE MaMon = ? AND MaNhom <> ?"_s, {subject, group});
                for (qsizetype i = 0; i < rooms.size(); ++i) {
                    if (others.contains(codes.at(i).toUpper()))
                        state.SkipWithError("a bag code is shared");
                    bag.bindAll({group, subject, rooms.at(i).first, codes.at(i), rooms.at(i).second});
                    bag.execute();
                    bag.reset();
                }
                t.commit();
            }
            QStringList pupils;
            db::Statement sat(YearConnection,
                              u"SELECT k.MaHocSinh FROM exmDangKyThi k JOIN exmChitietThi c "
                              u"ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = ?2 WHERE k.MaNhom = ?1 "
                              u"AND c.DaThi <> 0 ORDER BY k.PhongThi, k.SttPhongThi"_s);
            sat.bindAll({group, subject});
            while (sat.step())
                pupils << sat.value(0).toString();
            const QStringList codes = papercodes::AutomaticCodes(int(pupils.size()));
            db::Transaction t(YearConnection);
            const QSet<QString> others
                = codesOf(u"SELECT p.Phach FROM exmPhach p JOIN exmDangKyThi k ON k.MaHocSinh = p.MaHocSinh "
                          u"WHERE k.MaNhom = ? AND p.MaMon = ?"_s,
                          {group, subject});
            for (qsizetype i = 0; i < pupils.size(); ++i) {
                if (others.contains(codes.at(i).toUpper()))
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
    state.counters["papers"] = double(school().papers);
}

} // namespace

BENCHMARK(Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(Code)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
