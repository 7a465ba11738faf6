#include "summaries/OverallSummary.h"

#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace overallsummary {

namespace {

const QString NoMarksMessage = u"Chưa có thi sinh nào tham dự thi hoặc chưa có điểm thi.<bo Thoát><ix>"_s;
const QString NoSubjectsMessage = u"Nhóm thi chưa được phân công môn thi!<bo Thoát><ix>"_s;

std::optional<double> mean(double sum, qint64 count)
{
    if (count <= 0)
        return std::nullopt;
    return sum / double(count);
}

} // namespace

SummaryRows ReadSummaryRows(const db::Connection& connection, const QString& groupCode)
{
    SummaryRows rows;

    db::Statement subjects(connection,
                           u"SELECT p.MaMon, m.Tenmon, p.RegulationType FROM exmPhanNhomMon AS p "
                           u"INNER JOIN mDSMonhoc AS m ON m.Mamon = p.MaMon "
                           u"WHERE p.MaNhom = ? ORDER BY m.STTMon, p.MaMon"_s);
    subjects.bind(1, groupCode);
    while (subjects.step()) {
        const QVariant type = subjects.value(2);
        rows.subjects.append(
            {subjects.value(0).toString(), subjects.value(1).toString(), type.isNull() ? 1 : type.toInt()});
    }

    db::Statement rooms(connection,
                        u"SELECT DISTINCT PhongThi FROM exmDangKyThi "
                        u"WHERE MaNhom = ? AND PhongThi IS NOT NULL ORDER BY PhongThi"_s);
    rooms.bind(1, groupCode);
    while (rooms.step())
        rows.rooms.append(rooms.value(0).toLongLong());

    // Every mark of a subject the candidate sat, summed per room and
    // subject; candidates without a room have no row to be shown in. The
    // rows come room by room (the order of the group's room index), so a
    // room's sums are kept only until the next room starts, and the store
    // has nothing to sort; a subject's codes are one without regard to case,
    // as the store groups them.
    db::Statement cells(connection,
                        u"SELECT k.PhongThi, d.MaMon, CAST(d.MarkValue AS REAL) "
                        u"FROM exmDangKyThi AS k "
                        u"INNER JOIN exmChitietThi AS c ON c.MaHocSinh = k.MaHocSinh "
                        u"INNER JOIN exmDiem AS d ON d.MaHocSinh = c.MaHocSinh AND d.MaMon = c.MaMon "
                        u"WHERE k.MaNhom = ? AND k.PhongThi IS NOT NULL AND c.DaThi <> 0 "
                        u"AND d.MarkValue IS NOT NULL ORDER BY k.PhongThi"_s);
    cells.bind(1, groupCode);
    struct Sum
    {
        QString key; // the code, ASCII letters in capitals (the store's NOCASE)
        CellMarks cell;
    };
    std::vector<Sum> room;
    const auto flush = [&] {
        std::sort(room.begin(), room.end(), [](const Sum& a, const Sum& b) { return a.key < b.key; });
        for (Sum& sum : room)
            rows.cells.push_back(std::move(sum.cell));
        room.clear();
    };
    while (cells.step()) {
        const qint64 number = cells.value(0).toLongLong();
        if (!room.empty() && room.front().cell.room != number)
            flush();
        const QString code = cells.value(1).toString();
        QString key = code;
        for (QChar& ch : key)
            if (ch >= u'a' && ch <= u'z')
                ch = QChar(ch.unicode() - u'a' + u'A');
        auto it = std::find_if(room.begin(), room.end(), [&](const Sum& sum) { return sum.key == key; });
        if (it == room.end())
            it = room.insert(room.end(), Sum{key, CellMarks{number, code, 0, 0}});
        it->cell.sum += cells.value(2).toDouble();
        ++it->cell.count;
    }
    flush();
    return rows;
}

