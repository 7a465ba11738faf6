#pragma once
// The two bag-by-bag printouts of an exam group and subject, one page per
// paper bag: the anonymisation-code table (each coded paper's candidate
// number against its code) and the marks by bag (each marked paper's code
// against its mark; no candidate is named).
//
// Reading, choosing and drawing are separate, so a printout dialog runs
//
//   bags = ReadBags(YearConnection, group, subject);              // "Môn thi này chưa mã hoá …" when empty
//   rows = ReadPaperRows(YearConnection, kind, group, subject);   // nothing to print when empty
//   pages = BuildPages(kind, bags, rows, ChosenBags(...), marks);
//   printrun::Print(run, [&](frmPrint& p) {   // print/PrintRun.h
//       DrawBagPages(*p.VP, kind, groupName, subjectName, pages, DataFont, [&p] { p.PrintHeaderText(); });
//   });
//
// and a test draws on a VPDocument without any window.
//
// Bags are read in ascending room order and the papers of a bag in the
// order of their codes (then pupil code), so the position strings of the
// bag selection list pair with the same bags every time they are read. A
// bag's papers are the papers of its room: two bags that share a code still
// print only their own papers. Every value reaches SQL bound. Stored texts
// are in the data character set and are decoded when drawn. Errors reach
// the caller as db::DbException.
#include "common/DataFont.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

class VPDocument;
struct ExamInfo;

namespace db {
class Connection;
}

namespace bagpages {

enum class Printout {
    CodeTable,  // the anonymisation codes of the coded papers, bag by bag
    MarksByBag, // the marks of the papers that have a code and a mark, bag by bag
};

// Whether the printout may be made now: school-year data open and an exam
// loaded that has bags and codes, at the stage "Tiến hành thi" for an
// administrator (code table) or at "Nhập kết quả thi" for an administrator
// or a data-entry operator (marks by bag). The state of the key does not
// matter to either: while it is open or closed the menus keep both commands.
bool PrintoutAllowed(Printout kind, bool yearDataOpen, int examDataStatus, const ExamInfo& exam, int userLevel);
// The same, for the program's state now.
bool PrintoutAllowedNow(Printout kind);

// An exam group, or a subject of a group: its code and its name as stored
// (a name missing from the subject list reads as Null).
struct Entry
{
    QString code;
    QVariant name;
};
// The exam groups by code.
QList<Entry> ReadGroups(const db::Connection& year);
// The subjects of a group by name (a subject without a name first), then code.
QList<Entry> ReadSubjects(const db::Connection& year, const QString& groupCode);

// One bag of the group and subject: its room, code and stored paper count.
struct BagRow
{
    qint64 room = 0;
    QVariant code;
    qint64 papers = 0;
};
// The bags of the group and subject, by room.
QList<BagRow> ReadBags(const db::Connection& year, const QString& groupCode, const QString& subjectCode);

// One paper of a bag: a candidate of the group who sat the subject in the
// bag's room and has a code (and, for the marks, a mark row).
struct PaperRow
{
    qint64 room = 0;
    QVariant number; // candidate number (code table)
    QVariant code;   // anonymisation code
    QVariant mark;   // stored mark (marks by bag)
};
// The papers of every bag of the group and subject, by room, then code,
// then pupil code.
QList<PaperRow> ReadPaperRows(const db::Connection& year, Printout kind, const QString& groupCode,
                              const QString& subjectCode);

// What the bag selection list offers: position string (one character per
// bag, '1' when the bag has a paper to print) and the texts of the offered
// bags in bag order ("Túi bài thi " and the bag code).
struct Offer
{
    QString positions;
    QStringList items;
};
Offer OfferedBags(const QList<BagRow>& bags, const QList<PaperRow>& rows);

// The bags (indices into the bag list) that a choice names: bag j is chosen
// when it was offered (character j of `positions` is '1') and the offered
// item it became is ticked (character k of `ticks`, k counting the offered
// bags up to j). Positions beyond the bag list are ignored.
std::vector<int> ChosenBags(int bagCount, const QString& positions, const QString& ticks);
// Every bag.
std::vector<int> AllBags(int bagCount);

// A stored mark as the marks printout shows it: the number in its stored
// precision (7.5, 8, 6.25; a value stored with binary noise such as
// 7.30000019 shows as 7.3); a letter-marked subject's mark too, as stored;
// empty for Null.
QString MarkText(const QVariant& mark);

// The page of one bag: its code and stored paper count, and its table rows
// (number, then the two texts of the printout's columns).
struct BagPage
{
    QString bagCode;
    qint64 papers = 0;
    std::vector<std::vector<QString>> rows;
};
// The pages of the chosen bags, in bag order; a bag without papers to print
// has none.
std::vector<BagPage> BuildPages(Printout kind, const QList<BagRow>& bags, const QList<PaperRow>& rows,
                                const std::vector<int>& chosen,
                                int charset);

// The title line of the printout (upper case), from the names as shown.
QString PageTitle(Printout kind, const QString& groupName, const QString& subjectName);
// The table's heading row.
std::vector<QString> ColumnHeaders(Printout kind);
// The three column widths: a sixth, a half and a third of the printable width.
std::vector<double> ColumnWidths(double printableWidth);

// Draws the pages into the started document, a new page between two bags:
// `heading` draws the standard heading at the top of each, the title is
// written in the font it leaves, the bag lines and the table in `dataFont`.
void DrawBagPages(VPDocument& doc, Printout kind, const QString& groupName, const QString& subjectName,
                  const std::vector<BagPage>& pages, const FontSpec& dataFont, const std::function<void()>& heading);

} // namespace bagpages
