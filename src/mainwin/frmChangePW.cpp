#include "mainwin/frmChangePW.h"

#include "common/Messages.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/Operators.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

frmChangePW::frmChangePW(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    connect(Check1, &QCheckBox::clicked, this, &frmChangePW::Check1_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmChangePW::cmdOK_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &QDialog::reject);
    Label1->setText(Label1->text() + u" "_s + VietTextHelper::decode(CurrentUser, DataCharset));
    // The dialog opens on the old password, not on the tick box first in the
    // tab order: a Space typed there would untick it and lock the form.
    PWcu->setFocus();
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
