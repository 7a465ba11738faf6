/*
 * Creates an operator, or edits an existing operator's password settings, in a dialog that reads
 * its mode from frmQTND when it is built. The constructor collects the numbered controls into
 * arrays, installs a name-character validator and calls LoadUserForEdit. The update button runs
 * ValidateUserInput and then SaveUser, which writes through `operators` and reloads the
 * administration's list; the dialog closes either way. done() unloads the form once the dialog
 * ends.
 */
#include "mainwin/frmUserCreation.h"

#include "common/Messages.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/frmQTND.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Admits only the characters an operator's name may hold; Backspace and the
// other editing keys act as usual.
class NameValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString& input, int&) const override
    {
        // Every character must pass and there is no intermediate state, so a paste holding one
        // disallowed character is refused whole; empty text is acceptable.
        for (const QChar c : input)
            if (!operators::IsNameCharacter(c))
                return Invalid;
        return Acceptable;
    }
};

const QString SaveFailure = u"Lỗi khi cập nhật dữ liệu!<bo Đồng ý><ie>"_s;

} // namespace

frmUserCreation::frmUserCreation(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // The form has no lblTieude_1, so slot 1 stays nullptr.
    lblTieude = {lblTieude_0, nullptr, lblTieude_2, lblTieude_3};
    txtPD = {txtPD_0, txtPD_1};
    optMuc = {optMuc_0, optMuc_1, optMuc_2};
    cmdFun = {cmdFun_0, cmdFun_1};
    txtUserName->setValidator(new NameValidator(txtUserName));
    connect(cmdFun[0], &QPushButton::clicked, this, [this] { cmdFun_Click(0); });
    connect(cmdFun[1], &QPushButton::clicked, this, [this] { cmdFun_Click(1); });

    const frmQTND* admin = Forms::find<frmQTND>();
    // With no administration window the dialog creates; any mode outside 1..4 also falls back to
    // create.
    m_mode = admin ? admin->nModi : 1;
    if (m_mode < 1 || m_mode > 4)
        m_mode = 1;
    // Maps the mode to a level: 2 gives 0, 3 gives 1, 4 gives 2.
    LoadUserForEdit(m_mode == 1, m_mode == 1 ? 0 : m_mode - 2);
}

void frmUserCreation::LoadUserForEdit(bool create, int level)
{
    for (QLineEdit* box : txtPD)
        box->clear();
    m_editing.reset();
    if (create) {
        optMuc[0]->setChecked(true);
        for (QRadioButton* option : optMuc)
            option->setEnabled(true);
        txtUserName->setEnabled(true);
        chMK->setChecked(true);
        return;
    }

    // The clamp keeps the index inside optMuc, whose three slots must cover LevelCount.
    level = std::clamp(level, 0, operators::LevelCount - 1);
    for (int i = 0; i < operators::LevelCount; ++i) {
        optMuc[size_t(i)]->setChecked(i == level);
        // Only the operator's own level stays enabled, so the level cannot change while editing.
        optMuc[size_t(i)]->setEnabled(i == level);
    }
    if (const frmQTND* admin = Forms::find<frmQTND>())
        m_editing = admin->SelectedOperator(level);
    // Without an administration window or a selection, m_editing stays empty, and SaveUser then
    // writes nothing and reports failure.
    if (m_editing) {
        chMK->setChecked(m_editing->enablePassword);
        txtUserName->setText(VietTextHelper::decode(m_editing->userName, DataCharset).trimmed());
        // The stored password stays hidden; empty boxes keep it.
        if (m_editing->hasPassword) {
            for (QLineEdit* box : txtPD)
                box->setPlaceholderText(u"(giữ mật khẩu cũ)"_s);
        }
    }
    txtUserName->setEnabled(false);
}

int frmUserCreation::SelectedLevel() const
{
    for (int i = 0; i < operators::LevelCount; ++i)
        if (optMuc[size_t(i)]->isChecked())
            return i;
    // With no option checked, level 0 is returned.
    return 0;
}

bool frmUserCreation::ValidateUserInput()
{
    const QString name = txtUserName->text().trimmed();
    if (name.isEmpty()) {
        ShowMessage(ProductTitle(), u"Bạn phải nhập tên truy cập!<bo Đồng ý><ix>"_s);
        txtUserName->setFocus();
        return false;
    }
    // Duplicates are checked only when creating, and against the name encoded as it is stored.
    if (m_mode == 1) {
        bool exists = false;
        try {
            exists = operators::OperatorNameExists(YearConnection, VietTextHelper::encode(name, DataCharset));
        } catch (...) {
            ShowErrorNumber(CaptureError(), this, u"ValidateUserInput"_s);
            return false;
        }
        if (exists) {
            ShowMessage(ProductTitle(), u"Tên truy cập này đã có!<bo Đồng ý><ix>"_s);
            txtUserName->setFocus();
            txtUserName->selectAll();
            return false;
        }
    }
    // With passwords switched off, the two boxes are not compared.
    if (!chMK->isChecked())
        return true;
    // The boxes are compared untrimmed, so trailing spaces count.
    if (txtPD[0]->text() != txtPD[1]->text()) {
        ShowMessage(ProductTitle(), u"Hai mật khẩu không trùng nhau!<bo Đồng ý><ix>"_s);
        return false;
    }
    return true;
}

bool frmUserCreation::SaveUser()
{
    const int level = SelectedLevel();
    bool saved = false;
    try {
        if (m_mode == 1) {
            const QString name = VietTextHelper::encode(txtUserName->text().trimmed(), DataCharset);
            operators::CreateOperator(YearConnection, name, level, txtPD[0]->text(), chMK->isChecked());
            saved = true;
        } else if (m_editing) {
            // The update counts as saved only when the returned count is above zero.
            saved = operators::UpdateOperator(YearConnection, m_editing->userName, txtPD[0]->text(),
                                              chMK->isChecked())
                > 0;
        }
    } catch (...) {
        // The error is captured and dropped; the generic failure message below reports it.
        CaptureError();
        saved = false;
    }
    // The list of the selected level reloads even after a failure.
    if (frmQTND* admin = Forms::find<frmQTND>())
        admin->Load_Data(level);
    if (!saved)
        ShowMessage(ProductTitle(), SaveFailure);
    return saved;
}

void frmUserCreation::cmdFun_Click(int index)
{
    if (index != 0) {
        reject();
        return;
    }
    if (!ValidateUserInput())
        return;
    const bool saved = SaveUser();
    // Typed passwords are cleared whatever the result.
    for (QLineEdit* box : txtPD)
        box->clear();
    // A failed save rejects, so the dialog closes after the failure message.
    if (saved)
        accept();
    else
        reject();
}

void frmUserCreation::done(int result)
{
    QDialog::done(result);
    // The dialog is unloaded after it has ended, and only when it is still registered as loaded.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
