#include "mainwin/frmUserCreation.h"

#include "common/Messages.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/frmQTND.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <QVBoxLayout>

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
    setObjectName(u"frmUserCreation"_s);
    setWindowTitle(u"User Creation/Modifying"_s);
    setModal(true);
    buildWindow();

    const frmQTND* admin = Forms::find<frmQTND>();
    m_mode = admin ? admin->nModi : 1;
    if (m_mode < 1 || m_mode > 4)
        m_mode = 1;
    LoadUserForEdit(m_mode == 1, m_mode == 1 ? 0 : m_mode - 2);
}

void frmUserCreation::buildWindow()
{
    lblTieude[0] = new QLabel(u"Tên truy cập"_s, this);
    lblTieude[0]->setObjectName(u"lblTieude_0"_s);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(u"txtUserName"_s);
    txtUserName->setMaxLength(10);
    txtUserName->setValidator(new NameValidator(txtUserName));
    lblTieude[0]->setBuddy(txtUserName);

    chMK = new QCheckBox(u"Đặt mật khẩu"_s, this);
    chMK->setObjectName(u"chMK"_s);
    chMK->setChecked(true);

    const QString captions[2] = {u"Mật khẩu"_s, u"Xác nhận mật khẩu"_s};
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(captions[i], this);
        label->setObjectName(u"lblTieude_"_s + QString::number(i + 2));
        lblTieude[size_t(i + 2)] = label;
        auto* box = new QLineEdit(this);
        box->setObjectName(u"txtPD_"_s + QString::number(i));
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
        box->setMaxLength(15);
        label->setBuddy(box);
        txtPD[size_t(i)] = box;
    }

    fraUserLevel = new QGroupBox(u"Mức người sử dụng"_s, this);
    fraUserLevel->setObjectName(u"fraUserLevel"_s);
    auto* levels = new QVBoxLayout(fraUserLevel);
    for (int i = 0; i < operators::LevelCount; ++i) {
        auto* option = new QRadioButton(operators::LevelCaption(i), fraUserLevel);
        option->setObjectName(u"optMuc_"_s + QString::number(i));
        optMuc[size_t(i)] = option;
        levels->addWidget(option);
    }

    cmdFun[0] = new QPushButton(u"&Cập nhật"_s, this);
    cmdFun[0]->setObjectName(u"cmdFun_0"_s);
    cmdFun[0]->setDefault(true);
    cmdFun[1] = new QPushButton(u"Đó&ng"_s, this);
    cmdFun[1]->setObjectName(u"cmdFun_1"_s);
    cmdFun[1]->setAutoDefault(false);
    connect(cmdFun[0], &QPushButton::clicked, this, [this] { cmdFun_Click(0); });
    connect(cmdFun[1], &QPushButton::clicked, this, [this] { cmdFun_Click(1); });

    auto* fields = new QGridLayout;
    fields->addWidget(lblTieude[0], 0, 0);
    fields->addWidget(txtUserName, 0, 1);
    fields->addWidget(chMK, 1, 1);
    fields->addWidget(lblTieude[2], 2, 0);
    fields->addWidget(txtPD[0], 2, 1);
    fields->addWidget(lblTieude[3], 3, 0);
    fields->addWidget(txtPD[1], 3, 1);
    fields->setColumnMinimumWidth(1, 180);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdFun[0]);
    buttons->addWidget(cmdFun[1]);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(fraUserLevel);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmUserCreation::LoadUserForEdit(bool create, int level)
{
    for (QLineEdit* box : txtPD) {
        QFont bold = box->font();
        bold.setBold(true);
        box->setFont(bold);
        box->clear();
    }
    m_editing.reset();
    if (create) {
        optMuc[0]->setChecked(true);
        for (QRadioButton* option : optMuc)
            option->setEnabled(true);
        txtUserName->setEnabled(true);
        chMK->setChecked(true);
        return;
    }

    level = std::clamp(level, 0, operators::LevelCount - 1);
    for (int i = 0; i < operators::LevelCount; ++i) {
        optMuc[size_t(i)]->setChecked(i == level);
        optMuc[size_t(i)]->setEnabled(i == level);
    }
    if (const frmQTND* admin = Forms::find<frmQTND>())
        m_editing = admin->SelectedOperator(level);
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
    if (!chMK->isChecked())
        return true;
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
            saved = operators::UpdateOperator(YearConnection, m_editing->userName, txtPD[0]->text(),
                                              chMK->isChecked())
                > 0;
        }
    } catch (...) {
        CaptureError();
        saved = false;
    }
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
    for (QLineEdit* box : txtPD)
        box->clear();
    if (saved)
        accept();
    else
        reject();
}

void frmUserCreation::done(int result)
{
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
