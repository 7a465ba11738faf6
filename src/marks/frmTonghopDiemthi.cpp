/*
 * Builds a dialog that totals marks for the ticked rooms of one exam group. The constructor wires
 * the buttons and calls load, which fills cboNhomthi with its parallel m_groupCodes and lists the
 * first group's rooms through cboNhomthi_Click and SetupListBoxPhongthi. SetupListBoxPhongthi sets
 * m_rooms, m_listedIndex and m_listedCode together, and only when it succeeds. cmdChapnhan_Click
 * collects the ticked rooms and hands them to run, which reads the scoring type, computes a plan,
 * asks about missing marks and then stores the plan while the bar follows. m_running blocks a
 * second run and makes done() cancel the bar instead of closing the dialog.
 */
#include "marks/frmTonghopDiemthi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/ProgressBar.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "marks/MarkTotals.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QListWidgetItem>

#include <optional>

using namespace Qt::StringLiterals;
using namespace marktotals;

namespace {

const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmTonghopDiemthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoGroups = u"Chưa nhập <b>Danh sách Nhóm thi<nb>!<bo Đó&ng><ix>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString ListFailure = u"Lỗi trong <b>Function : SetupListBoxPhongthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoRoomTicked = u"<b>Bạn chưa chọn phòng thi nào<nb>!<bo Đó&ng><ix>"_s;
const QString NoExamRow = u"<b>Bản ghi thông tin kỳ thi không có trong CSDL<nb>.<br>Bạn hãy liên hệ tới Công ty "
                          u"Kalvoro<b>!<nb><bo Đó&ng><ie>"_s;
const QString NoScoringType = u"Thông tin <b>Kiểu tính điểm tổng hợp kỳ thi<nb> chưa có.<br>Bạn phải <b>thực hiện "
                              u"lại chức năng Nhập thông tin kỳ thi<nb> trước khi tiếp tục<b>!<nb><bo Đó&ng><ix>"_s;
const QString RunFailure = u"Lỗi trong <b>qúa trình Tổng hợp điểm thi<nb>!<bo Đồ&ng ý><ie>"_s;
// Passed to dialogs::ShowHelp by cmdTroGiup_Click.
constexpr int HelpContext = 21;

// The question asked once before a run in which candidates who sat a
// subject have no mark for it, with their number.
QString SkipQuestion(qint64 candidates)
{
    // The count is spliced into the text, so 3 missing candidates are shown as 3; run treats
    // msgbox::ResultYes as the only answer that goes on.
    return u"<b>Vẫn còn tồn tại phòng thi/học sinh đã thi nhưng chưa có điểm<nb> (<b>"_s + QString::number(candidates)
        + u" học sinh<nb>);<br>Qúa trình tổng hợp <b>sẽ tự động bỏ qua<nb> những học sinh/phòng thi này<b>!<nb>"
          u"<br>Bạn có muốn tiếp tục không<b>?<nb><by &Có><bn &Không><ix>"_s;
}

} // namespace

frmTonghopDiemthi::frmTonghopDiemthi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(cboNhomthi, &QComboBox::currentIndexChanged, this, &frmTonghopDiemthi::cboNhomthi_Click);
    connect(cmdChonTatca, &QPushButton::clicked, this, &frmTonghopDiemthi::cmdChonTatca_Click);
    connect(cmdBoChonca, &QPushButton::clicked, this, &frmTonghopDiemthi::cmdBoChonca_Click);
    connect(cmdDaoChon, &QPushButton::clicked, this, &frmTonghopDiemthi::cmdDaoChon_Click);
    connect(cmdChapnhan, &QPushButton::clicked, this, &frmTonghopDiemthi::cmdChapnhan_Click);
    connect(cmdHuylenh, &QPushButton::clicked, this, &frmTonghopDiemthi::cmdHuylenh_Click);
    connect(cmdTroGiup, &QPushButton::clicked, this, &frmTonghopDiemthi::cmdTroGiup_Click);
    // Runs inside the constructor, so isLoaded is settled before the opener reads it.
    load();
}

