#include "statistics/StatisticsWindows.h"

#include "common/MainWindowCommands.h"
#include "print/ReportRegistry.h"
#include "statistics/ClassAttendanceReport.h"
#include "statistics/ClassMarkListReport.h"
#include "statistics/ClassResultReport.h"
#include "statistics/GradeClassReports.h"
#include "statistics/GradeResultReport.h"
#include "statistics/SubjectQualityReport.h"
#include "statistics/frmChonKhoithi.h"
#include "statistics/frmChonLopthi.h"
#include "statistics/frmChonMonthi.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterStatisticsWindows()
{
    // Each window of the folder is plugged in here under its class name.

    // The three choosers of the statistics reports. The commands name the
    // report the chooser serves; the attendance command leaves the class
    // chooser's kind as the last class command set it.
    MainWindowCommands::setOpener(u"frmChonMonthi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonMonthi>(r, &frmChonMonthi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmChonLopthi"_s, [](const OpenRequest& r) {
        if (r.command == u"mnuKetquaThiOfLop"_s)
            frmChonLopthi::p_ReportInfor = 1;
        else if (r.command == u"mnuDSDiemthiOfLop"_s)
            frmChonLopthi::p_ReportInfor = 2;
        mainwin::OpenWindow<frmChonLopthi>(r, &frmChonLopthi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmChonKhoithi"_s, [](const OpenRequest& r) {
        if (r.command == u"mnuKetquaThiOfKhoi"_s)
            frmChonKhoithi::p_ReportType = 3;
        else if (r.command == u"mnuCluongKQthiCaclop"_s)
            frmChonKhoithi::p_ReportType = 4;
        else if (r.command == u"mnuCluongKQdoCaclop"_s)
            frmChonKhoithi::p_ReportType = 5;
        mainwin::OpenWindow<frmChonKhoithi>(r, &frmChonKhoithi::isLoaded);
    });
    // The mark-quality report by subject, drawn from its chooser's choice on
    // OK and again by the print window.
    reports::registerRedraw<frmChonMonthi>(ReportCode::SubjectQuality,
                                           [](frmChonMonthi& f) { statistics::PrintBcaoCluongDiemMon(f.choice()); });
    // The print window's scope button shows the loaded chooser again with its
    // last choice, for the report in force.
    reports::registerScopeChooser(ReportCode::SubjectQuality, [] {
        if (frmChonMonthi* w = Forms::find<frmChonMonthi>())
            w->ShowAgain();
    });
    for (const ReportCode code : {ReportCode::ClassResults, ReportCode::ClassMarkList})
        reports::registerScopeChooser(code, [code] {
            if (frmChonLopthi* w = Forms::find<frmChonLopthi>()) {
                frmChonLopthi::p_ReportInfor = statistics::ClassKindFor(code);
                w->ShowAgain();
            }
        });
    for (const ReportCode code :
         {ReportCode::GradeResults, ReportCode::ClassResultQuality, ReportCode::ClassPassQuality})
        reports::registerScopeChooser(code, [code] {
            if (frmChonKhoithi* w = Forms::find<frmChonKhoithi>()) {
                frmChonKhoithi::p_ReportType = statistics::GradeTypeFor(code);
                w->ShowAgain();
            }
        });
    // The class reports, drawn from the class chooser's last choice.
    reports::registerRedraw<frmChonLopthi>(
        ReportCode::ClassResults, [](frmChonLopthi& f) { statistics::PrintKetquaThiOfLop(f.choice().className); });
    reports::registerRedraw<frmChonLopthi>(ReportCode::ClassAttendance,
                                           [](frmChonLopthi& f) { statistics::TinhtrangthiLop(f.choice().className); });
    // The mark list of a class and the exam results of a grade, drawn from
    // their chooser's kept choice.
    reports::registerRedraw<frmChonLopthi>(ReportCode::ClassMarkList, [](frmChonLopthi& f) {
        statistics::PrintDSDiemthiOfLop(f.choice().className);
    });
    reports::registerRedraw<frmChonKhoithi>(ReportCode::GradeResults, [](frmChonKhoithi& f) {
        statistics::PrintKetquaThiOfKhoi(f.choice().grade.code, f.choice().grade.name);
    });
    // The reports of the classes of a grade, drawn from the grade chooser's
    // choice on OK and again by the print window.
    reports::registerRedraw<frmChonKhoithi>(ReportCode::ClassResultQuality,
                                            [](frmChonKhoithi& f) { statistics::PrintClassPassRates(f.choice()); });
    reports::registerRedraw<frmChonKhoithi>(ReportCode::ClassPassQuality,
                                            [](frmChonKhoithi& f) { statistics::PrintClassCategories(f.choice()); });
    // Closing the print window unloads the choosers first.
    reports::registerUnloadOnClose<frmChonMonthi>();
    reports::registerUnloadOnClose<frmChonLopthi>();
    reports::registerUnloadOnClose<frmChonKhoithi>();
}
