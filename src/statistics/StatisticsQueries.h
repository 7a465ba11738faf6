#pragma once
// The reads of the statistics: the exam's candidates with their classes, the
// subjects a grade or a class sat, the classes of a grade that took part, the
// homeroom teacher, the subjects of each exam group, the exam-day records with
// their marks and the marks of one subject. Every value reaches SQL bound;
// texts come back as stored (data character set), codes and names trimmed.
// Each throws StatisticsError naming its operation.
//
// The reports read only the class or grade asked: their queries start from
// the pupils of the class (mDSHocsinh.Tenlop) or from the classes of the grade
// (mPhanKhoiLop) and reach each pupil's registration, records and marks by
// their keys, counting in SQL (ReadNumericSubjectMarks) or, for the grade
// class reports and a subject's mark quality, in one pass through the
// grade's candidates in pupil-code order. The whole-exam reads
// (ReadExamCandidates, ReadExamRecords, ReadSubjectMarks) and the pickers of
// one class from them remain for callers that need every candidate.
//
// Only candidates who are pupils of the school-year list take part: a
// registration without its pupil is in no list here.
#include "platform/db/ValueOrder.h"
#include "statistics/MarkBands.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace db {
class Connection;
class Statement;
} // namespace db

namespace statistics {

// One registered candidate, pupil of the school year.
struct ExamCandidate
{
    QString pupilCode; // trimmed
    QString groupCode; // trimmed
    QString className; // trimmed, as stored
    QVariant room, name, number, birthDate, nameIndex, numberIndex;
    QVariant markSum, markAdd, markEx, markTotal;
};

// Every candidate of the exam, by room, candidate-number order and name key.
// ("GetDSHocsinhOfLopExam")
std::vector<ExamCandidate> ReadExamCandidates(const db::Connection& year);
// The candidates of one class, in the list's order (class names compare
// trimmed and without case).
std::vector<ExamCandidate> CandidatesOfClass(const std::vector<ExamCandidate>& all, const QString& className);

// A subject as the statistics list it: once, whatever mark kind or
// coefficient each group gives it (the group's own are in GroupSubjects).
struct ExamSubject
{
    QString code;  // trimmed
    QString name;  // trimmed, as stored
    int order = 0; // STTMon
};

// The subjects of the mark kind (1 numeric, 2 letter) that candidates of the
// grade (class) sat: a subject is listed when a candidate's own group gives it
// that kind and the candidate's exam-day record says he sat it. By STTMon,
// then code. ("GetDSMonOfKhoiExam", "GetDSMonOfLopExam")
std::vector<ExamSubject> ReadSubjectsOfGrade(const db::Connection& year, const QString& gradeCode, int markKind);
std::vector<ExamSubject> ReadSubjectsOfClass(const db::Connection& year, const QString& className, int markKind);

// The classes of the grade with a registered candidate who sat at least one
// subject, by name. ("GetDSLopExam")
QStringList ReadClassesOfGrade(const db::Connection& year, const QString& gradeCode);

// The class's homeroom teacher, trimmed; "" when the class has none or the
// code names no teacher. ("GetHomeroomTeacher")
QString ReadHomeroomTeacher(const db::Connection& year, const QString& className);
// The same for many classes through one prepared statement.
class HomeroomTeachers
{
public:
    explicit HomeroomTeachers(const db::Connection& year);
    ~HomeroomTeachers();
    HomeroomTeachers(const HomeroomTeachers&) = delete;
    HomeroomTeachers& operator=(const HomeroomTeachers&) = delete;
    QString of(const QString& className);

private:
    std::unique_ptr<db::Statement> m_row;
};

// A subject as one exam group sets it.
struct GroupSubject
{
    int regulationType = 1; // 1 numeric marks, 2 letter marks
    int coefficient = 0;
};
// Group code → subject code → its setting (codes trimmed, upper-cased).
using GroupSubjects = std::map<QString, std::map<QString, GroupSubject>>;
GroupSubjects ReadGroupSubjects(const db::Connection& year);
// A code as the store's NOCASE key columns match it, trimmed: two codes
// share a key exactly when they are equal so (db::NoCaseKey).
QString CodeKey(const QString& code);
// Two stored texts (UTF-8) in the order of the store's NOCASE columns.
using db::CompareNoCase;

// A candidate's exam-day record of a subject with its mark, if any.
struct ExamRecord
{
    bool sat = false;
    std::optional<double> mark; // stored mark, unnarrowed
};
class ExamRecords
{
public:
    void add(const QString& pupil, const QString& subject, const ExamRecord& record);
    // The same with the codes made keys already (CodeKey).
    void addKeyed(const QString& pupilKey, const QString& subjectKey, const ExamRecord& record);
    const ExamRecord* find(const QString& pupil, const QString& subject) const; // nullptr: no record
    size_t size() const { return m_size; }

private:
    // Pupil key → (subject key, record) of each of his subjects.
    std::unordered_map<QString, std::vector<std::pair<QString, ExamRecord>>> m_byPupil;
    size_t m_size = 0;
};
// Every exam-day record of the exam with its mark; of the pupils of a
// grade's classes; of the pupils of one class. ("GetResultMarkExam")
ExamRecords ReadExamRecords(const db::Connection& year);
ExamRecords ReadExamRecordsOfGrade(const db::Connection& year, const QString& gradeCode);
ExamRecords ReadExamRecordsOfClass(const db::Connection& year, const QString& className);

// A stored mark as a number, std::nullopt for Null. A value that is no number
// throws StatisticsError without an operation (the read's own is added).
std::optional<double> StoredMark(const QVariant& value);

// The pupils a report reads: those of one class (a class name, compared as
// stored without case) or of the classes of one grade (a grade code).
enum class ReadScope { Class, Grade };

// A numeric subject that candidates of the class (grade) sat, with the marks
// of the candidates whose own group marks it with numbers, tallied by value.
struct SubjectMarks
{
    ExamSubject subject;
    std::vector<MarkTally> marks;
};
// The subjects as ReadSubjectsOfClass (ReadSubjectsOfGrade) lists those of
// mark kind 1, in its order, each with its marks, counted in one GROUP BY
// query over the scope's candidates. ("GetQualityMarkExam")
std::vector<SubjectMarks> ReadNumericSubjectMarks(const db::Connection& year, ReadScope scope, const QString& value);

// The scope's pupils as a table H (Mahocsinh, Tenlop) bound to ?1, the
// trimmed class name or grade code; with `inCodeOrder` a grade's pupils come
// sorted by code (a pass over all of them), else in any order (a search that
// stops at its first hit).
QString ScopePupilsSql(ReadScope scope, bool inCodeOrder);

// A condition on a subject M (mDSMonhoc AS M): a candidate of the scope (?1)
// sat it, his own group giving it the mark kind `markKind` (a parameter such
// as "?2", or a constant of the program), his exam-day record saying he sat.
QString SubjectSatSql(ReadScope scope, const QString& markKind);
// Whether the pupil `pupil` (a column, or a parameter such as "?1") sat any
// subject.
QString SatAnySql(const QString& pupil);
// The scope's candidates (?1), each with every subject that his own group
// marks with numbers (one row without a subject for a group that has none):
// H his pupil (Mahocsinh, Tenlop), K his registration, PN the group's
// subject, C his exam-day record of it and D his mark, each reached by key.
// `inCodeOrder` as ScopePupilsSql.
QString CandidateSubjectsSql(ReadScope scope, bool inCodeOrder);

// Every stored mark of one subject with its pupil's class (pupils of the
// school year only; a mark row without a value is kept, as no mark).
// ("GetQualityMarkExam")
struct ClassMark
{
    QString className; // trimmed
    std::optional<double> mark;
};
std::vector<ClassMark> ReadSubjectMarks(const db::Connection& year, const QString& subjectCode);
std::vector<std::optional<double>> MarksOfClass(const std::vector<ClassMark>& marks, const QString& className);
// The marks of one subject of the pupils of a grade's classes.
std::vector<std::optional<double>> ReadSubjectMarksOfGrade(const db::Connection& year, const QString& subjectCode,
                                                           const QString& gradeCode);

// The pupils of a class who still attend, with birth date and gender from
// the school's master list (the school database attached by its bound path),
// by name key and code; a pupil missing from the master list is not listed.
struct ClassPupil
{
    QString pupilCode; // trimmed
    QVariant name;     // as stored
    QVariant birthDate;
    QVariant gender; // true male; may be Null
};
std::vector<ClassPupil> ReadAttendingPupils(const db::Connection& year, const QString& schoolDbPath,
                                            const QString& className);

// The headmaster of the school year in mNienkhoa of the school database, as
// stored; "" when the year has no row or no name. ("FooterReportExam")
QString ReadHeadmaster(const db::Connection& school, const QString& schoolYear);

} // namespace statistics
