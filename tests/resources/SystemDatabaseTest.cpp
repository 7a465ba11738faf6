// The built System.brx: its templates, lists and dictionaries, and the exam
// tables made from them.
#include "platform/db/Catalog.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/TempDir.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// Readable values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
// gtest uses these overloads when it prints QString and QVariant values in failed assertions. An
// invalid QVariant prints as Null, so an SQL NULL can be told apart from empty text.
inline void PrintTo(const QVariant& v, std::ostream* os)
{
    *os << (v.isValid() ? v.toString().toStdString() : std::string("Null"));
}

namespace {

// The expected exam tables in rTablesList row order. The same list is compared with the tables of
// a database built by createExamTables.
const QStringList kExamTables = {
    u"exmInfo"_s, u"exmDSnhom"_s, u"exmPhanNhomMon"_s, u"exmDangKyThi"_s, u"exmChitietThi"_s, u"exmDiem"_s,
    u"exmTuibaithi"_s, u"exmPhach"_s, u"exmUsers"_s, u"exmSYSVARS"_s, u"exmList"_s};

// The columns of exmInfo that data version 2 added, in the order in which
// the upgrade adds them.
const QStringList kVersion2Columns = {
    u"VersionDB"_s, u"Nienkhoa"_s, u"KeyPhach"_s, u"KeyPhachType"_s, u"KeyPhachStatus"_s, u"KeyPhachNumber"_s,
    u"KeyPhachPassword1"_s, u"KeyPhachPassword2"_s, u"KeyPhachPassword3"_s, u"KeyPhachPassword4"_s,
    u"KeyPhachPassword5"_s, u"KeyPhachFileName"_s, u"PhachType"_s};

// Prepares one statement, binds all parameters, and steps until no row remains, copying each row's
// values by column index. A query that matches nothing returns an empty list.
QList<QVariantList> rows(const db::Connection& c, const QString& sql, const db::Params& params = {})
{
    db::Statement st(c, sql);
    st.bindAll(params);
    QList<QVariantList> result;
    while (st.step()) {
        QVariantList row;
        for (int i = 0; i < st.columnCount(); ++i)
            row << st.value(i);
        result << row;
    }
    return result;
}

// Takes the list by value and lowercases the copy, so callers can compare names ignoring case
// without changing their own lists.
QStringList lowerAll(QStringList names)
{
    for (QString& n : names)
        n = n.toLower();
    return names;
}

// Keeps the column order of the table definition; tests rely on it for order-sensitive
// comparisons.
QStringList columnNames(const db::TableDef& def)
{
    QStringList names;
    for (const db::ColumnDef& c : def.columns)
        names << c.name;
    return names;
}

struct TableSource
{
    QString target;
    QString source;
};

// Fixture that gives each test a read-only connection to a private copy of the built system
// database.
class SystemDatabase : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Work on a copy: the built file is what the program ships.
        const QString path = m_dir.file(u"System.brx"_s);
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(TESSARIN_SYSTEM_DB), path)) << TESSARIN_SYSTEM_DB;
        m_system = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
    }

    // Returns trimmed target and source names in rowid order. That order is the creation order
    // used by createExamTables and the order checked by ForeignKeysPointToKeysOfEarlierTables.
    QList<TableSource> tablesList() const
    {
        QList<TableSource> list;
        for (const QVariantList& r :
             rows(m_system, u"SELECT TableTarget, TableSource FROM rTablesList WHERE Type = 2 ORDER BY rowid"_s))
            list.append({r[0].toString().trimmed(), r[1].toString().trimmed()});
        return list;
    }

    // Creates the exam tables in a fresh database the way the program does:
    // each template's columns and primary key under the target's name, plus
    // the foreign keys that rFKList gives for that table.
    db::Connection createExamTables(const QString& path) const
    {
        db::Connection target = db::Connection::open(path, db::Connection::OpenMode::Create);
        db::Catalog templates(m_system);
        db::Catalog catalog(target);
        // The foreign key rows are read once and filtered per table below, rather than queried
        // again for every target.
        const QList<QVariantList> keys =
            rows(m_system, u"SELECT TableName, RefTable, FKColumn, RefColumn FROM rFKList WHERE Type = 2"_s);
        // Tables are created in list order, so each table a foreign key refers to already exists
        // when its referencing table is created.
        for (const TableSource& t : tablesList()) {
            db::TableDef def = templates.table(t.source);
            def.name = t.target;
            // Any foreign keys carried by the template are dropped, so rFKList alone decides the
            // constraints of the created table.
            def.foreignKeys.clear();
            for (const QVariantList& k : keys) {
                // Matches ignore case, so an rFKList row naming "EXMDIEM" still applies to the
                // target exmDiem.
                if (k[0].toString().trimmed().compare(t.target, Qt::CaseInsensitive) != 0)
                    continue;
                db::ForeignKeyDef fk;
                fk.referencedTable = k[1].toString().trimmed();
                // Each rFKList row gives one column on each side, so every key built here is a
                // single-column key.
                fk.columns = QStringList{k[2].toString().trimmed()};
                fk.referencedColumns = QStringList{k[3].toString().trimmed()};
                def.foreignKeys << fk;
            }
            catalog.createTable(def);
        }
        // The caller receives the open connection to the new database.
        return target;
    }

    testsupport::TempDir m_dir;
    db::Connection m_system;
};

