/*
 * Offers the rooms of the current exam group and moves the candidates selected in the list
 * window's grid into the chosen room. The group comes from currentGroup: the open list window's
 * code wins over the chooser's, and with neither loaded the rooms are read for an empty code. load
 * fills the combo from LoadRooms and sets isLoaded last. cmdChon_Click runs moveFrom only when a
 * list window is open and a different room is chosen, and accepts only after that succeeds. done
 * unloads the dialog after every close, accepted or not.
 */
#include "candidates/frmChonPhongthi.h"

#include "candidates/CandidateMoves.h"
#include "candidates/RoomCandidates.h"
#include "candidates/frmChonNhomthi.h"
#include "candidates/frmDieuchinhDSHSthi.h"
#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolData.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"

using namespace Qt::StringLiterals;
using namespace roomcandidates;

namespace {

const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmChonPhongthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString MoveFailure = u"<b>Lỗi xảy ra khi chuyển học sinh sang phòng khác!<nb><bo Đồ&ng ý><ie>"_s;

// The group whose rooms are offered: the open list's, else the chooser's.
QString currentGroup()
{
    // The list's group is checked first so that the offered rooms belong to the same group as the
    // grid the move reads from.
    if (const frmDieuchinhDSHSthi* list = Forms::find<frmDieuchinhDSHSthi>())
        return list->groupCode();
    if (const frmChonNhomthi* chooser = Forms::find<frmChonNhomthi>())
        return chooser->p_MaNhomthi;
    return QString();
}

} // namespace

frmChonPhongthi::frmChonPhongthi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    setFixedSize(size());
    connect(cmdChon, &QPushButton::clicked, this, &frmChonPhongthi::cmdChon_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &frmChonPhongthi::cmdHuy_Click);
    load();
}

void frmChonPhongthi::load()
{
    // Reset first so that every early return below leaves it false.
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        // The labels and buttons keep their own fonts; the room list takes
        // the data font.
        QList<qint64> rooms;
        try {
            // The open check sits inside the inner try, so a throw from it also ends in the
            // load-failure message.
            if (!YearConnection.isOpen()) {
                ShowMessage(ProductTitle(), LoadFailure);
                return;
            }
            rooms = LoadRooms(YearConnection, currentGroup());
        } catch (...) {
            ShowQueryError(LoadFailure);
            return;
        }
        if (rooms.isEmpty()) {
            ShowMessage(ProductTitle(), NoRooms);
            return;
        }
        cboPhongthi->clear();
        for (qint64 room : std::as_const(rooms))
            AddRoomEntry(cboPhongthi, room);
        cboPhongthi->setCurrentIndex(0);
    } catch (...) {
        ShowQueryError(LoadFailure);
        return;
    }
    isLoaded = true;
}

void frmChonPhongthi::cmdChon_Click()
{
    // Without a chosen room nothing happens and the dialog stays open.
    if (cboPhongthi->count() == 0 || cboPhongthi->currentIndex() < 0)
        return;
    {
        // The hourglass lives only for this block, so it is gone before accept closes the dialog.
        const HourglassCursor hourglass;
        frmDieuchinhDSHSthi* list = Forms::find<frmDieuchinhDSHSthi>();
        // Choosing the room the list already shows, or having no list open, skips the move and
        // just accepts.
        if (list && ChosenRoom(cboPhongthi) != list->shownRoom() && !moveFrom(list))
            return; // the dialog stays open after a failed move
    }
    accept();
}

bool frmChonPhongthi::moveFrom(frmDieuchinhDSHSthi* list)
{
    grid::FlexGrid* g = list->vsfGridDieuchinhDSHSthi;
    const qint64 target = ChosenRoom(cboPhongthi);
    QList<int> rows;
    QStringList pupils;
    // Row 0 is the header, so the scan starts at 1; rows are collected in ascending order, which
    // the backwards removal below relies on.
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->IsSelected(r)) {
            rows.append(r);
            pupils.append(g->TextMatrix(r, ColPupil).trimmed());
        }
    }
    try {
        // The source room is the one the list shows; a throw ends here before any grid row is
        // removed.
        candidatemoves::MoveToRoom(YearConnection, list->groupCode(), list->shownRoom(), target, pupils);
    } catch (...) {
        ShowQueryError(MoveFailure);
        return false;
    }
    // The moved rows leave the grid, the rest are numbered again; the cursor
    // goes to the row above where the last moved one stood.
    for (qsizetype i = rows.size() - 1; i >= 0; --i)
        g->RemoveItem(rows.at(i));
    // The count label takes the data rows, the row total minus the header row.
    list->lblSLThiSinhPThi->setText(QString::number(g->Rows() - 1));
    for (int r = 1; r < g->Rows(); ++r)
        g->setTextMatrix(r, ColStt, QString::number(r));
    if (!rows.isEmpty()) {
        // Each removed row above the last one shifts it up by one, so rows.last() - rows.size() is
        // the row just above its old place; e.g. rows 3, 5 and 8 removed: 8 - 3 = 5, which was row
        // 7 before, the row above old row 8.
        const int at = rows.last() - int(rows.size());
        // With only row 1 moved, at is 0 (the header) and nothing is selected.
        if (at >= 1 && at < g->Rows())
            g->Select(at, ColName, at, ColSeat);
    }
    g->viewport()->update();
    // The source room was renumbered with the move; this reloads the list
    // from the stored seats.
    try {
        // A throw from the reload reports the move failure and keeps the dialog open, although the
        // move itself has already been stored.
        list->ChangeSTTtoVSF();
    } catch (...) {
        ShowQueryError(MoveFailure);
        return false;
    }
    return true;
}

void frmChonPhongthi::cmdHuy_Click()
{
    reject();
}

void frmChonPhongthi::done(int result)
{
    QDialog::done(result);
    // Unloaded on every close, accepted or rejected, unlike the group chooser.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
