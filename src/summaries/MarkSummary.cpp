#include "summaries/MarkSummary.h"

#include "common/LegacyRuntime.h"
#include "common/ShownValues.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/VietTextHelper.h"

#include <bit>
#include <cfenv>
#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace marksummary {

namespace {

// The candidates of the summary: a room of the group, or the whole group.
QString scopeCondition(std::optional<qint64> room)
{
    return room ? u"exmDangKyThi.MaNhom = ?1 AND exmDangKyThi.PhongThi = ?2"_s : u"exmDangKyThi.MaNhom = ?1"_s;
}

void bindScope(db::Statement& read, const QString& groupCode, std::optional<qint64> room)
{
    read.bind(1, groupCode);
    if (room)
        read.bind(2, *room);
}

// The group's subject rows, named or not: a record or mark of a subject of
// the group counts, and shows in the column of that subject when it is one
// of the summary's.
struct GroupSubject
{
    QString code;
    qint64 key = 0;  // its exmPhanNhomMon row
    int column = -1; // among the summary's subjects; -1 for none
};

std::vector<GroupSubject> readGroupSubjects(const db::Connection& year, const QString& groupCode,
                                            const std::vector<Subject>& subjects)
{
    QHash<qint64, int> column;
    for (size_t k = 0; k < subjects.size(); ++k)
        column.insert(subjects[k].key, int(k));
    std::vector<GroupSubject> group;
    db::Statement read(year, u"SELECT rowid, MaMon FROM exmPhanNhomMon WHERE MaNhom = ?"_s);
    read.bind(1, groupCode);
    while (read.step()) {
        const qint64 key = read.value(0).toLongLong();
        group.push_back({read.value(1).toString(), key, column.value(key, -1)});
    }
    return group;
}

// A read of the candidates of the scope joined with their rows of `table`
// (exam-day records or marks), in seat order: the order of the group's room
// index and of the candidates' own read, and the order the exam-day and mark
// windows save those rows in, so that their pages come in turn. Each
// candidate's rows are found through one lookup of his code. The columns:
// the candidate's key, the place of the row's subject among the group's
// (-1 for none: the codes compared by the store, as it compares them,
// without regard to case), then `columns`.
QString seatOrderRead(const QString& columns, const QString& table, std::optional<qint64> room,
                      const std::vector<GroupSubject>& group)
{
    QString subject = group.empty() ? u"-1"_s : u"CASE "_s + table + u".MaMon"_s;
    for (size_t i = 0; i < group.size(); ++i)
        subject += u" WHEN ?"_s + QString::number(i + 3) + u" THEN "_s + QString::number(i);
    if (!group.empty())
        subject += u" ELSE -1 END"_s;
    return u"SELECT exmDangKyThi.rowid, "_s + subject + u", "_s + columns + u" FROM exmDangKyThi CROSS JOIN "_s
        + table + u" ON "_s + table + u".MaHocSinh = exmDangKyThi.MaHocSinh WHERE "_s + scopeCondition(room)
        + u" ORDER BY exmDangKyThi.PhongThi, exmDangKyThi.SttPhongThi, exmDangKyThi.rowid"_s;
}

void bindSeatOrderRead(db::Statement& read, const QString& groupCode, std::optional<qint64> room,
                       const std::vector<GroupSubject>& group)
{
    bindScope(read, groupCode, room);
    for (size_t i = 0; i < group.size(); ++i)
        read.bind(int(i) + 3, group[i].code);
}

QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

QString line(const QString& prefix, const QString& count, const QString& percent)
{
    return prefix + count + u" [Chiếm : "_s + percent + u"%]"_s;
}

bool above0(const QVariant& v)
{
    return !v.isNull() && v.toDouble() > 0;
}

// The texts of the grid that repeat (marks, totals, birth dates), each made
// once and shared by every cell that shows it.
class SharedTexts
{
public:
    explicit SharedTexts(int charset)
        : m_charset(charset)
    {
    }

    QString number(const QVariant& value) { return value.isNull() ? QString() : mark(value.toDouble(), 1); }

