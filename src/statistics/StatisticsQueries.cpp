/*
 * Reads a school year's exam data for the statistics reports and turns rows into plain structs,
 * mark lists and keyed lookups. Every read runs its statement inside WithOperation, so a database
 * or conversion failure leaves as a StatisticsError naming that read. ScopePupilsSql,
 * SubjectSatSql, SatAnySql and CandidateSubjectsSql return SQL fragments that are spliced into the
 * queries. A fragment built on ScopePupilsSql expects the class name or grade code bound to ?1.
 * Codes are matched through CodeKey and class names by trimmed, case-insensitive comparison. Text
 * values are trimmed as they are read, while most candidate and pupil fields are kept as raw
 * QVariants.
 */
#include "statistics/StatisticsQueries.h"

#include "platform/db/Connection.h"
#include "statistics/StatisticsError.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// A NULL column gives a null QString, so callers see "" both for NULL and for text that is only
// blanks.
QString trimmedText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Goes through StoredMark, so a non-numeric mark throws a StatisticsError without an operation,
// and the enclosing WithOperation then names the read.
std::optional<double> markOf(const QVariant& v)
{
    return StoredMark(v);
}

// `stored` is trimmed already (the reads trim it), `wanted` trimmed once by
// the caller.
bool sameName(const QString& stored, const QString& wanted)
{
    return stored.compare(wanted, Qt::CaseInsensitive) == 0;
}

// `value` is bound to ?1 for the scope's pupils and `markKind` to ?2, which SubjectSatSql places
// in both of its type tests. Subjects come in display order (STTMon), with ties broken by code.
std::vector<ExamSubject> readSubjects(const db::Connection& year, const QString& operation, ReadScope scope,
                                      const QString& value, int markKind)
{
    std::vector<ExamSubject> subjects;
    WithOperation(operation, [&] {
        db::Statement rows(year,
                           u"SELECT M.Mamon, M.Tenmon, M.STTMon FROM mDSMonhoc AS M WHERE "_s
                               + SubjectSatSql(scope, u"?2"_s) + u" ORDER BY M.STTMon, M.Mamon"_s);
        rows.bind(1, value.trimmed());
        rows.bind(2, markKind);
        while (rows.step())
            subjects.push_back({trimmedText(rows.value(0)), trimmedText(rows.value(1)), rows.value(2).toInt()});
    });
    return subjects;
}

} // namespace

// Every key of ExamRecords and GroupSubjects is made here, so a code is matched the same way
// whether it is stored or looked up, with surrounding blanks ignored.
QString CodeKey(const QString& code)
{
    return db::NoCaseKey(code.trimmed());
}

// NULL means no mark and gives nullopt, and a number gives its value. Any other value, for example
// the text "abc" or "", throws a StatisticsError with an empty operation.
std::optional<double> StoredMark(const QVariant& value)
{
    if (value.isNull())
        return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (!ok)
        throw StatisticsError(QString(), u"A stored mark is not a number: "_s + value.toString());
    return d;
}

// Yields a subquery aliased H with the columns Mahocsinh and Tenlop. For a class it holds that
// class's pupils. For a grade it holds the pupils of every class that mPhanKhoiLop assigns to the
// grade.
QString ScopePupilsSql(ReadScope scope, bool inCodeOrder)
{
    if (scope == ReadScope::Class)
        return u"(SELECT Mahocsinh, Tenlop FROM mDSHocsinh WHERE Tenlop = ?1) AS H"_s;
    // In code order the grade's registrations, records and marks (keyed by
    // pupil code) are met in key order; the LIMIT keeps SQLite from merging
    // the sorted list into the outer query, which would drop its order.
    return u"(SELECT H.Mahocsinh AS Mahocsinh, H.Tenlop AS Tenlop FROM mPhanKhoiLop AS P "
           u"INNER JOIN mDSHocsinh AS H ON H.Tenlop = P.TenLop WHERE P.MakhoiLop = ?1"_s
        + (inCodeOrder ? u" ORDER BY H.Mahocsinh LIMIT -1) AS H"_s : u") AS H"_s);
}

