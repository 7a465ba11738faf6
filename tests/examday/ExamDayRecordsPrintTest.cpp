// The printed exam-day records of a room: read from a records grid as it is
// shown (ticks printed as "Có"/"Không", birth dates as dd/MM/yyyy), laid out
// on a print document (the report's own heading, the title lines, the table
// spread over the printable width in the grid's proportions), drawn into the
// print window and drawn again only while the window that printed is open.
#include "examday/ExamDayRecordsPrint.h"

#include "candidates/ChonNhomFixture.h"
#include "data/SchoolSettings.h"
#include "examday/ExamDayWindows.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "print/frmPrint.h"
#include "support/DocumentReading.h"
#include "support/FailedDrawing.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace examdayprint;

namespace {

// The nine widths add up to 11625, the divisor the layout test uses: each printed column is
// printable × width / 11625. At 11640 the first column prints 550 × 11640 / 11625 ≈ 550.71, and at
// 9000 it prints ≈ 425.81.
const int GridWidths[] = {550, 2410, 1215, 650, 1250, 800, 1800, 700, 2250};
// One caption per grid column, in grid order. Two of them hold a line break, and the layout test
// expects the printed header cells to carry them unchanged.
const QStringList Captions = {u"STT"_s,    u"Họ và tên"_s, u"Ngày sinh"_s,  u"Giới\ntính"_s, u"SBD"_s,
                              u"Có thi"_s, u"Kỷ luật"_s,   u"Số\ntờ thi"_s, u"Ghi chú"_s};

// One candidate's row as the records grid shows it. The birth date is plain text so that
// unconverted formats reach the reader.
struct Candidate
{
    QString name;
    QString birth; // as the grid shows it
    bool ticked;
    QString level;
    QString sheets;
    QString notes;
};

// A grid laid out as the records window lays it out, one row per candidate.
void fillGrid(grid::FlexGrid& g, const std::vector<Candidate>& candidates)
{
    // There are nine columns, with row 0 fixed as the caption row and column 0 fixed for the
    // running number. Candidate i goes to row i + 1.
    g.setCols(9);
    g.setRows(int(candidates.size()) + 1);
    g.setFixedRows(1);
    g.setFixedCols(1);
    for (int c = 0; c < 9; ++c) {
        g.setColWidth(c, GridWidths[c]);
        g.setTextMatrix(0, c, Captions[c]);
    }
    // Column 5 is a checkbox column. Its text is left blank and only its check state is set, so
    // the reader has to turn the tick into words itself.
    g.setColCheckBox(5, true);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const int r = int(i) + 1;
        const Candidate& c = candidates[i];
        // The running number is the row, the gender is always "Nam" and the candidate number is
        // "B" plus the row, so the second candidate gets "B2".
        const QString cells[]
            = {QString::number(r), c.name, c.birth, u"Nam"_s, u"B%1"_s.arg(r), QString(), c.level, c.sheets, c.notes};
        for (int col = 0; col < 9; ++col)
            if (col != 5)
                g.setTextMatrix(r, col, cells[col]);
        g.setCellChecked(r, 5, c.ticked ? grid::Checked : grid::Unchecked);
    }
}

// The three birth dates come in three forms (already dd/MM/yyyy, ISO, and day.month.year without
// zeros), and the second candidate is unticked with only a note.
const std::vector<Candidate> Room = {
    {u"Lê Văn An"_s, u"02/01/2010"_s, true, u"Không bị kỷ luật"_s, u"1"_s, QString()},
    {u"Trần Bình"_s, u"2010-03-04"_s, false, QString(), QString(), u"Ốm"_s},
    {u"Phạm Chi"_s, u"5.6.2010"_s, true, u"Bị nhắc nhở"_s, u"2"_s, QString()},
};

// Group and subject names and the count carry stray spaces. The title test expects "KHỐI 9",
// "Toán" and "0", so the drawing trims them.
ExamDayRecordsList listOf(const std::vector<Candidate>& candidates)
{
    grid::FlexGrid g;
    fillGrid(g, candidates);
    ExamDayRecordsList list = ReadExamDayRecordsGrid(g);
    list.groupName = u" Khối 9 "_s;
    list.subjectName = u"Toán "_s;
    list.room = 4;
    list.countText = u" "_s + QString::number(candidates.size());
    return list;
}

// The printable width is set before StartDoc. The document is closed by EndDoc before the tests
// inspect it.
void layOut(VPDocument& doc, const ExamDayRecordsList& list, double printable = 11640)
{
    testsupport::setPrintableWidth(doc, printable);
    doc.StartDoc();
    DrawExamDayRecords(doc, list, FontSpec{u"Times New Roman"_s, 11},
                       {u"Hà Nội"_s, u"Trường THCS Đông Anh"_s, u"Thi học kỳ I"_s, u"2026-2027"_s});
    doc.EndDoc();
}

