// The whole exam on one generated school, step by step, through the classes
// the windows call: registration, numbering, rooms, the exam-day records of
// every room, bag and paper codes, the marks of every room and subject,
// totals, the room, group and overall summaries, each statistics report's
// figures, the grade-book and start-of-year transfers, the .xls export of a
// group's list, the backup and the lock.
//
//   bench_workflow --size 20000 [--rooms N]
//
// Prints a header line and one tab-separated line per step: step, size, ms,
// per_room_ms (the mean of one room's load and save, or "-"), peak_mib (the
// process's peak resident memory during the step). The school has `size`
// pupils in grades 10 to 12, one exam group a grade, nine subjects each,
// rooms of 24. --rooms N measures at most N rooms, spread evenly, of each
// group and subject in the two per-room steps (every room without it); the
// rooms not measured get the same records and marks by plain SQL, outside
// the timing, written in the order the windows save them, so that every
// later step sees the whole exam laid out as a school's file is.
#include "../support/BenchExam.h"
#include "../support/BenchSchool.h"
#include "anonymise/PaperBags.h"
#include "anonymise/PaperCodes.h"
#include "candidates/CandidateNumbers.h"
#include "candidates/OwnCandidateList.h"
#include "candidates/RoomDivision.h"
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "examday/ExamDayRecords.h"
#include "mainwin/ExamPeriods.h"
#include "marks/MarkEntry.h"
#include "marks/MarkTotals.h"
#include "setup/Registration.h"
#include "statistics/ClassAttendanceReport.h"
#include "statistics/ClassMarkListReport.h"
#include "statistics/ClassResultReport.h"
#include "statistics/GradeClassReports.h"
#include "statistics/GradeResultReport.h"
#include "statistics/SubjectQualityReport.h"
#include "summaries/MarkSummary.h"
#include "summaries/OverallSummary.h"
#include "transfer/CandidateListExport.h"
#include "transfer/GradeBookTransfer.h"
#include "transfer/StartOfYearTransfer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr int RoomSize = 24;
const QStringList Subjects = {u"TO"_s, u"VA"_s, u"AV"_s, u"LY"_s, u"HO"_s, u"SI"_s, u"SU"_s, u"DI"_s, u"GD"_s};
struct Group
{
    QString code;
    QString name;
    QString grade;
};
const QList<Group> Groups
    = {{u"01"_s, u"Khối 10"_s, u"10"_s}, {u"02"_s, u"Khối 11"_s, u"11"_s}, {u"03"_s, u"Khối 12"_s, u"12"_s}};

int size = 20000;
int roomCap = 0;
bool failed = false;

