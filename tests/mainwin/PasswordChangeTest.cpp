// The logged-in operator's password change: the old password is checked
// against the stored hash, only a hash is stored, and a change that cannot be
// stored is never passed off as done.
#include "mainwin/OperatorTestFixture.h"
#include "mainwin/frmChangePW.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using testsupport::OperatorSpec;

namespace {

class PasswordChangeTest : public testsupport::OperatorTestFixture
{
protected:
    void SetUp() override
    {
        OperatorTestFixture::SetUp();
        // ASSERT_FALSE(HasFatalFailure()) stops SetUp here if the base fixture failed fatally,
        // because an ASSERT inside the base SetUp only returns from that call and would otherwise
        // let the operators be written on top of a broken setup.
        ASSERT_FALSE(HasFatalFailure());
        // Three operators at levels 0, 1 and 2. Only GiaoVu, the one the tests log in as, gets the
        // fourth value cu123, which the tests use as the old password. KhongMK's Password is
        // checked to stay null, so it is the operator without a password.
        setOperators({{u"U00001"_s, u"Admin"_s, 0},
                      {u"U10001"_s, u"GiaoVu"_s, 1, u"cu123"_s},
                      {u"U20001"_s, u"KhongMK"_s, 2}});
        // The name and the level together pick out the logged-in operator. The refusal cases show
        // that a right name with a wrong level is not found.
        CurrentUser = u"GiaoVu"_s;
        CurrentUserLevel = 1;
    }

    // Loads or fetches the dialog through Forms::get and fills the old, new and confirmation
    // boxes. It does not press OK, so each test chooses how to confirm or leave.
    frmChangePW* type(const QString& oldPassword, const QString& newPassword, const QString& confirmation)
    {
        frmChangePW* dlg = Forms::get<frmChangePW>();
        dlg->PWcu->setText(oldPassword);
        dlg->PWmoi->setText(newPassword);
        dlg->PWmoi2->setText(confirmation);
        return dlg;
    }

