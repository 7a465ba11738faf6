// Opening the school-year data: exam tables prepared, the working exam or
// the school's operators, the exam settings, the login.
#include "data/YearData.h"
#include "DataFixture.h"

#include "data/CurrentExam.h"
#include "data/ExamTables.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "data/SettingsRows.h"
#include "platform/db/Catalog.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Short names for the program's own registry key and the sibling product's key.
const QString& OwnKey = OwnRegistryKey;
const QString& SiblingKey = SiblingRegistryKey;

// Each test installs a fake data host for its whole run; hostScope is declared after host, so it
// is destroyed first and the fake outlives its installation.
class YearDataTest : public testsupport::DataFixture
{
protected:
    // The start-up chain: last data, school database, school-year data.
    bool openAll() { return MoDLTruoc() && ReOpenData() && MoDLNamHoc(CurrentSchoolYear); }

    // The school and school-year data reopened as the open command does.
    bool reopen()
    {
        // Closes through the fake host before opening both again.
        host.closeData();
        return ReOpenData() && MoDLNamHoc(CurrentSchoolYear);
    }

    // An exam in the working tables, as exam creation leaves it.
    static void insertExam(const QString& code, const QVariant& version = u"2.0"_s)
    {
        // The row imitates a created exam, VersionDB 2.0 unless another is given;
        // KeyPhachPassword1 is stored as "abc", which the loader pads to 14 characters.
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, VersionDB, "
                               u"KeyPhachPassword1) VALUES (?, 'Thi HK1', '2027-01-15', 0, ?, 'abc')"_s,
                               {code, version});
        // The exam settings then say an exam is loaded, matching the row.
        setExamSetting(u"examDataStatus"_s, u"1"_s);
    }
    static void setExamSetting(const QString& key, const QVariant& value)
    {
        // Updates only the row with exactly this key; a missing row stays missing.
        YearConnection.execute(u"UPDATE exmSYSVARS SET sDefault = ? WHERE sVar = ?"_s, {value, key});
    }
    static QVariant examSetting(const db::Connection& c, const QString& key)
    {
        return db::Connection(c).scalar(u"SELECT sDefault FROM exmSYSVARS WHERE sVar = ?"_s, {key});
    }
    static qint64 count(const db::Connection& c, const QString& table)
    {
        return db::Connection(c).scalar(u"SELECT count(*) FROM "_s + table).toLongLong();
    }

    testsupport::FakeDataHost host;
    ScopedDataHost hostScope{&host};
};

// The state every refused opening must leave: both connections closed, no exam loaded, the bare
// caption, and every busy pointer that was begun also ended.
void expectClosed(const testsupport::FakeDataHost& host)
{
    EXPECT_FALSE(YearConnection.isOpen());
    EXPECT_FALSE(SchoolConnection.isOpen());
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(host.caption, u"Tessarin"_s);
    EXPECT_EQ(host.busyDepth, 0);
}

// ---------------------------------------------------------------------------

class YearDataCharsetTest : public YearDataTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(YearDataCharsetTest, OpensTheSampleSchoolThenItsWorkingExam)
{
    const int charset = GetParam();
    const SampleSchoolResult& s = writeSchool({.charset = charset});
    ScriptedMessageScope messages(testsupport::failOnUnexpected);

