// Exam archive files: backup of the working exam, emptying, import.
#include "data/DataFixture.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "platform/db/Catalog.h"
#include "platform/db/LockMarker.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/text/VietTextHelper.h"
#include "support/FailOnUnexpected.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Texts of the failure messages the backup and import show. Each test announces the text it
// expects through the scripted message host before the call that shows it, and
// testsupport::failOnUnexpected handles any message that was not announced.
const QString BackupFailed = u"<u>Backup dữ liệu kỳ thi<nu> không thành công"_s;
const QString ImportFailed = u"<u>Import dữ liệu thi từ tệp *.exm<nu> không thành công"_s;
const QString FileMissing = u"Tệp dữ liệu của kỳ thi bạn đã chọn không tồn tại"_s;
// Only the start of the refusal message; the test that uses it adds the table or table.column at
// fault and ")." to get the whole text.
const QString NotAnExamArchive = u"<b>không đúng cấu trúc dữ liệu thi<nb> ("_s;

using Rows = QList<QVariantList>;

// A sample school whose school-year database holds a small exam in its
// working tables, filled the way the program's windows fill them.
class ExamArchiveTest : public testsupport::DataFixture
{
protected:
    // The order matters: the school and its connections set DataDir and CurrentSchoolYear, the
    // exam tables must be ready before fillExam writes to them, and ExamArchivePath reads both
    // globals, so the archive path is taken last.
    void SetUp() override
    {
        DataFixture::SetUp();
        // An ASSERT that fails inside DataFixture::SetUp returns only from that function, so this
        // check keeps the rest of the set-up off a fixture that is half built.
        ASSERT_FALSE(HasFatalFailure());
        // Made before the school is written so that any message shown during the set-up is matched
        // against the announced ones too.
        m_messages = std::make_unique<ScriptedMessageScope>(testsupport::failOnUnexpected);
        writeSchool({.pupils = 60, .seed = 11});
        openSchoolConnections();
        // Creates or checks the exm tables in the year database; fillExam and every test below
        // need them in the Ready state.
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
        fillExam();
        // The backup does not create the exam folder, as the Exam1999 case in the backup test
        // shows, so it is made here.
        ASSERT_TRUE(QDir().mkpath(examFolder()));
        // For the default school year 2026-2027 this gives <data>/Exam2026/KT01.exm, the file
        // examFolder and leftoverFiles look at.
        m_archive = ExamArchivePath(u"KT01"_s);
    }

    void TearDown() override
    {
        // The message scope is released before the data state is reset and the settings store is
        // pointed back, which reverses the order of SetUp.
        m_messages.reset();
        DataFixture::TearDown();
    }

    msgbox::ScriptedMessageHost& messages() { return m_messages->host(); }
    db::Connection& year() { return YearConnection; }
    QString examFolder() const { return DataDir + u"/Exam2026"_s; }