// `markKind` is spliced as text, either a literal such as "1" or a parameter such as "?2". A
// subject qualifies when some group gives it that regulation type and at least one pupil in scope,
// registered in such a group, has a record for it with DaThi non-zero.
QString SubjectSatSql(ReadScope scope, const QString& markKind)
{
    // Each subject found by its first such record.
    return u"M.Mamon IN (SELECT MaMon FROM exmPhanNhomMon WHERE RegulationType = %1) AND EXISTS (SELECT 1 FROM "_s.arg(
               markKind)
        + ScopePupilsSql(scope, false)
        + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
          u"CROSS JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.MaMon = M.Mamon "
          u"CROSS JOIN exmChitietThi AS C ON C.MaMon = PN.MaMon AND C.MaHocSinh = K.MaHocSinh "
          u"WHERE PN.RegulationType = %1 AND C.DaThi <> 0)"_s.arg(markKind);
}

// `pupil` is an SQL expression, for example "K.MaHocSinh", and the test holds when that pupil has
// at least one record with DaThi non-zero.
QString SatAnySql(const QString& pupil)
{
    return u"EXISTS (SELECT 1 FROM exmChitietThi AS C WHERE C.MaHocSinh = %1 AND C.DaThi <> 0)"_s.arg(pupil);
}

// The left joins keep a candidate whose group has no subject of regulation type 1, or who has no
// record or mark for it. The PN, C and D columns are then NULL.
QString CandidateSubjectsSql(ReadScope scope, bool inCodeOrder)
{
    return ScopePupilsSql(scope, inCodeOrder)
        + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
          u"LEFT JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom AND PN.RegulationType = 1 "
          u"LEFT JOIN exmChitietThi AS C ON C.MaMon = PN.MaMon AND C.MaHocSinh = K.MaHocSinh "
          u"LEFT JOIN exmDiem AS D ON D.MaHocSinh = K.MaHocSinh AND D.MaMon = PN.MaMon"_s;
}

// Reads the whole year. The inner join drops registrations without a pupil row, and rows are
// ordered by room, then number index, name index and code. Only the codes and the class name are
// trimmed.
std::vector<ExamCandidate> ReadExamCandidates(const db::Connection& year)
{
    std::vector<ExamCandidate> list;
    WithOperation(u"GetDSHocsinhOfLopExam"_s, [&] {
        db::Statement rows(year,
                           u"SELECT K.MaHocSinh, K.MaNhom, H.Tenlop, K.PhongThi, K.Hoten, K.SBD, K.Ngaysinh, "
                           u"K.HotenIndex, K.SBDIndex, K.MarkSum, K.MarkAdd, K.MarkEx, K.MarkTotal "
                           u"FROM exmDangKyThi AS K INNER JOIN mDSHocsinh AS H ON H.Mahocsinh = K.MaHocSinh "
                           u"ORDER BY K.PhongThi, K.SBDIndex, K.HotenIndex, K.MaHocSinh"_s);
        while (rows.step()) {
            ExamCandidate c;
            c.pupilCode = trimmedText(rows.value(0));
            c.groupCode = trimmedText(rows.value(1));
            c.className = trimmedText(rows.value(2));
            c.room = rows.value(3);
            c.name = rows.value(4);
            c.number = rows.value(5);
            c.birthDate = rows.value(6);
            c.nameIndex = rows.value(7);
            c.numberIndex = rows.value(8);
            c.markSum = rows.value(9);
            c.markAdd = rows.value(10);
            c.markEx = rows.value(11);
            c.markTotal = rows.value(12);
            list.push_back(std::move(c));
        }
    });
    return list;
}

// Copies the candidates of one class out of a list from ReadExamCandidates, and the list's order
// is kept.
std::vector<ExamCandidate> CandidatesOfClass(const std::vector<ExamCandidate>& all, const QString& className)
{
    std::vector<ExamCandidate> out;
    const QString wanted = className.trimmed();
    for (const ExamCandidate& c : all)
        if (sameName(c.className, wanted))
            out.push_back(c);
    return out;
}

std::vector<ExamSubject> ReadSubjectsOfGrade(const db::Connection& year, const QString& gradeCode, int markKind)
{
    return readSubjects(year, u"GetDSMonOfKhoiExam"_s, ReadScope::Grade, gradeCode, markKind);
}

std::vector<ExamSubject> ReadSubjectsOfClass(const db::Connection& year, const QString& className, int markKind)
{
    return readSubjects(year, u"GetDSMonOfLopExam"_s, ReadScope::Class, className, markKind);
}

