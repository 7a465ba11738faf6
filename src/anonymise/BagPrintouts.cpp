/*
 * Handles the two group-level bag printouts: the lock-code table and the bag list. A report code
 * maps to its printout and caption, and PrintoutAllowed gates it on the year data, the exam's
 * state and the user's level. The group's subjects and all of its bags are each read in one query.
 * SubjectPages files the bags under the chosen subjects in memory, and DrawBagPrintout lays each
 * subject out as one room-frame page with a title, two lines and a table.
 */
#include "anonymise/BagPrintouts.h"

#include "common/LegacyRuntime.h"
#include "data/CurrentExam.h"
#include "data/ExamGroupList.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/RoomPageFrame.h"

using namespace Qt::StringLiterals;

namespace bagprintouts {

namespace {

// Height of every table row, in twips like the column widths.
constexpr double RowHeightTwips = 350;
// The exam's stage at which bags are coded and printed.
constexpr int ExamStage = 3;

QString decoded(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

QString cellText(const QVariant& value)
{
    return value.isNull() ? QString() : decoded(value);
}

QString upper(const QString& shown)
{
    return VietTextHelper::ToUpper(shown, VietTextHelper::Unicode);
}

// Bag subject codes and subject codes are both trimmed of blanks and compared without case, so
// "ma1 " matches "MA1".
bool sameCode(const QString& a, const QString& b)
{
    return TrimBlanks(a).compare(TrimBlanks(b), Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<BagReport> ReportForCode(ReportCode code)
{
    if (code == ReportCode::BagLockCodes)
        return BagReport::LockCodes;
    if (code == ReportCode::BagList)
        return BagReport::BagList;
    return std::nullopt;
}

QString DialogCaption(ReportCode code)
{
    if (code == ReportCode::BagLockCodes)
        return u"In bang ma khoa tui bai thi"_s;
    if (code == ReportCode::BagList)
        return u"In danh sach tui bai thi"_s;
    return {};
}

QString ReportTitle(BagReport report)
{
    return report == BagReport::LockCodes ? u"Bảng mã khoá túi bài thi"_s : u"Danh sách túi bài thi"_s;
}

bool PrintoutAllowed(ReportCode code, bool yearDataOpen, int examDataStatus, const ExamInfo& exam, int userLevel)
{
    const std::optional<BagReport> report = ReportForCode(code);
    // Every condition must hold: a known report, open year data, an exam data status of exactly 1,
    // the exam at ExamStage and a non-zero KeyPhach.
    if (!report || !yearDataOpen || examDataStatus != 1 || exam.ExamStatus != ExamStage || exam.KeyPhach == 0)
        return false;
    // A lower level may do more: the lock codes need level 0 or less, the bag list 1 or less.
    return userLevel <= (*report == BagReport::LockCodes ? 0 : 1);
}

bool PrintoutAllowedNow(ReportCode code)
{
    return PrintoutAllowed(code, YearConnection.isOpen(), ExamDataStatus, CurrentExam, CurrentUserLevel);
}

std::vector<Group> ReadGroups(const db::Connection& year)
{
    std::vector<Group> groups;
    for (const ExamGroupEntry& g : ReadExamGroupList(year))
        groups.push_back({TrimBlanks(g.code), g.name});
    return groups;
}

std::vector<Subject> ReadGroupSubjects(const db::Connection& year, const QString& groupCode)
{
    std::vector<Subject> subjects;
    // Every subject of the group, one missing from the school's list too.
    db::Statement read(year,
                       u"SELECT p.MaMon, m.Tenmon FROM exmPhanNhomMon p "
                       u"LEFT JOIN mDSMonhoc m ON m.Mamon = p.MaMon "
                       u"WHERE p.MaNhom = ? ORDER BY m.Tenmon, p.MaMon"_s);
    read.bind(1, groupCode);
    // The name stays a QVariant, so a subject missing from the school's list keeps a Null name and
    // draws as an empty text.
    while (read.step())
        subjects.push_back({TrimBlanks(read.value(0).toString()), read.value(1)});
    return subjects;
}

std::vector<Bag> ReadGroupBags(const db::Connection& year, const QString& groupCode)
{
    // The group's bags for every subject come in one read, and BagsOf later splits them by subject
    // in memory.
    std::vector<Bag> bags;
    db::Statement read(year,
                       u"SELECT MaMon, PhongThi, Tuibaithi, SLbaithi FROM exmTuibaithi "
                       u"WHERE MaNhom = ? ORDER BY MaMon, PhongThi"_s);
    read.bind(1, groupCode);
    while (read.step())
        bags.push_back({TrimBlanks(read.value(0).toString()), read.value(1), read.value(2), read.value(3)});
    return bags;
}

std::vector<Bag> BagsOf(const std::vector<Bag>& bags, const QString& subjectCode)
{
    std::vector<Bag> out;
    for (const Bag& bag : bags)
        if (sameCode(bag.subject, subjectCode))
            out.push_back(bag);
    return out;
}

std::vector<SubjectPage> SubjectPages(const std::vector<Subject>& subjects, const std::vector<Bag>& bags,
                                      const std::optional<std::vector<int>>& rows)
{
    std::vector<int> chosen;
    // With no row list, every subject index is taken in order; a given list is used as it is,
    // duplicates included.
    if (rows) {
        chosen = *rows;
    } else {
        for (int i = 0; i < int(subjects.size()); ++i)
            chosen.push_back(i);
    }
    std::vector<SubjectPage> pages;
    for (const int i : chosen) {
        // Indexes outside the subject list are skipped: with 3 subjects, rows {0, 5} consider only
        // subject 0.
        if (i < 0 || i >= int(subjects.size()))
            continue;
        std::vector<Bag> own = BagsOf(bags, subjects[size_t(i)].code);
        // A chosen subject without bags yields no page, so there can be fewer pages than chosen
        // subjects.
        if (!own.empty())
            pages.push_back({subjects[size_t(i)].name, std::move(own)});
    }
    return pages;
}

std::vector<QString> ColumnHeaders(BagReport report)
{
    if (report == BagReport::LockCodes)
        return {u"STT"_s, u"Phòng thi"_s, u"Túi bài thi"_s, u"Số lượng bài thi"_s};
    return {u"STT"_s, u"Túi bài thi"_s, u"Số lượng bài thi"_s};
}

std::vector<double> ColumnWidths(BagReport report, double w)
{
    // The widths sum to the printable width: w = 7000 gives 1000, 2000, 2000, 2000 here, and w =
    // 6000 gives 1000, 3000, 2000 for the list.
    if (report == BagReport::LockCodes)
        return {w / 7, 2 * w / 7, 2 * w / 7, 2 * w / 7};
    return {w / 6, w / 2, w / 3};
}

std::vector<QString> RowTexts(BagReport report, int r, const Bag& bag)
{
    std::vector<QString> cells{QString::number(r)};
    // Only the lock-code table has a room cell, matching its four headers.
    if (report == BagReport::LockCodes)
        cells.push_back(cellText(bag.room));
    cells.push_back(cellText(bag.code));
    cells.push_back(cellText(bag.papers));
    return cells;
}

void DrawBagPrintout(VPDocument& doc, BagReport report, const QString& groupName, const std::vector<SubjectPage>& pages,
                     const FontSpec& dataFont, const std::function<void()>& heading)
{
    const QString title = upper(ReportTitle(report)) + u" - "_s + upper(groupName);
    roomprint::DrawRoomPages(doc, pages.size(), [&](size_t k) {
        const SubjectPage& subject = pages[k];
        // The bag count printed on the page is also the table's row count.
        const int n = int(subject.bags.size());
        roomprint::RoomPage page;
        page.heading = heading;
        page.titleTexts = {title + u"\r\n"_s};
        page.lineFont = {dataFont.name, dataFont.size, {}};
        // The blank lines after the bag count leave space above the table.
        page.lines = {u"Môn thi : "_s + decoded(subject.subjectName) + u"\r\n"_s,
                      u"Số túi bài thi : "_s + QString::number(n) + u"\r\n\r\n\r\n"_s};
        roomprint::RoomTable& table = page.table;
        table.headers = ColumnHeaders(report);
        table.widths = ColumnWidths(report, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
        table.rowCount = n;
        table.rowHeight = RowHeightTwips;
        // Rows are counted from 0 but numbered from 1, and the callback reads subject.bags through
        // a reference into pages.
        table.row = [&subject, report](int r) { return RowTexts(report, r + 1, subject.bags[size_t(r)]); };
        return page;
    });
}

} // namespace bagprintouts
