// Operators of the working exam: user IDs, the administration window and the
// operator dialog (create, edit, delete with the IDs renumbered).
#include "mainwin/Operators.h"
#include "mainwin/OperatorTestFixture.h"
#include "mainwin/frmQTND.h"
#include "mainwin/frmUserCreation.h"
#include "platform/grid/FlexGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;
using operators::Access;
using testsupport::OperatorSpec;

namespace {

// Types the text one character at a time, as the keyboard does (also the
// characters that have no key of their own).
void typeText(QWidget* w, const QString& text)
{
    // Each event carries key code 0 with the character only as its text, so the widget has to
    // accept or reject it by text rather than by key.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// An ID is U, the level digit, then the number padded to at least four digits: level 1 and number
// 3 give U1 + 0003 = U10003. Longer numbers keep every digit, so 12345 at level 0 gives U012345.
TEST(UserIDs, FormatKeepsAtLeastFourDigits)
{
    EXPECT_EQ(operators::FormatUserID(1, 3), u"U10003"_s);
    EXPECT_EQ(operators::FormatUserID(2, 10), u"U20010"_s);
    EXPECT_EQ(operators::FormatUserID(2, 100), u"U20100"_s);
    EXPECT_EQ(operators::FormatUserID(0, 12345), u"U012345"_s);
}

// The cases show that case and outer blanks are ignored. U1003 reads as level 1 with number 3,
// U2012345 as 12345, GV-12 as 12 and U2-7a as 7. Text with no digits, Null, and a number too long
// for qint64 all give 0.
TEST(UserIDs, NumberIsReadFromCopiedFormsToo)
{
    const struct
    {
        QVariant id;
        qint64 number;
    } cases[] = {
        {u"U10003"_s, 3},
        {u"u20007"_s, 7},
        {u" U10002 "_s, 2},
        {u"U1003"_s, 3},          // three digits after the level
        {u"U2012345"_s, 12345},   // beyond four digits
        {u"GV-12"_s, 12},
        {u"U2-7a"_s, 7},
        {u"ADMIN"_s, 0},
        {u""_s, 0},
        {QVariant(), 0},
        {u"U1999999999999999999999"_s, 0},   // too long to be a number
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toString().toStdString());
        EXPECT_EQ(operators::UserIDNumber(c.id), c.number);
    }
}

// Names are compared ignoring case and outer blanks. At level 0 a selected ADMIN is Ignored
// whoever asks, ADMIN may edit and delete others, an operator may edit but not delete himself, and
// other level-0 pairs are Refused. Every level 1 and 2 case here gives Allowed.
TEST(OperatorAccess, AdminIsProtectedAndLevelZeroIsGuarded)
{
    const struct
    {
        int level;
        const char16_t* selected;
        const char16_t* current;
        Access edit;
        Access remove;
    } cases[] = {
        {0, u" admin ", u"ADMIN", Access::Ignored, Access::Ignored},
        {0, u"Admin", u"Truong", Access::Ignored, Access::Ignored},
        {0, u"Truong", u"admin", Access::Allowed, Access::Allowed},
        {0, u"Truong ", u"truong", Access::Allowed, Access::Refused},   // himself: edit only
        {0, u"Pho", u"Truong", Access::Refused, Access::Refused},
        {1, u"GiaoVu", u"Truong", Access::Allowed, Access::Allowed},
        {2, u"XemDiem", u"Truong", Access::Allowed, Access::Allowed},
        {2, u"Admin", u"Truong", Access::Allowed, Access::Allowed},     // only level 0 protects ADMIN
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.selected).toStdString() + " by "
                     + QString::fromUtf16(c.current).toStdString());
        EXPECT_EQ(operators::EditAccess(c.level, QString::fromUtf16(c.selected), QString::fromUtf16(c.current)),
                  c.edit);
        EXPECT_EQ(operators::DeleteAccess(c.level, QString::fromUtf16(c.selected), QString::fromUtf16(c.current)),
                  c.remove);
    }
}

