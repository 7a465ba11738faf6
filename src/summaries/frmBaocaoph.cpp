/*
 * Binds the room mark summary to its chooser frmChonNhomph. The constructor gives SummaryWindow
 * this report's title, room scope, print kind and report code. currentChoice hands it the
 * chooser's confirmed group and room, and openChooser shows the chooser modally again.
 */
#include "summaries/frmBaocaoph.h"

#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"
#include "summaries/frmChonNhomph.h"

using namespace Qt::StringLiterals;

frmBaocaoph::frmBaocaoph(QWidget* parent)
    : SummaryWindow(parent,
                    {u"Báo cáo Tổng hợp điểm thi theo Phòng thi"_s, 10, marksummary::Scope::Room,
                     summaryprint::SummaryKind::Room, ReportCode::RoomMarkSummary})
{
    setupUi(this);
    setUp(controlsOf(*this), tbrPreview, tbrOption, tbrExit);
}

std::optional<SummaryWindow::Choice> frmBaocaoph::currentChoice() const
{
    const frmChonNhomph* chooser = Forms::find<frmChonNhomph>();
    // p_Phongthi starts at -1 and only Chọn sets it to a listed room, so a negative room means
    // nothing has been confirmed yet.
    if (!chooser || chooser->p_Phongthi < 0)
        return std::nullopt;
    return Choice{chooser->p_MaNhom, VietTextHelper::decode(chooser->p_TenNhom, DataCharset), chooser->p_Phongthi};
}

void frmBaocaoph::openChooser()
{
    // The chooser again, loaded first when it has been closed; its "Chọn"
    // reloads this window in place.
    IgnoreFailure([] {
        mainwin::OpenWindow<frmChonNhomph>(
            mainwin::OpenRequest{u"frmChonNhomph"_s, mainwin::ShowMode::Modal, Forms::mainWindow(), u"frmBaocaoph"_s},
            &frmChonNhomph::isLoaded);
    });
}
