/*
 * Turns one exam group's subject assignments (exmPhanNhomMon) into grid rows and back.
 * LoadAssignments gives one row per exam subject, in the subject list's order, filled from the
 * stored row whose trimmed, upper-cased code matches. The cells stay text: ReadDate, ReadTime and
 * ComposeDateTime parse them, and FirstInvalidRow and RowsClash check them. SaveAssignments pairs
 * rows with subjects by index to delete, update or insert inside one transaction. Rows and
 * subjects must therefore keep the same order between loading and saving.
 */
#include "setup/SubjectAssignments.h"

#include "common/LegacyRuntime.h"
#include "platform/db/DbError.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace subjects {

namespace {

// A stored value on this day gives an empty date cell and only the time in CellsFromStored.
const QDate DayZero(1899, 12, 30);

// Null gives empty text and non-numeric values their own text; numbers print with up to 15
// significant digits, so 90.0 becomes "90" and 1.5 stays "1.5".
QString numberText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    return QString::number(number, 'g', 15);
}

// A cell holding a whole number, as the columns store it; 0 otherwise.
qint64 wholeNumber(const QString& text)
{
    // Truncates toward zero: "2.7" gives 2, while "" or "abc" give 0.
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok ? qint64(number) : 0;
}

// The leading digits of the trimmed text, 0 when there are none.
int leadingMinutes(const QString& text)
{
    const QString trimmed = text.trimmed();
    int end = 0;
    // Nine digits at most keep toInt() within int range; "90 min" gives 90.
    while (end < trimmed.size() && end < 9 && trimmed.at(end).isDigit())
        ++end;
    return end == 0 ? 0 : trimmed.left(end).toInt();
}

// The stored date-time text ("YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD") as a value.
std::optional<QDateTime> storedDateTime(const QVariant& stored)
{
    if (stored.isNull())
        return std::nullopt;
    // A value already typed as QDateTime is returned as is. Text tries the three date-time forms,
    // then a bare date at midnight; anything else gives nullopt.
    if (stored.metaType().id() == QMetaType::QDateTime)
        return stored.toDateTime();
    const QString text = stored.toString().trimmed();
    for (const QString& format : {u"yyyy-MM-dd HH:mm:ss"_s, u"yyyy-MM-dd HH:mm"_s, u"yyyy-MM-ddTHH:mm:ss"_s}) {
        const QDateTime value = QDateTime::fromString(text, format);
        if (value.isValid())
            return value;
    }
    const QDate date = QDate::fromString(text, u"yyyy-MM-dd"_s);
    if (date.isValid())
        return QDateTime(date, QTime(0, 0));
    return std::nullopt;
}

// A cell left as its mask's empty form ("  /  /    ", "  :  ") holds nothing.
bool blankMask(const QString& text)
{
    // An empty text also counts as blank, since no character disproves it.
    for (const QChar c : text)
        if (c != u' ' && c != u'/' && c != u':')
            return false;
    return true;
}

db::DbException invalidRow(int row)
{
    // The message shows row + 1, so the grid's first row reads as 1.
    return db::DbException(13, u"Type mismatch"_s,
                           u"SaveAssignments: row "_s + QString::number(row + 1) + u" holds no valid date and time"_s,
                           u"Dòng "_s + QString::number(row + 1) + u" không có ngày và giờ thi hợp lệ."_s);
}

} // namespace

QString NumericMarkText()
{
    return u"Điểm kiểu số"_s;
}

QString LetterMarkText()
{
    return u"Điểm xếp loại"_s;
}

QList<ExamGroup> LoadGroups(const db::Connection& connection)
{
    QList<ExamGroup> groups;
    db::Statement read(connection, u"SELECT MaNhom, TenNhom, SLMonthi FROM exmDSnhom ORDER BY MaNhom"_s);
    while (read.step()) {
        ExamGroup group;
        group.code = TrimBlanks(read.value(0).toString());
        group.name = read.value(1).toString();
        // A Null count reads as 0.
        group.subjectCount = read.value(2).isNull() ? 0 : int(read.value(2).toLongLong());
        groups.append(group);
    }
    return groups;
}

