#include "mainwin/frmLogin.h"

#include "common/LegacyRuntime.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "data/SettingsRows.h"
#include "mainwin/LoginLookup.h"
#include "mainwin/frmAbout.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QApplication>
#include <QPushButton>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

const QString DatabaseErrorMessage = u"Lỗi truy xuất CSDL!<bo Đồ&ng ý><ie>"_s;

} // namespace

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint)
{
    setupUi(this);
    picPictureBox->setPixmap(TessarinLogo(48));
    connect(cmdDangNhap, &QPushButton::clicked, this, &frmLogin::cmdDangNhap_Click);
    connect(cmdHuyLenh, &QPushButton::clicked, this, &QDialog::reject);

    HourglassCursor wait;
    pDialogResult = false;
    blLoad = false;
    if (!YearConnection.isOpen())
        return;
    loadRememberedName();
}

void frmLogin::loadRememberedName()
{
    std::optional<QVariant> name;
    try {
        name = ReadSetting(YearConnection, SettingsTable::Exam, u"CurrentUser"_s);
    } catch (const db::DbException&) {
        ReportBatchOpenFailure(CaptureError(), true);
        return;
    }
    // A Null remembered name leaves the box empty; the dialog is still
    // offered, so the main window's login command never fails silently.
    if (name && !name->isNull()) {
        txtUserName->setText(VietTextHelper::decode(name->toString(), DataCharset));
        txtUserName->selectAll();
    }
    txtUserName->setFocus();
    blLoad = true;
}

bool frmLogin::ShowLogin(QWidget* owner)
{
    frmLogin* dlg = Forms::get<frmLogin>();
    if (owner && dlg->parentWidget() != owner)
        dlg->setParent(owner, dlg->windowFlags());
    if (dlg->blLoad)
        dlg->exec();
    const bool result = dlg->pDialogResult;
    Forms::unload(dlg);
    return result;
}

void frmLogin::done(int result)
{
    QDialog::done(result);
    // The dialog unloads itself however it finishes; its caller may still
    // read pDialogResult, as the registry deletes it only later.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

void frmLogin::refuse(const QString& markup, QLineEdit* focus)
{
    ShowMessage(ProductTitle(), markup);
    focus->setFocus();
    focus->selectAll();
}

void frmLogin::cmdDangNhap_Click()
{
    const QString typedName = txtUserName->text();
    const QString storedName = VietTextHelper::encode(typedName, DataCharset);
    // The typed password is kept only until it has been checked: the box is
    // emptied at once and the copy overwritten on every way out.
    QString password = txtPassword->text();
    txtPassword->clear();
    struct Wipe
    {
        QString& text;
        ~Wipe() { text.fill(u'\0'); }
    } wipe{password};

    QString storedPassword;
    bool enabled = false;
    quint8 level = 0;
    {
        RecordsetPtr rs;
        // The name is a bound value: quotes or any other character in it
        // cannot change the query. UserName compares without regard to case.
        if (!OpenOperatorLogin(rs, YearConnection, storedName)) {
            ShowMessage(ProductTitle(), DatabaseErrorMessage);
            return;
        }
        try {
            if (IsRecordsetEmpty(rs)) {
                CloseRecordset(rs);
                refuse(u"Bạn nhập sai <b>Tên truy cập<nb>!<ie><bo Đồ&ng ý>"_s, txtUserName);
                return;
            }
            storedPassword = rs->value(u"Password"_s).toString();
            enabled = IsTrue(rs->value(u"EnablePassword"_s));
            level = ToByte(rs->value(u"UserLevel"_s));
            CloseRecordset(rs);
        } catch (const db::DbException&) {
            ShowQueryError(DatabaseErrorMessage);
            return;
        }
    }

    if (!enabled) {
        // An operator the administrator has not given a password may not log
        // in; say so instead of closing without a word.
        refuse(u"Người dùng này chưa được <b>đặt mật khẩu<nb> nên không thể đăng nhập!<br>"
               u"Hãy liên hệ với <b>người quản trị<nb>.<ix><bo Đồ&ng ý>"_s,
               txtUserName);
        return;
    }

    bool right = false;
    try {
        right = OperatorPasswordMatches(storedName, storedPassword, password);
    } catch (const db::DbException&) {
        ShowQueryError(DatabaseErrorMessage);
        return;
    }
    if (!right) {
        refuse(u"Bạn nhập sai <b>Mật khẩu<nb>!<ie><bo Đồ&ng ý>"_s, txtPassword);
        return;
    }

    // Remember the name for the next login first, with the hash of a password
    // that only the school's user list kept until now: when that fails,
    // nothing of the logged-in state has changed.
    try {
        const QString kept = PasswordKeptAfterLogin(storedPassword, password);
        db::Transaction transaction(YearConnection);
        KeepLoginPassword(YearConnection, storedName, storedPassword, kept);
        UpdateSetting(YearConnection, SettingsTable::Exam, u"CurrentUser"_s, storedName);
        transaction.commit();
        storedPassword = kept;
    } catch (const db::DbException&) {
        ShowQueryError(DatabaseErrorMessage);
        return;
    }

    LoggedIn = true;
    CurrentUser = storedName;
    // The stored hash, not the typed password: it identifies the operator's
    // row among imported operators without keeping a secret in memory.
    CurrentPasswordEncoded = storedPassword;
    CurrentUserLevel = level;
    dataHost().updateMenuState();
    pDialogResult = true;
    accept();
}
