#include "marks/MarkTotals.h"

#include "common/LegacyRuntime.h"
#include "common/Progress.h"
#include "data/ExamGroupList.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <cmath>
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

// What tells whether the database has changed: SQLite's data version, which
// moves with every commit of another connection, and the rows this
// connection has changed.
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
    QString placeholders;
    for (qsizetype i = 0; i < rooms.size(); ++i)
        placeholders += i == 0 ? u"?"_s : u",?"_s;
    // One row per candidate and subject of the group (one row with no
    // subject for a candidate of a group without subjects), a candidate's
    // rows together in the store's order of the registrations.
    const QString subjects = scoringType == 0 ? u" AND p.RegulationType = 1"_s : QString();
    db::Statement read(
        connection,
        u"SELECT k.rowid, k.MaHocSinh, k.PhongThi, p.MaMon IS NOT NULL, p.RegulationType, p.Coefficient, "
        u"c.MaHocSinh IS NOT NULL, c.DaThi, d.MaHocSinh IS NOT NULL, d.MarkValue "
        u"FROM exmDangKyThi AS k "
        u"LEFT JOIN exmPhanNhomMon AS p ON p.MaNhom = k.MaNhom"_s
            + subjects
            + u" LEFT JOIN exmChitietThi AS c ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = p.MaMon "
              u"LEFT JOIN exmDiem AS d ON d.MaHocSinh = k.MaHocSinh AND d.MaMon = p.MaMon "
              u"WHERE k.MaNhom = ? AND k.PhongThi IN ("_s
            + placeholders + u") ORDER BY k.rowid"_s);
    read.bind(1, groupCode);
    for (qsizetype i = 0; i < rooms.size(); ++i)
        read.bind(int(i) + 2, rooms.at(i));

    std::vector<SubjectMark> marks;
    CandidateTotal current;
    const auto finish = [&] {
        current.result = TotalOf(marks);
        plan.candidates.append(current);
        marks.clear();
    };
    qint64 currentRow = 0;
    bool any = false;
    while (read.step()) {
        const qint64 row = read.value(0).toLongLong();
        if (!any || row != currentRow) {
            if (any)
                finish();
            any = true;
            currentRow = row;
            current = CandidateTotal{read.value(1).toString(), read.value(2).toLongLong(), {}};
        }
        if (read.value(3).toLongLong() == 0)
            continue; // no subject
        SubjectMark s;
        const QVariant regulation = read.value(4);
        s.regulationType = regulation.isNull() ? 0 : regulation.toInt();
        s.coefficient = read.value(5).toDouble();
        s.hasRecord = read.value(6).toLongLong() != 0;
        s.sat = s.hasRecord && IsTrue(read.value(7));
        s.hasMarkRow = read.value(8).toLongLong() != 0;
        s.mark = read.value(9);
        marks.push_back(s);
    }
    if (any)
        finish();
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
                              u"Tessarin.MarkTotals"_s);

    ProgressRun run(u"Đang tổng hợp điểm thi ..."_s, plan.candidates.size());
    db::Statement write(connection,
                        u"UPDATE exmDangKyThi SET MarkSum = ?1, MarkTotal = ?1 WHERE MaHocSinh = ?2 AND MaNhom = ?3"_s);
    for (qsizetype i = 0; i < plan.candidates.size(); ++i) {
        const CandidateTotal& c = plan.candidates.at(i);
        write.bind(1, c.result.outcome == Outcome::Total ? QVariant(c.result.total) : QVariant());
        write.bind(2, c.pupilCode);
        write.bind(3, plan.groupCode);
        write.execute();
        write.reset();
        if (!run.step(i + 1))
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
