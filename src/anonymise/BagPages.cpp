/*
 * Reads the groups, subjects, bags and paper rows for the bag printouts from the year database,
 * works out which bags are offered and chosen, turns them into one page per bag and draws those
 * pages through the room page frame. ReadBags and ReadPaperRows both give rows keyed by room;
 * OfferedBags and ChosenBags work on positions in the bag list; BuildPages joins paper rows to
 * bags by room, and DrawBagPages lays out each page. PrintoutAllowed takes all its inputs as
 * arguments, and PrintoutAllowedNow feeds it the current globals.
 */
#include "anonymise/BagPages.h"

#include "data/CurrentExam.h"
#include "data/ExamGroupList.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "print/RoomPageFrame.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace bagpages {

namespace {

// The fixed height given to every table row on a page.
constexpr double DataRowHeight = 350;

QString decoded(const QVariant& value, int charset)
{
    return value.isNull() ? QString() : VietTextHelper::decode(value.toString(), charset);
}

QString upper(const QString& text)
{
    return VietTextHelper::ToUpper(text, VietTextHelper::Unicode);
}

// The candidates of the group who sat the subject in a bagged room, with
// their codes: the join both printouts share.
const QString PapersOfBags = u"FROM exmTuibaithi t "
                             u"INNER JOIN exmDangKyThi k ON k.MaNhom = t.MaNhom AND k.PhongThi = t.PhongThi "
                             u"INNER JOIN exmChitietThi c ON c.MaHocSinh = k.MaHocSinh AND c.MaMon = t.MaMon "
                             u"AND c.DaThi <> 0 "
                             u"INNER JOIN exmPhach p ON p.MaHocSinh = k.MaHocSinh AND p.MaMon = t.MaMon "_s;

} // namespace

bool PrintoutAllowed(Printout kind, bool yearDataOpen, int examDataStatus, const ExamInfo& exam, int userLevel)
{
    // Every printout needs year data open, exam data status 1 and a non-zero key; beyond that, the
    // code table needs exam status 3 and user level 0, and the marks need exam status 4 and user
    // level 0 or 1.
    if (!yearDataOpen || examDataStatus != 1 || exam.KeyPhach == 0)
        return false;
    if (kind == Printout::CodeTable)
        return exam.ExamStatus == 3 && userLevel == 0;
    return exam.ExamStatus == 4 && userLevel <= 1;
}

bool PrintoutAllowedNow(Printout kind)
{
    return PrintoutAllowed(kind, YearConnection.isOpen(), ExamDataStatus, CurrentExam, CurrentUserLevel);
}

QList<Entry> ReadGroups(const db::Connection& year)
{
    QList<Entry> out;
    for (const ExamGroupEntry& g : ReadExamGroupList(year))
        out.append(Entry{g.code.trimmed(), g.name.isNull() ? QVariant() : QVariant(g.name)});
    return out;
}

QList<Entry> ReadSubjects(const db::Connection& year, const QString& groupCode)
{
    QList<Entry> out;
    // The LEFT JOIN keeps a subject that has no name row, with a null name; rows are ordered by
    // name, then code.
    db::Statement read(year,
                       u"SELECT p.MaMon, m.Tenmon FROM exmPhanNhomMon p "
                       u"LEFT JOIN mDSMonhoc m ON p.MaMon = m.Mamon "
                       u"WHERE p.MaNhom = ? ORDER BY m.Tenmon, p.MaMon"_s);
    read.bind(1, groupCode.trimmed());
    while (read.step())
        out.append(Entry{read.value(0).toString().trimmed(), read.value(1)});
    return out;
}

QList<BagRow> ReadBags(const db::Connection& year, const QString& groupCode, const QString& subjectCode)
{
    QList<BagRow> out;
    db::Statement read(year,
                       u"SELECT PhongThi, Tuibaithi, SLbaithi FROM exmTuibaithi "
                       u"WHERE MaNhom = ? AND MaMon = ? ORDER BY PhongThi"_s);
    read.bindAll({groupCode.trimmed(), subjectCode.trimmed()});
    while (read.step())
        out.append(BagRow{read.value(0).toLongLong(), read.value(1), read.value(2).toLongLong()});
    return out;
}

QList<PaperRow> ReadPaperRows(const db::Connection& year, Printout kind, const QString& groupCode,
                              const QString& subjectCode)
{
    QString sql;
    // The marks kind adds an inner join to the marks table, so a paper without a mark row is
    // dropped; each kind leaves the column it does not use null.
    if (kind == Printout::CodeTable)
        sql = u"SELECT t.PhongThi, k.SBD, p.Phach, NULL "_s + PapersOfBags;
    else
        sql = u"SELECT t.PhongThi, NULL, p.Phach, d.MarkValue "_s + PapersOfBags
            + u"INNER JOIN exmDiem d ON d.MaHocSinh = k.MaHocSinh AND d.MaMon = t.MaMon "_s;
    QList<PaperRow> out;
    // Ordered by room, code and student, so each bag's papers come together in code order.
    db::Statement read(year, sql + u"WHERE t.MaNhom = ? AND t.MaMon = ? ORDER BY t.PhongThi, p.Phach, k.MaHocSinh"_s);
    read.bindAll({groupCode.trimmed(), subjectCode.trimmed()});
    while (read.step())
        out.append(PaperRow{read.value(0).toLongLong(), read.value(1), read.value(2), read.value(3)});
    return out;
}