TEST_F(SystemDatabase, PassesTheIntegrityCheck)
{
    // SQLite's integrity_check returns the single text "ok" when it finds no problem, and
    // otherwise returns one row per problem.
    EXPECT_EQ(m_system.scalar(u"PRAGMA integrity_check"_s).toString(), u"ok"_s);
}

TEST_F(SystemDatabase, CarriesDataVersion2)
{
    // The first row of mauExmInfo gives the version; its code is never an exam's.
    const auto r = rows(m_system, u"SELECT ExamCode, VersionDB FROM mauExmInfo"_s);
    // Asserts that the result is not empty before the indexing below reads the first row.
    ASSERT_FALSE(r.isEmpty());
    EXPECT_EQ(r[0][0].toString(), u"sys"_s);
    // The version text is trimmed before comparison, so stored padding does not make the check
    // fail.
    EXPECT_EQ(r[0][1].toString().trimmed(), u"2.0"_s);
}

TEST_F(SystemDatabase, TablesListNamesATemplateForEachExamTableInCreationOrder)
{
    const db::Catalog catalog(m_system);
    QStringList targets;
    for (const TableSource& t : tablesList()) {
        targets << t.target;
        // Each source is checked to be a template table, named with the mau prefix and present in
        // the system catalog.
        EXPECT_TRUE(t.source.startsWith(u"mau"_s)) << qPrintable(t.source);
        EXPECT_TRUE(catalog.hasTable(t.source)) << qPrintable(t.source);
    }
    // The comparison is order-sensitive, so a table moved within rTablesList fails even when the
    // set of names is unchanged.
    EXPECT_EQ(targets, kExamTables);
}