// Gives the grade's class names, distinct and sorted, that have a candidate with at least one sat
// record. The EXISTS test on mDSKhoilop makes an unknown grade code give an empty list. The one
// binding serves both ?1 uses.
QStringList ReadClassesOfGrade(const db::Connection& year, const QString& gradeCode)
{
    QStringList classes;
    WithOperation(u"GetDSLopExam"_s, [&] {
        // From the grade's classes to their pupils and registrations; each
        // candidate's records found by his code.
        db::Statement rows(year,
                           u"SELECT DISTINCT TRIM(H.Tenlop) AS T FROM "_s + ScopePupilsSql(ReadScope::Grade, true)
                               + u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "
                                 u"WHERE EXISTS (SELECT 1 FROM mDSKhoilop WHERE Makhoilop = ?1) AND "
                               + SatAnySql(u"K.MaHocSinh"_s) + u" ORDER BY T"_s);
        rows.bind(1, gradeCode.trimmed());
        while (rows.step())
            classes.append(trimmedText(rows.value(0)));
    });
    return classes;
}

// Prepares a new statement on each call; a report that looks up many classes can keep one
// HomeroomTeachers instead.
QString ReadHomeroomTeacher(const db::Connection& year, const QString& className)
{
    return HomeroomTeachers(year).of(className);
}

// The statement is prepared once here, and a failure to prepare it throws under
// GetHomeroomTeacher.
HomeroomTeachers::HomeroomTeachers(const db::Connection& year)
{
    WithOperation(u"GetHomeroomTeacher"_s, [&] {
        m_row = std::make_unique<db::Statement>(year,
                                                u"SELECT G.Hoten FROM mDSGiaovien AS G INNER JOIN mDSLophoc AS L "
                                                u"ON G.Magiaovien = L.GiaovienCN WHERE L.Tenlop = ?"_s);
    });
}

HomeroomTeachers::~HomeroomTeachers() = default;

QString HomeroomTeachers::of(const QString& className)
{
    QString name;
    WithOperation(u"GetHomeroomTeacher"_s, [&] {
        // The reset lets the same prepared statement be bound and stepped again for the next
        // class.
        m_row->reset();
        m_row->bind(1, className.trimmed());
        // A class without a matching teacher gives "". When several rows match, only the first is
        // read.
        if (m_row->step())
            name = trimmedText(m_row->value(0));
    });
    return name;
}

// Returns one entry per qualifying numeric subject, each with its distinct stored marks and how
// many candidates hold each one.
std::vector<SubjectMarks> ReadNumericSubjectMarks(const db::Connection& year, ReadScope scope, const QString& value)
{
    std::vector<SubjectMarks> subjects;
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        // S: the numeric subjects that one of the scope's candidates sat. Then
        // the marks of each of them, by
        // value, of the candidates whose own group marks it with numbers; rows
        // come by subject, in display order.
        const QString join = u" CROSS JOIN exmDangKyThi AS K ON K.MaHocSinh = H.Mahocsinh "_s;
        db::Statement rows(year,
                           u"WITH S AS MATERIALIZED (SELECT M.Mamon FROM mDSMonhoc AS M WHERE "_s
                               + SubjectSatSql(scope, u"1"_s)
                               + u") SELECT M.Mamon, M.Tenmon, M.STTMon, D.MarkValue, COUNT(D.MaHocSinh) FROM "_s
                               + ScopePupilsSql(scope, true) + join
                               + u"CROSS JOIN exmPhanNhomMon AS PN ON PN.MaNhom = K.MaNhom "
                                 u"CROSS JOIN mDSMonhoc AS M ON M.Mamon = PN.MaMon "
                                 u"LEFT JOIN exmDiem AS D ON D.MaHocSinh = K.MaHocSinh AND D.MaMon = PN.MaMon "
                                 u"WHERE PN.RegulationType = 1 AND PN.MaMon IN (SELECT Mamon FROM S) "
                                 u"GROUP BY M.Mamon, D.MarkValue ORDER BY M.STTMon, M.Mamon"_s);
        // Only ?1 is bound, because SubjectSatSql is given the literal 1 here.
        rows.bind(1, value.trimmed());
        QString last;
        while (rows.step()) {
            const QString code = rows.value(0).toString();
            // Rows of one subject arrive together because of the ORDER BY, so a new entry starts
            // whenever the raw code changes. The empty() test lets the first row start an entry
            // even when its code equals the initial empty `last`.
            if (subjects.empty() || code != last) {
                last = code;
                subjects.push_back({{code.trimmed(), trimmedText(rows.value(1)), rows.value(2).toInt()}, {}});
            }
            // A candidate with no exmDiem row adds nothing to COUNT(D.MaHocSinh), so a group of
            // count 0 is dropped while its subject entry stays. For example, rows (TO, 7, 3), (TO,
            // 8, 2), (VA, NULL, 0) give TO with {7: 3, 8: 2} and VA with no marks. A row that
            // exists but holds a NULL mark is counted as nullopt.
            if (const qint64 count = rows.value(4).toLongLong(); count > 0)
                subjects.back().marks.push_back({StoredMark(rows.value(3)), count});
        }
    });
    return subjects;
}

