#include "anonymise/AnonymiseWindows.h"

#include "anonymise/frmKeyPhachCreation.h"
#include "anonymise/frmOpenKeyPhach.h"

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
}