    // Two groups of ten candidates (pupils of the school year), three
    // subjects each, exam-day records, marks, bags and anonymisation codes.
    void fillExam()
    {
        // Every row below is written in one transaction; if the count check fails, the ASSERT
        // returns before the commit.
        db::Connection c = year();
        db::Transaction transaction(c);
        c.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName, Notes) VALUES ('KT01', '2026-12-15', ?, ?)"_s,
                  {u"Kiểm tra học kỳ I"_s, u"Khối 10 và 11"_s});
        // VersionDB '2.0' makes this a version-2 exam, so GetDataVersion reads 2 from an archive
        // of it. KeyPhachPassword1 holds a password in the program's encoded form.
        c.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamObjective, ExamStatus, ExamDataType, "
                  u"SBDPrefix, RoundMark, DecimalMark, MarkInputType, VersionDB, Nienkhoa, KeyPhach, KeyPhachType, "
                  u"KeyPhachPassword1) VALUES ('KT01', ?, '2026-12-15', ?, 4, 0, 'K', 3, 2, 3, '2.0', ?, 1, 1, ?)"_s,
                  {u"Kiểm tra học kỳ I"_s, u"Khối 10 và 11"_s, CurrentSchoolYear,
                   VietTextHelper::EncodePassword(u"ABCDEFGHIJKLMN"_s)});
        // Group 01 gets two rooms and group 02 one room; the rows below use rooms 1 and 2 in both
        // groups.
        c.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP, SLMonthi, SLPhongthi) VALUES "
                  u"('01', ?, 'A', 3, 2), ('02', ?, 'B', 3, 1)"_s,
                  {u"Khối 10"_s, u"Khối 11"_s});
        // For i = 0, 1, 2 the exams are on 2026-12-15, -16 and -17, and the coefficient is 2 for
        // TO and 1 for the others.
        const QStringList subjects = {u"TO"_s, u"VA"_s, u"AV"_s};
        for (const QString& group : {u"01"_s, u"02"_s}) {
            for (int i = 0; i < subjects.size(); ++i)
                c.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi, ThoiGianThi, RegulationType, "
                          u"Coefficient) VALUES (?, ?, ?, 90, 1, ?)"_s,
                          {group, subjects.at(i), u"2026-12-1%1 07:30:00"_s.arg(5 + i), i == 0 ? 2 : 1});
        }
        // Takes the first 20 pupils by code from the 60 in the sample school; the check after the
        // loop makes sure that 20 were found.
        db::Statement pupils(c, u"SELECT Mahocsinh, Hoten, HotenIndex FROM mDSHocsinh ORDER BY Mahocsinh LIMIT 20"_s);
        int n = 0;
        while (pupils.step()) {
            const QString code = pupils.value(0).toString();
            // Candidates 0 to 9 go to group 01 and 10 to 19 to group 02. In each group the first
            // five sit in room 1 with seats 1 to 5, and the rest sit in room 2. SBD is
            // zero-padded, so n = 0 gives K001. The birth day 1 + n % 9 stays a single digit, so
            // the date is valid.
            const QString group = n < 10 ? u"01"_s : u"02"_s;
            const int room = n % 10 < 5 ? 1 : 2;
            c.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, HotenIndex, Ngaysinh, Gioitinh, SBD, "
                      u"SBDIndex, PhongThi, SttPhongThi, MarkSum, MarkTotal) "
                      u"VALUES (?, ?, ?, ?, '2011-03-0' || ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                      {code, group, pupils.value(1), pupils.value(2), 1 + n % 9, n % 2 == 0,
                       u"K%1"_s.arg(n + 1, 3, 10, QChar(u'0')), n + 1, room, n % 5 + 1, 20.5 + n % 7, 20.5 + n % 7});
            for (const QString& subject : subjects) {
                // Candidates 3, 10 and 17 (n % 7 == 3) miss every subject. Candidates 0 and 11 (n
                // % 11 == 0) get a discipline mark and a note.
                const bool sat = n % 7 != 3;
                c.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi, KyLuat, SoToThi, Notes) "
                          u"VALUES (?, ?, ?, ?, ?, ?)"_s,
                          {subject, code, sat, n % 11 == 0 ? 1 : 0, sat ? 2 : 0,
                           n % 11 == 0 ? QVariant(u"Nhắc nhở"_s) : QVariant()});
                // Absentees get no mark and no code, so exmDiem and exmPhach each hold 17 × 3 = 51
                // rows. The version-1 test relies on this when it expects more than 40 marks.
                if (!sat)
                    continue;
                // Marks run from 4.25 to 4.25 + 22 × 0.25 = 9.75 in quarter steps; n = 1 gives
                // 4.25 + 7 × 0.25 = 6.0. Because the lowest mark is below 9.5, the backup test can
                // tell a stale archive from a fresh one.
                c.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, ?, ?)"_s,
                          {code, subject, 4.25 + (n * 7 % 23) * 0.25});
                // The anonymisation code is the subject followed by n + 101, so n = 1 in TO gives
                // TO102.
                c.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES (?, ?, ?)"_s,
                          {code, subject, u"%1%2"_s.arg(subject).arg(n + 101)});
            }
            ++n;
        }
        ASSERT_EQ(n, 20);
        // One bag for each group, subject and room, counting only the candidates who sat. Its code
        // joins subject, group and room, for example TO011.
        c.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                  u"SELECT k.MaNhom, t.MaMon, k.PhongThi, t.MaMon || k.MaNhom || k.PhongThi, count(*) "
                  u"FROM exmDangKyThi k JOIN exmChitietThi t ON t.MaHocSinh = k.MaHocSinh "
                  u"WHERE t.DaThi <> 0 GROUP BY k.MaNhom, t.MaMon, k.PhongThi"_s);
        // '1' records that a loaded exam is in the working tables; the import test sets it to '0'
        // and expects the import to write '1'.
        c.execute(u"UPDATE exmSYSVARS SET sDefault = '1' WHERE sVar = 'examDataStatus'"_s);
        transaction.commit();
    }

    // Reads the columns in catalog order and sorts on all of them, so two tables compare equal
    // when their rows match, whatever order they are stored in. The archive's tables have no keys,
    // so their storage order can differ.
    static Rows rows(const db::Connection& connection, const QString& table)
    {
        const db::TableDef def = db::Catalog(connection).table(table);
        QStringList columns;
        for (const db::ColumnDef& c : def.columns)
            columns << db::Catalog::quoteIdentifier(c.name);
        db::Statement s(connection, u"SELECT "_s + columns.join(u", "_s) + u" FROM "_s + table + u" ORDER BY "_s
                                        + columns.join(u", "_s));
        Rows result;
        while (s.step()) {
            QVariantList row;
            for (int i = 0; i < s.columnCount(); ++i)
                row << s.value(i);
            result << row;
        }
        return result;
    }

    // Covers every exam table, including exmList and exmSYSVARS, which the archive leaves out. A
    // comparison of snapshots therefore also catches a change to those two tables.
    QMap<QString, Rows> snapshot()
    {
        QMap<QString, Rows> all;
        for (const QString& table : ExamTables())
            all.insert(table, rows(year(), table));
        return all;
    }

    // The table name goes into the SQL unquoted; it is only ever called with fixed exam table
    // names.
    qint64 count(const QString& table) { return year().scalar(u"SELECT count(*) FROM "_s + table).toLongLong(); }

    QString storedExamDataStatus()
    {
        return year().scalar(u"SELECT sDefault FROM exmSYSVARS WHERE sVar = 'examDataStatus'"_s).toString();
    }

    // QDir::Files leaves out hidden files, so the marker files whose names start with a dot are
    // not counted here; the marker test lists them on its own with QDir::Hidden.
    QStringList leftoverFiles() const
    {
        QStringList files = QDir(examFolder()).entryList(QDir::Files);
        files.removeAll(u"KT01.exm"_s);
        return files;
    }

    // Changes an archive written by the backup.
    void alterArchive(const std::function<void(db::Connection&)>& change)
    {
        // The archive is opened for writing and closed before the next import, so the import sees
        // the change and no reader is left holding the file.
        db::Connection archive = db::Connection::open(m_archive);
        change(archive);
        archive.close();
    }

    QString m_archive;
    std::unique_ptr<ScriptedMessageScope> m_messages;
};

