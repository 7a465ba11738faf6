/*
 * Supplies the statistics choosers with their lists, checks a choice against the school-year
 * database, maps report kinds to report codes, and runs the shared window steps of a chooser.
 * Every read goes through readCodeNames or exists, which wrap one db::Statement; the "sat" checks
 * join a pupil source and its condition into one query. ConfirmChoice ties them together: it runs
 * a check, shows the RefusalMessage of a refusal, lets the caller keep the choice, then hides the
 * chooser and draws the registered report, which reads the kept choice from that still-loaded
 * chooser.
 */
#include "statistics/ReportChoices.h"

#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportRegistry.h"
#include "print/frmPrint.h"
#include "statistics/StatisticsQueries.h"

#include <QComboBox>
#include <QDialog>

using namespace Qt::StringLiterals;

namespace statistics {

namespace {

// The exmPhanNhomMon.RegulationType value bound in every query that looks for subjects a group
// marks with numbers.
constexpr int NumericMarks = 1;
// exmInfo.ExamDataType of an exam whose candidates were entered for it
// rather than taken from the pupils of the school year.
constexpr int EnteredCandidates = 1;

// A Null value gives an empty string rather than the text of a null variant; anything else is
// trimmed.
QString trimmedText(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// Binds the parameters and steps through every row, taking column 0 as the code and column 1 as
// the name, both trimmed; a query without rows gives an empty list.
std::vector<CodeName> readCodeNames(const db::Connection& year, const QString& sql, const db::Params& params)
{
    db::Statement st(year, sql);
    st.bindAll(params);
    std::vector<CodeName> out;
    while (st.step())
        out.push_back({trimmedText(st.value(0)), trimmedText(st.value(1))});
    return out;
}

// Only the first step runs, so the answer is true as soon as one row exists; callers add LIMIT 1
// so the engine can stop there too.
bool exists(const db::Connection& year, const QString& sql, const db::Params& params)
{
    db::Statement st(year, sql);
    st.bindAll(params);
    return st.step();
}

// The pupils a chooser checks, as h, with the condition that picks them (the
// trimmed code or name bound to ?1). A grade's pupils are reached from its
// few classes, so that no check walks every pupil of the school year.
const QString GradePupils = u"mPhanKhoiLop AS g CROSS JOIN mDSHocsinh AS h ON h.Tenlop = g.TenLop"_s;
// The stored column is trimmed in SQL and numericSubjectSat trims the bound value, so padding on
// either side never misses a match.
const QString GradePicked = u"TRIM(g.MakhoiLop) = ?1"_s;
const QString ClassPupils = u"mDSHocsinh AS h"_s;
const QString ClassPicked = u"TRIM(h.Tenlop) = ?1"_s;

// A subject counts for a candidate only when his own group gives it the mark
// kind and his exam-day record says he sat it. The joins go from the pupils
// outwards, in the order written (CROSS JOIN), so that an answer never walks
// every exam-day record of the exam.
bool numericSubjectSat(const db::Connection& year, const QString& pupils, const QString& picked, const QString& value)
{
    // Binds ?1 to the trimmed code or name and ?2 to NumericMarks. The chain goes from the pupils
    // to their registrations, to the subjects of each registration's own group, to the exam-day
    // record of the same pupil and subject, and to the subject list, so a subject missing from
    // mDSMonhoc never counts. Only a record with DaThi other than 0 counts as sat.
    return exists(year,
                  u"SELECT 1 FROM "_s + pupils
                      + u" CROSS JOIN exmDangKyThi AS d ON d.Mahocsinh = h.Mahocsinh "
                        u"CROSS JOIN exmPhanNhomMon AS p ON p.Manhom = d.Manhom "
                        u"CROSS JOIN exmChitietThi AS c ON c.Mahocsinh = d.Mahocsinh AND c.Mamon = p.Mamon "
                        u"CROSS JOIN mDSMonhoc AS m ON m.Mamon = p.Mamon WHERE "_s
                      + picked + u" AND p.RegulationType = ?2 AND c.DaThi <> 0 LIMIT 1"_s,
                  {value.trimmed(), NumericMarks});
}

} // namespace

std::vector<CodeName> ReadNumericSubjects(const db::Connection& year)
{
    // EXISTS lists a subject once even when several groups mark it with numbers; Mamon breaks ties
    // of STTMon.
    return readCodeNames(year,
                         u"SELECT m.Mamon, m.Tenmon FROM mDSMonhoc AS m "
                         u"WHERE EXISTS (SELECT 1 FROM exmPhanNhomMon AS p WHERE p.Mamon = m.Mamon "
                         u"AND p.RegulationType = ?) "
                         u"ORDER BY m.STTMon, m.Mamon"_s,
                         {NumericMarks});
}

std::vector<CodeName> ReadExamGrades(const db::Connection& year)
{
    // A grade is listed when any registration's pupil is in a class that mPhanKhoiLop places in
    // it; the codes are compared untrimmed here, unlike GradePicked.
    return readCodeNames(year,
                         u"SELECT k.Makhoilop, k.Tenkhoilop FROM mDSKhoilop AS k "
                         u"WHERE EXISTS (SELECT 1 FROM exmDangKyThi AS d "
                         u"INNER JOIN mDSHocsinh AS h ON h.Mahocsinh = d.Mahocsinh "
                         u"INNER JOIN mPhanKhoiLop AS g ON g.TenLop = h.Tenlop "
                         u"WHERE g.MakhoiLop = k.Makhoilop) "
                         u"ORDER BY k.Makhoilop"_s,
                         {});
}

QStringList ReadExamClasses(const db::Connection& year)
{
    // DISTINCT runs on the trimmed name, so names that differ only by padding give one entry;
    // COALESCE lets Null and blank class names drop out.
    db::Statement st(year,
                     u"SELECT DISTINCT TRIM(h.Tenlop) AS Tenlop FROM exmDangKyThi AS d "
                     u"INNER JOIN mDSHocsinh AS h ON h.Mahocsinh = d.Mahocsinh "
                     u"WHERE TRIM(COALESCE(h.Tenlop, '')) <> '' "
                     u"ORDER BY 1"_s);
    QStringList out;
    while (st.step())
        out << st.value(0).toString();
    return out;
}

bool GradeHasNumericSubjectSat(const db::Connection& year, const QString& gradeCode)
{
    return numericSubjectSat(year, GradePupils, GradePicked, gradeCode);
}

bool ClassHasNumericSubjectSat(const db::Connection& year, const QString& className)
{
    return numericSubjectSat(year, ClassPupils, ClassPicked, className);
}

bool GradeHasClassThatSat(const db::Connection& year, const QString& gradeCode)
{
    // Unlike the numeric checks, any subject counts here: a registered pupil of the grade for whom
    // the SatAnySql condition on his candidate code holds.
    return exists(year,
                  u"SELECT 1 FROM "_s + GradePupils
                      + u" CROSS JOIN exmDangKyThi AS d ON d.Mahocsinh = h.Mahocsinh WHERE "_s + GradePicked
                      + u" AND "_s + SatAnySql(u"d.Mahocsinh"_s) + u" LIMIT 1"_s,
                  {gradeCode.trimmed()});
}

ReportCode ClassReportFor(ReportCode current, int reportKind)
{
    // While the attendance report is in force the chooser keeps serving it, whatever kind is
    // passed.
    if (current == ReportCode::ClassAttendance)
        return ReportCode::ClassAttendance;
    // ClassKindFor must map back: it gives 1 and 2 for these codes and 0 for attendance.
    switch (reportKind) {
    case 1: return ReportCode::ClassResults;
    case 2: return ReportCode::ClassMarkList;
    default: return ReportCode::NoReport;
    }
}

int ClassKindFor(ReportCode code)
{
    switch (code) {
    case ReportCode::ClassResults: return 1;
    case ReportCode::ClassMarkList: return 2;
    default: return 0;
    }
}

// Kept in step with GradeTypeFor, which maps the same three pairs back.
ReportCode GradeReportFor(int reportType)
{
    switch (reportType) {
    case 3: return ReportCode::GradeResults;
    case 4: return ReportCode::ClassResultQuality;
    case 5: return ReportCode::ClassPassQuality;
    default: return ReportCode::NoReport;
    }
}

int GradeTypeFor(ReportCode code)
{
    switch (code) {
    case ReportCode::GradeResults: return 3;
    case ReportCode::ClassResultQuality: return 4;
    case ReportCode::ClassPassQuality: return 5;
    default: return 0;
    }
}

// None, NoSelection and NoReport give an empty text, which ConfirmChoice takes as a silent
// refusal.
QString RefusalMessage(ChoiceRefusal refusal)
{
    switch (refusal) {
    case ChoiceRefusal::GradeWithoutClass:
        return u"<b>Khối lớp này không có lớp nào có học sinh dự thi!<nb><bo Đó&ng><ix>"_s;
    case ChoiceRefusal::GradeWithoutSubject:
        return u"<b>Khối lớp này không có môn thi tính điểm số nào có học sinh dự thi!<nb><bo Đó&ng><ix>"_s;
    case ChoiceRefusal::ClassWithoutSubject:
        return u"<b>Lớp này không có môn thi tính điểm số nào có học sinh dự thi!<nb><bo Đó&ng><ix>"_s;
    case ChoiceRefusal::NotSchoolPupils:
        return u"Kỳ thi không lấy dữ liệu học sinh trong năm học !<b><bo Đó&ng><nb><ii>"_s;
    case ChoiceRefusal::None:
    case ChoiceRefusal::NoSelection:
    case ChoiceRefusal::NoReport: break;
    }
    return {};
}

// Only the grade is looked up; the subject just has to carry a code.
ChoiceRefusal CheckSubjectGradeChoice(const db::Connection& year, const SubjectGradeChoice& choice)
{
    if (!choice.isSet())
        return ChoiceRefusal::NoSelection;
    if (!GradeHasClassThatSat(year, choice.grade.code))
        return ChoiceRefusal::GradeWithoutClass;
    return ChoiceRefusal::None;
}

ChoiceRefusal CheckClassChoice(const db::Connection& year, const ClassChoice& choice)
{
    if (!choice.isSet())
        return ChoiceRefusal::NoSelection;
    switch (choice.report) {
    case ReportCode::ClassAttendance: {
        // Only the first exmInfo row is read; no row, or a Null type, lets the attendance report
        // through.
        db::Statement st(year, u"SELECT ExamDataType FROM exmInfo LIMIT 1"_s);
        if (st.step() && !st.value(0).isNull() && st.value(0).toInt() == EnteredCandidates)
            return ChoiceRefusal::NotSchoolPupils;
        return ChoiceRefusal::None;
    }
    case ReportCode::ClassResults:
    case ReportCode::ClassMarkList:
        return ClassHasNumericSubjectSat(year, choice.className) ? ChoiceRefusal::None
                                                                 : ChoiceRefusal::ClassWithoutSubject;
    // Any other code stored in the choice is refused silently.
    default: return ChoiceRefusal::NoReport;
    }
}

ChoiceRefusal CheckGradeChoice(const db::Connection& year, const GradeChoice& choice)
{
    if (!choice.isSet())
        return ChoiceRefusal::NoSelection;
    // Refused before the database is touched when the code is not one of the three grade reports.
    if (GradeTypeFor(choice.report) == 0)
        return ChoiceRefusal::NoReport;
    // A candidate who sat a subject marked with numbers puts his class in the
    // grade's class list as well, so this one check serves the three reports.
    if (!GradeHasNumericSubjectSat(year, choice.grade.code))
        return ChoiceRefusal::GradeWithoutSubject;
    return ChoiceRefusal::None;
}

bool CanDrawChosenReport(ReportCode code)
{
    return reports::canRedraw(code);
}

bool DrawChosenReport(ReportCode code)
{
    return reports::redraw(code);
}

bool ConfirmChoice(QDialog* chooser, const std::function<ChoiceRefusal()>& check, const std::function<void()>& keep,
                   ReportCode code, const QString& failureMessage)
{
    // The hourglass lives only in the try block, so the cursor is back before any message appears;
    // any exception from the check shows failureMessage and keeps nothing.
    ChoiceRefusal refusal = ChoiceRefusal::None;
    try {
        HourglassCursor busy;
        refusal = check();
    } catch (...) {
        ShowMessage(ProductTitle(), failureMessage);
        return false;
    }
    // A refusal returns false without calling keep, so the print window still draws the earlier
    // kept choice.
    if (refusal != ChoiceRefusal::None) {
        if (const QString message = RefusalMessage(refusal); !message.isEmpty())
            ShowMessage(ProductTitle(), message);
        return false;
    }
    // Only a checked choice replaces the one the print window draws again.
    keep();
    // ---- The hook to the report: the routine registered under the code
    // draws from the chooser's kept choice. Until a report is registered the
    // chooser stays open.
    if (!CanDrawChosenReport(code))
        return true;
    // Hidden, not unloaded: the registered routine and later redraws read the choice from this
    // loaded dialog.
    chooser->hide();
    try {
        DrawChosenReport(code);
    } catch (...) {
        // The choice stays kept after a failed drawing, so the result is still true; the return
        // value of DrawChosenReport is not looked at.
        ShowMessage(ProductTitle(), failureMessage);
    }
    return true;
}

// Cleared first so a refill never doubles entries; each stored name is decoded from DataCharset,
// and the first row is selected only when there is one.
void FillChooserList(QComboBox* list, const QStringList& storedNames)
{
    list->clear();
    for (const QString& name : storedNames)
        list->addItem(VietTextHelper::decode(name, DataCharset));
    if (list->count() > 0)
        list->setCurrentIndex(0);
}

// While frmPrint is loaded the dialog must stay loaded, because the print window redraws the
// report from its choice.
void CloseChooser(QDialog* chooser)
{
    if (Forms::find<frmPrint>())
        chooser->hide();
    else
        Forms::unload(chooser);
}

bool ShowChooserAgain(QDialog* chooser)
{
    // A null or unloaded chooser is not shown; the request carries its objectName and the main
    // window as owner.
    if (!chooser || !Forms::isLoaded(chooser))
        return false;
    mainwin::ShowOpenedWindow(
        chooser, mainwin::OpenRequest{chooser->objectName(), mainwin::ShowMode::ModalOwned, Forms::mainWindow()});
    return true;
}

} // namespace statistics