    // school-year data without exam tables: created, operators copied, no exam
    host.onLogin = [] { EXPECT_TRUE(YearConnection.isOpen()); };
    ASSERT_TRUE(openAll());
    EXPECT_EQ(RegistrySource, 1);
    EXPECT_EQ(DataCharset, charset);
    EXPECT_EQ(CurrentSchoolYear, u"2026-2027"_s);
    for (const QString& table : ExamTables())
        EXPECT_TRUE(TableExists(table, YearConnection)) << table.toStdString();
    EXPECT_EQ(count(YearConnection, u"exmUsers"_s), s.operators.size());
    // Between exams no password is hashed at the opening: each stays in the
    // school's list until its operator logs in.
    db::Statement passwords(YearConnection, u"SELECT Password FROM exmUsers WHERE Password <> ''"_s);
    // Counts the operators with a non-empty password; each of the three still holds
    // PasswordKeptBySchool.
    int kept = 0;
    for (; passwords.step(); ++kept)
        EXPECT_EQ(passwords.value(0).toString(), PasswordKeptBySchool());
    passwords.reset();
    EXPECT_EQ(kept, 3);
    // With no exam: status 0, the initial settings' Admin user and version 2.0.
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(CurrentUser, u"Admin"_s);
    EXPECT_EQ(DataVersionText, u"2.0"_s);
    EXPECT_EQ(host.caption, u"Tessarin [Truong2026.brx]"_s);
    EXPECT_EQ(host.logins, 1);
    EXPECT_EQ(host.busyDepthAtLogin, 0);   // the login is shown with the normal pointer
    EXPECT_EQ(host.busyDepth, 0);
    EXPECT_EQ(host.closes, 0);

    // an exam in the working tables: loaded, its school year written back, operators kept
    insertExam(u"KT01"_s);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);
    EXPECT_EQ(CurrentExam.ExamName, u"Thi HK1"_s);
    // The stored date 2027-01-15 reads day first as 15/01/2027, and "abc" is padded with blanks to
    // 14 characters.
    EXPECT_EQ(CurrentExam.ExamDate, u"15/01/2027"_s);
    EXPECT_EQ(CurrentExam.ExamStatus, 1);   // a stored 0 reads as stage 1
    EXPECT_EQ(CurrentExam.KeyPhachPassword1, u"abc           "_s);
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(YearConnection.scalar(u"SELECT Nienkhoa FROM exmInfo"_s).toString(), u"2026-2027"_s);
    EXPECT_EQ(count(YearConnection, u"exmUsers"_s), s.operators.size());
    // The caption adds the year file's name, then the exam code and date.
    EXPECT_EQ(host.caption, u"Tessarin [Truong2026.brx][KT01:15/01/2027]"_s);
    EXPECT_EQ(host.busyDepth, 0);
}

