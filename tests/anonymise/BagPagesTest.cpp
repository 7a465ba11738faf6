// The bag printouts without windows: who may print them when, the bags and
// papers read (order, who is listed, values bound), what the selection list
// offers and which bags a choice names, marks as printed, and the laid-out
// pages (one per bag with papers, no blank page, heading lines and tables).
#include "anonymise/BagPages.h"

#include "BagPagesFixture.h"
#include "data/SchoolSettings.h"
#include "platform/print/VPDocument.h"
#include "support/DocumentReading.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace bagpages;

using testsupport::flowLines;
using testsupport::rowTexts;
using testsupport::ruledTables;

namespace {

// Joins each row's cells with one space into a single string, so an empty cell shows as two spaces
// in a row, as in "1  T0301".
QStringList rowsOf(const BagPage& page)
{
    QStringList out;
    for (const auto& row : page.rows) {
        QStringList cells;
        for (const QString& c : row)
            cells << c;
        out << cells.join(u' ');
    }
    return out;
}

// Flattens each paper row to room:number:code:mark. A null QVariant gives empty text, so a missing
// number or mark leaves its field blank, e.g. "1::T0102:7.5".
QStringList describe(const QList<PaperRow>& rows)
{
    QStringList out;
    for (const PaperRow& r : rows)
        out << QString::number(r.room) + u':' + r.number.toString() + u':' + r.code.toString() + u':'
                + r.mark.toString();
    return out;
}

} // namespace

