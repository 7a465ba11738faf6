// The printed list of one room: laid out on a print document (columns
// spread over the printable width in the grid's proportions, the header row
// repeated on every page, names left-aligned, title fonts by character set),
// drawn from the per-room list as its grid shows it, and drawn again only
// while that list is open.
#include "candidates/RoomCandidatePrint.h"

#include "ChonNhomFixture.h"
#include "candidates/CandidateWindows.h"
#include "candidates/frmChonNhomthi.h"
#include "candidates/frmDieuchinhDSHSthi.h"
#include "common/MainWindowCommands.h"
#include "data/SchoolSettings.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VPDocument.h"
#include "print/frmPrint.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace roomprint;

namespace {

const std::vector<double> GridWidths = {800, 3000, 2000, 1440, 2200, 2200};
const QStringList Captions
    = {u"STT"_s, u"Họ và tên"_s, u"Ngày sinh"_s, u"Giới\ntính"_s, u"SBD"_s, u"Số thứ tự học sinh\ntrong phòng thi"_s};

RoomPrintList sampleList(int candidates)
{
    RoomPrintList list{GridWidths, Captions, {}, u"Khối 9"_s, 3, u"  "_s + QString::number(candidates) + u' '};
    for (int i = 1; i <= candidates; ++i)
        list.rows.push_back(QStringList{QString::number(i), u"Nguyễn Văn %1"_s.arg(i), u"02/01/2010"_s, u"Nam"_s,
                                        u"A%1"_s.arg(i, 3, 10, QChar(u'0')), QString::number(i)});
    return list;
}

// Lays the list out on an A4 page whose printable width is `printable`.
void layOut(VPDocument& doc, const RoomPrintList& list, double printable = 11640)
{
    doc.setPaperSize(9);
    doc.setOrientation(vp::Portrait);
    const double margin = (doc.PageWidth() - printable) / 2;
    doc.setMarginLeft(margin);
    doc.setMarginRight(margin);
    doc.StartDoc();
    DrawRoomCandidateList(doc, list, FontSpec{u"Times New Roman"_s, 11},
                          {u"Hà Nội"_s, u"Trường THPT Hùng Vương"_s, u"Kiểm tra học kỳ I"_s, u"2026-2027"_s});
    doc.EndDoc();
}

const vp::TableOut* listTable(const VPDocument& doc)
{
    for (int i = 0; i < doc.tableCount(); ++i)
        if (doc.table(i).border == vp::BorderAll)
            return &doc.table(i);
    return nullptr;
}

// The running texts of a page with their fonts' names: "text@font".
QStringList runningText(const VPDocument& doc, int page)
{
    QStringList out;
    for (const vp::TextItem& t : doc.page(page).texts)
        if (t.table < 0)
            out << t.text + u'@' + doc.fonts().spec(t.font).name;
    return out;
}

} // namespace

TEST(RoomCandidatePrintLayout, ColumnsSpreadTheGridsProportionsOverThePrintableWidth)
{
    struct Case
    {
        std::vector<double> grid;
        double width;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {GridWidths, 11640, GridWidths},                                  // the grid's own widths
        {GridWidths, 5820, {400, 1500, 1000, 720, 1100, 1100}},           // half as wide
        {{0, 0, 0, 0, 0, 0}, 6000, {1000, 1000, 1000, 1000, 1000, 1000}}, // nothing to share by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<double> widths = ColumnWidths(c.grid, c.width);
        ASSERT_EQ(widths.size(), c.expected.size());
        for (size_t i = 0; i < widths.size(); ++i)
            EXPECT_NEAR(widths[i], c.expected[i], 1e-6) << i;
    }
}

