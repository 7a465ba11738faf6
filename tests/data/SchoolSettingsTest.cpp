// Loading the school's settings from sysVars, and recording the opened
// school file there.
#include "data/SchoolSettingsLoader.h"

#include "DataFixture.h"
#include "common/DataFont.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/text/VietTextHelper.h"
#include "support/FailOnUnexpected.h"

#include <QStringList>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Shown second, after the specific message, whenever a test below expects LoadSchoolSettings to
// return false.
const QString GeneralFailure = u"Lỗi khi lấy thông số mặc định cho chương trình!<bo Đồ&ng ý><ie>"_s;

// The rows the loader adds when they are missing, in the order it adds them.
const QStringList AddedKeys = {
    u"markSecurity"_s, u"Color_Disable"_s, u"Color_Temprary"_s, u"Color_NotFixed"_s, u"Color_Fixed"_s,
    u"Color_PermanentFixed"_s, u"FSOnline"_s, u"FSOffline"_s, u"bcMarkTypePrinted"_s, u"CharDisplay"_s,
    u"AKeyInput"_s, u"BKeyInput"_s, u"CKeyInput"_s, u"GKeyInput"_s, u"AMarkDisplay"_s, u"BMarkDisplay"_s,
    u"CMarkDisplay"_s, u"GMarkDisplay"_s, u"AMarkValue"_s, u"BMarkValue"_s, u"CMarkValue"_s, u"GMarkValue"_s,
};

// Every test starts from a freshly written sample school whose stored CHARSET row is 1, opened
// with character set 3; the loader's own reading of that row is what makes DataCharset 1 in the
// first test.
class SchoolSettingsTest : public testsupport::DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // Called in both SetUp and TearDown, so a font left by one test is released before the
        // next test opens its school.
        ReleaseDataFont();
        freshSchool(3);
    }

    // A fresh sample school on the connections (the one before is closed first).
    void freshSchool(int charset)
    {
        // Both connections are closed before writeSchool writes the sample again, since the loops
        // below call this once per case while the previous school is still open.
        SchoolConnection.close();
        YearConnection.close();
        writeSchool({.charset = 1, .pupils = 12});
        openSchoolConnections(charset);
    }

    void TearDown() override
    {
        // An empty request is set so that no close request made during a test outlives it.
        SetCloseProgramRequest({});
        ReleaseDataFont();
        DataFixture::TearDown();
    }

    QVariant setting(const QString& key) const
    {
        // Reads by exact key, unlike setSetting and removeSetting, so the key must be given as it
        // is stored.
        return SchoolConnection.scalar(u"SELECT sDefault FROM sysVars WHERE sVar = ?"_s, {key});
    }
    void setSetting(const QString& key, const QVariant& value)
    {
        // The delete matches trimmed keys without case so that a row stored under another spelling
        // is replaced, not duplicated: setSetting(" akeyinput ", "Q") first removes "AKeyInput",
        // then stores " akeyinput " as written, with sEditable 0.
        SchoolConnection.execute(u"DELETE FROM sysVars WHERE UPPER(TRIM(sVar)) = UPPER(TRIM(?))"_s, {key});
        SchoolConnection.execute(u"INSERT INTO sysVars (sVar, sEditable, sDefault) VALUES (?, 0, ?)"_s, {key, value});
    }
    void removeSetting(const QString& key)
    {
        // Only the stored key is trimmed; the key given here is compared as it is, so it must
        // carry no blanks.
        SchoolConnection.execute(u"DELETE FROM sysVars WHERE UPPER(TRIM(sVar)) = UPPER(?)"_s, {key});
    }
    // Compared before and after a load to show whether the loader added rows.
    qint64 settingRows() const { return SchoolConnection.scalar(u"SELECT COUNT(*) FROM sysVars"_s).toLongLong(); }
};

TEST_F(SchoolSettingsTest, LoadsTheSampleSchoolAndRewritesTheProgramFolder)
{
    // A stale SYSTEMPATH that the load must replace with AppPath rather than adopt.
    setSetting(u"SYSTEMPATH"_s, u"/an/old/install"_s);
    const qint64 rows = settingRows();
    AppPath = appDir();

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(LoadSchoolSettings());

    EXPECT_EQ(DataCharset, 1);
    EXPECT_EQ(DataFont.name, u".VnTime"_s);
    EXPECT_EQ(DataFont.size, 11);
    // AppPath keeps its value and the stored row is rewritten to it; the unchanged row count shows
    // the existing row was updated, not a second one added.
    EXPECT_EQ(AppPath, appDir());
    EXPECT_EQ(setting(u"SYSTEMPATH"_s).toString(), appDir());
    EXPECT_EQ(settingRows(), rows);

    // The expected names come straight from the school tables, so SchoolName and ProvinceName hold
    // the stored text unconverted; the decode with character set 1 below shows what that text
    // reads as.
    const QVariantList expectedSchool = {
        SchoolConnection.scalar(u"SELECT Tentruong FROM mSchoolinfo"_s),
        SchoolConnection.scalar(u"SELECT Tentinh FROM mTinh JOIN mSchoolinfo USING (Matinh)"_s)};
    EXPECT_EQ(SchoolName, expectedSchool.at(0).toString());
    EXPECT_EQ(ProvinceName, expectedSchool.at(1).toString());
    EXPECT_TRUE(VietTextHelper::decode(SchoolName, 1).startsWith(u"Trường THPT "_s));

    // These grade values are the ones stored in the sample school's rows; keyCode is the code of
    // the input key's character.
    EXPECT_EQ(LetterGrades.A.keyCode(), 65);
    EXPECT_EQ(LetterGrades.C.display, u"KD"_s);
    EXPECT_EQ(LetterGrades.G.markValue, 9);
}