QList<ExamSubject> LoadExamSubjects(const db::Connection& connection)
{
    QList<ExamSubject> list;
    // Only subjects with SubjectType 0 are offered, ordered by STTMon and then code.
    db::Statement read(connection,
                       u"SELECT Mamon, Tenmon FROM mDSMonhoc WHERE SubjectType = 0 ORDER BY STTMon, Mamon"_s);
    while (read.step())
        list.append({TrimBlanks(read.value(0).toString()), read.value(1).toString()});
    return list;
}

QList<AssignmentRow> LoadAssignments(const db::Connection& connection, const QString& groupCode,
                                     const QList<ExamSubject>& subjects)
{
    struct Stored
    {
        QString subject;
        QVariant when, duration, kind, coefficient;
    };
    QList<Stored> stored;
    db::Statement read(connection,
                       u"SELECT MaMon, NgayGioThi, ThoiGianThi, RegulationType, Coefficient FROM exmPhanNhomMon "
                       u"WHERE MaNhom = ? ORDER BY rowid"_s);
    // Codes are trimmed and upper-cased here and in the subject loop, so they compare regardless
    // of padding and case.
    read.bindAll({TrimBlanks(groupCode)});
    while (read.step())
        stored.append({TrimBlanks(read.value(0).toString()).toUpper(), read.value(1), read.value(2), read.value(3),
                       read.value(4)});

    QList<AssignmentRow> rows;
    rows.reserve(subjects.size());
    for (const ExamSubject& subject : subjects) {
        AssignmentRow row;
        const QString key = TrimBlanks(subject.code).toUpper();
        // The first stored row by rowid wins if a subject appears twice; a subject with no stored
        // row keeps a default AssignmentRow.
        for (const Stored& s : std::as_const(stored)) {
            if (s.subject != key)
                continue;
            row.ticked = true;
            const DateTimeCells cells = CellsFromStored(s.when);
            row.date = cells.date;
            row.time = cells.time;
            row.duration = numberText(s.duration);
            const qint64 kind = s.kind.isNull() ? 0 : s.kind.toLongLong();
            // RegulationType 1 and 2 map to the two mark texts; Null or any other number leaves
            // the cell empty.
            row.markKind = kind == 1 ? NumericMarkText() : kind == 2 ? LetterMarkText() : QString();
            row.coefficient = numberText(s.coefficient);
            break;
        }
        rows.append(row);
    }
    return rows;
}

AssignmentRow TickedRow()
{
    // A newly ticked row starts as a numeric mark with coefficient 1.
    AssignmentRow row;
    row.ticked = true;
    row.markKind = NumericMarkText();
    row.coefficient = u"1"_s;
    return row;
}

