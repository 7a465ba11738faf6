#pragma once
// The floor of the class-by-class figures of a grade: the least a program
// could do for them on the SQLite C API. One pass over the grade's
// candidates in pupil-code order (the order their registrations, records and
// marks lie in the bench exam), each with his own group's numeric subjects,
// his record and his mark of each, reached by key; the judging and counting
// done as the rows go by, no QString or QVariant per row. The subjects of the
// list (numeric subjects of the school's list that a candidate of the grade
// sat) are known only at the end of the pass, so each candidate's subject
// rows are kept, a few bytes each, and judged after it.
#include "StatisticsExam.h"
#include "statistics/GradeClassReports.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace statisticsbench {

struct FloorClass
{
    std::string name; // trimmed
    std::string teacher;
    qint64 candidates = 0;
    std::array<qint64, 4> categories{};            // Giỏi, Khá, Trung bình, Không đạt
    bool sat = false;                              // a candidate of the class sat something
    std::vector<std::pair<qint64, qint64>> passes; // by subject of the list: marks with a value, at 5 or above
};

struct FloorFigures
{
    std::vector<std::string> subjects; // of the list, by place and code
    std::vector<FloorClass> classes;   // that sat, by name
    bool ok = true;                    // no stored mark that is no number
};

namespace gradefloor {

inline std::string_view text(sqlite3_stmt* s, int column)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    return p ? std::string_view(p, size_t(sqlite3_column_bytes(s, column))) : std::string_view();
}

inline sqlite3_stmt* prepare(sqlite3* db, const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
    return s;
}

// The average to one decimal, rounded up from .49, as the reports round it.
inline double average(double total, double divisor)
{
    if (divisor <= 0)
        return 0;
    double shifted = total / divisor * 10 + 0.51;
    const double whole = std::round(shifted);
    if (std::abs(shifted - whole) <= 1e-10 * std::max(1.0, std::abs(shifted)))
        shifted = whole;
    return std::floor(shifted) / 10;
}

} // namespace gradefloor

