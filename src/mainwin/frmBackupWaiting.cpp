#include "mainwin/frmBackupWaiting.h"

#include "data/SchoolData.h"
#include "mainwin/ExamPeriods.h"
#include "platform/forms/Forms.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

using namespace Qt::StringLiterals;

frmBackupWaiting::frmBackupWaiting(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(u"frmBackupWaiting"_s);
    setModal(true);

    lblBackupWaiting = new QLabel(u"Đang backup dữ liệu kỳ thi hiện thời. Chờ một lát ..."_s, this);
    lblBackupWaiting->setObjectName(u"lblBackupWaiting"_s);
    QFont font = lblBackupWaiting->font();
    font.setPointSizeF(9.75);
    font.setBold(true);
    lblBackupWaiting->setFont(font);
    QPalette palette = lblBackupWaiting->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 128));
    lblBackupWaiting->setPalette(palette);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(lblBackupWaiting);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The copy starts once the window has been shown and painted.
    tmrTimer = new QTimer(this);
    tmrTimer->setObjectName(u"tmrTimer"_s);
    tmrTimer->setSingleShot(true);
    tmrTimer->setInterval(10);
    connect(tmrTimer, &QTimer::timeout, this, &frmBackupWaiting::tmrTimer_Timer);
    tmrTimer->start();
}

void frmBackupWaiting::tmrTimer_Timer()
{
    tmrTimer->stop();
    try {
        bBackupWritten = BackupAndVerify(YearConnection, sBkFileName);
    } catch (...) {
        bBackupWritten = false;
    }
    m_done = true;
    Forms::unload(this);
    // Shown without the registry (or refused by it): the modal show ends all the same.
    if (isVisible())
        done(bBackupWritten ? Accepted : Rejected);
}

void frmBackupWaiting::reject()
{
    // Escape does not stop the copy.
    if (m_done)
        QDialog::reject();
}

void frmBackupWaiting::closeEvent(QCloseEvent* event)
{
    if (!m_done && !Forms::isUnloadingByProgram(this)) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
