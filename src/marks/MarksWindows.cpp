#include "marks/MarksWindows.h"

#include "common/MainWindowCommands.h"
#include "marks/frmTimkiemHStheoDiem.h"
#include "marks/frmTonghopDiemthi.h"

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
}
