// The exam forms as laid out on a print document: one page per room that
// has candidates and no blank page between or after them, the rooms chosen,
// the heading lines, the columns in units of the printable width, the header
// row repeated on a continuation page, the cells of each form (dates, genders,
// attendance, discipline, marks and letter grades), the order of equal
// seats, and every value reaching SQL bound.
#include "examday/ExamFormPages.h"

#include "InmauTheoDoiThiFixture.h"
#include "platform/print/VPDocument.h"
#include "platform/text/VietTextHelper.h"
#include "support/DocumentReading.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace examforms;

using testsupport::rowTexts;
using testsupport::ruledTables;
using testsupport::runningText;
using testsupport::standInHeading;

namespace {

// The lines of running text of the whole document as built, tabs kept,
// empty lines left out, joined by '|'.
QString flowText(const VPDocument& doc)
{
    return testsupport::flowLines(doc).join(u'|');
}

} // namespace

TEST(ExamFormColumns, UnitsShareThePrintableWidth)
{
    // Each case pairs a form with a printable width and the column widths expected for it; the
    // widths show the units, for example 720 of 10080 is one fourteenth.
    struct Case
    {
        ExamForm form;
        double width;
        std::vector<double> expected;
    };
    // Units per form, traced from the expected numbers: tracking sheet 1,3,2,2,1,1,1,3 of 14
    // (10080/14 = 720); both summaries add a ninth column, 1,3,2,2,1,1,1,3,2 of 16 (630 each); the
    // mark sheet is 1,2,3,2,1,1 of 10 (1008 each).
    const Case cases[] = {
        {ExamForm::TrackingSheet, 10080, {720, 2160, 1440, 1440, 720, 720, 720, 2160}},
        {ExamForm::BlankSummary, 10080, {630, 1890, 1260, 1260, 630, 630, 630, 1890, 1260}},
        {ExamForm::FilledSummary, 10080, {630, 1890, 1260, 1260, 630, 630, 630, 1890, 1260}},
        {ExamForm::RoomMarkSheet, 10080, {1008, 2016, 3024, 2016, 1008, 1008}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.form));
        const std::vector<double> widths = ColumnWidths(c.form, c.width);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 1e-6) << i;
        // Each form has exactly as many headers as widths, so a header row fills every column.
        EXPECT_EQ(ColumnHeaders(c.form).size(), c.expected.size());
        // Any width is filled exactly.
        double sum = 0;
        // An odd width such as 12345.5 shows that the widths are shares of the width and are not
        // rounded to whole twips.
        for (const double w : ColumnWidths(c.form, 12345.5))
            sum += w;
        EXPECT_NEAR(sum, 12345.5, 1e-6);
    }
}

TEST(ExamFormChoices, RoomsNamesAndChosenRooms)
{
    // Room numbers below 10 get a leading zero, so labels and numbers are always two digits wide.
    EXPECT_EQ(RoomLabel(7), u"Phòng thi 07"_s);
    EXPECT_EQ(RoomLabel(12), u"Phòng thi 12"_s);
    EXPECT_EQ(RoomNumberText(7), u"07"_s);
    EXPECT_EQ(RoomNumberText(10), u"10"_s);

    struct Case
    {
        bool all;
        QString choice;
        int rooms;
        std::vector<int> expected;
        bool any;
    };
    // Character i of the choice ticks room i+1 when it is '1'. RoomsToPrint returns room numbers
    // from 1; AnyRoomChosen reads only the ticks within the room count, so "0001" with three rooms
    // gives nothing.
    const Case cases[] = {
        {true, u"00000"_s, 5, {1, 2, 3, 4, 5}, false}, // every room, whatever was ticked
        {false, u"01010"_s, 5, {2, 4}, true},
        {false, u"00000"_s, 5, {}, false},
        {false, u"0001"_s, 3, {}, false}, // a tick beyond the group's rooms counts for nothing
        {false, u"1"_s, 3, {1}, true},    // a short choice: the missing rooms are not chosen
        {true, QString(), 0, {}, false},  // a group without rooms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice.toStdString());
        ExamFormChoice choice;
        choice.allRooms = c.all;
        choice.roomChoice = c.choice;
        choice.roomCount = c.rooms;
        EXPECT_EQ(RoomsToPrint(choice), c.expected);
        // AnyRoomChosen ignores allRooms: with every room chosen and nothing ticked it is still
        // false.
        EXPECT_EQ(AnyRoomChosen(c.choice, c.rooms), c.any);
    }
}

