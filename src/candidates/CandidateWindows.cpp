#include "candidates/CandidateWindows.h"

#include "candidates/frmChonNhom.h"
#include "candidates/frmChonNhomthi.h"
#include "candidates/frmChonPhongthi.h"
#include "candidates/frmDanhSBD.h"
#include "candidates/frmDieuchinhDSHSthi.h"
#include "candidates/frmDieuchinhPhanPT.h"
#include "candidates/frmImHSExcel.h"
#include "candidates/frmNHDSHS.h"
#include "candidates/frmPhongthi.h"
#include "common/MainWindowCommands.h"
#include "print/ReportRegistry.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterCandidateWindows()
{
    // Each window of the folder is plugged in here under its class name.
    MainWindowCommands::setOpener(
        u"frmDanhSBD"_s, [](const OpenRequest& r) { mainwin::OpenWindow<frmDanhSBD>(r, &frmDanhSBD::blLoaded); });
    MainWindowCommands::setOpener(
        u"frmPhongthi"_s, [](const OpenRequest& r) { mainwin::OpenWindow<frmPhongthi>(r, &frmPhongthi::blLoaded); });
    MainWindowCommands::setOpener(
        u"frmChonNhom"_s, [](const OpenRequest& r) { mainwin::OpenWindow<frmChonNhom>(r, &frmChonNhom::blLoaded); });
    MainWindowCommands::setOpener(u"frmChonNhomthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonNhomthi>(r, &frmChonNhomthi::isLoaded);
    });
    // The chooser asks for the list again after each choice: an open list is
    // reloaded in place for the new group.
    MainWindowCommands::setOpener(u"frmDieuchinhDSHSthi"_s, [](const OpenRequest& r) {
        if (frmDieuchinhDSHSthi* open = Forms::find<frmDieuchinhDSHSthi>()) {
            open->ReloadForChosenGroup();
            return;
        }
        mainwin::OpenWindow<frmDieuchinhDSHSthi>(r, &frmDieuchinhDSHSthi::isLoaded);
    });
    // Both the list's toolbar and the main window's Ctrl+Y command show the
    // move dialog only when its load succeeded.
    MainWindowCommands::setOpener(u"frmChonPhongthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonPhongthi>(r, &frmChonPhongthi::isLoaded);
    });
    MainWindowCommands::setOpener(
        u"frmNHDSHS"_s, [](const OpenRequest& r) { mainwin::OpenWindow<frmNHDSHS>(r, &frmNHDSHS::blLoaded); });
    // The own list's spreadsheet import, shown only when a list window is
    // loaded for it to append to.
    MainWindowCommands::setOpener(
        u"frmImHSExcel"_s, [](const OpenRequest& r) { mainwin::OpenWindow<frmImHSExcel>(r, &frmImHSExcel::bIsLoad); });
    MainWindowCommands::setOpener(u"frmDieuchinhPhanPT"_s,
                                  [](const OpenRequest& r) { mainwin::OpenWindow<frmDieuchinhPhanPT>(r); });
    // The room printout of the per-room list, asked for by name from its
    // toolbar and drawn again by the print window; a list that has closed
    // meanwhile draws nothing.
    MainWindowCommands::setOpener(u"PrintDanhsachHSthi"_s, [](const OpenRequest&) {
        if (frmDieuchinhDSHSthi* list = Forms::find<frmDieuchinhDSHSthi>())
            list->PrintDanhsachHSthi();
    });
    reports::registerRedraw<frmDieuchinhDSHSthi>(ReportCode::RoomCandidateList,
                                                 [](frmDieuchinhDSHSthi& f) { f.PrintDanhsachHSthi(); });
    reports::registerRedraw<frmChonNhom>(ReportCode::RoomLists, [](frmChonNhom& f) { f.PrintDSPhongthi(); });
}