TEST_F(SchoolSettingsTest, AddsTheMissingRowsOnceInTheirOrder)
{
    // Every row the loader can add is removed, so it adds all of them after the largest rowid
    // noted next.
    for (const QString& key : AddedKeys)
        removeSetting(key);
    const qint64 lastRowid = SchoolConnection.scalar(u"SELECT MAX(rowid) FROM sysVars"_s).toLongLong();
    const qint64 rows = settingRows();

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(LoadSchoolSettings());

    // Rows with a larger rowid are the ones this load inserted, and ordering by rowid gives their
    // order of insertion.
    db::Statement added(SchoolConnection,
                        u"SELECT sVar, sEditable, sDefault FROM sysVars WHERE rowid > ? ORDER BY rowid"_s);
    added.bind(1, lastRowid);
    QStringList keys;
    while (added.step()) {
        const QString key = added.value(0).toString();
        keys.append(key);
        SCOPED_TRACE(key.toStdString());
        // Each added row is editable (-1) and holds a value, except FSOffline, which is added with
        // Null.
        EXPECT_EQ(added.value(1).toInt(), -1);
        EXPECT_EQ(added.value(2).isNull(), key == u"FSOffline");
    }
    EXPECT_EQ(keys, AddedKeys);
    EXPECT_EQ(setting(u"Color_Temprary"_s).toString(), u"&H50C850"_s);
    EXPECT_EQ(setting(u"CMarkDisplay"_s).toString(), u"KD"_s);
    EXPECT_EQ(setting(u"GMarkValue"_s).toString(), u"9"_s);

    // A second load finds all 22 rows and adds none, so the count stays at the original plus 22.
    ASSERT_TRUE(LoadSchoolSettings());
    EXPECT_EQ(settingRows(), rows + AddedKeys.size());
}

// One case of the loop below: its rows are applied in order before the load, and check runs after
// it.
struct ValueCase
{
    const char* what;
    QList<std::pair<QString, QVariant>> rows;   // set (a null key name removes the row named by the value)
    std::function<void()> check;
};

