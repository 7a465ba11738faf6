#include "examday/ExamDayWindows.h"

#include "common/MainWindowCommands.h"
#include "examday/ExamDayRecordsPrint.h"
#include "examday/StatusDetailSheets.h"
#include "examday/frmInMauPhieuBaoThi.h"
#include "examday/frmInmauTheoDoiThi.h"
#include "examday/frmNhomMonthi.h"
#include "print/ReportRegistry.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterExamDayWindows()
{
    // Each window of the folder is plugged in here under its class name.

    // The exam forms: the command has set the report code (8, -1, 10, 11)
    // the dialog's caption and printout follow. The print window draws the
    // forms again after a change of page set-up while the dialog is loaded;
    // the blank summary is not drawn again.
    MainWindowCommands::setOpener(u"frmInmauTheoDoiThi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmInmauTheoDoiThi>(r, &frmInmauTheoDoiThi::blLoad);
    });
    for (const ReportCode code :
         {ReportCode::TrackingSheet, ReportCode::FilledStatusSummary, ReportCode::RoomMarkSheet})
        reports::registerRedraw<frmInmauTheoDoiThi>(code, [](frmInmauTheoDoiThi& f) { f.PrintMain(); });

    // The print window draws the records of a room and the status detail
    // sheets again from the window that printed them, while it is loaded.
    examdayprint::RegisterExamDayRecordsRedraw();
    RegisterStatusSheetRedraws();

    // The exam notices: the print window draws them again through the dialog
    // and shows it again, modeless, when it closes.
    MainWindowCommands::setOpener(u"frmInMauPhieuBaoThi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmInMauPhieuBaoThi>(r, &frmInMauPhieuBaoThi::blLoad);
    });
    reports::registerRedraw<frmInMauPhieuBaoThi>(ReportCode::ExamNotices,
                                                 [](frmInMauPhieuBaoThi& f) { f.PrintMain(); });
    reports::registerReshowOnClose<frmInMauPhieuBaoThi>(ReportCode::ExamNotices, [](frmInMauPhieuBaoThi& f) {
        f.setModal(false);
        f.show();
    });

    // The group-and-subject chooser serves the exam-day records and mark
    // entry; the command that asked names the purpose, set after the load.
    MainWindowCommands::setOpener(u"frmNhomMonthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmNhomMonthi>(r, &frmNhomMonthi::isLoaded, [&r](frmNhomMonthi*) {
            NhomMonthiPurpose = r.command == u"mn3Nhapdiem"_s ? 3 : 1;
        });
    });
}
