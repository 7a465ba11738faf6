// The print-preview window: its load, zoom and pages, the page set-up it
// applies before a report, the redraw protocol, the RTF export and what
// closing it does by report code.
#include "PrintFixture.h"

#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/files/FileError.h"
#include "platform/files/WholeFile.h"
#include "print/PrintRun.h"
#include "print/frmOptPrint.h"
#include "support/FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTimer>

#include <cerrno>

using namespace Qt::StringLiterals;
using printtest::drawSmallReport;
using printtest::PrintFixture;

namespace {

// Windows standing in for the report owners of the higher folders.
class frmOwner : public QWidget
{
public:
    // How many times the registered routine has redrawn for this owner.
    int draws = 0;
    // How many times the close-reshow routine has run for this owner.
    int shown = 0;
};
// A second child window with no registration; the closing cases check whether it survives.
class frmOtherChild : public QWidget
{
};
class frmChooser : public QWidget
{
public:
    // Unloading the class chooser turns the report code into 0.
    ~frmChooser() override = default;
    // ClosingUnloadsTheStatisticsChoosersFirst relies on this running while the print window's
    // close unloads the chooser, before the close outcome is picked by code.
    void closeEvent(QCloseEvent*) override { CurrentReportCode = ReportCode::NoReport; }
};

class FrmPrintTest : public PrintFixture
{
protected:
    // The owner draws a report of `pages` pages when asked.
    frmOwner* registerOwner(ReportCode code, int pages = 1)
    {
        // The routine counts the draw, then draws `pages` plain pages into the print window.
        reports::registerRedraw<frmOwner>(code, [pages](frmOwner& o) {
            ++o.draws;
            drawSmallReport(pages);
        });
        // Loads the owner, since a routine whose owner is not loaded draws nothing, as the redraw
        // case shows.
        return Forms::get<frmOwner>();
    }
};

} // namespace

TEST_F(FrmPrintTest, LoadingPreparesZoomPrinterAndLayoutFlag)
{
    // Cleared so that the load has to choose a printer itself.
    PageSetup.PrintName.clear();
    frmPrint* p = Forms::get<frmPrint>();

    // The load marks the layout as pending so that the next report gets the page set-up.
    EXPECT_TRUE(ReportLayoutPending);
    EXPECT_TRUE(p->isVisible());
    EXPECT_EQ(p->windowTitle(), u"Print"_s);
    ASSERT_EQ(p->cbZoom->count(), 8);
    EXPECT_EQ(p->cbZoom->itemText(0), u"25%"_s);
    EXPECT_EQ(p->cbZoom->itemText(7), u"200%"_s);
    EXPECT_EQ(p->cbZoom->itemData(4).toInt(), 125);
    // Eight zoom steps run from 25% to 200%, each item carrying its percent. Index 2 is 75%, which
    // is applied to the control at load.
    EXPECT_EQ(p->cbZoom->currentIndex(), 2);
    EXPECT_EQ(p->VP->Zoom(), 75);
    EXPECT_TRUE(p->ZoomReady);
    // The default report code is not a statistics report, so the scope button is hidden.
    EXPECT_FALSE(p->button(u"PHAMVI"_s)->isVisible());
    // Without any printer of the system the control's PDF printer is there:
    // no notice, and it becomes the page set-up's printer.
    EXPECT_EQ(PageSetup.PrintName, p->VP->PrinterName(0));
    EXPECT_EQ(p->VP->CurrentPrinter(), PageSetup.PrintName);
    // The stored page set-up (sample school: 2.5 / 2 cm on A4 portrait).
    EXPECT_EQ(PageSetup.UnitMeasure, 1);
    EXPECT_FLOAT_EQ(PageSetup.LeftMargin, 2.5f);
    // Paper code 9 is the A4 entry of the paper list.
    EXPECT_EQ(p->VP->PaperSize(), 9);
    EXPECT_EQ(p->VP->Orientation(), int(vp::Portrait));
}

