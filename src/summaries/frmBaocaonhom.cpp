#include "summaries/frmBaocaonhom.h"

#include "candidates/frmChonNhom.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportState.h"

#include <QStyle>

using namespace Qt::StringLiterals;

frmBaocaonhom::frmBaocaonhom(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);
    lblSoths = {lblSoths_0, lblSoths_1, lblSoths_2, lblSoths_3, lblSoths_4, lblSoths_5};
    SetUpToolbarButtons(this,
                        {
                            {tbrPreview, ToolbarPicture::Printer},
                            {tbrOption, QStyle::SP_FileDialogContentsView},
                            {tbrExit, QStyle::SP_DialogCloseButton},
                        },
                        [this](const QString& key) { Toolbar1_ButtonClick(key); });

    const HourglassCursor busy;
    isLoaded = false;
    summaryview::DressWindow(this, controls(), u"Báo cáo Tổng hợp điểm theo Nhóm thi"_s, 12);
    Load_Data();
}

summaryview::SummaryControls frmBaocaonhom::controls() const
{
    return {lblTenTruong, lblNamHoc, lblKythi, lblBaocao, lblPhongthi, lblNhom, lblSohs, lblSoths, VSFBangdiem};
}

bool frmBaocaonhom::Load_Data()
{
    const HourglassCursor busy;
    // The group confirmed in the chooser: its code on the current record of
    // the chooser's groups, its name as the list shows it.
    QString groupCode, groupName;
    try {
        const frmChonNhom* chooser = Forms::find<frmChonNhom>();
        if (!chooser || !chooser->rsDSNhom || !chooser->rsDSNhom->isOpen() || chooser->rsDSNhom->eof()
            || chooser->rsDSNhom->bof()) {
            summaryview::ShowFigures(controls(), {});
            return false;
        }
        groupCode = chooser->rsDSNhom->value(u"MaNhom"_s).toString();
        groupName = chooser->cboDSNhom->currentText();
    } catch (...) {
        const ErrorInfo e = CaptureError();
        ShowMessage(ProductTitle(),
                    QString::number(e.number) + msgbox::escapeMarkup(e.description) + u"<bo Đóng><ie>"_s);
        isLoaded = false;
        return false;
    }
    // The flag follows every load, a reload in place included.
    isLoaded = summaryview::LoadAndShow(controls(), marksummary::Scope::Group, groupCode, groupName, -1);
    return isLoaded;
}

bool frmBaocaonhom::PrintDiemPhong()
{
    return summaryprint::PrintMarkSummary(
        [this] { return summaryview::ReadForPrint(controls(), summaryprint::SummaryKind::Group); });
}

void frmBaocaonhom::Toolbar1_ButtonClick(const QString& key)
{
    if (key == u"Preview"_s) {
        CurrentReportCode = ReportCode::GroupMarkSummary;
        PrintDiemPhong();
    } else if (key == u"Option"_s) {
        // The group chooser again; its OK reloads this window under code 100.
        CurrentReportCode = ReportCode::GroupMarkSummary;
        mainwin::MainWindowCommands::open(
            mainwin::OpenRequest{u"frmChonNhom"_s, mainwin::ShowMode::Modal, Forms::mainWindow(), u"frmBaocaonhom"_s});
    } else if (key == u"Exit"_s) {
        Forms::unload(this);
    }
}

void frmBaocaonhom::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    summaryview::ShowMaximisedWithoutButtons(this);
}
