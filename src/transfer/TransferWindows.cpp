#include "transfer/TransferWindows.h"

#include "common/MainWindowCommands.h"
#include "transfer/frmExportDaunam.h"
#include "transfer/frmEpGVExcel.h"
#include "transfer/frmExportSoDiem.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterTransferWindows()
{
    // Each window of the folder is plugged in here under its class name.
    MainWindowCommands::setOpener(u"frmExportSoDiem"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmExportSoDiem>(r, &frmExportSoDiem::blLoad);
    });
    // The start-of-year transfer; the main window has checked that the open
    // exam is one of entered candidates.
    MainWindowCommands::setOpener(u"frmExportDaunam"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmExportDaunam>(r, &frmExportDaunam::blLoaded);
    });
    MainWindowCommands::setOpener(
        u"frmEpGVExcel"_s, [](const OpenRequest& r) { mainwin::OpenWindow<frmEpGVExcel>(r, &frmEpGVExcel::isLoaded); });
}