TEST(ExamFormTexts, CaptionsByReportCode)
{
    EXPECT_EQ(DialogCaption(ReportCode::TrackingSheet), u"In mau theo doi tinh trang thi"_s);
    EXPECT_EQ(DialogCaption(ReportCode::BlankStatusSummary), u"In mau Bang theo doi tinh trang thi"_s);
    EXPECT_EQ(DialogCaption(ReportCode::FilledStatusSummary), u"Tong hop tinh trang thi"_s);
    EXPECT_EQ(DialogCaption(ReportCode::RoomMarkSheet), u"Bang diem theo phong"_s);
    EXPECT_EQ(FormForReportCode(ReportCode::BlankStatusSummary), ExamForm::BlankSummary);
    // A report code that has no exam form maps to nullopt, not to a default form.
    EXPECT_EQ(FormForReportCode(ReportCode::ExamNotices), std::nullopt);
}

class ExamFormPagesTest : public testsupport::InmauTheoDoiThiFixture
{
protected:
    // Builds a choice for group 01 and subject TOAN that matches makeGroup; by default every room
    // is chosen, and rooms uses the same tick string as RoomsToPrint.
    ExamFormChoice choice(bool all = true, const QString& rooms = {}) const
    {
        ExamFormChoice c;
        c.groupCode = u"01"_s;
        c.groupName = u"Khối 10"_s;
        c.subjectCode = u"TOAN"_s;
        c.subjectName = u"Toán"_s;
        c.roomCount = m_rooms;
        c.allRooms = all;
        c.roomChoice = rooms;
        return c;
    }

    // Reads one form and draws it on doc with the given left and right margin. The failure
    // callback must run once per room listed in failedRooms. The heading callback draws what the
    // tests take as each page's first heading.
    ExamFormRead layOut(VPDocument& doc, ExamForm form, const ExamFormChoice& c, double margin = 1440)
    {
        int failures = 0;
        ExamFormRead read = ReadExamForms(YearConnection, form, c, [&failures] { ++failures; });
        // A room that fails without a callback, or a callback with no listed room, breaks this
        // equality.
        EXPECT_EQ(failures, int(read.failedRooms.size()));
        doc.setPaperSize(9);
        doc.setMarginLeft(margin);
        doc.setMarginRight(margin);
        doc.StartDoc();
        DrawExamForms(doc, read.data, DataFont, [&doc] { standInHeading(doc); });
        doc.EndDoc();
        return read;
    }

    void makeGroup(int rooms)
    {
        m_rooms = rooms;
        // The subject is added to the group after the group exists, so the fixture can link them.
        addGroup(u"01"_s, u"Khối 10"_s, rooms);
        addSubject(u"01"_s, u"TOAN"_s, u"Toán"_s, 1);
    }

    int m_rooms = 0;
};

TEST_F(ExamFormPagesTest, PagesOnlyForRoomsWithCandidatesAndNoBlankPage)
{
    makeGroup(5);
    // Four rooms get three candidates each; room 3 exists in the group but stays empty.
    fillRooms(u"01"_s, {1, 2, 4, 5}, 3); // room 3 has no candidate
    struct Case
    {
        const char* name;
        ExamFormChoice choice;
        std::vector<qint64> drawn;
        std::vector<qint64> empty;
    };
    // A chosen room without candidates is reported in emptyRooms and gets no page; rooms that are
    // not chosen are never reported, whether empty or not.
    const Case cases[] = {
        {"every room, room 3 empty", choice(true), {1, 2, 4, 5}, {3}},
        {"rooms 2 and 4 of five", choice(false, u"01010"_s), {2, 4}, {}},
        {"rooms 3 and 4", choice(false, u"00110"_s), {4}, {3}},
        {"only the empty room", choice(false, u"00100"_s), {}, {3}},
    };
    // BlankSummary is left out here; the same paging is checked for it in the heading test.
    for (const ExamForm form : {ExamForm::TrackingSheet, ExamForm::FilledSummary, ExamForm::RoomMarkSheet}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            VPDocument doc;
            const ExamFormRead read = layOut(doc, form, c.choice);
            EXPECT_EQ(read.emptyRooms, c.empty);
            const std::vector<int> tables = ruledTables(doc);
            ASSERT_EQ(tables.size(), c.drawn.size());
            // One page each, in order, the first on the document's first page.
            EXPECT_EQ(doc.PageCount(), std::max<int>(1, int(c.drawn.size())));
            for (size_t k = 0; k < c.drawn.size(); ++k) {
                EXPECT_EQ(doc.table(tables[k]).firstPage, int(k) + 1);
                // Page k+1 must name the k-th drawn room, so rooms are drawn in ascending order
                // with no page skipped.
                EXPECT_TRUE(runningText(doc, int(k) + 1).contains(u"Phòng thi số : "_s + RoomNumberText(c.drawn[k])));
            }
        }
    }
}

