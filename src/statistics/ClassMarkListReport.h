#pragma once
// The mark list of a class (report code 27): one row per registered candidate
// of the class (candidate number, room, name, birth date), his mark in each
// subject marked with numbers that the class sat, his weighted total, average
// and result category.
//
// A candidate is judged over the subjects his own exam group marks with
// numbers, each weighted by his group's coefficient (JudgeCandidate); a
// column of a subject that is not one of them stays empty for him, as does a
// subject he sat without a mark yet; an absence prints "Bỏ thi".
//
//   ClassMarkList list = ReadClassMarkList(YearConnection, u"10A1"_s);   // throws StatisticsError
//   DrawClassMarkList(doc, W, list);                                       // throws PageTooNarrow
//
// PrintDSDiemthiOfLop draws the whole report into the print window through
// the statistics report frame; a failed read leaves no report behind and
// shows its message, then the report's.
#include "statistics/CandidateResults.h"
#include "statistics/ReportFrame.h"

#include <QString>

#include <vector>

class VPDocument;

namespace db {
class Connection;
}

namespace statistics {

// One candidate's row: the printed texts (decoded, trimmed) and his judgement.
struct MarkListRow
{
    QString number, room, name, birthDate;
    CandidateJudgement judgement; // marks in the order of the list's subjects
};

struct ClassMarkList
{
    QString className; // decoded, trimmed
    QString teacher;   // decoded, trimmed; "" when the class has none
    std::vector<ExamSubject> subjects;
    QStringList captions; // the subjects' column captions, decoded
    std::vector<MarkListRow> rows;
};

// The class's candidates in the order room, candidate-number order, name key,
// with the subjects marked with numbers that the class sat (by STTMon).
ClassMarkList ReadClassMarkList(const db::Connection& year, const QString& className);

// Landscape with 4 subjects or more, portrait otherwise.
ReportPageLayout MarkListLayout(int subjects);
// What a cell of a mark prints: the mark as a plain number (8, 7.5, 6.25; up
// to seven significant digits, so a single-precision 7.3 prints 7.3),
// "Bỏ thi" for an absence, "" for a subject sat without a mark or not of the
// candidate's group.
QString MarkListMarkText(double mark);

// The teacher line and the table (the title is the frame's).
void DrawClassMarkList(VPDocument& doc, double W, const ClassMarkList& list);

// The whole report into the print window; false after a failure, whose
// messages it has shown.
bool PrintDSDiemthiOfLop(const QString& className);

} // namespace statistics
