#include "anonymise/AnonymiseWindows.h"

#include "anonymise/frmKeyPhachCreation.h"
#include "anonymise/frmNhapPhachBT.h"
#include "anonymise/frmOpenKeyPhach.h"
#include "anonymise/frmTuibaithi.h"
#include "common/MainWindowCommands.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterAnonymiseWindows()
{
    // Each window of the folder is plugged in here under its class name.
    MainWindowCommands::setOpener(u"frmKeyPhachCreation"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmKeyPhachCreation>(r, &frmKeyPhachCreation::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmOpenKeyPhach"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmOpenKeyPhach>(r, &frmOpenKeyPhach::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmTuibaithi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmTuibaithi>(r, &frmTuibaithi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmNhapPhachBT"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmNhapPhachBT>(r, &frmNhapPhachBT::isLoaded);
    });
}
