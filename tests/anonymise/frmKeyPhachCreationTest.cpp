// The key set-up dialog: a fresh key on every choice, the key shown at the
// opening saved by one click, Save never the default button, a hard key
// saved with its file (keeping the file's permissions) or refused with the
// old key left whole when its file cannot be put in place, the key in use
// asked for before a key is replaced, and the load refusing when the set-up
// may not run.
#include "KeyPhachFixture.h"
#include "anonymise/KeyFile.h"
#include "anonymise/frmKeyPhachCreation.h"
#include "data/PasswordHash.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/forms/Forms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString LoadFailure = u"<b>Lỗi trong Sub Form_Load thiết lập khoá phách!<nb><bo Đó&ng><ie>"_s;
const QString CurrentKeyNeeded = u"<b>Hãy nhập khoá phách đang dùng để thay đổi khoá phách!<nb><bo Đó&ng><ix>"_s;
const QString WrongCurrentKey = u"<b>Khoá phách đang dùng bạn nhập vào không đúng!<nb><bo Đó&ng><ie>"_s;
const QString SaveFailure = u"<b>Lỗi trong khi cập nhật thông tin khoá phách!<nb><bo Đó&ng><ie>"_s;

class frmKeyPhachCreationTest : public testsupport::KeyPhachFixture
{
protected:
    static QString shown(const frmKeyPhachCreation* f)
    {
        return f->txtKey0001->text() + u'-' + f->txtKey0002->text() + u'-' + f->txtKey0003->text();
    }
    static void typeCurrentKey(frmKeyPhachCreation* f, const QString& key)
    {
        f->txtOldKey0001->setText(key.mid(0, 4));
        f->txtOldKey0002->setText(key.mid(5, 4));
        f->txtOldKey0003->setText(key.mid(10, 4));
    }
};

TEST_F(frmKeyPhachCreationTest, OpensWithAFreshSoftKeyAndEveryChoiceShowsAnother)
{
    auto* f = Forms::get<frmKeyPhachCreation>();
    ASSERT_TRUE(f->isLoaded);
    EXPECT_EQ(f->windowTitle(), u"Thiet lap khoa phach"_s);
    EXPECT_TRUE(f->optKhoaphachmem->isChecked());
    EXPECT_FALSE(f->fraKhoaphachcung->isEnabled());
    EXPECT_EQ(f->keyType(), 1);
    EXPECT_EQ(shown(f), f->keyText());
    EXPECT_TRUE(anonkey::IsKeyShape(f->keyText()));
    EXPECT_TRUE(f->txtKey0001->isReadOnly());
    // the key shown can be saved at once, but Enter never saves
    EXPECT_TRUE(f->cmdCapnhat->isEnabled());
    EXPECT_FALSE(f->cmdCapnhat->isDefault());
    EXPECT_FALSE(f->cmdCapnhat->autoDefault());
    EXPECT_FALSE(f->fraKhoaphachcu->isEnabled()); // the exam has no key yet

    QStringList keys{f->keyText()};
    f->cmdSinhKhoaphachmem->click();
    keys << f->keyText();
    EXPECT_TRUE(f->cmdCapnhat->isEnabled());
    f->optKhoaphachcung->click();
    keys << f->keyText();
    EXPECT_EQ(f->keyType(), 2);
    EXPECT_EQ(f->txtFolderName->text(), DataDir);
    EXPECT_EQ(f->txtFileName->text(), u"KeyPhach"_s);
    f->optKhoaphachmem->click();
    keys << f->keyText();
    EXPECT_EQ(f->txtFolderName->text(), QString());
    keys.removeDuplicates();
    EXPECT_EQ(keys.size(), 4);

    // the file name takes letters, digits, "_", "-" and blanks only
    f->optKhoaphachcung->click();
    f->txtFileName->clear();
    for (const QChar ch : u"é./Az7_- "_s) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(f->txtFileName, &press);
    }
    EXPECT_EQ(f->txtFileName->text(), u"Az7_- "_s);

    // unticked: everything emptied and off but the box, no key
    f->chkTlapKhoaphach->click();
    EXPECT_EQ(f->keyType(), 0);
    EXPECT_EQ(f->chkTlapKhoaphach->text(), u"Huỷ thiết lập khoá phách"_s);
    EXPECT_TRUE(f->chkTlapKhoaphach->isEnabled());
    EXPECT_EQ(shown(f), u"--"_s);
    EXPECT_TRUE(f->txtFileName->text().isEmpty());
    EXPECT_FALSE(f->optKhoaphachmem->isEnabled() || f->optKhoaphachmem->isChecked());
    EXPECT_FALSE(f->cmdSinhKhoaphachmem->isEnabled());
    EXPECT_FALSE(f->cmdFolderSelect->isEnabled());
}