TEST(RoomCandidatePrintLayout, ALongRoomRunsOverPagesWithItsHeaderRowRepeated)
{
    DataCharset = 3;
    VPDocument doc;
    layOut(doc, sampleList(60));
    ASSERT_GE(doc.PageCount(), 2);
    const vp::TableOut* t = listTable(doc);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows, 61);
    ASSERT_EQ(t->cols, 6);
    EXPECT_EQ(t->firstPage, 1);
    EXPECT_EQ(t->lastPage, doc.PageCount());
    for (size_t i = 0; i < GridWidths.size(); ++i)
        EXPECT_NEAR(t->colWidths[i], GridWidths[i], 1e-6) << i;

    // Heading, title lines and room line on page 1 only (the room line's
    // tabs part its two halves); the count trimmed.
    EXPECT_EQ(runningText(doc, 1),
              (QStringList{u"DANH SÁCH HỌC SINH THI@Times New Roman"_s, u"KHỐI 9@Times New Roman"_s,
                           u"Phòng thi số : 3@Times New Roman"_s, u"Số lượng thí sinh : 60@Times New Roman"_s}));
    EXPECT_TRUE(runningText(doc, 2).isEmpty());

    // The header row: the captions in the table's own font, bold, centred,
    // repeated at the top of every further page.
    EXPECT_TRUE(t->header[0]);
    for (int c = 1; c <= 6; ++c) {
        const vp::TableCellOut& cell = t->cell(1, c);
        EXPECT_EQ(cell.text, Captions[c - 1]);
        EXPECT_EQ(cell.align, vp::AlignCenterMiddle);
        const vp::FontSpec& font = doc.fonts().spec(cell.font);
        EXPECT_EQ(font.name, HeaderFontName);
        EXPECT_EQ(font.size, 9);
        EXPECT_TRUE(font.bold);
    }
    for (int page = 2; page <= doc.PageCount(); ++page) {
        bool repeated = false;
        for (const vp::CellBox& box : doc.page(page).cells)
            if (box.row == 1 && box.repeated)
                repeated = true;
        EXPECT_TRUE(repeated) << page;
    }

    // Data rows: the texts as given, names left-aligned, the rest centred,
    // the data font at 9 points, regular; each row 1.7 times its natural
    // height (one line of 9 points here, all rows alike).
    EXPECT_EQ(t->cell(2, 2).text, u"Nguyễn Văn 1"_s);
    EXPECT_EQ(t->cell(61, 5).text, u"A060"_s);
    for (int c = 1; c <= 6; ++c)
        EXPECT_EQ(t->cell(2, c).align, c == 2 ? vp::AlignLeftMiddle : vp::AlignCenterMiddle) << c;
    const vp::FontSpec& data = doc.fonts().spec(t->cell(2, 2).font);
    EXPECT_EQ(data.name, u"Times New Roman"_s);
    EXPECT_EQ(data.size, 9);
    EXPECT_FALSE(data.bold);
    const double natural = doc.fonts().lineHeight(t->cell(2, 2).font);
    EXPECT_GT(t->rowHeights[1], 1.6 * natural);
    EXPECT_DOUBLE_EQ(t->rowHeights[1], t->rowHeights[60]);
}

TEST(RoomCandidatePrintLayout, TitleFontFollowsTheCharsetWhileTheHeaderRowKeepsItsFont)
{
    struct Case
    {
        int charset;
        QString title;
    };
    const int saved = DataCharset;
    const FontSpec savedFont = DataFont;
    DataFont = FontSpec{u"Arial"_s, 10};
    const Case cases[] = {{1, u".VNTimeH"_s}, {2, u"Arial"_s}, {3, u"Arial"_s}, {4, u"SVNtimes new roman H"_s}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        DataCharset = c.charset;
        VPDocument doc;
        layOut(doc, sampleList(2));
        const QStringList lines = runningText(doc, 1);
        ASSERT_EQ(lines.size(), 4);
        EXPECT_TRUE(lines[0].endsWith(u'@' + c.title)) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[1].endsWith(u'@' + c.title)) << qPrintable(lines[1]);
        EXPECT_TRUE(lines[2].endsWith(u"@Times New Roman"_s));
        EXPECT_EQ(doc.fonts().spec(listTable(doc)->cell(1, 1).font).name, HeaderFontName);
    }
    DataCharset = saved;
    DataFont = savedFont;
}

class RoomCandidatePrintTest : public testsupport::ChonNhomFixture
{
protected:
    void SetUp() override
    {
        ChonNhomFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        RegisterCandidateWindows();
        CurrentExam.ExamDataType = 0;
    }
    void TearDown() override
    {
        mainwin::MainWindowCommands::clear();
        ChonNhomFixture::TearDown();
    }

    void add(const QString& code, const QString& number, int room, int seat, const QString& name)
    {
        YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, Ngaysinh, Gioitinh, SBD, "
                               u"SBDIndex, HotenIndex, PhongThi, SttPhongThi) "
                               u"VALUES (?, '01', ?, '2010-01-02', 1, ?, 1, 'K', ?, ?)"_s,
                               {code, name, number, room, seat});
    }

    frmDieuchinhDSHSthi* openList()
    {
        frmChonNhomthi* chooser = Forms::get<frmChonNhomthi>();
        EXPECT_TRUE(chooser->isLoaded);
        chooser->show();
        chooser->cboNhomthi->setCurrentIndex(0);
        chooser->cmdChon_Click();
        return Forms::find<frmDieuchinhDSHSthi>();
    }
};