Offer OfferedBags(const QList<BagRow>& bags, const QList<PaperRow>& rows)
{
    Offer offer;
    for (const BagRow& bag : bags) {
        // With bags in rooms 1, 2 and 3 and papers only in rooms 1 and 3, positions becomes "101"
        // and two items are offered.
        const bool any = std::any_of(rows.begin(), rows.end(), [&](const PaperRow& r) { return r.room == bag.room; });
        offer.positions += any ? u'1' : u'0';
        if (any)
            offer.items << u"Túi bài thi "_s + decoded(bag.code, DataCharset);
    }
    return offer;
}

std::vector<int> ChosenBags(int bagCount, const QString& positions, const QString& ticks)
{
    std::vector<int> out;
    int offered = 0;
    // With positions "101" and ticks "01", bag 0 takes the tick at 0, which is '0', and bag 2
    // takes the tick at 1, which is '1', so the result is {2}.
    for (int j = 0; j < positions.size() && j < bagCount; ++j) {
        if (positions.at(j) != u'1')
            continue;
        // Only an offered bag can be ticked: the tick of its item, no other.
        if (offered < ticks.size() && ticks.at(offered) == u'1')
            out.push_back(j);
        ++offered;
    }
    return out;
}

std::vector<int> AllBags(int bagCount)
{
    std::vector<int> out;
    for (int i = 0; i < bagCount; ++i)
        out.push_back(i);
    return out;
}

QString MarkText(const QVariant& mark)
{
    if (mark.isNull())
        return {};
    bool ok = false;
    const double value = mark.toDouble(&ok);
    // A stored mark that is not numeric is printed as its text.
    if (!ok)
        return mark.toString();
    // Marks are kept to two decimals: a value that lies within binary noise
    // of its two-decimal form is written in that form.
    const double hundredths = std::round(value * 100) / 100;
    if (std::abs(value - hundredths) < 1e-6)
        return QString::number(hundredths, 'g', 15);
    return QString::number(value, 'g', 15);
}

std::vector<BagPage> BuildPages(Printout kind, const QList<BagRow>& bags, const QList<PaperRow>& rows,
                                const std::vector<int>& chosen,
                                int charset)
{
    std::vector<BagPage> pages;
    for (const int index : chosen) {
        // Indices outside the bag list are skipped.
        if (index < 0 || index >= bags.size())
            continue;
        const BagRow& bag = bags.at(index);
        BagPage page;
        page.bagCode = decoded(bag.code, charset);
        page.papers = bag.papers;
        for (const PaperRow& row : rows) {
            if (row.room != bag.room)
                continue;
            // Serial numbers start again at 1 on each page.
            const QString number = QString::number(qint64(page.rows.size()) + 1);
            if (kind == Printout::CodeTable)
                page.rows.push_back({number, decoded(row.number, charset), decoded(row.code, charset)});
            else
                page.rows.push_back(
                    {number, decoded(row.code, charset), MarkText(row.mark)});
        }
        // A chosen bag with no matching paper row produces no page.
        if (!page.rows.empty())
            pages.push_back(std::move(page));
    }
    return pages;
}

QString PageTitle(Printout kind, const QString& groupName, const QString& subjectName)
{
    if (kind == Printout::CodeTable)
        return upper(u"Bảng phách theo túi bài thi"_s) + u" - "_s + upper(groupName) + u" - "_s + upper(u"môn"_s)
            + u"  "_s + upper(subjectName);
    return upper(u"Bảng điểm thi"_s) + u" - "_s + upper(u"môn"_s) + u"  "_s + upper(subjectName);
}

std::vector<QString> ColumnHeaders(Printout kind)
{
    if (kind == Printout::CodeTable)
        return {u"STT"_s, u"Số báo danh"_s, u"Phách"_s};
    return {u"STT"_s, u"Phách"_s, u"Điểm"_s};
}

std::vector<double> ColumnWidths(double printableWidth)
{
    // The three parts add up to the whole printable width: 6000 gives 1000, 3000 and 2000.
    return {printableWidth / 6, printableWidth / 2, printableWidth / 3};
}

void DrawBagPages(VPDocument& doc, Printout kind, const QString& groupName, const QString& subjectName,
                  const std::vector<BagPage>& pages, const FontSpec& dataFont, const std::function<void()>& heading)
{
    const QString title = PageTitle(kind, groupName, subjectName);
    const QString countLabel = kind == Printout::CodeTable ? u"Số bài thi : "_s : u"Số học sinh : "_s;
    // One room page per bag page, each calling the heading callback it is given.
    roomprint::DrawRoomPages(doc, pages.size(), [&](size_t k) {
        const BagPage& bag = pages[k];
        roomprint::RoomPage page;
        page.heading = heading;
        page.titleTexts = {title};
        page.lineFont = {dataFont.name, dataFont.size, {}};
        page.lines = {u"\r\n"_s, u"Túi bài thi : "_s + bag.bagCode + u"\r\n"_s,
                      countLabel + QString::number(bag.papers) + u"\r\n\r\n\r\n"_s};
        roomprint::RoomTable& table = page.table;
        table.headers = ColumnHeaders(kind);
        table.widths = ColumnWidths(doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
        table.rowCount = int(bag.rows.size());
        table.rowHeight = DataRowHeight;
        table.row = [&bag](int r) { return bag.rows[size_t(r)]; };
        return page;
    });
}

} // namespace bagpages