TEST_F(frmKeyPhachCreationTest, OneClickSavesTheKeyShownAtOpening)
{
    auto* f = Forms::get<frmKeyPhachCreation>();
    ASSERT_TRUE(f->isLoaded);
    const QString shownKey = shown(f);
    f->cmdCapnhat->click();
    EXPECT_EQ(stored().type, 1);
    EXPECT_EQ(anonkey::CheckKey(stored(), shownKey, shownKey, QString()), anonkey::OpenCheck::Ok);
    EXPECT_EQ(host.menuUpdates, 1);
    EXPECT_FALSE(f->cmdCapnhat->isEnabled());
    Forms::unload(f);

    // Opened again over that key: the new key shown can be saved too, but
    // only with the key in use.
    f = Forms::get<frmKeyPhachCreation>();
    ASSERT_TRUE(f->isLoaded);
    ASSERT_TRUE(f->cmdCapnhat->isEnabled());
    messages().expectMessage(CurrentKeyNeeded);
    f->cmdCapnhat->click();
    EXPECT_EQ(anonkey::CheckKey(stored(), shownKey, shownKey, QString()), anonkey::OpenCheck::Ok);
    const QString second = shown(f);
    typeCurrentKey(f, shownKey);
    f->cmdCapnhat->click();
    EXPECT_EQ(anonkey::CheckKey(stored(), second, second, QString()), anonkey::OpenCheck::Ok);
    EXPECT_EQ(host.menuUpdates, 2);
}

TEST_F(frmKeyPhachCreationTest, AKeyFileThatCannotBeReplacedIsRefusedAndTheOldKeyOpensWithItsFile)
{
    const QString folderAtPath = dataDir() + u"/Thumuc.key"_s;
    struct Case
    {
        const char* name;
        QString fileName; // typed into the file-name box
        std::function<void()> spoil, mend;
    };
    const Case cases[] = {
        {"read-only key file", u"KeyPhach"_s, [this] { setMode(keyFilePath(), 0444); },
         [this] { setMode(keyFilePath(), 0644); }},
        {"folder at the key file's path", u"Thumuc"_s, [&folderAtPath] { QDir().mkpath(folderAtPath); },
         [&folderAtPath] { QDir(folderAtPath).removeRecursively(); }},
    };
    QString key = setUpKey(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariantList before = keyColumns();
        const QString oldPath = stored().fileName;
        const QByteArray oldFile = fileBytes(oldPath);
        const int menuUpdates = host.menuUpdates;
        c.spoil();

        auto* f = Forms::get<frmKeyPhachCreation>();
        ASSERT_TRUE(f->isLoaded);
        f->optKhoaphachcung->click();
        f->txtFileName->setText(c.fileName);
        typeCurrentKey(f, key);
        messages().expectMessage(SaveFailure);
        f->cmdCapnhat->click();
        EXPECT_EQ(messages().pendingExpectations(), 0);
        // the database as it was, no menu refresh, Save still offered
        EXPECT_EQ(keyColumns(), before);
        EXPECT_EQ(CurrentExam.KeyPhachFileName, oldPath);
        EXPECT_EQ(host.menuUpdates, menuUpdates);
        EXPECT_TRUE(f->cmdCapnhat->isEnabled());
        // the old key opens with the old file, and nothing of the new one is left
        EXPECT_EQ(fileBytes(oldPath), oldFile);
        EXPECT_EQ(anonkey::CheckKey(stored(), key, key, oldPath), anonkey::OpenCheck::Ok);
        EXPECT_TRUE(writingsLeftIn(dataDir()).isEmpty());

        // Once the path is mended, the same click saves.
        c.mend();
        const QString newKey = f->keyText();
        f->cmdCapnhat->click();
        EXPECT_FALSE(f->cmdCapnhat->isEnabled());
        EXPECT_EQ(stored().fileName, anonkey::KeyFilePath(DataDir, c.fileName));
        EXPECT_EQ(anonkey::CheckKey(stored(), newKey, newKey, stored().fileName), anonkey::OpenCheck::Ok);
        key = newKey;
        Forms::unload(f);
    }
}

