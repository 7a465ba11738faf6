// The System.brx the build makes: the table list, the foreign-key list and
// the templates from which the exam tables are created.
#include "data/ExamTables.h"
#include "platform/db/Catalog.h"
#include "sample-school/SampleSchool.h"
#include "support/TempDir.h"

#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class SystemDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const QString built = QString::fromUtf8(TESSARIN_BINARY_DIR "/bin/System.brx");
        ASSERT_TRUE(QFile::copy(built, m_dir.file(u"System.brx"_s))) << built.toStdString();
        QFile::setPermissions(m_dir.file(u"System.brx"_s), QFile::ReadOwner | QFile::WriteOwner);
        m_system = db::Connection::open(m_dir.file(u"System.brx"_s), db::Connection::OpenMode::ReadOnly);
        db::Statement list(m_system,
                           u"SELECT TRIM(TableTarget), TRIM(TableSource) FROM rTablesList WHERE Type = 2 "
                           u"ORDER BY rowid"_s);
        while (list.step()) {
            m_targets << list.value(0).toString();
            m_templates.insert(list.value(0).toString(), list.value(1).toString());
        }
    }

    db::TableDef templateOf(const QString& table) const
    {
        return db::Catalog(m_system).table(m_templates.value(table));
    }

    testsupport::TempDir m_dir;
    db::Connection m_system;
    QStringList m_targets;
    QMap<QString, QString> m_templates;
};

TEST_F(SystemDatabaseTest, EveryExamTableHasATemplateInCreationOrder)
{
    EXPECT_EQ(m_targets, ExamTables());
    for (const QString& table : m_targets) {
        SCOPED_TRACE(table.toStdString());
        const db::TableDef def = templateOf(table);
        EXPECT_FALSE(def.primaryKey.isEmpty());
        // Every column but the key's can be added to a table that has rows.
        for (const db::ColumnDef& c : def.columns) {
            if (!def.primaryKey.contains(c.name))
                EXPECT_FALSE(c.notNull && !c.defaultValue.isValid()) << c.name.toStdString();
        }
    }
    EXPECT_EQ(m_system.scalar(u"SELECT VersionDB FROM mauExmInfo"_s).toString(), u"2.0"_s);
    EXPECT_EQ(GetDataVersion(m_system.path(), true, false), 2);
}

TEST_F(SystemDatabaseTest, ForeignKeysPointToTheKeyOfAnEarlierTable)
{
    db::Statement keys(m_system, u"SELECT TRIM(TableName), TRIM(FKName), TRIM(RefTable), TRIM(FKColumn), "
                                 u"TRIM(RefColumn) FROM rFKList WHERE Type = 2"_s);
    QStringList names;
    while (keys.step()) {
        const QString table = keys.value(0).toString();
        const QString refTable = keys.value(2).toString();
        SCOPED_TRACE(QString(table + u" -> "_s + refTable).toStdString());
        EXPECT_FALSE(names.contains(keys.value(1).toString(), Qt::CaseInsensitive));
        names << keys.value(1).toString();
        ASSERT_TRUE(m_targets.contains(table));
        ASSERT_TRUE(m_targets.contains(refTable));
        EXPECT_LT(m_targets.indexOf(refTable), m_targets.indexOf(table));
        EXPECT_TRUE(templateOf(table).column(keys.value(3).toString()));
        EXPECT_EQ(templateOf(refTable).primaryKey, QStringList{keys.value(4).toString()});
    }
    EXPECT_FALSE(names.isEmpty());
}

TEST_F(SystemDatabaseTest, TemplatesHoldTheColumnsTheProgramReadsAndWrites)
{
    using K = db::ColumnKind;
    struct Column
    {
        QString table;
        QStringList columns;
        K kind;
    };
    const Column expected[] = {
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
        {u"exmSYSVARS"_s, {u"sVar"_s, u"sDefault"_s}, K::Text},
        {u"exmSYSVARS"_s, {u"sEditable"_s}, K::Boolean},
        {u"exmList"_s, {u"ExamCode"_s, u"ExamName"_s, u"Notes"_s}, K::Text},
        {u"exmList"_s, {u"ExamDate"_s}, K::Date},
    };
    for (const Column& group : expected) {
        const db::TableDef def = templateOf(group.table);
        for (const QString& name : group.columns) {
            SCOPED_TRACE(QString(group.table + u'.' + name).toStdString());
            const db::ColumnDef* column = def.column(name);
            ASSERT_TRUE(column);
            EXPECT_EQ(column->name, name);
            EXPECT_EQ(int(column->kind), int(group.kind));
        }
    }
    // The texts that dialogs limit are at least as wide as the limit.
    EXPECT_GE(templateOf(u"exmInfo"_s).column(u"ExamCode"_s)->size, 8);
    EXPECT_GE(templateOf(u"exmInfo"_s).column(u"ExamName"_s)->size, 50);
    EXPECT_GE(templateOf(u"exmDangKyThi"_s).column(u"HotenIndex"_s)->size, 45);
    EXPECT_GE(templateOf(u"exmUsers"_s).column(u"Password"_s)->size, 128);   // a libsodium hash

    // The version-2 columns close exmInfo, in the order the upgrade adds them.
    const db::TableDef info = templateOf(u"exmInfo"_s);
    QStringList last;
    for (qsizetype i = info.columns.size() - ExamInfoVersion2Columns().size(); i < info.columns.size(); ++i)
        last << info.columns.at(i).name;
    EXPECT_EQ(last, ExamInfoVersion2Columns());
}

TEST_F(SystemDatabaseTest, ExmUsersHasTheColumnsOfTheSchoolsUserTableInItsOrder)
{
    const QString school = m_dir.file(u"School.brx"_s);
    db::Connection connection = db::Connection::open(school, db::Connection::OpenMode::Create);
    connection.executeScript(schoolSchemaSql());
    QStringList users;
    for (const db::ColumnDef& c : db::Catalog(connection).table(u"mUsers"_s).columns)
        users << c.name;
    QStringList operators;
    for (const db::ColumnDef& c : templateOf(u"exmUsers"_s).columns)
        operators << c.name;
    EXPECT_EQ(operators, users);
    EXPECT_EQ(templateOf(u"exmUsers"_s).primaryKey, QStringList{u"UserName"_s});
}

} // namespace
