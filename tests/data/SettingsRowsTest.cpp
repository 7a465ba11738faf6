// The settings rows of exmSYSVARS and sysVars: one key rule, the writer
// adding a missing row, the exam settings' mirrors following committed writes.
#include "data/SettingsRows.h"
#include "DataFixture.h"

#include "data/CurrentExam.h"
#include "data/SchoolData.h"

using namespace Qt::StringLiterals;

namespace {

// sVar is the primary key with NOCASE collation, which in SQLite folds ASCII letters only, so
// matching "MÀU" to "Màu" below is done by the settings readers themselves.
const QString SettingsTableSql = u"(sVar TEXT(50) NOT NULL COLLATE NOCASE, sEditable BOOLEAN DEFAULT 0, "
                                 u"sDefault TEXT(255), PRIMARY KEY (sVar))"_s;

// Each test gets two fresh files in a temporary folder, exmSYSVARS on YearConnection and sysVars
// on SchoolConnection, with the data state reset before and after.
class SettingsRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testsupport::resetDataState();
        YearConnection = settingsDatabase(u"Truong2026.brx"_s, u"exmSYSVARS"_s);
        SchoolConnection = settingsDatabase(u"Truong.brx"_s, u"sysVars"_s);
    }
    void TearDown() override { testsupport::resetDataState(); }

    db::Connection settingsDatabase(const QString& file, const QString& table)
    {
        db::Connection c = db::Connection::open(m_dir.file(file), db::Connection::OpenMode::Create);
        c.execute(u"CREATE TABLE "_s + table + SettingsTableSql);
        return c;
    }
    static QString tableName(SettingsTable table)
    {
        return table == SettingsTable::Exam ? u"exmSYSVARS"_s : u"sysVars"_s;
    }
    // Returns the global connection by reference, so writes through it reach the connection the
    // code under test uses.
    static db::Connection& connectionOf(SettingsTable table)
    {
        return table == SettingsTable::Exam ? YearConnection : SchoolConnection;
    }
    static void store(SettingsTable table, const QString& key, const QVariant& value)
    {
        // Inserts directly with sEditable -1, bypassing the writers, so a key keeps whatever
        // blanks and case it is given.
        connectionOf(table).execute(u"INSERT INTO "_s + tableName(table) + u" VALUES (?, -1, ?)"_s, {key, value});
    }
    // Every row as "key|editable|value", in stored order.
    static QStringList rows(SettingsTable table)
    {
        QStringList all;
        db::Statement read(connectionOf(table),
                           u"SELECT sVar, sEditable, sDefault FROM "_s + tableName(table) + u" ORDER BY rowid"_s);
        while (read.step())
            all << read.value(0).toString() + u'|' + read.value(1).toString() + u'|'
                       + (read.value(2).isNull() ? u"Null"_s : read.value(2).toString());
        return all;
    }

    testsupport::TempDir m_dir;
};

// Stored keys may carry blanks and any case; the key asked for too.
TEST_F(SettingsRowsTest, KeysMatchTrimmedOfBlanksAndWithoutCase)
{
    // Every check runs against both tables, which follow the same key rule.
    for (const SettingsTable table : {SettingsTable::Exam, SettingsTable::School}) {
        SCOPED_TRACE(tableName(table).toStdString());
        store(table, u"  DataPath "_s, u"/old"_s);
        store(table, u"Màu"_s, u"đỏ"_s);
        for (const QString& asked : {u"DATAPATH"_s, u"datapath"_s, u" DataPath  "_s}) {
            SCOPED_TRACE(asked.toStdString());
            EXPECT_EQ(ReadSetting(connectionOf(table), table, asked), QVariant(u"/old"_s));
        }
        EXPECT_EQ(ReadSetting(connectionOf(table), table, u"MÀU"_s), QVariant(u"đỏ"_s));   // Vietnamese case too
        // Blanks inside a key do count: "Data Path" finds nothing.
        EXPECT_EQ(ReadSetting(connectionOf(table), table, u"Data Path"_s), std::nullopt);

        // UpdateSetting returns the number of rows it changed; WriteSetting then changes that same
        // row, and the stored key keeps its spelling.
        EXPECT_EQ(UpdateSetting(connectionOf(table), table, u"datapath"_s, u"/new"_s), 1);
        WriteSetting(connectionOf(table), table, u"DATAPATH "_s, u"/newer"_s);
        // The stored key keeps its form; no second row.
        EXPECT_EQ(rows(table), (QStringList{u"  DataPath |-1|/newer"_s, u"Màu|-1|đỏ"_s}));
    }
}

