#include "mainwin/frmChangePW.h"

#include "common/Messages.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/Operators.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmChangePW::frmChangePW(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"frmChangePW"_s);
    setWindowTitle(u"User Password Setting"_s);
    setModal(true);
    buildWindow();
    Label1->setText(Label1->text() + u" "_s + VietTextHelper::decode(CurrentUser, DataCharset));
}

void frmChangePW::buildWindow()
{
    Label1 = new QLabel(u"Thay đổi mật khẩu cho:"_s, this);
    Label1->setObjectName(u"Label1"_s);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    Check1 = new QCheckBox(u"Đặt mật khẩu"_s, this);
    Check1->setObjectName(u"Check1"_s);
    Check1->setChecked(true);
    connect(Check1, &QCheckBox::clicked, this, &frmChangePW::Check1_Click);

    auto passwordBox = [this](const char* name) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setEchoMode(QLineEdit::Password);
        box->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
        return box;
    };
    Label2 = new QLabel(u"Mật khẩu cũ"_s, this);
    Label2->setObjectName(u"Label2"_s);
    PWcu = passwordBox("PWcu");
    Label3 = new QLabel(u"Mật khẩu mới"_s, this);
    Label3->setObjectName(u"Label3"_s);
    PWmoi = passwordBox("PWmoi");
    Label4 = new QLabel(u"Xác nhận mật khẩu mới"_s, this);
    Label4->setObjectName(u"Label4"_s);
    PWmoi2 = passwordBox("PWmoi2");
    Label2->setBuddy(PWcu);
    Label3->setBuddy(PWmoi);
    Label4->setBuddy(PWmoi2);

    cmdOK = new QPushButton(u"&Cập nhật"_s, this);
    cmdOK->setObjectName(u"cmdOK"_s);
    cmdOK->setDefault(true);
    cmdHuy = new QPushButton(u"&Huỷ lệnh"_s, this);
    cmdHuy->setObjectName(u"cmdHuy"_s);
    cmdHuy->setAutoDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmChangePW::cmdOK_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(Check1, 0, 1);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(PWcu, 1, 1);
    fields->addWidget(Label3, 2, 0);
    fields->addWidget(PWmoi, 2, 1);
    fields->addWidget(Label4, 3, 0);
    fields->addWidget(PWmoi2, 3, 1);
    fields->setColumnMinimumWidth(1, 180);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdHuy);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmChangePW::Check1_Click()
{
    const bool on = Check1->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(PWcu), static_cast<QWidget*>(PWmoi),
                       static_cast<QWidget*>(PWmoi2), static_cast<QWidget*>(cmdOK)})
        w->setEnabled(on);
}

void frmChangePW::refuse(const QString& markup, QLineEdit* focus)
{
    ShowMessage(ProductTitle(), markup);
    focus->setFocus();
    focus->selectAll();
}

void frmChangePW::cmdOK_Click()
{
    if (!cmdOK->isEnabled())
        return;
    if (PWmoi2->text() != PWmoi->text()) {
        refuse(u"Mật khẩu mới không trùng nhau!<ix><bo Đồng ý>"_s, PWmoi);
        return;
    }
    operators::PasswordChange result;
    try {
        result = operators::ChangeOwnPassword(YearConnection, CurrentUser, CurrentUserLevel, PWcu->text(),
                                              PWmoi->text());
    } catch (...) {
        // Nothing was stored: the dialog stays open with what was typed.
        ShowErrorNumber(CaptureError(), this, u"cmdOK_Click"_s);
        return;
    }
    switch (result) {
    case operators::PasswordChange::WrongOldPassword:
        refuse(u"Mật khẩu cũ không đúng!<ix><bo Đồng ý>"_s, PWcu);
        return;
    case operators::PasswordChange::NoOperator:
        // The operator's row is gone or his level was changed since the
        // login: nothing was stored, and the operator is told so.
        ShowMessage(ProductTitle(), u"Không tìm thấy <b>người dùng đang đăng nhập<nb> trong danh sách người dùng "
                                    u"của kỳ thi.<br>Mật khẩu chưa được thay đổi!<ix><bo Đồng ý>"_s);
        reject();
        return;
    case operators::PasswordChange::Changed:
        accept();
        return;
    }
}

void frmChangePW::keyPressEvent(QKeyEvent* event)
{
    // Enter presses "&Cập nhật" while it can be pressed; otherwise it moves
    // to the next control, as Tab does.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier && !cmdOK->isEnabled()) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmChangePW::done(int result)
{
    for (QLineEdit* box : {PWcu, PWmoi, PWmoi2})
        box->clear();
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