TEST_F(SystemDatabase, TemplatesHaveTheColumnsAndPrimaryKeysTheProgramUses)
{
    struct Case
    {
        QString table;
        QStringList primaryKey;
        QStringList columns;   // the columns some window or routine reads or writes
    };
    const QList<Case> cases = {
        {u"exmInfo"_s, {u"ExamCode"_s},
         QStringList{u"ExamCode"_s, u"ExamName"_s, u"ExamDate"_s, u"ExamObjective"_s, u"ExamStatus"_s,
                     u"ExamDataType"_s, u"SBDPrefix"_s, u"RoundMark"_s, u"DecimalMark"_s, u"MarkInputType"_s,
                     u"SLHSPT"_s, u"ScoringType"_s}
             + kVersion2Columns},
        {u"exmDSnhom"_s, {u"MaNhom"_s}, {u"MaNhom"_s, u"TenNhom"_s, u"GP"_s, u"SLMonthi"_s, u"SLPhongthi"_s}},
        {u"exmPhanNhomMon"_s, {u"MaNhom"_s, u"MaMon"_s},
         {u"MaNhom"_s, u"MaMon"_s, u"NgayGioThi"_s, u"ThoiGianThi"_s, u"RegulationType"_s, u"Coefficient"_s}},
        {u"exmDangKyThi"_s, {u"MaHocSinh"_s},
         {u"MaHocSinh"_s, u"MaNhom"_s, u"Hoten"_s, u"HotenIndex"_s, u"Ngaysinh"_s, u"Gioitinh"_s, u"SBD"_s,
          u"SBDIndex"_s, u"PhongThi"_s, u"SttPhongThi"_s, u"MarkSum"_s, u"MarkAdd"_s, u"MarkEx"_s,
          u"MarkTotal"_s}},
        {u"exmChitietThi"_s, {u"MaMon"_s, u"MaHocSinh"_s},
         {u"MaMon"_s, u"MaHocSinh"_s, u"DaThi"_s, u"KyLuat"_s, u"SoToThi"_s, u"Notes"_s}},
        {u"exmDiem"_s, {u"MaHocSinh"_s, u"MaMon"_s}, {u"MaHocSinh"_s, u"MaMon"_s, u"MarkValue"_s}},
        {u"exmTuibaithi"_s, {u"MaNhom"_s, u"MaMon"_s, u"PhongThi"_s},
         {u"MaNhom"_s, u"MaMon"_s, u"PhongThi"_s, u"Tuibaithi"_s, u"SLbaithi"_s}},
        {u"exmPhach"_s, {u"MaHocSinh"_s, u"MaMon"_s}, {u"MaHocSinh"_s, u"MaMon"_s, u"Phach"_s}},
        {u"exmUsers"_s, {u"UserName"_s},
         {u"UserID"_s, u"UserName"_s, u"UserLevel"_s, u"Password"_s, u"EnablePassword"_s, u"Magiaovien"_s,
          u"Mahocsinh"_s, u"RPermission"_s, u"APermission"_s}},
        {u"exmSYSVARS"_s, {u"sVar"_s}, {u"sVar"_s, u"sEditable"_s, u"sDefault"_s}},
        {u"exmList"_s, {u"ExamCode"_s}, {u"ExamCode"_s, u"ExamDate"_s, u"ExamName"_s, u"Notes"_s}},
    };

    // Maps lowercased target names to template names, so each case's table can be looked up
    // whatever its casing.
    QHash<QString, QString> sourceOf;
    for (const TableSource& t : tablesList())
        sourceOf.insert(t.target.toLower(), t.source);
    const db::Catalog catalog(m_system);
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.table));
        // Asserts the table is listed, so the lookup below never reads an absent key.
        ASSERT_TRUE(sourceOf.contains(c.table.toLower()));
        const db::TableDef def = catalog.table(sourceOf.value(c.table.toLower()));
        EXPECT_EQ(lowerAll(def.primaryKey), lowerAll(c.primaryKey));
        // The comparison covers every column in order, ignoring case. An extra template column
        // fails as well as a missing one.
        EXPECT_EQ(lowerAll(columnNames(def)), lowerAll(c.columns));
        // Key columns are codes and names that the program compares without regard to case.
        for (const QString& k : c.primaryKey) {
            const db::ColumnDef* col = def.column(k);
            ASSERT_NE(col, nullptr);
            // Only text key columns must be NOCASE. An integer key column such as exmTuibaithi's
            // PhongThi is skipped.
            if (col->kind == db::ColumnKind::Text) {
                EXPECT_TRUE(col->noCase) << qPrintable(k);
            }
        }
    }
}