// The running texts of a page: "text@font" with "!" after a bold font.
QStringList runningText(const VPDocument& doc, int page)
{
    // Only texts outside any table (table < 0) are kept, and each font is looked up in the
    // document's font table.
    QStringList out;
    for (const vp::TextItem& t : doc.page(page).texts)
        if (t.table < 0) {
            const vp::FontSpec& font = doc.fonts().spec(t.font);
            out << t.text + u'@' + font.name + (font.bold ? u"!"_s : QString());
        }
    return out;
}

} // namespace

TEST(ExamDayRecordsPrintRead, BirthDatesPrintDayMonthYear)
{
    // Recognised forms become dd/MM/yyyy. Empty stays empty, and text that is not a date, or an
    // impossible day such as 31/02, prints as shown.
    const std::pair<QString, QString> cases[] = {
        {u"02/01/2010"_s, u"02/01/2010"_s},
        {u"2010-01-02"_s, u"02/01/2010"_s},
        {u"02-01-2010"_s, u"02/01/2010"_s},
        {u"2.1.2010"_s, u"02/01/2010"_s},
        {u"2010-01-02T00:00:00"_s, u"02/01/2010"_s},
        {QString(), QString()},
        {u"không rõ"_s, u"không rõ"_s},
        {u"31/02/2010"_s, u"31/02/2010"_s}, // no such day: as shown
    };
    for (const auto& [shown, printed] : cases)
        EXPECT_EQ(PrintedBirthDate(shown), printed) << qPrintable(shown);
}

TEST(ExamDayRecordsPrintLayout, TheTableCopiesTheGridWithTicksAsWordsOverThePrintableWidth)
{
    DataCharset = 3;
    // Both widths are checked so that column widths must scale with the page and not be copied
    // from the grid.
    for (const double printable : {11640.0, 9000.0}) {
        SCOPED_TRACE(printable);
        VPDocument doc;
        layOut(doc, listOf(Room), printable);
        const vp::TableOut* t = testsupport::firstRuledTable(doc);
        ASSERT_NE(t, nullptr);
        // Four rows: the caption row plus the three candidates.
        ASSERT_EQ(t->rows, 4);
        ASSERT_EQ(t->cols, 9);
        EXPECT_NEAR(t->width(), printable, 0.5);
        for (int c = 0; c < 9; ++c)
            EXPECT_NEAR(t->colWidths[size_t(c)], printable * GridWidths[c] / 11625.0, 1e-6) << c;
        EXPECT_TRUE(t->header[0]);
        // Table cells are 1-based, so table column c holds grid column c − 1 and row 1 is the
        // captions.
        for (int c = 1; c <= 9; ++c) {
            EXPECT_EQ(t->cell(1, c).text, Captions[c - 1]);
            EXPECT_EQ(doc.fonts().spec(t->cell(1, c).font).name, roomprint::HeaderFontName);
        }
        // Ticks print as "Có"/"Không", and the ISO and dotted birth dates come out as 04/03/2010
        // and 05/06/2010.
        const QStringList expected[] = {
            {u"1"_s, u"Lê Văn An"_s, u"02/01/2010"_s, u"Nam"_s, u"B1"_s, u"Có"_s, u"Không bị kỷ luật"_s, u"1"_s, {}},
            {u"2"_s, u"Trần Bình"_s, u"04/03/2010"_s, u"Nam"_s, u"B2"_s, u"Không"_s, {}, {}, u"Ốm"_s},
            {u"3"_s, u"Phạm Chi"_s, u"05/06/2010"_s, u"Nam"_s, u"B3"_s, u"Có"_s, u"Bị nhắc nhở"_s, u"2"_s, {}},
        };
        for (int r = 2; r <= 4; ++r)
            for (int c = 1; c <= 9; ++c) {
                EXPECT_EQ(t->cell(r, c).text, expected[r - 2].at(c - 1)) << r << ',' << c;
                // Only the name column is left-aligned; every other column is centred.
                EXPECT_EQ(t->cell(r, c).align, c == 2 ? vp::AlignLeftMiddle : vp::AlignCenterMiddle);
            }
    }
}

