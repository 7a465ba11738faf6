#pragma once
// The exam attendance of a class (report code 51): every pupil of the class
// who still attends, with birth date and gender, and under him one row per
// subject of his exam-day records: present or not, the discipline measure
// and the notes. It draws the print window's standard heading, keeps the page
// set-up as the user left it and closes with the statistics closing block.
//
//   ClassAttendanceData data = ReadClassAttendance(YearConnection, SchoolDbPath, u"10A1"_s);
//   if (data.outcome == AttendanceOutcome::Ready) DrawClassAttendance(doc, W, data, DataFont);
//   TinhtrangthiLop(u"10A1"_s);   // the whole report into the print window
//
// An exam whose candidates are not pupils of the school year is refused; a
// class without an attending pupil, or whose pupils have no exam-day record,
// gives no report and no message, and the print window is not touched.
#include "common/DataFont.h"
#include "statistics/StatisticsQueries.h"

#include <QString>
#include <QVariant>

#include <vector>

class VPDocument;

namespace statistics {

// One exam-day record of a pupil of the class, by pupil code and subject.
struct AttendanceRecord
{
    QString pupilCode; // trimmed
    QVariant subjectName;
    QVariant sat;        // true present; may be Null
    QVariant discipline; // 1 reminded, 2 written report, 3 marks deducted
    QVariant notes;
};

enum class AttendanceOutcome {
    Ready,           // pupils and records to print
    NoExamInfo,      // the exam has no information row: nothing to print
    NotSchoolPupils, // the exam's candidates are not pupils of the year: refused
    NoPupil,         // no attending pupil in the class
    NoRecord,        // no exam-day record for the class
};

struct ClassAttendanceData
{
    AttendanceOutcome outcome = AttendanceOutcome::NoExamInfo;
    QString className; // as passed, trimmed
    std::vector<ClassPupil> pupils;
    std::vector<AttendanceRecord> records;
};
// Throws StatisticsError naming the read that failed.
ClassAttendanceData ReadClassAttendance(const db::Connection& year, const QString& schoolDbPath,
                                        const QString& className);

// "Có" / "Không" (Null included); the discipline text, "" for another level.
QString AttendancePresentText(const QVariant& sat);
QString AttendanceDisciplineText(const QVariant& level);

// The title and the table, after the standard heading: 550, 2300, 1000, 900,
// 1100, 800 twips and the last two sharing W − 6650; the header row repeated
// on every page; a pupil's first four cells spanning his records. Throws
// PageTooNarrow when the last two columns would have no width.
void DrawClassAttendance(VPDocument& doc, double W, const ClassAttendanceData& data, const FontSpec& dataFont);

// The report into the print window.
void TinhtrangthiLop(const QString& className);

} // namespace statistics