TEST_F(FrmPrintTest, StatisticsReportsGetTheScopeButtonAndTheirCaption)
{
    using enum ReportCode;
    const struct
    {
        ReportCode code;
        bool scope;
        QString caption;
        QString exitTip;
    } cases[] = {
        {ClassResults, true, u"Ket qua thi cua tung lop"_s, u"Thoat"_s},
        {SubjectQuality, true, u"Bao cao chat luong diem tung mon"_s, u"Thoat"_s},
        {ClassPassQuality, true, u"Chat luong ket qua do cua cac lop"_s, u"Thoat"_s},
        {ClassAttendance, true, u"Print"_s, u"Thoat"_s},
        {ExamDayRecords, false, u"Print"_s, u"Dong cua so Preview"_s},
        {RoomCandidateList, false, u"Print"_s, u"Dong cua so Preview"_s},
        {SearchResult, false, u"Print"_s, u"Dong cua so Preview"_s},
        {RoomLists, false, u"Print"_s, u"Thoat"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Each case loads a fresh window, because the caption, the scope button and the exit tip
        // are set at load from the code and the scope flag.
        CurrentReportCode = c.code;
        ReportScopeEnabled = c.scope;
        frmPrint* p = Forms::get<frmPrint>();
        EXPECT_EQ(p->windowTitle(), c.caption);
        EXPECT_EQ(p->button(u"PHAMVI"_s)->isVisible(), c.scope);
        EXPECT_EQ(p->button(u"sepPHAMVI"_s)->isVisible(), c.scope);
        EXPECT_EQ(p->button(u"Exit"_s)->toolTip(), c.exitTip);
        CurrentReportCode = PageSetupAlone; // closes alone
        Forms::unload(p);
        Forms::deleteUnloaded();
    }
}

TEST_F(FrmPrintTest, ZoomStepsUpOnTheControlsNotification)
{
    frmPrint* p = Forms::get<frmPrint>();
    // Each notification moves the zoom list one item up: from 75% (index 2) to 100% (index 3).
    emit p->VP->zoomStep();
    EXPECT_EQ(p->cbZoom->currentText(), u"100%"_s);
    EXPECT_EQ(p->VP->Zoom(), 100);

    p->cbZoom->setCurrentIndex(7);
    EXPECT_EQ(p->VP->Zoom(), 200);
    // At the last item (200%, index 7) a notification changes nothing.
    emit p->VP->zoomStep();
    EXPECT_EQ(p->cbZoom->currentIndex(), 7);
    EXPECT_EQ(p->VP->Zoom(), 200);
}

TEST_F(FrmPrintTest, NavigationButtonsMoveThePageAndWriteTheReadout)
{
    registerOwner(ReportCode::RoomLists, 3);
    CurrentReportCode = ReportCode::RoomLists;
    // Three pages are drawn, so the readout shows page 1 of 3.
    drawSmallReport(3);
    frmPrint* p = Forms::get<frmPrint>();
    EXPECT_EQ(p->txtPage->text(), u"Tr : 1/3"_s);

    const struct
    {
        QPushButton* button;
        int page;
    } steps[] = {{p->cmdPrev, 1}, {p->cmdNext, 2}, {p->cmdNext, 3}, {p->cmdNext, 3},
                 {p->cmdTop, 1},  {p->cmdBottom, 3}, {p->cmdPrev, 2}};
    for (const auto& s : steps) {
        s.button->click();
        EXPECT_EQ(p->VP->PreviewPage(), s.page) << s.button->objectName().toStdString();
    }
    EXPECT_EQ(p->txtPage->text(), u"Tr: 2/3"_s);

    // After a redraw with one page, every button leaves the preview on page 1.
    drawSmallReport(1);
    for (QPushButton* b : {p->cmdTop, p->cmdPrev, p->cmdNext, p->cmdBottom}) {
        b->click();
        EXPECT_EQ(p->VP->PreviewPage(), 1);
    }
}

TEST_F(FrmPrintTest, BeforePrintAppliesThePageSetupAndLoadsTheDialogHidden)
{
    setSetting(u"LeftMargin"_s, u"3"_s);
    setSetting(u"Orientation"_s, u"2"_s);
    setSetting(u"PaperType"_s, u"11"_s);
    frmPrint* p = Forms::get<frmPrint>();
    ASSERT_EQ(Forms::find<frmOptPrint>(), nullptr);
    PageSetup.HeaderText = u"Đề thi"_s;

    VPDocument doc;
    // Applies the stored page set-up to the given document. When no dialog is loaded, it also
    // loads the dialog hidden, in the print window's mode.
    p->Before_Print(doc);

    frmOptPrint* dlg = Forms::find<frmOptPrint>();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(dlg->mode(), frmOptPrint::Mode::ForPrintWindow);
    EXPECT_EQ(doc.PaperSize(), 11);                      // from the dialog's paper list
    EXPECT_EQ(doc.Orientation(), int(vp::Landscape));
    // Margins are set in twips: 3 cm × 1440 / 2.54 ≈ 1700.8, and the stored 2 cm ≈ 1133.9.
    EXPECT_NEAR(doc.MarginLeft(), 3 * 1440 / 2.54, 0.5);
    EXPECT_NEAR(doc.MarginRight(), 2 * 1440 / 2.54, 0.5);
    EXPECT_EQ(doc.Header(), u"Đề thi"_s);               // PrintHeader row: True

    // The paper and the header choice come from the dialog's controls.
    dlg->cbPaper->setCurrentIndex(dlg->cbPaper->findData(8));
    dlg->chkTieude->setChecked(false);
    PageSetup.HeaderText = u"Khác"_s;
    // The second call takes paper 8 from the dialog's list. With the header box unchecked no
    // header is written, so the document keeps "Đề thi" rather than "Khác".
    p->Before_Print(doc);
    EXPECT_EQ(doc.PaperSize(), 8);
    EXPECT_EQ(doc.Header(), u"Đề thi"_s);
}

TEST_F(FrmPrintTest, BeforePrintPutsTheScopeButtonAwayOutsideTheStatisticsReports)
{
    CurrentReportCode = ReportCode::ClassResults;
    ReportScopeEnabled = true;
    frmPrint* p = Forms::get<frmPrint>();
    // For a statistics code with scope on, the flag, the scope button and the report's caption are
    // all left as they are.
    p->Before_Print(*p->VP);
    EXPECT_TRUE(ReportScopeEnabled);
    EXPECT_TRUE(p->button(u"PHAMVI"_s)->isVisible());
    EXPECT_EQ(p->windowTitle(), u"Ket qua thi cua tung lop"_s);

    CurrentReportCode = ReportCode::RoomLists;
    // Any other code clears the flag, hides the button and its separator, and restores the plain
    // caption.
    p->Before_Print(*p->VP);
    EXPECT_FALSE(ReportScopeEnabled);
    EXPECT_FALSE(p->button(u"PHAMVI"_s)->isVisible());
    EXPECT_FALSE(p->button(u"sepPHAMVI"_s)->isVisible());
    EXPECT_EQ(p->windowTitle(), u"Print"_s);
}

TEST_F(FrmPrintTest, ScopeButtonReopensTheChooserOnlyWhileScopeIsOn)
{
    int chooserShown = 0;
    reports::registerScopeChooser(ReportCode::ClassResults, [&] { ++chooserShown; });
    CurrentReportCode = ReportCode::ClassResults;
    ReportScopeEnabled = true;
    frmPrint* p = Forms::get<frmPrint>();
    p->ToolbarButtonClick(u"PHAMVI"_s);
    EXPECT_EQ(chooserShown, 1);

    ReportScopeEnabled = false;
    // With the flag off the button does nothing, so the count stays at 1.
    p->ToolbarButtonClick(u"PHAMVI"_s);
    EXPECT_EQ(chooserShown, 1);
}

TEST_F(FrmPrintTest, AnExportRequestServesTheNextDocumentOnly)
{
    frmPrint* p = Forms::get<frmPrint>();
    p->bIsExport = true;
    p->ExportFileName = tmp.file(u"a.rtf"_s);
    VPDocument doc;
    // The export request turns this one document into an RTF export to the chosen file, and the
    // request is cleared at once.
    p->Before_Print(doc);
    EXPECT_FALSE(p->bIsExport);
    EXPECT_EQ(doc.ExportFormat(), int(vp::ExportRtf));
    EXPECT_EQ(doc.ExportFile(), tmp.file(u"a.rtf"_s));

    VPDocument next;
    // A later document is neither exported nor given a file.
    p->Before_Print(next);
    EXPECT_EQ(next.ExportFormat(), int(vp::ExportNone));
    EXPECT_TRUE(next.ExportFile().isEmpty());
}

TEST_F(FrmPrintTest, ARegisteredOwnerDrawsAgainAndOtherCodesLeaveThePreviewEmpty)
{
    frmOwner* owner = registerOwner(ReportCode::RoomCandidateList, 2);
    CurrentReportCode = ReportCode::RoomCandidateList;
    drawSmallReport(1);
    frmPrint* p = Forms::get<frmPrint>();

    // Set_Info redraws through the routine registered for the current code, which draws 2 pages in
    // place of the 1 shown.
    p->Set_Info();
    EXPECT_EQ(owner->draws, 1);
    EXPECT_EQ(p->VP->PageCount(), 2);

    // A code without a routine: the document is discarded, nothing drawn.
    for (ReportCode code : {ReportCode::PageSetupAlone, ReportCode::NoReport, ReportCode::MarkEntryChoice}) {
        drawSmallReport(1);
        CurrentReportCode = code;
        // Codes with no routine discard the shown page and draw nothing.
        p->Set_Info();
        EXPECT_EQ(p->VP->PageCount(), 0) << int(code);
    }

    // The owner closed: its code draws nothing.
    CurrentReportCode = ReportCode::RoomCandidateList;
    Forms::unload(owner);
    drawSmallReport(1);
    // Once the owner is unloaded its routine no longer runs, so the preview is left empty.
    p->Set_Info();
    EXPECT_EQ(p->VP->PageCount(), 0);
}

TEST_F(FrmPrintTest, AcceptingThePageSetupDrawsTheReportAgainWithIt)
{
    frmOwner* owner = registerOwner(ReportCode::ExamDayRecords);
    CurrentReportCode = ReportCode::ExamDayRecords;
    drawSmallReport(1);
    frmPrint* p = Forms::get<frmPrint>();

    // Runs inside the dialog's modal loop. The Margin button opens the dialog on tab 0, and the
    // lambda changes the left margin and orientation, then accepts with the first button.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<frmOptPrint*>(QApplication::activeModalWidget());
        // An ASSERT inside the lambda only returns from the lambda; the checks after the click
        // would then fail.
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->SSTab1->currentIndex(), 0);
        dlg->txtMargin[0]->setText(u"4"_s);
        dlg->optOrient[1]->setChecked(true);
        dlg->cmdFun[0]->click();
    });
    p->ToolbarButtonClick(u"Margin"_s);

    // Acceptance stores the margin and draws the report once more: the page is landscape with a 4
    // cm margin, 4 × 1440 / 2.54 ≈ 2267.7 twips.
    EXPECT_EQ(owner->draws, 1);
    EXPECT_EQ(p->VP->PageCount(), 1);
    EXPECT_EQ(p->VP->page(1).orientation, int(vp::Landscape));
    EXPECT_NEAR(p->VP->page(1).marginLeft, 4 * 1440 / 2.54, 0.5);
    EXPECT_EQ(setting(u"LeftMargin"_s).toString(), u"4"_s);
    // The dialog is unloaded after acceptance, while the print window stays loaded.
    EXPECT_EQ(Forms::find<frmOptPrint>(), nullptr);
    EXPECT_TRUE(Forms::isLoaded(p));
}