// Runs as Admin at level 0. The edit and delete buttons depend on CurrentUser, as the level-0 test
// shows by switching it.
class OperatorsTest : public testsupport::OperatorTestFixture
{
protected:
    void SetUp() override
    {
        OperatorTestFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        CurrentUser = u"Admin"_s;
        CurrentUserLevel = 0;
    }

    // Forms::get loads the window on first use; the test fails if the load did not complete.
    frmQTND* openAdministration()
    {
        frmQTND* w = Forms::get<frmQTND>();
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    // The operator dialog as the administration opens it for the mode.
    frmUserCreation* openDialog(frmQTND* admin, int mode)
    {
        // The mode is stored on the administration window before the dialog is fetched. The tests
        // use 1 to create a new operator and 3 or 4 for an existing one.
        admin->nModi = quint8(mode);
        return Forms::get<frmUserCreation>();
    }

    // Reads each row below the header as "row number:name:ID" from columns 0, 1 and 3; column 3
    // holds the ID even though the window hides it.
    QStringList listed(frmQTND* admin, int level)
    {
        QStringList names;
        const grid::FlexGrid* grid = admin->VSF[size_t(level)];
        for (int r = 1; r < grid->Rows(); ++r)
            names << grid->TextMatrix(r, 0) + u":"_s + grid->TextMatrix(r, 1) + u":"_s + grid->TextMatrix(r, 3);
        return names;
    }
};

// The next ID is one above the highest number found, whatever the ID's form. In "copied forms",
// U1003 reads 3, GV7 reads 7, and Null and ADMIN read 0, giving 8, or U10008. In "taken by another
// level", U205 reads 5, but U20006 is held by a level-1 row, so level 2 gets U20007.
TEST_F(OperatorsTest, NextIdFollowsTheHighestNumberOfTheLevelWhateverItsForm)
{
    const struct
    {
        const char* name;
        QList<OperatorSpec> operators;
        int level;
        QString expected;
    } cases[] = {
        {"after two", {{u"U10001"_s, u"A"_s, 1}, {u"U10002"_s, u"B"_s, 1}}, 1, u"U10003"_s},
        {"empty level", {{u"U10001"_s, u"A"_s, 1}}, 2, u"U20001"_s},
        {"gap kept", {{u"U20011"_s, u"A"_s, 2}}, 2, u"U20012"_s},
        {"copied forms",
         {{u"U1003"_s, u"A"_s, 1}, {u"GV7"_s, u"B"_s, 1}, {QVariant(), u"C"_s, 1}, {u"ADMIN"_s, u"D"_s, 1}},
         1,
         u"U10008"_s},
        {"beyond 9999", {{u"U29999"_s, u"A"_s, 2}}, 2, u"U210000"_s},
        {"five digits read back", {{u"U210000"_s, u"A"_s, 2}}, 2, u"U210001"_s},
        // an operator whose level changed still holds the ID the level would give next
        {"taken by another level", {{u"U205"_s, u"A"_s, 2}, {u"U20006"_s, u"B"_s, 1}}, 2, u"U20007"_s},
    };
    // setOperators replaces every row each round, so the cases cannot affect each other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setOperators(c.operators);
        EXPECT_EQ(operators::NextUserID(YearConnection, c.level), c.expected);
    }
}

