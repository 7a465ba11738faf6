// The search window driven as a user drives it: its load refusals, a search
// with and without results, the mark criteria set through the criteria
// dialog (the total, subjects ticked through the grid, a letter grade typed
// by its key), the dialog's grid rebuilt for another group, and the
// printout drawn into the print window and drawn again only while the
// window is open.
#include "marks/frmTieuchuanDiemthi.h"
#include "marks/frmTimkiemHStheoDiem.h"

#include "MarkSearchFixture.h"
#include "common/MainWindowCommands.h"
#include "marks/MarksWindows.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "platform/print/VPDocument.h"
#include "print/frmPrint.h"
#include "support/FailedDrawing.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"
#include "support/WindowReading.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString NoGroups = u"Chưa vào <b>danh sách nhóm thi<nb>!<bo Đó&ng><ix>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString SearchFailure = u"Lỗi trong <b>Function : TimkiemHocsinh()<nb>!<bo Đồ&ng ý><ie>"_s;

class frmTimkiemHStheoDiemTest : public testsupport::MarkSearchFixture
{
protected:
    void fill()
    {
        addGroup(u"01"_s, u"Khối 10"_s);
        addGroup(u"02"_s, u"Khối 11"_s);
        addSubject(u"01"_s, u"XTO"_s, u"Toán"_s);
        addSubject(u"01"_s, u"XTD"_s, u"Thể dục"_s, 2);
        addSubject(u"02"_s, u"YVA"_s, u"Văn"_s);
        addCandidate({.code = u"A1"_s, .group = u"01"_s, .name = u"Lê Văn An"_s, .number = u"A01"_s, .total = 16.0});
        addCandidate({.code = u"A2"_s,
                      .group = u"01"_s,
                      .name = u"Mai Thị Bình"_s,
                      .number = u"A02"_s,
                      .room = 2,
                      .total = 12.5});
        addCandidate(
            {.code = u"B1"_s, .group = u"02"_s, .name = u"Phan Văn Cường"_s, .number = u"B01"_s, .total = 15.0});
        setMark(u"A1"_s, u"XTO"_s, 9);
        setMark(u"A1"_s, u"XTD"_s, 7);
        setMark(u"A2"_s, u"XTO"_s, 5.5);
        setMark(u"A2"_s, u"XTD"_s, 9);
        setMark(u"B1"_s, u"YVA"_s, 15);
    }

    frmTimkiemHStheoDiem* open()
    {
        auto* w = Forms::get<frmTimkiemHStheoDiem>();
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    static QStringList column(const grid::FlexGrid* g, int col) { return testsupport::gridColumn(g, col, 2); }

    // Runs `steps` on the criteria dialog once it is shown modally by the
    // window's button.
    void withCriteria(frmTimkiemHStheoDiem* w, const std::function<void(frmTieuchuanDiemthi*)>& steps)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* d = Forms::find<frmTieuchuanDiemthi>();
            ASSERT_NE(d, nullptr);
            ASSERT_TRUE(d->isVisible());
            steps(d);
            ran = true;
            if (d->isVisible())
                d->reject();
        });
        w->cmdTieuchuanDiemthi->click();
        EXPECT_TRUE(ran);
    }

    static void typeInto(grid::FlexGrid* g, int row, int col, const QString& keys)
    {
        g->setFocus();
        g->Select(row, col);
        // Each key goes where the dialog's focus is: the grid, or the cell's
        // editor once the grid has opened it.
        for (const QChar key : keys) {
            QWidget* target = g->window()->focusWidget();
            QTest::keyClicks(target ? target : g, QString(key));
        }
    }
};

