#include "anonymise/AnonymiseWindows.h"

#include "anonymise/frmChonNMinTuibaithi.h"
#include "anonymise/frmKeyPhachCreation.h"
#include "anonymise/frmNhapPhachBT.h"
#include "anonymise/frmOpenKeyPhach.h"
#include "anonymise/frmTuibaithi.h"
#include "common/MainWindowCommands.h"
#include "print/ReportRegistry.h"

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

    // The bag printouts: the command has set the report code (32 the lock
    // codes, 33 the bag list). A dialog still loaded from an earlier run is
    // loaded afresh, so that its caption follows the code and its load checks
    // again whether the printout may be made. The print window draws the
    // printout again through the dialog and shows it again, modeless, when
    // it closes.
    MainWindowCommands::setOpener(u"frmChonNMinTuibaithi"_s, [](const OpenRequest& r) {
        if (frmChonNMinTuibaithi* earlier = Forms::find<frmChonNMinTuibaithi>())
            Forms::unload(earlier);
        mainwin::OpenWindow<frmChonNMinTuibaithi>(r, &frmChonNMinTuibaithi::isLoaded);
    });
    for (const ReportCode code : {ReportCode::BagLockCodes, ReportCode::BagList}) {
        reports::registerRedraw<frmChonNMinTuibaithi>(code, [](frmChonNMinTuibaithi& f) { f.PrintMain(); });
        reports::registerReshowOnClose<frmChonNMinTuibaithi>(code, [](frmChonNMinTuibaithi& f) {
            f.setModal(false);
            f.show();
        });
    }
}