TEST_F(ExamFormPagesTest, HeadingLinesAndALongRoomOverTwoPages)
{
    makeGroup(12);
    // Forty candidates overflow one page; twenty-five fit on one.
    fillRooms(u"01"_s, {7}, 40);
    fillRooms(u"01"_s, {12}, 25);
    const QString t = u"\t"_s;
    struct Case
    {
        ExamForm form;
        // Tabs separate the fields of a heading line, and '|' separates lines, as flowText joins
        // them.
        QString room7; // the running text of room 7's first page
        QString room12;
        int cols;
        double headerHeight;
    };
    const Case cases[] = {
        {ExamForm::TrackingSheet,
         u"DANH SÁCH THÍ SINH DỰ THI KHỐI 10|Phòng thi số : 07"_s + t.repeated(6) + u"Môn thi : Toán|"_s + t.repeated(4)
             + u"Số thí sinh : 40"_s + t.repeated(6) + u"Thời gian : "_s + t.repeated(17),
         u"Số thí sinh : 25"_s, 8, 350},
        {ExamForm::BlankSummary, u"DANH SÁCH THÍ SINH DỰ THI KHỐI 10|Phòng thi số : 07"_s, u"Phòng thi số : 12"_s, 9,
         500},
        {ExamForm::RoomMarkSheet,
         u"BẢNG ĐIỂM THI KHỐI 10|Phòng thi số : 07"_s + t.repeated(6) + u"Số thí sinh : 40|Môn thi : Toán"_s,
         u"Phòng thi số : 12"_s + t.repeated(6) + u"Số thí sinh : 25"_s, 6, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.form));
        VPDocument doc;
        // Ticks at positions 7 and 12 choose rooms 7 and 12 of the twelve.
        layOut(doc, c.form, choice(false, u"000000100001"_s));
        const std::vector<int> tables = ruledTables(doc);
        ASSERT_EQ(tables.size(), 2u);
        const vp::TableOut& first = doc.table(tables[0]);
        const vp::TableOut& second = doc.table(tables[1]);
        // 40 candidates run onto a second page; room 12 starts the third.
        EXPECT_EQ(first.firstPage, 1);
        EXPECT_EQ(first.lastPage, 2);
        EXPECT_EQ(second.firstPage, 3);
        EXPECT_EQ(doc.PageCount(), 3);
        const QString lines = flowText(doc);
        EXPECT_TRUE(lines.startsWith(c.room7)) << lines.toStdString();
        // On the summaries and the tracking sheet the title line comes back after a '|', that is
        // on room 12's page; the mark sheet has another title, so the text never appears there.
        EXPECT_TRUE(lines.contains(u"|DANH SÁCH THÍ SINH DỰ THI KHỐI 10|"_s) != (c.form == ExamForm::RoomMarkSheet));
        // The third page starts with the same first line as the first page, so every room's page
        // begins with the heading.
        EXPECT_TRUE(runningText(doc, 3).startsWith(runningText(doc, 1).section(u'|', 0, 0)));
        EXPECT_TRUE(lines.contains(c.room12)) << lines.toStdString();
        // The continuation page repeats the header row but no heading line.
        EXPECT_EQ(runningText(doc, 2), QString());
        bool repeated = false;
        for (const vp::CellBox& box : doc.page(2).cells)
            repeated = repeated || (box.table == tables[0] && box.row == 1 && box.repeated);
        EXPECT_TRUE(repeated);

        // One header row plus one row per candidate: 40 + 1 and 25 + 1.
        EXPECT_EQ(first.rows, 41);
        EXPECT_EQ(second.rows, 26);
        ASSERT_EQ(first.cols, c.cols);
        // The tracking sheet's header row is 350 high like its data rows; the other forms use 500.
        EXPECT_EQ(first.setHeights[0], c.headerHeight);
        EXPECT_EQ(first.setHeights[1], 350);
        const double W = doc.PageWidth() - doc.MarginLeft() - doc.MarginRight();
        EXPECT_NEAR(first.width(), W, 1e-6);
        const std::vector<QString> heads = ColumnHeaders(c.form);
        // Only the name column is left-aligned; the mark sheet puts the candidate number before
        // the name, so the name is its third column.
        const int nameCol = c.form == ExamForm::RoomMarkSheet ? 3 : 2;
        for (int col = 1; col <= c.cols; ++col) {
            EXPECT_EQ(first.cell(1, col).text, heads[size_t(col - 1)]);
            EXPECT_EQ(first.cell(1, col).align, vp::AlignCenterMiddle);
            EXPECT_EQ(first.cell(2, col).align, col == nameCol ? vp::AlignLeftMiddle : vp::AlignCenterMiddle);
        }
        // The first column numbers the rows from 1, so the last of forty reads 40.
        EXPECT_EQ(first.cell(41, 1).text, u"40"_s);
    }
}

