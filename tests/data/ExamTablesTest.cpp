// Exam tables: creation from the templates of System.brx, the operator copy,
// data versions and the upgrade of version-1 tables.
#include "data/CurrentExam.h"
#include "data/DataFixture.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "platform/db/Catalog.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/text/VietTextHelper.h"
#include "support/FailOnUnexpected.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Message shown when a version-1 upgrade or the index creation fails. Tests expect it so the
// message host does not fail them.
const QString UpgradeFailed = u"nâng cấp dữ liệu lên TSN 2.0 không thành công"_s;
// Message shown when the exam data's version text maps to no known version.
const QString VersionUnknown = u"Không xác định được phiên bản dữ liệu thi"_s;

// A sample school whose school-year database has no exam tables yet, with
// System.brx, the paths and the connections set as after opening the data.
class ExamTablesTest : public testsupport::DataFixture
{
protected:
    // The base fixture must finish without a fatal failure before the message scope and the school
    // are set up on top of it.
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // Any message a test has not announced with expectMessage fails the test.
        m_messages = std::make_unique<ScriptedMessageScope>(testsupport::failOnUnexpected);
        writeSchool({.pupils = 60, .seed = 7});
        openSchoolConnections();
    }

    void TearDown() override
    {
        // The message scope is released before the base fixture tears down the data it ran
        // against.
        m_messages.reset();
        DataFixture::TearDown();
    }

    msgbox::ScriptedMessageHost& messages() { return m_messages->host(); }
    db::Connection& year() { return YearConnection; }

    void createExamTables()
    {
        // Every test that needs the exam tables goes through the same preparation that opening the
        // data uses. Anything but Ready stops the test.
        ASSERT_EQ(PrepareExamTables(year()), ExamTablesStatus::Ready);
    }

    qint64 count(const QString& sql, const db::Params& params = {})
    {
        return year().scalar(sql, params).toLongLong();
    }

    // One exam in the working tables: a group, a subject, a candidate with
    // a mark, an exam-day record, a bag and an anonymisation code.
    void addExam(const QVariant& version = u"2.0"_s)
    {
        // DaThi -1 and the one mark, bag and code per candidate give each cascade and upgrade
        // check exactly one row to find.
        db::Connection c = year();
        c.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, VersionDB, Nienkhoa, "
                  u"KeyPhachPassword1) VALUES ('KT01', ?, '2026-12-15', 2, ?, '2026-2027', 'khoa')"_s,
                  {u"Kiểm tra học kỳ I"_s, version});
        c.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName) VALUES ('KT01', '2026-12-15', 'HK1')"_s);
        c.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP) VALUES ('01', ?, 'A')"_s, {u"Khối 10"_s});
        c.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES ('01', 'TO')"_s);
        c.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten, SBD, PhongThi) "
                  u"VALUES ('HS001', '01', ?, 'A001', 1)"_s,
                  {u"Nguyễn Văn An"_s});
        c.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('TO', 'HS001', -1)"_s);
        c.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES ('HS001', 'TO', 7.25)"_s);
        c.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) "
                  u"VALUES ('01', 'TO', 1, 'T01', 1)"_s);
        c.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('HS001', 'TO', 'P0001')"_s);
    }

    // Brings version-2 tables back to what version 1 had.
    void makeVersion1()
    {
        // Drops the two version-2 tables and the version-2 columns of exmInfo, including
        // VersionDB, which GetDataVersion reads.
        ASSERT_TRUE(DropTablesAndColumns(year(), {u"exmTuibaithi"_s, u"exmPhach"_s}, ExamInfoVersion2Columns(),
                                         u"exmInfo"_s));
        ASSERT_FALSE(ColumnExists(u"VersionDB"_s, u"exmInfo"_s, year()));
    }

    // The indexes made for the exam tables (not those of their keys), as
    // "name: table(columns)".
    QStringList examIndexes()
    {
        QStringList out;
        // "sql IS NOT NULL" leaves out SQLite's automatic indexes for primary keys, which have no
        // CREATE statement.
        db::Statement list(year(),
                           u"SELECT name, tbl_name FROM sqlite_master WHERE type = 'index' "
                           u"AND sql IS NOT NULL ORDER BY name"_s);
        while (list.step()) {
            QStringList columns;
            db::Statement info(year(), u"SELECT name FROM pragma_index_info(?) ORDER BY seqno"_s);
            info.bindAll({list.value(0)});
            while (info.step())
                columns << info.value(0).toString();
            out << list.value(0).toString() + u": "_s + list.value(1).toString() + u'(' + columns.join(u", "_s) + u')';
        }
        return out;
    }

    void dropExamIndexes()
    {
        QStringList names;
        db::Statement list(year(), u"SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"_s);
        while (list.step())
            names << list.value(0).toString();
        // The read of sqlite_master is finished before any DROP INDEX runs, so no statement is
        // still stepping over the schema being changed.
        list.reset();
        for (const QString& name : names)
            year().execute(u"DROP INDEX "_s + db::Catalog::quoteIdentifier(name));
        ASSERT_TRUE(examIndexes().isEmpty());
    }

    std::unique_ptr<ScriptedMessageScope> m_messages;
};

