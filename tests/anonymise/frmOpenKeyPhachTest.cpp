// The open/close dialog: only the opposite state offered, the key proved
// (typed twice, and a hard key's file), the state stored before the program
// follows, and no dialog for an exam without a key.
#include "KeyPhachFixture.h"
#include "anonymise/KeyFile.h"
#include "anonymise/frmOpenKeyPhach.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Mismatch = u"<b>Mật khẩu xác nhận và mật khẩu nhập vào không trùng nhau!<nb><bo Đó&ng><ix>"_s;
const QString WrongKey = u"<b>Mật khẩu khoá phách bạn nhập vào không đúng!<nb><bo Đó&ng><ie>"_s;
const QString NoFile = u"<b>Bạn chưa nhập vào tên tệp lưu khoá phách cứng!<nb><bo Đó&ng><ix>"_s;
const QString WrongFile = u"<b>Tên tệp lưu khoá phách cứng bạn nhập vào không đúng!<nb><bo Đó&ng><ie>"_s;
const QString CloseFailure = u"<b>Lỗi khi thực hiện đóng khoá phách!<nb><bo Đó&ng><ie>"_s;

class frmOpenKeyPhachTest : public testsupport::KeyPhachFixture
{
protected:
    frmOpenKeyPhach* openDialog()
    {
        CurrentExam.ExamStatus = 4;
        auto* f = Forms::get<frmOpenKeyPhach>();
        if (f->isLoaded) {
            f->show();
            f->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        }
        return f;
    }
    static void type(frmOpenKeyPhach* f, const QString& key, const QString& confirmation)
    {
        f->txtKey0001->setText(key.mid(0, 4));
        f->txtKey0002->setText(key.mid(5, 4));
        f->txtKey0003->setText(key.mid(10, 4));
        f->txtKey0001x->setText(confirmation.mid(0, 4));
        f->txtKey0002x->setText(confirmation.mid(5, 4));
        f->txtKey0003x->setText(confirmation.mid(10, 4));
    }
};

TEST_F(frmOpenKeyPhachTest, SoftKeyOpensWithTheKeyTypedTwiceAndThenOffersOnlyClosing)
{
    const QString key = setUpKey(1);
    frmOpenKeyPhach* f = openDialog();
    ASSERT_TRUE(f->isLoaded);
    EXPECT_EQ(f->windowTitle(), u"Mo/dong khoa phach"_s);
    EXPECT_TRUE(f->optGhepphach->isChecked());
    EXPECT_FALSE(f->optDongphach->isEnabled());
    EXPECT_FALSE(f->txtFileName->isEnabled());
    EXPECT_FALSE(f->cmdFileSelect->isEnabled());
    EXPECT_TRUE(f->cmdChapnhan->isDefault());
    EXPECT_EQ(f->txtKey0001->echoMode(), QLineEdit::Password);

    QString other = key;
    other[6] = other[6] == u'A' ? u'B' : u'A';
    // the confirmation differs in its second group: the focus goes there
    type(f, key, other);
    messages().expectMessage(Mismatch);
    f->cmdChapnhan->click();
    EXPECT_EQ(QApplication::focusWidget(), f->txtKey0002x);
    type(f, other, other);
    messages().expectMessage(WrongKey);
    f->cmdChapnhan->click();
    EXPECT_EQ(QApplication::focusWidget(), f->txtKey0001);
    EXPECT_EQ(info(u"KeyPhachStatus"_s).toInt(), 0);
    EXPECT_EQ(host.menuUpdates, 0);
    EXPECT_TRUE(f->isVisible());

    // in small letters in the boxes, capitals in the confirmation
    type(f, key.toLower(), key);
    f->cmdChapnhan->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(info(u"KeyPhachStatus"_s).toInt(), 1);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 1);
    EXPECT_EQ(host.menuUpdates, 1);
    Forms::unload(f);

    f = openDialog();
    ASSERT_TRUE(f->isLoaded);
    EXPECT_TRUE(f->optDongphach->isChecked());
    EXPECT_FALSE(f->optGhepphach->isEnabled());
    // a database that refuses the change: the error of closing, nothing changes
    YearConnection.execute(u"CREATE TEMP TRIGGER refuseKey BEFORE UPDATE ON exmInfo "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    type(f, key, key);
    messages().expectMessage(CloseFailure);
    f->cmdChapnhan->click();
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 1);
    EXPECT_EQ(host.menuUpdates, 1);
    YearConnection.execute(u"DROP TRIGGER refuseKey"_s);
    f->cmdChapnhan->click();
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 0);
    EXPECT_EQ(host.menuUpdates, 2);
}