    QString mark(double value, int regulationType)
    {
        QHash<quint64, QString>& cache = regulationType == 2 ? m_letters : m_numbers;
        const quint64 key = std::bit_cast<quint64>(value);
        if (auto it = cache.constFind(key); it != cache.constEnd())
            return *it;
        const QString text = SubjectMarkText(value, regulationType, LetterGrades, m_charset);
        cache.insert(key, text);
        return text;
    }

    QString birthDate(const QVariant& value)
    {
        if (value.typeId() != QMetaType::QString)
            return ShownDate(value);
        const QString stored = value.toString();
        if (auto it = m_dates.constFind(stored); it != m_dates.constEnd())
            return *it;
        const QString text = ShownDate(value);
        m_dates.insert(stored, text);
        return text;
    }

private:
    int m_charset;
    QHash<quint64, QString> m_numbers, m_letters;
    QHash<QString, QString> m_dates;
};

} // namespace

std::vector<GroupEntry> ReadGroups(const db::Connection& year)
{
    const QList<ExamGroupEntry> groups = ReadExamGroupList(year, ExamGroupOrder::AsEntered);
    return {groups.begin(), groups.end()};
}

std::vector<qint64> ReadRooms(const db::Connection& year, const QString& groupCode)
{
    const QList<qint64> rooms = ReadExamGroupRooms(year, groupCode);
    return {rooms.begin(), rooms.end()};
}

std::vector<Subject> ReadSubjects(const db::Connection& year, const QString& groupCode)
{
    std::vector<Subject> subjects;
    db::Statement read(year,
                       u"SELECT exmPhanNhomMon.rowid, exmPhanNhomMon.MaMon, mDSMonhoc.Tenmon, "
                       u"exmPhanNhomMon.RegulationType "
                       u"FROM exmPhanNhomMon INNER JOIN mDSMonhoc ON mDSMonhoc.Mamon = exmPhanNhomMon.MaMon "
                       u"WHERE exmPhanNhomMon.MaNhom = ? ORDER BY exmPhanNhomMon.rowid"_s);
    read.bind(1, groupCode);
    while (read.step())
        subjects.push_back({read.value(0).toLongLong(), read.value(1).toString(), read.value(2).toString(),
                            read.value(3).isNull() ? 1 : read.value(3).toInt()});
    return subjects;
}

std::vector<Candidate> ReadCandidates(const db::Connection& year, const QString& groupCode, std::optional<qint64> room)
{
    std::vector<Candidate> candidates;
    db::Statement read(year,
                       u"SELECT rowid, MaHocSinh, SBD, Hoten, NgaySinh, Gioitinh, MarkAdd, MarkEx, MarkTotal "
                       u"FROM exmDangKyThi WHERE "_s
                           + scopeCondition(room) + u" ORDER BY PhongThi, SttPhongThi, rowid"_s);
    bindScope(read, groupCode, room);
    while (read.step())
        candidates.push_back({read.value(0).toLongLong(), read.value(1).toString(), read.value(2), read.value(3),
                              read.value(4), read.value(5), read.value(6), read.value(7), read.value(8)});
    return candidates;
}

QString MarkText(double value)
{
    return ShownMark(value);
}

QString SubjectMarkText(double value, int regulationType, const LetterGradeSet& grades, int charset)
{
    return regulationType == 2 ? ShownLetterGrade(value, grades, charset) : MarkText(value);
}

qint64 RoundHalfEven(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return qint64(rounded);
}

ExamDayCounter::ExamDayCounter(const std::vector<Subject>& subjects)
    : m_subjects(subjects)
{
    for (const Subject& subject : subjects)
        m_counts.insert(subject.key, Count{});
}

void ExamDayCounter::add(const ExamDayRow& row)
{
    ++m_rows;
    const auto it = m_counts.find(row.subject);
    if (it == m_counts.end())
        return;
    ++it->n;
    if (!row.sat)
        return;
    ++it->s;
    if (row.discipline >= 1 && row.discipline <= 3)
        ++it->d[size_t(row.discipline - 1)];
}

ExamDayTotals ExamDayCounter::totals() const
{
    ExamDayTotals t;
    t.subjects = int(m_subjects.size());
    for (const Subject& subject : m_subjects) {
        const Count c = m_counts.value(subject.key);
        t.sitters += c.s;
        for (size_t k = 0; k < 3; ++k)
            t.level[k] += c.d[k];
        if (c.n > 0) {
            t.sitterPercent = RoundHalfEven(double(c.s) / double(c.n) * 100 + double(t.sitterPercent));
            for (size_t k = 0; k < 3; ++k)
                t.levelPercent[k] = RoundHalfEven(double(c.d[k]) / double(c.n) * 100 + double(t.levelPercent[k]));
        }
    }
    return t;
}

