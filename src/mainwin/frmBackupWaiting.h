#pragma once
// The waiting window of the backup: one line that says the working exam is
// being backed up. It is the progress window's waiting window while the copy
// runs (WriteArchiveWithWaitingWindow): shown modally and painted before the
// copy starts, hidden when it has ended. It has no close button, and neither
// Escape nor a close request ends it while it is shown.
//
// The window is laid out in frmBackupWaiting.ui.
#include "ui_frmBackupWaiting.h"

#include <QDialog>

class frmBackupWaiting : public QDialog, public Ui::frmBackupWaiting
{
    Q_OBJECT

public:
    explicit frmBackupWaiting(QWidget* parent = nullptr);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