TEST_F(SchoolSettingsTest, ReadsEachSettingByItsRule)
{
    const QVariant null;
    // Worked values: mark values round half to even (7.5 gives 8, 6.5 gives 6); a font size below
    // 8 becomes 8 and a Null one 10; the font name is trimmed but a grade display keeps its
    // blanks; only the first character of a key is kept, so "XYZ" gives "X" with keyCode 88.
    const ValueCase cases[] = {
        {"key in small letters with blanks around it",
         {{u" akeyinput "_s, u"Q"_s}},
         [] { EXPECT_EQ(LetterGrades.A.inputKey, u"Q"_s); }},
        {"key of several characters", {{u"BKeyInput"_s, u"XYZ"_s}},
         [] { EXPECT_EQ(LetterGrades.B.inputKey, u"X"_s); EXPECT_EQ(LetterGrades.B.keyCode(), 88); }},
        {"Null key keeps the default", {{u"AKeyInput"_s, null}}, [] { EXPECT_EQ(LetterGrades.A.keyCode(), 65); }},
        {"mark value half up to even", {{u"AMarkValue"_s, u"7.5"_s}},
         [] { EXPECT_EQ(LetterGrades.A.markValue, 8); }},
        {"mark value half down to even", {{u"AMarkValue"_s, u"6.5"_s}},
         [] { EXPECT_EQ(LetterGrades.A.markValue, 6); }},
        {"Null mark value keeps the default", {{u"CMarkValue"_s, null}},
         [] { EXPECT_EQ(LetterGrades.C.markValue, 4); }},
        {"display keeps its blanks", {{u"GMarkDisplay"_s, u"  Giỏi "_s}},
         [] { EXPECT_EQ(LetterGrades.G.display, u"  Giỏi "_s); }},
        {"font name trimmed", {{u"DISPLAYFONT"_s, u"  Liberation Serif  "_s}},
         [] { EXPECT_EQ(DataFont.name, u"Liberation Serif"_s); }},
        {"Null font size is 10", {{u"DISPLAYFONTSIZE"_s, null}}, [] { EXPECT_EQ(DataFont.size, 10); }},
        {"font size below 8 is 8", {{u"DISPLAYFONTSIZE"_s, u"6"_s}}, [] { EXPECT_EQ(DataFont.size, 8); }},
        {"font size 12 stays", {{u"DISPLAYFONTSIZE"_s, u"12"_s}}, [] { EXPECT_EQ(DataFont.size, 12); }},
        {"no font rows", {{QString(), u"DISPLAYFONT"_s}, {QString(), u"DISPLAYFONTSIZE"_s}},
         [] { EXPECT_EQ(DataFont.name, QString()); EXPECT_EQ(DataFont.size, 0); }},
        {"no CHARSET row keeps the character set", {{QString(), u"CHARSET"_s}},
         [] { EXPECT_EQ(DataCharset, 4); }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Character set 4 differs from the stored CHARSET row, so the last case can show that a
        // missing row leaves the set the connection was opened with.
        freshSchool(4);
        for (const auto& [key, value] : c.rows) {
            // A null key means the value names a row to remove, as the no-font and no-CHARSET
            // cases use.
            if (key.isNull())
                removeSetting(value.toString());
            else
                setSetting(key, value);
        }
        const qint64 rows = settingRows();
        LetterGrades.A.inputKey = u"Z"_s;   // every load starts from the defaults
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        ASSERT_TRUE(LoadSchoolSettings());
        c.check();
        EXPECT_EQ(settingRows(), rows);   // a row found under any spelling is not added again
    }
}

TEST_F(SchoolSettingsTest, ABadValueReachesTheCallerAndLeavesTheFontAsItWas)
{
    // Each bad stored value makes the load throw db::DbException rather than show a message, since
    // failOnUnexpected fails on any message.
    const struct
    {
        const char* what;
        QString key;
        QVariant value;
    } cases[] = {
        {"mark value above 255", u"AMarkValue"_s, u"300"_s},
        {"mark value not a number", u"BMarkValue"_s, u"abc"_s},
        {"negative font size", u"DISPLAYFONTSIZE"_s, u"-3"_s},
        {"Null font name", u"DISPLAYFONT"_s, QVariant()},
        {"Null character set", u"CHARSET"_s, QVariant()},
        {"empty key", u"GKeyInput"_s, u""_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshSchool(3);
        setSetting(c.key, c.value);
        // The font gets known values before the load; that they survive shows the font is assigned
        // only after every value has been read without error.
        DataFont.name = u"Before"_s;
        DataFont.size = 9;
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        EXPECT_THROW(LoadSchoolSettings(), db::DbException);
        EXPECT_EQ(DataFont.name, u"Before"_s);
        EXPECT_EQ(DataFont.size, 9);
    }
}

TEST_F(SchoolSettingsTest, AFailedInsertAddsNoneOfTheMissingRows)
{
    for (const QString& key : AddedKeys)
        removeSetting(key);
    // The trigger refuses only GMarkValue, the last key the loader adds; the unchanged count shows
    // the 21 inserts before it were undone too, so the missing rows are added together or not at
    // all.
    SchoolConnection.execute(u"CREATE TRIGGER refuse BEFORE INSERT ON sysVars WHEN NEW.sVar = 'GMarkValue' "
                             "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    const qint64 rows = settingRows();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    EXPECT_THROW(LoadSchoolSettings(), db::DbException);
    EXPECT_EQ(settingRows(), rows);
}

TEST_F(SchoolSettingsTest, AProgramFolderWithAQuoteIsStoredAsItIs)
{
    // An apostrophe in the program folder is stored and kept unchanged, neither doubled nor cut at
    // the quote.
    AppPath = u"/opt/O'Neill's/tessarin"_s;
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(LoadSchoolSettings());
    EXPECT_EQ(setting(u"SYSTEMPATH"_s).toString(), u"/opt/O'Neill's/tessarin"_s);
    EXPECT_EQ(AppPath, u"/opt/O'Neill's/tessarin"_s);
}

TEST_F(SchoolSettingsTest, WithoutAProgramFolderRowTheLoadFailsAfterAddingTheRows)
{
    // Without SYSTEMPATH the load fails, yet the missing AKeyInput row is still added with "A" and
    // BMarkValue is still read, while SchoolName stays as set: rows and grades are handled before
    // the program folder, the school's names after it.
    removeSetting(u"SYSTEMPATH"_s);
    removeSetting(u"AKeyInput"_s);
    setSetting(u"BMarkValue"_s, u"6"_s);
    SchoolName = u"unchanged"_s;
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // Two messages in this order: the program-folder error, then the general failure.
    messages->expectMessage(u"Lỗi khi lấy đường dẫn mặc định của chương trình BRV.<ie><bo Đóng>"_s)
        .expectMessage(GeneralFailure);
    EXPECT_FALSE(LoadSchoolSettings());
    EXPECT_EQ(setting(u"AKeyInput"_s).toString(), u"A"_s);
    EXPECT_EQ(LetterGrades.B.markValue, 6);
    EXPECT_EQ(SchoolName, u"unchanged"_s);
}

TEST_F(SchoolSettingsTest, ReportsWhatItCannotRead)
{
    const struct
    {
        const char* what;
        QString change;
        bool plainFirst;            // the recordset helper's plain message
        QString firstMessage;       // else this marked-up message first
    } cases[] = {
        {"no settings table", u"DROP TABLE sysVars"_s, true, QString()},
        {"district not found", u"UPDATE mSchoolinfo SET MaQH = NULL"_s, false,
         u"Không lấy được thông tin nhà trường.<ie><bo Đóng>"_s},
        {"no school row", u"DELETE FROM mSchoolinfo"_s, false,
         u"Không lấy được thông tin nhà trường.<ie><bo Đóng>"_s},
        {"no district table", u"DROP TABLE mQH"_s, false, u"Lỗi số "_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshSchool(3);
        // Foreign keys are turned off so the drop, update or delete of each case is not refused by
        // the sample school's constraints.
        SchoolConnection.execute(u"PRAGMA foreign_keys = OFF"_s);
        SchoolConnection.execute(c.change);
        SchoolName = u"unchanged"_s;
        ProvinceName = u"unchanged"_s;
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        // A missing sysVars table is reported by the recordset helper's plain box, the other cases
        // by a marked-up message; in every case the general failure follows.
        if (c.plainFirst)
            messages->expectPlain();
        else
            messages->expectMessage(c.firstMessage);
        messages->expectMessage(GeneralFailure);
        EXPECT_FALSE(LoadSchoolSettings());
        // Both names stay as set, so they are assigned only once every read of the school's
        // information has succeeded.
        EXPECT_EQ(SchoolName, u"unchanged"_s);
        EXPECT_EQ(ProvinceName, u"unchanged"_s);
    }
}

TEST_F(SchoolSettingsTest, RecordsTheFolderAndFileNameOfTheSchoolFile)
{
    // Each path is recorded as its folder, without a trailing separator, and its file name; a bare
    // file name leaves both rows empty, and quotes in either part are stored unchanged.
    const struct
    {
        const char* what;
        QString path;
        QString folder;
        QString file;
    } cases[] = {
        {"full path", u"/srv/schools/Truong.brx"_s, u"/srv/schools"_s, u"Truong.brx"_s},
        {"bare file name", u"Truong.brx"_s, QString(), QString()},
        {"quotes in the names", u"/srv/O'Hara/Tr'uong.brx"_s, u"/srv/O'Hara"_s, u"Tr'uong.brx"_s},
    };
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetCurrentFilePath(c.path);
        EXPECT_EQ(setting(u"DATAPATH"_s).toString(), c.folder);
        EXPECT_EQ(setting(u"SCHOOLFILENAME"_s).toString(), c.file);
    }

    // Rows that do not exist are not added.
    removeSetting(u"DATAPATH"_s);
    // With DATAPATH removed, only SCHOOLFILENAME is updated and the row count shows DATAPATH was
    // not put back.
    const qint64 rows = settingRows();
    SetCurrentFilePath(u"/srv/other/School.brx"_s);
    EXPECT_EQ(settingRows(), rows);
    EXPECT_EQ(setting(u"SCHOOLFILENAME"_s).toString(), u"School.brx"_s);
}

TEST_F(SchoolSettingsTest, AFailedPathUpdateShowsThePlainErrorAndReturns)
{
    // Reopening the school file read-only makes the settings update fail.
    SchoolConnection.close();
    SchoolConnection = db::Connection::open(SchoolDbPath, db::Connection::OpenMode::ReadOnly);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // SetCurrentFilePath shows one plain error box, titled Tessarin with the error icon and text
    // starting "Loi so: ", then returns normally instead of throwing.
    messages->expectPlain(u" - SetCurrentFilePath Procedure\n"_s);
    SetCurrentFilePath(u"/srv/schools/Truong.brx"_s);
    ASSERT_EQ(messages->shown().size(), 1);
    EXPECT_TRUE(messages->last().text.startsWith(u"Loi so: "_s));
    EXPECT_EQ(messages->last().plainIcon, msgbox::PlainIcon::Error);
    EXPECT_EQ(messages->last().title, u"Tessarin"_s);
}

} // namespace