TEST_F(frmOpenKeyPhachTest, HardKeyNeedsItsOwnFile)
{
    const QString key = setUpKey(2);
    const QString other = dataDir() + u"/other.key"_s;
    ASSERT_TRUE(keyfile::WriteKeyPhachFile(u"Thi học kỳ II"_s, CurrentSchoolYear, anonkey::GenerateKey(), 1, 2, other));
    auto scripted = std::make_shared<dialogs::ScriptedDialogProvider>(testsupport::failOnUnexpected);
    dialogs::ScopedDialogProvider provider(scripted);

    frmOpenKeyPhach* f = openDialog();
    ASSERT_TRUE(f->isLoaded);
    EXPECT_EQ(f->txtFileName->text(), keyFilePath());
    EXPECT_TRUE(f->cmdFileSelect->isEnabled());
    type(f, key, key);

    // a file of another exam, chosen in the file dialog
    scripted->expectOpen(other);
    f->cmdFileSelect->click();
    EXPECT_EQ(scripted->last().file.initialDir, dataDir());
    EXPECT_EQ(f->txtFileName->text(), other);
    messages().expectMessage(WrongFile);
    f->cmdChapnhan->click();
    // no file named
    f->txtFileName->clear();
    messages().expectMessage(NoFile);
    f->cmdChapnhan->click();
    EXPECT_EQ(QApplication::focusWidget(), f->cmdFileSelect);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 0);

    // a cancelled choice changes nothing; then the key's own file
    scripted->expectOpen(QString());
    f->cmdFileSelect->click();
    EXPECT_TRUE(f->txtFileName->text().isEmpty());
    scripted->expectOpen(keyFilePath());
    f->cmdFileSelect->click();
    f->cmdChapnhan->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 1);
}

TEST_F(frmOpenKeyPhachTest, TheKeyTypedGroupByGroupWithTabFillsTheSixBoxesInOrder)
{
    const QString key = setUpKey(2);
    frmOpenKeyPhach* f = openDialog();
    ASSERT_TRUE(f->isLoaded);
    EXPECT_EQ(QApplication::focusWidget(), f->txtKey0001);
    const auto press = [](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };

    // Tab walks the six boxes, the file and the buttons, then the option
    // offered and back to the first box; Shift+Tab the other way.
    QList<QWidget*> forwards{f->txtKey0002,  f->txtKey0003,  f->txtKey0001x,   f->txtKey0002x,
                             f->txtKey0003x, f->txtFileName, f->cmdFileSelect, f->cmdChapnhan,
                             f->cmdDong,     f->cmdTrogiup,  f->optGhepphach,  f->txtKey0001};
    QList<QWidget*> visited;
    while (visited.size() < forwards.size())
        visited.append(press(Qt::Key_Tab));
    EXPECT_EQ(visited, forwards);
    QList<QWidget*> backwards(forwards.rbegin() + 1, forwards.rend());
    backwards.append(f->txtKey0001);
    visited.clear();
    while (visited.size() < backwards.size())
        visited.append(press(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_EQ(visited, backwards);

    // Typed as a typist types it: a group, Tab, the next group ..., the key
    // twice, then Enter; no message (any would fail the test).
    ASSERT_EQ(QApplication::focusWidget(), f->txtKey0001);
    for (int i = 0; i < 6; ++i) {
        QTest::keyClicks(QApplication::focusWidget(), key.mid((i % 3) * 5, 4).toLower());
        press(Qt::Key_Tab);
    }
    EXPECT_EQ(f->txtKey0003x->text(), key.mid(10, 4).toLower());
    press(Qt::Key_Return);
    EXPECT_EQ(f->result(), QDialog::Accepted);
    EXPECT_EQ(info(u"KeyPhachStatus"_s).toInt(), 1);
}

TEST_F(frmOpenKeyPhachTest, NoDialogWithoutAKeyOrOutsideTheStageOfMarks)
{
    struct Case
    {
        const char* name;
        int keyPhach, type, stage, level;
    };
    const Case cases[] = {
        {"no key", 1, 0, 4, 0},
        {"no bags and codes", 0, 1, 4, 0},
        {"exam in progress", 1, 1, 3, 0},
        {"data entry operator", 1, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"UPDATE exmInfo SET KeyPhach = ?, KeyPhachType = ?"_s, {c.keyPhach, c.type});
        CurrentUserLevel = quint8(c.level);
        CurrentExam.ExamStatus = quint8(c.stage);
        auto* f = Forms::get<frmOpenKeyPhach>();
        EXPECT_FALSE(f->isLoaded);
        EXPECT_EQ(CurrentExam.KeyPhachType, c.type); // the load read the key columns
        Forms::unload(f);
    }
    // an exam without its row is an error
    YearConnection.execute(u"DELETE FROM exmInfo"_s);
    CurrentUserLevel = 0;
    messages().expectMessage(u"<b>Lỗi trong Sub Form_Load mở/đóng khoá phách!<nb><bo Đó&ng><ie>"_s);
    EXPECT_FALSE(Forms::get<frmOpenKeyPhach>()->isLoaded);
}

} // namespace