TEST_F(ExamFormPagesTest, CellsOfTheTrackingSheetAndTheSummaries)
{
    makeGroup(1);
    addSubject(u"01"_s, u"VAN"_s, u"Ngữ văn"_s, 2);
    // The last two arguments give the birth date, stored as ISO text, and the gender flag; false
    // prints as Nữ and true as Nam, as the rows below show.
    registerCandidate(u"H1"_s, u"01"_s, u"A01"_s, 1, 1, u"Trần Thị Bình"_s, u"2004-03-05"_s, false);
    registerCandidate(u"H2"_s, u"01"_s, u"A02"_s, 1, 2, u"Lê Văn Cường"_s, QVariant(), true);
    // H3 and H4 take the fixture's default name, birth date and gender, which the FilledSummary
    // rows show.
    registerCandidate(u"H3"_s, u"01"_s, u"A03"_s, 1, 3);
    registerCandidate(u"H4"_s, u"01"_s, u"A04"_s, 1, 4);
    const auto record = [](const QString& pupil, const QString& subject, const QVariant& sat, const QVariant& level,
                           const QVariant& sheets, const QVariant& notes) {
        YearConnection.execute(
            u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi, Notes) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {subject, pupil, sat, level, sheets, notes});
    };
    // DaThi -1 prints Có and 0 prints Không; SoToThi prints as a number, and 0 stays "0" rather
    // than blank.
    record(u"H1"_s, u"TOAN"_s, -1, 0, 3, u"Đến muộn"_s);
    record(u"H2"_s, u"TOAN"_s, 0, 2, 0, QVariant());
    record(u"H3"_s, u"VAN"_s, -1, 3, 2, u"Văn"_s);                     // only another subject's record
    // A Null attendance and level 9 leave the attendance, sheets and level cells empty.
    record(u"H4"_s, u"TOAN"_s, QVariant(), 9, QVariant(), QVariant()); // an unknown level

    struct Case
    {
        ExamForm form;
        std::vector<QStringList> rows;
    };
    // The tracking sheet and the blank summary leave every column after gender empty even when
    // records exist; only the filled summary shows them.
    const Case cases[] = {
        {ExamForm::TrackingSheet,
         {{u"1"_s, u"Trần Thị Bình"_s, u"A01"_s, u"05/03/2004"_s, u"Nữ"_s, u""_s, u""_s, u""_s},
          {u"2"_s, u"Lê Văn Cường"_s, u"A02"_s, u""_s, u"Nam"_s, u""_s, u""_s, u""_s}}},
        {ExamForm::BlankSummary,
         {{u"1"_s, u"Trần Thị Bình"_s, u"A01"_s, u"05/03/2004"_s, u"Nữ"_s, u""_s, u""_s, u""_s, u""_s},
          {u"2"_s, u"Lê Văn Cường"_s, u"A02"_s, u""_s, u"Nam"_s, u""_s, u""_s, u""_s, u""_s}}},
        {ExamForm::FilledSummary,
         {{u"1"_s, u"Trần Thị Bình"_s, u"A01"_s, u"05/03/2004"_s, u"Nữ"_s, u"Có"_s, u"3"_s, u""_s, u"Đến muộn"_s},
          {u"2"_s, u"Lê Văn Cường"_s, u"A02"_s, u""_s, u"Nam"_s, u"Không"_s, u"0"_s, u"Lập biên bản"_s, u""_s},
          {u"3"_s, u"Nguyễn Văn An"_s, u"A03"_s, u"05/03/2004"_s, u"Nam"_s, u""_s, u""_s, u""_s, u""_s},
          {u"4"_s, u"Nguyễn Văn An"_s, u"A04"_s, u"05/03/2004"_s, u"Nam"_s, u""_s, u""_s, u""_s, u""_s}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.form));
        VPDocument doc;
        layOut(doc, c.form, choice());
        const std::vector<int> tables = ruledTables(doc);
        ASSERT_EQ(tables.size(), 1u);
        const vp::TableOut& t = doc.table(tables[0]);
        // Candidates without a record for the chosen subject still get a row, so the records are
        // joined to the candidates and not the other way round.
        ASSERT_EQ(t.rows, 5); // every candidate, with or without a record of the subject
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(rowTexts(t, int(i) + 2), c.rows[i]) << i;
    }

    // Level texts of the records window; levels 0, unknown and Null print nothing.
    VPDocument doc;
    // Level 1 is the one level not yet covered above; it prints in column 8.
    YearConnection.execute(u"UPDATE exmChitietThi SET KyLuat = 1 WHERE MaHocSinh = 'H1'"_s);
    layOut(doc, ExamForm::FilledSummary, choice());
    EXPECT_EQ(doc.table(ruledTables(doc)[0]).cell(2, 8).text, u"Bị nhắc nhở"_s);
}