TEST_F(frmTimkiemHStheoDiemTest, LoadRefusesWithoutGroupsOrRooms)
{
    messages().expectMessage(NoGroups, 6);
    auto* w = Forms::get<frmTimkiemHStheoDiem>();
    EXPECT_FALSE(w->isLoaded);
    Forms::unload(w);

    addGroup(u"01"_s, u"Khối 10"_s);
    addCandidate({.code = u"A1"_s, .group = u"01"_s, .name = u"Lê An"_s, .room = QVariant()});
    messages().expectMessage(NoRooms, 6);
    w = Forms::get<frmTimkiemHStheoDiem>();
    EXPECT_FALSE(w->isLoaded);
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(frmTimkiemHStheoDiemTest, FindListsTheCandidatesOrShowsANoughtCount)
{
    fill();
    frmTimkiemHStheoDiem* w = open();
    EXPECT_EQ(w->cboPhongthi->count(), 2);
    EXPECT_FALSE(w->tbrPreview->isEnabled());
    EXPECT_FALSE(w->txtTenHS->isEnabled());

    w->tbrFind->trigger();
    const grid::FlexGrid* g = w->vsfGridKetquaTimkiem;
    EXPECT_TRUE(w->tbrPreview->isEnabled());
    EXPECT_FALSE(g->isHidden());
    EXPECT_EQ(w->lblFindResult->text(), u"Kết qủa tìm được : 3 Học sinh"_s);
    ASSERT_EQ(g->Cols(), 5 + 3 + 1);
    EXPECT_EQ(g->TextMatrix(0, 5), u"MÔN"_s);
    EXPECT_EQ(g->TextMatrix(1, 6), u"Toán"_s);
    EXPECT_EQ(g->TextMatrix(1, 8), u"Tổng điểm"_s);
    EXPECT_EQ(column(g, 1), (QStringList{u"Lê Văn An"_s, u"Mai Thị Bình"_s, u"Phan Văn Cường"_s}));
    EXPECT_EQ(column(g, 5), (QStringList{u"K"_s, u"G"_s, {}}));
    EXPECT_EQ(column(g, 6), (QStringList{u"9"_s, u"5.5"_s, {}}));
    EXPECT_EQ(column(g, 8), (QStringList{u"16"_s, u"12.5"_s, u"15"_s}));

    // The group, then a name nobody has.
    w->chkNhomthi->setChecked(true);
    w->cboNhomthi->setCurrentIndex(1);
    EXPECT_EQ(w->sManhom, u"02"_s);
    w->tbrFind->trigger();
    EXPECT_EQ(column(w->vsfGridKetquaTimkiem, 1), QStringList{u"Phan Văn Cường"_s});
    w->chkTenHS->setChecked(true);
    w->txtTenHS->setText(u"Dũng"_s);
    w->tbrFind->trigger();
    EXPECT_TRUE(w->vsfGridKetquaTimkiem->isHidden());
    EXPECT_FALSE(w->lblFindResult->isHidden());
    EXPECT_EQ(w->lblFindResult->text(), u"Kết qủa tìm được : 0 Học sinh"_s);
    EXPECT_FALSE(w->tbrPreview->isEnabled());

    // The candidate number box takes capitals and digits only.
    w->chkSBD->setChecked(true);
    QTest::keyClicks(w->txtSBD, u"a0-1"_s);
    EXPECT_EQ(w->txtSBD->text(), u"A01"_s);
}

TEST_F(frmTimkiemHStheoDiemTest, CriteriaSetInTheDialogNarrowTheSearchUntilTheNextAccept)
{
    fill();
    frmTimkiemHStheoDiem* w = open();

    // The total: at least 15, typed with the box's key filter.
    withCriteria(w, [](frmTieuchuanDiemthi* d) {
        d->chkTongdiemMonthi->setChecked(true);
        d->cboBolocTongdiem->setCurrentIndex(2); // >=
        QTest::keyClicks(d->txtDieukienTongdiem, u"1x5"_s);
        EXPECT_EQ(d->txtDieukienTongdiem->text(), u"15"_s);
        d->cmdChapnhan->click();
    });
    ASSERT_TRUE(w->sSQL_TieuchuanDiem.has_value());
    w->tbrFind->trigger();
    EXPECT_EQ(column(w->vsfGridKetquaTimkiem, 1), (QStringList{u"Lê Văn An"_s, u"Phan Văn Cường"_s}));

    // Subjects of all groups: the master box ticks every subject; the total
    // is switched off; "Thể dục" gets the grade typed by its key ("g": G)
    // and "Toán" a value, ticking off "Văn".
    withCriteria(w, [](frmTieuchuanDiemthi* d) {
        grid::FlexGrid* g = d->vsfGridDiemtungMonthi;
        ASSERT_EQ(g->Rows(), 3); // by name: Thể dục, Toán, Văn
        EXPECT_EQ(g->TextMatrix(0, frmTieuchuanDiemthi::ColSubject), u"Thể dục (Điểm xếp loại)"_s);
        d->chkTongdiemMonthi->setChecked(false);
        typeInto(g, 0, frmTieuchuanDiemthi::ColMaster, u" "_s);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(g->CellChecked(r, frmTieuchuanDiemthi::ColSubject), grid::Checked) << r;
            EXPECT_EQ(g->TextMatrix(r, frmTieuchuanDiemthi::ColOperator), u"="_s) << r;
        }
        typeInto(g, 0, frmTieuchuanDiemthi::ColValue, u"g"_s);
        EXPECT_EQ(g->TextMatrix(0, frmTieuchuanDiemthi::ColValue), u"G"_s);
        EXPECT_EQ(g->Row(), 1);
        typeInto(g, 1, frmTieuchuanDiemthi::ColValue, u"5x,5"_s);
        QTest::keyClick(g->window()->focusWidget(), Qt::Key_Return);
        QApplication::processEvents(); // the editor commits on its own turn
        EXPECT_TRUE(d->isVisible()) << "Enter in a cell editor ends the edit, not the dialog";
        EXPECT_EQ(g->TextMatrix(1, frmTieuchuanDiemthi::ColValue), u"5,5"_s);
        typeInto(g, 2, frmTieuchuanDiemthi::ColSubject, u" "_s);
        EXPECT_EQ(g->CellChecked(2, frmTieuchuanDiemthi::ColSubject), grid::Unchecked);
        EXPECT_EQ(g->TextMatrix(2, frmTieuchuanDiemthi::ColOperator), QString());
        d->cmdChapnhan->click();
    });
    EXPECT_FALSE(w->sSQL_TieuchuanDiem.has_value());
    ASSERT_EQ(w->sFILTER_TieuchuanDiem.size(), 2);
    w->tbrFind->trigger();
    EXPECT_EQ(column(w->vsfGridKetquaTimkiem, 1), QStringList{u"Mai Thị Bình"_s});

    // A cancel keeps the criteria in force; another group rebuilds the grid,
    // and the accepted subject conditions, naming no column of group 02,
    // make the search fail with its message.
    w->chkNhomthi->setChecked(true);
    w->cboNhomthi->setCurrentIndex(1);
    withCriteria(w, [](frmTieuchuanDiemthi* d) {
        EXPECT_EQ(d->sLastManhom, u"02"_s);
        EXPECT_EQ(d->vsfGridDiemtungMonthi->Rows(), 1);
        EXPECT_EQ(d->vsfGridDiemtungMonthi->CellChecked(0, frmTieuchuanDiemthi::ColMaster), grid::Unchecked);
        d->cmdHuylenh->click();
    });
    EXPECT_EQ(w->sFILTER_TieuchuanDiem.size(), 2);
    messages().expectMessage(SearchFailure, 6);
    w->tbrFind->trigger();
    EXPECT_TRUE(w->vsfGridKetquaTimkiem->isHidden());
    EXPECT_TRUE(w->lblFindResult->isHidden());
    EXPECT_FALSE(w->tbrPreview->isEnabled());
}

