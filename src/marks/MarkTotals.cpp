#include "marks/MarkTotals.h"

#include "common/LegacyRuntime.h"
#include "common/Progress.h"
#include "data/ExamGroupList.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace marktotals {

CandidateResult TotalOf(std::span<const SubjectMark> subjects)
{
    double sum = 0;
    bool counted = false;
    for (const SubjectMark& s : subjects) {
        if (!s.hasRecord)
            continue;
        const bool marked = s.hasMarkRow && s.mark.isValid() && !s.mark.isNull();
        if (!marked && s.sat)
            return {Outcome::MissingMark, 0};
        if (!s.hasMarkRow)
            continue;
        const double m = marked ? s.mark.toDouble() : 0.0;
        sum += s.regulationType == 1 ? s.coefficient * m : m;
        counted = true;
    }
    if (!counted)
        return {Outcome::NothingToTotal, 0};
    return {Outcome::Total, RoundTotal(sum)};
}

double RoundTotal(double value)
{
    const double scaled = value * 100.0;
    const double lower = std::floor(scaled);
    const double tolerance = 1e-9 * std::max(1.0, std::fabs(scaled));
    double whole;
    if (std::fabs(scaled - lower - 0.5) <= tolerance)
        whole = scaled >= 0 ? lower + 1 : lower;
    else
        whole = std::round(scaled);
    return whole / 100.0;
}

ScoringType ReadScoringType(const db::Connection& connection)
{
    db::Statement read(connection,
                       u"SELECT ScoringType FROM exmInfo WHERE (ExamCode <> 'sys') AND (ExamCode <> '') LIMIT 1"_s);
    if (!read.step())
        return {ScoringType::NoRow, 0};
    const QVariant value = read.value(0);
    if (value.isNull())
        return {ScoringType::Null, 0};
    return {ScoringType::Value, ToByte(value)};
}

QList<Group> LoadGroups(const db::Connection& connection)
{
    QList<Group> groups;
    for (const ExamGroupEntry& g : ReadExamGroupList(connection, ExamGroupOrder::AsEntered))
        groups.append({g.code, g.name.isNull() ? QVariant() : QVariant(g.name)});
    return groups;
}

QList<qint64> LoadGroupRooms(const db::Connection& connection, const QString& groupCode)
{
    return ReadExamGroupRooms(connection, groupCode);
}

qint64 TotalsPlan::count(Outcome outcome) const
{
    qint64 n = 0;
    for (const CandidateTotal& c : candidates)
        n += c.result.outcome == outcome ? 1 : 0;
    return n;
}

namespace {

// "?,?,…", one per room, the first numbered `first`.
QString roomPlaceholders(qsizetype rooms, int first)
{
    QString placeholders;
    for (qsizetype i = 0; i < rooms; ++i)
        placeholders += (i == 0 ? u"?"_s : u",?"_s) + QString::number(first + int(i));
    return placeholders;
}

// One of the three readings below: the candidates of the rooms, then their
// exam-day records and their mark rows of the group's subjects, each in seat
// order (the group's room index; one order for the three), so that the three
// are read side by side, a candidate's records and marks through one lookup
// of his code each rather than one per subject. Seat order is the order the
// exam-day and mark windows save the rows in, so their pages come in turn.
db::Statement readOf(const db::Connection& connection, const QString& columns, const QString& joins,
                     const QString& groupCode, const QList<qint64>& rooms)
{
    db::Statement read(connection,
                       u"SELECT "_s + columns + u" FROM exmDangKyThi AS k "_s + joins
                           + u" WHERE k.MaNhom = ?1 AND k.PhongThi IN ("_s + roomPlaceholders(rooms.size(), 2)
                           + u") ORDER BY k.PhongThi, k.SttPhongThi, k.rowid"_s);
    read.bind(1, groupCode);
    for (qsizetype i = 0; i < rooms.size(); ++i)
        read.bind(int(i) + 2, rooms.at(i));
    return read;
}

} // namespace

