#include "print/frmPrint.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/ToolbarPictures.h"
#include "data/SchoolData.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/forms/Forms.h"
#include "platform/print/VP.h"
#include "print/PageLayout.h"
#include "print/PageSetup.h"
#include "print/PrintRun.h"
#include "print/ReportHeading.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmOptPrint.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

QString statisticsCaption(ReportCode code)
{
    switch (code) {
    case ReportCode::SubjectQuality: return u"Bao cao chat luong diem tung mon"_s;
    case ReportCode::ClassResults: return u"Ket qua thi cua tung lop"_s;
    case ReportCode::ClassMarkList: return u"Danh sach diem thi theo lop"_s;
    case ReportCode::GradeResults: return u"Ket qua thi cua khoi lop"_s;
    case ReportCode::ClassResultQuality: return u"Chat luong ket qua thi cua cac lop"_s;
    case ReportCode::ClassPassQuality: return u"Chat luong ket qua do cua cac lop"_s;
    default: return QString();
    }
}

// A file of the print control that was not written, as an error with its
// reason for the failure messages: 61 when the file could not be written
// out whole, 75 when it could not be made or put in place.
db::DbException fileFailure(const vp::FileError& error, const QString& procedure)
{
    const qint32 number = error.kind == vp::FileError::Kind::CannotWrite ? 61 : 75;
    const db::Cause cause = error.kind == vp::FileError::Kind::CannotWrite ? db::Cause::DiskFull : db::Cause::Io;
    return db::DbException(number, error.detail, procedure, error.reason(), cause);
}

// A file written and put in place whose folder could not be flushed: no
// failure, one warning saying so.
void showPlaced(const vp::FileError& error)
{
    ShowMessage(ProductTitle(), error.reason() + u"<bo Đồ&ng ý><ix>"_s);
}

} // namespace

frmPrint::frmPrint()
{
    setupUi(this);
    // The page buttons and the read-out are as wide as their texts need.
    for (QPushButton* b : {cmdTop, cmdPrev, cmdNext, cmdBottom})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(u"WWW"_s) + 12);
    txtPage->setFixedWidth(txtPage->fontMetrics().horizontalAdvance(u"Tr : 000/000"_s) + 16);
    wireUi();
    loadWindow();
}

frmPrint::~frmPrint() = default;

void frmPrint::wireUi()
{
    // The scope button's separator is shown and hidden with it.
    m_scope = PHAMVI;
    const QList<QAction*> actions = Toolbar1->actions();
    m_scopeSeparator = actions.at(actions.indexOf(m_scope) + 1);
    m_scopeSeparator->setObjectName(u"sepPHAMVI"_s);
    m_scopeSeparator->setVisible(false);

    QStyle* st = style();
    const std::pair<QAction*, QStyle::StandardPixmap> icons[] = {
        {PHAMVI, QStyle::SP_FileDialogContentsView},
        {Margin, QStyle::SP_ToolBarHorizontalExtensionButton},
        {Hd, QStyle::SP_FileDialogDetailedView},
        {Sizes, QStyle::SP_FileIcon},
        {Export, QStyle::SP_ArrowRight},
    };
    for (const auto& [action, icon] : icons)
        action->setIcon(st->standardIcon(icon));
    Print->setIcon(DrawToolbarIcon(ToolbarPicture::Printer, palette()));
    for (QAction* a : actions) {
        if (a->isSeparator())
            continue;
        connect(a, &QAction::triggered, this, [this, key = a->objectName()] { ToolbarButtonClick(key); });
    }

    connect(cbZoom, &QComboBox::currentIndexChanged, this, [this] { cbZoom_Click(); });
    connect(VP, &::VP::zoomStep, this, [this] { VP_ZoomStep(); });
    connect(VP, &::VP::previewPageChanged, this, [this] { ShowPageReadout(); });
    connect(cmdTop, &QPushButton::clicked, this, [this] {
        if (VP->PageCount() > 0 && VP->PreviewPage() != 1)
            showPage(1);
    });
    connect(cmdPrev, &QPushButton::clicked, this, [this] {
        if (VP->PreviewPage() >= 2)
            showPage(VP->PreviewPage() - 1);
    });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        if (VP->PreviewPage() != VP->PageCount())
            showPage(VP->PreviewPage() + 1);
    });
    connect(cmdBottom, &QPushButton::clicked, this, [this] {
        if (VP->PreviewPage() != VP->PageCount())
            showPage(VP->PageCount());
    });
}

