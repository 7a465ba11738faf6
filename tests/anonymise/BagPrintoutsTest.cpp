// The bag printouts without windows: who may print them, the choice by
// position, the rows they read (in a stable order, every code bound), and
// the laid-out document: one subject with bags to a page, the title, the
// subject lines and a ruled table whose columns share the printable width.
#include "anonymise/BagPrintouts.h"
#include "anonymise/PositionalChoice.h"

#include "BagPrintoutsFixture.h"
#include "platform/print/VPDocument.h"
#include "support/DocumentReading.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace bagprintouts;

using testsupport::rowTexts;
using testsupport::runningText;

namespace {

// The bag tables (ruled; the heading's table has no border).
std::vector<const vp::TableOut*> bagTables(const VPDocument& doc)
{
    // Each pointer refers into doc's own tables, so the list stays usable only while doc lives.
    // Keeping just the tables with BorderAll leaves out the borderless heading table, so index 0
    // is the first subject's table.
    std::vector<const vp::TableOut*> out;
    for (int i = 0; i < doc.tableCount(); ++i)
        if (doc.table(i).border == vp::BorderAll)
            out.push_back(&doc.table(i));
    return out;
}

// A stand-in for the standard heading: a borderless table.
void heading(VPDocument& doc)
{
    testsupport::standInHeading(doc);
    doc.setFontName(u"Times New Roman"_s);
    doc.setFontSize(10);
}

void layOut(VPDocument& doc, BagReport report, const QString& groupName, const std::vector<SubjectPage>& pages)
{
    // The 2cm margins fix the printable width, PageWidth minus both margins, which the layout test
    // later passes to ColumnWidths. The drawing must sit between StartDoc and EndDoc.
    doc.setPaperSize(9);
    doc.setMarginLeft(u"2cm"_s);
    doc.setMarginRight(u"2cm"_s);
    doc.StartDoc();
    DrawBagPrintout(doc, report, groupName, pages, DataFont, [&doc] { heading(doc); });
    doc.EndDoc();
}

QStringList codesOf(const std::vector<Subject>& subjects)
{
    // The codes keep the order they were read in, so comparing lists also checks the read order.
    QStringList out;
    for (const Subject& s : subjects)
        out << s.code;
    return out;
}

} // namespace