// In these cases the code table needs open year data, data status 1, stage 3, a key flag of 1 and
// level 0, whatever the key type and status. Marks by bag need stage 4 and level 0 or 1.
TEST(BagPageRules, WhoMayPrintWhen)
{
    struct Case
    {
        const char* name;
        Printout kind;
        bool yearOpen;
        int dataStatus;
        int stage;
        int keyPhach;
        int keyType;
        int keyStatus;
        int level;
        bool allowed;
    };
    // Fields per row are kind, year open, data status, stage, key flag, key type, key status, user
    // level and the expected answer.
    const Case cases[] = {
        {"code table, administrator at its stage", Printout::CodeTable, true, 1, 3, 1, 0, 0, 0, true},
        {"code table, key closed", Printout::CodeTable, true, 1, 3, 1, 2, 0, 0, true},
        {"code table, key open", Printout::CodeTable, true, 1, 3, 1, 1, 1, 0, true},
        {"code table, data entry", Printout::CodeTable, true, 1, 3, 1, 0, 0, 1, false},
        {"code table, at mark entry", Printout::CodeTable, true, 1, 4, 1, 0, 0, 0, false},
        {"code table, exam without bags", Printout::CodeTable, true, 1, 3, 0, 0, 0, 0, false},
        {"code table, no exam loaded", Printout::CodeTable, true, 0, 3, 1, 0, 0, 0, false},
        {"code table, unknown data state", Printout::CodeTable, true, 2, 3, 1, 0, 0, 0, false},
        {"code table, no year data", Printout::CodeTable, false, 1, 3, 1, 0, 0, 0, false},
        {"marks, data entry at its stage", Printout::MarksByBag, true, 1, 4, 1, 2, 0, 1, true},
        {"marks, administrator", Printout::MarksByBag, true, 1, 4, 1, 0, 0, 0, true},
        {"marks, user", Printout::MarksByBag, true, 1, 4, 1, 0, 0, 2, false},
        {"marks, before mark entry", Printout::MarksByBag, true, 1, 3, 1, 0, 0, 0, false},
        {"marks, after mark entry", Printout::MarksByBag, true, 1, 5, 1, 0, 0, 0, false},
        {"marks, exam without bags", Printout::MarksByBag, true, 1, 4, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh ExamInfo per case, so no field carries over from the case before; each int is
        // narrowed to quint8.
        ExamInfo exam;
        exam.ExamStatus = quint8(c.stage);
        exam.KeyPhach = quint8(c.keyPhach);
        exam.KeyPhachType = quint8(c.keyType);
        exam.KeyPhachStatus = quint8(c.keyStatus);
        EXPECT_EQ(PrintoutAllowed(c.kind, c.yearOpen, c.dataStatus, exam, c.level), c.allowed);
    }
}

TEST(BagPageChoice, OfferedBagsAndTheBagsAChoiceNames)
{
    struct Case
    {
        const char* name;
        int bags;
        QString positions;
        QString ticks;
        std::vector<int> chosen;
    };
    // A '1' in positions offers that bag, and the ticks pair in turn with the offered bags only.
    // For "1011" with ticks "011", bags 0, 2 and 3 are offered and get '0', '1' and '1', giving
    // {2, 3}. Positions past the bag count are ignored, and offered bags without a tick stay
    // unchosen.
    const Case cases[] = {
        {"the one offered bag ticked", 3, u"010"_s, u"1"_s, {1}},
        {"ticks pair with offered bags only", 4, u"1011"_s, u"011"_s, {2, 3}},
        {"nothing ticked", 3, u"111"_s, u"000"_s, {}},
        // A bag left out of the list is never printed, even after a ticked one.
        {"an unoffered bag after a ticked one", 3, u"100"_s, u"1"_s, {0}},
        {"an unoffered first bag", 2, u"01"_s, u"1"_s, {1}},
        {"ticks shorter than the offer", 3, u"111"_s, u"1"_s, {0}},
        {"positions beyond the bags", 2, u"1111"_s, u"1111"_s, {0, 1}},
        {"no choice made", 3, QString(), QString(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChosenBags(c.bags, c.positions, c.ticks), c.chosen);
    }
    // AllBags(n) names every bag index from 0 to n-1.
    EXPECT_EQ(AllBags(3), (std::vector<int>{0, 1, 2}));

    const QList<BagRow> bags{{1, u"A1"_s, 3}, {2, u"A2"_s, 2}, {5, u"A5"_s, 1}};
    const QList<PaperRow> rows{{2, u"S1"_s, u"P1"_s, {}}, {5, u"S2"_s, u"P2"_s, {}}};
    // A bag is offered only when some paper row lies in its room. Rows in rooms 2 and 5 offer the
    // second and third bags, so positions is "011", and each item reads "Túi bài thi " plus the
    // bag code.
    const Offer offer = OfferedBags(bags, rows);
    EXPECT_EQ(offer.positions, u"011"_s);
    EXPECT_EQ(offer.items, (QStringList{u"Túi bài thi A2"_s, u"Túi bài thi A5"_s}));
}

// MarkText drops trailing zeros and does not round to two decimals. A value widened from float
// prints as its short float text (7.3, not the longer double expansion), and a null mark prints as
// empty text.
TEST(BagPageMarks, StoredPrecision)
{
    struct Case
    {
        QVariant mark;
        QString text;
    };
    const Case cases[] = {
        {7.5, u"7.5"_s},
        {8.0, u"8"_s},
        {6.25, u"6.25"_s},
        {0.0, u"0"_s},
        {10.0, u"10"_s},
        {double(7.3f), u"7.3"_s}, // a single-precision value stored as it was
        {double(9.15f), u"9.15"_s},
        {6.125, u"6.125"_s}, // a value not kept to two decimals is not rounded
        {QVariant(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mark.toString().toStdString());
        EXPECT_EQ(MarkText(c.mark), c.text);
    }
}

class BagPageReads : public testsupport::BagPagesFixture
{
};

TEST_F(BagPageReads, BagsByRoomAndTheCodedPapersOfEachByCode)
{
    standardExam();
    // Bags come back ordered by room, so ATOAN3, stored first, ends up last.
    const QList<BagRow> bags = ReadBags(YearConnection, u"01"_s, u"TOAN"_s);
    ASSERT_EQ(bags.size(), 3);
    EXPECT_EQ(bags.at(0).room, 1);
    EXPECT_EQ(bags.at(0).code.toString(), u"ATOAN1"_s);
    EXPECT_EQ(bags.at(0).papers, 3);
    EXPECT_EQ(bags.at(2).room, 3);

    // Only papers of candidates who sat and have a code, the group's own,
    // in code order within their room.
    EXPECT_EQ(describe(ReadPaperRows(YearConnection, Printout::CodeTable, u" 01 "_s, u"TOAN"_s)),
              (QStringList{u"1:A002:T0101:"_s, u"1:A001:T0102:"_s, u"3:A005:T0301:"_s}));

    // The marks: only papers with a code and a mark.
    addMark(u"H01"_s, u"TOAN"_s, 7.5);
    // H04 sat and has a mark but no code, so the marks read leaves it out.
    addMark(u"H04"_s, u"TOAN"_s, 9.0); // no code
    addMark(u"H05"_s, u"TOAN"_s, 8.0);
    // Mark rows carry no candidate number, and 8.0 is read back as "8".
    EXPECT_EQ(describe(ReadPaperRows(YearConnection, Printout::MarksByBag, u"01"_s, u"TOAN"_s)),
              (QStringList{u"1::T0102:7.5"_s, u"3::T0301:8"_s}));

    // VAN has no bags, so the read returns nothing rather than failing.
    EXPECT_TRUE(ReadBags(YearConnection, u"01"_s, u"VAN"_s).isEmpty());
}

TEST_F(BagPageReads, GroupsAndSubjectsInOrderWithCodesBound)
{
    // Group 02 is added first, but the read puts 01 first, so groups come by code. Subjects come
    // by name, so "Anh văn" comes before "Toán]'".
    addGroup(u"02"_s, u"Khối 11"_s);
    addGroup(u"01"_s, u"Khối 10"_s);
    // Codes and names holding quotes and brackets reach SQL bound.
    addSubject(u"01"_s, u"T']"_s, u"Toán]'"_s);
    addSubject(u"01"_s, u"AV"_s, u"Anh văn"_s);
    addCandidate(u"H'1"_s, u"01"_s, 1, 1, u"A'1"_s, {u"T']"_s});
    addBag(u"01"_s, u"T']"_s, 1, u"A'T]1"_s, 1);
    addCode(u"H'1"_s, u"T']"_s, u"P'1"_s);

    const QList<Entry> groups = ReadGroups(YearConnection);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups.at(0).code, u"01"_s);
    const QList<Entry> subjects = ReadSubjects(YearConnection, u"01"_s);
    ASSERT_EQ(subjects.size(), 2);
    EXPECT_EQ(subjects.at(0).name.toString(), u"Anh văn"_s);
    EXPECT_EQ(subjects.at(1).code, u"T']"_s);

    const QList<BagRow> bags = ReadBags(YearConnection, u"01"_s, u"T']"_s);
    ASSERT_EQ(bags.size(), 1);
    EXPECT_EQ(bags.at(0).code.toString(), u"A'T]1"_s);
    EXPECT_EQ(describe(ReadPaperRows(YearConnection, Printout::CodeTable, u"01"_s, u"T']"_s)),
              (QStringList{u"1:A'1:P'1:"_s}));
}

TEST(BagPages, OnePagePerBagWithPapersInBagOrder)
{
    // Bag 1 stores 4 papers but only two rows match room 1. Rooms 2 and 4 have no rows at all.
    const QList<BagRow> bags{{1, u"ATOAN1"_s, 4}, {2, u"ATOAN2"_s, 2}, {3, u"ATOAN3"_s, 1}, {4, u"ATOAN4"_s, 1}};
    // Room 2 and the last room have nothing to print.
    const QList<PaperRow> rows{
        {1, u"A002"_s, u"T0101"_s, 7.5}, {1, u"A001"_s, u"T0102"_s, QVariant()}, {3, QVariant(), u"T0301"_s, 8.0}};

    // There is one page per chosen bag with rows in its room, and rows are numbered from 1 on each
    // page. The code table columns are number and code; the marks columns are code and mark.
    std::vector<BagPage> pages = BuildPages(Printout::CodeTable, bags, rows, AllBags(4), 3);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].bagCode, u"ATOAN1"_s);
    EXPECT_EQ(pages[0].papers, 4); // the stored count, not the rows listed
    EXPECT_EQ(rowsOf(pages[0]), (QStringList{u"1 A002 T0101"_s, u"2 A001 T0102"_s}));
    // This row has a null candidate number, which leaves its middle cell empty.
    EXPECT_EQ(rowsOf(pages[1]), (QStringList{u"1  T0301"_s}));

    pages = BuildPages(Printout::MarksByBag, bags, rows, AllBags(4), 3);
    EXPECT_EQ(rowsOf(pages[0]), (QStringList{u"1 T0101 7.5"_s, u"2 T0102 "_s}));

    // Chosen bags only; a chosen bag without papers draws nothing.
    pages = BuildPages(Printout::CodeTable, bags, rows, {1, 2}, 3);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].bagCode, u"ATOAN3"_s);

    // Two bags that share a code keep their own papers.
    const QList<BagRow> twins{{1, u"SAME"_s, 2}, {3, u"SAME"_s, 1}};
    // Rows go to pages by room, not by bag code, so the two "SAME" bags get two rows and one row.
    pages = BuildPages(Printout::CodeTable, twins, rows, AllBags(2), 3);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].rows.size(), 2u);
    EXPECT_EQ(pages[1].rows.size(), 1u);
}

