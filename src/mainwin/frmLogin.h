#pragma once
// The login dialog: identifies the operator who works on the open
// school-year data by name and password against the operators of the
// working exam (exmUsers).
//
// Callers load it through the window registry, show it modally and read
// pDialogResult afterwards; the dialog unloads itself when it finishes.
//
//   frmLogin* dlg = Forms::get<frmLogin>();
//   if (dlg->blLoad) dlg->exec();
//   const bool ok = dlg->pDialogResult;
//
// Only a successful login changes the shared state: CurrentUser (the name as
// typed), CurrentUserLevel (the operator's level), CurrentPasswordEncoded
// (the operator's stored password hash, never the typed password) and the
// remembered name in exmSYSVARS; the menus are then brought up to date.
//
// The controls are laid out in frmLogin.ui.
#include "ui_frmLogin.h"

#include <QDialog>
#include <QString>

// Set once an operator has logged in during the run.
inline bool LoggedIn = false;
// LoggedIn back to its state at program start (tests).
inline void ResetLoginState()
{
    LoggedIn = false;
}

class frmLogin : public QDialog, public Ui::frmLogin
{
    Q_OBJECT

public:
    explicit frmLogin(QWidget* parent = nullptr);

    // Loads the dialog, shows it modally (when its load succeeded) and
    // returns whether an operator logged in.
    static bool ShowLogin(QWidget* owner = nullptr);

    bool pDialogResult = false;   // true only after a successful login
    bool blLoad = false;          // true when the load succeeded

    void cmdDangNhap_Click();

    void done(int result) override;

private:
    void loadRememberedName();
    void refuse(const QString& markup, QLineEdit* focus);
};
