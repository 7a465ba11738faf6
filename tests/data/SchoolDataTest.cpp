// Finding the last working data in the settings store and opening the school
// database.
#include "data/SchoolData.h"
#include "DataFixture.h"

#include "platform/db/LockMarker.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/DamagedDatabase.h"
#include "support/FailOnUnexpected.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Short local names for the program's own settings key and the sibling key that is read as a
// fallback.
const QString& OwnKey = OwnRegistryKey;
const QString& SiblingKey = SiblingRegistryKey;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty array, which then compares unequal to any saved
    // contents.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // The ASSERTs end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every table of the file with its number of rows.
QMap<QString, qint64> tableRows(const db::Connection& connection)
{
    db::Connection c(connection);
    QMap<QString, qint64> rows;
    // All table names come back in one row joined by '|', and each is then counted with its name
    // in double quotes.
    const QVariant tables = c.scalar(u"SELECT group_concat(name, '|') FROM sqlite_master WHERE type = 'table'"_s);
    for (const QString& table : tables.toString().split(u'|'))
        rows[table] = c.scalar(u"SELECT count(*) FROM \""_s + table + u"\""_s).toLongLong();
    return rows;
}

// The files of the folder other than lock markers.
QStringList filesBeside(const QString& folder)
{
    // Hidden files are listed so that a dot-named temporary file would be seen. Lock markers
    // (.ldb) are dropped because the tests check them on their own.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeIf([](const QString& name) { return name.endsWith(u".ldb"_s); });
    return names;
}

qint64 freePages(const QString& path)
{
    // Opened read-only so that counting free pages cannot change the file.
    db::Connection c = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
    return c.scalar(u"PRAGMA freelist_count"_s).toLongLong();
}

