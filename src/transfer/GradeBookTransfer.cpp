#include "transfer/GradeBookTransfer.h"

#include "common/Progress.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QPair>
#include <QSet>

#include <array>
#include <cmath>
#include <optional>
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
// the order of the marks' key). A Null mark (a subject not sat) is no mark to
// transfer. The group's registrations lead in pupil order (their group
// index), each pupil's marks are read by a range on their key, and the
// subjects filter the pupil's few marks (the unary plus keeps SQLite from
// probing the key once a subject), so nothing is sorted.
db::Statement ReadExamMarks(const db::Connection& connection, const TransferRequest& request)
{
    db::Statement read(connection,
                       u"SELECT d.MaHocSinh, d.MaMon, d.MarkValue "
                       u"FROM exmDangKyThi AS k "
                       u"INNER JOIN mDSHocsinh AS s ON s.Mahocsinh = k.MaHocSinh "
                       u"INNER JOIN exmDiem AS d ON d.MaHocSinh = k.MaHocSinh "
                       u"WHERE k.MaNhom = ?1 AND s.Khonghoc = 0 AND d.MarkValue IS NOT NULL "
                       u"AND +d.MaMon IN ("_s
                           + Placeholders(request.subjects.size()) + u") ORDER BY k.MaHocSinh"_s);
    read.bind(1, request.group);
    for (qsizetype i = 0; i < request.subjects.size(); ++i)
        read.bind(int(i) + 2, request.subjects.at(i));
    return read;
}

// Whether two codes are equal as the grade book's keys compare them
// (SQLite's NOCASE: only the letters A to Z folded).
bool sameCode(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return false;
    const auto folded = [](QChar c) { return c >= u'A' && c <= u'Z' ? c.unicode() + (u'a' - u'A') : c.unicode(); };
    for (qsizetype i = 0; i < a.size(); ++i)
        if (folded(a.at(i)) != folded(b.at(i)))
            return false;
    return true;
}

// The target slots that hold a mark, read beside the marks: a row for every
// attending pupil of the group, in the order of ReadExamMarks, with the
// positions in the request's list of the subjects whose slot holds a mark
// ("0,3"; Null when none does). One range of the grade book's key (pupil,
// mark kind) is read a pupil instead of one search of the whole key a mark;
// a slot's subject is matched as the key compares it (the first equal one of
// the list, as for the marks' subjects).
class FilledSlots
{
public:
    FilledSlots(const db::Connection& connection, const TransferRequest& request)
        : m_read(connection, sql(request.subjects.size()))
    {
        m_read.bind(1, request.kind.code);
        m_read.bind(2, request.semester);
        m_read.bind(3, request.column);
        m_read.bind(4, request.group);
        for (qsizetype i = 0; i < request.subjects.size(); ++i)
            m_read.bind(int(i) + 5, request.subjects.at(i));
        next();
    }

    // Moves on to the next pupil whose marks are read (the pupils come in the
    // same order here, every one of them).
    void moveTo(const QString& pupil)
    {
        while (m_row && !sameCode(m_rowPupil, pupil))
            next();
        m_positions.clear();
        if (!m_row)
            return;
        if (const QVariant filled = m_read.value(1); !filled.isNull())
            for (QStringView position : QStringView(filled.toString()).split(u','))
                m_positions.append(position.toInt());
        next();
    }

    // Whether the slot of the subject at `position` in the request's list
    // holds a mark, for the pupil moved to.
    bool holds(qsizetype position) const { return m_positions.contains(int(position)); }

private:
    static QString sql(qsizetype subjects)
    {
        QString positions;
        for (qsizetype i = 0; i < subjects; ++i)
            positions += u" WHEN ?"_s + QString::number(i + 5) + u" THEN "_s + QString::number(i);
        return u"SELECT k.MaHocSinh, (SELECT group_concat(CASE g.mamon"_s + positions
            + u" END) FROM mDiem AS g WHERE g.mahocsinh = k.MaHocSinh AND g.madiem = ?1 AND g.hocky = ?2 "
              u"AND g.orders = ?3) FROM exmDangKyThi AS k "
              u"INNER JOIN mDSHocsinh AS s ON s.Mahocsinh = k.MaHocSinh "
              u"WHERE k.MaNhom = ?4 AND s.Khonghoc = 0 ORDER BY k.MaHocSinh"_s;
    }

    void next()
    {
        m_row = m_read.step();
        if (m_row)
            m_rowPupil = m_read.value(0).toString();
    }

    db::Statement m_read;
    bool m_row = false;
    QString m_rowPupil;
    QList<int> m_positions;
};

// A subject read with the marks: its text (one copy for the run) and its
// position in the request's list (the first equal one, as the key compares).
struct SubjectRead
{
    QString text;
    qsizetype position = -1;
};

const SubjectRead& subjectRead(const QVariant& value, QList<SubjectRead>& seen, const QStringList& requested)
{
    const QString text = value.toString();
    for (const SubjectRead& known : seen)
        if (known.text == text)
            return known;
    qsizetype position = 0;
    while (position < requested.size() && !sameCode(requested.at(position), text))
        ++position;
    seen.append({text, position});
    return seen.last();
}