void frmTonghopDiemthi::load()
{
    // Cleared first so that every early return leaves the dialog marked as not loaded.
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        QList<Group> groups;
        try {
            groups = LoadGroups(YearConnection);
        } catch (...) {
            ShowQueryError(LoadFailure);
            return;
        }
        if (groups.isEmpty()) {
            ShowMessage(ProductTitle(), NoGroups);
            return;
        }
        // Without this, the first addItem would fire currentIndexChanged and query rooms while the
        // combo is still half filled; the blocker lasts until the end of the try block.
        const QSignalBlocker quiet(cboNhomthi);
        cboNhomthi->clear();
        m_groupCodes.clear();
        for (const Group& g : std::as_const(groups)) {
            m_groupCodes << g.code;
            // A Null name still adds an item, which keeps combo index i matched to
            // m_groupCodes[i].
            cboNhomthi->addItem(g.name.isNull() ? QString() : VietTextHelper::decode(g.name.toString(), DataCharset));
        }
    } catch (...) {
        ShowQueryError(LoadFailure);
        return;
    }
    // The blocked fill has already made the index 0, so setCurrentIndex(0) emits nothing; the
    // reset keeps the explicit click below from being skipped as "already listed".
    m_listedIndex = -1;
    cboNhomthi->setCurrentIndex(0);
    // When the first group has no rooms, its message appears but isLoaded is still set to true
    // below.
    cboNhomthi_Click();
    prgTonghopDiemthi->setMinimum(0);
    prgTonghopDiemthi->setValue(0);
    txtPercent->setVisible(false);
    lblDangTonghop->setVisible(false);
    lblXongTonghop->setVisible(false);
    isLoaded = true;
}

void frmTonghopDiemthi::AfterTotalizer(bool bAfter)
{
    if (bAfter) {
        txtPercent->setText(u"100%"_s);
        txtPercent->setVisible(true);
        txtPercent->repaint();
        lblDangTonghop->setVisible(false);
        lblXongTonghop->setVisible(true);
    } else {
        lblDangTonghop->setVisible(true);
        lblXongTonghop->setVisible(false);
    }
    lblDangTonghop->repaint();
    lblXongTonghop->repaint();
}

void frmTonghopDiemthi::BeforeTotalizer()
{
    txtPercent->setVisible(false);
    lblDangTonghop->setVisible(false);
    lblXongTonghop->setVisible(false);
    prgTonghopDiemthi->setValue(0);
}

void frmTonghopDiemthi::EnabledOrDisabled(bool bEnabled)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{cboNhomthi, lstPhongthi, cmdChonTatca, cmdBoChonca, cmdDaoChon, cmdChapnhan})
        w->setEnabled(bEnabled);
}

void frmTonghopDiemthi::cboNhomthi_Click()
{
    const int index = cboNhomthi->currentIndex();
    // Choosing the group that is already listed does nothing, so its ticks are kept.
    if (cboNhomthi->count() == 0 || index < 0 || index == m_listedIndex)
        return;
    if (SetupListBoxPhongthi(index))
        BeforeTotalizer();
}

