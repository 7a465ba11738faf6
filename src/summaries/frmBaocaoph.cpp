#include "summaries/frmBaocaoph.h"

#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportState.h"
#include "summaries/frmChonNhomph.h"

#include <QStyle>

using namespace Qt::StringLiterals;

frmBaocaoph::frmBaocaoph(QWidget* parent)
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
    summaryview::DressWindow(this, controls(), u"Báo cáo Tổng hợp điểm thi theo Phòng thi"_s, 10);
    Load_Data();
}

summaryview::SummaryControls frmBaocaoph::controls() const
{
    return {lblTenTruong, lblNamHoc, lblKythi, lblBaocao, lblPhongthi, lblNhom, lblSohs, lblSoths, VSFBangdiem};
}

bool frmBaocaoph::Load_Data()
{
    const HourglassCursor busy;
    const frmChonNhomph* chooser = Forms::find<frmChonNhomph>();
    if (!chooser || chooser->p_Phongthi < 0) {
        summaryview::ShowFigures(controls(), {});
        isLoaded = false;
        return false;
    }
    const QString groupCode = chooser->p_MaNhom;
    const QString groupName = VietTextHelper::decode(chooser->p_TenNhom, DataCharset);
    const qint64 room = chooser->p_Phongthi;
    // The flag follows every load, a reload in place included.
    isLoaded = summaryview::LoadAndShow(controls(), marksummary::Scope::Room, groupCode, groupName, room);
    return isLoaded;
}

bool frmBaocaoph::PrintDiemPhong()
{
    return summaryprint::PrintMarkSummary(
        [this] { return summaryview::ReadForPrint(controls(), summaryprint::SummaryKind::Room); });
}

void frmBaocaoph::Toolbar1_ButtonClick(const QString& key)
{
    if (key == u"Preview"_s) {
        CurrentReportCode = ReportCode::RoomMarkSummary;
        PrintDiemPhong();
    } else if (key == u"Option"_s) {
        // The chooser again, loaded first when it has been closed; its "Chọn"
        // reloads this window in place.
        IgnoreFailure([] {
            mainwin::OpenWindow<frmChonNhomph>(mainwin::OpenRequest{u"frmChonNhomph"_s, mainwin::ShowMode::Modal,
                                                                    Forms::mainWindow(), u"frmBaocaoph"_s},
                                               &frmChonNhomph::isLoaded);
        });
    } else if (key == u"Exit"_s) {
        Forms::unload(this);
    }
}

void frmBaocaoph::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    summaryview::ShowMaximisedWithoutButtons(this);
}