TEST_F(SystemDatabase, ForeignKeysPointToKeysOfEarlierTables)
{
    // position records each target's index in rTablesList, which is the order in which
    // createExamTables makes the tables.
    QHash<QString, int> position;
    QHash<QString, QString> sourceOf;
    const QList<TableSource> list = tablesList();
    for (int i = 0; i < list.size(); ++i) {
        position.insert(list[i].target.toLower(), i);
        sourceOf.insert(list[i].target.toLower(), list[i].source);
    }

    const db::Catalog catalog(m_system);
    const auto keys = rows(m_system, u"SELECT TableName, FKName, RefTable, FKColumn, RefColumn FROM rFKList "
                                     u"WHERE Type = 2 ORDER BY rowid"_s);
    ASSERT_FALSE(keys.isEmpty());
    QSet<QString> names;
    for (const QVariantList& k : keys) {
        const QString table = k[0].toString().trimmed().toLower();
        const QString name = k[1].toString().trimmed();
        const QString refTable = k[2].toString().trimmed().toLower();
        SCOPED_TRACE(qPrintable(table + u'.' + name));
        EXPECT_FALSE(name.isEmpty());
        // Names are compared after lowercasing, so "FK_A" and "fk_a" count as a duplicate.
        EXPECT_FALSE(names.contains(name.toLower())) << "key names are unique";
        names.insert(name.toLower());
        ASSERT_TRUE(position.contains(table));
        ASSERT_TRUE(position.contains(refTable));
        // The comparison is strict, so a key that refers to its own table fails as well as one
        // that refers to a later table.
        EXPECT_LT(position.value(refTable), position.value(table));
        // The foreign key column must exist in the template of the referencing table.
        EXPECT_TRUE(catalog.hasColumn(sourceOf.value(table), k[3].toString().trimmed()));
        // The referenced column must be the whole primary key of its table
        // for the key to be enforced.
        const db::TableDef ref = catalog.table(sourceOf.value(refTable));
        // The referenced table's key must be exactly this one column. A composite key such as
        // exmPhanNhomMon's (MaNhom, MaMon) could never match a single-column reference.
        EXPECT_EQ(lowerAll(ref.primaryKey), QStringList{k[4].toString().trimmed().toLower()});
    }
}