Summary ComputeSummary(const SummaryRows& rows)
{
    Summary s;
    s.subjects = rows.subjects;
    s.rooms = rows.rooms;
    const qsizetype R = rows.rooms.size(), S = rows.subjects.size();
    s.cells.assign(size_t(R), std::vector<std::optional<double>>(size_t(S)));
    s.roomTotals.assign(size_t(R), std::nullopt);
    s.subjectTotals.assign(size_t(S), std::nullopt);

    QHash<qint64, qsizetype> roomIndex;
    for (qsizetype r = 0; r < R; ++r)
        roomIndex.insert(rows.rooms[r], r);
    // Codes compare without regard to case, as the store does.
    QHash<QString, qsizetype> subjectIndex;
    for (qsizetype j = 0; j < S; ++j)
        subjectIndex.insert(rows.subjects[j].code.toUpper(), j);

    for (const CellMarks& c : rows.cells) {
        const auto r = roomIndex.constFind(c.room);
        const auto j = subjectIndex.constFind(c.subject.toUpper());
        if (r == roomIndex.cend() || j == subjectIndex.cend())
            continue;
        s.cells[size_t(*r)][size_t(*j)] = mean(c.sum, c.count);
    }

    std::vector<double> subjectSum(size_t(S), 0.0);
    std::vector<qint64> subjectCount(size_t(S), 0);
    for (qsizetype r = 0; r < R; ++r) {
        double sum = 0;
        qint64 count = 0;
        for (qsizetype j = 0; j < S; ++j) {
            if (const std::optional<double>& v = s.cells[size_t(r)][size_t(j)]) {
                sum += *v;
                ++count;
                subjectSum[size_t(j)] += *v;
                ++subjectCount[size_t(j)];
            }
        }
        s.roomTotals[size_t(r)] = mean(sum, count);
    }
    double groupSum = 0;
    qint64 groupCount = 0;
    for (qsizetype j = 0; j < S; ++j) {
        s.subjectTotals[size_t(j)] = mean(subjectSum[size_t(j)], subjectCount[size_t(j)]);
        if (s.subjectTotals[size_t(j)]) {
            groupSum += *s.subjectTotals[size_t(j)];
            ++groupCount;
        }
    }
    s.groupTotal = mean(groupSum, groupCount);
    return s;
}

Refusal CheckSummary(const SummaryRows& rows)
{
    if (rows.cells.empty())
        return Refusal::NoMarks;
    if (rows.subjects.isEmpty())
        return Refusal::NoSubjects;
    return Refusal::None;
}

QString RefusalMessage(Refusal refusal)
{
    switch (refusal) {
    case Refusal::NoMarks: return NoMarksMessage;
    case Refusal::NoSubjects: return NoSubjectsMessage;
    case Refusal::None: break;
    }
    return {};
}

QString NumberText(double value)
{
    const double rounded = RoundToDecimals(value, 2);
    // 'f' keeps large and small figures out of exponent form; the shortest
    // digits that read back as the same double, so 7.3 never shows as
    // 7.30000019.
    QString text = QString::number(rounded, 'f', QLocale::FloatingPointShortest);
    if (text == u"-0"_s)
        text = u"0"_s;
    return text;
}

QString FigureText(double value, const Subject& subject, const LetterGradeSet& grades, int charset)
{
    if (subject.regulationType == 2)
        return ShownLetterGrade(value, grades, charset);
    return NumberText(value);
}

SummaryGrid SummaryGridTexts(const Summary& summary, const LetterGradeSet& grades, int charset)
{
    SummaryGrid grid;
    const qsizetype S = summary.subjects.size();
    grid.header << u"STT"_s << u"Phòng thi"_s;
    for (const Subject& subject : summary.subjects)
        grid.header << VietTextHelper::decode(subject.name, charset);
    grid.header << u"Tổng hợp"_s;

    for (qsizetype r = 0; r < summary.rooms.size(); ++r) {
        QStringList row{QString::number(r + 1), QString::number(summary.rooms[r])};
        for (qsizetype j = 0; j < S; ++j) {
            const std::optional<double>& v = summary.cells[size_t(r)][size_t(j)];
            row << (v ? FigureText(*v, summary.subjects[j], grades, charset) : QString());
        }
        const std::optional<double>& total = summary.roomTotals[size_t(r)];
        row << (total ? NumberText(*total) : QString());
        grid.rows.push_back(row);
    }

    QStringList totals{QString::number(summary.rooms.size() + 1), u"Tổng hợp"_s};
    for (qsizetype j = 0; j < S; ++j) {
        const std::optional<double>& v = summary.subjectTotals[size_t(j)];
        totals << (v ? FigureText(*v, summary.subjects[j], grades, charset) : QString());
    }
    totals << (summary.groupTotal ? NumberText(*summary.groupTotal) : QString());
    grid.rows.push_back(totals);
    return grid;
}

} // namespace overallsummary
