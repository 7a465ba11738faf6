#include "marks/MarksWindows.h"

#include "common/MainWindowCommands.h"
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
}
