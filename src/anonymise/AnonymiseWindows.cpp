#include "anonymise/AnonymiseWindows.h"

#include "anonymise/BagPageDialog.h"
#include "anonymise/frmChonNMinTuibaithi.h"
#include "anonymise/frmDSTuibt.h"
#include "anonymise/frmChonNhomInPhach.h"
#include "anonymise/frmIndiemTuibaithi.h"
#include "anonymise/frmKeyPhachCreation.h"
#include "anonymise/frmNhapPhachBT.h"
#include "anonymise/frmOpenKeyPhach.h"
#include "anonymise/frmTuibaithi.h"
#include "common/MainWindowCommands.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"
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
    // The code table and the marks by bag: the command has set the report
    // code; the dialog is shown only when its load got as far as a subject.
    // While it is loaded the print window draws its printout again through
    // it, and shows it again, modeless, when it closes.
    MainWindowCommands::setOpener(u"frmChonNhomInPhach"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonNhomInPhach, bool>(r, &frmChonNhomInPhach::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmIndiemTuibaithi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmIndiemTuibaithi, bool>(r, &frmIndiemTuibaithi::isLoaded);
    });
    reports::registerRedraw<frmChonNhomInPhach>(ReportCode::CodeTable, [](frmChonNhomInPhach& f) { f.PrintMain(); });
    reports::registerRedraw<frmIndiemTuibaithi>(ReportCode::MarksByBag, [](frmIndiemTuibaithi& f) { f.PrintMain(); });
    const auto reshow = [](BagPageDialog& f) {
        f.setModal(false);
        f.show();
    };
    reports::registerReshowOnClose<frmChonNhomInPhach>(ReportCode::CodeTable, reshow);
    // Their "some bags" choice is made in the bag selection list, offered
    // the bags that have papers to print.
    SetBagSelectionList({.open =
                             [](BagPageDialog& d) {
                                 const QString offered = d.offeredBags().positions;
                                 std::vector<frmDSTuibt::Row> rows;
                                 for (qsizetype i = 0; i < d.bags.size(); ++i)
                                     rows.push_back({VietTextHelper::decode(d.bags[i].code.toString(), DataCharset),
                                                     i < offered.size() && offered[i] == u'1'});
                                 frmDSTuibt* list = Forms::get<frmDSTuibt>();
                                 if (list->fill(d.groupCode, d.subjectCode, rows, {&d.strVitri, &d.strTuibt, &d.nTuibt}))
                                     list->exec();
                                 Forms::unload(list);
                             },
                         .filledGroup = [] { return frmDSTuibt::strManhom; },
                         .filledSubject = [] { return frmDSTuibt::strMamon; }});
    reports::registerReshowOnClose<frmIndiemTuibaithi>(ReportCode::MarksByBag, reshow);
}