TEST_F(FrmPrintTest, ExportWritesTheReportDrawnAgainIntoTheChosenFile)
{
    frmOwner* owner = registerOwner(ReportCode::SearchResult, 2);
    CurrentReportCode = ReportCode::SearchResult;
    CurrentExam.ExamName = u"Thi thu lop 12"_s;
    drawSmallReport(2);
    frmPrint* p = Forms::get<frmPrint>();
    const QString file = tmp.file(u"baocao.RTF"_s);

    dialogs::ScriptedDialogScope dlgs(testsupport::failOnUnexpected);
    dlgs->expectSave(file);
    // The export asks for a file, then redraws the report once under the export request, so the
    // file holds both pages.
    p->ToolbarButtonClick(u"Export"_s);

    const auto& request = dlgs->last().file;
    EXPECT_EQ(request.title, u"Save File Dialog"_s);
    EXPECT_EQ(request.defaultExtension, u"RTF"_s);
    EXPECT_EQ(request.initialDir, DataDir);
    ASSERT_EQ(request.filters.size(), 1);
    EXPECT_EQ(request.filters[0].description, u"Tệp (*.RTF)"_s);
    EXPECT_EQ(request.filters[0].patterns, u"*.RTF"_s);

    EXPECT_EQ(owner->draws, 1);
    EXPECT_FALSE(p->bIsExport);
    EXPECT_EQ(p->VP->PageCount(), 2);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    // The file starts with the RTF header and holds the text of both pages as well as the exam
    // name set above.
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("Bao cao thu trang 1"));
    EXPECT_TRUE(rtf.contains("Bao cao thu trang 2"));
    EXPECT_TRUE(rtf.contains("Thi thu lop 12"));
    EXPECT_TRUE(rtf.contains("2026-2027"));

    // The next report is not exported again.
    QFile::remove(file);
    // Set_Info draws again, but the earlier document used up the export request, so no file
    // appears.
    p->Set_Info();
    EXPECT_FALSE(QFile::exists(file));
}