    // Reads the column as a raw QVariant, so a null Password (no password at all) stays
    // distinguishable from a stored text.
    QVariant storedPassword(const QString& name) { return column(name, u"Password"_s); }
};

// Check1 starts ticked. Unticking it disables all three password boxes and OK, and ticking it
// again brings them back.
TEST_F(PasswordChangeTest, NamesTheOperatorAndStartsWithEverythingEnabled)
{
    frmChangePW* dlg = Forms::get<frmChangePW>();
    EXPECT_EQ(dlg->windowTitle(), u"User Password Setting"_s);
    EXPECT_EQ(dlg->Label1->text(), u"Thay đổi mật khẩu cho: GiaoVu"_s);
    EXPECT_TRUE(dlg->Check1->isChecked());
    EXPECT_EQ(dlg->PWcu->echoMode(), QLineEdit::Password);

    dlg->Check1->click();
    for (QWidget* w : {static_cast<QWidget*>(dlg->PWcu), static_cast<QWidget*>(dlg->PWmoi),
                       static_cast<QWidget*>(dlg->PWmoi2), static_cast<QWidget*>(dlg->cmdOK)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    dlg->Check1->click();
    EXPECT_TRUE(dlg->cmdOK->isEnabled());
    EXPECT_TRUE(dlg->PWcu->isEnabled());
}

TEST_F(PasswordChangeTest, OpensWithTheFocusOnTheOldPassword)
{
    frmChangePW* dlg = Forms::get<frmChangePW>();
    dlg->show();
    dlg->activateWindow();
    // Waiting for the window to become active is needed because QApplication::focusWidget reports
    // focus only inside the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    ASSERT_EQ(QApplication::focusWidget(), dlg->PWcu);

    // What is typed first goes into the box; a Space does not untick the form.
    QTest::keyClicks(QApplication::focusWidget(), u"cu 1"_s);
    EXPECT_EQ(dlg->PWcu->text(), u"cu 1"_s);
    EXPECT_TRUE(dlg->Check1->isChecked());
    EXPECT_TRUE(dlg->cmdOK->isEnabled());

    // The tab order is kept: the tick box comes before the password boxes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), dlg->Check1);
}

// The cases run one after another on the same operator. Each round's new password becomes the next
// round's old one, so a hash that failed to store would break every later round. The quote and
// Vietnamese cases check that such text survives the round trip through the hash.
TEST_F(PasswordChangeTest, RightOldPasswordStoresTheNewOneAsAHash)
{
    const struct
    {
        const char* name;
        QString newPassword;
    } cases[] = {
        {"plain", u"moi456"_s},
        {"with a quote", u"a'b\"c"_s},
        {"Vietnamese", u"mật khẩu"_s},
    };
    QString current = u"cu123"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmChangePW* dlg = type(current, c.newPassword, c.newPassword);
        dlg->cmdOK_Click();
        // A successful change unloads the dialog.
        EXPECT_FALSE(Forms::isLoaded(dlg));
        const QString stored = storedPassword(u"GiaoVu"_s).toString();
        // The stored value is a hash and not the typed text. Verifying it against the new password
        // succeeds and against the replaced one fails.
        EXPECT_TRUE(IsPasswordHash(stored));
        EXPECT_TRUE(VerifyPassword(stored, c.newPassword));
        EXPECT_FALSE(VerifyPassword(stored, current));
        current = c.newPassword;
    }
}

TEST_F(PasswordChangeTest, EmptyNewPasswordRemovesIt)
{
    // Empty new and confirmation boxes store a null Password rather than a hash of the empty text.
    frmChangePW* dlg = type(u"cu123"_s, QString(), QString());
    dlg->cmdOK_Click();
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_TRUE(storedPassword(u"GiaoVu"_s).isNull());

    // Without a password, the old one is the empty text.
    dlg = type(QString(), u"lai"_s, u"lai"_s);
    dlg->cmdOK_Click();
    EXPECT_TRUE(VerifyPassword(storedPassword(u"GiaoVu"_s).toString(), u"lai"_s));
}

TEST_F(PasswordChangeTest, NameTypedInAnotherCaseAtLoginStillFindsTheOperator)
{
    // The login name is in upper case while the table holds GiaoVu; the change still lands on
    // GiaoVu's row.
    CurrentUser = u"GIAOVU"_s;
    frmChangePW* dlg = type(u"cu123"_s, u"x"_s, u"x"_s);
    dlg->cmdOK_Click();
    EXPECT_TRUE(VerifyPassword(storedPassword(u"GiaoVu"_s).toString(), u"x"_s));
}

TEST_F(PasswordChangeTest, AnOperatorWhosePasswordTheSchoolKeepsIsCheckedAgainstTheSchool)
{
    // Copied from the school's list between exams and not logged in since:
    // the old password is the one the school's list keeps (GiaoVu's there).
    YearConnection.execute(u"UPDATE exmUsers SET Password = ? WHERE UserName = 'GiaoVu'"_s,
                           {PasswordKeptBySchool()});
    // The refusal message is scripted before the click. The dialog stays loaded and the stored
    // value is left exactly as it was.
    messages().expectMessage(u"Mật khẩu cũ không đúng!<ix><bo Đồng ý>"_s);
    frmChangePW* dlg = type(u"cu123"_s, u"x"_s, u"x"_s);
    dlg->show();
    dlg->cmdOK_Click();
    EXPECT_TRUE(Forms::isLoaded(dlg));
    EXPECT_EQ(storedPassword(u"GiaoVu"_s).toString(), PasswordKeptBySchool());
    // The refused dialog is still loaded, so it is unloaded before the second attempt with the
    // school's password.
    Forms::unload(dlg);

    // The second attempt closes the dialog and replaces the school's value with a hash of x.
    dlg = type(u"giaovu123"_s, u"x"_s, u"x"_s);
    dlg->cmdOK_Click();
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_TRUE(VerifyPassword(storedPassword(u"GiaoVu"_s).toString(), u"x"_s));
}

// Each case sets the login, fills the boxes and expects exactly one message. It then checks
// whether the dialog stays open, that focus is on the offending box with all its text selected,
// and that neither GiaoVu's nor KhongMK's stored value changed.
TEST_F(PasswordChangeTest, RefusalsChangeNothing)
{
    const struct
    {
        const char* name;
        QString user;
        int level;
        QString oldPassword, newPassword, confirmation;
        QString message;
        bool staysOpen;
        const char* focus;
    } cases[] = {
        {"new passwords differ", u"GiaoVu"_s, 1, u"cu123"_s, u"abc"_s, u"abd"_s,
         u"Mật khẩu mới không trùng nhau!<ix><bo Đồng ý>"_s, true, "PWmoi"},
        {"wrong old password", u"GiaoVu"_s, 1, u"CU123"_s, u"abc"_s, u"abc"_s,
         u"Mật khẩu cũ không đúng!<ix><bo Đồng ý>"_s, true, "PWcu"},
        {"old password given where none is stored", u"KhongMK"_s, 2, u"x"_s, u"abc"_s, u"abc"_s,
         u"Mật khẩu cũ không đúng!<ix><bo Đồng ý>"_s, true, "PWcu"},
        // the operator's level was changed after the login
        {"no operator at that level", u"GiaoVu"_s, 2, u"cu123"_s, u"abc"_s, u"abc"_s,
         u"Không tìm thấy <b>người dùng đang đăng nhập<nb>"_s, false, nullptr},
        {"no operator of that name", u"DaXoa"_s, 1, QString(), u"abc"_s, u"abc"_s,
         u"Mật khẩu chưa được thay đổi!<ix><bo Đồng ý>"_s, false, nullptr},
    };
    // GiaoVu's value is taken once before the loop, so every case is compared with the original
    // and not with what an earlier case left.
    const QVariant giaoVu = storedPassword(u"GiaoVu"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentUser = c.user;
        CurrentUserLevel = quint8(c.level);
        frmChangePW* dlg = type(c.oldPassword, c.newPassword, c.confirmation);
        // The dialog is shown so that focus can be checked for the cases that keep it open.
        dlg->show();
        messages().expectMessage(c.message);
        dlg->cmdOK_Click();
        EXPECT_EQ(Forms::isLoaded(dlg), c.staysOpen);
        // Only the cases that keep the dialog open name a box to focus. Those dialogs are unloaded
        // so that the next case's type() does not reuse one already refused.
        if (c.focus) {
            QLineEdit* box = dlg->findChild<QLineEdit*>(QString::fromLatin1(c.focus));
            EXPECT_EQ(dlg->focusWidget(), box);
            EXPECT_EQ(box->selectedText(), box->text());
            Forms::unload(dlg);
        }
        EXPECT_EQ(storedPassword(u"GiaoVu"_s), giaoVu);
        EXPECT_TRUE(storedPassword(u"KhongMK"_s).isNull());
    }
}

TEST_F(PasswordChangeTest, DatabaseFailureIsReportedAndTheDialogStaysOpen)
{
    // Renaming the table makes the update fail. An error message is expected and the dialog stays
    // open, so the change is not passed off as done.
    YearConnection.execute(u"ALTER TABLE exmUsers RENAME TO exmUsersGone"_s);
    frmChangePW* dlg = type(u"cu123"_s, u"abc"_s, u"abc"_s);
    messages().expectMessage(u"Lỗi số"_s);
    dlg->cmdOK_Click();
    EXPECT_TRUE(Forms::isLoaded(dlg));
}

TEST_F(PasswordChangeTest, EscapeOrCancelStoresNothing)
{
    frmChangePW* dlg = type(u"cu123"_s, u"abc"_s, u"abc"_s);
    const QVariant before = storedPassword(u"GiaoVu"_s);
    dlg->show();
    // Escape unloads the dialog without writing, and the Password value compares equal to the one
    // read before.
    QTest::keyClick(dlg, Qt::Key_Escape);
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(storedPassword(u"GiaoVu"_s), before);
}

} // namespace