// Maps each group key to its subjects' keys, each with a regulation type and a coefficient. When a
// group and subject pair occurs twice, the later row overwrites the earlier one.
GroupSubjects ReadGroupSubjects(const db::Connection& year)
{
    GroupSubjects groups;
    WithOperation(u"GetResultMarkExam"_s, [&] {
        db::Statement rows(year, u"SELECT MaNhom, MaMon, RegulationType, Coefficient FROM exmPhanNhomMon"_s);
        while (rows.step())
            groups[CodeKey(rows.value(0).toString())][CodeKey(rows.value(1).toString())]
                = GroupSubject{rows.value(2).toInt(), rows.value(3).toInt()};
    });
    return groups;
}

void ExamRecords::add(const QString& pupil, const QString& subject, const ExamRecord& record)
{
    addKeyed(CodeKey(pupil), CodeKey(subject), record);
}

// Takes keys already made by CodeKey. Duplicates are appended rather than merged, and each one
// counts in m_size.
void ExamRecords::addKeyed(const QString& pupilKey, const QString& subjectKey, const ExamRecord& record)
{
    m_byPupil[pupilKey].emplace_back(subjectKey, record);
    ++m_size;
}

// Looks through the pupil's short list one entry at a time and returns the first record for the
// subject, or null when the pupil or the subject has none.
const ExamRecord* ExamRecords::find(const QString& pupil, const QString& subject) const
{
    const auto it = m_byPupil.find(CodeKey(pupil));
    if (it == m_byPupil.end())
        return nullptr;
    const QString key = CodeKey(subject);
    for (const auto& [code, record] : it->second)
        if (code == key)
            return &record;
    return nullptr;
}

namespace {

// `scope` is either "" or a WHERE clause with one ?, and the value is bound only when a clause is
// given. The left join gives a record without a mark the mark nullopt.
ExamRecords readExamRecords(const db::Connection& year, const QString& scope, const QString& value)
{
    ExamRecords records;
    WithOperation(u"GetResultMarkExam"_s, [&] {
        // By pupil, so that each pupil's key is made once; the few subject
        // codes are made into keys once each.
        db::Statement rows(year,
                           u"SELECT C.MaHocSinh, C.MaMon, C.DaThi, D.MarkValue FROM exmChitietThi AS C "
                           u"LEFT JOIN exmDiem AS D ON D.MaMon = C.MaMon AND D.MaHocSinh = C.MaHocSinh "_s
                               + scope + u" ORDER BY C.MaHocSinh"_s);
        if (!scope.isEmpty())
            rows.bind(1, value.trimmed());
        QString lastPupil;
        QString pupilKey;
        QHash<QString, QString> subjectKeys;
        while (rows.step()) {
            const QString pupil = rows.value(0).toString();
            // The isEmpty test makes the first row compute its key even when its code equals the
            // initial empty lastPupil.
            if (pupil != lastPupil || pupilKey.isEmpty()) {
                lastPupil = pupil;
                pupilKey = CodeKey(pupil);
            }
            const QString subject = rows.value(1).toString();
            // Each distinct raw subject code is keyed once, and later rows reuse the cached key.
            auto key = subjectKeys.constFind(subject);
            if (key == subjectKeys.constEnd())
                key = subjectKeys.insert(subject, CodeKey(subject));
            // A record counts as sat only when DaThi is non-NULL and non-zero.
            const QVariant sat = rows.value(2);
            records.addKeyed(pupilKey, *key, ExamRecord{!sat.isNull() && sat.toLongLong() != 0, markOf(rows.value(3))});
        }
    });
    return records;
}

} // namespace

ExamRecords ReadExamRecords(const db::Connection& year)
{
    return readExamRecords(year, QString(), QString());
}

ExamRecords ReadExamRecordsOfGrade(const db::Connection& year, const QString& gradeCode)
{
    return readExamRecords(year,
                           u"WHERE C.MaHocSinh IN (SELECT H.Mahocsinh FROM mDSHocsinh AS H "
                           u"INNER JOIN mPhanKhoiLop AS P ON P.TenLop = H.Tenlop WHERE P.MakhoiLop = ?)"_s,
                           gradeCode);
}