// A printout saved over a link (to a file in a shared folder), exported or printed to PDF,
// is written into the linked file; the link stays a link and neither folder keeps a
// temporary file.
TEST_F(FrmPrintTest, APrintoutSavedOverALinkWritesTheLinkedFile)
{
    registerOwner(ReportCode::SearchResult, 2);
    CurrentReportCode = ReportCode::SearchResult;
    drawSmallReport(2);
    frmPrint* p = Forms::get<frmPrint>();
    // Each pass writes through a symbolic link in one folder that points to a file in another
    // folder. That target file holds old content.
    for (const bool exported : {true, false}) {
        SCOPED_TRACE(exported ? "exported" : "printed to PDF");
        testsupport::TempDir here;
        testsupport::TempDir shared;
        const QString name = exported ? u"baocao.rtf"_s : u"baocao.pdf"_s;
        const QString linked = shared.file(name);
        const QString file = here.file(name);
        {
            QFile old(linked);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        // QFile::link creates `file` as a link pointing to `linked`.
        ASSERT_TRUE(QFile::link(linked, file));
        if (exported) {
            dialogs::ScriptedDialogScope dlgs(testsupport::failOnUnexpected);
            dlgs->expectSave(file);
            p->ToolbarButtonClick(u"Export"_s);
        } else {
            // Printing to PDF: the PDF printer is chosen, and the print dialog is replaced by a
            // hook that sets the output file and accepts.
            p->VP->setCurrentPrinter(VP::PdfPrinterName());
            VP::setPrintDialogForTest([&file](QPrinter& printer) {
                printer.setOutputFileName(file);
                return true;
            });
            p->ToolbarButtonClick(u"Print"_s);
            // The hook is reset so that later cases get the real dialog.
            VP::setPrintDialogForTest({});
        }
        // The link must remain a link, while its target now holds the new RTF or PDF bytes.
        EXPECT_TRUE(QFileInfo(file).isSymLink());
        QFile f(linked);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        EXPECT_TRUE(bytes.startsWith(exported ? "{\\rtf1" : "%PDF")) << bytes.left(16).toStdString();
        // Each folder holds only its one entry. Hidden is listed so that a leftover hidden file
        // would also be counted.
        for (const QString& folder : {here.path(), shared.path()})
            EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{name});
    }
}

