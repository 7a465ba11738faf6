#include "transfer/GradeBookTransfer.h"

#include "common/Progress.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QPair>
#include <QSet>

#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace gradebook {

std::optional<double> ParseDecimal(const QString& text)
{
    const QString t = text.trimmed();
    int digits = 0;
    int points = 0;
    for (QChar c : t) {
        if (c >= u'0' && c <= u'9')
            ++digits;
        else if (c == u'.')
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0 || points > 1)
        return std::nullopt;
    bool ok = false;
    const double value = t.toDouble(&ok); // QString reads with the C locale
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

NumberReading ReadInRange(const QString& text, double low, bool lowIncluded, double high)
{
    if (text.trimmed().isEmpty())
        return {Reading::Blank, 0};
    const std::optional<double> value = ParseDecimal(text);
    if (!value)
        return {Reading::Malformed, 0};
    const bool aboveLow = lowIncluded ? *value >= low : *value > low;
    if (!aboveLow || *value > high)
        return {Reading::OutOfRange, *value};
    return {Reading::Value, *value};
}

} // namespace

NumberReading ReadCoefficient(const QString& text)
{
    return ReadInRange(text, 0, false, MaxCoefficient);
}

NumberReading ReadLimit(const QString& text)
{
    return ReadInRange(text, 0, true, 10);
}

KeyAction FilterTypedKey(const QString& text, QChar key)
{
    if (key == u'\b')
        return KeyAction::Accept;
    if (key == u'.')
        return text.trimmed().isEmpty() || text.contains(u'.') ? KeyAction::Drop : KeyAction::Accept;
    if (key < u'0' || key > u'9')
        return KeyAction::Drop;
    return key != u'0' && text == u"0"_s ? KeyAction::Replace : KeyAction::Accept;
}

double RoundToMarkKind(double x, int precision, double maxValue, bool cap)
{
    if (x >= maxValue)
        return cap ? maxValue : x;
    const double n = std::trunc(x);
    const double f = x - n;
    double rounded;
    switch (precision) {
    case 0: rounded = f < 0.5 ? n : n + 1; break;
    case 1: rounded = f < 0.25 ? n : f < 0.75 ? n + 0.5 : n + 1; break;
    case 2: rounded = f < 0.125 ? n : f < 0.375 ? n + 0.25 : f < 0.625 ? n + 0.5 : f < 0.875 ? n + 0.75 : n + 1; break;
    default: return x;
    }
    // A rounding that would step above the highest mark (n + 1, or a half or
    // quarter beyond a highest mark that is not one) gives the highest mark
    // with the cap option and the mark unrounded without it.
    if (rounded > maxValue)
        return cap ? maxValue : x;
    return rounded;
}

std::optional<double> ValueToWrite(double x, const MarkKind& kind, bool rounding, bool cap)
{
    const double mark = std::round(x * 1e6) / 1e6;
    if (mark > kind.maxValue)
        return cap ? std::optional<double>(kind.maxValue) : std::nullopt;
    return rounding ? RoundToMarkKind(mark, kind.precision, kind.maxValue, cap) : mark;
}

bool Passes(double mark, Comparison comparison, double limit)
{
    switch (comparison) {
    case Comparison::None: return true;
    case Comparison::Greater: return mark > limit;
    case Comparison::GreaterOrEqual: return mark >= limit;
    case Comparison::Equal: return mark == limit;
    case Comparison::LessOrEqual: return mark <= limit;
    case Comparison::Less: return mark < limit;
    }
    return false;
}

bool HasExamMarks(const db::Connection& connection)
{
    db::Statement read(connection, u"SELECT MaHocSinh FROM exmDiem LIMIT 1"_s);
    return read.step();
}

QList<GroupSubject> LoadGroupSubjects(const db::Connection& connection)
{
    QList<GroupSubject> subjects;
    db::Statement read(connection,
                       u"SELECT p.MaNhom, p.MaMon, m.Tenmon FROM exmPhanNhomMon AS p "
                       u"INNER JOIN mDSMonhoc AS m ON m.Mamon = p.MaMon ORDER BY p.MaNhom, m.Mamon"_s);
    while (read.step())
        subjects.append({read.value(0).toString(), read.value(1).toString(), read.value(2)});
    return subjects;
}

QList<MarkKind> LoadMarkKinds(const db::Connection& connection)
{
    QList<MarkKind> kinds;
    db::Statement read(connection,
                       u"SELECT Madiem, Tendiem, MaxNumber, MaxValue, Thapphan FROM rPLDiem ORDER BY Madiem"_s);
    while (read.step())
        kinds.append({read.value(0).toLongLong(), read.value(1), read.value(2).toInt(), read.value(3).toDouble(),
                      read.value(4).toInt()});
    return kinds;
}