TEST(BagPages, TitlesColumnsAndTheDrawnDocument)
{
    // Group and subject names are upper-cased. Only the code table title carries the group, and
    // both put two spaces after "MÔN".
    EXPECT_EQ(PageTitle(Printout::CodeTable, u"Khối 10"_s, u"Toán]'"_s),
              u"BẢNG PHÁCH THEO TÚI BÀI THI - KHỐI 10 - MÔN  TOÁN]'"_s);
    EXPECT_EQ(PageTitle(Printout::MarksByBag, u"Khối 10"_s, u"Ngữ văn"_s), u"BẢNG ĐIỂM THI - MÔN  NGỮ VĂN"_s);
    // The total width is split 1/6, 1/2, 1/3: 9000 gives 1500, 4500, 3000.
    const std::vector<double> widths = ColumnWidths(9000);
    EXPECT_EQ(widths, (std::vector<double>{1500, 4500, 3000}));

    struct Case
    {
        Printout kind;
        QStringList header;
        QString countLine;
        QString title;
    };
    const Case cases[] = {
        {Printout::CodeTable,
         {u"STT"_s, u"Số báo danh"_s, u"Phách"_s},
         u"Số bài thi : "_s,
         u"BẢNG PHÁCH THEO TÚI BÀI THI - KHỐI 10 - MÔN  TOÁN"_s},
        {Printout::MarksByBag, {u"STT"_s, u"Phách"_s, u"Điểm"_s}, u"Số học sinh : "_s, u"BẢNG ĐIỂM THI - MÔN  TOÁN"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.countLine.toStdString());
        const std::vector<BagPage> pages{{u"ATOAN1"_s, 4, {{u"1"_s, u"x"_s, u"y"_s}, {u"2"_s, u"z"_s, u"w"_s}}},
                                         {u"ATOAN3"_s, 1, {{u"1"_s, u"v"_s, u"u"_s}}}};
        VPDocument doc;
        doc.StartDoc();
        int headings = 0;
        // The callback runs once per drawn page, as a heading hook.
        DrawBagPages(doc, c.kind, u"Khối 10"_s, u"Toán"_s, pages, FontSpec{u"Times New Roman"_s, 11},
                     [&] { ++headings; });
        doc.EndDoc();

        EXPECT_EQ(doc.PageCount(), 2);
        EXPECT_EQ(headings, 2);
        // Each page flows title, bag line and count line. The count comes from the page's papers
        // field (4), not from its two rows.
        EXPECT_EQ(flowLines(doc),
                  (QStringList{c.title, u"Túi bài thi : ATOAN1"_s, c.countLine + u"4"_s, c.title,
                               u"Túi bài thi : ATOAN3"_s, c.countLine + u"1"_s}));
        const std::vector<int> tables = ruledTables(doc);
        ASSERT_EQ(tables.size(), 2u);
        const vp::TableOut& first = doc.table(tables[0]);
        // Three rows: a header row plus the page's two rows.
        EXPECT_EQ(first.rows, 3);
        EXPECT_EQ(first.firstPage, 1);
        EXPECT_TRUE(first.header[0]);
        EXPECT_EQ(rowTexts(first, 1), c.header);
        EXPECT_EQ(rowTexts(first, 3), (QStringList{u"2"_s, u"z"_s, u"w"_s}));
        // Row 2, column 2 is the first data row's middle cell, drawn centred.
        EXPECT_EQ(first.cell(2, 2).align, int(vp::AlignCenterMiddle));
        // Column widths are checked against the printable width between the margins, in the same
        // 1/6, 1/2, 1/3 split.
        const double w = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        EXPECT_NEAR(first.colWidths[0], w / 6, 1);
        EXPECT_NEAR(first.colWidths[1], w / 2, 1);
        EXPECT_NEAR(first.colWidths[2], w / 3, 1);
        EXPECT_NEAR(first.setHeights[1], 350, 1e-6);
        // Each bag's table starts on its own page.
        EXPECT_EQ(doc.table(tables[1]).firstPage, 2);
    }

    // Nothing to print: no page drawn, and no heading.
    VPDocument empty;
    empty.StartDoc();
    int headings = 0;
    // With an empty page list, no heading is called and no table is drawn.
    DrawBagPages(empty, Printout::CodeTable, u"G"_s, u"S"_s, {}, FontSpec{}, [&] { ++headings; });
    empty.EndDoc();
    EXPECT_EQ(headings, 0);
    EXPECT_TRUE(ruledTables(empty).empty());
}