// What the keys of mDiem would refuse, checked once for the run: the mark
// kind and each subject must be in their lists. The pupils are: the plan
// holds only pupils of the year list, read in the writing transaction or
// with nothing written since.
void checkParents(const db::Connection& connection, const TransferRequest& request, const TransferPlan& plan)
{
    db::Connection c(connection);
    const auto refuse = [](const QString& what, const QString& shown) {
        throw db::DbException(db::ErrorCode::IntegrityViolation,
                              what + u" is not in the school's lists; nothing was written."_s,
                              u"Tessarin.GradeBookTransfer"_s,
                              shown + u" không có trong danh mục của nhà trường. Chưa có điểm nào được ghi."_s);
    };
    if (!c.scalar(u"SELECT 1 FROM rPLDiem WHERE Madiem = ?"_s, {request.kind.code}).isValid())
        refuse(u"The mark kind "_s + QString::number(request.kind.code),
               u"Loại điểm "_s + QString::number(request.kind.code));
    QStringList subjects;
    db::Statement listed(c, u"SELECT 1 FROM mDSMonhoc WHERE Mamon = ?"_s);
    for (const PlannedMark& m : plan.marks) {
        if (subjects.contains(m.subject))
            continue;
        subjects.append(m.subject);
        listed.reset();
        listed.bind(1, m.subject);
        if (!listed.step())
            refuse(u"The subject "_s + m.subject, u"Môn học "_s + m.subject);
    }
}

// The grade book's inserts of one pupil's marks: one statement writes up to
// MaxMarks marks of a pupil (the statement of each count made when first
// needed), so that the statement's start and end and the binding of the
// pupil's code come once a pupil rather than once a mark.
class PupilInserts
{
public:
    static constexpr qsizetype MaxMarks = 16;

    PupilInserts(const db::Connection& connection, const TransferRequest& request)
        : m_connection(connection),
          m_request(request)
    {
    }

    // `count` marks (1 to MaxMarks) of the same pupil.
    void write(const PlannedMark* marks, qsizetype count)
    {
        db::Statement& insert = statement(count);
        insert.bind(1, marks[0].pupil);
        for (qsizetype i = 0; i < count; ++i) {
            insert.bind(int(6 + 2 * i), marks[i].subject);
            insert.bind(int(7 + 2 * i), marks[i].value);
        }
        insert.execute();
    }

private:
    db::Statement& statement(qsizetype count)
    {
        std::optional<db::Statement>& made = m_statements[size_t(count - 1)];
        if (!made) {
            // ?1 the pupil, ?2 to ?5 the slot and status, then a subject and a value a mark.
            QString sql = u"INSERT OR REPLACE INTO main.mDiem (mahocsinh, madiem, mamon, orders, value, hocky, type) "
                          u"VALUES "_s;
            for (qsizetype i = 0; i < count; ++i)
                sql += (i == 0 ? u"(?1, ?2, ?"_s : u", (?1, ?2, ?"_s) + QString::number(6 + 2 * i) + u", ?3, ?"_s
                    + QString::number(7 + 2 * i) + u", ?4, ?5)"_s;
            made.emplace(m_connection, sql);
            made->bind(2, m_request.kind.code);
            made->bind(3, m_request.column);
            made->bind(4, m_request.semester);
            made->bind(5, m_request.status);
        }
        return *made;
    }

    db::Connection m_connection;
    const TransferRequest& m_request;
    std::array<std::optional<db::Statement>, MaxMarks> m_statements;
};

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
    FilledSlots filled(connection, request);
    db::Statement read = ReadExamMarks(connection, request);
    bool anyMark = false;
    QString lastPupil; // its marks come together: one copy of the code serves them
    QList<SubjectRead> subjects;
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
        QString pupil = read.value(0).toString();
        if (pupil == lastPupil) {
            pupil = lastPupil;
        } else {
            lastPupil = pupil;
            filled.moveTo(pupil);
        }
        const SubjectRead& subject = subjectRead(read.value(1), subjects, request.subjects);
        const bool occupied = filled.holds(subject.position);
        plan.marks.append({std::move(pupil), subject.text, *value, occupied});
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
                              u"Tessarin.GradeBookTransfer"_s,
                              u"Trong lúc bạn xác nhận, một bản khác của chương trình đã thay đổi điểm thi hoặc sổ "
                              u"điểm. Chưa có điểm nào được ghi. Bạn hãy thực hiện lại việc chuyển điểm."_s,
                              db::Cause::Changed);
    if (keysSuspended.active())
        checkParents(c, request, plan);

    // In the plan's order (the grade book's key order), one statement for a
    // pupil's marks with the pupil's code bound once, one progress step a
    // mark: a slot that holds a mark is emptied and filled (the plan says
    // which, and the user agreed), the others filled.
    ProgressRun run(u"Đang chuyển điểm vào sổ điểm ..."_s, plan.marks.size());
    PupilInserts inserts(c, request);
    for (qsizetype i = 0; i < plan.marks.size();) {
        const QString& pupil = plan.marks.at(i).pupil;
        qsizetype end = i + 1;
        while (end < plan.marks.size() && end - i < PupilInserts::MaxMarks && plan.marks.at(end).pupil == pupil)
            ++end;
        inserts.write(plan.marks.constData() + i, end - i);
        for (; i < end; ++i)
            if (!run.step(i + 1))
                return false;
    }
    transaction.commit();
    return true;
}

} // namespace gradebook
