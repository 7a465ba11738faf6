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

// The marks of the request's subjects of the candidates of the group who are
// pupils of the year list and still attend, pupil by pupil (each pupil's in
// the order of the marks' key), with whether their target slot holds a mark.
// A Null mark (a subject not sat) is no mark to transfer. The group's
// registrations lead in pupil order (their group index), each pupil's marks
// and grade-book slot are found by their keys, and the subjects filter the
// pupil's few marks (the unary plus keeps SQLite from probing the key once a
// subject), so nothing is sorted.
db::Statement ReadExamMarks(const db::Connection& connection, const TransferRequest& request)
{
    db::Statement read(connection,
                       u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue, g.rowid IS NOT NULL "
                       u"FROM exmDangKyThi AS k "
                       u"INNER JOIN mDSHocsinh AS s ON s.Mahocsinh = k.MaHocSinh "
                       u"INNER JOIN exmDiem AS d ON d.MaHocSinh = k.MaHocSinh "
                       u"LEFT JOIN mDiem AS g ON g.mahocsinh = d.MaHocSinh AND g.madiem = ?1 "
                       u"AND g.mamon = d.MaMon AND g.hocky = ?2 AND g.orders = ?3 "
                       u"WHERE k.MaNhom = ?4 AND s.Khonghoc = 0 AND d.MarkValue IS NOT NULL "
                       u"AND +d.MaMon IN ("_s
                           + Placeholders(request.subjects.size()) + u") ORDER BY k.MaHocSinh"_s);
    read.bind(1, request.kind.code);
    read.bind(2, request.semester);
    read.bind(3, request.column);
    read.bind(4, request.group);
    for (qsizetype i = 0; i < request.subjects.size(); ++i)
        read.bind(int(i) + 5, request.subjects.at(i));
    return read;
}

// The text read, sharing the data of an equal text of `seen` (each subject
// comes once a pupil), else added to it.
QString sharedText(const QVariant& value, QStringList& seen)
{
    QString text = value.toString();
    for (const QString& known : seen)
        if (known == text)
            return known;
    seen.append(text);
    return text;
}

// What the keys of mDiem would refuse, checked once for the run: the mark
// kind and each subject must be in their lists. The pupils are: the plan
// holds only pupils of the year list, read in the writing transaction or
// with nothing written since.
void checkParents(const db::Connection& connection, const TransferRequest& request, const TransferPlan& plan)
{
    db::Connection c(connection);
    const auto refuse = [](const QString& what) {
        throw db::DbException(db::ErrorCode::IntegrityViolation,
                              what + u" is not in the school's lists; nothing was written."_s,
                              u"Tessarin.GradeBookTransfer"_s);
    };
    if (!c.scalar(u"SELECT 1 FROM rPLDiem WHERE Madiem = ?"_s, {request.kind.code}).isValid())
        refuse(u"The mark kind "_s + QString::number(request.kind.code));
    QStringList subjects;
    db::Statement listed(c, u"SELECT 1 FROM mDSMonhoc WHERE Mamon = ?"_s);
    for (const PlannedMark& m : plan.marks) {
        if (subjects.contains(m.subject))
            continue;
        subjects.append(m.subject);
        listed.reset();
        listed.bind(1, m.subject);
        if (!listed.step())
            refuse(u"The subject "_s + m.subject);
    }
}

} // namespace

TransferPlan PrepareTransfer(const db::Connection& connection, const TransferRequest& request)
{
    TransferPlan plan;
    plan.readAt = db::changeStamp(connection); // before the reading: a change after it shows
    if (request.kind.columns < 1 || request.column < 1 || request.column > request.kind.columns) {
        plan.outcome = PlanOutcome::NoColumns;
        return plan;
    }
    if (request.subjects.isEmpty()) {
        plan.outcome = PlanOutcome::NoMarks;
        return plan;
    }
    db::Statement read = ReadExamMarks(connection, request);
    bool anyMark = false;
    QString lastPupil; // its marks come together: one copy of the code serves them
    QStringList subjects;
    while (read.step()) {
        anyMark = true;
        if (request.limit > 10)
            break; // refused below: only whether there are marks counts
        const double mark = read.value(2).toDouble();
        if (!Passes(mark, request.comparison, request.limit))
            continue;
        const std::optional<double> value
            = ValueToWrite(mark * request.coefficient, request.kind, request.rounding, request.cap);
        if (!value) {
            ++plan.overMaximum;
            continue;
        }
        const bool occupied = read.value(3).toLongLong() != 0;
        QString pupil = read.value(0).toString();
        if (pupil == lastPupil)
            pupil = lastPupil;
        else
            lastPupil = pupil;
        plan.marks.append({pupil, sharedText(read.value(1), subjects), *value, occupied});
        plan.replaced += occupied ? 1 : 0;
    }
    if (!anyMark) {
        plan.outcome = PlanOutcome::NoMarks;
        return plan;
    }
    if (request.limit > 10) {
        plan.outcome = PlanOutcome::LimitAbove10;
        return plan;
    }
    if (plan.marks.isEmpty() && plan.overMaximum == 0)
        plan.outcome = PlanOutcome::NoneMatchFilter;
    else if (plan.overMaximum > 0)
        plan.outcome = PlanOutcome::OverMaximum;
    return plan;
}

bool WriteTransfer(const db::Connection& connection, const TransferRequest& request, const TransferPlan& asked)
{
    db::Connection c(connection);
    // The keys of the rows written are checked below, once for the run
    // (unless the caller holds a transaction, where the setting cannot
    // change and SQLite checks each row).
    const db::ForeignKeysSuspended keysSuspended(c);
    db::Transaction transaction(c);
    // Prepared again under the write lock, so that what is written is what
    // the data holds now; refused when that would replace a slot the user
    // was not asked about (filled since), or the run no longer stands.
    // (A plan read when nothing has been written to the file since is what
    // a reading now would give.)
    const bool unchanged = asked.readAt && *asked.readAt == db::changeStamp(c);
    const TransferPlan plan = unchanged ? asked : PrepareTransfer(c, request);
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
    if (keysSuspended.active())
        checkParents(c, request, plan);

    // The marks are staged in a table of the connection's own, one progress
    // step each, and go into the grade book in one statement: a slot that
    // holds a mark is emptied and filled (the plan says which, and the user
    // agreed), the others filled.
    ProgressRun run(u"Đang chuyển điểm vào sổ điểm ..."_s, plan.marks.size());
    c.execute(u"DROP TABLE IF EXISTS temp.GradeBookRun"_s);
    c.execute(u"CREATE TEMP TABLE GradeBookRun (pupil TEXT, subject TEXT, value REAL)"_s);
    {
        db::Statement stage(c, u"INSERT INTO temp.GradeBookRun (pupil, subject, value) VALUES (?, ?, ?)"_s);
        for (qsizetype i = 0; i < plan.marks.size(); ++i) {
            const PlannedMark& m = plan.marks.at(i);
            stage.bind(1, m.pupil);
            stage.bind(2, m.subject);
            stage.bind(3, m.value);
            stage.execute();
            if (!run.step(i + 1))
                return false;
        }
    }
    c.execute(u"INSERT OR REPLACE INTO main.mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
              u"SELECT pupil, ?1, subject, ?2, value, ?3, ?4 FROM temp.GradeBookRun ORDER BY rowid"_s,
              {request.kind.code, request.column, request.semester, request.status});
    c.execute(u"DROP TABLE temp.GradeBookRun"_s);
    transaction.commit();
    return true;
}

} // namespace gradebook