// The peak resident memory since the last reset, in MiB.
void resetPeak()
{
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
double peakMiB()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

void fail(const char* step, const QString& what)
{
    std::fprintf(stderr, "%s: %s\n", step, qPrintable(what));
    failed = true;
}

// Runs one step and prints its line; `rooms` collects the per-room times of a per-room step.
void step(const char* name, const std::function<void(QList<double>& rooms)>& work)
{
    QList<double> rooms;
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    try {
        work(rooms);
    } catch (const std::exception& e) {
        fail(name, QString::fromUtf8(e.what()));
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QString perRoom = u"-"_s;
    if (!rooms.isEmpty()) {
        double sum = 0;
        for (double r : std::as_const(rooms))
            sum += r;
        perRoom = QString::number(sum / double(rooms.size()), 'f', 2);
    }
    std::printf("%s\t%d\t%.1f\t%s\t%.0f\n", name, size, ms, qPrintable(perRoom), peakMiB());
    std::fflush(stdout);
}

// The rooms measured of a group's rooms: all, or --rooms of them spread evenly.
QList<qint64> measured(const QList<qint64>& rooms)
{
    if (roomCap <= 0 || rooms.size() <= roomCap)
        return rooms;
    QList<qint64> some;
    for (int i = 0; i < roomCap; ++i)
        some << rooms.at(qsizetype(i) * rooms.size() / roomCap);
    return some;
}

double since(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The exam as the exam's creation leaves it: its information, three groups
// of nine subjects, nobody registered yet.
void defineExam()
{
    db::Transaction t(YearConnection);
    YearConnection.execute(
        u"INSERT INTO exmList (ExamCode, ExamDate, ExamName) VALUES ('KT01', '2026-12-15', 'HK1')"_s);
    YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, ExamDataType, "
                           u"MarkInputType, VersionDB, Nienkhoa, KeyPhach, SBDPrefix) VALUES ('KT01', ?, "
                           u"'2026-12-15', 4, 0, 1, '2.0', '2026-2027', 1, 'K')"_s,
                           {u"Kiểm tra học kỳ I"_s});
    for (qsizetype i = 0; i < Groups.size(); ++i)
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) "
                               u"VALUES (?, ?, ?, 9, 0)"_s,
                               {Groups.at(i).code, Groups.at(i).name, QString(QChar(char16_t(u'A' + i)))});
    for (const Group& g : Groups)
        for (const QString& s : Subjects)
            YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, "
                                   u"RegulationType, Coefficient) VALUES (?, ?, '2026-12-15 07:30:00', 90, 1, 1)"_s,
                                   {g.code, s});
    YearConnection.execute(u"INSERT OR IGNORE INTO mDSMonhoc (Mamon, Tenmon, STTMon) "
                           u"SELECT DISTINCT MaMon, MaMon, 90 FROM exmPhanNhomMon"_s);
    YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
    t.commit();
    CurrentExam = ExamInfo();
    LoadCurrentExamInfo(YearConnection);
    ExamDataStatus = 1;
}

void registerGroups(QList<double>&)
{
    for (const Group& g : Groups) {
        registration::RegistrationBatch batch;
        batch.load(YearConnection, g.code);
        const auto pupils = registration::CandidatesOfGrades(YearConnection, SchoolDbPath, g.code, {g.grade});
        for (const registration::PupilRow& row : registration::WithoutRegistered(pupils, batch))
            batch.add(row);
        batch.save(YearConnection);
    }
}

void numbering(QList<double>&)
{
    using namespace candidatenumbers;
    for (const Group& g : Groups) {
        QList<Candidate> list = LoadCandidates(YearConnection, g.code, 0);
        SortCandidates(list, ParseSortText(u"hotenindex , ngaysinh , gioitinh DESC "_s));
        const QString symbol = g.grade;
        const int width = EffectiveWidth(true, u"5"_s, symbol, u"K"_s, int(list.size()));
        const QStringList numbers = NumberList(list.size(), width, NumberFormat{}, symbol, u"K"_s);
        QStringList pupils;
        for (const Candidate& c : std::as_const(list))
            pupils << c.pupilCode;
        if (StoreNumbers(YearConnection, g.code, pupils, numbers).rowsWritten != list.size())
            fail("numbering", g.code);
    }
}

void roomDivision(QList<double>&)
{
    for (const Group& g : Groups) {
        QStringList codes;
        for (const rooms::Candidate& c : rooms::ReadCandidatesInNumberOrder(YearConnection, g.code))
            codes << c.code;
        const rooms::Division d
            = rooms::DivideCandidates(int(codes.size()), rooms::DivideBy::RoomSize, QString::number(RoomSize));
        rooms::StoreRooms(YearConnection, g.code, codes,
                          rooms::FitRoomRanges(rooms::RangesOfCounts(d.counts), int(codes.size())));
    }
}

// Every room of every group, subject by subject, as the room windows go
// through them: each visit (a load and its save) timed into `times`.
template<class Visit>
void eachRoomTimed(QList<double>& times, Visit visit)
{
    for (const Group& g : Groups) {
        const QList<qint64> rooms = measured(examday::LoadRooms(YearConnection, g.code));
        for (const QString& subject : Subjects) {
            for (qint64 room : rooms) {
                QElapsedTimer t;
                t.start();
                visit(g, subject, room);
                times << since(t);
            }
        }
    }
}

