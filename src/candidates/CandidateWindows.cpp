#include "candidates/CandidateWindows.h"

#include "candidates/frmChonNhom.h"
#include "candidates/frmChonNhomthi.h"
#include "candidates/frmDanhSBD.h"
#include "candidates/frmDieuchinhPhanPT.h"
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
    MainWindowCommands::setOpener(u"frmDanhSBD"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmDanhSBD>(r, &frmDanhSBD::blLoaded);
    });
    MainWindowCommands::setOpener(u"frmPhongthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmPhongthi>(r, &frmPhongthi::blLoaded);
    });
    MainWindowCommands::setOpener(u"frmChonNhom"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonNhom>(r, &frmChonNhom::blLoaded);
    });
    MainWindowCommands::setOpener(u"frmChonNhomthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonNhomthi>(r, &frmChonNhomthi::isLoaded);
    });
    MainWindowCommands::setOpener(
        u"frmNHDSHS"_s, [](const OpenRequest& r) { mainwin::OpenWindow<frmNHDSHS>(r, &frmNHDSHS::blLoaded); });
    MainWindowCommands::setOpener(u"frmDieuchinhPhanPT"_s,
                                  [](const OpenRequest& r) { mainwin::OpenWindow<frmDieuchinhPhanPT>(r); });
    reports::registerRedraw<frmChonNhom>(ReportCode::RoomLists, [](frmChonNhom& f) { f.PrintDSPhongthi(); });
}