TEST_F(FrmPrintTest, ExportCancelledOrOfAnEmptyPreviewWritesNothing)
{
    registerOwner(ReportCode::ExamDayRecords);
    CurrentReportCode = ReportCode::ExamDayRecords;
    frmPrint* p = Forms::get<frmPrint>();
    const QString file = tmp.file(u"x.rtf"_s);
    dialogs::ScriptedDialogScope dlgs(testsupport::failOnUnexpected);

    drawSmallReport(1);
    // An empty save path stands for a cancelled dialog: no redraw happens and the export flag
    // stays clear.
    dlgs->expectSave(QString());   // cancelled
    p->Export2Word();
    EXPECT_FALSE(p->bIsExport);
    EXPECT_EQ(Forms::find<frmOwner>()->draws, 0);

    // KillDoc leaves the preview empty, so the chosen file is never written.
    p->VP->KillDoc();              // nothing shown
    dlgs->expectSave(file);
    p->Export2Word();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(p->bIsExport);
}

TEST_F(FrmPrintTest, AReportWithoutARoutineIsExportedAsItIsShown)
{
    // The blank status summary is drawn under code -1, which names no
    // routine: its export writes the document shown and keeps it.
    CurrentReportCode = ReportCode::BlankStatusSummary;
    drawSmallReport(1, u"Phieu tong hop trang"_s);
    frmPrint* p = Forms::get<frmPrint>();
    const QString file = tmp.file(u"tonghop.rtf"_s);
    dialogs::ScriptedDialogScope dlgs(testsupport::failOnUnexpected);
    dlgs->expectSave(file);
    p->Export2Word();

    // After the export, the shown document is kept rather than discarded or redrawn.
    EXPECT_EQ(p->VP->PageCount(), 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("Phieu tong hop trang"));
}

TEST_F(FrmPrintTest, AFileThatCannotBeWrittenIsReported)
{
    registerOwner(ReportCode::ExamDayRecords);
    CurrentReportCode = ReportCode::ExamDayRecords;
    drawSmallReport(1);
    frmPrint* p = Forms::get<frmPrint>();
    dialogs::ScriptedDialogScope dlgs(testsupport::failOnUnexpected);
    // The folder does not exist, so the file cannot be created and the export message is shown.
    // The flag is cleared either way.
    dlgs->expectSave(tmp.file(u"no/such/folder/x.rtf"_s));
    messages->expectMessage(u"Lỗi trong khi chuyển dữ liệu, có thể do tên tệp không hợp lệ!<bo Đồng ý><ie>"_s);
    p->Export2Word();
    EXPECT_FALSE(p->bIsExport);
}