TEST_F(ExamFormPagesTest, MarkSheetPrintsMarksAsStoredAndLettersForLetterSubjects)
{
    makeGroup(1);
    // The extra argument makes TD letter-marked for this group only; TOAN and VAN stay numeric.
    addSubject(u"01"_s, u"TD"_s, u"Thể dục"_s, 2, 2); // letter-marked in this group
    addSubject(u"01"_s, u"VAN"_s, u"Ngữ văn"_s, 3);
    // The fourth TOAN mark is Null, and no row is inserted for it, which gives an empty cell.
    const QVariantList toan = {7.5, 10, 6.25, QVariant(), 0};
    const QVariantList td = {9, 8, 5, 4.5, 0};
    for (int i = 0; i < 5; ++i) {
        const QString pupil = u"H%1"_s.arg(i + 1);
        registerCandidate(pupil, u"01"_s, u"A0%1"_s.arg(i + 1), 1, i + 1);
        if (!toan[i].isNull())
            YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, 'TOAN', ?)"_s,
                                   {pupil, toan[i]});
        YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, 'TD', ?)"_s,
                               {pupil, td[i]});
    }
    // Other display texts than the defaults, stored in the data character set.
    LetterGrades.A.display = u"Khá"_s;

    struct Case
    {
        QString subject;
        QStringList marks;
    };
    const Case cases[] = {
        {u"TOAN"_s, {u"7.5"_s, u"10"_s, u"6.25"_s, u""_s, u"0"_s}},
        {u"TD"_s, {u"G"_s, u"Khá"_s, u"D"_s, u"KD"_s, u"KD"_s}},
        {u"VAN"_s, {u""_s, u""_s, u""_s, u""_s, u""_s}}, // marks of other subjects only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        ExamFormChoice ch = choice();
        ch.subjectCode = c.subject;
        VPDocument doc;
        layOut(doc, ExamForm::RoomMarkSheet, ch);
        const vp::TableOut& t = doc.table(ruledTables(doc)[0]);
        ASSERT_EQ(t.rows, 6);
        QStringList marks;
        for (int r = 2; r <= 6; ++r)
            marks << t.cell(r, 6).text;
        EXPECT_EQ(marks, c.marks);
        // The first five columns are row number, candidate number, name, birth date and gender,
        // all from the fixture's defaults.
        EXPECT_EQ(rowTexts(t, 2).mid(0, 5),
                  (QStringList{u"1"_s, u"A01"_s, u"Nguyễn Văn An"_s, u"05/03/2004"_s, u"Nam"_s}));
    }
}