TotalsPlan ComputeTotals(const db::Connection& connection, const QString& groupCode, const QList<qint64>& rooms,
                         quint8 scoringType)
{
    TotalsPlan plan;
    plan.groupCode = groupCode;
    plan.rooms = rooms;
    plan.scoringType = scoringType;
    // Taken before the marks are read: a change at any moment after it
    // shows in the stamp StoreTotals compares.
    plan.readAt = db::changeStamp(connection);
    if (rooms.isEmpty())
        return plan;

    // The subjects that count, in the order of their codes; a candidate's
    // records and marks find theirs by the key of its row.
    const QString counted = scoringType == 0 ? u" AND p.RegulationType = 1"_s : QString();
    std::vector<SubjectMark> subjects;
    QHash<qint64, size_t> subjectOf;
    {
        db::Statement read(connection,
                           u"SELECT p.rowid, p.RegulationType, p.Coefficient FROM exmPhanNhomMon AS p "
                           u"WHERE p.MaNhom = ?1"_s
                               + counted + u" ORDER BY p.MaMon"_s);
        read.bind(1, groupCode);
        while (read.step()) {
            SubjectMark s;
            const QVariant regulation = read.value(1);
            s.regulationType = regulation.isNull() ? 0 : regulation.toInt();
            s.coefficient = read.value(2).toDouble();
            subjectOf.insert(read.value(0).toLongLong(), subjects.size());
            subjects.push_back(s);
        }
    }

    // CROSS JOIN keeps the candidates the outer loop, so that each of his
    // rows is found through his code.
    const QString subject = u" CROSS JOIN exmPhanNhomMon AS p ON p.MaNhom = k.MaNhom AND p.MaMon = x.MaMon"_s + counted;
    db::Statement candidates = readOf(connection, u"k.rowid, k.MaHocSinh, k.PhongThi"_s, {}, groupCode, rooms);
    db::Statement records
        = readOf(connection, u"k.rowid, p.rowid, x.DaThi"_s,
                 u"CROSS JOIN exmChitietThi AS x ON x.MaHocSinh = k.MaHocSinh"_s + subject, groupCode, rooms);
    db::Statement markRows
        = readOf(connection, u"k.rowid, p.rowid, x.MarkValue"_s,
                 u"CROSS JOIN exmDiem AS x ON x.MaHocSinh = k.MaHocSinh"_s + subject, groupCode, rooms);
    bool moreRecords = records.step(), moreMarks = markRows.step();

    std::vector<SubjectMark> marks;
    while (candidates.step()) {
        const qint64 key = candidates.value(0).toLongLong();
        marks = subjects;
        // The rows of earlier candidates have been taken: a row of another
        // key belongs to a later one.
        for (; moreRecords && records.value(0).toLongLong() == key; moreRecords = records.step()) {
            if (const auto it = subjectOf.constFind(records.value(1).toLongLong()); it != subjectOf.constEnd()) {
                SubjectMark& s = marks[*it];
                s.hasRecord = true;
                s.sat = IsTrue(records.value(2));
            }
        }
        for (; moreMarks && markRows.value(0).toLongLong() == key; moreMarks = markRows.step()) {
            if (const auto it = subjectOf.constFind(markRows.value(1).toLongLong()); it != subjectOf.constEnd()) {
                SubjectMark& s = marks[*it];
                s.hasMarkRow = true;
                s.mark = markRows.value(2);
            }
        }
        plan.candidates.append({candidates.value(1).toString(), candidates.value(2).toLongLong(), TotalOf(marks), key});
    }
    return plan;
}

bool StoreTotals(const db::Connection& connection, const TotalsPlan& asked)
{
    db::Transaction transaction(connection);
    // The marks are read again under the write lock: a mark saved since the
    // plan was read (another copy of the program) is totalled too, and none
    // can land between this reading and the writing.
    // When nothing has been written to the file since the plan was read (by
    // another connection or by this one), the plan is what a reading now
    // would give.
    const TotalsPlan plan = asked.readAt && *asked.readAt == db::changeStamp(connection)
        ? asked
        : ComputeTotals(connection, asked.groupCode, asked.rooms, asked.scoringType);
    // Candidates left without a total for a missing mark were not asked about.
    if (asked.count(Outcome::MissingMark) == 0 && plan.count(Outcome::MissingMark) > 0)
        throw db::DbException(db::ErrorCode::NotAllowed,
                              u"Marks went missing while the totals were being prepared; no total was written. "
                              u"Run the totals again."_s,
                              u"Tessarin.MarkTotals"_s,
                              u"Trong lúc chuẩn bị tổng hợp điểm, một bản khác của chương trình đã ghi vào dữ liệu: "
                              u"có học sinh đã thi nay không còn điểm. Chưa có điểm tổng hợp nào được ghi. Bạn hãy "
                              u"thực hiện lại việc tổng hợp điểm."_s,
                              db::Cause::Changed);

    // Written in the order of the rows, each found by its key: the plan is
    // this reading's, so the keys are those of its candidates (the code and
    // group checked all the same, as a key says nothing once rows move).
    std::vector<qsizetype> order(size_t(plan.candidates.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::sort(order.begin(), order.end(),
              [&](qsizetype a, qsizetype b) { return plan.candidates.at(a).key < plan.candidates.at(b).key; });
    ProgressRun run(u"Đang tổng hợp điểm thi ..."_s, plan.candidates.size());
    db::Statement write(connection, u"UPDATE exmDangKyThi SET MarkSum = ?1, MarkTotal = ?1 "
                        u"WHERE rowid = ?2 AND MaHocSinh = ?3 AND MaNhom = ?4"_s);
    for (size_t i = 0; i < order.size(); ++i) {
        const CandidateTotal& c = plan.candidates.at(order[i]);
        write.bind(1, c.result.outcome == Outcome::Total ? QVariant(c.result.total) : QVariant());
        write.bind(2, c.key);
        write.bind(3, c.pupilCode);
        write.bind(4, plan.groupCode);
        write.execute();
        write.reset();
        if (!run.step(qint64(i) + 1))
            return false;
    }
    transaction.commit();
    return true;
}

QString PercentReadout::advance(qint64 done)
{
    if (candidates <= 0 || done >= candidates) {
        complete = true;
        return u"100%"_s;
    }
    if (candidates >= 100) {
        if (done % (candidates / 100 + 1) == 0)
            ++percent;
    } else {
        percent += int(100 / candidates);
    }
    return QString::number(percent) + u'%';
}

} // namespace marktotals