TEST_F(SettingsRowsTest, TheWriterAddsAMissingRowTheUpdateDoesNot)
{
    const SettingsTable table = SettingsTable::School;
    // UpdateSetting on a missing key changes nothing and returns 0; only WriteSetting adds a row,
    // editable (-1) by default or 0 when its last argument is false.
    EXPECT_EQ(UpdateSetting(SchoolConnection, table, u"SCHOOLFILENAME"_s, u"Truong.brx"_s), 0);
    EXPECT_EQ(ReadSetting(SchoolConnection, table, u"SCHOOLFILENAME"_s), std::nullopt);

    WriteSetting(SchoolConnection, table, u"FSOffline"_s, QVariant());
    WriteSetting(SchoolConnection, table, u"Version"_s, u"2.0"_s, false);
    EXPECT_EQ(rows(table), (QStringList{u"FSOffline|-1|Null"_s, u"Version|0|2.0"_s}));
    // A row holding Null is there: Null, not nothing.
    const std::optional<QVariant> offline = ReadSetting(SchoolConnection, table, u"fsoffline"_s);
    ASSERT_TRUE(offline.has_value());
    EXPECT_TRUE(offline->isNull());

    // With the table gone, both reading and writing throw db::DbException.
    SchoolConnection.execute(u"DROP TABLE sysVars"_s);
    EXPECT_THROW(ReadSetting(SchoolConnection, table, u"Version"_s), db::DbException);
    EXPECT_THROW(WriteSetting(SchoolConnection, table, u"Version"_s, u"2.0"_s), db::DbException);
}

TEST_F(SettingsRowsTest, MirrorsFollowWhatIsCommittedOnTheSchoolYearData)
{
    // InsertInitialExamSettings writes the five exam rows and sets the CurrentUser mirror to their
    // value.
    InsertInitialExamSettings(YearConnection);
    EXPECT_EQ(rows(SettingsTable::Exam),
              (QStringList{u"examDataStatus|0|0"_s, u"CurrentUser|0|Admin"_s, u"CurrentUserLevel|0|0"_s,
                           u"dataBackup|-1|True"_s, u"Version|0|2.0"_s}));
    EXPECT_EQ(CurrentUser, u"Admin"_s);

    // Each key is given in another case or with blanks, and each mirror is a global read back
    // after the write.
    const struct
    {
        const char* key;
        QVariant value;
        std::function<bool()> mirrored;
    } cases[] = {
        {" EXAMDATASTATUS ", u"1"_s, [] { return ExamDataStatus == 1; }},
        {"currentuser", u"GiaoVu"_s, [] { return CurrentUser == u"GiaoVu"_s; }},
        {"CurrentUserLevel", u"2"_s, [] { return CurrentUserLevel == 2; }},
        {"DataBackup", u"False"_s, [] { return !DataBackupOnLock; }},
        {"version", u"3.0"_s, [] { return DataVersionText == u"3.0"_s; }},
    };
    for (const auto& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        SCOPED_TRACE(c.key);
        {
            // The first write's transaction ends without commit and is rolled back when it leaves
            // scope; the second is checked before and after commit, so a mirror moves only once
            // the write is committed.
            db::Transaction transaction(YearConnection);
            WriteSetting(YearConnection, SettingsTable::Exam, key, c.value);
        }   // rolled back: the mirror stays as it was
        EXPECT_FALSE(c.mirrored());
        {
            db::Transaction transaction(YearConnection);
            WriteSetting(YearConnection, SettingsTable::Exam, key, c.value);
            EXPECT_FALSE(c.mirrored());
            transaction.commit();
        }
        EXPECT_TRUE(c.mirrored());
    }

    // A value its mirror cannot hold is refused before anything is written.
    EXPECT_THROW(WriteSetting(YearConnection, SettingsTable::Exam, u"examDataStatus"_s, u"cao"_s), db::DbException);
    EXPECT_EQ(ReadSetting(YearConnection, SettingsTable::Exam, u"examDataStatus"_s), QVariant(u"1"_s));

    // The same keys elsewhere mirror nothing: another school-year file, the school's settings.
    db::Connection archive = settingsDatabase(u"KT01.exm"_s, u"exmSYSVARS"_s);
    WriteSetting(archive, SettingsTable::Exam, u"examDataStatus"_s, u"0"_s);
    WriteSetting(SchoolConnection, SettingsTable::School, u"examDataStatus"_s, u"0"_s);
    EXPECT_EQ(ExamDataStatus, 1);
}

TEST_F(SettingsRowsTest, LoadingReadsStoredKeysWithBlanksAndPutsMissingRowsBack)
{
    // LoadExamSysVars reads keys stored with blanks or in another case; the three missing rows are
    // appended after the existing ones, editable, with their defaults.
    store(SettingsTable::Exam, u" CURRENTUSER "_s, u"NhapDiem"_s);
    store(SettingsTable::Exam, u"examdatastatus"_s, u"1"_s);
    DataVersionText = u"kept"_s;
    ASSERT_TRUE(LoadExamSysVars());
    EXPECT_EQ(CurrentUser, u"NhapDiem"_s);
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(DataVersionText, u"kept"_s);   // its row was missing: put back, the mirror kept
    EXPECT_EQ(rows(SettingsTable::Exam),
              (QStringList{u" CURRENTUSER |-1|NhapDiem"_s, u"examdatastatus|-1|1"_s, u"CurrentUserLevel|-1|0"_s,
                           u"dataBackup|-1|True"_s, u"Version|-1|2.0"_s}));
}

} // namespace