// A full round trip: back up, empty, import, then compare with the snapshot taken first.
TEST_F(ExamArchiveTest, BackupEmptyAndImportGiveBackEveryRow)
{
    const QMap<QString, Rows> before = snapshot();
    // A table with no rows would pass the comparison without proving anything, so each archived
    // table must hold rows before the backup.
    for (const QString& table : ArchivedExamTables())
        ASSERT_FALSE(before.value(table).isEmpty()) << table.toStdString();

    ASSERT_TRUE(BackupExamData(year(), m_archive));
    // A backup that succeeds leaves only the archive in the exam folder, with no temporary or
    // marker files.
    EXPECT_TRUE(leftoverFiles().isEmpty()) << leftoverFiles().join(u' ').toStdString();
    {
        // Nine tables with the working columns and rows, without keys.
        db::Connection archive = db::Connection::open(m_archive, db::Connection::OpenMode::ReadOnly);
        const db::Catalog catalog(archive);
        EXPECT_EQ(catalog.tables(), ArchivedExamTables());
        for (const QString& table : ArchivedExamTables()) {
            SCOPED_TRACE(table.toStdString());
            const db::TableDef def = catalog.table(table);
            EXPECT_TRUE(def.primaryKey.isEmpty());
            EXPECT_TRUE(def.foreignKeys.isEmpty());
            EXPECT_EQ(rows(archive, table), before.value(table));
        }
        // The archive reports version 2 because the VersionDB written into exmInfo is copied with
        // it.
        EXPECT_EQ(GetDataVersion(QString(), false, true, archive), 2);
    }

    // Emptying reaches only the archived tables; the exam list and the settings rows are checked
    // just below.
    ASSERT_TRUE(ClearExamTables(year()));
    for (const QString& table : ArchivedExamTables())
        EXPECT_EQ(count(table), 0) << table.toStdString();
    // The exam list and the settings outlive the exam.
    EXPECT_EQ(rows(year(), u"exmList"_s), before.value(u"exmList"_s));
    EXPECT_EQ(rows(year(), u"exmSYSVARS"_s), before.value(u"exmSYSVARS"_s));

    ASSERT_TRUE(ImportExamFile(year(), m_archive));
    EXPECT_EQ(snapshot(), before);
    // After the import returns, no marker on the archive is live, so the import released the file
    // it read.
    EXPECT_FALSE(db::LockMarker::isLive(m_archive));
}

