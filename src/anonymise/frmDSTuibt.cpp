/*
 * Fills a checkable list from the caller's rows under the report code in force, and writes the
 * user's choice back through the caller's pointers. fill records the group, writes the position
 * string, and marks the list loaded only when something is offered. cmdChon_Click and cmdHuy_Click
 * write the tick string and count. done then drops the pointers and unloads the window, so each
 * opening needs a new fill.
 */
#include "anonymise/frmDSTuibt.h"

#include "anonymise/PositionalChoice.h"
#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "platform/forms/Forms.h"
#include "print/ReportState.h"

#include <QKeyEvent>
#include <QListWidgetItem>

using namespace Qt::StringLiterals;

namespace {

// None covers every report code the list does not serve. Under it the list stays empty and Chọn
// only closes.
enum class ListKind { None, Bags, Subjects };

ListKind kindOf(ReportCode code)
{
    switch (code) {
    case ReportCode::CodeTable:
    case ReportCode::MarksByBag: return ListKind::Bags;
    case ReportCode::BagLockCodes:
    case ReportCode::BagList: return ListKind::Subjects;
    default: return ListKind::None;
    }
}

// Picks the routine name for the empty-list message: 31 and 34 have their own, and every other
// code, 32 and 33 included, gets DSMon.
QString fillFailure(ReportCode code)
{
    const QString routine = code == ReportCode::CodeTable ? u"DSTuibt"_s
        : code == ReportCode::MarksByBag                  ? u"TuibaithiInDiem"_s
                                                          : u"DSMon"_s;
    return u"Lỗi trong Function "_s + routine + u" trong frmDSTuibt ! <b><bo Đó&ng><nb><ix>"_s;
}

} // namespace

frmDSTuibt::frmDSTuibt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // A .ui font has whole points only: the window's 9.75 points and the
    // buttons' 8.25 are set here.
    QFont own = font();
    own.setPointSizeF(9.75);
    setFont(own);
    for (QPushButton* b : {cmdChon, cmdHuy}) {
        QFont buttonFont = b->font();
        buttonFont.setPointSizeF(8.25);
        buttonFont.setBold(true);
        b->setFont(buttonFont);
    }
    ApplyDataFont(lstTuibt, DataFont.name, 10);
    connect(cmdChon, &QPushButton::clicked, this, &frmDSTuibt::cmdChon_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &frmDSTuibt::cmdHuy_Click);
}

bool frmDSTuibt::fill(const QString& groupCode, const QString& subjectCode, const std::vector<Row>& rows, Target target)
{
    // Cleared first, so a fill that ends with nothing offered leaves Chọn doing nothing.
    m_loaded = false;
    m_target = target;
    lstTuibt->clear();
    const ListKind kind = kindOf(CurrentReportCode);
    if (kind == ListKind::None) {
        m_loaded = true;
        return true;
    }
    setWindowTitle(kind == ListKind::Bags ? u"Danh sach tui bai thi"_s : u"Danh sach mon thi"_s);
    strManhom = groupCode;
    if (kind == ListKind::Bags)
        strMamon = subjectCode;

    // offered gets one entry per caller row, offered or not, so the position string maps list
    // items back to the caller's rows. For rows A (offered), B (not) and C (offered), the list
    // shows two items.
    std::vector<bool> offered;
    offered.reserve(rows.size());
    const QString prefix = kind == ListKind::Bags ? u"Túi bài thi "_s : u"Môn "_s;
    for (const Row& row : rows) {
        offered.push_back(row.offered);
        if (!row.offered)
            continue;
        auto* item = new QListWidgetItem(prefix + row.label, lstTuibt);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Written before the empty check, so the caller gets a position string even when nothing is
    // offered.
    if (m_target.position)
        *m_target.position = positionalchoice::PositionString(offered);
    if (lstTuibt->count() == 0) {
        // Nothing to offer: the list opens empty and only closes.
        ShowMessage(ProductTitle(), fillFailure(CurrentReportCode));
        return false;
    }
    // Moves the current row to the first item without selecting it; the ticks, not the selection,
    // carry the choice.
    lstTuibt->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    m_loaded = true;
    return true;
}

void frmDSTuibt::cmdChon_Click()
{
    if (!m_loaded)
        return;
    const ListKind kind = kindOf(CurrentReportCode);
    if (kind == ListKind::None) {
        accept();
        return;
    }
    std::vector<bool> ticked;
    for (int i = 0; i < lstTuibt->count(); ++i)
        ticked.push_back(lstTuibt->item(i)->checkState() == Qt::Checked);
    QString ticks = positionalchoice::TickString(ticked);
    const int count = positionalchoice::TickCount(ticks);
    // An empty choice is written out as an empty tick string and a count of 0 before the message.
    // The caller therefore holds no choice while the list stays open for another try.
    if (count == 0)
        ticks.clear();
    if (m_target.ticks)
        *m_target.ticks = ticks;
    if (m_target.count)
        *m_target.count = count;
    if (count == 0) {
        ShowMessage(ProductTitle(),
                    kind == ListKind::Bags ? u"Bạn hãy chọn túi bài thi !<b><bo Đó&ng><nb><ix>"_s
                                           : u"Bạn hãy chọn môn thi !<b><bo Đó&ng><nb><ix>"_s);
        return;
    }
    accept();
}

void frmDSTuibt::cmdHuy_Click()
{
    // Under a code the list does not serve, the caller's tick string is left as it was.
    if (kindOf(CurrentReportCode) != ListKind::None && m_target.ticks)
        m_target.ticks->clear();
    reject();
}

void frmDSTuibt::keyPressEvent(QKeyEvent* event)
{
    // Esc is Hủy; the close box only closes.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdHuy_Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmDSTuibt::done(int result)
{
    // Every opening fills the list anew: closing it unloads it.
    QDialog::done(result);
    // Dropping the pointers means nothing done after closing reaches the caller's members.
    m_target = {};
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

void ResetSelectionListState()
{
    frmDSTuibt::strManhom.clear();
    frmDSTuibt::strMamon.clear();
}
