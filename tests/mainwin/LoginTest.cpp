// The login dialog against the operators of a sample school's exam tables.
#include "mainwin/frmLogin.h"

#include "data/CurrentExam.h"
#include "data/DataFixture.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/text/VietTextHelper.h"
#include "support/FailOnUnexpected.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Builds a school of 40 pupils, opens its connections, creates the exam tables from the template
// and adds three operators. Each test then starts logged in as Truoc at level 2 with a known
// encoded password, so a failed login can be seen to leave all three as they were.
class LoginTest : public testsupport::DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        writeSchool({.pupils = 40});
        openSchoolConnections();
        // An ASSERT failing in SetUp makes gtest skip the test body.
        ASSERT_TRUE(CreateTablesFromTemplate(ExamTables(), YearConnection, 2));
        // Operators beside the school's: one the administrator has given no
        // password to, one with a quote in the name, one with an empty password.
        addOperator(u"KhongMK"_s, 2, HashPassword(u"abc"_s), false);
        addOperator(u"O'Neil"_s, 1, HashPassword(u"quote1"_s), true);
        addOperator(u"TrongMK"_s, 2, QVariant(), true);
        // Login state is reset first, so the current-user globals hold only the values set below.
        ResetLoginState();
        CurrentUser = u"Truoc"_s;
        CurrentUserLevel = 2;
        CurrentPasswordEncoded = u"truoc"_s;
    }

    void TearDown() override
    {
        // Child forms are unloaded and then deleted, so no login dialog carries into the next
        // test.
        Forms::unloadChildForms();
        Forms::deleteUnloaded();
        DataFixture::TearDown();
    }

    void addOperator(const QString& name, int level, const QVariant& password, bool enabled)
    {
        // The values are bound, so the quote in O'Neil is stored as part of the name. UserID is U9
        // followed by the name's first four letters.
        YearConnection.execute(u"INSERT INTO exmUsers (UserID, UserName, UserLevel, Password, EnablePassword) "
                               u"VALUES (?, ?, ?, ?, ?)"_s,
                               {QVariant(u"U9"_s + name.left(4)), name, level, password, enabled});
    }

    QString rememberedName()
    {
        // Matches sVar case-blind. A Null sDefault comes back as an empty string.
        return YearConnection
            .scalar(u"SELECT sDefault FROM exmSYSVARS WHERE UCASE(sVar) = 'CURRENTUSER'"_s)
            .toString();
    }

    QString storedPassword(const QString& name)
    {
        // The named operator's stored password value, empty when it is Null or the operator is
        // missing.
        return YearConnection.scalar(u"SELECT Password FROM exmUsers WHERE UserName = ?"_s, {name}).toString();
    }
};

} // namespace