std::optional<QDate> ReadDate(const QString& text)
{
    static const QRegularExpression pattern(u"^\\s*(\\d{1,2})\\s*/\\s*(\\d{1,2})\\s*/\\s*(\\d{4})\\s*$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Day comes first: "5/9/2024" reads as 5 September 2024, and an impossible day such as 31/02
    // gives nullopt.
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    // The pattern demands four year digits, so this also refuses years 0000 to 0099.
    if (!date.isValid() || date.year() < 100)
        return std::nullopt;
    return date;
}

std::optional<QTime> ReadTime(const QString& text)
{
    // Minutes need two digits, so "7:5" fails while "7:05" passes; hours above 23 or minutes above
    // 59 fail isValid().
    static const QRegularExpression pattern(u"^\\s*(\\d{1,2})\\s*:\\s*(\\d{2})\\s*$"_s);
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QTime time(m.captured(1).toInt(), m.captured(2).toInt());
    if (!time.isValid())
        return std::nullopt;
    return time;
}

QString AfternoonRule(const QString& typed)
{
    // Only the exact empty time mask clears the cell; unreadable text comes back unchanged.
    if (typed == u"  :  "_s)
        return QString();
    const std::optional<QTime> time = ReadTime(typed.trimmed());
    if (!time)
        return typed;
    // Times from 01:00 to 05:59 move to the afternoon: "2:30" gives "14:30", while "06:00" and
    // "12:30" return untouched, as typed.
    if (*time >= QTime(1, 0) && *time < QTime(6, 0))
        return time->addSecs(12 * 3600).toString(u"HH:mm"_s);
    return typed;
}

QString NormaliseDateCell(const QString& typed)
{
    // Only the exact empty mask is cleared; partly filled text stays for ComposeDateTime to judge.
    return typed == u"  /  /    "_s ? QString() : typed;
}

ExamDateTime ComposeDateTime(const QString& dateText, const QString& timeText)
{
    const QString dateTrimmed = blankMask(dateText) ? QString() : dateText.trimmed();
    const QString timeTrimmed = blankMask(timeText) ? QString() : timeText.trimmed();
    ExamDateTime result;
    // With both cells blank the default result returns, with no status set here.
    if (dateTrimmed.isEmpty() && timeTrimmed.isEmpty())
        return result;
    std::optional<QDate> date;
    if (!dateTrimmed.isEmpty()) {
        // The date is checked before the time, so a row with both wrong reports InvalidDate.
        date = ReadDate(dateTrimmed);
        if (!date) {
            result.status = ExamDateTime::Status::InvalidDate;
            return result;
        }
    }
    std::optional<QTime> time;
    if (!timeTrimmed.isEmpty()) {
        time = ReadTime(timeTrimmed);
        if (!time) {
            result.status = ExamDateTime::Status::InvalidTime;
            return result;
        }
    }
    // A date alone gives midnight, e.g. "05/09/2024" with a blank time gives 2024-09-05 00:00; a
    // time alone is refused.
    if (!date) {
        result.status = ExamDateTime::Status::TimeWithoutDate;
        return result;
    }
    result.status = ExamDateTime::Status::Valid;
    result.value = QDateTime(*date, time.value_or(QTime(0, 0)));
    return result;
}

DateTimeCells CellsFromStored(const QVariant& stored)
{
    const std::optional<QDateTime> value = storedDateTime(stored);
    if (!value)
        return {};
    DateTimeCells cells;
    if (value->date() != DayZero)
        cells.date = value->date().toString(u"dd/MM/yyyy"_s);
    // The time is always written, so a stored bare date shows "00:00".
    cells.time = value->time().toString(u"HH:mm"_s);
    return cells;
}

std::optional<RowProblem> FirstInvalidRow(const QList<AssignmentRow>& rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const AssignmentRow& row = rows.at(i);
        if (!row.ticked)
            continue;
        switch (ComposeDateTime(row.date, row.time).status) {
        case ExamDateTime::Status::InvalidDate:
        // A time without a date is reported against the date cell; unticked rows are never
        // checked.
        case ExamDateTime::Status::TimeWithoutDate: return RowProblem{i, RowProblem::Kind::Date};
        case ExamDateTime::Status::InvalidTime: return RowProblem{i, RowProblem::Kind::Time};
        case ExamDateTime::Status::Empty:
        case ExamDateTime::Status::Valid: break;
        }
    }
    return std::nullopt;
}

bool RowsClash(const AssignmentRow& a, const AssignmentRow& b)
{
    if (!a.ticked || !b.ticked)
        return false;
    if (a.date.trimmed().isEmpty() || b.date.trimmed().isEmpty())
        return false;
    const std::optional<QDate> dayA = ReadDate(a.date);
    const std::optional<QDate> dayB = ReadDate(b.date);
    if (!dayA || !dayB || *dayA != *dayB)
        return false;
    const std::optional<QTime> timeA = ReadTime(a.time);
    const std::optional<QTime> timeB = ReadTime(b.time);
    if (!timeA || !timeB)
        return false;
    const int startA = timeA->hour() * 60 + timeA->minute();
    const int startB = timeB->hour() * 60 + timeB->minute();
    const int endA = startA + leadingMinutes(a.duration);
    const int endB = startB + leadingMinutes(b.duration);
    // Both spans are closed, so touching counts: 07:30 lasting 90 ends at minute 540, and a row
    // starting at 09:00 (540) clashes. A duration without leading digits counts as 0. Rows with an
    // empty or unreadable date or time never clash.
    return (startA <= startB && startB <= endA) || (startB <= startA && startA <= endB);
}

bool OverlappedHour(const QList<AssignmentRow>& rows)
{
    // Returns false at the first clashing pair and true when no pair clashes, comparing each pair
    // once.
    for (int a = 0; a + 1 < rows.size(); ++a)
        for (int b = a + 1; b < rows.size(); ++b)
            if (RowsClash(rows.at(a), rows.at(b)))
                return false;
    return true;
}

