/*
 * Implements the exam-group list dialog: list, add, edit and delete groups. load reads every group
 * into m_groups, whose entries stay index-aligned with lstDSNhomThi items. Clicking an item copies
 * its group into the boxes and records it in m_current. "Tạo mới" empties the boxes and sets
 * m_newGroup, so the next update inserts instead of updating. Updates, inserts and deletes change
 * m_groups and the list only after the database write has succeeded.
 */
#include "setup/frmDSNhomThi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QValidator>

using namespace Qt::StringLiterals;
using examgroups::DeleteResult;
using examgroups::EntryCheck;
using examgroups::ExamGroup;

namespace {

// The message texts use the message-box markup that ShowMessage and ShowQueryError render; user
// text put into them passes through escapeMarkup first.
const QString LoadDataFailure = u"<b>Lỗi trong khi lấy dữ liệu Danh sách Nhóm thi<nb>!<bo Đó&ng><ix>"_s;
const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmDSNhomThi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString ShowFailure = u"<b>Lỗi trong khi hiện thông tin Danh sách Nhóm thi<nb>!<bo Đó&ng><ie>"_s;
// A group that another copy of the program deleted while it was shown here.
const QString GroupGoneReason = u"Nhóm thi không còn trong dữ liệu (một bản khác của chương trình đã xoá nhóm). Bạn "
                                u"hãy mở lại danh sách nhóm thi."_s;
const QString SaveFailure = u"<b>Lỗi khi cập nhật dữ liệu Danh sách Nhóm thi<nb>!<bo Đó&ng><ie>"_s;
const QString DeleteFailure = u"<b>Lỗi khi xóa nhóm thi<nb>!<bo Đó&ng><ie>"_s;
// Shown when InsertExamGroup returns no group.
const QString CodesUsedUp = u"Mã nhóm thi đã đến <b>99<nb>.<br>Không thể tạo thêm nhóm thi mới!<bo Đó&ng><ix>"_s;
// Help context passed to ShowHelp by the help button.
constexpr int HelpContext = 4;

// The symbol box: letters A to Z and digits, letters upper-cased as typed;
// anything else is refused.
class SymbolValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // One character outside the symbol set refuses the whole input, typed or pasted. An accepted
    // input is upper-cased in place, so letters appear as capitals; an empty input is acceptable.
    State validate(QString& input, int&) const override
    {
        for (const QChar c : input)
            if (!examgroups::IsSymbolCharacter(c))
                return Invalid;
        input = input.toUpper();
        return Acceptable;
    }
};

QString shown(const QVariant& value)
{
    // A Null value gives an empty text.
    return value.isNull() ? QString() : value.toString();
}

// A list item's text: the stored name, decoded and trimmed. A group without
// a name cannot be listed.
QString listText(const QVariant& name)
{
    // This exception is caught by the caller: in load it ends in LoadFailure, in cmdCapNhat_Click
    // in SaveFailure.
    if (name.isNull())
        throw db::DbException(94, u"Invalid use of Null"_s, u"Tessarin"_s);
    return VietTextHelper::decode(name.toString(), DataCharset).trimmed();
}

} // namespace

frmDSNhomThi::frmDSNhomThi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    txtGP->setValidator(new SymbolValidator(txtGP));
    // The pattern allows the empty text, so these boxes can be cleared; an empty count is caught
    // by CheckGroupEntry when saving.
    const QRegularExpression digits(u"[0-9]*"_s);
    txtSLMonThi->setValidator(new QRegularExpressionValidator(digits, txtSLMonThi));
    txtSLPhongthi->setValidator(new QRegularExpressionValidator(digits, txtSLPhongthi));
    for (QLineEdit* box : {txtGP, txtTenNhom, txtSLMonThi, txtSLPhongthi})
        box->installEventFilter(this);

    // Keyboard moves and clicks alike show the group; a click on the item
    // already selected shows it again (after "Tạo mới").
    connect(lstDSNhomThi, &QListWidget::currentRowChanged, this, [this] { lstDSNhomThi_Click(); });
    // currentRowChanged does not fire for the row already current, so a click on that row is
    // handled here.
    connect(lstDSNhomThi, &QListWidget::itemClicked, this, [this] { lstDSNhomThi_Click(); });
    connect(cmdTaoMoi, &QPushButton::clicked, this, &frmDSNhomThi::cmdTaoMoi_Click);
    connect(cmdCapNhat, &QPushButton::clicked, this, &frmDSNhomThi::cmdCapNhat_Click);
    connect(cmdXoaDL, &QPushButton::clicked, this, &frmDSNhomThi::cmdXoaDL_Click);
    connect(cmdHuyLenh, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdTroGiup, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(HelpContext, this); });
    load();
}