// Names each instance after its character set; the values run from 1 to 4, so the empty first
// entry is never used.
std::string charsetName(const ::testing::TestParamInfo<int>& info)
{
    const char* names[] = {"", "TCVN3", "VNI", "Unicode", "VISCII"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Charsets, YearDataCharsetTest, ::testing::Values(1, 2, 3, 4), charsetName);

// ---------------------------------------------------------------------------

TEST_F(YearDataTest, RefusedLoginClosesTheData)
{
    writeSchool();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // Refusing the login closes the data once and leaves the state expectClosed checks.
    host.acceptLogin = false;
    EXPECT_FALSE(openAll());
    EXPECT_EQ(host.logins, 1);
    EXPECT_EQ(host.closes, 1);
    EXPECT_GE(host.menuUpdates, 1);
    expectClosed(host);
}

// The indexes of the pupil list whose first column is its class column.
QStringList pupilClassIndexes(const db::Connection& c)
{
    QStringList names;
    db::Statement list(c,
                       u"SELECT L.name FROM pragma_index_list('mDSHocsinh') AS L "
                       u"JOIN pragma_index_info(L.name) AS I ON I.seqno = 0 "
                       u"WHERE I.name = 'Tenlop' COLLATE NOCASE ORDER BY L.name"_s);
    while (list.step())
        names << list.value(0).toString();
    return names;
}

TEST_F(YearDataTest, OpeningGivesThePupilListItsClassIndexOnce)
{
    const SampleSchoolResult& s = writeSchool();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(openAll());
    EXPECT_EQ(pupilClassIndexes(YearConnection), QStringList{u"idxHocsinhTenlop"_s});
    // The lookup by class goes through it.
    {
        // Column 3 of EXPLAIN QUERY PLAN is the detail text, which names the index the lookup
        // uses.
        db::Statement plan(YearConnection, u"EXPLAIN QUERY PLAN SELECT Hoten FROM mDSHocsinh WHERE Tenlop = ?"_s);
        plan.bind(1, u"10A1"_s);
        ASSERT_TRUE(plan.step());
        EXPECT_TRUE(plan.value(3).toString().contains(u"USING INDEX idxHocsinhTenlop"_s))
            << plan.value(3).toString().toStdString();
    }

    // A second opening finds it and writes nothing.
    insertExam(u"KT01"_s);
    // schema_version changes with any change to the schema, so an equal value shows the second
    // opening created nothing.
    const auto schemaVersion = [] { return YearConnection.scalar(u"PRAGMA schema_version"_s).toLongLong(); };
    const qint64 schema = schemaVersion();
    ASSERT_TRUE(reopen());
    EXPECT_EQ(schemaVersion(), schema);
    EXPECT_EQ(pupilClassIndexes(YearConnection), QStringList{u"idxHocsinhTenlop"_s});

    // An index of the sibling product's own on the class is enough.
    YearConnection.execute(u"DROP INDEX idxHocsinhTenlop"_s);
    // ByClass has Tenlop as its first column, so it counts as a class index and no second one is
    // made.
    YearConnection.execute(u"CREATE INDEX ByClass ON mDSHocsinh (Tenlop, Hoten)"_s);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(pupilClassIndexes(YearConnection), QStringList{u"ByClass"_s});

    // Data that cannot take the index keeps without it and says so only in the result.
    YearConnection.execute(u"DROP INDEX ByClass"_s);
    host.closeData();
    {
        // On a read-only connection AddPupilClassIndex returns false instead of throwing, and no
        // index appears.
        const db::Connection readOnly = db::Connection::open(s.yearDbPath, db::Connection::OpenMode::ReadOnly);
        EXPECT_FALSE(AddPupilClassIndex(readOnly));
        EXPECT_TRUE(pupilClassIndexes(readOnly).isEmpty());
    }
    // Opened normally again, the index is created.
    ASSERT_TRUE(ReOpenData() && MoDLNamHoc(CurrentSchoolYear));
    EXPECT_EQ(pupilClassIndexes(YearConnection), QStringList{u"idxHocsinhTenlop"_s});
}

TEST_F(YearDataTest, NewerExamDataIsRefusedAndForgottenByTheProgramOnly)
{
    const SampleSchoolResult& s = writeSchool();
    // The sibling product's per-school key, whose Nienkhoa value must survive the refusal.
    const QString siblingSchoolKey = SiblingKey + u"/Truong"_s;
    // Source 1 opens through the program's own registry key, source 2 through the sibling
    // product's; the exam versions 3.0 and 6.0 are both above 2.0.
    for (const int source : {1, 2}) {
        SCOPED_TRACE(source);
        // exam data of a later program version
        RegistryStore::setValue(OwnKey, u"LastWorkingDB"_s, s.yearDbPath);
        {
            ScriptedMessageScope messages(testsupport::failOnUnexpected);
            ASSERT_TRUE(openAll());
        }
        YearConnection.execute(u"DELETE FROM exmInfo"_s);
        insertExam(u"KT09"_s, source == 1 ? u"3.0"_s : u"6.0"_s);
        host.closeData();
        // Counters are reset so the checks below count only the refused opening.
        host.closes = 0;
        host.logins = 0;

        if (source == 2) {
            // For source 2 the own key is removed, so the last data is found only through the
            // sibling product's values.
            RegistryStore::removeKey(OwnKey);
            RegistryStore::setValue(SiblingKey, u"LastWorkingDB"_s, s.schoolDbPath);
            RegistryStore::setValue(siblingSchoolKey, u"Nienkhoa"_s, s.schoolYear);
        }
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(u"<b>Dữ liệu hiện thời có phiên bản lớn hơn phiên bản phần mềm TSN hiện tại<nb>"_s);
        EXPECT_FALSE(openAll());
        EXPECT_EQ(RegistrySource, source);
        EXPECT_EQ(host.closes, 1);
        EXPECT_EQ(host.logins, 0);
        expectClosed(host);

        // the program's own pointer is gone; the sibling product's values stay
        EXPECT_FALSE(RegistryStore::hasValue(OwnKey, u"LastWorkingDB"_s));
        if (source == 2) {
            EXPECT_EQ(RegistryStore::value(SiblingKey, u"LastWorkingDB"_s).toString(), s.schoolDbPath);
            EXPECT_EQ(RegistryStore::value(siblingSchoolKey, u"Nienkhoa"_s).toString(), s.schoolYear);
        }
        // the next start finds nothing to open (no fallback from the own key)
        EXPECT_FALSE(MoDLTruoc());
        // the newer exam is as it was
        db::Connection year = db::Connection::open(s.yearDbPath);
        // The refused exam row is still in the file; it is then deleted and the sibling key
        // removed so the next case starts clean.
        EXPECT_EQ(year.scalar(u"SELECT ExamCode FROM exmInfo"_s).toString(), u"KT09"_s);
        year.execute(u"DELETE FROM exmInfo"_s);
        year.close();
        RegistryStore::removeKey(SiblingKey);
    }
}

TEST_F(YearDataTest, UnknownExamDataVersionLeavesTheTablesAsTheyAre)
{
    const SampleSchoolResult& s = writeSchool();
    // A Null version and the unknown 2.5 and 1.5 are all refused without an upgrade.
    for (const QVariant& version : {QVariant(), QVariant(u"2.5"_s), QVariant(u"1.5"_s)}) {
        SCOPED_TRACE(version.toString().toStdString());
        {
            ScriptedMessageScope messages(testsupport::failOnUnexpected);
            ASSERT_TRUE(openAll());
        }
        YearConnection.execute(u"DELETE FROM exmInfo"_s);
        insertExam(u"KT02"_s, version);
        // A group row, to show the exam tables' contents survive the refusal.
        YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom) VALUES ('01')"_s);
        host.closeData();

        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage();   // the reason, told by the exam tables
        EXPECT_FALSE(openAll());
        expectClosed(host);
        // Unlike a newer version, an unknown one keeps the registry pointing at the year file.
        EXPECT_EQ(RegistryStore::value(OwnKey, u"LastWorkingDB"_s).toString(), s.yearDbPath);

        db::Connection year = db::Connection::open(s.yearDbPath);
        db::Catalog catalog(year);
        for (const QString& table : ExamTables())
            EXPECT_TRUE(catalog.hasTable(table)) << table.toStdString();
        for (const QString& column : ExamInfoVersion2Columns())
            EXPECT_TRUE(catalog.hasColumn(u"exmInfo"_s, column)) << column.toStdString();
        // "abc" still unpadded shows the exam row was neither loaded nor rewritten.
        EXPECT_EQ(year.scalar(u"SELECT KeyPhachPassword1 FROM exmInfo WHERE ExamCode = 'KT02'"_s).toString(), u"abc"_s);
        EXPECT_EQ(count(year, u"exmDSnhom"_s), 1);
        // back to a known version for the next case
        year.execute(u"UPDATE exmInfo SET VersionDB = '2.0'"_s);
        year.execute(u"DELETE FROM exmDSnhom"_s);
        year.close();
    }
}

