/*
 * Registers an opener with MainWindowCommands for each of the folder's four windows, keyed by
 * class name. Each opener hands the request to mainwin::OpenWindow with the window type and the
 * member that serves as its loaded flag.
 */
#include "setup/SetupWindows.h"

#include "common/MainWindowCommands.h"
#include "setup/frmDSNhomThi.h"
#include "setup/frmNhomKhoi.h"
#include "setup/frmPhancongMonthi.h"
#include "setup/frmReg.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterSetupWindows()
{
    // Each window of the folder is plugged in here under its class name.
    MainWindowCommands::setOpener(u"frmDSNhomThi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmDSNhomThi>(r, &frmDSNhomThi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmPhancongMonthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmPhancongMonthi>(r, &frmPhancongMonthi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmReg"_s, [](const OpenRequest& r) {
        // frmReg and frmNhomKhoi use blLoaded as the flag, the other two isLoaded.
        mainwin::OpenWindow<frmReg>(r, &frmReg::blLoaded);
    });
    MainWindowCommands::setOpener(u"frmNhomKhoi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmNhomKhoi>(r, &frmNhomKhoi::blLoaded);
    });
}