// The criteria dialog's caption and subject names are shown whole, a long
// letter-marked subject's included, with every column of the grid in view.
TEST_F(frmTimkiemHStheoDiemTest, TheCriteriaGridShowsItsTextsWhole)
{
    fill();
    addSubject(u"02"_s, u"YGD"_s, u"Giáo dục quốc phòng an ninh"_s, 2);
    frmTimkiemHStheoDiem* w = open();
    withCriteria(w, [](frmTieuchuanDiemthi* d) {
        QApplication::processEvents();
        grid::FlexGrid* g = d->vsfGridDiemtungMonthi;
        ASSERT_EQ(g->Rows(), 4);
        const int box = g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g);
        for (const int c : {int(frmTieuchuanDiemthi::ColMaster), int(frmTieuchuanDiemthi::ColSubject)}) {
            for (int r = 0; r < g->Rows(); ++r) {
                const QString text = g->TextMatrix(r, c);
                SCOPED_TRACE(text.toStdString());
                QFont font = g->font();
                font.setFamily(g->CellFontName(r, c));
                font.setPointSizeF(g->CellFontSize(r, c));
                font.setBold(g->CellFontBold(r, c));
                // The text starts after the margin, the box and a gap, and
                // runs up to the grid line.
                EXPECT_LE(3 + box + 4 + QFontMetrics(font).horizontalAdvance(text), g->columnWidth(c) - 1);
            }
        }
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0) << "every column in view";
    });
}