// The id of a process that has ended.
qint64 endedProcessId()
{
    QProcess process;
    // Starts the short-lived "true" command and waits for it to finish. The returned id then
    // belongs to no running process, which makes a marker written with it stale.
    process.start(u"true"_s, {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

void writeMarker(const QString& databasePath, qint64 pid)
{
    QFile marker(db::LockMarker::markerPath(databasePath));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The marker holds the process id on the first line and the host name on the second.
    marker.write(QByteArray::number(pid) + '\n' + QSysInfo::machineHostName().toUtf8() + '\n');
}

class SchoolDataTest : public testsupport::DataFixture
{
protected:
    void TearDown() override
    {
        // The counting or refusing openers set in tests are handed back empty so they do not reach
        // the next test.
        SetConnectionOpener({});
        DataFixture::TearDown();
    }

    static void setSchoolSetting(const QString& path, const QString& key, const QVariant& value)
    {
        db::Connection c = db::Connection::open(path);
        // sysVars holds one setting per row, with the name in sVar and the value in sDefault.
        c.execute(u"UPDATE sysVars SET sDefault = ? WHERE sVar = ?"_s, {value, key});
    }
    static QVariant schoolSetting(const QString& path, const QString& key)
    {
        db::Connection c = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
        return c.scalar(u"SELECT sDefault FROM sysVars WHERE sVar = ?"_s, {key});
    }

    testsupport::FakeDataHost host;
    // Installs the fake host for the fixture's lifetime. Tests read its busyDepth to confirm every
    // busy state they start is ended.
    ScopedDataHost hostScope{&host};
};

TEST_F(SchoolDataTest, FixtureWritesASchoolBesideACopyOfTheSystemDatabase)
{
    const SampleSchoolResult& s = writeSchool({.charset = 1, .pupils = 30});
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(QFileInfo::exists(s.schoolDbPath));
    EXPECT_TRUE(QFileInfo::exists(s.yearDbPath));
    EXPECT_TRUE(SystemConnection.isOpen());
    // Writing the sample school also records its year file as the last working data under the
    // program's own key.
    EXPECT_EQ(RegistryStore::value(OwnKey, u"LastWorkingDB"_s).toString(), s.yearDbPath);
    openSchoolConnections(1);
    EXPECT_EQ(SchoolConnection.scalar(u"SELECT sDefault FROM sysVars WHERE sVar = 'VERSION'"_s).toString(), u"5.0"_s);
}

TEST_F(SchoolDataTest, NamingRuleBetweenTheDataFilesAndTheSchoolYear)
{
    // Year file = folder + school base name + the first four characters of the school year +
    // ".brx". A trailing slash on the folder is not doubled.
    EXPECT_EQ(SchoolYearFilePath(u"/srv/Data"_s, u"Truong"_s, u"2004-2005"_s), u"/srv/Data/Truong2004.brx"_s);
    EXPECT_EQ(SchoolYearFilePath(u"/srv/Data/"_s, u"Truong"_s, u"2004-2005"_s), u"/srv/Data/Truong2004.brx"_s);
    // a school database at the root: the folder is empty, the year file stays at the root
    EXPECT_EQ(FolderOfPath(u"/Truong.brx"_s), QString());
    // An empty folder yields a path at the root, matching the root-level school file above.
    EXPECT_EQ(SchoolYearFilePath(QString(), u"Truong"_s, u"2004-2005"_s), u"/Truong2004.brx"_s);

    const struct
    {
        QString school;
        QString base;
    } bases[] = {
        {QString(), QString()},
        {u"/srv/Data/Truong.brx"_s, u"Truong"_s},
        {u"/srv/Data/Tr.uong.brx"_s, u"Tr.uong"_s},
        {u"/srv/Da.ta/Truong"_s, u"Truong"_s},
        {u"Truong.brx"_s, u"Truong"_s},
    };
    // Only a trailing ".brx" is stripped. A dot inside the name stays, a dot in the folder is
    // ignored, and an empty path gives an empty base.
    for (const auto& c : bases) {
        SCOPED_TRACE(c.school.toStdString());
        SchoolDbPath = c.school;
        EXPECT_EQ(GetSchoolFileBaseName(), c.base);
    }

    // The folder, school file and school year are all derived from the year file: its four digits
    // give 2004-2005, and removing them gives the school file.
    SetPathsFromYearFile(u"/srv/Data/Truong2004.brx"_s);
    EXPECT_EQ(YearDbPath, u"/srv/Data/Truong2004.brx"_s);
    EXPECT_EQ(DataDir, u"/srv/Data"_s);
    EXPECT_EQ(SchoolDbPath, u"/srv/Data/Truong.brx"_s);
    EXPECT_EQ(CurrentSchoolYear, u"2004-2005"_s);
    // Each bad name has no four-digit year before ".brx". The call then raises error 13 and leaves
    // the paths set by the good call above.
    for (const QString& bad : {u"/srv/Data/Truong.brx"_s, u"/srv/Data/Truong20a4.brx"_s, u"T.brx"_s}) {
        SCOPED_TRACE(bad.toStdString());
        try {
            SetPathsFromYearFile(bad);
            ADD_FAILURE() << "no error";
        } catch (const db::DbException& e) {
            EXPECT_EQ(e.number(), 13);
        }
        EXPECT_EQ(YearDbPath, u"/srv/Data/Truong2004.brx"_s);   // nothing changed
    }
}

TEST_F(SchoolDataTest, LastWorkingDataFromTheSettingsStore)
{
    const SampleSchoolResult& s = writeSchool({.pointRegistry = false});
    const QString siblingSchoolKey = SiblingKey + u"/Truong"_s;
    const QString unchanged = u"unchanged"_s;

    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        bool result;
        int source;
        // Also, when errorMessage is set, the paths are not checked at all.
        bool pathsSet;           // false: the paths keep their values
        bool errorMessage = false;
    };
    const auto sibling = [&] {
        RegistryStore::setValue(SiblingKey, u"LastWorkingDB"_s, s.schoolDbPath);
        RegistryStore::setValue(siblingSchoolKey, u"Nienkhoa"_s, s.schoolYear);
    };
    // Source is 1 when the own key exists, 2 when only the sibling key exists, and 0 when neither
    // does. An own key without a usable LastWorkingDB still blocks the sibling fallback.
    const Case cases[] = {
        {"own key", [&] { RegistryStore::setValue(OwnKey, u"LastWorkingDB"_s, s.yearDbPath); }, true, 1, true},
        {"sibling key with the school year", sibling, true, 2, true},
        {"own key without LastWorkingDB: no fallback",
         [&] {
             RegistryStore::setValue(OwnKey, u"LastWorkingDir"_s, dataDir());
             sibling();
         },
         false, 1, false},
        {"empty LastWorkingDB counts as missing",
         [&] {
             RegistryStore::setValue(OwnKey, u"LastWorkingDB"_s, QString());
             sibling();
         },
         false, 1, false},
        {"own key naming a missing file",
         [&] { RegistryStore::setValue(OwnKey, u"LastWorkingDB"_s, QString(dataDir() + u"/Truong2031.brx"_s)); }, false, 1,
         false},
        {"no key at all", [] {}, false, 0, false},
        {"sibling key without the school year",
         [&] { RegistryStore::setValue(SiblingKey, u"LastWorkingDB"_s, s.schoolDbPath); }, false, 2, false},
        {"sibling key naming a missing file",
         [&] {
             sibling();
             RegistryStore::setValue(SiblingKey, u"LastWorkingDB"_s, QString(dataDir() + u"/Other.brx"_s));
         },
         false, 2, false},
        {"own key naming a file without year digits",
         [&] { RegistryStore::setValue(OwnKey, u"LastWorkingDB"_s, s.schoolDbPath); }, false, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryStore::removeKey(OwnKey);
        RegistryStore::removeKey(SiblingKey);
        // Every path starts at a sentinel so the test can tell whether MoDLTruoc wrote it.
        DataDir = SchoolDbPath = YearDbPath = CurrentSchoolYear = unchanged;
        c.arrange();
        // The value names are captured before the call and compared after it, so any write to
        // either key is caught.
        const QStringList ownBefore = RegistryStore::valueNames(OwnKey);
        const QStringList siblingBefore = RegistryStore::valueNames(SiblingKey);

        // Any message not listed with expectMessage fails the test.
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        if (c.errorMessage)
            messages->expectMessage(u"Lỗi số 13 : "_s);
        // The last case points the own key at the school file, which has no year digits. Error 13
        // from the path rule is then shown under the MoDLTruoc title.
        EXPECT_EQ(MoDLTruoc(), c.result);
        EXPECT_EQ(RegistrySource, c.source);
        EXPECT_EQ(host.busyDepth, 0);
        if (c.errorMessage) {
            EXPECT_EQ(messages->last().title, u"Global - MoDLTruoc"_s);
        }
        if (c.pathsSet) {
            EXPECT_EQ(DataDir, dataDir());
            EXPECT_EQ(SchoolDbPath, s.schoolDbPath);
            EXPECT_EQ(YearDbPath, s.yearDbPath);
            EXPECT_EQ(CurrentSchoolYear, u"2026-2027"_s);
        } else if (!c.errorMessage) {
            EXPECT_EQ(YearDbPath, unchanged);
            EXPECT_EQ(CurrentSchoolYear, unchanged);
        }
        // finding the data writes nothing
        EXPECT_EQ(RegistryStore::valueNames(OwnKey), ownBefore);
        EXPECT_EQ(RegistryStore::valueNames(SiblingKey), siblingBefore);
    }
}

TEST_F(SchoolDataTest, SchoolVersionIsComparedAsANumberBeforeAnythingIsRecorded)
{
    const SampleSchoolResult& s = writeSchool({.charset = 2, .pointRegistry = false});
    const QString sentinel = u"untouched"_s;
    const QString conversion = u"Bạn đang mở dữ liệu <b>Brevant "_s;
    const QString format = u"Dữ liệu có <b>định dạng<nb> không đúng!<bo Đó&ng><ie>"_s;

    enum class Outcome { Opened, OldVersion, WrongFormat };
    const struct
    {
        QVariant version;
        Outcome outcome;
    } cases[] = {
        {u"5.0"_s, Outcome::Opened},      {u"5.1"_s, Outcome::Opened},
        {u"10.0"_s, Outcome::Opened},     {u" 6.0 "_s, Outcome::Opened},
        {u"5"_s, Outcome::Opened},        {u"4.9"_s, Outcome::OldVersion},
        {u"4.10"_s, Outcome::OldVersion}, {u"   "_s, Outcome::WrongFormat},
        {QVariant(), Outcome::WrongFormat}, {u"V5"_s, Outcome::WrongFormat},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version.toString().toStdString());
        setSchoolSetting(s.schoolDbPath, u"VERSION"_s, c.version);
        // A sentinel DATAPATH shows afterwards whether opening wrote the data folder into the
        // school's settings.
        setSchoolSetting(s.schoolDbPath, u"DATAPATH"_s, sentinel);
        RegistryStore::removeKey(OwnKey);
        useSchoolPaths();
        // Charset 3 here, against the school's 2, shows whether the school's settings were loaded.
        DataCharset = 3;

        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        if (c.outcome == Outcome::OldVersion)
            messages->expectMessage(conversion + c.version.toString() + u"<nb>!"_s);
        if (c.outcome == Outcome::WrongFormat)
            messages->expectMessage(format);
        const bool opened = ReOpenData();
        EXPECT_EQ(opened, c.outcome == Outcome::Opened);
        EXPECT_EQ(host.busyDepth, 0);
        if (opened) {
            EXPECT_TRUE(SchoolConnection.isOpen());
            EXPECT_EQ(RegistryStore::value(OwnKey, u"LastWorkingDB"_s).toString(), s.yearDbPath);
            EXPECT_EQ(RegistryStore::value(OwnKey, u"LastWorkingDir"_s).toString(), dataDir());
            EXPECT_EQ(SchoolConnection.scalar(u"SELECT sDefault FROM sysVars WHERE sVar = 'DATAPATH'"_s).toString(),
                      dataDir());
            EXPECT_EQ(DataCharset, 2);   // the school's settings were loaded
        } else {
            // refused before anything was written
            EXPECT_FALSE(RegistryStore::keyExists(OwnKey));
            EXPECT_EQ(DataCharset, 3);
            // an old school database stays open (as the refusal leaves it); a wrong format is closed
            EXPECT_EQ(SchoolConnection.isOpen(), c.outcome == Outcome::OldVersion);
        }
        SchoolConnection.close();
        if (!opened) {
            // A refused open leaves DATAPATH as it was in the file.
            EXPECT_EQ(schoolSetting(s.schoolDbPath, u"DATAPATH"_s).toString(), sentinel);
        }
    }
}

TEST_F(SchoolDataTest, UnreadableSettingsTableIsReportedAsAWrongFormat)
{
    const SampleSchoolResult& s = writeSchool({.pointRegistry = false});
    {
        db::Connection c = db::Connection::open(s.schoolDbPath);
        // Renaming sysVars leaves the file openable, but the version query has no table to read.
        c.execute(u"ALTER TABLE sysVars RENAME TO sysVarsOld"_s);
    }
    useSchoolPaths();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // reading the unopened recordset is what fails: "object closed", 3704
    messages->expectMessage(u"Error 3704Global Module - Get Version Function.<br>Lỗi trong khi lấy phiên bản."_s);
    messages->expectMessage(u"Dữ liệu có <b>định dạng<nb> không đúng!"_s);
    EXPECT_FALSE(ReOpenData());
    EXPECT_FALSE(SchoolConnection.isOpen());
    EXPECT_FALSE(RegistryStore::keyExists(OwnKey));
}

// A school database that will not open is compacted once, through a copy,
// and opened again. A file whose tables all copy whole (its free list broken)
// is repaired and opens with every row; a file damaged beyond a whole copy (a
// table's root page overwritten) stays byte for byte as it was, with the
// message that the data is damaged. A live lock marker (another running
// program) is left alone and its file is not compacted; a stale one is
// removed.
TEST_F(SchoolDataTest, DamagedSchoolDatabaseIsRepairedOrLeftAsItWas)
{
    const SampleSchoolResult& s = writeSchool({.pointRegistry = false});
    const QByteArray good = fileBytes(s.schoolDbPath);
    const QMap<QString, qint64> rows
        = tableRows(db::Connection::open(s.schoolDbPath, db::Connection::OpenMode::ReadOnly));
    // The saved bytes and row counts let each case start from the same good file and check a
    // repair against it.
    ASSERT_GT(rows.value(u"sysVars"_s), 0);
    const QStringList folder = filesBeside(dataDir());
    const QString marker = db::LockMarker::markerPath(s.schoolDbPath);

    enum class Damage { FreeList, TableRoot };
    enum class Marker { None, Stale, Live };
    const struct
    {
        const char* name;
        Damage damage;
        Marker marker;
        bool repaired;
    } cases[] = {
        {"broken free list", Damage::FreeList, Marker::None, true},
        {"broken free list, stale lock marker", Damage::FreeList, Marker::Stale, true},
        {"broken free list, live lock marker", Damage::FreeList, Marker::Live, false},
        {"table root overwritten", Damage::TableRoot, Marker::None, false},
        {"table root overwritten, stale lock marker", Damage::TableRoot, Marker::Stale, false},
        {"table root overwritten, live lock marker", Damage::TableRoot, Marker::Live, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(marker);
        RegistryStore::removeKey(OwnKey);
        // The good file is restored before each case, so damage never builds up across cases.
        ASSERT_NO_FATAL_FAILURE(writeBytes(s.schoolDbPath, good));
        if (c.damage == Damage::FreeList)
            ASSERT_NO_FATAL_FAILURE(testsupport::breakFreeList(s.schoolDbPath));
        else
            ASSERT_NO_FATAL_FAILURE(testsupport::overwriteRootPage(s.schoolDbPath, u"sysVars"_s));
        // The damage must stop the file from being recognised as a database, or the open would not
        // go down the repair path.
        ASSERT_FALSE(db::isDatabaseFile(s.schoolDbPath));
        const QByteArray damaged = fileBytes(s.schoolDbPath);
        if (c.marker == Marker::Stale)
            writeMarker(s.schoolDbPath, endedProcessId());
        if (c.marker == Marker::Live)
            writeMarker(s.schoolDbPath, qint64(::getppid()));
        int opens = 0;
        SetConnectionOpener([&](const QString& path) {
            // Every case counts two opens, whether or not a repair follows.
            ++opens;
            return db::Connection::open(path);
        });
        useSchoolPaths();
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        if (!c.repaired)
            messages->expectMessage(u"Dữ liệu trường bị lỗi, hãy liên hệ với Kalvoro!<bo Đồ&ng ý><ie>"_s);

        EXPECT_EQ(ReOpenData(), c.repaired);
        EXPECT_EQ(opens, 2);
        EXPECT_EQ(SchoolConnection.isOpen(), c.repaired);
        if (c.repaired) {
            const QMap<QString, qint64> opened = tableRows(SchoolConnection);
            // Every table of the good file must come back with the same row count; a missing table
            // reads as -1.
            for (auto it = rows.begin(); it != rows.end(); ++it)
                EXPECT_EQ(opened.value(it.key(), -1), it.value()) << it.key().toStdString();
            EXPECT_EQ(SchoolConnection.scalar(u"PRAGMA quick_check"_s).toString(), u"ok"_s);
            // The compaction leaves no free pages.
            EXPECT_EQ(SchoolConnection.scalar(u"PRAGMA freelist_count"_s).toLongLong(), 0);
            EXPECT_TRUE(RegistryStore::keyExists(OwnKey));
            SchoolConnection.close();
        } else {
            // A file that could not be repaired is left byte for byte as it was, and no settings
            // key is written.
            EXPECT_TRUE(fileBytes(s.schoolDbPath) == damaged);
            EXPECT_FALSE(RegistryStore::keyExists(OwnKey));
        }
        // A stale marker is removed, and a live one stays.
        EXPECT_EQ(QFile::exists(marker), c.marker == Marker::Live);
        // neither the copy nor its temporary file is left beside the data
        EXPECT_EQ(filesBeside(dataDir()), folder);
    }
    QFile::remove(marker);
}

// A compaction that fails for want of room says so beneath its message, and
// the file stays as it was.
TEST_F(SchoolDataTest, FailedCompactionSaysWhyAndKeepsTheFile)
{
    const SampleSchoolResult& s = writeSchool({.pointRegistry = false});
    const QStringList folder = filesBeside(dataDir());
    ASSERT_NO_FATAL_FAILURE(testsupport::breakFreeList(s.schoolDbPath));
    const QByteArray damaged = fileBytes(s.schoolDbPath);
    useSchoolPaths();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // The reason the compaction stopped is appended after the break, below the first message.
    messages->expectMessage(u"Không thể tiếp tục tối ưu dữ liệu được!<bo Đồng ý><ie><br>Ổ đĩa chứa dữ liệu đã đầy"_s);
    messages->expectMessage(u"Không <b>mở<nb> được dữ liệu trường!<br>Có thể <b>mở<nb> tệp dữ liệu <b>đã "
                            u"được<nb> sao lưu!<bo Đồ&ng ý><ie>"_s);
    {
        // Files larger than 8192 bytes cannot be written while this is active, so the compaction's
        // copy runs out of room.
        testsupport::FileSizeLimit limit(8192);
        ASSERT_TRUE(limit.active());
        EXPECT_FALSE(ReOpenData());
    }
    EXPECT_FALSE(SchoolConnection.isOpen());
    // The failed copy leaves the damaged file as it was and nothing extra beside it.
    EXPECT_TRUE(fileBytes(s.schoolDbPath) == damaged);
    EXPECT_EQ(filesBeside(dataDir()), folder);
}

TEST_F(SchoolDataTest, SchoolDatabaseRefusedUntilCompactedOpensAfterTheCompaction)
{
    const SampleSchoolResult& s = writeSchool({.charset = 4, .pointRegistry = false});
    {
        db::Connection c = db::Connection::open(s.schoolDbPath);
        c.execute(u"CREATE TABLE junk (b BLOB)"_s);
        // Twenty blobs of 4000 bytes, then dropped, leave free pages behind in the file.
        for (int i = 0; i < 20; ++i)
            c.execute(u"INSERT INTO junk VALUES (zeroblob(4000))"_s);
        c.execute(u"DROP TABLE junk"_s);
    }
    ASSERT_GT(freePages(s.schoolDbPath), 0);
    const qint64 pupils = [&] {
        db::Connection c = db::Connection::open(s.schoolDbPath, db::Connection::OpenMode::ReadOnly);
        return c.scalar(u"SELECT count(*) FROM mDSHocsinh"_s).toLongLong();
    }();
    // an engine that refuses a file holding free pages: only the compaction repairs it
    int opens = 0;
    // This opener refuses any file with free pages, so the first open fails and only the compacted
    // file gets through.
    SetConnectionOpener([&](const QString& path) {
        ++opens;
        db::Connection c = db::Connection::open(path);
        if (c.scalar(u"PRAGMA freelist_count"_s).toLongLong() > 0)
            throw db::DbException(db::ErrorCode::GeneralFailure, u"damaged"_s);
        return c;
    });
    // A stale marker does not block the compaction.
    writeMarker(s.schoolDbPath, endedProcessId());
    useSchoolPaths();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(ReOpenData());
    EXPECT_EQ(opens, 2);
    EXPECT_TRUE(SchoolConnection.isOpen());
    EXPECT_EQ(SchoolConnection.scalar(u"SELECT count(*) FROM mDSHocsinh"_s).toLongLong(), pupils);
    EXPECT_EQ(SchoolConnection.scalar(u"PRAGMA freelist_count"_s).toLongLong(), 0);
    // No ".bak" copy is left once the compacted file has replaced the original.
    EXPECT_FALSE(QFile::exists(s.schoolDbPath + u".bak"_s));
    // Charset 4 shows that the school's settings were read from the compacted file.
    EXPECT_EQ(DataCharset, 4);
}

TEST_F(SchoolDataTest, MissingSchoolDatabaseIsReportedByName)
{
    writeSchool({.pointRegistry = false});
    useSchoolPaths();
    // Points at a school file that does not exist while the year paths stay valid.
    SchoolDbPath = dataDir() + u"/Khac.brx"_s;
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // The message names the missing path, and a general failure message follows it.
    messages->expectMessage(u"Tên tệp "_s + SchoolDbPath + u" không đúng!<bo Đồng ý><ie>"_s);
    messages->expectMessage(u"Không <b>mở<nb> được dữ liệu trường!"_s);
    EXPECT_FALSE(ReOpenData());
    // A failed open does not create the missing file.
    EXPECT_FALSE(QFile::exists(SchoolDbPath));
    EXPECT_EQ(host.busyDepth, 0);
}

} // namespace
