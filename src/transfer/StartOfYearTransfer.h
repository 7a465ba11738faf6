#pragma once
// The start-of-year transfer: the candidates of one exam group (an exam of
// entered candidates) who meet the admission conditions become pupils of a
// grade in the school's start-of-year list TempDShocsinh, with the weighted
// marks of up to five subjects in its score columns N1 to N5.
//
// A candidate is transferred when his total is present and at least the
// minimum total, he has at least one mark, he has a mark of at least the
// minimum in every subject that has a minimum, and he does not stand in the
// list in another grade. A pupil the list holds in the target grade keeps
// his row: only the score columns of the transferred subjects in which he
// has a mark change. A score is the mark times the subject's coefficient,
// rounded to two decimals; a mark outside 0 to 10 refuses the whole run.
//
// Every question is asked before anything is written: the transfer reads
// what it will do, asks (candidates without a total, pupils standing in
// another grade), and only then opens its one transaction, in which it reads
// again and writes. When the second reading needs a question the user was
// not asked (another program changed the data meanwhile) nothing is written.
// A cancel through CurrentProgress() or an error rolls the whole run back.
// Every value reaches SQL bound; no widgets and no messages (errors are
// thrown as db::DbException).
#include "data/ExamGroupList.h"
#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace startofyear {

// The five score columns of the list, named by the school settings NName1 to
// NName5.
struct TargetColumn
{
    QString key;     // the settings key, "NName1" to "NName5"
    QString column;  // the list's column, "N1" to "N5"
    QString caption; // the setting's value as stored (data character set)
};

using GroupEntry = ExamGroupEntry; // MaNhom, TenNhom as stored

struct GroupSubject
{
    QString group; // MaNhom
    QString code;  // MaMon
    QString name;  // Tenmon as stored
    int kind = 1;  // RegulationType: 1 numeric marks, 2 letter marks
};

// What the transfer dialog offers, read when it opens.
struct TransferSources
{
    QList<GroupEntry> groups{};
    QList<GroupSubject> subjects{};      // every group's, in group and subject order
    QHash<QString, int> registrations{}; // registrations per group code (upper case)
    QHash<QString, int> gradeCounts{};   // pupils of the list per grade (upper case)
    QList<TargetColumn> targets{};       // the score columns whose setting exists, in key order

    QList<GroupSubject> subjectsOf(const QString& group) const;
    int registrationsOf(const QString& group) const;
    int gradeCount(const QString& grade) const;
};

enum class LoadProblem { None, NoGroups, NoSubjects, NoRegistrations, NoTargets };

// Reads the groups, their subjects, the registration counts and the list's
// per-grade counts from the school-year data and the score columns' captions
// from the school settings (sysVars). The first thing missing is the
// problem; the sources are filled as far as they were read.
LoadProblem LoadTransferSources(const db::Connection& year, const db::Connection& school, TransferSources& sources);
// The message of a problem (mark-up, under the product title).
QString LoadProblemMessage(LoadProblem problem);

// The score column of a settings key ("nname2" gives "N2"), empty for any
// other key.
QString ColumnOfKey(const QString& key);

struct TransferSubject
{
    QString code; // MaMon
    double coefficient = 1;
    std::optional<double> minimum{}; // the least mark admitted; none: any mark or none
    QString target{};                // "N1" to "N5"; empty: the subject is not transferred
};

struct TransferOptions
{
    QString group;
    QString grade; // "1" to "12", compared as the list's khoilop is
    double minimumTotal = 0;
    QList<TransferSubject> subjects{};
};

// The questions the transfer asks before it writes.
enum class Question {
    MissingTotals, // some candidates of the group have no total yet (they are left out)
    InOtherGrade,  // some admitted pupils stand in the list in another grade (they are left out)
};
// The user's answer: true to go on.
using AskQuestion = std::function<bool(Question)>;

enum class Outcome {
    Done,            // written and committed
    NoRegistrations, // the group has no candidate
    NobodyQualified, // no candidate meets the conditions (or every one stands in another grade)
    Stopped,         // the user answered a question with no
    OutOfRange,      // a mark outside 0 to 10 of a transferred subject
    Changed,         // the data changed after the questions; nothing was written
    Cancelled,       // the user cancelled while writing; rolled back
};

struct TransferResult
{
    Outcome outcome = Outcome::Done;
    int added = 0;        // new rows of the list
    int updated = 0;      // rows of the target grade whose scores were written again
    int inOtherGrade = 0; // admitted pupils left out because they stand in another grade
    QString pupil{};      // OutOfRange: the candidate's code
    QString subject{};    // OutOfRange: the subject's code
    double mark = 0;      // OutOfRange: the mark
};

// The score stored for a mark and a coefficient: their product rounded to
// two decimals (1.5 × 7.25 gives 10.88).
double WeightedScore(double mark, double coefficient);

// The question asked before a run (mark-up; the first button goes on).
QString ConfirmationQuestion();
// The text of a question (mark-up; the first button goes on).
QString QuestionMessage(Question question);
// The message that tells how a run ended (mark-up), empty when it ends
// silently (done, stopped or cancelled by the user).
QString OutcomeMessage(const TransferResult& result);

TransferResult TransferToStartOfYearList(const db::Connection& year, const TransferOptions& options,
                                         const AskQuestion& ask);

} // namespace startofyear
