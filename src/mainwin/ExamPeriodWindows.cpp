#include "mainwin/ExamPeriodWindows.h"

#include "common/ProgressWindow.h"
#include "data/SchoolData.h"
#include "mainwin/ExamPeriods.h"
#include "common/MainWindowCommands.h"
#include "mainwin/frmBackupWaiting.h"
#include "mainwin/frmChonKythi.h"
#include "mainwin/frmDSKythi.h"
#include "mainwin/frmSeas.h"
#include "mainwin/frmTTKythiHienthoi.h"
#include "platform/forms/Forms.h"

#include <QAction>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

bool WriteArchiveWithWaitingWindow(const QString& archivePath)
{
    frmBackupWaiting* waiting = Forms::get<frmBackupWaiting>();
    if (QWidget* owner = Forms::mainWindow(); owner && !waiting->parentWidget())
        waiting->setParent(owner, waiting->windowFlags());
    bool written = false;
    {
        // The copy's progress shows the waiting window, the whole time from
        // the copy to its read-back and any message about them.
        ProgressWindow progress;
        progress.setWaitingWindow(waiting);
        ProgressScope installed(progress);
        written = BackupAndVerify(YearConnection, archivePath);
    }
    Forms::unload(waiting);
    return written;
}

void RegisterExamPeriodWindows()
{
    MainWindowCommands::setOpener(u"frmDSKythi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmDSKythi>(r, &frmDSKythi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmChonKythi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmChonKythi>(r, &frmChonKythi::isLoaded);
    });
    MainWindowCommands::setOpener(u"frmTTKythiHienthoi"_s, [](const OpenRequest& r) {
        mainwin::OpenWindow<frmTTKythiHienthoi>(r, &frmTTKythiHienthoi::isLoaded);
    });
    MainWindowCommands::setOpener(u"mnuMoCSDLtruong"_s, [](const OpenRequest& r) { OpenOtherSchoolData(r.frame); });
    MainWindowCommands::setOpener(u"mnuBackupDulieu"_s,
                                  [](const OpenRequest&) { RunBackupCommand(WriteArchiveWithWaitingWindow); });
    MainWindowCommands::setOpener(u"mnuKhoasoKythi"_s, [](const OpenRequest&) {
        if (RunLockCommand(WriteArchiveWithWaitingWindow) != LockOutcome::Locked)
            return;
        // The operators went with the exam: nobody can log in until an exam
        // is created or opened (the next refresh of the menus switches the
        // login on again).
        if (frmSeas* main = frmSeas::instance()) {
            if (main->mnuTruynhapHethong)
                main->mnuTruynhapHethong->setEnabled(false);
            if (QAction* login = main->Button(u"Login"_s))
                login->setEnabled(false);
        }
    });
}