bool SubjectHasMarks(const db::Connection& connection, const QString& groupCode, const QString& subjectCode)
{
    // Counts the subject's marks held by pupils registered in the group; the join through
    // exmPhanNhomMon also needs the subject to be assigned to the group.
    return db::Connection(connection)
               .scalar(u"SELECT COUNT(*) FROM exmDiem, exmDangKyThi, exmPhanNhomMon "
                       u"WHERE exmPhanNhomMon.MaMon = exmDiem.MaMon "
                       u"AND exmDiem.MaHocSinh = exmDangKyThi.MaHocSinh "
                       u"AND exmDangKyThi.MaNhom = exmPhanNhomMon.MaNhom "
                       u"AND exmPhanNhomMon.MaNhom = ? AND exmPhanNhomMon.MaMon = ?"_s,
                       {TrimBlanks(groupCode), TrimBlanks(subjectCode)})
               .toLongLong()
        > 0;
}

bool SubjectHasExamRecords(const db::Connection& connection, const QString& groupCode, const QString& subjectCode)
{
    // The same test against exam-day records in exmChitietThi.
    return db::Connection(connection)
               .scalar(u"SELECT COUNT(*) FROM exmChitietThi, exmDangKyThi, exmPhanNhomMon "
                       u"WHERE exmPhanNhomMon.MaMon = exmChitietThi.MaMon "
                       u"AND exmChitietThi.MaHocSinh = exmDangKyThi.MaHocSinh "
                       u"AND exmDangKyThi.MaNhom = exmPhanNhomMon.MaNhom "
                       u"AND exmPhanNhomMon.MaNhom = ? AND exmPhanNhomMon.MaMon = ?"_s,
                       {TrimBlanks(groupCode), TrimBlanks(subjectCode)})
               .toLongLong()
        > 0;
}

void SaveAssignments(const db::Connection& connection, const QString& groupCode, const QList<ExamSubject>& subjects,
                     const QList<AssignmentRow>& rows)
{
    // Validation runs before the transaction opens, so an invalid ticked row throws with nothing
    // written.
    if (const std::optional<RowProblem> problem = FirstInvalidRow(rows))
        throw invalidRow(problem->row);
    const QString group = TrimBlanks(groupCode);
    db::Transaction transaction(connection);
    db::Statement update(connection,
                         u"UPDATE exmPhanNhomMon SET NgayGioThi = ?, ThoiGianThi = ?, RegulationType = ?, "
                         u"Coefficient = ? WHERE MaNhom = ? AND MaMon = ?"_s);
    db::Statement insert(connection,
                         u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, "
                         u"Coefficient) VALUES (?, ?, ?, ?, ?, ?)"_s);
    db::Statement remove(connection, u"DELETE FROM exmPhanNhomMon WHERE MaNhom = ? AND MaMon = ?"_s);
    // Rows pair with subjects by index, and the surplus of the longer list is ignored.
    const int count = int(std::min(subjects.size(), rows.size()));
    for (int k = 0; k < count; ++k) {
        const AssignmentRow& row = rows.at(k);
        const QString subject = TrimBlanks(subjects.at(k).code);
        if (!row.ticked) {
            remove.bindAll({group, subject});
            remove.execute();
            remove.reset();
            continue;
        }
        const ExamDateTime when = ComposeDateTime(row.date, row.time);
        // After FirstInvalidRow a ticked row is either Valid or Empty; Empty stores Null.
        const QVariant stored = when.status == ExamDateTime::Status::Valid
            ? QVariant(when.value.toString(u"yyyy-MM-dd HH:mm:ss"_s))
            : QVariant();
        const QString kindText = row.markKind.trimmed();
        // The list offers the two kinds only; anything else counts as numeric.
        const int kind = kindText == LetterMarkText() ? 2 : 1;
        // Both are truncated whole numbers, so a coefficient of "1.5" saves as 1 and blank text as
        // 0.
        const qint64 duration = wholeNumber(row.duration);
        const qint64 coefficient = wholeNumber(row.coefficient);
        update.bindAll({stored, duration, kind, coefficient, group, subject});
        const int changed = update.execute();
        update.reset();
        // An update touching no row means the subject had no assignment yet, so it is inserted
        // with the same values.
        if (changed == 0) {
            insert.bindAll({group, subject, stored, duration, kind, coefficient});
            insert.execute();
            insert.reset();
        }
    }
    transaction.commit();
}

} // namespace subjects