TEST_F(SystemDatabase, ExamTablesMadeFromTheTemplatesHoldAnExam)
{
    db::Connection exam = createExamTables(m_dir.file(u"School2024.brx"_s));
    // The comparison is order-sensitive, so the created tables must come back in the order of
    // kExamTables.
    EXPECT_EQ(lowerAll(db::Catalog(exam).tables()), lowerAll(kExamTables));

    // Defaults the program relies on when it inserts a new exam.
    exam.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate) VALUES ('HK1', 'Thi HK1', '2024-12-20')"_s);
    const auto info = rows(exam, u"SELECT ExamStatus, ScoringType, KeyPhach, KeyPhachType, KeyPhachStatus, "
                                 u"KeyPhachNumber, PhachType, VersionDB, Nienkhoa FROM exmInfo"_s);
    ASSERT_EQ(info.size(), 1);
    // Only three columns were given, so every other value comes from the template defaults.
    // Nienkhoa has none and reads back as Null.
    EXPECT_EQ(info[0], (QVariantList{1, 0, 0, 0, 0, 1, 1, u"2.0"_s, QVariant()}));

    // Parent rows are inserted before child rows: groups before subject schedules, and candidates
    // before their records, marks, bundles and codes. Boolean columns are given -1 for true.
    exam.execute(u"INSERT INTO exmSYSVARS (sVar, sEditable, sDefault) VALUES ('examDataStatus', 0, '0'), "
                 u"('CurrentUser', 0, 'Admin'), ('CurrentUserLevel', 0, '0'), ('dataBackup', -1, 'True'), "
                 u"('Version', 0, '2.0')"_s);
    exam.execute(u"INSERT INTO exmUsers (UserID, UserName, UserLevel, EnablePassword) VALUES ('U00001', 'ADMIN', 0, -1)"_s);
    exam.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName) VALUES ('HK1', '2024-12-20', 'Thi HK1')"_s);
    exam.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom) VALUES ('01', 'Khoi 6'), ('02', 'Khoi 7')"_s);
    exam.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon, NgayGioThi) VALUES ('01', 'TOAN', '2024-12-20 07:30:00')"_s);
    exam.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom, Hoten) VALUES ('HS1', '01', 'An'), "
                 u"('HS2', '01', 'Binh'), ('HS3', '02', 'Chi')"_s);
    exam.execute(u"INSERT INTO exmChitietThi (MaMon, MaHocSinh, DaThi) VALUES ('TOAN', 'HS1', -1), ('TOAN', 'HS3', -1)"_s);
    exam.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES ('HS1', 'TOAN', 7.25), ('HS3', 'TOAN', 9)"_s);
    exam.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi) VALUES ('01', 'TOAN', 1, 'T01')"_s);
    exam.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('HS1', 'TOAN', 'P001')"_s);
    // foreign_key_check returns one row for each child row whose parent is missing, so an empty
    // result means every reference resolves.
    EXPECT_TRUE(rows(exam, u"PRAGMA foreign_key_check"_s).isEmpty());

    const auto day = rows(exam, u"SELECT KyLuat, SoToThi FROM exmChitietThi WHERE MaHocSinh = 'HS1'"_s);
    // KyLuat and SoToThi were not inserted, so both come from defaults. value(0) on an empty
    // result gives an empty list, which fails the comparison instead of reading out of range.
    EXPECT_EQ(day.value(0), (QVariantList{0, 0}));

    // Codes are compared without regard to case, as the program looks them up.
    EXPECT_THROW(exam.execute(u"INSERT INTO exmList (ExamCode) VALUES ('hk1')"_s), db::DbException);
    EXPECT_EQ(exam.scalar(u"SELECT Hoten FROM exmDangKyThi WHERE MaHocSinh = 'hs2'"_s).toString(), u"Binh"_s);
    EXPECT_EQ(exam.scalar(u"SELECT count(*) FROM exmSYSVARS WHERE sVar = 'EXAMDATASTATUS'"_s).toInt(), 1);

    // Rows of an unknown candidate or group are refused.
    EXPECT_THROW(exam.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon) VALUES ('HS9', 'TOAN')"_s),
                 db::DbException);
    // Candidate HS9 does not exist, and group '09' has no row in exmDSnhom.
    EXPECT_THROW(exam.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom) VALUES ('HS9', '09')"_s),
                 db::DbException);

    // A re-keyed candidate keeps the marks, codes and records; a deleted group
    // takes its candidates and their rows with it.
    exam.execute(u"UPDATE exmDangKyThi SET MaHocSinh = 'HS1X' WHERE MaHocSinh = 'HS1'"_s);
    EXPECT_EQ(exam.scalar(u"SELECT count(*) FROM exmDiem WHERE MaHocSinh = 'HS1X'"_s).toInt(), 1);
    EXPECT_EQ(exam.scalar(u"SELECT count(*) FROM exmPhach WHERE MaHocSinh = 'HS1X'"_s).toInt(), 1);
    EXPECT_EQ(exam.scalar(u"SELECT count(*) FROM exmChitietThi WHERE MaHocSinh = 'HS1X'"_s).toInt(), 1);
    // Deleting group '01' removes HS1X and HS2 and, through them, their marks and codes. It also
    // removes the group's subject schedule. Only HS3 in group '02' survives.
    exam.execute(u"DELETE FROM exmDSnhom WHERE MaNhom = '01'"_s);
    // group_concat over the single remaining row gives just that row's code.
    EXPECT_EQ(exam.scalar(u"SELECT group_concat(MaHocSinh) FROM exmDangKyThi"_s).toString(), u"HS3"_s);
    EXPECT_EQ(exam.scalar(u"SELECT group_concat(MaHocSinh) FROM exmDiem"_s).toString(), u"HS3"_s);
    EXPECT_EQ(exam.scalar(u"SELECT count(*) FROM exmPhach"_s).toInt(), 0);
    EXPECT_EQ(exam.scalar(u"SELECT count(*) FROM exmPhanNhomMon"_s).toInt(), 0);
    // A second foreign key check confirms that the cascades left no orphaned rows behind.
    EXPECT_TRUE(rows(exam, u"PRAGMA foreign_key_check"_s).isEmpty());
}