// The figures of the grade `grade`, with each class's passes when `passes`.
inline FloorFigures ReadGradeFloor(sqlite3* db, const std::string& grade, bool passes)
{
    using namespace gradefloor;
    constexpr double Absent = -2, SatWithoutMark = -1;
    struct Row
    {
        int candidate; // in the pass
        int subject;   // among `codes`, -1 for a group without numeric subjects
        double coefficient;
        double judged; // the mark, -1 sat without one, -2 no record or not sat
        double mark;   // the stored mark, when `marked`
        bool marked;
    };
    FloorFigures f;
    std::vector<std::string> codes; // the numeric subjects met
    std::vector<char> satBy;        // by code: a candidate of the grade sat it
    std::vector<int> classOf;       // by candidate
    std::vector<Row> rows;
    std::unordered_map<std::string, int> classIndex;
    std::vector<FloorClass>& classes = f.classes;

    sqlite3_stmt* pass = prepare(
        db,
        u"SELECT TRIM(H.Tenlop), K.MaHocSinh, PN.MaMon, PN.Coefficient, C.MaHocSinh IS NOT NULL, C.DaThi <> 0, "
        u"D.MarkValue FROM "_s
            + GradePupilsSql(true)
            + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
              u"LEFT JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.RegulationType = 1 "
              u"LEFT JOIN exmChitietThi AS C ON C.MaMon = PN.MaMon AND C.MaHocSinh = K.MaHocSinh "
              u"LEFT JOIN exmDiem AS D ON D.MaHocSinh = K.MaHocSinh AND D.MaMon = PN.MaMon"_s);
    // Whether a candidate sat a subject that his group does not mark with
    // numbers: asked only while his class has no candidate known to have sat.
    sqlite3_stmt* satOther = prepare(db, u"SELECT 1 FROM exmChitietThi WHERE MaHocSinh = ?1 AND DaThi <> 0 LIMIT 1"_s);
    sqlite3_bind_text(pass, 1, grade.data(), int(grade.size()), SQLITE_STATIC);
    std::string pupil, className;
    int cls = -1;
    bool satAny = false;
    const auto endCandidate = [&] {
        if (cls < 0 || satAny || classes[size_t(cls)].sat)
            return;
        sqlite3_reset(satOther);
        sqlite3_bind_text(satOther, 1, pupil.data(), int(pupil.size()), SQLITE_STATIC);
        classes[size_t(cls)].sat = sqlite3_step(satOther) == SQLITE_ROW;
    };
    while (sqlite3_step(pass) == SQLITE_ROW) {
        const std::string_view code = text(pass, 1);
        if (classOf.empty() || code != pupil) {
            endCandidate();
            pupil.assign(code);
            satAny = false;
            const std::string_view name = text(pass, 0);
            if (cls < 0 || name != className) {
                className.assign(name);
                const auto [it, added] = classIndex.try_emplace(className, int(classes.size()));
                if (added)
                    classes.push_back({className, {}, 0, {}, false, {}});
                cls = it->second;
            }
            ++classes[size_t(cls)].candidates;
            classOf.push_back(cls);
        }
        Row row{int(classOf.size()) - 1, -1, 0, Absent, 0, false};
        if (sqlite3_column_type(pass, 2) != SQLITE_NULL) {
            const std::string_view subject = text(pass, 2);
            size_t j = 0;
            while (j < codes.size() && codes[j] != subject)
                ++j;
            if (j == codes.size()) {
                codes.emplace_back(subject);
                satBy.push_back(0);
            }
            row.subject = int(j);
            row.coefficient = sqlite3_column_double(pass, 3);
            const bool recorded = sqlite3_column_int(pass, 4) != 0;
            const bool sat = recorded && sqlite3_column_int(pass, 5) != 0;
            const int type = sqlite3_column_type(pass, 6);
            if (type == SQLITE_TEXT || type == SQLITE_BLOB)
                f.ok = false;
            row.marked = type != SQLITE_NULL;
            row.mark = sqlite3_column_double(pass, 6);
            row.judged = !recorded ? Absent : row.marked ? row.mark : sat ? SatWithoutMark : Absent;
            if (sat) {
                satBy[j] = 1;
                satAny = true;
                classes[size_t(cls)].sat = true;
            }
        }
        rows.push_back(row);
    }
    endCandidate();
    sqlite3_finalize(pass);
    sqlite3_finalize(satOther);

    // The subjects of the list: those sat that the school's list names, by
    // place and code.
    std::vector<std::pair<std::pair<int, std::string>, int>> listed;
    sqlite3_stmt* place = prepare(db, u"SELECT STTMon FROM mDSMonhoc WHERE Mamon = ?1"_s);
    for (size_t j = 0; j < codes.size(); ++j) {
        if (!satBy[j])
            continue;
        sqlite3_reset(place);
        sqlite3_bind_text(place, 1, codes[j].data(), int(codes[j].size()), SQLITE_STATIC);
        if (sqlite3_step(place) == SQLITE_ROW)
            listed.push_back({{sqlite3_column_int(place, 0), codes[j]}, int(j)});
    }
    sqlite3_finalize(place);
    std::sort(listed.begin(), listed.end());
    std::vector<int> column(codes.size(), -1);
    for (size_t i = 0; i < listed.size(); ++i) {
        column[size_t(listed[i].second)] = int(i);
        f.subjects.push_back(listed[i].first.second);
    }

    // Each candidate judged over the subjects of the list that his group
    // weighs; the passes counted by class and subject.
    if (passes)
        for (FloorClass& c : classes)
            c.passes.assign(listed.size(), {0, 0});
    for (size_t r = 0; r < rows.size();) {
        const int candidate = rows[r].candidate;
        FloorClass& c = classes[size_t(classOf[size_t(candidate)])];
        double divisor = 0, total = 0, lowest = 10;
        bool out = false;
        for (; r < rows.size() && rows[r].candidate == candidate; ++r) {
            const Row& row = rows[r];
            const int col = row.subject < 0 ? -1 : column[size_t(row.subject)];
            if (col < 0)
                continue;
            if (passes && row.marked) {
                ++c.passes[size_t(col)].first;
                c.passes[size_t(col)].second += row.mark >= 5;
            }
            if (row.coefficient <= 0)
                continue;
            divisor += row.coefficient;
            if (row.judged > 0)
                total += row.coefficient * row.judged;
            if (row.judged == Absent || row.judged == 0)
                out = true;
            if (row.judged != Absent)
                lowest = std::min(lowest, row.judged);
        }
        const double a = average(total, divisor);
        const int category = out ? 3 : a >= 8 && lowest >= 7 ? 0 : a >= 6.5 && lowest >= 6 ? 1 : a >= 5 ? 2 : 3;
        ++c.categories[size_t(category)];
    }

    std::erase_if(classes, [](const FloorClass& c) { return !c.sat; });
    std::sort(classes.begin(), classes.end(), [](const FloorClass& a, const FloorClass& b) { return a.name < b.name; });
    sqlite3_stmt* teacher = prepare(db,
                                    u"SELECT TRIM(G.Hoten) FROM mDSGiaovien AS G INNER JOIN mDSLophoc AS L "
                                    u"ON G.Magiaovien = L.GiaovienCN WHERE L.Tenlop = ?1"_s);
    for (FloorClass& c : classes) {
        sqlite3_reset(teacher);
        sqlite3_bind_text(teacher, 1, c.name.data(), int(c.name.size()), SQLITE_STATIC);
        if (sqlite3_step(teacher) == SQLITE_ROW)
            c.teacher.assign(text(teacher, 0));
    }
    sqlite3_finalize(teacher);
    return f;
}

// Whether the floor's figures are the program's: the subjects, the classes,
// their teachers, candidates, categories and (with `passes`) passes.
inline bool SameGradeFigures(const FloorFigures& floor, const statistics::GradeClassFigures& program, bool passes)
{
    if (!floor.ok || floor.subjects.size() != program.subjects.size() || floor.classes.size() != program.classes.size())
        return false;
    for (size_t i = 0; i < floor.subjects.size(); ++i)
        if (QString::fromStdString(floor.subjects[i]) != program.subjects[i].code)
            return false;
    for (size_t i = 0; i < floor.classes.size(); ++i) {
        const FloorClass& f = floor.classes[i];
        const statistics::GradeClassRow& p = program.classes[i];
        if (QString::fromStdString(f.name) != p.className || QString::fromStdString(f.teacher) != p.teacher
            || f.candidates != p.tally.candidates)
            return false;
        for (size_t k = 0; k < f.categories.size(); ++k)
            if (f.categories[k] != std::max<qint64>(p.tally.counts[k].count, 0))
                return false;
        if (!passes)
            continue;
        if (p.passes.size() != f.passes.size())
            return false;
        for (size_t s = 0; s < f.passes.size(); ++s)
            if (f.passes[s].second != p.passes[s].count)
                return false;
    }
    return true;
}

} // namespace statisticsbench