bool frmTonghopDiemthi::SetupListBoxPhongthi(int index)
{
    HourglassCursor busy;
    // Whatever happens, the rooms of the group listed before go: a run never
    // totals them under the group chosen now.
    lstPhongthi->clear();
    m_rooms.clear();
    m_listedIndex = -1;
    m_listedCode.clear();
    // An index past m_groupCodes gives an empty code; cmdChapnhan_Click refuses to run with an
    // empty m_listedCode.
    const QString code = index < m_groupCodes.size() ? m_groupCodes.at(index) : QString();
    QList<qint64> rooms;
    try {
        rooms = LoadGroupRooms(YearConnection, code);
    } catch (...) {
        ShowQueryError(ListFailure);
        return false;
    }
    if (rooms.isEmpty()) {
        ShowMessage(ProductTitle(), NoRooms);
        return false;
    }
    for (qint64 room : std::as_const(rooms)) {
        auto* item = new QListWidgetItem(ShownRoom(room), lstPhongthi);
        // Item i is built from rooms[i], which becomes m_rooms below, so tickedRooms can map rows
        // to rooms by index.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // cmdChapnhan_Click needs a current row of 0 or more before it will run.
    lstPhongthi->setCurrentRow(0);
    // Set only after a successful listing, so a failure leaves no listed group at all.
    m_rooms = rooms;
    m_listedIndex = index;
    m_listedCode = code;
    return true;
}

void frmTonghopDiemthi::setAllTicks(Qt::CheckState state)
{
    for (int i = 0; i < lstPhongthi->count(); ++i)
        lstPhongthi->item(i)->setCheckState(state);
}

// Unlike the other two tick buttons, this one leaves the progress display as it is.
void frmTonghopDiemthi::cmdChonTatca_Click()
{
    setAllTicks(Qt::Checked);
}

void frmTonghopDiemthi::cmdBoChonca_Click()
{
    if (lstPhongthi->count() == 0)
        return;
    setAllTicks(Qt::Unchecked);
    BeforeTotalizer();
}

void frmTonghopDiemthi::cmdDaoChon_Click()
{
    if (lstPhongthi->count() == 0)
        return;
    for (int i = 0; i < lstPhongthi->count(); ++i) {
        QListWidgetItem* item = lstPhongthi->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    BeforeTotalizer();
}

QList<qint64> frmTonghopDiemthi::tickedRooms() const
{
    QList<qint64> rooms;
    // Bounded by both sizes so that a mismatch can never index past m_rooms.
    for (int i = 0; i < lstPhongthi->count() && i < m_rooms.size(); ++i)
        if (lstPhongthi->item(i)->checkState() == Qt::Checked)
            rooms << m_rooms.at(i);
    return rooms;
}

void frmTonghopDiemthi::cmdChapnhan_Click()
{
    // Ignored while a plan is being written.
    if (m_running)
        return;
    // Held in an optional so that it can be dropped before a message box; otherwise it ends with
    // the scope.
    std::optional<HourglassCursor> busy(std::in_place);
    // With no rooms listed, no current row or no listed group, it returns without a message.
    if (lstPhongthi->count() == 0 || lstPhongthi->currentRow() < 0 || m_listedCode.isEmpty())
        return;
    const QList<qint64> rooms = tickedRooms();
    if (rooms.isEmpty()) {
        busy.reset();
        ShowMessage(ProductTitle(), NoRoomTicked);
        lstPhongthi->setFocus();
        return;
    }
    // Uses the group the rooms were listed for, not whatever the combo shows now.
    run(m_listedCode, rooms);
}

void frmTonghopDiemthi::run(const QString& groupCode, const QList<qint64>& rooms)
{
    std::optional<HourglassCursor> busy(std::in_place);
    TotalsPlan plan;
    try {
        const ScoringType scoring = ReadScoringType(YearConnection);
        // A missing exam row and a missing scoring value get different messages.
        if (scoring.state != ScoringType::Value) {
            busy.reset();
            ShowMessage(ProductTitle(), scoring.state == ScoringType::NoRow ? NoExamRow : NoScoringType);
            return;
        }
        // Clears the display of an earlier run before the new plan is computed.
        BeforeTotalizer();
        plan = ComputeTotals(YearConnection, groupCode, rooms, scoring.value);
    } catch (...) {
        busy.reset();
        EnabledOrDisabled(true);
        ShowQueryError(RunFailure);
        return;
    }
    // Rooms whose candidates all left the group meanwhile: nothing to do.
    if (plan.candidates.isEmpty())
        return;
    // For example, a plan in which 3 candidates lack a sat mark asks once with "3"; any answer
    // other than yes writes nothing.
    const qint64 missing = plan.count(Outcome::MissingMark);
    if (missing > 0) {
        busy.reset();
        if (ShowMessage(ProductTitle(), SkipQuestion(missing)) != msgbox::ResultYes) {
            EnabledOrDisabled(true);
            BeforeTotalizer();
            return;
        }
        // The hourglass comes back after the question has been answered.
        busy.emplace();
    }
    // Set before StoreTotals so that done() cancels the run instead of closing the dialog.
    m_running = true;
    bool stored = false;
    try {
        // The bar and the read-out beside it follow the totals being written.
        ProgressOnBar onBar(*prgTonghopDiemthi);
        // The read-out turns each step count into a percent of all the candidates in the plan.
        PercentReadout readout{.candidates = qint64(plan.candidates.size())};
        onBar.onStep = [this, &readout](qint64 done, qint64) {
            // On the first written total, the labels switch to "working" and the controls are
            // locked.
            if (done == 1) {
                AfterTotalizer(false);
                EnabledOrDisabled(false);
            }
            txtPercent->setText(readout.advance(done));
            txtPercent->setVisible(true);
            // The last step switches the labels to "done".
            if (readout.complete)
                AfterTotalizer(true);
            txtPercent->repaint();
        };
        // false means the run was cancelled through the bar.
        stored = StoreTotals(YearConnection, plan);
    } catch (...) {
        // Cleared before the message so the window can be closed again.
        m_running = false;
        busy.reset();
        EnabledOrDisabled(true);
        BeforeTotalizer();
        ShowQueryError(RunFailure);
        return;
    }
    m_running = false;
    // A cancelled run has written nothing: its display goes too.
    if (!stored)
        BeforeTotalizer();
    busy.reset();
    // Controls come back whether or not the run was stored.
    EnabledOrDisabled(true);
}

void frmTonghopDiemthi::cmdHuylenh_Click()
{
    // Goes through the done() override, so a running total is cancelled instead of closed.
    reject();
}

void frmTonghopDiemthi::cmdTroGiup_Click()
{
    dialogs::ShowHelp(HelpContext, this);
}

void frmTonghopDiemthi::done(int result)
{
    // Closing while totals are written stops the run (rolled back); the
    // window closes with the next request.
    if (m_running) {
        prgTonghopDiemthi->cancel();
        return;
    }
    QDialog::done(result);
    // After the dialog finishes, it is also removed from Forms' register if it is still listed
    // there.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