namespace {

QString Placeholders(qsizetype count)
{
    QString list;
    for (qsizetype i = 0; i < count; ++i)
        list += i == 0 ? u"?"_s : u",?"_s;
    return list;
}

struct ExamMark
{
    QString pupil;
    QString subject;
    double mark = 0;
    bool occupied = false;
};

// The marks of the subjects of the request's candidates of the group who are
// pupils of the year list and still attend, with whether their target slot
// holds a mark. A Null mark (a subject not sat) is no mark to transfer.
QList<ExamMark> ReadExamMarks(const db::Connection& connection, const TransferRequest& request)
{
    db::Statement read(
        connection,
        u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue, EXISTS (SELECT 1 FROM mDiem AS g WHERE g.mahocsinh = d.MaHocSinh "
        u"AND g.madiem = ?1 AND g.mamon = d.MaMon AND g.hocky = ?2 AND g.orders = ?3) "
        u"FROM exmDiem AS d WHERE d.MarkValue IS NOT NULL "
        u"AND d.MaHocSinh IN (SELECT MaHocSinh FROM exmDangKyThi WHERE MaNhom = ?4) "
        u"AND d.MaHocSinh IN (SELECT Mahocsinh FROM mDSHocsinh WHERE Khonghoc = 0) "
        u"AND d.MaMon IN ("_s
            + Placeholders(request.subjects.size()) + u") ORDER BY d.MaHocSinh, d.MaMon"_s);
    read.bind(1, request.kind.code);
    read.bind(2, request.semester);
    read.bind(3, request.column);
    read.bind(4, request.group);
    for (qsizetype i = 0; i < request.subjects.size(); ++i)
        read.bind(int(i) + 5, request.subjects.at(i));
    QList<ExamMark> marks;
    while (read.step())
        marks.append({read.value(0).toString(), read.value(1).toString(), read.value(2).toDouble(),
                      read.value(3).toLongLong() != 0});
    return marks;
}

} // namespace

namespace {

// What tells whether the database has changed: SQLite's data version, which
// moves with every commit of another connection, and the rows this
// connection has changed.
} // namespace

TransferPlan PrepareTransfer(const db::Connection& connection, const TransferRequest& request)
{
    TransferPlan plan;
    plan.readAt = db::changeStamp(connection); // before the reading: a change after it shows
    if (request.kind.columns < 1 || request.column < 1 || request.column > request.kind.columns) {
        plan.outcome = PlanOutcome::NoColumns;
        return plan;
    }
    const QList<ExamMark> marks = request.subjects.isEmpty() ? QList<ExamMark>() : ReadExamMarks(connection, request);
    if (marks.isEmpty()) {
        plan.outcome = PlanOutcome::NoMarks;
        return plan;
    }
    if (request.limit > 10) {
        plan.outcome = PlanOutcome::LimitAbove10;
        return plan;
    }
    for (const ExamMark& m : marks) {
        if (!Passes(m.mark, request.comparison, request.limit))
            continue;
        const std::optional<double> value
            = ValueToWrite(m.mark * request.coefficient, request.kind, request.rounding, request.cap);
        if (!value) {
            ++plan.overMaximum;
            continue;
        }
        plan.marks.append({m.pupil, m.subject, *value, m.occupied});
        plan.replaced += m.occupied ? 1 : 0;
    }
    if (plan.marks.isEmpty() && plan.overMaximum == 0)
        plan.outcome = PlanOutcome::NoneMatchFilter;
    else if (plan.overMaximum > 0)
        plan.outcome = PlanOutcome::OverMaximum;
    return plan;
}

bool WriteTransfer(const db::Connection& connection, const TransferRequest& request, const TransferPlan& asked)
{
    db::Transaction transaction(connection);
    // Prepared again under the write lock, so that what is written is what
    // the data holds now; refused when that would replace a slot the user
    // was not asked about (filled since), or the run no longer stands.
    // (A plan read when nothing has been written to the file since is what
    // a reading now would give.)
    const bool unchanged = asked.readAt && *asked.readAt == db::changeStamp(connection);
    const TransferPlan plan = unchanged ? asked : PrepareTransfer(connection, request);
    bool fits = plan.outcome == PlanOutcome::Ready;
    if (fits && !unchanged) {
        QSet<QPair<QString, QString>> agreed;
        for (const PlannedMark& m : asked.marks)
            if (m.replaces)
                agreed.insert({m.pupil, m.subject});
        for (qsizetype i = 0; fits && i < plan.marks.size(); ++i)
            fits = !plan.marks.at(i).replaces || agreed.contains({plan.marks.at(i).pupil, plan.marks.at(i).subject});
    }
    if (!fits)
        throw db::DbException(db::ErrorCode::NotAllowed,
                              u"The marks or the grade book changed while the transfer was being confirmed; "
                              u"nothing was written. Run the transfer again."_s,
                              u"Tessarin.GradeBookTransfer"_s);

    ProgressRun run(u"Đang chuyển điểm vào sổ điểm ..."_s, plan.marks.size());
    db::Statement empty(connection,
                        u"DELETE FROM mDiem WHERE mahocsinh = ? AND madiem = ? AND mamon = ? "
                        u"AND hocky = ? AND orders = ?"_s);
    db::Statement insert(connection,
                         u"INSERT INTO mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
                         u"VALUES (?, ?, ?, ?, ?, ?, ?)"_s);
    for (qsizetype i = 0; i < plan.marks.size(); ++i) {
        const PlannedMark& m = plan.marks.at(i);
        if (m.replaces) {
            empty.bind(1, m.pupil);
            empty.bind(2, request.kind.code);
            empty.bind(3, m.subject);
            empty.bind(4, request.semester);
            empty.bind(5, request.column);
            empty.execute();
            empty.reset();
        }
        insert.bind(1, m.pupil);
        insert.bind(2, request.kind.code);
        insert.bind(3, m.subject);
        insert.bind(4, request.column);
        insert.bind(5, m.value);
        insert.bind(6, request.semester);
        insert.bind(7, request.status);
        insert.execute();
        insert.reset();
        if (!run.step(i + 1))
            return false;
    }
    transaction.commit();
    return true;
}

} // namespace gradebook