// Renumbering gives the level's IDs 1, 2, 3 in the order of their numbers and returns how many
// rows changed. Mot keeps U10001, U1003 becomes U10002 and GV7 becomes U10003, so the count is 2.
// The Null ID stays Null, and level 2 is untouched.
TEST_F(OperatorsTest, RenumberingMakesIdsDenseInTheirNumberOrder)
{
    setOperators({{u"U1003"_s, u"Ba"_s, 1},
                  {QVariant(), u"KhongMa"_s, 1},
                  {u"GV7"_s, u"Bay"_s, 1},
                  {u"U10001"_s, u"Mot"_s, 1},
                  {u"U20001"_s, u"Khac"_s, 2}});
    EXPECT_EQ(operators::RenumberUserIDs(YearConnection, 1), 2);
    EXPECT_EQ(idsOf(1), (QStringList{u"KhongMa=-"_s, u"Mot=U10001"_s, u"Ba=U10002"_s, u"Bay=U10003"_s}));
    EXPECT_EQ(idsOf(2), QStringList{u"Khac=U20001"_s});
    // Dense already: nothing is written.
    EXPECT_EQ(operators::RenumberUserIDs(YearConnection, 1), 0);
}

// Each level has its own grid, sorted by ID rather than by insertion, with rows numbered from 1
// and the ID column hidden. An empty level has no selected operator.
TEST_F(OperatorsTest, WindowListsEachLevelInIdOrder)
{
    setOperators({{u"U00001"_s, u"Admin"_s, 0, std::nullopt},
                  {u"U10002"_s, u"NhapDiem"_s, 1, u"x"_s},
                  {u"U10001"_s, u"GiaoVu"_s, 1, u"y"_s}});
    frmQTND* admin = openAdministration();
    EXPECT_EQ(admin->windowTitle(), u"User Administration"_s);
    EXPECT_EQ(listed(admin, 0), QStringList{u"1:Admin:U00001"_s});
    EXPECT_EQ(listed(admin, 1), (QStringList{u"1:GiaoVu:U10001"_s, u"2:NhapDiem:U10002"_s}));
    EXPECT_TRUE(listed(admin, 2).isEmpty());
    EXPECT_TRUE(admin->VSF[1]->ColHidden(3));
    EXPECT_EQ(admin->VSF[1]->TextMatrix(0, 1), u"UserName"_s);
    EXPECT_FALSE(admin->SelectedOperator(2).has_value());
}

// Renaming the table makes the window's load read fail: the error message must appear and the
// window must stay unloaded.
TEST_F(OperatorsTest, LoadFailureIsReportedAndTheWindowIsNotShown)
{
    YearConnection.execute(u"ALTER TABLE exmUsers RENAME TO exmUsersGone"_s);
    messages().expectMessage(u"Lỗi trong <b>Procedure : Form_Load() của frmQTND<nb>!<bo Đồ&ng ý><ie>"_s);
    frmQTND* admin = Forms::get<frmQTND>();
    EXPECT_FALSE(admin->isLoaded);
}

// Mode 1 opens at level 0 with the password box checked. Saving takes the next level-1 ID after
// U10002, stores only a hash, and closes the dialog.
TEST_F(OperatorsTest, CreateGivesTheNextIdAndStoresOnlyAHash)
{
    setOperators({{u"U10001"_s, u"GiaoVu"_s, 1, u"a"_s}, {u"U10002"_s, u"NhapDiem"_s, 1, u"b"_s}});
    frmQTND* admin = openAdministration();
    frmUserCreation* dlg = openDialog(admin, 1);
    EXPECT_TRUE(dlg->optMuc[0]->isChecked());
    EXPECT_TRUE(dlg->chMK->isChecked());

    dlg->txtUserName->setText(u"ThuKy"_s);
    dlg->optMuc[1]->setChecked(true);
    dlg->txtPD[0]->setText(u" bí mật"_s);
    dlg->txtPD[1]->setText(u" bí mật"_s);
    // Index 0 saves; on success the dialog unloads itself.
    dlg->cmdFun_Click(0);

    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(column(u"ThuKy"_s, u"UserID"_s).toString(), u"U10003"_s);
    EXPECT_EQ(column(u"ThuKy"_s, u"UserLevel"_s).toInt(), 1);
    EXPECT_NE(column(u"ThuKy"_s, u"EnablePassword"_s).toLongLong(), 0);
    const QString stored = column(u"ThuKy"_s, u"Password"_s).toString();
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_TRUE(VerifyPassword(stored, u" bí mật"_s));   // the leading blank belongs to it
    EXPECT_FALSE(VerifyPassword(stored, u"bí mật"_s));
    EXPECT_EQ(listed(admin, 1).last(), u"3:ThuKy:U10003"_s);   // the list was reloaded
}