TEST_F(ExamArchiveTest, AFailedImportLeavesTheWorkingExamAsItWas)
{
    // After the backup the working exam is changed, so any row that a failed import copied or
    // deleted would show in the snapshot.
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    // The working tables hold another state of the exam than the archive.
    year().execute(u"UPDATE exmDiem SET MarkValue = 10"_s);
    year().execute(u"DELETE FROM exmDSnhom WHERE MaNhom = '02'"_s);
    const QMap<QString, Rows> before = snapshot();

    struct Case
    {
        const char* name;
        std::function<void()> damage;
    };
    // Damage inside the archive (an orphan mark, a duplicate code, an extra column, no exmInfo,
    // bytes that are no database) and one failure on the working side, where a trigger refuses the
    // operators' rows. Every case must leave the working tables as they were.
    const Case cases[] = {
        {"a mark of a candidate the archive does not hold",
         [this] {
             alterArchive([](db::Connection& a) {
                 a.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES ('KHONGCO', 'TO', 5)"_s);
             });
         }},
        {"a code given twice in a later table",
         [this] {
             alterArchive([](db::Connection& a) {
                 a.execute(u"INSERT INTO exmPhach SELECT * FROM exmPhach LIMIT 1"_s);
             });
         }},
        {"a column the working table lacks",
         [this] {
             alterArchive([](db::Connection& a) { a.execute(u"ALTER TABLE exmDiem ADD COLUMN Extra TEXT"_s); });
         }},
        {"a trigger refusing operators",
         [this] {
             year().execute(u"CREATE TRIGGER refuse BEFORE INSERT ON exmUsers "
                              u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
         }},
        {"no exam in the file",
         [this] { alterArchive([](db::Connection& a) { a.execute(u"DROP TABLE exmInfo"_s); }); }},
        {"not a database",
         [this] {
             // Overwrites the archive with 4096 'x' bytes, so the file exists but cannot be read
             // as a database.
             QFile file(m_archive);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, 'x'));
         }},
    };
    // The undamaged archive is kept outside the exam folder so that each case starts from the same
    // file.
    const QString good = tempFile(u"good.exm"_s);
    ASSERT_TRUE(QFile::copy(m_archive, good));
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // QFile::copy does not overwrite an existing file, so the damaged archive of the previous
        // case is removed first.
        QFile::remove(m_archive);
        ASSERT_TRUE(QFile::copy(good, m_archive));
        test.damage();
        messages().expectMessage(ImportFailed);
        EXPECT_FALSE(ImportExamFile(year(), m_archive));
        EXPECT_EQ(snapshot(), before);
        // Only the trigger case creates refuse; IF EXISTS lets the same cleanup run after every
        // case.
        year().execute(u"DROP TRIGGER IF EXISTS refuse"_s);
    }

    // A path that does not exist gets its own message and leaves the working tables untouched.
    messages().expectMessage(FileMissing);
    EXPECT_FALSE(ImportExamFile(year(), tempFile(u"missing.exm"_s)));
    EXPECT_EQ(snapshot(), before);
}