ExamDayTotals TallyExamDay(const std::vector<Subject>& subjects, const std::vector<ExamDayRow>& rows)
{
    ExamDayCounter counter(subjects);
    for (const ExamDayRow& row : rows)
        counter.add(row);
    return counter.totals();
}

std::array<QString, 4> ExamDayLines(const ExamDayTotals& t, Scope scope)
{
    if (t.subjects <= 0)
        return {};
    const double S = t.subjects;
    const auto avg = [S](qint64 v) { return QString::number(RoundHalfEven(double(v) / S)); };
    return {
        line(scope == Scope::Room ? u"Số thí sinh dự thi : "_s : u"Số thí sinh đã dự thi : "_s, avg(t.sitters),
             avg(t.sitterPercent)),
        line(u"Số thí sinh bị thông báo nhắc nhở : "_s, avg(t.level[0]), avg(t.levelPercent[0])),
        line(u"Số thí sinh bị lập biên bản : "_s, avg(t.level[1]), avg(t.levelPercent[1])),
        line(u"Số thí sinh bị cảnh cáo, trừ điểm : "_s, avg(t.level[2]), avg(t.levelPercent[2])),
    };
}

std::array<QString, 2> BonusLines(qint64 bonus, qint64 penalty, qint64 candidates, Scope scope)
{
    const auto share = [candidates](qint64 c) {
        const double percent = candidates == 0 ? 0 : double(c) / double(candidates) * 100;
        return std::pair{QString::number(c), QString::number(percent, 'g', 15)};
    };
    const auto [bonusCount, bonusPercent] = share(bonus);
    const auto [penaltyCount, penaltyPercent] = share(penalty);
    const bool room = scope == Scope::Room;
    return {line(room ? u"Số học sinh được thưởng điểm : "_s : u"Số thí sinh được thưởng điểm : "_s, bonusCount,
                 bonusPercent),
            line(room ? u"Số học sinh bị phạt điểm : "_s : u"Số thí sinh bị phạt điểm : "_s, penaltyCount,
                 penaltyPercent)};
}

std::array<QString, 2> BonusLines(const std::vector<Candidate>& candidates, Scope scope)
{
    qint64 bonus = 0, penalty = 0;
    for (const Candidate& candidate : candidates) {
        bonus += above0(candidate.markAdd) ? 1 : 0;
        penalty += above0(candidate.markEx) ? 1 : 0;
    }
    return BonusLines(bonus, penalty, qint64(candidates.size()), scope);
}

size_t SummaryRows::appendRow()
{
    const size_t row = size();
    m_cells.resize(m_cells.size() + size_t(m_width));
    return row;
}

QStringList SummaryRows::operator[](size_t row) const
{
    const auto first = m_cells.begin() + std::ptrdiff_t(row * size_t(m_width));
    return QStringList(first, first + m_width);
}

bool operator==(const SummaryRows& rows, const std::vector<QStringList>& lists)
{
    if (rows.size() != lists.size())
        return false;
    for (size_t r = 0; r < lists.size(); ++r) {
        const QStringList& list = lists[r];
        if (list.size() != rows.width())
            return false;
        for (qsizetype c = 0; c < list.size(); ++c)
            if (rows.cell(r, c) != list.at(c))
                return false;
    }
    return true;
}

QString StopMessage(Stop stop)
{
    switch (stop) {
    case Stop::NoSubject: return u"Nhóm thi chưa được phân công môn thi!<bo Thoát><ix>"_s;
    case Stop::NoCandidate: return u"Phòng thi không có học sinh!<bo Đóng><ix>"_s;
    case Stop::NoRoom: return u"Nhóm thi không tồn tại phòng nào!<bo Đóng><ix>"_s;
    case Stop::NoGroupPupil: return u"Nhóm thi không tồn tại học sinh!<bo Đóng><ix>"_s;
    case Stop::None:
    case Stop::QueryFailed: break;
    }
    return {};
}

