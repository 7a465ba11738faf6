#pragma once
// The two printouts of the coded paper bags of one exam group, subject by
// subject, each subject on a page of its own: the bag lock-code table (room,
// bag code and paper count of every bag) and the bag list (bag code and
// paper count, without the rooms). The dialog frmChonNMinTuibaithi runs
//
//   std::vector<Subject> subjects = ReadGroupSubjects(YearConnection, group);   // the rows the choice follows
//   std::vector<Bag> bags = ReadGroupBags(YearConnection, group);
//   std::vector<SubjectPage> pages = SubjectPages(subjects, bags, rows);       // before the print window
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawBagPrintout(*p.VP, report, groupName, pages, DataFont, heading);
//   });
//
// and a test draws on a VPDocument without any window. Every code reaches
// SQL bound; subjects come by name and then code, bags by subject and room,
// so a choice made by position (PositionalChoice.h) meets the same rows each
// time they are read. Stored texts are decoded from DataCharset when drawn.
#include "common/DataFont.h"
#include "print/ReportCode.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class VPDocument;
struct ExamInfo;

namespace db {
class Connection;
}

namespace bagprintouts {

enum class BagReport { LockCodes, BagList };

// The printout of a report code: 32 the lock-code table, 33 the bag list.
std::optional<BagReport> ReportForCode(ReportCode code);
// The dialog's caption under the code ("" under any other).
QString DialogCaption(ReportCode code);
// The printout's title as written, before it is upper-cased.
QString ReportTitle(BagReport report);

// Whether the printout may be made now: an exam loaded at the stage of the
// exam itself, with bags and codes, and an operator of the printout's level
// (the lock codes for administrators only, the bag list also for data
// entry). The dialog asks again each time it loads and prints.
bool PrintoutAllowed(ReportCode code, bool yearDataOpen, int examDataStatus, const ExamInfo& exam, int userLevel);
bool PrintoutAllowedNow(ReportCode code);

// ---- Reading ---------------------------------------------------------------
// Texts as stored (in the data character set). Errors reach the caller as
// db::DbException.
struct Group
{
    QString code;
    QString name;
};
// Every exam group, by code.
std::vector<Group> ReadGroups(const db::Connection& year);

struct Subject
{
    QString code;  // trimmed
    QVariant name; // Null for a subject missing from the school's list
};
// The subjects of a group, by name and then by code.
std::vector<Subject> ReadGroupSubjects(const db::Connection& year, const QString& groupCode);

struct Bag
{
    QString subject; // trimmed
    QVariant room;
    QVariant code;
    QVariant papers;
};
// The bags of a group, by subject code and then by room.
std::vector<Bag> ReadGroupBags(const db::Connection& year, const QString& groupCode);

// The bags of one subject (codes compared trimmed and without case, as the
// key columns compare), in the order given.
std::vector<Bag> BagsOf(const std::vector<Bag>& bags, const QString& subjectCode);

// ---- Choosing --------------------------------------------------------------
struct SubjectPage
{
    QVariant subjectName; // as stored
    std::vector<Bag> bags;
};
// The pages of the given subject rows (indexes into `subjects`, ascending),
// or of every subject when `rows` is nullopt; a subject without bags makes
// no page.
std::vector<SubjectPage> SubjectPages(const std::vector<Subject>& subjects, const std::vector<Bag>& bags,
                                      const std::optional<std::vector<int>>& rows = std::nullopt);

// ---- Drawing ---------------------------------------------------------------
std::vector<QString> ColumnHeaders(BagReport report);
// The columns' widths in twips for a printable width: 1, 2, 2 and 2
// sevenths for the lock codes, a sixth, a half and a third for the list.
std::vector<double> ColumnWidths(BagReport report, double printableWidth);
// The cells of the r-th bag row (r from 1): r, then the values, empty for
// a Null.
std::vector<QString> RowTexts(BagReport report, int r, const Bag& bag);

// Draws the pages into the started document, a new page between two of
// them. `heading` draws the standard heading at the top of each; the title
// (the report's title and the group's name, in capitals) is written in the
// font it leaves, the rest in `dataFont`. `groupName` is as shown.
void DrawBagPrintout(VPDocument& doc, BagReport report, const QString& groupName, const std::vector<SubjectPage>& pages,
                     const FontSpec& dataFont, const std::function<void()>& heading);

} // namespace bagprintouts