TEST_F(FrmPrintTest, APrintoutsFileThatCannotBeWrittenWholeShowsItsFailureWithTheReason)
{
    // The print button with the PDF printer, its file chosen in the printer
    // dialog, and the export, each into a folder whose files cannot grow
    // beyond 256 bytes (a full disk) and over an old file there.
    const QString diskFull = vp::FileError{vp::FileError::Kind::CannotWrite, {}}.reason();
    // Only an object name is given; ErrorNumberFailure takes this widget as the owner of the
    // numbered error.
    QWidget owner;
    owner.setObjectName(u"frmOwner"_s);
    struct Case
    {
        const char* name;
        std::function<void()> failed; // the printout's failure message
        bool exported;
        QString shown; // a part of the message shown
    };
    // A printout's own message is followed by <br> and the reason. Numbered failures, and a
    // printout with an empty failure function, read "Lỗi số 61: " plus the reason. The export
    // keeps its own message, followed by the reason.
    const Case cases[] = {
        {"printed, a printout with a message of its own",
         printrun::MessageFailure(u"Lỗi trong Function <b>PrintFindResultHS<nb>!<bo Đồ&ng ý><ie>"_s), false,
         u"Lỗi trong Function <b>PrintFindResultHS<nb>!<bo Đồ&ng ý><ie><br>"_s + diskFull},
        {"printed, a printout with a numbered error", printrun::ErrorNumberFailure(&owner, u"PrintMain"_s), false,
         u"Lỗi số 61: "_s + diskFull},
        {"printed, a printout whose failure function is its own", [] {}, false, u"Lỗi số 61: "_s + diskFull},
        {"exported", printrun::MessageFailure(u"Lỗi khi in!"_s), true,
         u"Lỗi trong khi chuyển dữ liệu, có thể do tên tệp không hợp lệ!<bo Đồng ý><ie><br>"_s + diskFull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const QString file = dir.file(c.exported ? u"baocao.rtf"_s : u"Tessarin.pdf"_s);
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        // A printout of its own owner, drawn through the print run.
        reports::registerRedraw<frmOwner>(ReportCode::SearchResult, [&c](frmOwner&) {
            // The print run draws three pages, starting a new page before every page after the
            // first, and calls c.failed when the printout fails.
            printrun::Print({printrun::Readout::Spaced, c.failed}, [](frmPrint& p) {
                for (int i = 1; i <= 3; ++i) {
                    if (i > 1)
                        p.VP->NewPage();
                    p.VP->Paragraph(u"Danh sách học sinh tìm được, trang "_s + QString::number(i));
                }
            });
        });
        CurrentReportCode = ReportCode::SearchResult;
        // The owner is loaded so that the routine registered for it runs when the report is
        // redrawn.
        Forms::get<frmOwner>();
        // Draws the report through its routine, so the print window shows three pages before any
        // file is written.
        reports::redraw(ReportCode::SearchResult);
        frmPrint* p = Forms::get<frmPrint>();
        ASSERT_EQ(p->VP->PageCount(), 3);

        messages->expectMessage(c.shown);
        {
            // The size limit holds only inside this block, so the checks below can read the file
            // freely.
            testsupport::FileSizeLimit full(256);
            if (c.exported) {
                dialogs::ScriptedDialogScope dlgs(testsupport::failOnUnexpected);
                dlgs->expectSave(file);
                p->ToolbarButtonClick(u"Export"_s);
            } else {
                p->VP->setCurrentPrinter(VP::PdfPrinterName());
                VP::setPrintDialogForTest([&file](QPrinter& printer) {
                    printer.setOutputFileName(file);
                    return true;
                });
                p->ToolbarButtonClick(u"Print"_s);
                VP::setPrintDialogForTest({});
            }
        }
        EXPECT_EQ(messages->pendingExpectations(), 0);
        // The message carries the reason text, not the system's own name or wording for an
        // oversized file.
        EXPECT_FALSE(messages->last().text.contains(u"EFBIG"_s) || messages->last().text.contains(u"large"_s));
        // The old file stays as it was, and nothing else is left beside it.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(file).fileName()});
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), "the old file");
        // The preview still shows the printout.
        EXPECT_EQ(p->VP->PageCount(), 3);
        // Children are unloaded and deleted so that the next case loads a fresh owner and print
        // window.
        Forms::unloadChildForms();
        Forms::deleteUnloaded();
    }
}