TEST_F(LoginTest, LoginOutcomes)
{
    const QString wrongName = u"Bạn nhập sai <b>Tên truy cập<nb>!<ie><bo Đồ&ng ý>"_s;
    const QString wrongPassword = u"Bạn nhập sai <b>Mật khẩu<nb>!<ie><bo Đồ&ng ý>"_s;
    const QString notEnabled = u"chưa được <b>đặt mật khẩu<nb>"_s;
    struct Case
    {
        QString name;
        QString password;
        QString message;     // empty: logged in
        int level = 0;
    };
    // level is read only when a case logs in. CurrentUser takes the name as typed, so xemdiem is
    // kept in lower case.
    const Case cases[] = {
        {u"GiaoVu"_s, u"giaovu123"_s, {}, 1},
        {u"xemdiem"_s, u"xemdiem123"_s, {}, 2},          // found in another letter case
        {u"GiaoVu"_s, u"GIAOVU123"_s, wrongPassword},
        {u"Admin"_s, u""_s, {}, 0},                      // no password: only the empty one
        {u"Admin"_s, u"x"_s, wrongPassword},
        {u"TrongMK"_s, u""_s, {}, 2},
        {u"KhongMK"_s, u"abc"_s, notEnabled},             // told why, not refused silently
        {u"O'Neil"_s, u"quote1"_s, {}, 1},
        {u"a' OR '1'='1"_s, u""_s, wrongName},
        {u"KhongCo"_s, u"abc"_s, wrongName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        // All four values, including the remembered name Admin, are set again each pass, so a
        // refused case can be checked to leave every one of them as it was.
        CurrentUser = u"Truoc"_s;
        CurrentUserLevel = 2;
        CurrentPasswordEncoded = u"truoc"_s;
        YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = 'Admin' WHERE UCASE(sVar) = 'CURRENTUSER'"_s);

        // A fresh scope per case: a case that expects no message fails on any message at all.
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        if (!c.message.isEmpty())
            messages->expectMessage(c.message);
        frmLogin* dlg = Forms::get<frmLogin>();
        ASSERT_TRUE(dlg->blLoad);
        dlg->txtUserName->setText(c.name);
        dlg->txtPassword->setText(c.password);
        dlg->cmdDangNhap->click();

        if (c.message.isEmpty()) {
            EXPECT_TRUE(dlg->pDialogResult);
            EXPECT_FALSE(Forms::isLoaded(dlg));
            EXPECT_TRUE(LoggedIn);
            EXPECT_EQ(CurrentUser, c.name);
            EXPECT_EQ(CurrentUserLevel, c.level);
            EXPECT_EQ(rememberedName(), c.name);
            // The operator's stored hash, never the password in any form.
            EXPECT_EQ(CurrentPasswordEncoded, storedPassword(c.name));
            // An empty password has no hash to check. For Admin and TrongMK the stored value is
            // Null and reads as empty.
            if (!c.password.isEmpty()) {
                EXPECT_TRUE(IsPasswordHash(CurrentPasswordEncoded));
                EXPECT_FALSE(CurrentPasswordEncoded.contains(c.password));
            }
        } else {
            EXPECT_FALSE(dlg->pDialogResult);
            EXPECT_TRUE(Forms::isLoaded(dlg));   // waits for the next attempt
            EXPECT_EQ(CurrentUser, u"Truoc"_s);
            EXPECT_EQ(CurrentUserLevel, 2);
            EXPECT_EQ(CurrentPasswordEncoded, u"truoc"_s);
            EXPECT_EQ(rememberedName(), u"Admin"_s);
            // A refused dialog is still loaded, so it is unloaded here before the next case.
            Forms::unload(dlg);
        }
        Forms::deleteUnloaded();
        ResetLoginState();
    }
}

// The working tables that hold no exam: as the first opening of a new
// school-year file creates them (the fixture's tables), and as each opening
// between exams empties and fills them again. Either way the school's
// operators are copied with their passwords left in the school's list.
namespace {

enum class CopiedOperators { FirstOpening, BetweenExams };

class LoginCopiedOperatorsTest : public LoginTest, public ::testing::WithParamInterface<CopiedOperators>
{
};

} // namespace

TEST_P(LoginCopiedOperatorsTest, AreCheckedAgainstTheSchoolAndHashedAtTheirFirstLogin)
{
    // FirstOpening uses the tables as SetUp made them. BetweenExams empties them and copies the
    // school's operators again.
    if (GetParam() == CopiedOperators::BetweenExams) {
        ASSERT_TRUE(ClearExamTables(YearConnection));
        CopyOperatorsFromSchool(YearConnection, SchoolDbPath, CopiedPasswords::KeptBySchool);
    }
    // These three hold the school's marker instead of a hash until they log in; Admin's password
    // is Null.
    for (const QString& name : {u"GiaoVu"_s, u"NhapDiem"_s, u"XemDiem"_s})
        EXPECT_EQ(storedPassword(name), PasswordKeptBySchool()) << name.toStdString();
    EXPECT_TRUE(YearConnection.scalar(u"SELECT Password FROM exmUsers WHERE UserName = 'Admin'"_s).isNull());
    {
        // The school's list is read when the operator logs in: a password
        // changed there counts, an operator removed there is refused.
        db::Connection school = SchoolConnection;
        // The school's list is changed after the copy, so the login can only see these changes by
        // reading the school's list.
        school.execute(u"UPDATE mUsers SET Password = ? WHERE UserName = 'NhapDiem'"_s,
                       {VietTextHelper::EncodePassword(u"moi456"_s)});
        school.execute(u"DELETE FROM mUsers WHERE UserName = 'XemDiem'"_s);
    }

    const QString wrongPassword = u"Bạn nhập sai <b>Mật khẩu<nb>!<ie><bo Đồ&ng ý>"_s;
    // Failed tries come first and must leave the stored value unchanged. XemDiem, removed from the
    // school, is refused even with its old password. GiaoVu typed in lower case and NhapDiem with
    // its new password log in.
    const struct
    {
        QString name;
        QString password;
        bool loggedIn;
    } cases[] = {
        {u"GiaoVu"_s, u"giaovu12"_s, false},   {u"GiaoVu"_s, u""_s, false},
        {u"XemDiem"_s, u"xemdiem123"_s, false}, {u"NhapDiem"_s, u"nhapdiem123"_s, false},
        {u"giaovu"_s, u"giaovu123"_s, true},   {u"NhapDiem"_s, u"moi456"_s, true},
        {u"Admin"_s, u""_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + " / " + c.password.toStdString());
        // Read before the attempt, so it can be compared with the value after.
        const QString before = storedPassword(c.name);
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        if (!c.loggedIn)
            messages->expectMessage(wrongPassword);
        frmLogin* dlg = Forms::get<frmLogin>();
        dlg->txtUserName->setText(c.name);
        dlg->txtPassword->setText(c.password);
        dlg->cmdDangNhap->click();
        EXPECT_EQ(dlg->pDialogResult, c.loggedIn);
        if (c.loggedIn) {
            // The hash made now is stored and is what the login keeps.
            const QString stored = storedPassword(c.name);
            EXPECT_EQ(CurrentPasswordEncoded, stored);
            // An empty password makes no hash, so Admin's stored value stays as it was.
            if (c.password.isEmpty()) {
                EXPECT_EQ(stored, before);
            } else {
                EXPECT_TRUE(IsPasswordHash(stored));
                EXPECT_TRUE(VerifyPassword(stored, c.password));
            }
        } else {
            EXPECT_EQ(storedPassword(c.name), before);
            Forms::unload(dlg);
        }
        Forms::deleteUnloaded();
        ResetLoginState();
    }
    // Only the operators who logged in were hashed.
    EXPECT_EQ(storedPassword(u"XemDiem"_s), PasswordKeptBySchool());
}

INSTANTIATE_TEST_SUITE_P(WorkingTablesWithoutAnExam, LoginCopiedOperatorsTest,
                         ::testing::Values(CopiedOperators::FirstOpening, CopiedOperators::BetweenExams),
                         [](const ::testing::TestParamInfo<CopiedOperators>& info) {
                             // Gives each instance a readable name.
                             return info.param == CopiedOperators::FirstOpening ? "FirstOpening" : "BetweenExams";
                         });

TEST_F(LoginTest, OffersTheRememberedNameSelected)
{
    YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = 'GiaoVu' WHERE UCASE(sVar) = 'CURRENTUSER'"_s);
    frmLogin* dlg = Forms::get<frmLogin>();
    EXPECT_TRUE(dlg->blLoad);
    EXPECT_FALSE(dlg->pDialogResult);
    EXPECT_EQ(dlg->txtUserName->text(), u"GiaoVu"_s);
    // The remembered name is fully selected, so typing replaces it.
    EXPECT_EQ(dlg->txtUserName->selectedText(), u"GiaoVu"_s);
    EXPECT_EQ(dlg->windowTitle(), u"Dang nhap he thong"_s);
    EXPECT_EQ(dlg->txtPassword->maxLength(), 15);
    EXPECT_EQ(dlg->txtPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dlg->cmdDangNhap->isDefault());
    Forms::unload(dlg);
    Forms::deleteUnloaded();

    // A Null remembered name still offers the dialog, with an empty name.
    YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = NULL WHERE UCASE(sVar) = 'CURRENTUSER'"_s);
    // The dialog still loads with a Null remembered name.
    dlg = Forms::get<frmLogin>();
    EXPECT_TRUE(dlg->blLoad);
    EXPECT_TRUE(dlg->txtUserName->text().isEmpty());
}

TEST_F(LoginTest, NotLoadedWithoutSchoolYearData)
{
    // With the year connection closed the dialog does not load, and ShowLogin returns false.
    YearConnection.close();
    frmLogin* dlg = Forms::get<frmLogin>();
    EXPECT_FALSE(dlg->blLoad);
    EXPECT_FALSE(frmLogin::ShowLogin());
}

TEST_F(LoginTest, CancelLeavesTheOperatorLoggedIn)
{
    frmLogin* dlg = Forms::get<frmLogin>();
    dlg->show();
    dlg->txtUserName->setText(u"GiaoVu"_s);
    dlg->txtPassword->setText(u"giaovu123"_s);
    // Cancelling closes the dialog without logging in, even with the right password typed.
    dlg->cmdHuyLenh->click();
    EXPECT_FALSE(dlg->pDialogResult);
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(CurrentUser, u"Truoc"_s);
    // LoggedIn stays false, as ResetLoginState left it.
    EXPECT_FALSE(LoggedIn);
}

TEST_F(LoginTest, AFailedWriteOfTheRememberedNameChangesNothing)
{
    // The trigger aborts every update of exmSYSVARS. GiaoVu's name and password are right, so
    // storing the remembered name is the only step that fails.
    YearConnection.execute(u"CREATE TRIGGER refuse BEFORE UPDATE ON exmSYSVARS "
                           u"BEGIN SELECT RAISE(ABORT, 'read only'); END"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(u"Lỗi truy xuất CSDL!"_s);
    frmLogin* dlg = Forms::get<frmLogin>();
    dlg->txtUserName->setText(u"GiaoVu"_s);
    dlg->txtPassword->setText(u"giaovu123"_s);
    dlg->cmdDangNhap->click();
    EXPECT_FALSE(dlg->pDialogResult);
    // The dialog stays loaded for another attempt, and the current user and level keep their
    // earlier values.
    EXPECT_TRUE(Forms::isLoaded(dlg));
    EXPECT_EQ(CurrentUser, u"Truoc"_s);
    EXPECT_EQ(CurrentUserLevel, 2);
    EXPECT_FALSE(LoggedIn);
}

TEST_F(LoginTest, AWrongPasswordIsClearedAndFocused)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(u"Mật khẩu"_s);
    frmLogin* dlg = Forms::get<frmLogin>();
    dlg->show();
    // Made the active window so that hasFocus can become true.
    QApplication::setActiveWindow(dlg);
    dlg->txtUserName->setText(u"GiaoVu"_s);
    dlg->txtPassword->setText(u"sai"_s);
    dlg->cmdDangNhap->click();
    // The refused password is cleared from the box, and the box takes focus for the next attempt.
    EXPECT_TRUE(dlg->txtPassword->text().isEmpty());
    EXPECT_TRUE(dlg->txtPassword->hasFocus());
}