SummaryFigures LoadSummary(const db::Connection& year, Scope scope, const QString& groupCode, const QString& groupName,
                           qint64 room, const std::function<void()>& onQueryFailure)
{
    SummaryFigures f;
    const std::optional<qint64> roomChoice = scope == Scope::Room ? std::optional<qint64>(room) : std::nullopt;
    // A step whose query fails reports it and stops the load.
    const auto attempt = [&](auto&& step) {
        try {
            step();
            return true;
        } catch (const db::DbException&) {
            if (onQueryFailure)
                onQueryFailure();
            f.stop = Stop::QueryFailed;
            return false;
        }
    };

    if (scope == Scope::Room)
        f.roomLine = u"Phòng thi số : "_s + QString::number(room);
    f.groupLine = u"Nhóm thi : "_s + groupName;

    qint64 groupCount = 0; // the group's candidates, counted before they are read
    if (scope == Scope::Group) {
        // The room count and the candidate count come first: either one that
        // is missing or cannot be read stops the load, so nothing below
        // reads rows this load never reached.
        QVariant rooms;
        bool hasRow = false;
        if (!attempt([&] {
                db::Statement read(year, u"SELECT SLPhongthi FROM exmDSnhom WHERE MaNhom = ?"_s);
                read.bind(1, groupCode);
                hasRow = read.step();
                if (hasRow)
                    rooms = read.value(0);
            }))
            return f;
        if (!hasRow || rooms.isNull() || rooms.toLongLong() == 0) {
            f.stop = Stop::NoRoom;
            return f;
        }
        f.roomLine = u"Số lượng phòng thi : "_s + QString::number(rooms.toLongLong());

        qint64 count = 0;
        if (!attempt([&] {
                db::Statement read(year, u"SELECT COUNT(*) AS SISO FROM exmDangKyThi WHERE MaNhom = ?"_s);
                read.bind(1, groupCode);
                if (read.step())
                    count = read.value(0).toLongLong();
            }))
            return f;
        if (count == 0) {
            f.stop = Stop::NoGroupPupil;
            return f;
        }
        f.countLine = u"Tổng số học sinh trong nhóm : "_s + QString::number(count);
        groupCount = count;
    }

    std::vector<Subject> subjects;
    if (!attempt([&] { subjects = ReadSubjects(year, groupCode); }))
        return f;
    if (subjects.empty()) {
        f.stop = Stop::NoSubject;
        return f;
    }
    const int S = int(subjects.size());
    f.header << u"STT"_s << u"SBD"_s << u"Họ và tên"_s << u"Ngày sinh"_s << u"Giới tính"_s;
    for (const Subject& s : subjects)
        f.header << shown(s.name);
    f.header << u"Điểm cộng"_s << u"Trừ điểm"_s << u"Tổng điểm"_s;
    f.columnWidths.assign(size_t(S + 8), 1300);
    f.columnWidths[2] = 2500;
    if (scope == Scope::Room) {
        f.columnWidths[0] = 600;
    } else {
        f.columnWidths[0] = 800;
        f.columnWidths[1] = 1500;
    }

    // The grid is built as the rows are read, without keeping what it no
    // longer needs: each candidate's row of texts, its place by its key, and
    // the counts of the bonus lines. It reaches the result only when the
    // candidates and their marks have been read whole.
    SharedTexts texts(DataCharset);
    const int width = 5 + S + 3;
    SummaryRows rows(width);
    rows.reserve(size_t(std::max<qint64>(groupCount, 0)));
    std::vector<qint64> rowKeys; // each row's candidate
    rowKeys.reserve(size_t(std::max<qint64>(groupCount, 0)));
    qint64 bonus = 0, penalty = 0;
    if (!attempt([&] {
            db::Statement read(year,
                               u"SELECT rowid, SBD, Hoten, NgaySinh, Gioitinh, MarkAdd, MarkEx, MarkTotal "
                               u"FROM exmDangKyThi WHERE "_s
                                   + scopeCondition(roomChoice) + u" ORDER BY PhongThi, SttPhongThi, rowid"_s);
            bindScope(read, groupCode, roomChoice);
            while (read.step()) {
                const size_t row = rows.appendRow();
                rows.cell(row, 0) = QString::number(row + 1);
                rows.cell(row, 1) = shown(read.value(1));
                rows.cell(row, 2) = shown(read.value(2));
                rows.cell(row, 3) = texts.birthDate(read.value(3));
                rows.cell(row, 4) = ShownGender(read.value(4));
                const QVariant add = read.value(5), ex = read.value(6);
                rows.cell(row, 5 + S) = texts.number(add);
                rows.cell(row, 6 + S) = texts.number(ex);
                rows.cell(row, 7 + S) = texts.number(read.value(7));
                bonus += above0(add) ? 1 : 0;
                penalty += above0(ex) ? 1 : 0;
                rowKeys.push_back(read.value(0).toLongLong());
            }
        })) {
        return f;
    }
    if (scope == Scope::Room) {
        if (rows.empty()) {
            f.stop = Stop::NoCandidate;
            return f;
        }
        f.countLine = u"Số lượng thí sinh trong phòng thi : "_s + QString::number(rows.size());
    }

    // The marks and the exam-day records come in the candidates' order, so a
    // mark's row is the one at the cursor or the next; a row met out of turn
    // (the file changed between the reads) is found by its key.
    // A run of candidates without marks is passed over by the same lookup.
    QHash<qint64, int> rowOfKey;
    size_t cursor = 0;
    const auto rowOf = [&](qint64 key) -> int {
        for (size_t i = cursor; i < cursor + 4 && i < rowKeys.size(); ++i)
            if (rowKeys[i] == key) {
                cursor = i;
                return int(i);
            }
        if (rowOfKey.isEmpty())
            for (size_t i = 0; i < rowKeys.size(); ++i)
                rowOfKey.insert(rowKeys[i], int(i));
        const int found = rowOfKey.value(key, -1);
        if (found >= 0)
            cursor = size_t(found);
        return found;
    };
    std::vector<GroupSubject> group;
    if (!attempt([&] {
            group = readGroupSubjects(year, groupCode, subjects);
            db::Statement read(year, seatOrderRead(u"exmDiem.MarkValue"_s, u"exmDiem"_s, roomChoice, group));
            bindSeatOrderRead(read, groupCode, roomChoice, group);
            while (read.step()) {
                const int place = read.value(1).toInt();
                const int k = place < 0 || size_t(place) >= group.size() ? -1 : group[size_t(place)].column;
                if (k < 0)
                    continue;
                const int row = rowOf(read.value(0).toLongLong());
                if (row < 0)
                    continue;
                const QVariant value = read.value(2);
                const Subject& s = subjects[size_t(k)];
                rows.cell(size_t(row), 5 + k)
                    = value.isNull() ? QString() : texts.mark(value.toDouble(), s.regulationType);
            }
        })) {
        return f;
    }
    rowKeys = {};
    rowOfKey = {};
    f.rows = std::move(rows);

    // A failed exam-day read leaves lines 0 to 3 empty; 4 and 5 come from
    // the candidates all the same. The rows are counted as they are read.
    ExamDayCounter examDay(subjects);
    const bool examDayRead = attempt([&] {
        ExamDayCounter counter(subjects);
        db::Statement read(year, seatOrderRead(u"exmChitietThi.DaThi, exmChitietThi.KyLuat"_s, u"exmChitietThi"_s,
                                               roomChoice, group));
        bindSeatOrderRead(read, groupCode, roomChoice, group);
        while (read.step()) {
            const int place = read.value(1).toInt();
            if (place < 0 || size_t(place) >= group.size())
                continue;
            const QVariant discipline = read.value(3);
            counter.add({group[size_t(place)].key, IsTrue(read.value(2)), discipline.isNull() ? 0 : discipline.toInt()});
        }
        examDay = std::move(counter);
    });
    f.stop = Stop::None; // the grid is whole: the reported failure costs lines 0 to 3 only
    if (examDayRead && examDay.rows() > 0) {
        const auto lines = ExamDayLines(examDay.totals(), scope);
        std::copy(lines.begin(), lines.end(), f.statistics.begin());
    }
    const auto bonusLines = BonusLines(bonus, penalty, qint64(f.rows.size()), scope);
    f.statistics[4] = bonusLines[0];
    f.statistics[5] = bonusLines[1];
    return f;
}

} // namespace marksummary