// Every candidate sat, one in ten with a note, one in seven with the level 1.
void examDayRecords(QList<double>& times)
{
    int n = 0;
    eachRoomTimed(times, [&n](const Group& g, const QString& subject, qint64 room) {
        QList<examday::RecordEntry> entries;
        for (const examday::CandidateRecord& c : examday::LoadRoomRecords(YearConnection, g.code, subject, room)) {
            ++n;
            entries.append({c.pupilCode, true, examday::LevelText(n % 7 == 0 ? 1 : 0), u"2"_s,
                            n % 10 == 0 ? u"Ghi chú"_s : QString()});
        }
        if (examday::SaveRecords(YearConnection, subject, entries, DataCharset) != examday::SaveResult::Saved)
            fail("examday", g.code + u' ' + subject);
    });
}

// Writes the rows of `table` that the steps left out, one for each candidate
// and subject of his group: `columns` from `values` over k (the
// registration) and m (the group's subject). They are written group by
// group, subject by subject, room by room and seat by seat, as the windows
// save them, so that the table's rows lie as they do in a school's file.
void fillRest(const QString& table, const QString& columns, const QString& values)
{
    YearConnection.execute(u"INSERT INTO "_s + table + u" ("_s + columns + u") SELECT "_s + values
                           + u" FROM exmDangKyThi k JOIN exmPhanNhomMon m ON m.MaNhom = k.MaNhom WHERE NOT EXISTS "
                             u"(SELECT 1 FROM "_s
                           + table
                           + u" x WHERE x.MaMon = m.MaMon AND x.MaHocSinh = k.MaHocSinh) "
                             u"ORDER BY k.MaNhom, m.MaMon, k.PhongThi, k.SttPhongThi, k.SBD"_s);
}

void fillExamDayRest()
{
    fillRest(u"exmChitietThi"_s, u"MaMon, MaHocSinh, DaThi, KyLuat, SoToThi"_s, u"m.MaMon, k.MaHocSinh, -1, 0, 2"_s);
}

void codes(QList<double>&)
{
    for (const Group& g : Groups) {
        const std::optional<QString> symbol = paperbags::GroupSymbol(YearConnection, g.code);
        for (const QString& subject : Subjects) {
            paperbags::Listing bags = paperbags::ListBags(YearConnection, g.code, subject);
            const std::optional<QStringList> bagCodes = paperbags::BagCodes(
                symbol.value_or(u"A"_s), subject, int(bags.bags.size()), {.fixedWidth = true, .typedLength = {}});
            for (qsizetype i = 0; bagCodes && i < bags.bags.size(); ++i)
                bags.bags[i].code = bagCodes->at(i);
            if (!paperbags::SaveBags(YearConnection, g.code, subject, bags.bags, bags.isNew, bags.readAt).isEmpty())
                fail("codes", u"bags "_s + g.code + u' ' + subject);
            QStringList pupils;
            const papercodes::SubjectPapers papers = papercodes::ListSubjectPapers(YearConnection, g.code, subject);
            for (const papercodes::Paper& p : papers.papers)
                pupils << p.pupilCode;
            if (!papercodes::SaveCodes(YearConnection, g.code, subject, pupils,
                                       papercodes::AutomaticCodes(int(papers.papers.size())), &papers)
                     .isEmpty())
                fail("codes", u"papers "_s + g.code + u' ' + subject);
        }
    }
}

// Room by room as the mark entry loads and saves them, every mark new.
void marks(QList<double>& times)
{
    int n = 0;
    eachRoomTimed(times, [&n](const Group& g, const QString& subject, qint64 room) {
        markentry::MarkChanges changes;
        for (const markentry::Candidate& c :
             markentry::LoadRoom(YearConnection, g.code, subject, room, markentry::EntryBy::Number)) {
            changes.setStored(c.pupilCode, c.mark);
            changes.set(c.pupilCode, double(++n * 7 % 41) * 0.25);
        }
        markentry::SaveMarks(YearConnection, markentry::Subject{subject, {}, true}, changes, LetterGradeSet());
    });
}

