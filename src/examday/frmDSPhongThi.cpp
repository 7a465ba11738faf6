/*
 * Shows one checkable item per room and converts between the ticks and a room-choice string, one
 * character per room with '1' for ticked. fill rebuilds the list from scratch, so it must come
 * before exec; roomChoice reads the ticks back in list order; done unloads the dialog on every
 * close.
 */
#include "examday/frmDSPhongThi.h"

#include "common/DataFont.h"
#include "common/SmallHelpers.h"
#include "examday/ExamFormPages.h"
#include "platform/forms/Forms.h"

#include <QListWidgetItem>

using namespace Qt::StringLiterals;

frmDSPhongThi::frmDSPhongThi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(cmdChon, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdHuy, &QPushButton::clicked, this, &QDialog::reject);
    ApplyDataFont(this, DataFont.name, 10);
}

void frmDSPhongThi::fill(int roomCount, const QString& roomChoice)
{
    lstPhongThi->clear();
    for (int room = 1; room <= roomCount; ++room) {
        auto* item = new QListWidgetItem(examforms::RoomLabel(room), lstPhongThi);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Rooms beyond the end of the choice string come up unticked. For example, fill(3, "10")
        // ticks room 1 only, and roomChoice then gives "100".
        const bool ticked = room <= roomChoice.size() && roomChoice.at(room - 1) == u'1';
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

QString frmDSPhongThi::roomChoice() const
{
    QString choice;
    for (int i = 0; i < lstPhongThi->count(); ++i)
        choice += lstPhongThi->item(i)->checkState() == Qt::Checked ? u'1' : u'0';
    return choice;
}

void frmDSPhongThi::done(int result)
{
    // The list is built again each time it opens: closing it unloads it.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
