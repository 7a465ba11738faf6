#pragma once
// The waiting window of the backup: one line that says the working exam is
// being backed up, shown modally while the copy runs. Its one-shot timer
// starts the copy once the window has been painted; when the copy has ended,
// well or not, the window unloads itself and the modal show returns. It has
// no close button and cannot be closed by the user meanwhile.
//
//   frmBackupWaiting* w = Forms::get<frmBackupWaiting>();
//   w->sBkFileName = archivePath;
//   w->exec();
//   const bool written = w->bBackupWritten;
#include <QDialog>
#include <QString>

class QLabel;
class QTimer;

class frmBackupWaiting : public QDialog
{
    Q_OBJECT

public:
    explicit frmBackupWaiting(QWidget* parent = nullptr);

    // The archive to write; set before the window is shown.
    QString sBkFileName;
    // After the window has gone: whether the archive was written and read back whole.
    bool bBackupWritten = false;

    QLabel* lblBackupWaiting = nullptr;
    QTimer* tmrTimer = nullptr;

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void tmrTimer_Timer();
    bool m_done = false;
};