TEST_F(frmTimkiemHStheoDiemTest, PreviewDrawsTheGridAndRedrawsOnlyWhileTheWindowIsOpen)
{
    fill();
    RegisterMarksWindows();
    EXPECT_TRUE(mainwin::MainWindowCommands::hasOpener(u"frmTimkiemHStheoDiem"_s));
    frmTimkiemHStheoDiem* w = open();
    w->tbrFind->trigger();
    w->tbrPreview->trigger();
    EXPECT_EQ(CurrentReportCode, ReportCode::SearchResult);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/1"_s);
    const VPDocument& doc = *p->VP;
    const vp::TableOut* table = nullptr;
    for (int i = 0; i < doc.tableCount(); ++i)
        if (doc.table(i).border == vp::BorderAll)
            table = &doc.table(i);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows, 4);
    EXPECT_EQ(table->cols, 9);
    EXPECT_EQ(table->cell(2, 2).text, u"Lê Văn An"_s);
    EXPECT_EQ(table->cell(2, 9).text, u"16"_s);
    EXPECT_EQ(table->cell(1, 1).text, u"STT"_s);

    EXPECT_TRUE(reports::canRedraw(ReportCode::SearchResult));
    Forms::unload(w);
    EXPECT_FALSE(reports::canRedraw(ReportCode::SearchResult));
    EXPECT_FALSE(reports::redraw(ReportCode::SearchResult));
}

} // namespace

TEST_F(frmTimkiemHStheoDiemTest, AFailedDrawingLeavesNoDocumentAndShowsTheMessageOfPrintFindResultHS)
{
    fill();
    RegisterMarksWindows();
    frmTimkiemHStheoDiem* w = open();
    w->tbrFind->trigger();
    w->tbrPreview->trigger();
    testsupport::expectFailedDrawingDiscarded(
        messages(), [w] { w->tbrPreview->trigger(); }, u"Lỗi trong Function <b>PrintFindResultHS<nb>!"_s,
        u"Tessarin"_s);
}

TEST_F(frmTimkiemHStheoDiemTest, APdfOfThePrintedResultThatCannotBeWrittenShowsTheMessageOfPrintFindResultHS)
{
    fill();
    RegisterMarksWindows();
    frmTimkiemHStheoDiem* w = open();
    w->tbrFind->trigger();
    w->tbrPreview->trigger();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    testsupport::TempDir dir;
    const QString file = dir.file(u"ketqua.pdf"_s);
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the old file");
    }
    p->VP->setCurrentPrinter(VP::PdfPrinterName());
    VP::setPrintDialogForTest([&file](QPrinter& printer) {
        printer.setOutputFileName(file);
        return true;
    });
    // Printed to a disk that is full, once more after the search window has
    // closed: the printout's own message each time, with the reason beneath.
    for (const bool searchOpen : {true, false}) {
        SCOPED_TRACE(searchOpen ? "search window open" : "search window closed");
        if (!searchOpen)
            Forms::unload(w);
        messages().expectMessage(u"Lỗi trong Function <b>PrintFindResultHS<nb>!<bo Đồ&ng ý><ie><br>"_s
                                 + vp::FileError{vp::FileError::Kind::CannotWrite, {}}.reason());
        {
            testsupport::FileSizeLimit full(256);
            p->ToolbarButtonClick(u"Print"_s);
        }
        EXPECT_EQ(messages().pendingExpectations(), 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"ketqua.pdf"_s});
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "the old file");
    }
    VP::setPrintDialogForTest({});
}
