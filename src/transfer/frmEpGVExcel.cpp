#include "transfer/frmEpGVExcel.h"

#include "candidates/frmNHDSHS.h"
#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/ProgressBar.h"
#include "common/SmallHelpers.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "transfer/CandidateListExport.h"

#include <cerrno>
#include <new>

using namespace Qt::StringLiterals;

namespace {

const QString NoPath = u"Bạn phải chọn đường dẫn lưu tệp dữ liệu Excel!<ix><bo Đồng ý>"_s;
const QString Overwrite = u"Tên tệp này đã tồn tại!<br>Bạn có muốn ghi đè không?<iq><by &Có><bn &Không>"_s;

} // namespace

frmEpGVExcel::frmEpGVExcel(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setupUi(this);
    m_barStart = {prgGV->minimum(), prgGV->maximum(), prgGV->value()};
    setFixedSize(size());
    connect(cmdOpen, &QPushButton::clicked, this, &frmEpGVExcel::cmdOpen_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmEpGVExcel::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmEpGVExcel::cmdCancel_Click);
    setWindowTitle(u"Chuyen danh sach hoc sinh ra Excel"_s);
    m_list = Forms::find<frmNHDSHS>();
    isLoaded = m_list && Forms::isLoaded(m_list);
}

grid::FlexGrid* frmEpGVExcel::GetExportedOpject() const
{
    return m_list ? m_list->vsfDSHS : nullptr;
}

void frmEpGVExcel::cmdOpen_Click()
{
    try {
        CommonDialogHelper dlg;
        dlg.SetTitle(u"Chon duong dan luu tep Excel"_s);
        dlg.SetFlags(-1);
        dlg.SetFilter(u"Tệp Excel(*.xls)|*.xls"_s);
        dlg.SetFilterIndex(1);
        dlg.SetOwner(this);
        dlg.SetExtraOption(true);
        dlg.ShowSave();
        targetPath = listexport::TargetPath(dlg.FileName());
        txtDD->setText(targetPath);
    } catch (...) {
        // a failed choice is given up silently
    }
}

void frmEpGVExcel::cmdOk_Click()
{
    if (txtDD->text().trimmed().isEmpty()) {
        ShowMessage(ProductTitle(), NoPath);
        return;
    }
    // The old file is not deleted here: the save puts the new one in its place
    // only once it is written whole.
    if (FileExists(targetPath) && ShowMessage(ProductTitle(), Overwrite) != msgbox::ResultYes)
        return;
    const QPointer<QWidget> focused = focusWidget();
    QString message;
    bool written = false;
    {
        const HourglassCursor busy;
        cmdOk->setEnabled(false);
        written = exportList(&message);
    }
    if (written) {
        if (!message.isEmpty())
            ShowMessage(ProductTitle(), message);
        accept();
        return;
    }
    // Not written (refused, failed or cancelled): the window goes back to what
    // it was before OK, then says why, and stays ready for another name.
    restoreAfterFailure(focused);
    if (!message.isEmpty()) {
        ShowMessage(ProductTitle(), message);
        restoreAfterFailure(focused);
    }
}

void frmEpGVExcel::restoreAfterFailure(QWidget* focused)
{
    prgGV->setRange(m_barStart.minimum, m_barStart.maximum);
    prgGV->setValue(m_barStart.value);
    cmdOk->setEnabled(true);
    // The progress window or the message may have taken the activation with
    // them: without a window manager to hand it back, no window would have it.
    if (isVisible())
        activateWindow();
    QWidget* target = focused && focused->window() == this && focused->isEnabled() ? focused : cmdOk;
    target->setFocus(Qt::OtherFocusReason);
}

bool frmEpGVExcel::exportList(QString* message)
{
    const grid::FlexGrid* g = GetExportedOpject();
    if (!g)
        return true; // the list is gone: nothing to write
    int entryRow = -1;
    if (g->Rows() > 0 && m_list->isNewEntryRow(g->Rows() - 1))
        entryRow = g->Rows() - 1;
    const listexport::ExportHeading heading{m_list->lblSchool->text(), m_list->lblNamhoc->text(),
                                            m_list->cboNhom->currentText(), m_list->lblToTal->text()};
    // Long work: the bar follows the cells copied, and the progress window
    // lets events run. A cancel writes nothing and keeps the window open.
    sheet::SheetWriteError error;
    try {
        ProgressOnBar onBar(*prgGV, windowTitle());
        ProgressRun run(QString(), std::max<qsizetype>(listexport::CellCount(*g, entryRow), 1));
        bool cancelled = false;
        // the window is modal: nothing changes the list while its cells are read
        const sheet::SheetWriter book
            = listexport::BuildExportSheet(heading, DataFont, *g, entryRow, [&](qsizetype done) {
                  if (!run.step(done))
                      cancelled = true;
              });
        if (cancelled)
            return false;
        error = book.save(targetPath);
    } catch (const std::bad_alloc&) {
        // the list could not be laid out for want of memory: refused like a full disk, the
        // old file kept (a save under way removes its own file)
        const files::FileError e = files::FileError::fromErrno(ENOMEM, files::FileError::Step::Write,
                                                                u"Out of memory"_s);
        error = {sheet::SheetWriteError::Kind::CannotWrite, e.detail, e};
    }
    // A new file in place whose folder could not be flushed is written: its
    // message says so, and the window closes as after any save.
    *message = error.message();
    return error.kind == sheet::SheetWriteError::Kind::None || error.file.placed;
}

void frmEpGVExcel::cmdCancel_Click()
{
    reject();
}

void frmEpGVExcel::done(int result)
{
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
