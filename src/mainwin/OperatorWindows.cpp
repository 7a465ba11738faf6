/*
 * Registers the operator administration, password change and exam-stage dialog with
 * MainWindowCommands under their window names. Each opener passes the request to
 * mainwin::OpenWindow, and the first and last also pass the window's load-flag member.
 */
#include "mainwin/OperatorWindows.h"

#include "common/MainWindowCommands.h"
#include "mainwin/frmChangePW.h"
#include "mainwin/frmExamTimer.h"
#include "mainwin/frmQTND.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterOperatorWindows()
{
    MainWindowCommands::setOpener(u"frmQTND"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmQTND>(r, &frmQTND::isLoaded);
    });
    // Shown with no load-flag test: the dialog always has something to offer.
    MainWindowCommands::setOpener(u"frmChangePW"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChangePW>(r);
    });
    MainWindowCommands::setOpener(u"frmExamTimer"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmExamTimer>(r, &frmExamTimer::blLoad);
    });
}
