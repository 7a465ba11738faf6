#pragma once
// What the three choosers of the statistics reports offer and what they hand
// over to the report they open.
//
// The choosers (frmChonMonthi: a subject and a grade, report 25;
// frmChonLopthi: a class, reports 26, 27 and 51; frmChonKhoithi: a grade,
// reports 28, 29 and 30) fill their lists from the reads below, check a
// choice before they keep it, and keep the last checked choice as a small
// value while they stay loaded. A report reads that value from its chooser:
//
//   reports::registerRedraw<frmChonKhoithi>(ReportCode::GradeResults,
//       [](frmChonKhoithi& f) { DrawGradeResults(f.choice()); });
//
// The same registration draws the report when the chooser's OK is pressed
// (DrawChosenReport) and again when the print window redraws it (page set-up,
// RTF export); while the chooser is not loaded nothing is drawn. A chooser
// whose report is not registered yet keeps the checked choice and stays open.
//
// Names in a choice are as stored (data character set, trimmed); codes are
// trimmed. The report builds the mark bands and its own lists (subjects,
// classes, candidates) from the choice each time it draws.
#include "print/ReportCode.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;
class QDialog;

namespace db {
class Connection;
}

namespace statistics {

// A subject or a grade as a chooser lists it.
struct CodeName
{
    QString code; // trimmed
    QString name; // trimmed, as stored
    bool operator==(const CodeName&) const = default;
};

// ---- The lists the choosers offer -----------------------------------------
// Every subject that some exam group marks with numbers, once, by display
// order (STTMon) and code.
std::vector<CodeName> ReadNumericSubjects(const db::Connection& year);
// Every grade with at least one registered candidate who is a pupil of one of
// its classes, by grade code.
std::vector<CodeName> ReadExamGrades(const db::Connection& year);
// Every class (trimmed name, as stored) with at least one pupil registered as
// a candidate of the exam, by name.
QStringList ReadExamClasses(const db::Connection& year);

// ---- The choices handed over ----------------------------------------------
// The subject and the grade of the mark-quality report by subject (25).
struct SubjectGradeChoice
{
    CodeName subject;
    CodeName grade;
    bool isSet() const { return !subject.code.isEmpty() && !grade.code.isEmpty(); }
    bool operator==(const SubjectGradeChoice&) const = default;
};

// The class of the class reports: exam results (26), mark list (27) and
// attendance (51); `report` is the code the choice was confirmed for.
struct ClassChoice
{
    QString className; // trimmed, as stored (mDSHocsinh.Tenlop)
    ReportCode report = ReportCode::NoReport;
    bool isSet() const { return !className.isEmpty(); }
    bool operator==(const ClassChoice&) const = default;
};

// The grade of the grade reports: exam results (28), pass rates of the
// classes (29) and result categories of the classes (30).
struct GradeChoice
{
    CodeName grade;
    ReportCode report = ReportCode::NoReport;
    bool isSet() const { return !grade.code.isEmpty(); }
    bool operator==(const GradeChoice&) const = default;
};

// ---- Which report a chooser serves ----------------------------------------
// The class chooser: the attendance report while the code in force is 51,
// otherwise its kind (1 exam results, 2 mark list); NoReport for any other
// kind.
ReportCode ClassReportFor(ReportCode current, int reportKind);
// The kind the scope button sets for a class report code (1 for 26, 2 for
// 27), 0 for any other code.
int ClassKindFor(ReportCode code);
// The grade chooser: report type 3, 4 or 5 → 28, 29 or 30; NoReport
// otherwise. GradeTypeFor is the other way round (0 for another code).
ReportCode GradeReportFor(int reportType);
int GradeTypeFor(ReportCode code);

// ---- Checking a choice before it is kept ----------------------------------
enum class ChoiceRefusal {
    None,
    NoSelection,         // nothing chosen: OK does nothing
    GradeWithoutClass,   // no class of the grade has a registered candidate who sat
    GradeWithoutSubject, // no subject marked with numbers sat by the grade's candidates
    ClassWithoutSubject, // the same for the class
    NotSchoolPupils,     // the attendance report: the exam's candidates are not pupils of the year
    NoReport,            // the chooser serves no report (an unknown kind)
};
// The message of a refusal; empty for None, NoSelection and NoReport, which
// say nothing.
QString RefusalMessage(ChoiceRefusal refusal);

ChoiceRefusal CheckSubjectGradeChoice(const db::Connection& year, const SubjectGradeChoice& choice);
ChoiceRefusal CheckClassChoice(const db::Connection& year, const ClassChoice& choice);
ChoiceRefusal CheckGradeChoice(const db::Connection& year, const GradeChoice& choice);

// Whether a registered candidate of the grade (class) sat a subject that his
// own exam group marks with numbers; whether a class of the grade has a
// registered candidate who sat any subject.
bool GradeHasNumericSubjectSat(const db::Connection& year, const QString& gradeCode);
bool ClassHasNumericSubjectSat(const db::Connection& year, const QString& className);
bool GradeHasClassThatSat(const db::Connection& year, const QString& gradeCode);

// ---- The hook to the reports ----------------------------------------------
// Whether the report of the code is registered and can be drawn now (its
// chooser is loaded).
bool CanDrawChosenReport(ReportCode code);
// Draws the report of the code from its chooser's choice: runs the routine the
// report registered (reports::registerRedraw). False when none can run.
bool DrawChosenReport(ReportCode code);

// ---- Shared window steps ---------------------------------------------------
// The life of a chooser (frmChonMonthi, frmChonLopthi, frmChonKhoithi): its
// load fills its lists; OK checks the choice, keeps it, hides the dialog and
// asks for the report to be drawn (DrawChosenReport). The dialog stays loaded,
// hidden, while the print window shows the report, which is drawn again from
// the chooser's choice(); the print window's scope button shows the dialog
// again with that choice selected. Close hides it while the print window is
// loaded and unloads it otherwise; the close box unloads it.
// A chooser's OK once it has a choice: `check` runs under the hourglass; a
// refusal shows its message and nothing else changes; otherwise `keep` makes
// the choice the kept one and, when the report of `code` is registered, the
// chooser hides and the report draws it. A failure of the check or of the
// drawing shows `failureMessage`. Returns whether the choice was kept.
bool ConfirmChoice(QDialog* chooser, const std::function<ChoiceRefusal()>& check, const std::function<void()>& keep,
                   ReportCode code, const QString& failureMessage);
// Fills a list with the names decoded from the data character set, selecting
// the first.
void FillChooserList(QComboBox* list, const QStringList& storedNames);
// The chooser's close button: hidden while the print window is loaded (it
// still draws the report through the chooser), unloaded otherwise.
void CloseChooser(QDialog* chooser);
// The print window's scope button: the loaded chooser shown again modally,
// owned by the main window. False when it is not loaded.
bool ShowChooserAgain(QDialog* chooser);

} // namespace statistics
