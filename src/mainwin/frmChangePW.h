#pragma once
// The password change: the logged-in operator (CurrentUser at the level
// CurrentUserLevel) changes his own password in exmUsers after typing the
// old one, which is checked against the stored hash. An empty new password
// removes the password. The new password takes effect at the next login.
//
// The main window shows it modally without a load-flag test; the dialog
// unloads itself when it finishes.
//
// The controls are laid out in frmChangePW.ui.
#include "ui_frmChangePW.h"

#include <QDialog>

class frmChangePW : public QDialog, public Ui::frmChangePW
{
    Q_OBJECT

public:
    explicit frmChangePW(QWidget* parent = nullptr);

    // "&Cập nhật": checks and stores the new password; the dialog closes
    // once it is stored, or when no operator is found to store it for.
    void cmdOK_Click();
    void Check1_Click();

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refuse(const QString& markup, QLineEdit* focus);
};