// With the box checked, empty or blank-only boxes store a Null password but keep EnablePassword
// set. Unchecked, the text is ignored and both are off. Each round starts with no operators, so
// every level-2 ID is U20001.
TEST_F(OperatorsTest, CreatedPasswordSettings)
{
    const struct
    {
        const char* name;
        bool check;
        QString first, second;
        bool nullPassword;
        bool enabled;
    } cases[] = {
        {"empty boxes", true, QString(), QString(), true, true},
        {"blanks only", true, u"   "_s, u"   "_s, true, true},
        {"switched off, boxes ignored", false, u"abc"_s, u"xyz"_s, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setOperators({});
        frmQTND* admin = openAdministration();
        frmUserCreation* dlg = openDialog(admin, 1);
        const QString name = u"Op"_s + QString::number(++n);
        dlg->txtUserName->setText(name);
        dlg->optMuc[2]->setChecked(true);
        dlg->chMK->setChecked(c.check);
        dlg->txtPD[0]->setText(c.first);
        dlg->txtPD[1]->setText(c.second);
        dlg->cmdFun_Click(0);
        EXPECT_EQ(column(name, u"Password"_s).isNull(), c.nullPassword);
        EXPECT_EQ(column(name, u"EnablePassword"_s).toLongLong() != 0, c.enabled);
        EXPECT_EQ(column(name, u"UserID"_s).toString(), u"U20001"_s);
        // Unloading and deleting the window makes the next round open a fresh administration
        // window.
        Forms::unload(admin);
        Forms::deleteUnloaded();
    }
}

// Each refusal shows its message, keeps the dialog loaded and writes nothing. The name check
// ignores case, so giaovu collides with GiaoVu, and a name of blanks counts as empty.
TEST_F(OperatorsTest, CreateIsRefusedWithTheMessageAndTheDialogStaysOpen)
{
    const struct
    {
        const char* name;
        QString userName;
        QString first, second;
        QString message;
    } cases[] = {
        {"no name", u"  "_s, QString(), QString(), u"Bạn phải nhập tên truy cập!<bo Đồng ý><ix>"_s},
        {"name taken in another case", u"giaovu"_s, QString(), QString(), u"Tên truy cập này đã có!<bo Đồng ý><ix>"_s},
        {"passwords differ", u"Moi"_s, u"abc"_s, u"abd"_s, u"Hai mật khẩu không trùng nhau!<bo Đồng ý><ix>"_s},
    };
    setOperators({{u"U10001"_s, u"GiaoVu"_s, 1, u"a"_s}});
    frmQTND* admin = openAdministration();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        frmUserCreation* dlg = openDialog(admin, 1);
        dlg->txtUserName->setText(c.userName);
        dlg->txtPD[0]->setText(c.first);
        dlg->txtPD[1]->setText(c.second);
        messages().expectMessage(c.message);
        dlg->cmdFun_Click(0);
        EXPECT_TRUE(Forms::isLoaded(dlg));
        EXPECT_EQ(operatorCount(), 1);
        // The dialog is unloaded here before the next case opens it again.
        Forms::unload(dlg);
    }
}

// The name box drops blanks, quotes, hyphens and accented letters such as ễ, keeps letters, digits
// and underscore, and stops at ten characters. Backspace still works at the limit.
TEST_F(OperatorsTest, NameBoxTakesOnlyDigitsAndLettersUpToTen)
{
    frmQTND* admin = openAdministration();
    frmUserCreation* dlg = openDialog(admin, 1);
    typeText(dlg->txtUserName, u"ab c'ễ9_Z-x"_s);
    EXPECT_EQ(dlg->txtUserName->text(), u"abc9_Zx"_s);
    dlg->txtUserName->clear();
    typeText(dlg->txtUserName, u"abcdefghijkl"_s);
    EXPECT_EQ(dlg->txtUserName->text(), u"abcdefghij"_s);
    QTest::keyClick(dlg->txtUserName, Qt::Key_Backspace);
    EXPECT_EQ(dlg->txtUserName->text(), u"abcdefghi"_s);
}

