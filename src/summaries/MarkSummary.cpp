#include "summaries/MarkSummary.h"

#include "common/LegacyRuntime.h"
#include "examday/ExamFormPages.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/text/VietTextHelper.h"

#include <cfenv>
#include <cmath>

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

QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

QString optionalNumber(const QVariant& value)
{
    return value.isNull() ? QString() : MarkText(value.toDouble());
}

QString line(const QString& prefix, const QString& count, const QString& percent)
{
    return prefix + count + u" [Chiếm : "_s + percent + u"%]"_s;
}

} // namespace

std::vector<GroupEntry> ReadGroups(const db::Connection& year)
{
    std::vector<GroupEntry> groups;
    db::Statement read(year, u"SELECT MaNhom, TenNhom FROM exmDSnhom ORDER BY rowid"_s);
    while (read.step())
        groups.push_back({read.value(0).toString(), read.value(1).toString()});
    return groups;
}

std::vector<qint64> ReadRooms(const db::Connection& year, const QString& groupCode)
{
    std::vector<qint64> rooms;
    db::Statement read(year,
                       u"SELECT DISTINCT PhongThi FROM exmDangKyThi WHERE MaNhom = ? AND PhongThi IS NOT NULL "
                       u"ORDER BY PhongThi"_s);
    read.bind(1, groupCode);
    while (read.step())
        rooms.push_back(read.value(0).toLongLong());
    return rooms;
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

MarkTable ReadMarks(const db::Connection& year, const QString& groupCode, std::optional<qint64> room)
{
    MarkTable marks;
    db::Statement read(year,
                       u"SELECT exmDangKyThi.rowid, exmPhanNhomMon.rowid, exmDiem.MarkValue FROM exmDangKyThi "
                       u"INNER JOIN exmDiem ON exmDiem.MaHocSinh = exmDangKyThi.MaHocSinh "
                       u"INNER JOIN exmPhanNhomMon ON exmPhanNhomMon.MaNhom = exmDangKyThi.MaNhom "
                       u"AND exmPhanNhomMon.MaMon = exmDiem.MaMon WHERE "_s
                           + scopeCondition(room));
    bindScope(read, groupCode, room);
    while (read.step())
        marks.insert({read.value(0).toLongLong(), read.value(1).toLongLong()}, read.value(2));
    return marks;
}

std::vector<ExamDayRow> ReadExamDayRows(const db::Connection& year, const QString& groupCode,
                                        std::optional<qint64> room)
{
    std::vector<ExamDayRow> rows;
    db::Statement read(year,
                       u"SELECT exmPhanNhomMon.rowid, exmChitietThi.DaThi, exmChitietThi.KyLuat "
                       u"FROM exmDangKyThi INNER JOIN exmChitietThi "
                       u"ON exmChitietThi.MaHocSinh = exmDangKyThi.MaHocSinh "
                       u"INNER JOIN exmPhanNhomMon ON exmPhanNhomMon.MaNhom = exmDangKyThi.MaNhom "
                       u"AND exmPhanNhomMon.MaMon = exmChitietThi.MaMon WHERE "_s
                           + scopeCondition(room));
    bindScope(read, groupCode, room);
    while (read.step())
        rows.push_back(
            {read.value(0).toLongLong(), IsTrue(read.value(1)), read.value(2).isNull() ? 0 : read.value(2).toInt()});
    return rows;
}

QString MarkText(double value)
{
    // Seven significant digits: what a mark kept in single precision holds.
    return QString::number(value, 'g', 7);
}

QString SubjectMarkText(double value, int regulationType, const LetterGradeSet& grades, int charset)
{
    return regulationType == 2 ? examforms::LetterGradeText(value, grades, charset) : MarkText(value);
}

qint64 RoundHalfEven(double value)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return qint64(rounded);
}