void frmPrint::loadWindow()
{
    // A failing step is passed over and the next one runs.
    IgnoreFailure([] { ReportLayoutPending = true; });
    IgnoreFailure([this] {
        QAction* exit = button(u"Exit"_s);
        exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
        if (CurrentReportCode == ReportCode::ExamDayRecords || CurrentReportCode == ReportCode::RoomCandidateList
            || CurrentReportCode == ReportCode::SearchResult)
            exit->setToolTip(u"Dong cua so Preview"_s);
    });
    IgnoreFailure([this] { SavedCaption = windowTitle(); });
    IgnoreFailure([this] {
        if (!ReportScopeEnabled)
            return;
        m_scope->setVisible(true);
        m_scopeSeparator->setVisible(true);
        if (const QString caption = statisticsCaption(CurrentReportCode); !caption.isEmpty())
            setWindowTitle(caption);
    });
    IgnoreFailure([this] {
        ZoomReady = false;
        bIsExport = false;
        cbZoom->clear();
        for (int i = 1; i <= 8; ++i)
            cbZoom->addItem(QString::number(i * 25) + u'%', i * 25);
    });
    IgnoreFailure([] { PageSetup.UnitMeasure = GetDefaultUnitMeasure(); });
    IgnoreFailure([] { PageSetup.PrintHeader = GetDefaultPrintHeader(); });
    IgnoreFailure([] { GetDefaultPaperSetup(); });
    IgnoreFailure([this] {
        // The control always has a printer (its own PDF printer stands in
        // when the system has none), so preview, redraw and export work on
        // any machine; the notice below is for a control without one.
        if (VP->CurrentPrinter().isEmpty()) {
            ShowMessage(ProductTitle(), u"Hệ thống chưa cài đặt máy in!<br>Có thể chức năng xem trước khi "
                                        "in/in chạy không đúng.<bo Đó&ng><ii>"_s);
            return;
        }
        if (PageSetup.PrintName.trimmed().isEmpty()) {
            const QString first = VP->PrinterName(0);
            if (!first.isEmpty()) {
                PageSetup.PrintName = first;
                VP->setCurrentPrinter(first);
            } else {
                PageSetup.PrintName = VP->CurrentPrinter();
            }
        } else {
            // The stored printer, when this machine has it.
            VP->setCurrentPrinter(PageSetup.PrintName);
        }
    });
    IgnoreFailure([this] {
        VP->setOrientation(PageSetup.Orientation == 2 ? vp::Landscape : vp::Portrait);
        VP->setPaperSize(PageSetup.PaperType);
    });
    IgnoreFailure([this] { GetDefaultMargins(*VP); });
    IgnoreFailure([this] {
        cbZoom->setCurrentIndex(2);
        VP->setZoom(75);
        ZoomReady = true;
    });
    IgnoreFailure([this] {
        // Shown now; it is painted once the report that loaded it has been
        // drawn and events run again.
        if (!reports::showAsChildWindow(this)) {
            resize(1000, 760);
            show();
        }
    });
}

QAction* frmPrint::button(const QString& key) const
{
    for (QAction* a : Toolbar1->actions())
        if (a->objectName() == key)
            return a;
    return nullptr;
}

void frmPrint::cbZoom_Click()
{
    if (!ZoomReady || cbZoom->currentIndex() < 0)
        return;
    VP->setZoom(cbZoom->currentData().toInt());
}

void frmPrint::VP_ZoomStep()
{
    const int i = cbZoom->currentIndex();
    if (i < 0 || i >= cbZoom->count() - 1)
        return;
    cbZoom->setCurrentIndex(i + 1);   // its own handler applies the zoom
}

void frmPrint::ShowPageReadout()
{
    txtPage->setText(printrun::PageReadoutText(printrun::Readout::Tight, VP->PreviewPage(), VP->PageCount()));
}

void frmPrint::showPage(int page)
{
    VP->setPreviewPage(page);
    ShowPageReadout();
}

void frmPrint::ToolbarButtonClick(const QString& key)
{
    if (key == u"Print"_s) {
        Print_Doc();
    } else if (key == u"Margin"_s) {
        openPageSetup(0);
    } else if (key == u"Hd"_s) {
        openPageSetup(1);
    } else if (key == u"Sizes"_s) {
        openPageSetup(2);
    } else if (key == u"Export"_s) {
        Export2Word();
    } else if (key == u"PHAMVI"_s) {
        if (ReportScopeEnabled && IsStatisticsReport(CurrentReportCode))
            reports::showScopeChooser(CurrentReportCode);
    } else if (key == u"Exit"_s) {
        Forms::unload(this);
        reports::runAfterExit(CurrentReportCode);
    }
}

void frmPrint::openPageSetup(int tab)
{
    // A dialog loaded hidden by Before_Print holds the page set-up as it was
    // then; a report's fixed layout may have changed it since. Load it again
    // so that it shows what the report is drawn with.
    if (frmOptPrint* hidden = Forms::find<frmOptPrint>(); hidden && !hidden->isVisible())
        Forms::unload(hidden);
    frmOptPrint* dlg = frmOptPrint::load(frmOptPrint::Mode::ForPrintWindow);
    if (!dlg->isLoad) {
        Forms::unload(dlg);
        return;
    }
    dlg->SSTab1->setCurrentIndex(tab);
    dlg->exec();
}