// Listed by index name, the order examIndexes() returns, so a plain list comparison checks both
// names and columns.
const QStringList ExamIndexes = {
    u"exmChitietThi_HocSinh: exmChitietThi(MaHocSinh)"_s,
    u"exmChitietThi_MonHocSinhThi: exmChitietThi(MaMon, MaHocSinh, DaThi)"_s,
    u"exmDangKyThi_NhomHocSinh: exmDangKyThi(MaNhom, MaHocSinh, PhongThi, SttPhongThi, SBD)"_s,
    u"exmDangKyThi_NhomPhong: exmDangKyThi(MaNhom, PhongThi, SttPhongThi)"_s,
    u"exmDangKyThi_NhomSBD: exmDangKyThi(MaNhom, SBD)"_s,
    u"exmDangKyThi_Phong: exmDangKyThi(PhongThi)"_s,
    u"exmDiem_MonHocSinh: exmDiem(MaMon, MaHocSinh)"_s,
    u"exmTuibaithi_Mon: exmTuibaithi(MaMon)"_s,
};

TEST_F(ExamTablesTest, CreatesTheElevenTablesWithTheirKeysAndCascadingForeignKeys)
{
    // Before any exam table exists the year data reads as version 0.
    ASSERT_EQ(GetDataVersion(QString(), false, false), 0);
    createExamTables();

    const db::Catalog catalog(year());
    const QList<QPair<QString, QStringList>> keys = {
        {u"exmInfo"_s, {u"ExamCode"_s}},
        {u"exmDSnhom"_s, {u"MaNhom"_s}},
        {u"exmPhanNhomMon"_s, {u"MaNhom"_s, u"MaMon"_s}},
        {u"exmDangKyThi"_s, {u"MaHocSinh"_s}},
        {u"exmChitietThi"_s, {u"MaMon"_s, u"MaHocSinh"_s}},
        {u"exmDiem"_s, {u"MaHocSinh"_s, u"MaMon"_s}},
        {u"exmTuibaithi"_s, {u"MaNhom"_s, u"MaMon"_s, u"PhongThi"_s}},
        {u"exmPhach"_s, {u"MaHocSinh"_s, u"MaMon"_s}},
        {u"exmUsers"_s, {u"UserName"_s}},
        {u"exmSYSVARS"_s, {u"sVar"_s}},
        {u"exmList"_s, {u"ExamCode"_s}},
    };
    // The key list covers exactly as many tables as ExamTables() names, so no created table goes
    // unchecked.
    ASSERT_EQ(keys.size(), ExamTables().size());
    for (const auto& [table, primaryKey] : keys) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(catalog.hasTable(table));
        EXPECT_EQ(catalog.table(table).primaryKey, primaryKey);
    }

    // Every key of the foreign-key list, single-column and cascading.
    db::Statement list(SystemConnection,
                       u"SELECT TableName, RefTable, FKColumn, RefColumn FROM rFKList WHERE Type = 2"_s);
    // Type 2 rows of rFKList in System.brx are the foreign keys the exam tables must carry. Each
    // one must appear with the same single column, referenced table and column, and cascade on
    // both update and delete.
    int listed = 0;
    while (list.step()) {
        ++listed;
        const QString table = list.value(0).toString();
        SCOPED_TRACE(table.toStdString());
        const db::TableDef def = catalog.table(table);
        const auto match = std::find_if(def.foreignKeys.cbegin(), def.foreignKeys.cend(),
                                        [&](const db::ForeignKeyDef& fk) {
                                            return fk.columns == QStringList{list.value(2).toString()};
                                        });
        ASSERT_NE(match, def.foreignKeys.cend());
        EXPECT_EQ(match->referencedTable, list.value(1).toString());
        EXPECT_EQ(match->referencedColumns, QStringList{list.value(3).toString()});
        EXPECT_TRUE(match->cascadeUpdate);
        EXPECT_TRUE(match->cascadeDelete);
    }
    // At least five listed keys, so an empty or unread rFKList cannot pass the loop without
    // checking anything.
    EXPECT_GE(listed, 5);

    // The keys act: a group's new code reaches its candidates, a deleted
    // candidate takes its marks along.
    addExam();
    // Renaming the group's code has to cascade into exmDangKyThi.MaNhom.
    year().execute(u"UPDATE exmDSnhom SET MaNhom = '02' WHERE MaNhom = '01'"_s);
    EXPECT_EQ(year().scalar(u"SELECT MaNhom FROM exmDangKyThi WHERE MaHocSinh = 'HS001'"_s).toString(), u"02"_s);
    // The lower-case 'hs001' still matches 'HS001', so the key column compares without case.
    // Deleting the candidate must remove its mark, its anonymisation code and its exam-day record.
    year().execute(u"DELETE FROM exmDangKyThi WHERE MaHocSinh = 'hs001'"_s);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDiem"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmPhach"_s), 0);
    EXPECT_EQ(count(u"SELECT count(*) FROM exmChitietThi"_s), 0);

    // With an exmInfo row whose VersionDB is "2.0", the version is read from the exam: 2.
    EXPECT_EQ(GetDataVersion(QString(), false, false), 2);
}

