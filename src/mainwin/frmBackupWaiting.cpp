#include "mainwin/frmBackupWaiting.h"

#include "platform/forms/Forms.h"

#include <QCloseEvent>

frmBackupWaiting::frmBackupWaiting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setupUi(this);
    // A .ui font has whole points only.
    QFont font = lblBackupWaiting->font();
    font.setPointSizeF(9.75);
    lblBackupWaiting->setFont(font);
}

void frmBackupWaiting::reject()
{
    // Escape does not stop the copy.
}

void frmBackupWaiting::closeEvent(QCloseEvent* event)
{
    if (isVisible() && !Forms::isUnloadingByProgram(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