// Mode 4 fills the dialog from the selected row, with the name and the other levels disabled and
// both password boxes empty. Empty boxes leave the stored hash as it was, matching new text
// replaces it, and unchecking stores Null with EnablePassword 0.
TEST_F(OperatorsTest, EditNeverShowsTheStoredPasswordAndEmptyBoxesKeepIt)
{
    setOperators({{u"U20001"_s, u"XemDiem"_s, 2, u"xem123"_s}, {u"U20002"_s, u"Khach"_s, 2, u"k"_s, false}});
    const QString before = column(u"XemDiem"_s, u"Password"_s).toString();
    frmQTND* admin = openAdministration();
    // Row 1 is the first data row below the header, here XemDiem.
    admin->VSF[2]->setRow(1);

    frmUserCreation* dlg = openDialog(admin, 4);
    EXPECT_EQ(dlg->txtUserName->text(), u"XemDiem"_s);
    EXPECT_FALSE(dlg->txtUserName->isEnabled());
    EXPECT_TRUE(dlg->optMuc[2]->isChecked());
    EXPECT_FALSE(dlg->optMuc[0]->isEnabled());
    EXPECT_FALSE(dlg->optMuc[1]->isEnabled());
    EXPECT_TRUE(dlg->chMK->isChecked());
    EXPECT_TRUE(dlg->txtPD[0]->text().isEmpty());
    EXPECT_TRUE(dlg->txtPD[1]->text().isEmpty());
    dlg->cmdFun_Click(0);
    EXPECT_EQ(column(u"XemDiem"_s, u"Password"_s).toString(), before);

    // A new password replaces it; name, level and ID stay.
    dlg = openDialog(admin, 4);
    dlg->txtPD[0]->setText(u"moi"_s);
    dlg->txtPD[1]->setText(u"moi"_s);
    dlg->cmdFun_Click(0);
    EXPECT_TRUE(VerifyPassword(column(u"XemDiem"_s, u"Password"_s).toString(), u"moi"_s));
    EXPECT_EQ(idsOf(2), (QStringList{u"XemDiem=U20001"_s, u"Khach=U20002"_s}));

    // Switched off: no password, no login.
    dlg = openDialog(admin, 4);
    dlg->chMK->setChecked(false);
    dlg->cmdFun_Click(0);
    EXPECT_TRUE(column(u"XemDiem"_s, u"Password"_s).isNull());
    EXPECT_EQ(column(u"XemDiem"_s, u"EnablePassword"_s).toLongLong(), 0);

    // An operator who may not log in opens with the box cleared.
    admin->VSF[2]->setRow(2);
    dlg = openDialog(admin, 4);
    EXPECT_EQ(dlg->txtUserName->text(), u"Khach"_s);
    EXPECT_FALSE(dlg->chMK->isChecked());
}

// The row is deleted after the dialog opened, so the save updates nothing. That must be reported,
// and the reloaded list is empty.
TEST_F(OperatorsTest, EditOfAnOperatorRemovedMeanwhileReportsTheFailure)
{
    setOperators({{u"U10001"_s, u"GiaoVu"_s, 1, u"a"_s}});
    frmQTND* admin = openAdministration();
    frmUserCreation* dlg = openDialog(admin, 3);
    YearConnection.execute(u"DELETE FROM exmUsers"_s);
    dlg->txtPD[0]->setText(u"b"_s);
    dlg->txtPD[1]->setText(u"b"_s);
    messages().expectMessage(u"Lỗi khi cập nhật dữ liệu!<bo Đồng ý><ie>"_s);
    dlg->cmdFun_Click(0);
    EXPECT_EQ(operatorCount(), 0);
    EXPECT_TRUE(listed(admin, 1).isEmpty());
}