void frmDSNhomThi::load()
{
    // isLoaded turns true only when the whole load succeeds; a failed read shows LoadDataFailure
    // and leaves the list empty.
    isLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        try {
            m_groups = examgroups::ReadExamGroups(YearConnection);
        } catch (const db::DbException&) {
            ShowQueryError(LoadDataFailure);
            m_groups.clear();
            return;
        }
        if (m_groups.isEmpty()) {
            cmdXoaDL->setEnabled(false);
        } else {
            // Signals are blocked while filling, so adding items does not show groups. The
            // setCurrentRow(0) below runs outside the blocker, which shows the first group.
            const QSignalBlocker quiet(lstDSNhomThi);
            for (const ExamGroup& group : std::as_const(m_groups))
                lstDSNhomThi->addItem(listText(group.name));
        }
        if (lstDSNhomThi->count() > 0)
            lstDSNhomThi->setCurrentRow(0);
        m_newGroup = false;
    } catch (...) {
        ShowQueryError(LoadFailure);
        return;
    }
    isLoaded = true;
}

void frmDSNhomThi::lstDSNhomThi_Click()
{
    const int index = lstDSNhomThi->currentRow();
    // The list and m_groups share indexes, so the row must also be valid in m_groups.
    if (lstDSNhomThi->count() == 0 || index < 0 || index >= m_groups.size())
        return;
    try {
        m_current = index;
        const ExamGroup& group = m_groups.at(index);
        // Symbol and name are stored encoded and are decoded into the boxes; the two counts are
        // shown as stored.
        txtGP->setText(VietTextHelper::decode(shown(group.symbol), DataCharset));
        txtTenNhom->setText(VietTextHelper::decode(shown(group.name), DataCharset));
        txtSLMonThi->setText(shown(group.subjects));
        txtSLPhongthi->setText(shown(group.rooms));
        cmdXoaDL->setEnabled(true);
        cmdCapNhat->setEnabled(true);
        m_newGroup = false;
    } catch (...) {
        ShowQueryError(ShowFailure);
    }
}

void frmDSNhomThi::cmdTaoMoi_Click()
{
    txtGP->clear();
    txtTenNhom->clear();
    txtSLPhongthi->clear();
    // A new group starts with 3 subjects. "Tạo mới" stays disabled until a save succeeds.
    txtSLMonThi->setText(u"3"_s);
    txtGP->setFocus();
    m_newGroup = true;
    cmdTaoMoi->setEnabled(false);
    cmdXoaDL->setEnabled(false);
    cmdCapNhat->setEnabled(true);
}

examgroups::GroupEntry frmDSNhomThi::entry() const
{
    // The raw box texts; CheckGroupEntry and ValuesOfEntry do the checking and conversion.
    return {txtGP->text(), txtTenNhom->text(), txtSLMonThi->text(), txtSLPhongthi->text()};
}

void frmDSNhomThi::cmdCapNhat_Click()
{
    BusyPointer busy;
    const examgroups::GroupEntry typed = entry();
    // Checked in the order name, subject count, room count; the first one missing gets the focus
    // and nothing is written.
    switch (examgroups::CheckGroupEntry(typed)) {
    case EntryCheck::MissingName:
        ShowMessage(ProductTitle(), u"Bạn chưa nhập <b>tên nhóm thi<nb>!<bo Đó&ng><ix>"_s);
        txtTenNhom->setFocus();
        return;
    case EntryCheck::MissingSubjects:
        ShowMessage(ProductTitle(), u"Bạn chưa nhập <b>số lượng môn thi<nb>!<bo Đó&ng><ix>"_s);
        txtSLMonThi->setFocus();
        return;
    case EntryCheck::MissingRooms:
        ShowMessage(ProductTitle(), u"Bạn chưa nhập <b>số lượng phòng thi<nb>!<bo Đó&ng><ix>"_s);
        txtSLPhongthi->setFocus();
        return;
    case EntryCheck::Ok: break;
    }

    try {
        const examgroups::GroupValues values = examgroups::ValuesOfEntry(typed, DataCharset);
        // With no groups listed, an update always inserts, even when m_newGroup is false, for
        // example after the last group was deleted.
        if (m_groups.isEmpty() || m_newGroup) {
            // The row and its list item are added only once the row is written.
            const std::optional<ExamGroup> added = examgroups::InsertExamGroup(YearConnection, values);
            if (!added) {
                ShowMessage(ProductTitle(), CodesUsedUp);
                return;
            }
            m_groups.append(*added);
            lstDSNhomThi->addItem(listText(added->name));
            m_current = int(m_groups.size()) - 1;
        } else {
            if (m_current < 0 || m_current >= m_groups.size())
                return; // no group is shown: nothing to save
            ExamGroup& group = m_groups[m_current];
            // Zero rows updated means the group is gone from the table. The throw reaches the
            // catch below, which shows SaveFailure, and the cached group and its list text stay as
            // they were.
            if (examgroups::UpdateExamGroup(YearConnection, group.code, values) == 0)
                throw db::DbException(db::ErrorCode::RowNotFound, u"The group is no longer there."_s, u"frmDSNhomThi"_s,
                                      GroupGoneReason, db::Cause::Changed);
            // The cached copy is updated only after the write succeeded.
            group.name = values.name;
            group.symbol = values.symbol;
            group.subjects = values.subjects;
            group.rooms = values.rooms;
            lstDSNhomThi->item(m_current)->setText(listText(group.name));
        }
        // After an insert the boxes are emptied for the next group. m_newGroup stays true, so the
        // next update inserts again.
        if (m_newGroup) {
            emptyBoxes();
            txtGP->setFocus();
        }
        cmdXoaDL->setEnabled(true);
        cmdTaoMoi->setEnabled(true);
        cmdCapNhat->setEnabled(false);
    } catch (...) {
        ShowQueryError(SaveFailure);
    }
}