TEST(ExamDayRecordsPrintLayout, TitleLinesTakeTheCharsetsTitleFontAndAnEmptyRoomPrintsItsHeaderRowAlone)
{
    // DataCharset and DataFont are globals shared with other tests, so both are put back at the
    // end.
    const int saved = DataCharset;
    const FontSpec savedFont = DataFont;
    DataFont = FontSpec{u"Arial"_s, 10};
    // The charset alone picks the title font: DataFont is set to Arial, yet the subject, room and
    // count lines use the Times New Roman passed to the drawing, with only the subject line bold.
    const std::pair<int, QString> cases[]
        = {{1, u".VNTimeH"_s}, {2, u"Arial"_s}, {3, u"Arial"_s}, {4, u"SVNtimes new roman H"_s}};
    for (const auto& [charset, title] : cases) {
        SCOPED_TRACE(charset);
        DataCharset = charset;
        VPDocument doc;
        layOut(doc, listOf({}));
        EXPECT_EQ(runningText(doc, 1),
                  (QStringList{u"THÔNG TIN CHI TIẾT CỦA QÚA TRÌNH THI@"_s + title + u'!', u"KHỐI 9@"_s + title + u'!',
                               u"Môn thi : Toán@Times New Roman!"_s, u"Phòng thi số : 4@Times New Roman"_s,
                               u"Số lượng thí sinh : 0@Times New Roman"_s}));
        ASSERT_NE(testsupport::firstRuledTable(doc), nullptr);
        // An empty room still prints its caption row, and on one page.
        EXPECT_EQ(testsupport::firstRuledTable(doc)->rows, 1);
        EXPECT_EQ(doc.PageCount(), 1);
    }
    DataCharset = saved;
    DataFont = savedFont;
}

namespace {

// Stands in for the records window: a loaded window holding a records grid.
class RecordsWindowStandIn : public QWidget
{
public:
    RecordsWindowStandIn()
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(grid);
    }
    // The grid is created as the member is initialised, before the constructor body adds it to the
    // layout.
    grid::FlexGrid* grid = new grid::FlexGrid;

    bool print()
    {
        // The reader lambda reads the grid on every call rather than once, which is why a later
        // redraw shows unsaved edits.
        return PrintExamDayRecords(this, [this] {
            ExamDayRecordsList list = ReadExamDayRecordsGrid(*grid);
            list.groupName = u"Khối 9"_s;
            list.subjectName = u"Văn"_s;
            list.room = 2;
            // The count leaves out the caption row.
            list.countText = QString::number(grid->Rows() - 1);
            return list;
        });
    }
};

class ExamDayRecordsPrintTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        RegisterExamDayWindows();
    }
};

} // namespace

TEST_F(ExamDayRecordsPrintTest, DrawsIntoThePrintWindowAndAgainOnlyWhileItsWindowIsOpen)
{
    // No drawing of this report has been made yet, so none can be redrawn.
    EXPECT_FALSE(reports::canRedraw(ReportCode::ExamDayRecords)); // nothing printed yet

    RecordsWindowStandIn* w = Forms::get<RecordsWindowStandIn>();
    fillGrid(*w->grid, Room);
    ASSERT_TRUE(w->print());
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    // After printing, the document is closed and the page label reads one page of one.
    EXPECT_FALSE(p->VP->IsDocOpen());
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    ASSERT_NE(testsupport::firstRuledTable(*p->VP), nullptr);
    EXPECT_EQ(testsupport::firstRuledTable(*p->VP)->rows, 4);
    const double W = p->VP->PageWidth() - p->VP->MarginLeft() - p->VP->MarginRight();
    EXPECT_NEAR(testsupport::firstRuledTable(*p->VP)->width(), W, 0.5);

    // Drawn again, the grid is read as it is then: an edit not saved shows.
    w->grid->setCellChecked(2, 5, grid::Checked);
    ASSERT_TRUE(reports::redraw(ReportCode::ExamDayRecords));
    EXPECT_EQ(testsupport::firstRuledTable(*p->VP)->cell(3, 6).text, u"Có"_s);

    // Once the window has closed the redraw reads nothing and draws nothing.
    Forms::unload(w);
    EXPECT_FALSE(reports::canRedraw(ReportCode::ExamDayRecords));
    p->VP->KillDoc();
    EXPECT_FALSE(reports::redraw(ReportCode::ExamDayRecords));
    Forms::deleteUnloaded();
    EXPECT_FALSE(reports::redraw(ReportCode::ExamDayRecords));
    EXPECT_EQ(testsupport::firstRuledTable(*p->VP), nullptr);
}

TEST_F(ExamDayRecordsPrintTest, AFailedDrawingLeavesNoDocumentAndShowsTheMessageOfPrintTTChiTietThi)
{
    RecordsWindowStandIn* w = Forms::get<RecordsWindowStandIn>();
    fillGrid(*w->grid, Room);
    // A first print must succeed before the helper checks that a failing one returns false, shows
    // the message of PrintTTChiTietThi and leaves no document.
    ASSERT_TRUE(w->print());
    testsupport::expectFailedDrawingDiscarded(
        messages(), [w] { EXPECT_FALSE(w->print()); }, u"Lỗi trong Function <b>PrintTTChiTietThi<nb>!"_s,
        u"Tessarin"_s);
}