// When only the folder's flush fails, after the new file took the old one's
// place, the printout's file is written: the print button with the PDF printer
// and the export each say that in one warning, never the printout's failure.
TEST_F(FrmPrintTest, AFolderThatCannotBeFlushedGivesOneWarning)
{
    // A flush failure at the place step, after the file was already placed. Its reason plus the
    // button markup forms the expected warning.
    files::FileError flush = files::FileError::fromErrno(EIO, files::FileError::Step::Place, {});
    flush.placed = true;
    const QString warning = flush.reason() + u"<bo Đồ&ng ý><ix>"_s;
    // Only flushes of a folder fail with EIO; flushing the file itself succeeds.
    files::setSyncFault([](const QString& flushed) { return QFileInfo(flushed).isDir() ? EIO : 0; });
    // Clears the fault at scope end, even if a fatal assertion returns early.
    const auto noFault = qScopeGuard([] { files::setSyncFault({}); });
    for (const bool exported : {false, true}) {
        SCOPED_TRACE(exported ? "exported" : "printed");
        testsupport::TempDir dir;
        const QString file = dir.file(exported ? u"baocao.rtf"_s : u"Tessarin.pdf"_s);
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("the old file");
        }
        bool failedShown = false;
        reports::registerRedraw<frmOwner>(ReportCode::SearchResult, [&failedShown](frmOwner&) {
            // failedShown records whether the printout's failure function was called.
            printrun::Print({printrun::Readout::Spaced, [&failedShown] { failedShown = true; }},
                            [](frmPrint& p) { p.VP->Paragraph(u"Danh sách học sinh tìm được"_s); });
        });
        CurrentReportCode = ReportCode::SearchResult;
        Forms::get<frmOwner>();
        reports::redraw(ReportCode::SearchResult);
        frmPrint* p = Forms::get<frmPrint>();
        const qsizetype shownBefore = messages->shown().size();
        messages->expectMessage(warning);
        if (exported) {
            dialogs::ScriptedDialogScope dlgs(testsupport::failOnUnexpected);
            dlgs->expectSave(file);
            p->ToolbarButtonClick(u"Export"_s);
        } else {
            p->VP->setCurrentPrinter(VP::PdfPrinterName());
            VP::setPrintDialogForTest([&file](QPrinter& printer) {
                printer.setOutputFileName(file);
                return true;
            });
            p->ToolbarButtonClick(u"Print"_s);
            VP::setPrintDialogForTest({});
        }
        EXPECT_EQ(messages->pendingExpectations(), 0);
        // Exactly one new message is shown, and it is the warning.
        EXPECT_EQ(messages->shown().size(), shownBefore + 1);
        EXPECT_EQ(messages->last().text, warning);
        EXPECT_FALSE(failedShown);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // Despite the warning, the file holds the new printout.
        EXPECT_TRUE(written.readAll().startsWith(exported ? "{\\rtf1" : "%PDF"));
        Forms::unloadChildForms();
        Forms::deleteUnloaded();
    }
}

TEST_F(FrmPrintTest, ClosingFollowsTheReportCode)
{
    // Alone closes only the print window. Reshow also runs the owner's reshow routine once.
    // AllClose unloads every child window.
    enum Outcome { Alone, Reshow, AllClose };
    using enum ReportCode;
    const struct
    {
        ReportCode code;
        Outcome outcome;
    } cases[] = {{PageSetupAlone, Alone},      {ExamDayRecords, Alone},
                 {GroupMarkSheet, Alone},      {RoomCandidateList, Alone},
                 {TrackingSheet, Alone},       {FilledStatusSummary, Alone},
                 {RoomMarkSheet, Alone},       {MarkSlips, Alone},
                 {RoomMarkSummary, Alone},     {OverallMarkSummary, Alone},
                 {SearchResult, Alone},        {GroupMarkSummary, Alone},
                 {ExamNotices, Reshow},        {CodeTable, Reshow},
                 {BagLockCodes, Reshow},       {BagList, Reshow},
                 {MarksByBag, Reshow},         {NoReport, AllClose},
                 {RoomLists, AllClose},        {StatusDetailSheets, AllClose},
                 {MarkEntryChoice, AllClose},  {SubjectQuality, AllClose},
                 {ClassPassQuality, AllClose}, {ClassAttendance, AllClose},
                 {ReportCode{777}, AllClose}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.code));
        // Registrations are cleared so that each case has only its own reshow routine. The last
        // case, ReportCode{777}, is expected to close all windows.
        reports::clearRegistrations();
        int reshown = 0;
        reports::registerReshowOnClose<frmOwner>(c.code, [&](frmOwner& o) {
            ++o.shown;
            ++reshown;
        });
        Forms::get<frmOwner>();
        Forms::get<frmOtherChild>();
        CurrentReportCode = c.code;
        // The scope flag is turned on so that the close can be seen to clear it under every code.
        ReportScopeEnabled = true;
        frmPrint* p = Forms::get<frmPrint>();

        Forms::unload(p);
        EXPECT_FALSE(ReportScopeEnabled);
        EXPECT_FALSE(Forms::isLoaded(p));
        // Both child windows survive unless the outcome is AllClose.
        EXPECT_EQ(Forms::find<frmOwner>() != nullptr, c.outcome != AllClose);
        EXPECT_EQ(Forms::find<frmOtherChild>() != nullptr, c.outcome != AllClose);
        EXPECT_EQ(reshown, c.outcome == Reshow ? 1 : 0);
        Forms::unloadChildForms();
        Forms::deleteUnloaded();
    }
}

