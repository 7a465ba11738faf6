#include "candidates/CandidateWindows.h"

#include "candidates/frmDanhSBD.h"
#include "candidates/frmPhongthi.h"
#include "common/MainWindowCommands.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterCandidateWindows()
{
    // Each window of the folder is plugged in here under its class name.
    MainWindowCommands::setOpener(u"frmDanhSBD"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmDanhSBD>(r, &frmDanhSBD::blLoaded);
    });
    MainWindowCommands::setOpener(u"frmPhongthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmPhongthi>(r, &frmPhongthi::blLoaded);
    });
}