ExamRecords ReadExamRecordsOfClass(const db::Connection& year, const QString& className)
{
    return readExamRecords(year, u"WHERE C.MaHocSinh IN (SELECT Mahocsinh FROM mDSHocsinh WHERE Tenlop = ?)"_s,
                           className);
}

// Pairs each stored mark of the subject with its pupil's trimmed class name. Marks without a pupil
// row are dropped by the inner join.
std::vector<ClassMark> ReadSubjectMarks(const db::Connection& year, const QString& subjectCode)
{
    std::vector<ClassMark> marks;
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        db::Statement rows(year,
                           u"SELECT H.Tenlop, D.MarkValue FROM exmDiem AS D "
                           u"INNER JOIN mDSHocsinh AS H ON H.Mahocsinh = D.MaHocSinh WHERE D.MaMon = ?"_s);
        rows.bind(1, subjectCode.trimmed());
        while (rows.step())
            marks.push_back({trimmedText(rows.value(0)), markOf(rows.value(1))});
    });
    return marks;
}

// Filters marks read by ReadSubjectMarks down to one class, and NULL marks stay in as nullopt.
std::vector<std::optional<double>> MarksOfClass(const std::vector<ClassMark>& marks, const QString& className)
{
    std::vector<std::optional<double>> out;
    const QString wanted = className.trimmed();
    for (const ClassMark& m : marks)
        if (sameName(m.className, wanted))
            out.push_back(m.mark);
    return out;
}

// Reads only the marks of pupils whose class mPhanKhoiLop places in the grade, each as nullopt or
// a value.
std::vector<std::optional<double>> ReadSubjectMarksOfGrade(const db::Connection& year, const QString& subjectCode,
                                                           const QString& gradeCode)
{
    std::vector<std::optional<double>> marks;
    WithOperation(u"GetQualityMarkExam"_s, [&] {
        db::Statement rows(year,
                           u"SELECT D.MarkValue FROM exmDiem AS D "
                           u"INNER JOIN mDSHocsinh AS H ON H.Mahocsinh = D.MaHocSinh "
                           u"WHERE D.MaMon = ? AND EXISTS (SELECT 1 FROM mPhanKhoiLop AS P "
                           u"WHERE P.TenLop = H.Tenlop AND P.MakhoiLop = ?)"_s);
        rows.bind(1, subjectCode.trimmed());
        rows.bind(2, gradeCode.trimmed());
        while (rows.step())
            marks.push_back(markOf(rows.value(0)));
    });
    return marks;
}

std::vector<ClassPupil> ReadAttendingPupils(const db::Connection& year, const QString& schoolDbPath,
                                            const QString& className)
{
    std::vector<ClassPupil> pupils;
    WithOperation(u"TinhtrangthiLop"_s, [&] {
        db::Connection connection = year;
        // attachFile returns the schema name that qualifies the school database's mDSHocsinh in
        // the query below.
        const QString school = connection.attachFile(schoolDbPath);
        // Only pupils of the year's list with Khonghoc = 0 and a matching row in the school
        // database are read. They are ordered by HotenIndex, with the code breaking ties.
        db::Statement rows(connection,
                           u"SELECT A.Mahocsinh, A.Hoten, B.Ngaysinh, B.Gioitinh FROM main.mDSHocsinh AS A "
                           u"INNER JOIN "_s
                               + school
                               + u".mDSHocsinh AS B ON B.Mahocsinh = A.Mahocsinh "
                                 u"WHERE A.Tenlop = ? AND A.Khonghoc = 0 ORDER BY A.HotenIndex, A.Mahocsinh"_s);
        rows.bind(1, className.trimmed());
        while (rows.step())
            pupils.push_back({trimmedText(rows.value(0)), rows.value(1), rows.value(2), rows.value(3)});
    });
    return pupils;
}

// A missing row or a NULL Hieutruong gives "". The name is returned as stored, without trimming,
// and a failure throws under FooterReportExam.
QString ReadHeadmaster(const db::Connection& school, const QString& schoolYear)
{
    QString name;
    WithOperation(u"FooterReportExam"_s, [&] {
        db::Statement row(school, u"SELECT Hieutruong FROM mNienkhoa WHERE Nienkhoa = ?"_s);
        row.bind(1, schoolYear.trimmed());
        if (row.step() && !row.value(0).isNull())
            name = row.value(0).toString();
    });
    return name;
}

} // namespace statistics