TEST_F(frmKeyPhachCreationTest, AHardKeySetUpAgainKeepsTheKeyFilesPermissions)
{
    QString key = setUpKey(2);
    for (const int mode : {0600, 0640}) {
        SCOPED_TRACE(mode);
        setMode(keyFilePath(), mode);
        auto* f = Forms::get<frmKeyPhachCreation>();
        ASSERT_TRUE(f->isLoaded);
        f->optKhoaphachcung->click();
        typeCurrentKey(f, key);
        f->cmdCapnhat->click();
        ASSERT_FALSE(f->cmdCapnhat->isEnabled());
        key = f->keyText();
        EXPECT_EQ(anonkey::CheckKey(stored(), key, key, keyFilePath()), anonkey::OpenCheck::Ok);
        EXPECT_EQ(modeOf(keyFilePath()), mode);
        Forms::unload(f);
    }
}

TEST_F(frmKeyPhachCreationTest, HardKeyIsSavedWithItsFileAndReplacedOnlyWithTheKeyInUse)
{
    auto scripted = std::make_shared<dialogs::ScriptedDialogProvider>(testsupport::failOnUnexpected);
    dialogs::ScopedDialogProvider provider(scripted);
    const QString folder = dataDir() + u"/keys"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    scripted->expectFolder(folder);

    auto* f = Forms::get<frmKeyPhachCreation>();
    ASSERT_TRUE(f->isLoaded);
    f->optKhoaphachcung->click();
    f->cmdFolderSelect->click();
    EXPECT_EQ(f->txtFolderName->text(), folder);
    const QString hardKey = f->keyText();
    // Enter in a box does not save
    QTest::keyClick(f->txtFileName, Qt::Key_Return);
    EXPECT_EQ(stored().type, 0);

    f->cmdCapnhat->click();
    EXPECT_EQ(stored().type, 2);
    EXPECT_EQ(stored().fileName, folder + u"/KeyPhach.key"_s);
    EXPECT_EQ(fileBytes(folder + u"/KeyPhach.key"_s).size(), 85);
    EXPECT_EQ(anonkey::CheckKey(stored(), hardKey, hardKey, folder + u"/KeyPhach.key"_s), anonkey::OpenCheck::Ok);
    EXPECT_EQ(CurrentExam.KeyPhachType, 2);
    EXPECT_EQ(host.menuUpdates, 1);
    EXPECT_FALSE(f->cmdCapnhat->isEnabled());
    EXPECT_TRUE(f->fraKhoaphachcu->isEnabled());

    // a soft key in its place: first without, then with a wrong, then with the key in use
    f->optKhoaphachmem->click();
    const QString softKey = f->keyText();
    messages().expectMessage(CurrentKeyNeeded);
    f->cmdCapnhat->click();
    typeCurrentKey(f, softKey);
    messages().expectMessage(WrongCurrentKey);
    f->cmdCapnhat->click();
    EXPECT_EQ(stored().type, 2);
    EXPECT_EQ(host.menuUpdates, 1);
    EXPECT_TRUE(f->cmdCapnhat->isEnabled());

    typeCurrentKey(f, hardKey.toLower());
    f->cmdCapnhat->click();
    EXPECT_EQ(messages().pendingExpectations(), 0);
    EXPECT_EQ(stored().type, 1);
    EXPECT_EQ(anonkey::CheckKey(stored(), softKey, softKey, QString()), anonkey::OpenCheck::Ok);
    EXPECT_EQ(host.menuUpdates, 2);
    EXPECT_TRUE(f->txtOldKey0001->text().isEmpty());
}

TEST_F(frmKeyPhachCreationTest, LoadRefusesWhenTheSetUpMayNotRun)
{
    struct Case
    {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"key open", [] { YearConnection.execute(u"UPDATE exmInfo SET KeyPhachType = 1, KeyPhachStatus = 1"_s); }},
        {"data entry operator", [] { CurrentUserLevel = 1; }},
        {"stage of marks", [] { CurrentExam.ExamStatus = 4; }},
        {"no bags and codes", [] { YearConnection.execute(u"UPDATE exmInfo SET KeyPhach = 0"_s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"UPDATE exmInfo SET KeyPhach = 1, KeyPhachType = 0, KeyPhachStatus = 0"_s);
        CurrentUserLevel = 0;
        CurrentExam.ExamStatus = 3;
        c.change();
        auto* f = Forms::get<frmKeyPhachCreation>();
        EXPECT_FALSE(f->isLoaded);
        Forms::unload(f);
    }
    // an exam without its row is an error
    CurrentExam.ExamStatus = 3;
    CurrentUserLevel = 0;
    YearConnection.execute(u"DELETE FROM exmInfo"_s);
    messages().expectMessage(LoadFailure);
    auto* f = Forms::get<frmKeyPhachCreation>();
    EXPECT_FALSE(f->isLoaded);
}

} // namespace