TEST_F(ExamTablesTest, SettingsRowsAndTheirMirrorsAreSetWhenExmSysVarsIsCreated)
{
    // The mirrors are given values other than the defaults, so the checks below show that creating
    // exmSYSVARS overwrote them.
    ExamDataStatus = 1;
    CurrentUser = u"GiaoVu"_s;
    DataBackupOnLock = false;
    createExamTables();

    db::Statement rows(year(), u"SELECT sVar, sEditable, sDefault FROM exmSYSVARS ORDER BY rowid"_s);
    QStringList seen;
    while (rows.step())
        seen << rows.value(0).toString() + u'|' + rows.value(1).toString() + u'|' + rows.value(2).toString();
    // Row order is insertion order (rowid). The three fields are the name, sEditable and sDefault.
    // Only dataBackup is editable (-1).
    EXPECT_EQ(seen, (QStringList{u"examDataStatus|0|0"_s, u"CurrentUser|0|Admin"_s, u"CurrentUserLevel|0|0"_s,
                                 u"dataBackup|-1|True"_s, u"Version|0|2.0"_s}));
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(CurrentUser, u"Admin"_s);
    EXPECT_TRUE(DataBackupOnLock);
    EXPECT_EQ(DataVersionText, u"2.0"_s);
}

// The first opening of a new school-year file copies the school's operators
// as each opening between exams does: no form of a password, the mark that
// the school's list keeps it. Creating an exam copies them hashed.
TEST_F(ExamTablesTest, OperatorsAreCopiedWithTiedOperatorsLeftOut)
{
    {
        // The school connection is scoped to this block, so it is released before the copies below
        // run.
        db::Connection school = SchoolConnection;
        // The year database has its own mDSHocsinh. An operator is copied only if the pupil it is
        // tied to is found there.
        const QString thisYearPupil = year().scalar(u"SELECT Mahocsinh FROM mDSHocsinh LIMIT 1"_s).toString();
        ASSERT_FALSE(thisYearPupil.isEmpty());
        school.execute(u"INSERT INTO mDSHocsinh (Mahocsinh, Hoten) VALUES ('HSCU00000001', ?)"_s,
                       {u"Trần Thị Cũ"_s});
        const QString insert = u"INSERT INTO mUsers (UserID, UserName, UserLevel, Password, EnablePassword, "
                               u"Magiaovien, Mahocsinh) VALUES (?, ?, ?, ?, -1, ?, ?)"_s;
        // A teacher and a pupil of other school years stay out.
        school.execute(insert, {u"U10009"_s, u"GVKhac"_s, 1, VietTextHelper::EncodePassword(u"khac1"_s),
                                u"GVKHAC"_s, QVariant()});
        school.execute(insert, {u"U20009"_s, u"HSCu"_s, 2, VietTextHelper::EncodePassword(u"cu"_s), QVariant(),
                                u"HSCU00000001"_s});
        // A pupil of this year is copied; an empty password stays empty.
        school.execute(insert, {u"U20008"_s, u"HSNay"_s, 2, u""_s, QVariant(), thisYearPupil});
    }
    // The year file's bytes (and those of its journal, if one is left).
    auto fileBytes = [] {
        QByteArray bytes;
        // A journal or WAL file may still hold pages not yet written back, so they are searched
        // along with the main file.
        for (const QString& path : QStringList{YearDbPath, YearDbPath + u"-journal"_s, YearDbPath + u"-wal"_s}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes;
    };

    // First case: the plain copy made on the first opening. Second case: the copy an exam makes
    // after clearing the exam tables, with hashed passwords.
    const struct
    {
        const char* name;
        std::function<void()> copy;
        bool hashed;
    } cases[] = {
        {"first opening of a new school-year file", [this] { createExamTables(); }, false},
        {"an exam's copy",
         [] {
             // Clearing first makes the second case start from empty operator rows rather than the
             // first case's copy.
             ASSERT_TRUE(ClearExamTables(YearConnection));
             CopyOperatorsFromSchool(YearConnection, SchoolDbPath, CopiedPasswords::Hashed);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.copy();

        db::Statement rows(year(), u"SELECT UserName, Password FROM exmUsers ORDER BY UserName"_s);
        QMap<QString, QVariant> stored;
        while (rows.step())
            stored.insert(rows.value(0).toString(), rows.value(1));
        rows.reset();
        // GVKhac and HSCu, tied to another year's teacher and pupil, are left out. HSNay, tied to
        // this year's pupil, is kept with the school's own operators.
        EXPECT_EQ(stored.keys(), (QStringList{u"Admin"_s, u"GiaoVu"_s, u"HSNay"_s, u"NhapDiem"_s, u"XemDiem"_s}));
        EXPECT_FALSE(stored.value(u"Admin"_s).isValid());   // no password: Null as in the school
        EXPECT_TRUE(stored.value(u"HSNay"_s).isValid());
        EXPECT_EQ(stored.value(u"HSNay"_s).toString(), QString());

        const QByteArray bytes = fileBytes();
        // An Argon2 hash leaves the text "$argon2" in the file. The plain copy must leave none.
        EXPECT_EQ(bytes.contains("$argon2"), c.hashed);
        for (const SampleOperator& op : school().operators) {
            // Operators without a password have nothing that could leak, so they are skipped.
            if (op.password.isEmpty())
                continue;
            SCOPED_TRACE(op.userName.toStdString());
            const QString kept = stored.value(op.userName).toString();
            // Neither the password nor the school's transformed form of it.
            EXPECT_FALSE(bytes.contains(op.password.toUtf8()));
            EXPECT_FALSE(bytes.contains(VietTextHelper::EncodePassword(op.password).toUtf8()));
            // A hashed copy must verify the right password and reject one with an extra character.
            if (c.hashed) {
                EXPECT_TRUE(IsPasswordHash(kept));
                EXPECT_TRUE(VerifyPassword(kept, op.password));
                EXPECT_FALSE(VerifyPassword(kept, op.password + u'x'));
            } else {
                // An unhashed copy stores PasswordKeptBySchool() in place of any password, and
                // that mark verifies neither the real password nor itself.
                EXPECT_EQ(kept, PasswordKeptBySchool());
                EXPECT_FALSE(VerifyPassword(kept, op.password));
                EXPECT_FALSE(VerifyPassword(kept, kept));
            }
        }
    }
    // An empty stored value accepts only an empty password.
    EXPECT_TRUE(VerifyPassword(QString(), QString()));
    EXPECT_FALSE(VerifyPassword(QString(), u"x"_s));
}

TEST_F(ExamTablesTest, DataVersionOfTheExamTables)
{
    createExamTables();
    // Both helpers return a change to apply to the connection inside the case's transaction.
    auto setExamVersion = [](const QVariant& text) {
        return [text](db::Connection& c) {
            c.execute(u"INSERT INTO exmInfo (ExamCode, VersionDB) VALUES ('KT01', ?)"_s, {text});
        };
    };
    auto setVersionRow = [](const QVariant& text) {
        return [text](db::Connection& c) {
            c.execute(u"UPDATE exmSYSVARS SET sDefault = ? WHERE sVar = 'Version'"_s, {text});
        };
    };
    struct Case
    {
        const char* name;
        std::function<void(db::Connection&)> change;
        int expected;
    };
    // Known texts map to their version numbers. A text that sorts after "5.0", such as "6.0" or
    // "5.1", reads as 10. "2.5", "10.0" (sorting before "5.0") and Null are unknown. Without an
    // exam, the Version row decides, and with no row the data is version 1. exmInfo without
    // VersionDB is version 1. An exmList that lacks Notes, or is missing, is version 0.
    const Case cases[] = {
        {"new tables: the Version row", [](db::Connection&) {}, 2},
        {"exam of 2.0", setExamVersion(u"2.0"_s), 2},
        {"blanks around 2.0", setExamVersion(u" 2.0 "_s), 2},
        {"exam of 1.0", setExamVersion(u"1.0"_s), 1},
        {"exam of 3.0", setExamVersion(u"3.0"_s), 3},
        {"6.0 sorts after 5.0", setExamVersion(u"6.0"_s), 10},
        {"5.1 sorts after 5.0", setExamVersion(u"5.1"_s), 10},
        {"2.5 is not a version", setExamVersion(u"2.5"_s), DataVersionUnknown},
        {"10.0 sorts before 5.0", setExamVersion(u"10.0"_s), DataVersionUnknown},
        {"Null version text", setExamVersion(QVariant()), DataVersionUnknown},
        {"no exam, Version row 3.0", setVersionRow(u"3.0"_s), 3},
        {"no exam, Version row Null", setVersionRow(QVariant()), DataVersionUnknown},
        {"no exam, no Version row",
         [](db::Connection& c) { c.execute(u"DELETE FROM exmSYSVARS WHERE sVar = 'Version'"_s); }, 1},
        {"exmInfo without VersionDB",
         [](db::Connection& c) { db::Catalog(c).dropColumns(u"exmInfo"_s, {u"VersionDB"_s}); }, 1},
        {"exmList without Notes",
         [](db::Connection& c) { db::Catalog(c).dropColumns(u"exmList"_s, {u"Notes"_s}); }, 0},
        {"exmList missing", [](db::Connection& c) { db::Catalog(c).dropTable(u"exmList"_s); }, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // Each change is rolled back, so every case starts from the freshly created tables.
        db::Transaction transaction(year());
        test.change(year());
        EXPECT_EQ(GetDataVersion(QString(), false, false, year()), test.expected);
        transaction.rollback();
    }

    // Given a path and true, the version is read from that file instead: System.brx gives 2, and a
    // file that does not exist gives 0.
    EXPECT_EQ(GetDataVersion(SystemConnection.path(), true, false), 2);
    EXPECT_EQ(GetDataVersion(tempFile(u"missing.brx"_s), true, false), 0);
}

TEST_F(ExamTablesTest, AnUnreadableOrNewerVersionLeavesTheTablesAlone)
{
    createExamTables();
    struct Case
    {
        const char* name;
        QVariant version;
        ExamTablesStatus expected;
    };
    // Null and "2.5" cannot be read and fail with the VersionUnknown message. "abc" sorts after
    // "5.0" and, like "3.0", is reported as newer data. In every case the version-2 column, tables
    // and rows must stay.
    const Case cases[] = {
        {"Null", QVariant(), ExamTablesStatus::Failed},
        {"a text of no known version", u"2.5"_s, ExamTablesStatus::Failed},
        {"a text sorting after 5.0", u"abc"_s, ExamTablesStatus::NewerData},
        {"newer", u"3.0"_s, ExamTablesStatus::NewerData},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        db::Transaction transaction(year());
        addExam(test.version);
        // Only a failed reading shows a message. Newer data is reported without one.
        if (test.expected == ExamTablesStatus::Failed)
            messages().expectMessage(VersionUnknown);
        EXPECT_EQ(PrepareExamTables(year()), test.expected);
        EXPECT_TRUE(ColumnExists(u"KeyPhachPassword1"_s, u"exmInfo"_s, year()));
        EXPECT_EQ(count(u"SELECT count(*) FROM exmTuibaithi"_s), 1);
        EXPECT_EQ(count(u"SELECT count(*) FROM exmPhach"_s), 1);
        EXPECT_EQ(year().scalar(u"SELECT KeyPhachPassword1 FROM exmInfo"_s).toString(), u"khoa"_s);
        transaction.rollback();
    }
}

TEST_F(ExamTablesTest, UpgradeFromVersion1KeepsTheExamAndRecordsOneVersionRow)
{
    struct Case
    {
        const char* name;
        // Without the row, the version-1 reading comes from VersionDB having been dropped.
        bool versionRow;   // the version-1 tables carry a Version row "1.0"
    };
    for (const Case& test : {Case{"with a Version row", true}, Case{"without a Version row", false}}) {
        SCOPED_TRACE(test.name);
        // Creation sits inside the transaction, so the rollback removes the tables and the second
        // case builds them again.
        db::Transaction transaction(year());
        createExamTables();
        addExam();
        makeVersion1();
        if (test.versionRow)
            year().execute(u"UPDATE exmSYSVARS SET sDefault = '1.0' WHERE sVar = 'Version'"_s);
        else
            year().execute(u"DELETE FROM exmSYSVARS WHERE sVar = 'Version'"_s);
        // Both starting states have to read as version 1, or the upgrade would not be tried.
        ASSERT_EQ(GetDataVersion(QString(), false, false, year()), 1);

        ASSERT_EQ(PrepareExamTables(year()), ExamTablesStatus::Ready);

        EXPECT_EQ(GetDataVersion(QString(), false, false, year()), 2);
        for (const QString& column : ExamInfoVersion2Columns())
            EXPECT_TRUE(ColumnExists(column, u"exmInfo"_s, year())) << column.toStdString();
        // The exam stays; the new columns take the templates' defaults.
        EXPECT_EQ(year().scalar(u"SELECT ExamName FROM exmInfo WHERE ExamCode = 'KT01'"_s).toString(),
                  u"Kiểm tra học kỳ I"_s);
        // The template default for KeyPhachNumber, 1, fills the existing exam row.
        EXPECT_EQ(year().scalar(u"SELECT KeyPhachNumber FROM exmInfo"_s).toLongLong(), 1);
        EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi"_s), 1);
        EXPECT_EQ(count(u"SELECT count(*) FROM exmDiem WHERE MarkValue = 7.25"_s), 1);
        EXPECT_EQ(count(u"SELECT count(*) FROM exmChitietThi"_s), 1);
        // The two new tables, empty and with their keys.
        EXPECT_EQ(count(u"SELECT count(*) FROM exmTuibaithi"_s), 0);
        EXPECT_EQ(count(u"SELECT count(*) FROM exmPhach"_s), 0);
        // The recreated exmPhach carries its foreign key.
        EXPECT_EQ(db::Catalog(year()).table(u"exmPhach"_s).foreignKeys.size(), 1);
        EXPECT_EQ(count(u"SELECT count(*) FROM exmSYSVARS WHERE sVar = 'Version' AND sDefault = '2.0'"_s), 1);
        // Exactly one Version row, in any spelling of its name. Without a row the upgrade adds
        // one, and with one it updates it.
        EXPECT_EQ(count(u"SELECT count(*) FROM exmSYSVARS WHERE lcase(sVar) = 'version'"_s), 1);
        transaction.rollback();
    }
}

TEST_F(ExamTablesTest, AFailedUpgradeChangesNothing)
{
    createExamTables();
    addExam();
    makeVersion1();
    // Without the settings table the version cannot be recorded.
    year().execute(u"DROP TABLE exmSYSVARS"_s);

    // With exmSYSVARS dropped, the upgrade cannot record the new version and must report
    // UpgradeFailed.
    messages().expectMessage(UpgradeFailed);
    EXPECT_EQ(PrepareExamTables(year()), ExamTablesStatus::Failed);

    // Everything the failed upgrade did is undone: no VersionDB, no new tables, the mark kept,
    // still version 1.
    EXPECT_FALSE(ColumnExists(u"VersionDB"_s, u"exmInfo"_s, year()));
    EXPECT_FALSE(TableExists(u"exmTuibaithi"_s, year()));
    EXPECT_FALSE(TableExists(u"exmPhach"_s, year()));
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDiem"_s), 1);
    EXPECT_EQ(GetDataVersion(QString(), false, false, year()), 1);
}

TEST_F(ExamTablesTest, CreationIsAllOrNothing)
{
    struct Case
    {
        const char* name;
        QStringList tables;
        bool ok;
        QStringList created;
    };
    // A name with no template row is skipped and creation still succeeds. A table whose foreign
    // key refers to a table not yet created, or a table named twice, fails the whole call and
    // leaves no table behind.
    const Case cases[] = {
        {"a name without a template row is skipped", {u"exmNothing"_s, u"exmInfo"_s}, true, {u"exmInfo"_s}},
        {"a key to a table not yet created", {u"exmDSnhom"_s, u"exmDiem"_s}, false, {}},
        {"a table that exists already", {u"exmInfo"_s, u"exmList"_s, u"exmInfo"_s}, false, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(CreateTablesFromTemplate(test.tables, year(), 2), test.ok);
        for (const QString& table : ExamTables())
            EXPECT_EQ(TableExists(table, year()), test.created.contains(table)) << table.toStdString();
        // There is no transaction here, so each case drops every exam table before the next one
        // starts.
        ASSERT_TRUE(DropTablesAndColumns(year(), ExamTables(), {}, QString()));
    }
}

TEST_F(ExamTablesTest, MissingColumnsAreAddedWithDefaultsAndForeignKeys)
{
    createExamTables();
    addExam();
    // Dropping MaNhom also drops the only foreign key of exmDangKyThi, which the assert confirms.
    db::Catalog(year()).dropColumns(u"exmDangKyThi"_s, {u"MaNhom"_s, u"MarkEx"_s, u"SttPhongThi"_s});
    ASSERT_TRUE(db::Catalog(year()).table(u"exmDangKyThi"_s).foreignKeys.isEmpty());

    // The padded table name is matched after trimming. The missing columns come back from the
    // template with the foreign key on MaNhom.
    EXPECT_TRUE(AddMissingColumns(u" exmDangKyThi "_s, year(), 2));

    const db::TableDef def = db::Catalog(year()).table(u"exmDangKyThi"_s);
    EXPECT_TRUE(def.column(u"MarkEx"_s));
    EXPECT_TRUE(def.column(u"SttPhongThi"_s));
    ASSERT_EQ(def.foreignKeys.size(), 1);
    EXPECT_EQ(def.foreignKeys.first().columns, QStringList{u"MaNhom"_s});
    EXPECT_EQ(def.foreignKeys.first().referencedTable, u"exmDSnhom"_s);
    EXPECT_TRUE(def.foreignKeys.first().cascadeDelete);
    // The existing candidate row survives the rebuild.
    EXPECT_EQ(count(u"SELECT count(*) FROM exmDangKyThi WHERE Hoten = ?"_s, {u"Nguyễn Văn An"_s}), 1);
    // The re-added key is enforced: group '99' does not exist in exmDSnhom, so the update throws.
    EXPECT_THROW(year().execute(u"UPDATE exmDangKyThi SET MaNhom = '99'"_s), db::DbException);

    // A table with no template row is reported as wrong template data and the call returns false.
    messages().expectMessage(u"Thông tin dữ liệu mẫu trong tệp hệ thống không đúng"_s);
    EXPECT_FALSE(AddMissingColumns(u"exmNothing"_s, year(), 2));
}

TEST_F(ExamTablesTest, DroppingTakesReferringTablesFirst)
{
    createExamTables();
    addExam();
    // Creation order: every table that others refer to comes before them.
    EXPECT_TRUE(DropTablesAndColumns(year(), ExamTables(), {}, QString()));
    for (const QString& table : ExamTables())
        EXPECT_FALSE(TableExists(table, year())) << table.toStdString();
    EXPECT_TRUE(TableExists(u"mDSHocsinh"_s, year()));
}

TEST_F(ExamTablesTest, EveryForeignKeyAndPerRoomLookupHasItsIndex)
{
    createExamTables();
    // Fresh creation makes exactly the listed indexes.
    EXPECT_EQ(examIndexes(), ExamIndexes);

    // Every key column leads an index (its own or the primary key's) in the
    // collation of the column it refers to, so that deleting a registration
    // or a group searches the rows that refer to it.
    const db::Catalog catalog(year());
    db::Statement keys(SystemConnection,
                       u"SELECT TableName, FKColumn, RefTable, RefColumn FROM rFKList WHERE Type = 2"_s);
    int checked = 0;
    while (keys.step()) {
        const QString table = keys.value(0).toString();
        const QString column = keys.value(1).toString();
        SCOPED_TRACE(QString(table + u'.' + column).toStdString());
        // The collation the key column's index must use is that of the referenced column, NOCASE
        // or BINARY.
        const bool noCase = catalog.table(keys.value(2).toString()).column(keys.value(3).toString())->noCase;
        db::Statement leading(year(),
                              u"SELECT x.coll FROM pragma_index_list(?1) l, pragma_index_xinfo(l.name) x "
                              u"WHERE x.seqno = 0 AND x.name = ?2 COLLATE NOCASE"_s);
        leading.bindAll({table, column});
        QStringList collations;
        while (leading.step())
            collations << leading.value(0).toString().toUpper();
        EXPECT_TRUE(collations.contains(noCase ? u"NOCASE"_s : u"BINARY"_s)) << collations.join(u' ').toStdString();
        ++checked;
    }
    // At least five keys checked, so an unread rFKList cannot pass.
    EXPECT_GE(checked, 5);
}

TEST_F(ExamTablesTest, OpeningDataWithoutTheIndexesAddsThemOnce)
{
    // Missing indexes are added both on current data and during a version-1 upgrade, and the
    // exam's rows stay.
    for (const bool version1 : {false, true}) {
        SCOPED_TRACE(version1 ? "version 1" : "current version");
        db::Transaction transaction(year());
        createExamTables();
        addExam();
        ASSERT_NO_FATAL_FAILURE(dropExamIndexes());
        if (version1) {
            makeVersion1();
            year().execute(u"UPDATE exmSYSVARS SET sDefault = '1.0' WHERE sVar = 'Version'"_s);
        }

        ASSERT_EQ(PrepareExamTables(year()), ExamTablesStatus::Ready);
        EXPECT_EQ(examIndexes(), ExamIndexes);
        EXPECT_EQ(count(u"SELECT count(*) FROM exmDiem WHERE MarkValue = 7.25"_s), 1);

        // A second opening finds them and changes nothing.
        const qint64 schema = count(u"PRAGMA schema_version"_s);
        ASSERT_EQ(PrepareExamTables(year()), ExamTablesStatus::Ready);
        EXPECT_EQ(count(u"PRAGMA schema_version"_s), schema);
        EXPECT_EQ(examIndexes(), ExamIndexes);
        transaction.rollback();
    }
}

TEST_F(ExamTablesTest, IndexesThatCannotBeMadeFailTheOpeningAndNoneIsAdded)
{
    createExamTables();
    addExam();
    // A missing SBD column makes both exmDangKyThi indexes that use it impossible to create.
    ASSERT_NO_FATAL_FAILURE(dropExamIndexes());
    // A table without a column that an index needs.
    db::Catalog(year()).dropColumns(u"exmDangKyThi"_s, {u"SBD"_s});

    // Failing to make indexes reports the same UpgradeFailed message as a failed upgrade.
    messages().expectMessage(UpgradeFailed);
    EXPECT_EQ(PrepareExamTables(year()), ExamTablesStatus::Failed);
    // No index is kept, not even those that could have been made, and no transaction is left open.
    EXPECT_TRUE(examIndexes().isEmpty());
    EXPECT_FALSE(year().inTransaction());
}

} // namespace