void fillMarksRest()
{
    fillRest(u"exmDiem"_s, u"MaHocSinh, MaMon, MarkValue"_s,
             u"k.MaHocSinh, m.MaMon, (k.SBDIndex * 7 + length(m.MaMon)) % 41 * 0.25"_s);
}

void totals(QList<double>&)
{
    for (const Group& g : Groups) {
        const marktotals::TotalsPlan plan
            = marktotals::ComputeTotals(YearConnection, g.code, marktotals::LoadGroupRooms(YearConnection, g.code), 1);
        if (!marktotals::StoreTotals(YearConnection, plan))
            fail("totals", g.code);
    }
}

void summary(marksummary::Scope scope)
{
    for (const Group& g : Groups) {
        const std::vector<qint64> rooms = marksummary::ReadRooms(YearConnection, g.code);
        const marksummary::SummaryFigures f
            = marksummary::LoadSummary(YearConnection, scope, g.code, g.name, rooms.empty() ? 0 : rooms.front(), [] {});
        if (f.stop != marksummary::Stop::None)
            fail("summary", g.code);
    }
}

QString largestClass()
{
    return YearConnection
        .scalar(u"SELECT H.Tenlop FROM exmDangKyThi AS K JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                u"GROUP BY H.Tenlop ORDER BY COUNT(*) DESC LIMIT 1"_s)
        .toString()
        .trimmed();
}

void exportList(const QString& path)
{
    const Group& g = Groups.front();
    listexport::ExportTable table{{u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới tính"_s}};
    int n = 0;
    for (const owncandidates::Candidate& c : owncandidates::ReadCandidates(YearConnection, g.code))
        table << QStringList{QString::number(++n), c.name, owncandidates::BirthText(c.birth),
                             c.male ? u"Nam"_s : u"Nữ"_s};
    const sheet::SheetWriter book
        = listexport::BuildExportSheet({u"Trường THPT"_s, u"2026-2027"_s, g.name, u"Số học sinh: %1"_s.arg(n)},
                                       {u"Times New Roman"_s, 12}, table, [](qsizetype) {});
    if (book.save(path).kind != sheet::SheetWriteError::Kind::None)
        fail("export", path);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == u"--size"_s)
            size = args.at(i + 1).toInt();
        else if (args.at(i) == u"--rooms"_s)
            roomCap = args.at(i + 1).toInt();
    }
    if (size <= 0) {
        std::fprintf(stderr, "usage: bench_workflow --size N [--rooms N]\n");
        return 2;
    }

    QTemporaryDir dir;
    // TESSARIN_BENCH_KEEP=1 keeps the school's folder, to look at its plans.
    if (qEnvironmentVariableIntValue("TESSARIN_BENCH_KEEP") == 1) {
        dir.setAutoRemove(false);
        std::fprintf(stderr, "school folder: %s\n", qPrintable(dir.path()));
    }
    auto messages = std::make_unique<ScriptedMessageScope>(
        [](const QString& f) { std::fprintf(stderr, "unexpected message: %s\n", qPrintable(f)); });
    if (benchsupport::MakeProgramFolder(dir.path(), TESSARIN_SYSTEM_DB_PATH).isEmpty())
        return 1;
    SampleSchoolOptions options;
    options.dir = dir.filePath(u"data"_s);
    options.pupils = size;
    options.overwrite = true;
    if (const QString error = benchsupport::OpenBenchSchool(options, true); !error.isEmpty()) {
        std::fprintf(stderr, "school: %s\n", qPrintable(error));
        return 1;
    }
    YearConnection.execute(u"UPDATE mDSHocsinh SET Khonghoc = 0"_s);
    defineExam();

    std::printf("step\tsize\tms\tper_room_ms\tpeak_mib\n");
    step("registration", registerGroups);
    step("numbering", numbering);
    step("rooms", roomDivision);
    step("examday_rooms", examDayRecords);
    fillExamDayRest();
    step("bag_paper_codes", codes);
    step("marks_rooms", marks);
    fillMarksRest();
    step("totals", totals);
    step("summary_room", [](QList<double>&) { summary(marksummary::Scope::Room); });
    step("summary_group", [](QList<double>&) { summary(marksummary::Scope::Group); });
    step("summary_overall", [](QList<double>&) {
        for (const Group& g : Groups)
            overallsummary::ComputeSummary(overallsummary::ReadSummaryRows(YearConnection, g.code));
    });
    const QString className = largestClass();
    const statistics::CodeName grade{u"10"_s, u"Khối 10"_s};
    step("stat_class_result", [&](QList<double>&) { statistics::ReadClassResult(YearConnection, className); });
    step("stat_class_attendance",
         [&](QList<double>&) { statistics::ReadClassAttendance(YearConnection, SchoolDbPath, className); });
    step("stat_class_marklist", [&](QList<double>&) { statistics::ReadClassMarkList(YearConnection, className); });
    step("stat_grade_results", [&](QList<double>&) { statistics::ReadGradeResults(YearConnection, grade.code); });
    step("stat_subject_quality", [&](QList<double>&) {
        statistics::ReadSubjectQuality(YearConnection, {{u"TO"_s, u"TO"_s}, grade});
    });
    step("stat_pass_rates",
         [&](QList<double>&) { statistics::ReadGradeClassFigures(YearConnection, grade.code, true); });
    step("stat_categories",
         [&](QList<double>&) { statistics::ReadGradeClassFigures(YearConnection, grade.code, false); });
    step("transfer_gradebook", [](QList<double>&) {
        QList<gradebook::MarkKind> kinds = gradebook::LoadMarkKinds(YearConnection);
        for (const Group& g : Groups) {
            gradebook::TransferRequest r;
            r.group = g.code;
            r.subjects = Subjects;
            r.kind = kinds.isEmpty() ? gradebook::MarkKind() : kinds.last();
            r.column = 1;
            r.semester = 1;
            const gradebook::TransferPlan plan = gradebook::PrepareTransfer(YearConnection, r);
            if (plan.outcome != gradebook::PlanOutcome::Ready || !gradebook::WriteTransfer(YearConnection, r, plan))
                fail("transfer_gradebook", g.code);
        }
    });
    step("transfer_start_of_year", [](QList<double>&) {
        startofyear::TransferSources sources;
        if (startofyear::LoadTransferSources(YearConnection, SchoolConnection, sources)
            != startofyear::LoadProblem::None) {
            fail("transfer_start_of_year", u"sources"_s);
            return;
        }
        startofyear::TransferOptions o{.group = Groups.last().code, .grade = u"10"_s};
        for (const QString& s : Subjects.mid(0, sources.targets.size()))
            o.subjects << startofyear::TransferSubject{.code = s,
                                                       .target = sources.targets.at(o.subjects.size()).column};
        const startofyear::TransferResult result
            = startofyear::TransferToStartOfYearList(YearConnection, o, [](startofyear::Question) { return true; });
        if (result.outcome != startofyear::Outcome::Done)
            fail("transfer_start_of_year", startofyear::OutcomeMessage(result));
    });
    step("export_xls", [&](QList<double>&) { exportList(dir.filePath(u"ds.xls"_s)); });
    QDir().mkpath(ExamArchiveFolder());
    const auto writer = [](const QString& path) { return BackupAndVerify(YearConnection, path); };
    step("backup", [&](QList<double>&) {
        if (RunBackupCommand(writer) != BackupOutcome::Written)
            fail("backup", u"not written"_s);
    });
    QFile::remove(ExamArchivePath(CurrentExam.ExamCode));
    messages->host().expectMessage(u"Lệnh Khóa sổ Kỳ thi"_s, 6);
    step("lock", [&](QList<double>&) {
        if (RunLockCommand(writer) != LockOutcome::Locked)
            fail("lock", u"not locked"_s);
    });
    messages.reset();
    CloseAllConnections();
    return failed ? 1 : 0;
}
