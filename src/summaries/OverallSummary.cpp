#include "summaries/OverallSummary.h"

#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "platform/db/Connection.h"
#include "platform/text/VietTextHelper.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <optional>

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
    // subject; candidates without a room have no row to be shown in. Two
    // reads go side by side through the group's candidates in seat order
    // (the group's room index): the subjects each one sat, and his marks.
    // Each finds a candidate's rows with one lookup of his code (one read
    // joining both would look every mark up again by pupil and subject), and
    // the rows are met room by room, the order the exam-day and mark windows
    // save them in, so their pages come in turn; read in pupil order they
    // would be fetched from all over their tables.
    // A mark counts when its subject is one he sat, codes compared without
    // regard to case as the store compares them. A room's rows end before
    // the next room's start, so a room's sums are kept only until then.
    db::Statement sat(connection,
                      u"SELECT k.rowid, k.PhongThi, c.MaMon FROM exmDangKyThi AS k "
                      u"LEFT JOIN exmChitietThi AS c ON c.MaHocSinh = k.MaHocSinh AND c.DaThi <> 0 "
                      u"WHERE k.MaNhom = ?1 AND k.PhongThi IS NOT NULL "
                      u"ORDER BY k.PhongThi, k.SttPhongThi, k.rowid"_s);
    db::Statement marks(connection,
                        u"SELECT k.rowid, d.MaMon, CAST(d.MarkValue AS REAL) FROM exmDangKyThi AS k "
                        u"INNER JOIN exmDiem AS d ON d.MaHocSinh = k.MaHocSinh "
                        u"WHERE k.MaNhom = ?1 AND k.PhongThi IS NOT NULL AND d.MarkValue IS NOT NULL "
                        u"ORDER BY k.PhongThi, k.SttPhongThi, k.rowid"_s);
    sat.bind(1, groupCode);
    marks.bind(1, groupCode);

    // The codes met, each with its key (ASCII letters in capitals, the
    // store's NOCASE); a code is found by its text among the few there are.
    struct Code
    {
        QString text;
        int key = 0;
    };
    std::vector<Code> codes;
    QStringList keys;
    const auto codeOf = [&](const QVariant& value) {
        const QString text = value.toString();
        for (size_t i = 0; i < codes.size(); ++i)
            if (codes[i].text == text)
                return int(i);
        QString key = text;
        for (QChar& ch : key)
            if (ch >= u'a' && ch <= u'z')
                ch = QChar(ch.unicode() - u'a' + u'A');
        qsizetype k = keys.indexOf(key);
        if (k < 0) {
            k = keys.size();
            keys.append(key);
        }
        codes.push_back({text, int(k)});
        return int(codes.size() - 1);
    };

    struct Sum
    {
        int key = 0;
        CellMarks cell;
    };
    std::vector<Sum> room;
    const auto flush = [&] {
        std::sort(room.begin(), room.end(), [&keys](const Sum& a, const Sum& b) { return keys[a.key] < keys[b.key]; });
        for (Sum& sum : room)
            rows.cells.push_back(std::move(sum.cell));
        room.clear();
    };

    // Both reads list the candidates in the same order, the marks only those
    // with one: a candidate's marks are the rows of his rowid at the front.
    std::vector<int> satKeys;
    bool moreMarks = marks.step();
    const auto takeMarks = [&](qint64 rowid, qint64 number) {
        while (moreMarks && marks.value(0).toLongLong() == rowid) {
            const Code& code = codes[size_t(codeOf(marks.value(1)))];
            if (std::find(satKeys.begin(), satKeys.end(), code.key) != satKeys.end()) {
                if (!room.empty() && room.front().cell.room != number)
                    flush();
                auto it = std::find_if(room.begin(), room.end(), [&](const Sum& sum) { return sum.key == code.key; });
                if (it == room.end())
                    it = room.insert(room.end(), Sum{code.key, CellMarks{number, code.text, 0, 0}});
                it->cell.sum += marks.value(2).toDouble();
                ++it->cell.count;
            }
            moreMarks = marks.step();
        }
    };
    std::optional<std::pair<qint64, qint64>> candidate; // rowid and room of the candidate being read
    while (sat.step()) {
        const qint64 rowid = sat.value(0).toLongLong();
        if (!candidate || candidate->first != rowid) {
            if (candidate)
                takeMarks(candidate->first, candidate->second);
            candidate = {rowid, sat.value(1).toLongLong()};
            satKeys.clear();
        }
        if (const QVariant code = sat.value(2); !code.isNull())
            satKeys.push_back(codes[size_t(codeOf(code))].key);
    }
    if (candidate)
        takeMarks(candidate->first, candidate->second);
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