TEST_F(ExamFormPagesTest, EqualSeatsKeepAStableOrderByCandidateNumber)
{
    makeGroup(1);
    // Stored in an order unlike the candidate numbers, two pairs sharing a seat.
    registerCandidate(u"H9"_s, u"01"_s, u"A04"_s, 1, 2, u"Phạm Văn Dũng"_s);
    registerCandidate(u"H1"_s, u"01"_s, u"A03"_s, 1, 2, u"Phạm Văn Dũng"_s);
    registerCandidate(u"H5"_s, u"01"_s, u"A02"_s, 1, 1, u"Phạm Văn Dũng"_s);
    registerCandidate(u"H7"_s, u"01"_s, u"A01"_s, 1, 1, u"Phạm Văn Dũng"_s);
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<ExamFormRow> rows
            = ReadRoomRows(YearConnection, ExamForm::TrackingSheet, u"01"_s, 1, u"TOAN"_s);
        QStringList numbers;
        for (const ExamFormRow& r : rows)
            numbers << r.number.toString();
        EXPECT_EQ(numbers, (QStringList{u"A01"_s, u"A02"_s, u"A03"_s, u"A04"_s}));
        // VACUUM rewrites the database file, so the second pass checks that the order comes from
        // the query and not from the storage order.
        YearConnection.execute(u"VACUUM"_s); // a rebuilt file gives the same order
    }
}

TEST_F(ExamFormPagesTest, CodesReachSqlBoundAndStoredTextsPrintDecoded)
{
    // Codes with quotes and SQL in them.
    m_rooms = 1;
    // The group code holds a quote and the subject code an SQL condition; they only match if they
    // reach the query as bound values.
    addGroup(u"0'"_s, u"Khối 10"_s, 1);
    addSubject(u"0'"_s, u"T' OR '1'='1"_s, u"Toán"_s, 1);
    registerCandidate(u"H1"_s, u"0'"_s, u"A01"_s, 1, 1);
    YearConnection.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES (?, 'H1', -1)"_s,
                           {u"T' OR '1'='1"_s});
    // Subject X's mark is the only mark of H1, so an empty cell shows marks are filtered by the
    // chosen subject.
    YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES ('H1', 'X', 3)"_s);
    ExamFormChoice c = choice();
    c.groupCode = u"0'"_s;
    c.subjectCode = u"T' OR '1'='1"_s;
    VPDocument doc;
    layOut(doc, ExamForm::FilledSummary, c);
    ASSERT_EQ(ruledTables(doc).size(), 1u);
    // Column 6 of the filled summary is attendance; Có comes from the record that the injected
    // code refers to.
    EXPECT_EQ(doc.table(ruledTables(doc)[0]).cell(2, 6).text, u"Có"_s);
    VPDocument marks;
    layOut(marks, ExamForm::RoomMarkSheet, c);
    EXPECT_EQ(marks.table(ruledTables(marks)[0]).cell(2, 6).text, QString()); // not subject X's mark

    // Stored in TCVN3: the names and notes are decoded.
    DataCharset = 1;
    YearConnection.execute(u"UPDATE exmDangKyThi SET Hoten = ?"_s, {VietTextHelper::encode(u"Đặng Thị Hường"_s, 1)});
    YearConnection.execute(u"UPDATE exmChitietThi SET Notes = ?"_s, {VietTextHelper::encode(u"ốm"_s, 1)});
    VPDocument legacy;
    layOut(legacy, ExamForm::FilledSummary, c);
    const vp::TableOut& t = legacy.table(ruledTables(legacy)[0]);
    EXPECT_EQ(t.cell(2, 2).text, u"Đặng Thị Hường"_s);
    // Column 9 is the notes column of the filled summary.
    EXPECT_EQ(t.cell(2, 9).text, u"ốm"_s);
}

TEST_F(ExamFormPagesTest, ARoomWhoseReadFailsDrawsNothingAndTheRunGoesOn)
{
    makeGroup(2);
    fillRooms(u"01"_s, {1, 2}, 2);
    // Renaming the records table makes every records query fail while the candidates stay
    // readable.
    YearConnection.execute(u"ALTER TABLE exmChitietThi RENAME TO exmChitietThiOld"_s);
    VPDocument doc;
    const ExamFormRead read = layOut(doc, ExamForm::FilledSummary, choice());
    EXPECT_EQ(read.failedRooms, (std::vector<qint64>{1, 2}));
    EXPECT_TRUE(ruledTables(doc).empty());
    // Failed rooms draw nothing, so the document is left with only its starting page.
    EXPECT_EQ(doc.PageCount(), 1);
    // The tracking sheet does not read the records: it still draws.
    VPDocument tracking;
    // Both rooms still reach data.rooms, since the tracking sheet never queries the renamed table.
    EXPECT_EQ(layOut(tracking, ExamForm::TrackingSheet, choice()).data.rooms.size(), 2u);
}