TEST(PositionalChoice, ARowIsChosenByItsOwnTickAmongTheOfferedRows)
{
    struct Case
    {
        const char* position;
        const char* ticks;
        std::vector<int> chosen;
    };
    const Case cases[] = {
        {"1111", "1010", {0, 2}},
        // Rows left out have no tick: the k-th offered row reads the k-th tick.
        {"0110", "01", {2}},
        {"1011", "011", {2, 3}},
        {"0101", "10", {1}},
        // A short tick string leaves the rest unchosen; a long one is read no further.
        {"101", "1", {0}},
        {"11", "111", {0, 1}},
        {"0000", "", {}},
        {"", "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.position) + " / " + c.ticks);
        // Example for "1011" with ticks "011": the offered rows are 0, 2 and 3. Row 0 reads tick
        // '0', row 2 reads '1' and row 3 reads '1', giving {2, 3}.
        EXPECT_EQ(positionalchoice::ChosenRows(QString::fromLatin1(c.position), QString::fromLatin1(c.ticks)),
                  c.chosen);
    }
}

TEST(BagPrintoutRules, OnlyAtTheExamStageWithBagsAndForTheRightLevel)
{
    // This is the baseline every case starts from: exam stage 3 with KeyPhach 1, school-year data
    // open and load status 1. Each case changes one thing through its lambda.
    ExamInfo exam;
    exam.ExamStatus = 3;
    exam.KeyPhach = 1;
    struct Case
    {
        const char* name;
        ReportCode code;
        int level;
        std::function<void(ExamInfo&, bool&, int&)> change;
        bool allowed;
    };
    const auto none = [](ExamInfo&, bool&, int&) {};
    const Case cases[] = {
        {"lock codes, administrator", ReportCode::BagLockCodes, 0, none, true},
        {"lock codes, data entry", ReportCode::BagLockCodes, 1, none, false},
        {"bag list, data entry", ReportCode::BagList, 1, none, true},
        {"bag list, user", ReportCode::BagList, 2, none, false},
        {"another report's code", ReportCode::CodeTable, 0, none, false},
        {"mark entry stage", ReportCode::BagLockCodes, 0, [](ExamInfo& e, bool&, int&) { e.ExamStatus = 4; }, false},
        {"no bags and codes", ReportCode::BagList, 0, [](ExamInfo& e, bool&, int&) { e.KeyPhach = 0; }, false},
        {"no exam loaded", ReportCode::BagList, 0, [](ExamInfo&, bool&, int& status) { status = 0; }, false},
        {"no school-year data", ReportCode::BagList, 0, [](ExamInfo&, bool& open, int&) { open = false; }, false},
        {"the key open", ReportCode::BagLockCodes, 0,
         [](ExamInfo& e, bool&, int&) {
             e.KeyPhachType = 1;
             e.KeyPhachStatus = 1;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case works on a copy, so one case's change never carries into the next.
        ExamInfo e = exam;
        bool open = true;
        int status = 1;
        c.change(e, open, status);
        // Across the cases, level 0 may print the lock codes, level 1 only the bag list, and level
        // 2 neither. The last case shows that KeyPhachType 1 with KeyPhachStatus 1 still allows
        // the lock codes.
        EXPECT_EQ(PrintoutAllowed(c.code, open, status, e, c.level), c.allowed);
    }
    EXPECT_EQ(DialogCaption(ReportCode::BagLockCodes), u"In bang ma khoa tui bai thi"_s);
    EXPECT_EQ(DialogCaption(ReportCode::BagList), u"In danh sach tui bai thi"_s);
    // A report code outside the two bag printouts has an empty caption.
    EXPECT_EQ(DialogCaption(ReportCode::CodeTable), QString());
}

TEST(BagPrintoutColumns, WidthsShareThePrintableWidth)
{
    struct Case
    {
        BagReport report;
        double width;
        std::vector<double> expected;
        QStringList headers;
    };
    // In both cases the expected widths add up to the width given: 2000+4000+4000+4000 = 14000 and
    // 2000+6000+4000 = 12000. The STT column is 2000 in each.
    const Case cases[] = {
        {BagReport::LockCodes,
         14000,
         {2000, 4000, 4000, 4000},
         {u"STT"_s, u"Phòng thi"_s, u"Túi bài thi"_s, u"Số lượng bài thi"_s}},
        {BagReport::BagList, 12000, {2000, 6000, 4000}, {u"STT"_s, u"Túi bài thi"_s, u"Số lượng bài thi"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.report));
        const std::vector<double> widths = ColumnWidths(c.report, c.width);
        // This is asserted, not expected, so the loop below never indexes past the shorter vector.
        ASSERT_EQ(widths.size(), c.expected.size());
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 1e-6) << i;
        const std::vector<QString> headers = ColumnHeaders(c.report);
        EXPECT_EQ(QStringList(headers.begin(), headers.end()), c.headers);
    }
}

class BagPrintoutsTest : public testsupport::BagPrintoutsFixture
{
};

TEST_F(BagPrintoutsTest, ReadsSubjectsByNameAndBagsByRoom)
{
    standardGroups();
    const std::vector<Subject> subjects = ReadGroupSubjects(YearConnection, u"01"_s);
    EXPECT_EQ(codesOf(subjects), (QStringList{u"AV"_s, u"HO"_s, u"TO"_s, u"VL"_s}));
    EXPECT_EQ(subjects[1].name.toString(), u"Hoá học"_s);

    const std::vector<Bag> bags = ReadGroupBags(YearConnection, u"01"_s);
    QStringList read;
    for (const Bag& bag : bags)
        read << bag.subject + u'/' + bag.room.toString();
    // Bags come grouped by subject, with rooms rising inside each subject.
    EXPECT_EQ(read, (QStringList{u"HO/1"_s, u"HO/2"_s, u"TO/1"_s, u"TO/2"_s, u"TO/3"_s}));
    // bags[1] is HO/2, whose code is Null. The layout test prints that bag as an empty cell.
    EXPECT_TRUE(bags[1].code.isNull());
    // Subject codes compare trimmed and without case, as the key columns do.
    EXPECT_EQ(BagsOf(bags, u" to "_s).size(), 3u);

    // A subject missing from the school's list is still the group's, nameless.
    assign(u"01"_s, u"ZZ"_s);
    const std::vector<Subject> withUnnamed = ReadGroupSubjects(YearConnection, u"01"_s);
    ASSERT_EQ(withUnnamed.size(), 5u);
    // ZZ has no name and comes first, ahead of AV, so the order goes by name and not by code.
    EXPECT_EQ(withUnnamed.front().code, u"ZZ"_s);
    EXPECT_TRUE(withUnnamed.front().name.isNull());

    const std::vector<Group> groups = ReadGroups(YearConnection);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[1].name, u"Khối 11"_s);
}

TEST_F(BagPrintoutsTest, EverySubjectWithBagsGetsAPageOfItsOwn)
{
    standardGroups();
    const std::vector<Subject> subjects = ReadGroupSubjects(YearConnection, u"01"_s);
    const std::vector<Bag> bags = ReadGroupBags(YearConnection, u"01"_s);
    // The first and the last subject have no bags: no page, and no empty one.
    const std::vector<SubjectPage> pages = SubjectPages(subjects, bags);
    ASSERT_EQ(pages.size(), 2u);

    struct Case
    {
        BagReport report;
        QString title;
        QStringList header;
        QStringList chemistry2;
        QStringList maths2;
    };
    const Case cases[] = {
        {BagReport::LockCodes,
         u"BẢNG MÃ KHOÁ TÚI BÀI THI - KHỐI 10"_s,
         {u"STT"_s, u"Phòng thi"_s, u"Túi bài thi"_s, u"Số lượng bài thi"_s},
         {u"2"_s, u"2"_s, QString(), u"9"_s},
         {u"2"_s, u"2"_s, u"ATO2"_s, QString()}},
        {BagReport::BagList,
         u"DANH SÁCH TÚI BÀI THI - KHỐI 10"_s,
         {u"STT"_s, u"Túi bài thi"_s, u"Số lượng bài thi"_s},
         {u"2"_s, QString(), u"9"_s},
         {u"2"_s, u"ATO2"_s, QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        VPDocument doc;
        layOut(doc, c.report, u"Khối 10"_s, pages);
        // There is one page for each subject with bags, so two pages.
        ASSERT_EQ(doc.PageCount(), 2);
        const std::vector<const vp::TableOut*> tables = bagTables(doc);
        ASSERT_EQ(tables.size(), 2u);

        const vp::TableOut& chemistry = *tables[0];
        EXPECT_EQ(chemistry.firstPage, 1);
        EXPECT_EQ(chemistry.lastPage, 1);
        // The table has one header row plus one row per bag: 1 + 2 for chemistry, and 1 + 3 for
        // maths below. rowTexts counts rows from 1, so row 1 is the header.
        ASSERT_EQ(chemistry.rows, 3);
        EXPECT_EQ(rowTexts(chemistry, 1), c.header);
        EXPECT_EQ(rowTexts(chemistry, 3), c.chemistry2); // a Null code prints an empty cell
        EXPECT_TRUE(chemistry.header[0]);
        EXPECT_EQ(chemistry.setHeights, std::vector<double>(3, 350));
        EXPECT_EQ(chemistry.cell(2, 1).align, vp::AlignCenterMiddle);
        const std::vector<double> widths
            = ColumnWidths(c.report, doc.PageWidth() - doc.MarginLeft() - doc.MarginRight());
        ASSERT_EQ(chemistry.colWidths.size(), widths.size());
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(chemistry.colWidths[i], widths[i], 1) << i;

        const vp::TableOut& maths = *tables[1];
        EXPECT_EQ(maths.firstPage, 2);
        ASSERT_EQ(maths.rows, 4);
        EXPECT_EQ(rowTexts(maths, 3), c.maths2); // a Null paper count too
        // Row 4 is maths' third bag, and its first cell holds the running number 3.
        EXPECT_EQ(maths.cell(4, 1).text, u"3"_s);

        // The title carries the group name in upper case, so "Khối 10" appears as "KHỐI 10". Each
        // page also states its own subject and its own bag count.
        const QString first = runningText(doc, 1);
        EXPECT_TRUE(first.contains(c.title)) << first.toStdString();
        EXPECT_TRUE(first.contains(u"Môn thi : Hoá học"_s)) << first.toStdString();
        EXPECT_TRUE(first.contains(u"Số túi bài thi : 2"_s)) << first.toStdString();
        const QString second = runningText(doc, 2);
        EXPECT_TRUE(second.contains(c.title));
        EXPECT_TRUE(second.contains(u"Môn thi : Toán"_s)) << second.toStdString();
        EXPECT_TRUE(second.contains(u"Số túi bài thi : 3"_s));
    }
}

TEST_F(BagPrintoutsTest, SomeSubjectsPrintOnlyThoseWithBags)
{
    standardGroups();
    const std::vector<Subject> subjects = ReadGroupSubjects(YearConnection, u"01"_s);
    const std::vector<Bag> bags = ReadGroupBags(YearConnection, u"01"_s);
    struct Case
    {
        std::vector<int> rows;
        QStringList names;
    };
    const Case cases[] = {
        {{2}, {u"Toán"_s}},
        {{0, 2}, {u"Toán"_s}}, // Anh văn has no bags
        {{1, 2}, {u"Hoá học"_s, u"Toán"_s}},
        {{3}, {}},
    };
    // The row indices point into the subjects list as read: 0 AV, 1 HO, 2 TO, 3 VL. A chosen
    // subject without bags is dropped, and choosing only VL gives no page at all.
    for (const Case& c : cases) {
        QStringList names;
        for (const SubjectPage& page : SubjectPages(subjects, bags, c.rows))
            names << page.subjectName.toString();
        EXPECT_EQ(names, c.names);
    }
    // Nothing to print: an empty document, no page of tables.
    VPDocument doc;
    // An empty page list still goes through StartDoc and EndDoc, but it draws no bag table.
    layOut(doc, BagReport::BagList, u"Khối 10"_s, SubjectPages(subjects, bags, std::vector<int>{3}));
    EXPECT_TRUE(bagTables(doc).empty());
}

TEST_F(BagPrintoutsTest, CodesWithQuotesAndBracketsReachSqlBound)
{
    // The group and subject codes hold a quote and a closing bracket. The reads can only find them
    // if each statement binds the codes rather than splicing them into the SQL.
    addGroup(u"9'"_s, u"Khối ]'"_s);
    addSubject(u"9'"_s, u"T]'"_s, u"Toán]'"_s);
    addBag(u"9'"_s, u"T]'"_s, 1, u"9T]'1"_s, 5);
    const std::vector<Subject> subjects = ReadGroupSubjects(YearConnection, u"9'"_s);
    ASSERT_EQ(subjects.size(), 1u);
    const std::vector<Bag> bags = ReadGroupBags(YearConnection, u"9'"_s);
    const std::vector<SubjectPage> pages = SubjectPages(subjects, bags);
    ASSERT_EQ(pages.size(), 1u);
    VPDocument doc;
    layOut(doc, BagReport::LockCodes, u"Khối ]'"_s, pages);
    const QString text = runningText(doc, 1);
    EXPECT_TRUE(text.contains(u"BẢNG MÃ KHOÁ TÚI BÀI THI - KHỐI ]'"_s)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Môn thi : Toán]'"_s)) << text.toStdString();
    ASSERT_EQ(bagTables(doc).size(), 1u);
    // Row 2 is the only bag: running number 1, room 1, its code unchanged, and 5 papers.
    EXPECT_EQ(rowTexts(*bagTables(doc)[0], 2), (QStringList{u"1"_s, u"1"_s, u"9T]'1"_s, u"5"_s}));
}
