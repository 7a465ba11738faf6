// What the exam-table templates of the built System.brx promise beyond their
// names and keys: the kinds of the columns the program reads and writes,
// columns that an upgrade can add to a table holding rows, and an operator
// table shaped as the school's user table.
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "sample-school/SampleSchool.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Fixture that copies the built system database into a fresh temporary directory and opens the
// copy read-only. It then maps each exam table's lowercased target name to its template table,
// using the Type 2 rows of rTablesList.
class ExamTemplates : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The copy lives inside m_dir, so each test starts from the built file and nothing it does
        // outlives the fixture.
        const QString path = m_dir.file(u"System.brx"_s);
        // An ASSERT inside SetUp ends the test before any body runs, and the streamed source path
        // shows which file could not be copied.
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(TESSARIN_SYSTEM_DB), path)) << TESSARIN_SYSTEM_DB;
        m_system = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
        // TRIM strips padding from the stored names, so map keys and catalog lookups match exact
        // table names.
        db::Statement list(m_system, u"SELECT TRIM(TableTarget), TRIM(TableSource) FROM rTablesList "
                                     u"WHERE Type = 2 ORDER BY rowid"_s);
        // Keys are lowercased so templateOf accepts any casing of a target. A repeated target
        // would replace the earlier entry, which shrinks the count checked in
        // EveryColumnOutsideTheKeyCanBeAddedToATableWithRows.
        while (list.step())
            m_templates.insert(list.value(0).toString().toLower(), list.value(1).toString());
    }

    // Resolves a target name such as "exmDiem" to its template's source name through m_templates.
    // It then reads that template's full definition through a Catalog on the system connection.
    db::TableDef templateOf(const QString& table) const
    {
        return db::Catalog(m_system).table(m_templates.value(table.toLower()));
    }

    // m_dir is declared before m_system, so the connection is destroyed first and the database is
    // closed before the directory is removed.
    testsupport::TempDir m_dir;
    db::Connection m_system;
    // QMap keeps its keys sorted, so iterating it gives alphabetical order rather than rTablesList
    // order.
    QMap<QString, QString> m_templates;
};