void frmDSNhomThi::cmdXoaDL_Click()
{
    const int index = lstDSNhomThi->currentRow();
    // Also needs the item to be selected; after a delete the selection is cleared, so a group must
    // be clicked again first.
    if (lstDSNhomThi->count() == 0 || index < 0 || index >= m_groups.size() || !lstDSNhomThi->item(index)->isSelected())
        return;
    // The item text is escaped so that characters in a group name are not read as markup.
    const QString question = u"Bạn chắc chắn muốn <b>xóa '"_s + msgbox::escapeMarkup(lstDSNhomThi->item(index)->text())
        + u"'<nb>?<by Đồ&ng ý><bn &Hủy lệnh><iq>"_s;
    if (ShowMessage(ProductTitle(), question) != msgbox::ResultYes)
        return;
    try {
        BusyPointer busy;
        m_current = index;
        // A group that has assigned subjects or candidates is refused and nothing is removed; a
        // group already gone is reported through SaveFailure's sibling, DeleteFailure.
        switch (examgroups::DeleteExamGroup(YearConnection, m_groups.at(index).code)) {
        case DeleteResult::HasSubjects:
            ShowMessage(ProductTitle(),
                        u"Nhóm thi bạn chọn <b>đã được phân môn thi<nb>.<br>Không thể thực "
                        u"hiện được lệnh này!<bo Đó&ng><ix>"_s);
            return;
        case DeleteResult::HasCandidates:
            ShowMessage(ProductTitle(),
                        u"Nhóm thi bạn chọn <b>đã có học sinh thi<nb>.<br>Không thể thực hiện "
                        u"được lệnh này!<bo Đó&ng><ix>"_s);
            return;
        case DeleteResult::NotFound:
            throw db::DbException(db::ErrorCode::RowNotFound, u"The group is no longer there."_s, u"frmDSNhomThi"_s,
                                  GroupGoneReason, db::Cause::Changed);
        case DeleteResult::Deleted: break;
        }
        {
            // The blocker keeps takeItem and setCurrentRow from calling lstDSNhomThi_Click while
            // m_groups and the list are briefly out of step.
            const QSignalBlocker quiet(lstDSNhomThi);
            m_groups.removeAt(index);
            delete lstDSNhomThi->takeItem(index);
            lstDSNhomThi->setCurrentRow(-1);
            lstDSNhomThi->clearSelection();
        }
        m_current = -1;
        // With groups left, update stays disabled until a group is clicked. With none left it is
        // enabled, and since m_groups is empty it will insert.
        if (!m_groups.isEmpty()) {
            cmdCapNhat->setEnabled(false);
        } else {
            cmdXoaDL->setEnabled(false);
            cmdCapNhat->setEnabled(true);
        }
        emptyBoxes();
    } catch (...) {
        ShowQueryError(DeleteFailure);
    }
}

void frmDSNhomThi::emptyBoxes()
{
    for (QLineEdit* box : {txtGP, txtTenNhom, txtSLMonThi, txtSLPhongthi})
        box->clear();
}

bool frmDSNhomThi::eventFilter(QObject* watched, QEvent* event)
{
    // A box that takes the focus selects its whole text (after the click
    // that gave it the focus has placed the cursor).
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}

void frmDSNhomThi::done(int result)
{
    // Every way of closing (reject from "Hủy lệnh", the close button, accept) also unloads the
    // form when it is still registered with Forms.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