// The import writes the exam and the record that it is loaded as one change:
// once it has returned, a kill leaves an exam that the next opening sees as
// loaded; a failed import leaves both as they were.
TEST_F(ExamArchiveTest, TheImportRecordsTheLoadedExamWithIt)
{
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    // As the lock leaves the working tables.
    ASSERT_TRUE(ClearExamTables(year()));
    // Leaves the state a lock leaves behind: empty working tables and examDataStatus '0'.
    year().execute(u"UPDATE exmSYSVARS SET sDefault = '0' WHERE sVar = 'examDataStatus'"_s);

    // The refused import must roll back the exam rows and the status together, so exmInfo stays
    // empty and the status stays '0'.
    year().execute(u"CREATE TRIGGER refuse BEFORE INSERT ON exmUsers BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    messages().expectMessage(ImportFailed);
    EXPECT_FALSE(ImportExamFile(year(), m_archive));
    EXPECT_EQ(count(u"exmInfo"_s), 0);
    EXPECT_EQ(storedExamDataStatus(), u"0"_s);
    year().execute(u"DROP TRIGGER refuse"_s);

    // Without its row the status is added with the exam.
    year().execute(u"DELETE FROM exmSYSVARS WHERE sVar = 'examDataStatus'"_s);
    // With the settings row deleted, the import must insert it with the value '1' instead of only
    // updating it.
    ASSERT_TRUE(ImportExamFile(year(), m_archive));
    EXPECT_EQ(count(u"exmInfo"_s), 1);
    EXPECT_EQ(storedExamDataStatus(), u"1"_s);
}

// An archive is checked before anything is read from it: a table the import
// reads that is a view, or lacks a column of the working table, refuses the
// whole file with a message naming what is wrong.
TEST_F(ExamArchiveTest, ArchivesWithoutTheWholeExamAreRefusedBeforeTheyAreRead)
{
    // The working marks are changed after the backup, so a partial read of a refused archive would
    // alter the snapshot.
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    year().execute(u"UPDATE exmDiem SET MarkValue = 10"_s);
    const QMap<QString, Rows> before = snapshot();
    const QString good = tempFile(u"good.exm"_s);
    ASSERT_TRUE(QFile::copy(m_archive, good));

    struct Case
    {
        const char* name;
        QString sql;
        QString named;
    };
    const Case cases[] = {
        {"the marks without their values", u"ALTER TABLE exmDiem DROP COLUMN MarkValue"_s, u"exmDiem.MarkValue"_s},
        {"operators without passwords", u"ALTER TABLE exmUsers DROP COLUMN Password"_s, u"exmUsers.Password"_s},
        // VersionDB makes it a version-2 file: every column of exmInfo is due.
        {"a version-2 exam without a version-2 column", u"ALTER TABLE exmInfo DROP COLUMN KeyPhachNumber"_s,
         u"exmInfo.KeyPhachNumber"_s},
        {"marks as a view",
         u"ALTER TABLE exmDiem RENAME TO marks; CREATE VIEW exmDiem AS SELECT * FROM marks"_s, u"exmDiem"_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QFile::remove(m_archive);
        ASSERT_TRUE(QFile::copy(good, m_archive));
        // executeScript runs several statements, which the view case needs: a rename and then a
        // CREATE VIEW.
        alterArchive([&](db::Connection& a) { a.executeScript(test.sql); });
        // For the first case the expected text is the prefix followed by exmDiem.MarkValue and
        // ").".
        messages().expectMessage(NotAnExamArchive + test.named + u")."_s);
        EXPECT_FALSE(ImportExamFile(year(), m_archive));
        EXPECT_EQ(snapshot(), before);
    }
}

// With both tables and all version-2 columns of exmInfo dropped, the archive becomes version 1.
// The import then fills the other seven archived tables, and the missing exmInfo columns take
// their defaults.
TEST_F(ExamArchiveTest, AVersion1ArchiveFillsSevenTablesAndLeavesDefaults)
{
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    alterArchive([](db::Connection& a) {
        a.execute(u"DROP TABLE exmTuibaithi"_s);
        a.execute(u"DROP TABLE exmPhach"_s);
        for (const QString& column : ExamInfoVersion2Columns())
            a.execute(u"ALTER TABLE exmInfo DROP COLUMN "_s + column);
        // Tables of other names are not the exam's.
        a.execute(u"CREATE TABLE exmKhac (x TEXT)"_s);
    });
    {
        db::Connection archive = db::Connection::open(m_archive, db::Connection::OpenMode::ReadOnly);
        EXPECT_EQ(GetDataVersion(QString(), false, true, archive), 1);
    }
    ASSERT_TRUE(ClearExamTables(year()));

    ASSERT_TRUE(ImportExamFile(year(), m_archive));

    EXPECT_EQ(count(u"exmTuibaithi"_s), 0);
    EXPECT_EQ(count(u"exmPhach"_s), 0);
    EXPECT_EQ(count(u"exmDangKyThi"_s), 20);
    // 51 marks were backed up (17 candidates who sat × 3 subjects).
    EXPECT_GT(count(u"exmDiem"_s), 40);
    EXPECT_EQ(year().scalar(u"SELECT ExamName FROM exmInfo"_s).toString(), u"Kiểm tra học kỳ I"_s);
    // KeyPhachNumber is absent from a version-1 archive, so the working column keeps its default
    // of 1, and KeyPhachPassword1 stays null.
    EXPECT_EQ(year().scalar(u"SELECT KeyPhachNumber FROM exmInfo"_s).toLongLong(), 1);
    EXPECT_FALSE(year().scalar(u"SELECT KeyPhachPassword1 FROM exmInfo"_s).isValid());
    EXPECT_FALSE(TableExists(u"exmKhac"_s, year()));
}

TEST_F(ExamArchiveTest, ABackupThatCannotBeWrittenLeavesTheOldArchive)
{
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    // The bytes of the first archive, or an empty array if the file cannot be read, for the
    // comparison after the failed backup.
    const QByteArray oldArchive = [&] {
        QFile f(m_archive);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    year().execute(u"UPDATE exmDiem SET MarkValue = 9.5"_s);

    {
        // Another program has the archive open.
        db::Connection reader = db::Connection::open(m_archive, db::Connection::OpenMode::ReadOnly);
        // An open reader makes the archive's marker live and creates the lock file beside it, and
        // the backup must give up while that holds.
        ASSERT_TRUE(db::LockMarker::isLive(m_archive));
        ASSERT_TRUE(QFile::exists(ExamArchiveLockPath(m_archive)));
        messages().expectMessage(BackupFailed);
        EXPECT_FALSE(BackupExamData(year(), m_archive));
    }
    QFile f(m_archive);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The failed backup left the old archive byte for byte and, as the next check shows, no
    // temporary files.
    EXPECT_EQ(f.readAll(), oldArchive);
    f.close();
    EXPECT_TRUE(leftoverFiles().isEmpty()) << leftoverFiles().join(u' ').toStdString();

    messages().expectMessage(BackupFailed);
    // The Exam1999 folder does not exist; the backup fails and creates no folder.
    EXPECT_FALSE(BackupExamData(year(), DataDir + u"/Exam1999/KT01.exm"_s));
    EXPECT_FALSE(QFile::exists(DataDir + u"/Exam1999"_s));

    // Once nobody holds it, the archive is replaced with the current data.
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    db::Connection archive = db::Connection::open(m_archive, db::Connection::OpenMode::ReadOnly);
    // The lowest mark was 4.25 before every mark was set to 9.5, so a minimum of 9.5 shows that
    // the archive holds the current marks.
    EXPECT_EQ(archive.scalar(u"SELECT min(MarkValue) FROM exmDiem"_s).toDouble(), 9.5);
}

// What a backup killed at each of its steps leaves in the exam folder goes
// with the next backup; a backup in progress (its marker held) and every
// other file stay.
TEST_F(ExamArchiveTest, LeftoversOfAKilledBackupGoWithTheNextBackup)
{
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    QFile archive(m_archive);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    const QByteArray whole = archive.readAll();
    archive.close();
    // Marker text for this host whose holder the backup should treat as gone, so the files it
    // marks count as leftovers.
    const QByteArray deadMarker = "999999999\n" + QSysInfo::machineHostName().toUtf8() + "\nflock\n";
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        QFile f(examFolder() + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // Killed while copying: part of the archive and its marker.
    write(u"KT01.exm.a1B2c3.tmp"_s, whole.left(4096));
    write(u"KT01.exm.a1B2c3.ldb"_s, deadMarker);
    // Killed before the copy began: an empty file, its marker without text.
    write(u"KT01.exm.d4E5f6.tmp"_s, QByteArray());
    write(u"KT01.exm.d4E5f6.ldb"_s, QByteArray());
    // Killed after the copy, before the rename.
    write(u"KT01.exm.q9W8e7.tmp"_s, whole);
    // Killed after the rename, before the marker was released.
    write(u"KT01.exm.z1X2c3.ldb"_s, deadMarker);
    // Another program's backup in progress, and files that are no leftovers.
    write(u"KT02.exm.p0O9i8.tmp"_s, whole.left(1024));
    // Creates KT02.exm.p0O9i8.ldb and keeps it live for the rest of the test, so that backup's
    // files must be left alone.
    const db::LockMarker inProgress(examFolder() + u"/KT02.exm.p0O9i8.tmp"_s);
    write(u"ghichu.tmp"_s, "x");
    write(u"KT02.exm"_s, whole);

    ASSERT_TRUE(BackupExamData(year(), m_archive));
    QStringList left = leftoverFiles();
    left.sort();
    // Only KT01's leftovers go. The live KT02 backup with its marker stays, and so do files that
    // do not match the <archive>.<six characters>.tmp/.ldb form.
    EXPECT_EQ(left, (QStringList{u"KT02.exm"_s, u"KT02.exm.p0O9i8.ldb"_s, u"KT02.exm.p0O9i8.tmp"_s, u"ghichu.tmp"_s}));
}

// A backup killed while its marker was being written leaves the marker's
// hidden file under a name no later marker takes: the next backup removes it,
// empty or with its text, and keeps one that another program holds and the
// user's own hidden files.
TEST_F(ExamArchiveTest, AMarkerWhoseWritingWasKilledGoesWithTheNextBackup)
{
    const QString folder = examFolder();
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray deadMarker = "999999999\n" + QSysInfo::machineHostName().toUtf8() + "\nflock\n";
    write(u".KT01.exm.a1B2c3.ldb.Xy12Zw"_s, deadMarker);
    write(u".KT01.exm.d4E5f6.ldb.Qr34St"_s, QByteArray());
    write(u".KT01.exm.g7H8i9.ldb.Uv56Wx"_s, QByteArray()); // another program's, being written
    // A shared flock on the file stands for another program that is still writing its marker; the
    // descriptor is closed after the backup.
    const int held = ::open(QFile::encodeName(folder + u"/.KT01.exm.g7H8i9.ldb.Uv56Wx"_s).constData(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    write(u".ghichu.ldb.Ab12Cd"_s, QByteArray());
    write(u".KT01.exm.backup"_s, QByteArray());

    ASSERT_TRUE(BackupExamData(year(), m_archive));
    ::close(held);
    // QDir::Hidden is needed because the marker files being written have names that start with a
    // dot.
    QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // The two unheld markers of KT01 are removed. The held one, the one named after ghichu and
    // .KT01.exm.backup, which lacks the suffix form, stay.
    EXPECT_EQ(left, (QStringList{u".KT01.exm.backup"_s, u".KT01.exm.g7H8i9.ldb.Uv56Wx"_s, u".ghichu.ldb.Ab12Cd"_s,
                                 u"KT01.exm"_s}));
}

TEST_F(ExamArchiveTest, EmptyingIsAllOrNothing)
{
    const QMap<QString, Rows> before = snapshot();
    // Aborting every delete on exmDSnhom makes the emptying fail part way, and no other table may
    // lose rows.
    year().execute(u"CREATE TRIGGER keep BEFORE DELETE ON exmDSnhom BEGIN SELECT RAISE(ABORT, 'kept'); END"_s);
    EXPECT_FALSE(ClearExamTables(year()));
    EXPECT_EQ(snapshot(), before);
}

TEST_F(ExamArchiveTest, ImportedOperatorsKeepOnlyHashedPasswords)
{
    ASSERT_TRUE(BackupExamData(year(), m_archive));
    alterArchive([](db::Connection& a) {
        // GiaoVu gets a password in the old encoded form, which the import must turn into a hash
        // that VerifyPassword accepts.
        a.execute(u"UPDATE exmUsers SET Password = ? WHERE UserName = 'GiaoVu'"_s,
                  {VietTextHelper::EncodePassword(u"matkhau"_s)});
        // The mark of a password the school's list keeps stays a mark: hashed,
        // it would become a password anybody could type.
        a.execute(u"UPDATE exmUsers SET Password = ? WHERE UserName = 'NhapDiem'"_s, {PasswordKeptBySchool()});
    });
    // XemDiem already holds a hash in the working table and, through the backup, in the archive;
    // the import must keep it as it is.
    const QString hashed = year().scalar(u"SELECT Password FROM exmUsers WHERE UserName = 'XemDiem'"_s).toString();

    ASSERT_TRUE(ImportExamFile(year(), m_archive));

    const QString giaoVu = year().scalar(u"SELECT Password FROM exmUsers WHERE UserName = 'GiaoVu'"_s).toString();
    EXPECT_TRUE(VerifyPassword(giaoVu, u"matkhau"_s));
    EXPECT_EQ(year().scalar(u"SELECT Password FROM exmUsers WHERE UserName = 'XemDiem'"_s).toString(), hashed);
    // Admin's password comes out of the import as null.
    EXPECT_FALSE(year().scalar(u"SELECT Password FROM exmUsers WHERE UserName = 'Admin'"_s).isValid());
    EXPECT_EQ(year().scalar(u"SELECT Password FROM exmUsers WHERE UserName = 'NhapDiem'"_s).toString(),
              PasswordKeptBySchool());
}

// A plain TEST, not the fixture, so it saves the two globals it changes and restores them at the
// end; the EXPECTs are not fatal, so the restore always runs.
TEST(ExamArchivePath, StaysInTheExamFolderOfTheSchoolYear)
{
    const QString savedDir = DataDir;
    const QString savedYear = CurrentSchoolYear;
    // The folder takes the first year of the school year: 2004-2005 gives Exam2004.
    CurrentSchoolYear = u"2004-2005"_s;
    struct Case
    {
        QString dataDir;
        QString code;
        QString path;
    };
    // A trailing slash in DataDir is not doubled. '/' in a code becomes %2F, so ../../x stays a
    // single file in the folder. A backslash becomes %5C and '%' becomes %25, so a literal %2F
    // cannot be mistaken for an escaped slash. Spaces and Vietnamese letters are kept.
    const Case cases[] = {
        {u"/d/Data"_s, u"KT01"_s, u"/d/Data/Exam2004/KT01.exm"_s},
        {u"/d/Data/"_s, u"KT01"_s, u"/d/Data/Exam2004/KT01.exm"_s},
        {u"/d/Data"_s, u"../../x"_s, u"/d/Data/Exam2004/..%2F..%2Fx.exm"_s},
        {u"/d/Data"_s, u"a\\b%2F"_s, u"/d/Data/Exam2004/a%5Cb%252F.exm"_s},
        {u"/d/Data"_s, u"Thi Kỳ"_s, u"/d/Data/Exam2004/Thi Kỳ.exm"_s},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.code.toStdString());
        DataDir = test.dataDir;
        EXPECT_EQ(ExamArchivePath(test.code), test.path);
    }
    // The lock path trims the surrounding spaces and puts .ldb in place of .exm.
    EXPECT_EQ(ExamArchiveLockPath(u" /d/Data/Exam2004/KT01.exm "_s), u"/d/Data/Exam2004/KT01.ldb"_s);
    DataDir = savedDir;
    CurrentSchoolYear = savedYear;
}

} // namespace