TEST_F(YearDataTest, VersionOneTablesAreUpgradedAndTheirExamKept)
{
    writeSchool();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(openAll());
    insertExam(u"KT03"_s);
    // the tables as the first program version made them
    {
        db::Catalog catalog(YearConnection);
        // Dropping two tables, the version-2 columns of exmInfo and the Version row puts the
        // tables back in their first-version shape.
        catalog.dropTable(u"exmPhach"_s);
        catalog.dropTable(u"exmTuibaithi"_s);
        catalog.dropColumns(u"exmInfo"_s, ExamInfoVersion2Columns());
        YearConnection.execute(u"DELETE FROM exmSYSVARS WHERE sVar = 'Version'"_s);
    }
    ASSERT_TRUE(reopen());
    EXPECT_TRUE(TableExists(u"exmPhach"_s, YearConnection));
    EXPECT_TRUE(TableExists(u"exmTuibaithi"_s, YearConnection));
    EXPECT_EQ(CurrentExam.ExamCode, u"KT03"_s);
    // The upgrade writes VersionDB 2.0 and the school year into the kept exam row and puts the
    // Version setting back.
    EXPECT_EQ(YearConnection.scalar(u"SELECT VersionDB FROM exmInfo"_s).toString(), u"2.0"_s);
    EXPECT_EQ(YearConnection.scalar(u"SELECT Nienkhoa FROM exmInfo"_s).toString(), u"2026-2027"_s);
    EXPECT_EQ(examSetting(YearConnection, u"Version"_s).toString(), u"2.0"_s);
    // KeyPhachPassword1 went with the dropped version-2 columns and comes back empty, read as 14
    // blanks.
    EXPECT_EQ(CurrentExam.KeyPhachPassword1, QString(14, u' '));
}

