#include "summaries/SummariesWindows.h"

#include "common/MainWindowCommands.h"
#include "platform/forms/Forms.h"
#include "print/ReportRegistry.h"
#include "summaries/frmBaocaoTH.h"
#include "summaries/frmChonphieudiem.h"
#include "summaries/frmPreView.h"
#include "summaries/frmBaocaonhom.h"
#include "summaries/frmBaocaoph.h"
#include "summaries/frmChonNhomph.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterSummariesWindows()
{
    // Each window of the folder is plugged in here under its class name.

    // The overall summary, asked for by the group chooser's OK (report codes
    // 24 and 23): an open summary is reloaded in place for the new choice.
    MainWindowCommands::setOpener(u"frmBaocaoTH"_s, [](const OpenRequest& r) {
        if (frmBaocaoTH* open = Forms::find<frmBaocaoTH>()) {
            open->Load_Data();
            return;
        }
        mainwin::OpenWindow<frmBaocaoTH>(r, &frmBaocaoTH::isLoaded);
    });
    reports::registerRedraw<frmBaocaoTH>(ReportCode::OverallMarkSummary, [](frmBaocaoTH& f) { f.PrintSummary(); });

    // The group mark-sheet preview, asked for by the group chooser's OK under
    // report code 6: an open preview makes way for the one of the new choice.
    // The print window draws the sheet again only while a preview is open.
    MainWindowCommands::setOpener(u"frmPreView"_s, [](const OpenRequest& r) {
        if (frmPreView* open = Forms::find<frmPreView>())
            Forms::unload(open);
        mainwin::OpenWindow<frmPreView>(r, &frmPreView::blLoaded);
    });
    reports::registerRedraw<frmPreView>(ReportCode::GroupMarkSheet, [](frmPreView& f) { f.PrintDiemPhong(); });

    // The mark slips: the print window draws them again from the hidden
    // dialog while it is loaded, and its Exit button shows the dialog again.
    MainWindowCommands::setOpener(u"frmChonphieudiem"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonphieudiem>(r, &frmChonphieudiem::isLoaded);
    });
    reports::registerRedraw<frmChonphieudiem>(ReportCode::MarkSlips, [](frmChonphieudiem& f) { f.PrintPhieudiem(); });
    reports::registerAfterExit(ReportCode::MarkSlips, [] {
        if (frmChonphieudiem* f = Forms::find<frmChonphieudiem>()) {
            f->setModal(true);
            f->show();
        }
    });

    MainWindowCommands::setOpener(u"frmChonNhomph"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonNhomph>(r, &frmChonNhomph::isLoaded);
    });
    // Asked for by the reports' group chooser under report code 100: an open
    // summary is reloaded in place for the chosen group.
    MainWindowCommands::setOpener(u"frmBaocaonhom"_s, [](const OpenRequest& r) {
        if (frmBaocaonhom* open = Forms::find<frmBaocaonhom>()) {
            open->Load_Data();
            return;
        }
        mainwin::OpenWindow<frmBaocaonhom, bool>(r, &frmBaocaonhom::isLoaded);
    });
    // The print window draws a summary again only while its window is open.
    reports::registerRedraw<frmBaocaoph>(ReportCode::RoomMarkSummary, [](frmBaocaoph& f) { f.PrintDiemPhong(); });
    reports::registerRedraw<frmBaocaonhom>(ReportCode::GroupMarkSummary, [](frmBaocaonhom& f) { f.PrintDiemPhong(); });
}