void frmPrint::Print_Doc()
{
    const bool printed = VP->PrintDoc(true);
    if (VP->LastFileError().placed()) {
        showPlaced(VP->LastFileError());
        return;
    }
    if (printed || !VP->LastFileError().failed())
        return; // printed, cancelled, or a printer that took nothing
    // A file that cannot be written whole is the printout's failure.
    try {
        throw fileFailure(VP->LastFileError(), u"Print_Doc"_s);
    } catch (...) {
        if (PrintoutFailed)
            PrintoutFailed();
        else
            ShowErrorNumber(CaptureError(), nullptr, QString());
    }
}

void frmPrint::Before_Print(VPDocument& control)
{
    IgnoreFailure([this] {
        if (IsStatisticsReport(CurrentReportCode))
            return;
        m_scope->setVisible(false);
        m_scopeSeparator->setVisible(false);
        ReportScopeEnabled = false;
        setWindowTitle(SavedCaption);
    });
    IgnoreFailure([this, &control] {
        if (!bIsExport)
            return;
        control.setExportFormat(vp::ExportRtf);
        control.setExportFile(ExportFileName);
        bIsExport = false;
    });
    frmOptPrint* dlg = nullptr;
    IgnoreFailure([&dlg] { dlg = frmOptPrint::load(frmOptPrint::Mode::ForPrintWindow); });
    int paper = 0;
    bool header = false;
    if (dlg) {
        if (dlg->cbPaper->currentIndex() >= 0)
            paper = dlg->cbPaper->currentData().toInt();
        header = dlg->chkTieude->isChecked();
    }
    IgnoreFailure([&] { ApplyPageSetup(control, paper, header); });
}

void frmPrint::PrintHeaderText()
{
    DrawStandardHeading(*VP);
}

void frmPrint::Set_Info()
{
    if (VP->PrinterCount() == 0) {
        ShowMessage(ProductTitle(), u"Bạn chưa cài đặt máy in, không thể tiếp tục được!<bo Đồng ý><ie>"_s);
        return;
    }
    VP->KillDoc();
    reports::redraw(CurrentReportCode);
}

void frmPrint::Export2Word()
{
    try {
        bIsExport = true;
        CommonDialogHelper dlg;
        dlg.SetDefaultExt(u"RTF"_s);
        dlg.SetOwner(Forms::mainWindow());
        dlg.SetFilter(u"Tệp (*.RTF)|*.RTF"_s);
        dlg.SetFilterIndex(1);
        dlg.SetTitle(u"Save File Dialog"_s);
        dlg.SetInitDir(DataDir);
        dlg.SetExtraOption(true);
        dlg.ShowSave();
        const QString name = dlg.FileName().trimmed();
        if (!name.isEmpty() && VP->PageCount() > 0) {
            ExportFileName = name;
            vp::FileError error;
            if (reports::canRedraw(CurrentReportCode)) {
                // The report is drawn again; Before_Print sends that document
                // to the file as well.
                Set_Info();
                if (!bIsExport)
                    error = VP->ExportFileError();
            } else {
                // No routine can draw this report again (a report drawn
                // without a code of its own): the document shown is written
                // as it is, and stays in the preview.
                VP->ExportRtf(name);
                error = VP->LastFileError();
            }
            if (error.placed())
                showPlaced(error);
            else if (error.failed())
                throw fileFailure(error, u"Export2Word"_s);
        }
        bIsExport = false;
    } catch (...) {
        bIsExport = false;
        // The reason beneath the message, as the printouts show their failures.
        ShowQueryError(u"Lỗi trong khi chuyển dữ liệu, có thể do tên tệp không hợp lệ!<bo Đồng ý><ie>"_s);
    }
}

void frmPrint::closeEvent(QCloseEvent* event)
{
    // Asked to close: the statistics choosers go first (unloading the class
    // chooser turns the report code into 0).
    IgnoreFailure([] { ReportScopeEnabled = false; });
    IgnoreFailure([] { reports::unloadRegisteredOnClose(); });
    // Then the report code as it now stands decides what else happens.
    const ReportCode code = CurrentReportCode;
    IgnoreFailure([code] {
        switch (reports::closingActionFor(code)) {
        case reports::ClosingAction::CloseAlone: break;
        case reports::ClosingAction::ShowOwnerAgain: reports::reshowOnClose(code); break;
        case reports::ClosingAction::CloseAllChildren: UnloadChildForms(); break;
        }
    });
    event->accept();
}