TEST_F(YearDataTest, ExamStateSayingAnExamIsLoadedIsRepairedWhenThereIsNone)
{
    const SampleSchoolResult& s = writeSchool();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(openAll());
    const struct
    {
        const char* name;
        QStringList codes;   // rows of exmInfo
    } cases[] = {{"empty exmInfo", {}}, {"only rows that are no exam", {u"sys"_s, QString()}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"DELETE FROM exmInfo"_s);
        for (const QString& code : c.codes)
            YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, VersionDB) VALUES (?, '2.0')"_s, {code});
        setExamSetting(u"examDataStatus"_s, u"1"_s);
        // CurrentExam is given a code to show the repair leaves it alone.
        CurrentExam.ExamCode = u"OLD"_s;
        ASSERT_TRUE(reopen());
        // The loaded-exam status goes back to 0 both in memory and in exmSYSVARS, and the
        // operators are copied as when there is no exam.
        EXPECT_EQ(ExamDataStatus, 0);
        EXPECT_EQ(examSetting(YearConnection, u"examDataStatus"_s).toString(), u"0"_s);
        EXPECT_EQ(CurrentExam.ExamCode, u"OLD"_s);
        EXPECT_EQ(count(YearConnection, u"exmUsers"_s), s.operators.size());
    }
}

// Left by an older copy killed between importing an exam and recording it:
// the opening records the exam the tables hold, so that backup, lock and a
// new exam are not all refused.
TEST_F(YearDataTest, AnExamInTheTablesThatIsNotRecordedIsRecordedWhenOpened)
{
    writeSchool();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(openAll());
    insertExam(u"KT01"_s);
    // The tables hold KT01 while the settings say no exam; reopening sets the status to 1 in both
    // places and loads the exam.
    setExamSetting(u"examDataStatus"_s, u"0"_s);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(examSetting(YearConnection, u"examDataStatus"_s).toString(), u"1"_s);
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);
}

// A backup killed in the middle leaves its temporary archive and marker in
// the exam folder: opening the school-year data removes them.
TEST_F(YearDataTest, OpeningRemovesTheLeftoversOfAKilledBackup)
{
    writeSchool();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(openAll());
    const QString folder = DataDir + u"/Exam2026"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    // A temporary archive and its marker beside a real exam file; only the exam file must remain
    // after reopening.
    for (const auto& [name, text] : {std::pair{u"KT01.exm.a1B2c3.tmp"_s, QByteArray("SQLite format 3")},
                                     std::pair{u"KT01.exm.a1B2c3.ldb"_s, QByteArray("999999999\n\nflock\n")},
                                     std::pair{u"KT01.exm"_s, QByteArray("kept")}}) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ASSERT_TRUE(reopen());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{u"KT01.exm"_s});
}