TEST_F(SystemDatabase, Version2ColumnsCanBeAddedToAVersion1ExamInfo)
{
    // Upgrading adds the template's version-2 columns to an exmInfo that holds
    // an exam; afterwards the table has the layout of a new one.
    const db::TableDef full = db::Catalog(m_system).table(u"mauExmInfo"_s);
    const QStringList names = columnNames(full);
    ASSERT_GE(names.size(), kVersion2Columns.size());
    // The version-2 columns must be the last thirteen template columns, in kVersion2Columns order;
    // mid takes exactly that tail.
    EXPECT_EQ(lowerAll(names.mid(names.size() - kVersion2Columns.size())), lowerAll(kVersion2Columns));

    db::Connection year = db::Connection::open(m_dir.file(u"Old2023.brx"_s), db::Connection::OpenMode::Create);
    db::Catalog catalog(year);
    db::TableDef v1 = full;
    v1.name = u"exmInfo"_s;
    // The version-1 layout is the template minus its last thirteen columns. It keeps the
    // template's primary key, ExamCode.
    v1.columns = full.columns.mid(0, full.columns.size() - kVersion2Columns.size());
    catalog.createTable(v1);
    // A row exists before any column is added, so every added column has to accept existing rows.
    year.execute(u"INSERT INTO exmInfo (ExamCode, ExamName) VALUES ('CU', 'Old exam')"_s);

    for (const QString& name : kVersion2Columns)
        catalog.addColumn(u"exmInfo"_s, *full.column(name));

    EXPECT_EQ(lowerAll(columnNames(catalog.table(u"exmInfo"_s))), lowerAll(names));
    const auto r = rows(year, u"SELECT ExamName, KeyPhach, KeyPhachNumber, PhachType FROM exmInfo"_s);
    // The old row receives the added columns' defaults: KeyPhach 0, KeyPhachNumber 1 and PhachType
    // 1. These are the same values a newly inserted exam gets.
    EXPECT_EQ(r.value(0), (QVariantList{u"Old exam"_s, 0, 1, 1}));
}

TEST_F(SystemDatabase, NameDictionariesHoldLowerCaseTcvn3Names)
{
    // TCVN3 bytes of the seven capitals that have their own code.
    const QSet<ushort> capitals = {161, 162, 163, 164, 165, 166, 167};
    for (const QString& table : {u"rNamesVN"_s, u"rFamilyNamesVN"_s}) {
        SCOPED_TRACE(qPrintable(table));
        // The table name is concatenated into the SQL, and it only ever comes from the fixed
        // two-item list above.
        const auto r = rows(m_system, u"SELECT STT, Name FROM "_s + table + u" ORDER BY rowid"_s);
        // Each dictionary must hold more than 50 names.
        ASSERT_GT(r.size(), 50);
        QSet<QString> seen;
        for (int i = 0; i < r.size(); ++i) {
            const QString name = r[i][1].toString();
            SCOPED_TRACE(qPrintable(name));
            // A name's number is its STT or its position; new names get count + 1.
            EXPECT_EQ(r[i][0].toInt(), i + 1);
            EXPECT_FALSE(name.isEmpty());
            EXPECT_EQ(name, name.trimmed());
            EXPECT_FALSE(seen.contains(name));
            seen.insert(name);
            for (const QChar ch : name) {
                // Every character must fit in one byte, so each stored character stands for a
                // single TCVN3 byte.
                EXPECT_LE(ch.unicode(), 0xFF) << "one byte per character";
                EXPECT_FALSE(ch >= u'A' && ch <= u'Z');
                // The seven listed codes are rejected just like ASCII capitals.
                EXPECT_FALSE(capitals.contains(ch.unicode()));
            }
        }
    }
    // "nguyễn văn" and "hương" as the generator looks them up.
    EXPECT_EQ(m_system.scalar(u"SELECT count(*) FROM rNamesVN WHERE Name = ?"_s,
                              {u"nguy\u00D4n v\u00A8n"_s}).toInt(), 1);
    // Both lookups bind the name as a parameter and compare it exactly, so each entry must match
    // byte for byte.
    EXPECT_EQ(m_system.scalar(u"SELECT count(*) FROM rFamilyNamesVN WHERE Name = ?"_s,
                              {u"h\u00AD\u00ACng"_s}).toInt(), 1);
}

} // namespace
