#pragma once
// The report codes: which report, or which mode of a report's chooser, is in
// use (CurrentReportCode). The print window draws the report of the code in
// force again after a change of page set-up or for an export, and its
// closing depends on the code (reports::closingActionFor). The values are
// fixed; where one value serves two reports it has a name for each.
#include <QtGlobal>

enum class ReportCode : qint16 {
    PageSetupAlone = -1,          // the page set-up dialog on its own, without a print window
    BlankStatusSummary = -1,      // the blank status summary of a room (exam-forms dialog)
    NoReport = 0,                 // at program start; left by the class chooser when it unloads
    RoomLists = 1,                // the candidate lists of the rooms (group chooser)
    StatusDetailSheets = 2,       // the status detail sheets, blank
    FilledStatusDetailSheets = 3, // the status detail sheets, filled in
    ExamDayRecords = 4,           // the exam-day records of a room
    MarkEntryChoice = 5,          // mark entry's other choice: nothing is printed
    GroupMarkSheet = 6,           // the group mark-sheet preview
    RoomCandidateList = 7,        // the per-room candidate list
    TrackingSheet = 8,            // the exam tracking sheet of a room (exam-forms dialog)
    ExamNotices = 9,              // the exam notices
    FilledStatusSummary = 10,     // the filled status summary of a room (exam-forms dialog)
    RoomMarkSheet = 11,           // the mark sheet of a room (exam-forms dialog)
    MarkSlips = 20,               // the candidates' mark slips
    RoomMarkSummary = 22,         // the mark summary of a room
    OverallMarkSummary = 23,      // the overall mark summary of a group, from its preview
    OverallSummaryChoice = 24,    // the overall mark summary, chosen through the group chooser
    SearchResult = 24,            // the candidates found by the search window
    SubjectQuality = 25,          // mark quality of each subject (statistics)
    ClassResults = 26,            // exam results of each class (statistics)
    ClassMarkList = 27,           // mark list by class (statistics)
    GradeResults = 28,            // exam results of a grade level (statistics)
    ClassResultQuality = 29,      // result quality of the classes (statistics)
    ClassPassQuality = 30,        // pass quality of the classes (statistics)
    CodeTable = 31,               // the anonymisation-code table
    BagLockCodes = 32,            // the lock codes of the paper bags
    BagList = 33,                 // the list of the paper bags
    MarksByBag = 34,              // the marks by paper bag
    ClassAttendance = 51,         // attendance by class
    GroupMarkSummary = 100,       // the mark summary of a group
};

// The six statistics reports, whose print window has the scope button.
constexpr bool IsStatisticsReport(ReportCode code)
{
    return code >= ReportCode::SubjectQuality && code <= ReportCode::ClassPassQuality;
}