// An empty file or another program's database under the school-year name is
// refused as such, with nothing created in it.
TEST_F(YearDataTest, AYearFileThatIsNotSchoolYearDataIsRefusedUnchanged)
{
    const SampleSchoolResult& s = writeSchool();
    const struct
    {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"an empty file",
         [](const QString& path) {
             QFile f(path);
             // Opening with Truncate leaves a zero-byte file once f is closed at the end of the
             // lambda.
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         }},
        {"another program's database",
         [](const QString& path) {
             QFile::remove(path);
             db::Connection c = db::Connection::open(path, db::Connection::OpenMode::Create);
             c.execute(u"CREATE TABLE Notes (Text TEXT)"_s);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(s.yearDbPath);
        // The file's bytes are taken before the opening and compared after it, to show the refusal
        // wrote nothing.
        QFile file(s.yearDbPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(u"<b>Tệp dữ liệu năm học<nb> Truong2026.brx <b>không phải là dữ liệu năm học "
                                u"nhà trường<nb>"_s);
        EXPECT_FALSE(openAll());
        expectClosed(host);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

TEST_F(YearDataTest, MissingSchoolYearFile)
{
    writeSchool();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(MoDLTruoc() && ReOpenData());
    host.caption = u"before"_s;

    // A school year with no file shows the message; an empty one, with none known for the school,
    // returns false silently.
    QString given = u"2031-2032"_s;
    messages->expectMessage(u"Dữ liệu của niên khoá <b>2031-2032<nb> không tồn tại.<br>Bạn hãy kiểm tra lại.<ix><bo Đóng>"_s);
    EXPECT_FALSE(MoDLNamHoc(given));
    // no school year given and none known for this school: false without a message
    QString none;
    EXPECT_FALSE(MoDLNamHoc(none));

    // Only the year connection is closed: the school stays open, and the caption,
    // CurrentSchoolYear and busy pointer are as they were.
    EXPECT_FALSE(YearConnection.isOpen());
    EXPECT_TRUE(SchoolConnection.isOpen());
    EXPECT_EQ(host.caption, u"before"_s);
    EXPECT_EQ(CurrentSchoolYear, u"2026-2027"_s);
    EXPECT_EQ(host.busyDepth, 0);
}

TEST_F(YearDataTest, SchoolYearFromTheSiblingProductWhenNoneIsGiven)
{
    // Without the own registry pointer, the school year comes from the sibling product's
    // per-school Nienkhoa value.
    const SampleSchoolResult& s = writeSchool({.pointRegistry = false});
    RegistryStore::setValue(SiblingKey + u"/Truong"_s, u"Nienkhoa"_s, s.schoolYear);
    useSchoolPaths();
    CurrentSchoolYear.clear();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(ReOpenData());
    QString none;
    ASSERT_TRUE(MoDLNamHoc(none));
    EXPECT_EQ(CurrentSchoolYear, u"2026-2027"_s);
    EXPECT_EQ(YearDbPath, s.yearDbPath);
}

TEST_F(YearDataTest, DataFolderWithAQuoteInItsName)
{
    // The data folder's name holds an apostrophe, so every path and value built from it must keep
    // the quote.
    const SampleSchoolResult& s = writeSchool({.charset = 1, .folder = u"Dữ liệu O'Neil"_s});
    ASSERT_TRUE(s.ok);
    // an operator tied to a pupil of another school year is not copied
    {
        db::Connection school = db::Connection::open(s.schoolDbPath);
        // Foreign keys are off so an operator can reference a pupil code absent from the school's
        // data.
        school.execute(u"PRAGMA foreign_keys = OFF"_s);
        school.execute(u"INSERT INTO mUsers (UserID, UserName, UserLevel, EnablePassword, Mahocsinh) "
                       u"VALUES ('U29999', 'Khach''s', 2, -1, 'NOTTHISYEAR')"_s);
    }
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(openAll());
    EXPECT_EQ(DataDir, dataDir());
    EXPECT_TRUE(DataDir.contains(u'\''));
    EXPECT_EQ(count(YearConnection, u"exmUsers"_s), s.operators.size());

    // An exam code with a quote and a Null school year: reopening loads the exam and writes
    // 2026-2027 into Nienkhoa.
    insertExam(u"K'01"_s);
    YearConnection.execute(u"UPDATE exmInfo SET Nienkhoa = NULL"_s);
    ASSERT_TRUE(reopen());
    EXPECT_EQ(CurrentExam.ExamCode, u"K'01"_s);
    EXPECT_EQ(YearConnection.scalar(u"SELECT Nienkhoa FROM exmInfo"_s).toString(), u"2026-2027"_s);
    EXPECT_EQ(RegistryStore::value(OwnKey, u"LastWorkingDB"_s).toString(), s.yearDbPath);
}

// ---------------------------------------------------------------------------
// The loaders on their own

TEST_F(YearDataTest, WorkingExamLoadsWithItsDefaultsAndStopsAtAValueThatDoesNotConvert)
{
    writeSchool();
    {
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        ASSERT_TRUE(openAll());
    }
    // The message shown when a value in the exam row cannot be converted.
    const QString failed = u"<b>Lỗi khi thực hiện lấy các thông tin hệ thống của kỳ thi!<nb><bo Đó&ng><ie>"_s;
    const struct
    {
        const char* name;
        QString insert;        // the rows of exmInfo
        bool result;
        bool message;
        ExamInfo expected;     // compared field by field where set below
    } cases[] = {
        {"Null columns take their defaults",
         u"INSERT INTO exmInfo (ExamCode, ExamStatus, ExamDataType, ScoringType, MarkInputType, VersionDB, "
         u"KeyPhach, KeyPhachType, KeyPhachStatus, KeyPhachNumber, PhachType) "
         u"VALUES ('  KT05 ', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)"_s,
         true, false, [] {
             // Null columns read as their defaults: ExamStatus, MarkInputType, KeyPhachNumber and
             // PhachType 1, and a key of 14 blanks; the code is trimmed and ExamName reads as
             // "Exam".
             ExamInfo e;
             e.ExamCode = u"KT05"_s;
             e.ExamName = u"Exam"_s;
             e.ExamStatus = 1;
             e.MarkInputType = 1;
             e.KeyPhachNumber = 1;
             e.PhachType = 1;
             e.KeyPhachPassword1 = QString(14, u' ');
             return e;
         }()},
        {"every field, the key cut to 14 characters",
         u"INSERT INTO exmInfo VALUES ('KT06', 'Thi thu', '2027-05-02', NULL, 4, 1, 'AB', 2, 2, 3, 350, 1, "
         u"'2.0', '2026-2027', 1, 2, 1, 3, '12345678901234567890', NULL, NULL, NULL, NULL, '/k/KT06.key', 2)"_s,
         true, false, [] {
             // Every column given: 2027-05-02 reads as 02/05/2027, and the 20-character key keeps
             // its first 14 characters.
             ExamInfo e;
             e.ExamCode = u"KT06"_s;
             e.ExamName = u"Thi thu"_s;
             e.ExamDate = u"02/05/2027"_s;
             e.ExamStatus = 4;
             e.ExamDataType = 1;
             e.MarkInputType = 3;
             e.ScoringType = 1;
             e.KeyPhach = 1;
             e.KeyPhachType = 2;
             e.KeyPhachStatus = 1;
             e.KeyPhachNumber = 3;
             e.KeyPhachPassword1 = u"12345678901234"_s;
             e.KeyPhachFileName = u"/k/KT06.key"_s;
             e.PhachType = 2;
             return e;
         }()},
        {"no row that is an exam", u"INSERT INTO exmInfo (ExamCode) VALUES ('sys'), ('')"_s, false, false, {}},
        {"a stage outside a byte", u"INSERT INTO exmInfo (ExamCode, ExamName, ExamStatus) VALUES ('KT07', 'X', 300)"_s,
         false, true, [] {
             ExamInfo e;   // the fields before the stage are loaded
             e.ExamCode = u"KT07"_s;
             e.ExamName = u"X"_s;
             return e;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"DELETE FROM exmInfo"_s);
        YearConnection.execute(c.insert);
        ExamInfo before;
        before.ExamCode = u"OLD"_s;
        before.ExamName = u"Old"_s;
        // CurrentExam starts from a known exam, so a case that loads nothing can be compared with
        // it.
        CurrentExam = before;
        // Cleared so the check below shows the loader set the version from the row it wrote back.
        DataVersionText.clear();

        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        if (c.message)
            messages->expectMessage(failed);
        EXPECT_EQ(LoadCurrentExamInfo(YearConnection), c.result);
        // A case with no expected code is compared against the starting exam.
        const ExamInfo& want = c.expected.ExamCode.isEmpty() ? before : c.expected;
        EXPECT_EQ(CurrentExam.ExamCode, want.ExamCode);
        EXPECT_EQ(CurrentExam.ExamName, want.ExamName);
        // Failing cases are checked on code and name only.
        if (!c.result)
            continue;
        EXPECT_EQ(CurrentExam.ExamDate, want.ExamDate);
        EXPECT_EQ(CurrentExam.ExamStatus, want.ExamStatus);
        EXPECT_EQ(CurrentExam.ExamDataType, want.ExamDataType);
        EXPECT_EQ(CurrentExam.ScoringType, want.ScoringType);
        EXPECT_EQ(CurrentExam.MarkInputType, want.MarkInputType);
        EXPECT_EQ(CurrentExam.KeyPhach, want.KeyPhach);
        EXPECT_EQ(CurrentExam.KeyPhachType, want.KeyPhachType);
        EXPECT_EQ(CurrentExam.KeyPhachStatus, want.KeyPhachStatus);
        EXPECT_EQ(CurrentExam.KeyPhachNumber, want.KeyPhachNumber);
        EXPECT_EQ(CurrentExam.KeyPhachPassword1, want.KeyPhachPassword1);
        EXPECT_EQ(CurrentExam.KeyPhachFileName, want.KeyPhachFileName);
        EXPECT_EQ(CurrentExam.PhachType, want.PhachType);
        // Null VersionDB and Nienkhoa are written back
        EXPECT_EQ(DataVersionText, u"2.0"_s);
        EXPECT_EQ(YearConnection.scalar(u"SELECT VersionDB FROM exmInfo"_s).toString(), u"2.0"_s);
        EXPECT_EQ(YearConnection.scalar(u"SELECT Nienkhoa FROM exmInfo"_s).toString(), u"2026-2027"_s);
    }
}

TEST_F(YearDataTest, ExamSettingsRowsLoadOnceAndMissingRowsComeBack)
{
    writeSchool();
    {
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        ASSERT_TRUE(openAll());
    }
    // a missing row is inserted with its default; its mirror keeps its value for this run
    YearConnection.execute(u"DELETE FROM exmSYSVARS WHERE sVar = 'dataBackup'"_s);
    setExamSetting(u"CurrentUser"_s, QVariant());
    setExamSetting(u"CurrentUserLevel"_s, u"2"_s);
    DataBackupOnLock = false;
    EXPECT_TRUE(LoadExamSysVars());
    EXPECT_FALSE(DataBackupOnLock);
    EXPECT_EQ(CurrentUser, u"Admin"_s);
    EXPECT_EQ(CurrentUserLevel, 2);
    EXPECT_EQ(YearConnection.scalar(u"SELECT sDefault FROM exmSYSVARS WHERE sVar = 'dataBackup'"_s).toString(),
              u"True"_s);
    EXPECT_NE(YearConnection.scalar(u"SELECT sEditable FROM exmSYSVARS WHERE sVar = 'dataBackup'"_s).toInt(), 0);
    // The second load reads the inserted True, and after the stored value is set to False the
    // third load reads that.
    EXPECT_TRUE(LoadExamSysVars());
    EXPECT_TRUE(DataBackupOnLock);
    setExamSetting(u"dataBackup"_s, u"False"_s);
    EXPECT_TRUE(LoadExamSysVars());
    EXPECT_FALSE(DataBackupOnLock);

    // a value that does not convert stops the loading there
    setExamSetting(u"CurrentUserLevel"_s, u"cao"_s);
    setExamSetting(u"dataBackup"_s, u"True"_s);
    setExamSetting(u"CurrentUser"_s, u"GiaoVu"_s);
    EXPECT_FALSE(LoadExamSysVars());
    EXPECT_EQ(CurrentUser, u"GiaoVu"_s);
    EXPECT_FALSE(DataBackupOnLock);
}

} // namespace
