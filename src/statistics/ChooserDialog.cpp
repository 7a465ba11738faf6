/*
 * Gives the statistics choosers a fixed-size dialog frame whose Close button and Esc key both go
 * through CloseChooser, while OK calls each subclass's own cmdChon_Click.
 */
#include "statistics/ChooserDialog.h"

#include "common/LegacyRuntime.h"
#include "statistics/ReportChoices.h"

#include <QCloseEvent>
#include <QPushButton>

namespace statistics {

ChooserDialog::ChooserDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
}

void ChooserDialog::wireButtons(QPushButton* ok, QPushButton* close)
{
    connect(ok, &QPushButton::clicked, this, [this] { cmdChon_Click(); });
    connect(close, &QPushButton::clicked, this, &ChooserDialog::cmdDong_Click);
}

void ChooserDialog::cmdDong_Click()
{
    // Whatever CloseChooser raises goes to IgnoreFailure and does not leave the Close handler.
    IgnoreFailure([this] { CloseChooser(this); });
}

void ChooserDialog::reject()
{
    cmdDong_Click();
}

void ChooserDialog::closeEvent(QCloseEvent* event)
{
    // Accepting the event without calling QDialog's handler means the close box closes the dialog
    // without calling reject, and so without going through CloseChooser.
    event->accept();
}

} // namespace statistics