// The question shows the name upper-cased. Answering 7 keeps the row, while 6 deletes it and
// renumbers the level without a gap, so Ba and Bon move down to U20002 and U20003.
TEST_F(OperatorsTest, DeleteAsksAndRenumbersTheLevelDensely)
{
    setOperators({{u"U20001"_s, u"Mot"_s, 2},
                  {u"U20002"_s, u"O'Hai"_s, 2},   // copied with a quote
                  {u"U20003"_s, u"Ba"_s, 2},
                  {u"U20004"_s, u"Bon"_s, 2}});
    frmQTND* admin = openAdministration();
    // The selected name contains a quote, and the delete must still remove exactly that row.
    admin->VSF[2]->setRow(2);

    messages().expectMessage(u"Bạn có chắc chắn xoá người sử dụng O'HAI không?<iq><by Có><bn Không>"_s, 7);
    admin->cmdFun_Click(2, 0);
    EXPECT_EQ(operatorCount(), 4);

    messages().expectMessage(u"O'HAI"_s, 6);
    admin->cmdFun_Click(2, 0);
    EXPECT_EQ(idsOf(2), (QStringList{u"Mot=U20001"_s, u"Ba=U20002"_s, u"Bon=U20003"_s}));
    EXPECT_EQ(listed(admin, 2), (QStringList{u"1:Mot:U20001"_s, u"2:Ba:U20002"_s, u"3:Bon:U20003"_s}));
}

// cmdFun_Click(level, 1) edits and (level, 0) deletes, following EditAccess and DeleteAccess.
// ADMIN's row is ignored without a message, Truong is refused for Pho, and admin in lower case may
// delete Truong, after which Pho takes U00002.
TEST_F(OperatorsTest, LevelZeroProtectsAdminAndRefusesOthers)
{
    setOperators({{u"U00001"_s, u"Admin"_s, 0}, {u"U00002"_s, u"Truong"_s, 0}, {u"U00003"_s, u"Pho"_s, 0}});
    frmQTND* admin = openAdministration();

    // ADMIN selected: neither button does anything, without a message.
    admin->VSF[0]->setRow(1);
    admin->cmdFun_Click(0, 0);
    admin->cmdFun_Click(0, 1);
    EXPECT_EQ(operatorCount(), 3);

    // Another level-0 operator is refused both for a colleague.
    CurrentUser = u"Truong"_s;
    admin->VSF[0]->setRow(3);
    messages().expectMessage(u"Bạn không được quyền sửa người dùng mức này!<bo Đồng ý><ie>"_s);
    admin->cmdFun_Click(0, 1);
    messages().expectMessage(u"Bạn không được quyền xoá người dùng mức này!<bo Đồng ý><ie>"_s);
    admin->cmdFun_Click(0, 0);

    // ADMIN deletes him; the level is renumbered.
    CurrentUser = u"admin"_s;
    admin->VSF[0]->setRow(2);
    messages().expectMessage(u"TRUONG không?<iq><by Có><bn Không> "_s, 6);
    admin->cmdFun_Click(0, 0);
    EXPECT_EQ(idsOf(0), (QStringList{u"Admin=U00001"_s, u"Pho=U00002"_s}));
}

// With no rows in levels 1 and 2, both buttons return without a message and without changing any
// row.
TEST_F(OperatorsTest, ButtonsOfAnEmptyListDoNothing)
{
    setOperators({{u"U00001"_s, u"Admin"_s, 0}});
    frmQTND* admin = openAdministration();
    for (int level : {1, 2}) {
        admin->cmdFun_Click(level, 0);
        admin->cmdFun_Click(level, 1);
    }
    EXPECT_EQ(operatorCount(), 1);
}

} // namespace
