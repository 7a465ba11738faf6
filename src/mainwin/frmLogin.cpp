#include "mainwin/frmLogin.h"

#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/frmAbout.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

struct Hourglass
{
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

const QString DatabaseErrorMessage = u"Lỗi truy xuất CSDL!<bo Đồ&ng ý><ie>"_s;

// The operator's level as a byte; false when the stored value is not one.
bool toLevel(const QVariant& value, quint8& level)
{
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    if (value.isNull() || !ok || n < 0 || n > 255)
        return false;
    level = quint8(n);
    return true;
}

} // namespace

frmLogin::frmLogin(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint
                          | Qt::WindowTitleHint)
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"Dang nhap he thong"_s);
    setModal(true);
    buildWindow();

    Hourglass wait;
    pDialogResult = false;
    blLoad = false;
    if (!YearConnection.isOpen())
        return;
    loadRememberedName();
}

void frmLogin::buildWindow()
{
    fraFrame = new QFrame(this);
    fraFrame->setObjectName(u"fraFrame"_s);
    fraFrame->setAutoFillBackground(true);
    QPalette white = fraFrame->palette();
    white.setColor(QPalette::Window, Qt::white);
    fraFrame->setPalette(white);
    fraFrame->setFrameShape(QFrame::StyledPanel);

    picPictureBox = new QLabel(fraFrame);
    picPictureBox->setObjectName(u"picPictureBox"_s);
    picPictureBox->setPixmap(TessarinLogo(48));
    lblBrevant = new QLabel(u"Tessarin"_s, fraFrame);
    lblBrevant->setObjectName(u"lblBrevant"_s);
    QFont title = lblBrevant->font();
    title.setPointSizeF(14);
    title.setBold(true);
    lblBrevant->setFont(title);
    lblKalvoro = new QLabel(u"Kalvoro"_s, fraFrame);
    lblKalvoro->setObjectName(u"lblKalvoro"_s);
    lblVersion30 = new QLabel(u"Version 2.0 "_s, fraFrame);
    lblVersion30->setObjectName(u"lblVersion30"_s);

    auto* banner = new QHBoxLayout(fraFrame);
    banner->addWidget(picPictureBox);
    auto* names = new QVBoxLayout;
    names->addWidget(lblBrevant);
    names->addWidget(lblKalvoro);
    banner->addLayout(names, 1);
    banner->addWidget(lblVersion30, 0, Qt::AlignBottom);

    lblUserName = new QLabel(u"Tên truy nhập:"_s, this);
    lblUserName->setObjectName(u"lblUserName"_s);
    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(u"txtUserName"_s);
    lblUserName->setBuddy(txtUserName);
    lblPassword = new QLabel(u"Mật khẩu:"_s, this);
    lblPassword->setObjectName(u"lblPassword"_s);
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(u"txtPassword"_s);
    txtPassword->setEchoMode(QLineEdit::Password);
    txtPassword->setStyleSheet(u"QLineEdit { lineedit-password-character: 42; }"_s);
    txtPassword->setMaxLength(15);
    lblPassword->setBuddy(txtPassword);

    cmdDangNhap = new QPushButton(u"Đăng &nhập"_s, this);
    cmdDangNhap->setObjectName(u"cmdDangNhap"_s);
    cmdDangNhap->setDefault(true);
    cmdHuyLenh = new QPushButton(u"&Huỷ lệnh"_s, this);
    cmdHuyLenh->setObjectName(u"cmdHuyLenh"_s);
    cmdHuyLenh->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(lblUserName, 0, 0);
    fields->addWidget(txtUserName, 0, 1);
    fields->addWidget(lblPassword, 1, 0);
    fields->addWidget(txtPassword, 1, 1);
    fields->setColumnMinimumWidth(1, 180);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdDangNhap);
    buttons->addWidget(cmdHuyLenh);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraFrame);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdDangNhap, &QPushButton::clicked, this, &frmLogin::cmdDangNhap_Click);
    connect(cmdHuyLenh, &QPushButton::clicked, this, &QDialog::reject);
}

void frmLogin::loadRememberedName()
{
    RecordsetPtr rs;
    if (!OpenRecordsetBatch(rs, u"SELECT sDefault FROM exmSYSVARS WHERE UCASE(sVar) = 'CURRENTUSER'"_s,
                            YearConnection, true))
        return;
    try {
        // A Null remembered name leaves the box empty; the dialog is still
        // offered, so the main window's login command never fails silently.
        if (!IsRecordsetEmpty(rs)) {
            const QVariant name = rs->value(u"sDefault"_s);
            if (!name.isNull()) {
                txtUserName->setText(VietTextHelper::decode(name.toString(), DataCharset));
                txtUserName->selectAll();
            }
        }
        CloseRecordset(rs);
    } catch (...) {
        rs.reset();
        return;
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
        if (!OpenRecordset(u"SELECT UserName, Password, EnablePassword, UserLevel FROM exmUsers "
                           u"WHERE UserName = ?"_s,
                           YearConnection, rs, {storedName})) {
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
            const QVariant enable = rs->value(u"EnablePassword"_s);
            enabled = !enable.isNull() && enable.toLongLong() != 0;
            const bool levelOk = toLevel(rs->value(u"UserLevel"_s), level);
            CloseRecordset(rs);
            if (!levelOk) {
                ShowMessage(ProductTitle(), DatabaseErrorMessage);
                return;
            }
        } catch (...) {
            CaptureError();
            ShowMessage(ProductTitle(), DatabaseErrorMessage);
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

    const bool right = VerifyPassword(storedPassword, password);
    if (!right) {
        refuse(u"Bạn nhập sai <b>Mật khẩu<nb>!<ie><bo Đồ&ng ý>"_s, txtPassword);
        return;
    }

    // Remember the name for the next login first: when that fails, nothing
    // of the logged-in state has changed.
    try {
        YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = ? WHERE UCASE(sVar) = 'CURRENTUSER'"_s,
                               {storedName});
    } catch (...) {
        CaptureError();
        ShowMessage(ProductTitle(), DatabaseErrorMessage);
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
