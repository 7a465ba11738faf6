#include "marks/MarksWindows.h"

#include "common/MainWindowCommands.h"
#include "marks/frmNhapDSBD.h"
#include "marks/frmTimkiemHStheoDiem.h"
#include "marks/frmTonghopDiemthi.h"
#include "platform/forms/Forms.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterMarksWindows()
{
    // Each window of the folder is plugged in here under its class name.
    MainWindowCommands::setOpener(u"frmTonghopDiemthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmTonghopDiemthi>(r, &frmTonghopDiemthi::isLoaded);
    });
    // The search by marks; its printout registers its redraw (report code
    // 24) when it prints.
    MainWindowCommands::setOpener(u"frmTimkiemHStheoDiem"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmTimkiemHStheoDiem>(r, &frmTimkiemHStheoDiem::isLoaded);
    });
    // Mark entry, reached by the group-and-subject chooser's "Chọn": loaded
    // and shown as a child window when it loaded, else unloaded; an open one
    // reloads in place for the new choice.
    MainWindowCommands::setOpener(u"frmNhapDSBD"_s, [](const OpenRequest& r) {
        if (frmNhapDSBD* open = Forms::find<frmNhapDSBD>()) {
            open->LoadData();
            return;
        }
        mainwin::OpenWindow<frmNhapDSBD>(r, &frmNhapDSBD::blLoaded);
    });
}