TEST_F(RoomCandidatePrintTest, PrintsTheShownRoomInItsOnScreenOrderAndNotAfterTheListClosed)
{
    addGroup(u"01"_s, u"Khối 6"_s);
    add(u"p1"_s, u"A1"_s, 2, 1, u"An"_s);
    add(u"p2"_s, u"A2"_s, 2, 2, u"Bình"_s);
    add(u"p3"_s, u"A3"_s, 2, 3, u"Chi"_s);
    frmDieuchinhDSHSthi* w = openList();
    ASSERT_NE(w, nullptr);

    // A move not yet saved prints as the grid shows it.
    w->vsfGridDieuchinhDSHSthi->Select(1, 1);
    w->MoveDown();
    w->tbrToolbar_ButtonClick(u"Preview"_s);
    EXPECT_EQ(CurrentReportCode, ReportCode::RoomCandidateList);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->VP->IsDocOpen());
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    const vp::TableOut* t = listTable(*p->VP);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rows, 4);
    QStringList names, seats, stt;
    for (int r = 2; r <= 4; ++r) {
        stt << t->cell(r, 1).text;
        names << t->cell(r, 2).text;
        seats << t->cell(r, 6).text;
    }
    EXPECT_EQ(names, (QStringList{u"Bình"_s, u"An"_s, u"Chi"_s}));
    EXPECT_EQ(stt, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(seats, (QStringList{u"1"_s, u"2"_s, u"3"_s}));
    EXPECT_EQ(t->cell(1, 4).text, u"Giới\ntính"_s);
    const double W = p->VP->PageWidth() - p->VP->MarginLeft() - p->VP->MarginRight();
    EXPECT_NEAR(t->width(), W, 0.5);
    EXPECT_TRUE(runningText(*p->VP, 1).join(u'|').contains(
        u"Phòng thi số : 2@Times New Roman|Số lượng thí sinh : 3@Times New Roman"_s));

    // The print window draws it again while the list is open...
    w->MoveDown();
    ASSERT_TRUE(reports::redraw(ReportCode::RoomCandidateList));
    EXPECT_EQ(listTable(*p->VP)->cell(3, 2).text, u"Chi"_s);

    // ...and, once the list has closed, draws nothing instead of reading a
    // closed grid; the print window stays.
    w->tbrToolbar_ButtonClick(u"Exit"_s);
    Forms::deleteUnloaded();
    ASSERT_EQ(Forms::find<frmDieuchinhDSHSthi>(), nullptr);
    EXPECT_FALSE(reports::canRedraw(ReportCode::RoomCandidateList));
    p->VP->KillDoc();
    EXPECT_FALSE(reports::redraw(ReportCode::RoomCandidateList));
    EXPECT_EQ(listTable(*p->VP), nullptr);
    EXPECT_EQ(Forms::find<frmPrint>(), p);
    // Asked for by name with no list open, the printout does nothing either.
    mainwin::MainWindowCommands::open(mainwin::OpenRequest{u"PrintDanhsachHSthi"_s});
    EXPECT_EQ(listTable(*p->VP), nullptr);
}

// The report's own heading: a borderless two-by-two table over half widths in
// the data font at 12 points, the exam's name bold.
TEST(RoomCandidatePrintLayout, TheHeadingIsTheReportsOwnTable)
{
    VPDocument doc;
    layOut(doc, sampleList(3));
    const vp::TableOut* heading = nullptr;
    for (int i = 0; i < doc.tableCount(); ++i)
        if (doc.table(i).border == vp::BorderNone)
            heading = &doc.table(i);
    ASSERT_NE(heading, nullptr);
    ASSERT_EQ(heading->rows, 2);
    ASSERT_EQ(heading->cols, 2);
    EXPECT_NEAR(heading->colWidths[0], 11640 / 2.0, 1e-6);
    const QString texts[2][2] = {{u"Sở GD & ĐT Hà Nội"_s, u"Kiểm tra học kỳ I"_s},
                                 {u"Trường THPT Hùng Vương"_s, u"Năm học : 2026-2027"_s}};
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 2; ++c) {
            SCOPED_TRACE(r * 10 + c);
            const vp::TableCellOut& cell = heading->cell(r, c);
            EXPECT_EQ(cell.text, texts[r - 1][c - 1]);
            const vp::FontSpec& font = doc.fonts().spec(cell.font);
            EXPECT_EQ(font.name, u"Times New Roman"_s);
            EXPECT_EQ(font.size, 12);
            EXPECT_EQ(font.bold, r == 1 && c == 2);
        }
}