// Each group below names one table and the single ColumnKind shared by all of its listed columns.
// The test looks every column up in that table's template and compares kinds.
TEST_F(ExamTemplates, ColumnsHaveTheKindsTheProgramStoresInThem)
{
    using K = db::ColumnKind;
    struct Columns
    {
        QString table;
        QStringList columns;
        K kind;
    };
    const Columns expected[] = {
        {u"exmInfo"_s,
         {u"ExamCode"_s, u"ExamName"_s, u"ExamObjective"_s, u"SBDPrefix"_s, u"VersionDB"_s, u"Nienkhoa"_s,
          u"KeyPhachPassword1"_s, u"KeyPhachPassword2"_s, u"KeyPhachPassword3"_s, u"KeyPhachPassword4"_s,
          u"KeyPhachPassword5"_s, u"KeyPhachFileName"_s},
         K::Text},
        {u"exmInfo"_s, {u"ExamDate"_s}, K::Date},
        {u"exmInfo"_s,
         {u"ExamStatus"_s, u"ExamDataType"_s, u"RoundMark"_s, u"DecimalMark"_s, u"MarkInputType"_s,
          u"ScoringType"_s, u"KeyPhach"_s, u"KeyPhachType"_s, u"KeyPhachStatus"_s, u"KeyPhachNumber"_s,
          u"PhachType"_s},
         K::SmallInt},
        {u"exmInfo"_s, {u"SLHSPT"_s}, K::Integer},
        {u"exmDSnhom"_s, {u"MaNhom"_s, u"TenNhom"_s, u"GP"_s}, K::Text},
        {u"exmDSnhom"_s, {u"SLMonthi"_s, u"SLPhongthi"_s}, K::Integer},
        {u"exmPhanNhomMon"_s, {u"MaNhom"_s, u"MaMon"_s}, K::Text},
        {u"exmPhanNhomMon"_s, {u"NgayGioThi"_s}, K::DateTime},
        {u"exmPhanNhomMon"_s, {u"ThoiGianThi"_s, u"Coefficient"_s}, K::Integer},
        {u"exmPhanNhomMon"_s, {u"RegulationType"_s}, K::SmallInt},
        {u"exmDangKyThi"_s, {u"MaHocSinh"_s, u"MaNhom"_s, u"Hoten"_s, u"HotenIndex"_s, u"SBD"_s}, K::Text},
        {u"exmDangKyThi"_s, {u"Ngaysinh"_s}, K::Date},
        {u"exmDangKyThi"_s, {u"Gioitinh"_s}, K::Boolean},
        {u"exmDangKyThi"_s, {u"SBDIndex"_s, u"PhongThi"_s, u"SttPhongThi"_s}, K::Integer},
        {u"exmDangKyThi"_s, {u"MarkSum"_s, u"MarkAdd"_s, u"MarkEx"_s, u"MarkTotal"_s}, K::Real},
        {u"exmChitietThi"_s, {u"MaMon"_s, u"MaHocSinh"_s, u"Notes"_s}, K::Text},
        {u"exmChitietThi"_s, {u"DaThi"_s}, K::Boolean},
        {u"exmChitietThi"_s, {u"KyLuat"_s}, K::SmallInt},
        {u"exmChitietThi"_s, {u"SoToThi"_s}, K::Integer},
        {u"exmDiem"_s, {u"MaHocSinh"_s, u"MaMon"_s}, K::Text},
        {u"exmDiem"_s, {u"MarkValue"_s}, K::Real},
        {u"exmTuibaithi"_s, {u"MaNhom"_s, u"MaMon"_s, u"Tuibaithi"_s}, K::Text},
        {u"exmTuibaithi"_s, {u"PhongThi"_s, u"SLbaithi"_s}, K::Integer},
        {u"exmPhach"_s, {u"MaHocSinh"_s, u"MaMon"_s, u"Phach"_s}, K::Text},
        {u"exmUsers"_s, {u"UserLevel"_s}, K::SmallInt},
        {u"exmUsers"_s, {u"EnablePassword"_s}, K::Boolean},
        {u"exmSYSVARS"_s, {u"sVar"_s, u"sDefault"_s}, K::Text},
        {u"exmSYSVARS"_s, {u"sEditable"_s}, K::Boolean},
        {u"exmList"_s, {u"ExamCode"_s, u"ExamName"_s, u"Notes"_s}, K::Text},
        {u"exmList"_s, {u"ExamDate"_s}, K::Date},
    };
    // Groups are checked one table definition at a time; a table that appears in several groups is
    // read again for each group.
    for (const Columns& group : expected) {
        const db::TableDef def = templateOf(group.table);
        for (const QString& name : group.columns) {
            // Tags any failure with "table.column", for example "exmInfo.ExamDate", because the
            // loop itself gives no context.
            SCOPED_TRACE(QString(group.table + u'.' + name).toStdString());
            const db::ColumnDef* column = def.column(name);
            // The check is ASSERT rather than EXPECT because the next line dereferences the
            // column.
            ASSERT_TRUE(column);
            // Both kinds are cast to int so that gtest prints a number on failure.
            EXPECT_EQ(int(column->kind), int(group.kind));
        }
    }
    // Texts are at least as wide as the dialogs let them be, and a stored
    // password has room for a libsodium hash.
    EXPECT_GE(templateOf(u"exmInfo"_s).column(u"ExamCode"_s)->size, 8);
    EXPECT_GE(templateOf(u"exmInfo"_s).column(u"ExamName"_s)->size, 50);
    EXPECT_GE(templateOf(u"exmInfo"_s).column(u"ExamObjective"_s)->size, 255);
    EXPECT_GE(templateOf(u"exmDangKyThi"_s).column(u"HotenIndex"_s)->size, 45);
    EXPECT_GE(templateOf(u"exmUsers"_s).column(u"Password"_s)->size, 128);
}

// SQLite's ALTER TABLE ADD COLUMN refuses a NOT NULL column with no default value. Every template
// column that an upgrade might add therefore needs to be nullable or have a default.
TEST_F(ExamTemplates, EveryColumnOutsideTheKeyCanBeAddedToATableWithRows)
{
    // Eleven distinct target names are expected, the same count as the exam table list in the
    // system database tests.
    ASSERT_EQ(m_templates.size(), 11);
    for (const QString& table : m_templates.keys()) {
        const db::TableDef def = templateOf(table);
        for (const db::ColumnDef& c : def.columns) {
            // Primary key columns are made together with the table and are never added later, so
            // they may be NOT NULL without a default.
            if (!def.primaryKey.contains(c.name)) {
                // This fails only when both conditions hold. A NOT NULL column that has a default
                // passes, and so does a nullable column with no default.
                EXPECT_FALSE(c.notNull && !c.defaultValue.isValid()) << qPrintable(table + u'.' + c.name);
            }
        }
    }
}

// Builds a school database from the sample schema, then compares the mUsers column names with the
// exmUsers template names in order. Case counts here, unlike the lowercased comparisons elsewhere.
TEST_F(ExamTemplates, ExmUsersHasTheColumnsOfTheSchoolsUserTableInItsOrder)
{
    // Create mode makes a new file inside the fixture's temporary directory, so every run starts
    // from an empty school database.
    db::Connection school = db::Connection::open(m_dir.file(u"School.brx"_s), db::Connection::OpenMode::Create);
    school.executeScript(schoolSchemaSql());
    QStringList users;
    for (const db::ColumnDef& c : db::Catalog(school).table(u"mUsers"_s).columns)
        users << c.name;
    QStringList operators;
    for (const db::ColumnDef& c : templateOf(u"exmUsers"_s).columns)
        operators << c.name;
    // QStringList equality compares both order and exact case, so a renamed, reordered or extra
    // column fails.
    EXPECT_EQ(operators, users);
}

} // namespace