ExamDayTotals TallyExamDay(const std::vector<Subject>& subjects, const std::vector<ExamDayRow>& rows)
{
    // The rows counted per subject in one pass: n rows, s sat, d(k) sat at
    // discipline level k.
    struct Count
    {
        qint64 n = 0, s = 0;
        std::array<qint64, 3> d{};
    };
    QHash<qint64, Count> counts;
    for (const Subject& subject : subjects)
        counts.insert(subject.key, Count{});
    for (const ExamDayRow& row : rows) {
        const auto it = counts.find(row.subject);
        if (it == counts.end())
            continue;
        ++it->n;
        if (!row.sat)
            continue;
        ++it->s;
        if (row.discipline >= 1 && row.discipline <= 3)
            ++it->d[size_t(row.discipline - 1)];
    }

    ExamDayTotals t;
    t.subjects = int(subjects.size());
    for (const Subject& subject : subjects) {
        const Count& c = counts[subject.key];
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

std::array<QString, 2> BonusLines(const std::vector<Candidate>& candidates, Scope scope)
{
    const auto share = [&candidates](auto field) {
        qint64 c = 0;
        for (const Candidate& candidate : candidates) {
            const QVariant& v = candidate.*field;
            if (!v.isNull() && v.toDouble() > 0)
                ++c;
        }
        const double percent = candidates.empty() ? 0 : double(c) / double(candidates.size()) * 100;
        return std::pair{QString::number(c), QString::number(percent, 'g', 15)};
    };
    const auto [bonus, bonusPercent] = share(&Candidate::markAdd);
    const auto [penalty, penaltyPercent] = share(&Candidate::markEx);
    const bool room = scope == Scope::Room;
    return {
        line(room ? u"Số học sinh được thưởng điểm : "_s : u"Số thí sinh được thưởng điểm : "_s, bonus, bonusPercent),
        line(room ? u"Số học sinh bị phạt điểm : "_s : u"Số thí sinh bị phạt điểm : "_s, penalty, penaltyPercent)};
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

    std::vector<Candidate> candidates;
    if (!attempt([&] { candidates = ReadCandidates(year, groupCode, roomChoice); }))
        return f;
    if (scope == Scope::Room) {
        if (candidates.empty()) {
            f.stop = Stop::NoCandidate;
            return f;
        }
        f.countLine = u"Số lượng thí sinh trong phòng thi : "_s + QString::number(candidates.size());
    }

    MarkTable marks;
    if (!attempt([&] { marks = ReadMarks(year, groupCode, roomChoice); }))
        return f;
    int i = 0;
    for (const Candidate& c : candidates) {
        QStringList cells;
        cells << QString::number(++i) << shown(c.number) << shown(c.name) << examforms::BirthDateText(c.birth)
              << (IsTrue(c.gender) ? u"Nam"_s : u"Nữ"_s);
        for (const Subject& s : subjects) {
            const auto it = marks.constFind({c.key, s.key});
            cells << (it == marks.constEnd() || it->isNull()
                          ? QString()
                          : SubjectMarkText(it->toDouble(), s.regulationType, LetterGrades, DataCharset));
        }
        cells << optionalNumber(c.markAdd) << optionalNumber(c.markEx) << optionalNumber(c.markTotal);
        f.rows.push_back(cells);
    }

    // A failed exam-day read leaves lines 0 to 3 empty; 4 and 5 come from
    // the candidates all the same.
    std::vector<ExamDayRow> examDay;
    const bool examDayRead = attempt([&] { examDay = ReadExamDayRows(year, groupCode, roomChoice); });
    f.stop = Stop::None; // the grid is whole: the reported failure costs lines 0 to 3 only
    if (examDayRead && !examDay.empty()) {
        const auto lines = ExamDayLines(TallyExamDay(subjects, examDay), scope);
        std::copy(lines.begin(), lines.end(), f.statistics.begin());
    }
    const auto bonus = BonusLines(candidates, scope);
    f.statistics[4] = bonus[0];
    f.statistics[5] = bonus[1];
    return f;
}

} // namespace marksummary