TEST_F(FrmPrintTest, ClosingUnloadsTheStatisticsChoosersFirst)
{
    // The class chooser turns the code into 0 as it unloads, so a statistics
    // report closes every child window.
    reports::registerUnloadOnClose<frmChooser>();
    Forms::get<frmChooser>();
    Forms::get<frmOwner>();
    CurrentReportCode = ReportCode::ClassResults;
    frmPrint* p = Forms::get<frmPrint>();
    // ClassResults by itself does not close every window. The close first unloads the chooser,
    // whose close event turns the code into NoReport, and that code closes every child, the owner
    // included.
    Forms::unload(p);
    EXPECT_EQ(CurrentReportCode, ReportCode::NoReport);
    EXPECT_EQ(Forms::find<frmChooser>(), nullptr);
    EXPECT_EQ(Forms::find<frmOwner>(), nullptr);
}

TEST_F(FrmPrintTest, ExitUnderTheMarkSlipCodeShowsTheSelectionAgain)
{
    int afterExit = 0;
    // The after-exit routine runs only once the print window is gone.
    reports::registerAfterExit(ReportCode::MarkSlips, [&] {
        EXPECT_EQ(Forms::find<frmPrint>(), nullptr);   // the print window has gone first
        ++afterExit;
    });
    Forms::get<frmOwner>();
    CurrentReportCode = ReportCode::MarkSlips;
    frmPrint* p = Forms::get<frmPrint>();
    p->ToolbarButtonClick(u"Exit"_s);
    EXPECT_EQ(afterExit, 1);
    // Under the mark-slip code the owner stays loaded.
    EXPECT_NE(Forms::find<frmOwner>(), nullptr);

    CurrentReportCode = ReportCode::RoomMarkSummary;
    // Other codes have no after-exit routine, so the count stays at 1.
    Forms::get<frmPrint>()->ToolbarButtonClick(u"Exit"_s);
    EXPECT_EQ(afterExit, 1);
}

TEST_F(FrmPrintTest, ThePreviewShowsTheReportPage)
{
    CurrentExam.ExamName = u"Kiểm tra học kỳ I"_s;
    SchoolName = u"Trường THPT Lê Lợi"_s;
    ProvinceName = u"Hà Tĩnh"_s;
    drawSmallReport(2);
    frmPrint* p = Forms::get<frmPrint>();
    p->resize(900, 700);
    // Index 3 is 100%. processEvents lets the window lay out and paint before the grab.
    p->cbZoom->setCurrentIndex(3);   // 100%
    QApplication::processEvents();

    const QImage image = p->grab().toImage();
    // Setting the variable to a file path keeps the grabbed image for inspection.
    if (const QByteArray dir = qgetenv("TESSARIN_PREVIEW_PNG"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir));
    // The page is white with dark text on it, below the band of controls.
    const QRect page = p->VP->geometry();
    int dark = 0;
    int white = 0;
    // Every second pixel in both directions inside the control's rectangle is sampled. Lightness
    // below 80 counts as dark, and above 250 counts as white.
    for (int y = page.top(); y < page.bottom(); y += 2)
        for (int x = page.left(); x < page.right(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (c.lightness() < 80)
                ++dark;
            else if (c.lightness() > 250)
                ++white;
        }
    // At least 10000 white samples mean a page is painted, and more than 50 dark ones mean there
    // is text on it.
    EXPECT_GT(white, 10000);
    EXPECT_GT(dark, 50);
}
