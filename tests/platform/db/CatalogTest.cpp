/*
 * Tests how Catalog creates tables from TableDef and ColumnDef values, reads their definitions
 * back, and changes them: adding columns and foreign keys, and dropping tables and columns. Each
 * test works on a fresh database file that SetUp creates in a temporary directory. Most tests
 * first call makeExamTables, which builds four linked tables with rows and indexes. They then
 * check both what Catalog reports and how the database itself behaves through Connection.
 * Rebuilding operations must leave the rows, the other keys and the indexes they do not touch in
 * place, turn foreign keys back on and leave no transaction open.
 */
#include "DbTestSupport.h"

#include "platform/db/Catalog.h"

#include <QDate>

using namespace dbtest;
using db::Catalog;
using db::ColumnDef;
using db::ColumnKind;
using db::Connection;
using db::ForeignKeyDef;
using db::TableDef;
namespace ErrorCode = db::ErrorCode;

namespace {

// Builds a column with only a name, a kind and a size; every other ColumnDef field keeps its
// default, so tests set flags and defaults afterwards.
ColumnDef col(const char* name, ColumnKind kind, int size = 0)
{
    ColumnDef c;
    c.name = QString::fromUtf8(name);
    c.kind = kind;
    c.size = size;
    return c;
}

// Builds a foreign key over one column only; tests that need more columns or other cascade
// settings would have to fill a ForeignKeyDef themselves.
ForeignKeyDef fk(const char* column, const char* table, const char* refColumn)
{
    ForeignKeyDef k;
    k.columns << QString::fromUtf8(column);
    k.referencedTable = QString::fromUtf8(table);
    k.referencedColumns << QString::fromUtf8(refColumn);
    return k;
}

class CatalogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test gets a newly created database file, so tests share no tables or rows.
        c = Connection::open(dir.file(QStringLiteral("Truong2004.brx")), Connection::OpenMode::Create);
    }

    // Groups, classes, candidates (two foreign keys), marks (referring to candidates).
    void makeExamTables()
    {
        // Tables are created in dependency order, because each foreign key names a table that
        // already exists: groups and classes first, then candidates, then marks.
        Catalog catalog(c);
        TableDef groups;
        groups.name = QStringLiteral("exmDSnhom");
        groups.columns << col("MaNhom", ColumnKind::Text, 2) << col("TenNhom", ColumnKind::Text, 30);
        groups.primaryKey << QStringLiteral("MaNhom");
        catalog.createTable(groups);

        TableDef classes;
        classes.name = QStringLiteral("mDSLophoc");
        classes.columns << col("Tenlop", ColumnKind::Text, 10);
        classes.primaryKey << QStringLiteral("Tenlop");
        catalog.createTable(classes);

        TableDef candidates;
        candidates.name = QStringLiteral("exmDangKyThi");
        candidates.columns << col("MaHocSinh", ColumnKind::Text, 12) << col("MaNhom", ColumnKind::Text, 2)
                           << col("Tenlop", ColumnKind::Text, 10) << col("Hoten", ColumnKind::Text, 50)
                           << col("Ghichu", ColumnKind::Text);
        candidates.primaryKey << QStringLiteral("MaHocSinh");
        candidates.foreignKeys << fk("MaNhom", "exmDSnhom", "MaNhom") << fk("Tenlop", "mDSLophoc", "Tenlop");
        catalog.createTable(candidates);

        TableDef marks;
        marks.name = QStringLiteral("exmDiem");
        marks.columns << col("MaHocSinh", ColumnKind::Text, 12) << col("MaMon", ColumnKind::Text, 4)
                      << col("MarkValue", ColumnKind::Real);
        marks.primaryKey << QStringLiteral("MaHocSinh") << QStringLiteral("MaMon");
        marks.foreignKeys << fk("MaHocSinh", "exmDangKyThi", "MaHocSinh");
        catalog.createTable(marks);

        // The seed rows are chosen so the cascades can be counted later: HS01 has two marks and
        // HS02 has one, and group '01' holds HS01 and HS03. The two indexes on candidates are used
        // to check which indexes survive a dropped column.
        c.executeScript(QString::fromUtf8(
            "INSERT INTO exmDSnhom VALUES ('01', 'Khối 10'), ('02', 'Khối 11');"
            "INSERT INTO mDSLophoc VALUES ('10A'), ('11B');"
            "INSERT INTO exmDangKyThi VALUES ('HS01', '01', '10A', 'Nguyễn Văn An', 'x'),"
            "  ('HS02', '02', '11B', 'Trần Thị Bình', NULL), ('HS03', '01', '10A', 'Lê Cường', 'y');"
            "CREATE INDEX idxHoten ON exmDangKyThi (Hoten);"
            "CREATE INDEX idxTenlop ON exmDangKyThi (Tenlop);"
            "INSERT INTO exmDiem VALUES ('HS01', 'TO', 7.5), ('HS01', 'VA', 6), ('HS02', 'TO', 9);"));
    }

    qint64 count(const char* sql) { return c.scalar(QString::fromUtf8(sql)).toLongLong(); }

    // dir is declared before c, so c is destroyed first and the connection closes before the
    // temporary directory goes away.
    testsupport::TempDir dir;
    Connection c;
};

} // namespace

// Each column kind and each column option is written once and must come back the same, and the
// read-back definition must be able to recreate the table.
TEST_F(CatalogTest, CreateAndReadBackARoundTrip)
{
    Catalog catalog(c);
    TableDef def;
    def.name = QStringLiteral("exmInfo");
    ColumnDef id = col("ID", ColumnKind::Integer);
    id.autoIncrement = true;
    ColumnDef code = col("ExamCode", ColumnKind::Text, 8);
    code.notNull = true;
    code.noCase = true;
    ColumnDef name = col("ExamName", ColumnKind::Text, 50);
    // The embedded single quotes check that a text default is quoted correctly in the generated
    // SQL.
    name.defaultValue = QStringLiteral("Kỳ thi 'học kỳ'");
    ColumnDef status = col("ExamStatus", ColumnKind::SmallInt);
    status.defaultValue = 1;
    ColumnDef locked = col("Locked", ColumnKind::Boolean);
    locked.defaultValue = QStringLiteral("True");
    ColumnDef rate = col("Rate", ColumnKind::Real);
    rate.defaultValue = 0.5;
    ColumnDef date = col("ExamDate", ColumnKind::Date);
    date.defaultValue = QDate(2004, 5, 1);
    ColumnDef stamp = col("Stamp", ColumnKind::DateTime);
    stamp.defaultSql = QStringLiteral("CURRENT_TIMESTAMP");
    ColumnDef data = col("Data", ColumnKind::Blob);
    def.columns << id << code << name << status << locked << rate << date << stamp << data;
    catalog.createTable(def);

    // The lookup ignores case, yet the definition keeps the spelling used at creation.
    const TableDef back = catalog.table(QStringLiteral("EXMINFO"));
    EXPECT_EQ(back.name, QStringLiteral("exmInfo"));
    ASSERT_EQ(back.columns.size(), def.columns.size());
    for (qsizetype i = 0; i < def.columns.size(); ++i) {
        const ColumnDef& want = def.columns[i];
        const ColumnDef& got = back.columns[i];
        SCOPED_TRACE(want.name.toStdString());
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.kind, want.kind);
        EXPECT_EQ(got.size, want.size);
        EXPECT_EQ(got.notNull, want.notNull);
        EXPECT_EQ(got.noCase, want.noCase);
        EXPECT_EQ(got.autoIncrement, want.autoIncrement);
        EXPECT_EQ(got.declaredType(), want.declaredType());
    }
    EXPECT_EQ(back.columns[2].defaultValue, QVariant(u8("Kỳ thi 'học kỳ'")));
    EXPECT_EQ(back.columns[3].defaultValue, QVariant(qint64(1)));
    EXPECT_EQ(back.columns[4].defaultValue, QVariant(qint64(-1)));
    EXPECT_EQ(back.columns[5].defaultValue, QVariant(0.5));
    EXPECT_EQ(back.columns[6].defaultValue, QVariant(QStringLiteral("2004-05-01")));
    EXPECT_FALSE(back.columns[7].defaultValue.isValid());
    EXPECT_EQ(back.columns[7].defaultSql, QStringLiteral("CURRENT_TIMESTAMP"));
    EXPECT_FALSE(back.columns[8].defaultValue.isValid());
    EXPECT_EQ(back.primaryKey, QStringList({QStringLiteral("ID")}));
    // column() also matches names without regard to case and returns nullptr when no column
    // matches.
    EXPECT_EQ(back.column(QStringLiteral("examcode"))->name, QStringLiteral("ExamCode"));
    EXPECT_EQ(back.column(QStringLiteral("nosuch")), nullptr);

    // the defaults work; the text column compares without regard to case
    c.execute(QStringLiteral("INSERT INTO exmInfo (ExamCode) VALUES ('hk1')"));
    // The row was inserted as 'hk1' but is found with 'HK1' because ExamCode was declared noCase;
    // ExamName is filled from its default.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT ExamName FROM exmInfo WHERE ExamCode = 'HK1'")),
              QVariant(u8("Kỳ thi 'học kỳ'")));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT Locked FROM exmInfo")), QVariant(qint64(-1)));
    // A length of 19 fits SQLite's CURRENT_TIMESTAMP text form 'YYYY-MM-DD HH:MM:SS', so the
    // expression default ran.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT length(Stamp) FROM exmInfo")), QVariant(qint64(19)));

    // a copy of the definition makes the same table elsewhere
    TableDef copy = back;
    copy.name = QStringLiteral("exmInfoCopy");
    // Creating the copy shows that defaultSql and autoIncrement from a read-back definition are
    // turned back into the same column clauses.
    catalog.createTable(copy);
    const TableDef copied = catalog.table(QStringLiteral("exmInfoCopy"));
    EXPECT_EQ(copied.columns[7].defaultSql, QStringLiteral("CURRENT_TIMESTAMP"));
    EXPECT_TRUE(copied.columns[0].autoIncrement);
    EXPECT_EQ(catalog.tables(), QStringList({QStringLiteral("exmInfo"), QStringLiteral("exmInfoCopy")}));
}

// The table is made with raw SQL, so Catalog must derive each kind and size from type names it
// never wrote itself.
TEST_F(CatalogTest, ReadsDeclaredTypesItDidNotWrite)
{
    c.executeScript(QStringLiteral(
        "CREATE TABLE t (a VARCHAR(50), b LONG, c BYTE, d YESNO, e DOUBLE, f CURRENCY, g DATETIME, h NUMERIC(10,2),"
        " i, j TEXT, k BIT, l SINGLE, m DATE, n CHAR(3), o INT, p SMALLINT, q BLOB, r FLOAT, s TINYINT)"));
    const TableDef t = Catalog(c).table(QStringLiteral("t"));
    struct Case
    {
        const char* column;
        ColumnKind kind;
        int size;
    };
    // For example, VARCHAR(50) gives Text with size 50, NUMERIC(10,2) gives Real with size 0, and
    // the untyped column i gives Blob.
    const Case cases[] = {
        {"a", ColumnKind::Text, 50},     {"b", ColumnKind::Integer, 0},  {"c", ColumnKind::SmallInt, 0},
        {"d", ColumnKind::Boolean, 0},   {"e", ColumnKind::Real, 0},     {"f", ColumnKind::Real, 0},
        {"g", ColumnKind::DateTime, 0},  {"h", ColumnKind::Real, 0},     {"i", ColumnKind::Blob, 0},
        {"j", ColumnKind::Text, 0},      {"k", ColumnKind::Boolean, 0},  {"l", ColumnKind::Real, 0},
        {"m", ColumnKind::Date, 0},      {"n", ColumnKind::Text, 3},     {"o", ColumnKind::Integer, 0},
        {"p", ColumnKind::SmallInt, 0},  {"q", ColumnKind::Blob, 0},     {"r", ColumnKind::Real, 0},
        {"s", ColumnKind::SmallInt, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.column);
        const ColumnDef* column = t.column(QString::fromUtf8(k.column));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(column->kind, k.kind);
        EXPECT_EQ(column->size, k.size);
    }
}

TEST_F(CatalogTest, TablesColumnsAndCascadingKeys)
{
    makeExamTables();
    Catalog catalog(c);
    // tables() lists the tables in creation order, not sorted by name.
    EXPECT_EQ(catalog.tables(), QStringList({QStringLiteral("exmDSnhom"), QStringLiteral("mDSLophoc"),
                                             QStringLiteral("exmDangKyThi"), QStringLiteral("exmDiem")}));
    // Names are matched without regard to case and with surrounding spaces trimmed; SQLite's own
    // sqlite_master is not reported as a table.
    EXPECT_TRUE(catalog.hasTable(QStringLiteral(" EXMDANGKYTHI ")));
    EXPECT_FALSE(catalog.hasTable(QStringLiteral("exmPhach")));
    EXPECT_FALSE(catalog.hasTable(QStringLiteral("sqlite_master")));
    EXPECT_TRUE(catalog.hasColumn(QStringLiteral("exmdangkythi"), QStringLiteral(" hoten ")));
    EXPECT_FALSE(catalog.hasColumn(QStringLiteral("exmDangKyThi"), QStringLiteral("Nosuch")));
    EXPECT_FALSE(catalog.hasColumn(QStringLiteral("Nosuch"), QStringLiteral("Hoten")));
    // table() reports an unknown name as an error; hasTable only returns false.
    expectError(ErrorCode::NoSuchTable, [&] { catalog.table(QStringLiteral("Nosuch")); });

    const TableDef marks = catalog.table(QStringLiteral("exmDiem"));
    EXPECT_EQ(marks.primaryKey, QStringList({QStringLiteral("MaHocSinh"), QStringLiteral("MaMon")}));
    const TableDef candidates = catalog.table(QStringLiteral("exmDangKyThi"));
    ASSERT_EQ(candidates.foreignKeys.size(), 2);
    EXPECT_EQ(candidates.foreignKeys[0].columns, QStringList({QStringLiteral("MaNhom")}));
    EXPECT_EQ(candidates.foreignKeys[0].referencedTable, QStringLiteral("exmDSnhom"));
    EXPECT_EQ(candidates.foreignKeys[0].referencedColumns, QStringList({QStringLiteral("MaNhom")}));
    // The key was built by fk() without cascade options, yet it reads back with both cascades on,
    // so Catalog writes cascading keys.
    EXPECT_TRUE(candidates.foreignKeys[0].cascadeUpdate);
    EXPECT_TRUE(candidates.foreignKeys[0].cascadeDelete);
    EXPECT_EQ(candidates.foreignKeys[1].columns, QStringList({QStringLiteral("Tenlop")}));

    // cascading update and delete
    c.execute(QStringLiteral("UPDATE exmDangKyThi SET MaHocSinh = 'HS01X' WHERE MaHocSinh = 'HS01'"));
    // Renaming HS01 carries its two marks along with it through the update cascade.
    EXPECT_EQ(count("SELECT count(*) FROM exmDiem WHERE MaHocSinh = 'HS01X'"), 2);
    c.execute(QStringLiteral("DELETE FROM exmDSnhom WHERE MaNhom = '01'"));
    // Deleting group '01' removes HS01X and HS03, leaving only HS02. That in turn removes HS01X's
    // two marks and leaves HS02's one mark.
    EXPECT_EQ(count("SELECT count(*) FROM exmDangKyThi"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM exmDiem"), 1);

    // adding a column: existing rows take its default
    ColumnDef room = col("PhongThi", ColumnKind::Integer);
    room.defaultValue = 0;
    // The table name is given in lower case and still resolves. The new column goes last, and rows
    // that already exist read its default of 0.
    catalog.addColumn(QStringLiteral("exmdangkythi"), room);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT PhongThi FROM exmDangKyThi")), QVariant(qint64(0)));
    EXPECT_EQ(catalog.table(QStringLiteral("exmDangKyThi")).columns.last().name, QStringLiteral("PhongThi"));
    // Adding the same column twice is a command error. An autoIncrement column can never be added
    // to a table that exists, which is the NotAllowed case.
    expectError(ErrorCode::CommandError, [&] { catalog.addColumn(QStringLiteral("exmDangKyThi"), room); });
    expectError(ErrorCode::NoSuchTable, [&] { catalog.addColumn(QStringLiteral("Nosuch"), room); });
    ColumnDef counter = col("N", ColumnKind::Integer);
    counter.autoIncrement = true;
    expectError(ErrorCode::NotAllowed, [&] { catalog.addColumn(QStringLiteral("exmDangKyThi"), counter); });

    // An embedded double quote is doubled and the whole name wrapped in double quotes.
    EXPECT_EQ(Catalog::quoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
}

TEST_F(CatalogTest, DropTablesThatNothingRefersTo)
{
    makeExamTables();
    Catalog catalog(c);
    expectError(ErrorCode::IntegrityViolation, [&] { catalog.dropTable(QStringLiteral("exmDangKyThi")); });
    EXPECT_EQ(count("SELECT count(*) FROM exmDiem"), 3);   // nothing cascaded
    // Once the referring table is dropped first, the same drop of candidates succeeds; a second
    // drop of marks reports NoSuchTable.
    catalog.dropTable(QStringLiteral("EXMDIEM"));
    catalog.dropTable(QStringLiteral("exmDangKyThi"));
    expectError(ErrorCode::NoSuchTable, [&] { catalog.dropTable(QStringLiteral("exmDiem")); });
    EXPECT_EQ(catalog.tables(), QStringList({QStringLiteral("exmDSnhom"), QStringLiteral("mDSLophoc")}));
}

TEST_F(CatalogTest, DropPlainColumnsInPlace)
{
    makeExamTables();
    Catalog catalog(c);
    // Ghichu belongs to no key or index. The checks below show the table keeps its rows, its index
    // on Hoten, its place in tables() and both foreign keys.
    catalog.dropColumns(QStringLiteral("exmDangKyThi"), {QStringLiteral("ghichu")});
    EXPECT_FALSE(catalog.hasColumn(QStringLiteral("exmDangKyThi"), QStringLiteral("Ghichu")));
    EXPECT_EQ(count("SELECT count(*) FROM exmDangKyThi"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name = 'idxHoten'"), 1);
    // the table kept its place
    EXPECT_EQ(catalog.tables().at(2), QStringLiteral("exmDangKyThi"));
    EXPECT_EQ(catalog.table(QStringLiteral("exmDangKyThi")).foreignKeys.size(), 2);
}

TEST_F(CatalogTest, DropAColumnOfAForeignKeyKeepsRowsAndOtherKeys)
{
    makeExamTables();
    Catalog catalog(c);
    // Tenlop is part of the key into classes, so that key is removed along with the column, while
    // the key into groups stays.
    catalog.dropColumns(QStringLiteral("exmDangKyThi"), {QStringLiteral("Tenlop"), QStringLiteral("Ghichu")});

    const TableDef after = catalog.table(QStringLiteral("exmDangKyThi"));
    EXPECT_EQ(after.columns.size(), 3);
    EXPECT_EQ(after.primaryKey, QStringList({QStringLiteral("MaHocSinh")}));
    ASSERT_EQ(after.foreignKeys.size(), 1);
    EXPECT_EQ(after.foreignKeys[0].referencedTable, QStringLiteral("exmDSnhom"));
    // Every row keeps its surviving values, including the non-ASCII names.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT group_concat(MaHocSinh || ':' || Hoten, ',') FROM "
                                      "(SELECT * FROM exmDangKyThi ORDER BY MaHocSinh)")),
              QVariant(u8("HS01:Nguyễn Văn An,HS02:Trần Thị Bình,HS03:Lê Cường")));
    // the rows that refer to the rebuilt table are still there, and keys are on again
    EXPECT_EQ(count("SELECT count(*) FROM exmDiem"), 3);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name = 'idxHoten'"), 1);
    EXPECT_EQ(count("SELECT count(*) FROM sqlite_master WHERE name = 'idxTenlop'"), 0);   // its index went too
    EXPECT_FALSE(c.inTransaction());
    // both the kept key and the key into the rebuilt table still act
    expectError(ErrorCode::IntegrityViolation, [&] {
        // Only MaHocSinh, MaNhom and Hoten remain, so three values fill a row; group '99' does not
        // exist and the kept key refuses it.
        c.execute(QStringLiteral("INSERT INTO exmDangKyThi VALUES ('HS09', '99', 'x')"));
    });
    // Deleting HS01 still cascades to its two marks, so the key from marks into the rebuilt table
    // survived.
    c.execute(QStringLiteral("DELETE FROM exmDangKyThi WHERE MaHocSinh = 'HS01'"));
    EXPECT_EQ(count("SELECT count(*) FROM exmDiem"), 1);
    // Renaming group '02' carries HS02 to '03', so the update cascade of the kept key still works
    // too.
    c.execute(QStringLiteral("UPDATE exmDSnhom SET MaNhom = '03' WHERE MaNhom = '02'"));
    EXPECT_EQ(count("SELECT count(*) FROM exmDangKyThi WHERE MaNhom = '03'"), 1);
}

TEST_F(CatalogTest, DropColumnsRefusals)
{
    makeExamTables();
    Catalog catalog(c);
    expectError(ErrorCode::NotAllowed,
                [&] { catalog.dropColumns(QStringLiteral("exmDangKyThi"), {QStringLiteral("MaHocSinh")}); });
    expectError(ErrorCode::NotAllowed,
                [&] { catalog.dropColumns(QStringLiteral("exmDSnhom"), {QStringLiteral("TenNhom"),
                                                                        QStringLiteral("MaNhom")}); });
    c.executeScript(QStringLiteral("CREATE TABLE codes (id INTEGER PRIMARY KEY, code TEXT UNIQUE, note TEXT);"
                                   "CREATE TABLE uses (code TEXT REFERENCES codes (code));"));
    // The column uses.code refers to codes.code, so dropping code is an integrity error rather
    // than NotAllowed.
    expectError(ErrorCode::IntegrityViolation,
                [&] { catalog.dropColumns(QStringLiteral("codes"), {QStringLiteral("code")}); });
    expectError(ErrorCode::NotAllowed,
                [&] { catalog.dropColumns(QStringLiteral("codes"), {QStringLiteral("note"), QStringLiteral("code"),
                                                                    QStringLiteral("id")}); });
    expectError(ErrorCode::ItemNotFound,
                [&] { catalog.dropColumns(QStringLiteral("exmDangKyThi"), {QStringLiteral("Nosuch")}); });
    expectError(ErrorCode::NoSuchTable,
                [&] { catalog.dropColumns(QStringLiteral("Nosuch"), {QStringLiteral("a")}); });
    {
        // The drop is refused while a transaction is open. The Transaction object ends when its
        // scope closes, before the counts below are taken.
        db::Transaction t(c);
        expectError(ErrorCode::NotAllowed,
                    [&] { catalog.dropColumns(QStringLiteral("exmDangKyThi"), {QStringLiteral("Tenlop")}); });
    }
    EXPECT_EQ(catalog.table(QStringLiteral("exmDangKyThi")).columns.size(), 5);
    EXPECT_EQ(count("SELECT count(*) FROM exmDangKyThi"), 3);
}

TEST_F(CatalogTest, AddForeignKeyChecksTheRows)
{
    makeExamTables();
    Catalog catalog(c);
    TableDef bags;
    bags.name = QStringLiteral("exmTuibaithi");
    ColumnDef id = col("ID", ColumnKind::Integer);
    id.autoIncrement = true;
    bags.columns << id << col("MaNhom", ColumnKind::Text, 2) << col("Tuibaithi", ColumnKind::Text, 10);
    // ID is the only autoIncrement column. Row T3 takes number 3 and is then deleted, so the
    // highest number given out is 3 while only 2 rows remain.
    catalog.createTable(bags);
    c.executeScript(QStringLiteral("INSERT INTO exmTuibaithi (MaNhom, Tuibaithi) VALUES ('01', 'T1'), ('02', 'T2'),"
                                   " ('01', 'T3');"
                                   "DELETE FROM exmTuibaithi WHERE Tuibaithi = 'T3';"));

    catalog.addForeignKey(QStringLiteral("exmtuibaithi"), fk("manhom", "EXMDSNHOM", "manhom"));
    const TableDef after = catalog.table(QStringLiteral("exmTuibaithi"));
    ASSERT_EQ(after.foreignKeys.size(), 1);
    EXPECT_EQ(after.foreignKeys[0].columns, QStringList({QStringLiteral("MaNhom")}));
    EXPECT_EQ(after.foreignKeys[0].referencedTable, QStringLiteral("exmDSnhom"));
    EXPECT_TRUE(after.columns[0].autoIncrement);
    EXPECT_EQ(count("SELECT count(*) FROM exmTuibaithi"), 2);
    // the counter goes on after the highest number it ever gave
    c.execute(QStringLiteral("INSERT INTO exmTuibaithi (MaNhom, Tuibaithi) VALUES ('02', 'T4')"));
    // The counter survives adding the key: the next row gets 4, one past the deleted T3, not 3.
    EXPECT_EQ(c.lastInsertRowId(), 4);
    expectError(ErrorCode::IntegrityViolation, [&] {
        c.execute(QStringLiteral("INSERT INTO exmTuibaithi (MaNhom, Tuibaithi) VALUES ('77', 'T5')"));
    });

    // a key that the rows break is refused, and the table stays as it was
    c.execute(QStringLiteral("ALTER TABLE exmTuibaithi ADD COLUMN Tenlop TEXT"));
    // Every row now holds Tenlop '12Z', which is not a class, so the new key would be broken by
    // the rows themselves.
    c.execute(QStringLiteral("UPDATE exmTuibaithi SET Tenlop = '12Z'"));
    expectError(ErrorCode::IntegrityViolation,
                [&] { catalog.addForeignKey(QStringLiteral("exmTuibaithi"), fk("Tenlop", "mDSLophoc", "Tenlop")); });
    // After the refusal the table keeps its one key and all three rows, foreign keys are back on
    // and no transaction is open.
    EXPECT_EQ(catalog.table(QStringLiteral("exmTuibaithi")).foreignKeys.size(), 1);
    EXPECT_EQ(count("SELECT count(*) FROM exmTuibaithi"), 3);
    EXPECT_EQ(count("PRAGMA foreign_keys"), 1);
    EXPECT_FALSE(c.inTransaction());
    // A missing referenced table is NoSuchTable, while a missing column in the table being changed
    // is ItemNotFound.
    expectError(ErrorCode::NoSuchTable,
                [&] { catalog.addForeignKey(QStringLiteral("exmTuibaithi"), fk("Tenlop", "Nosuch", "Tenlop")); });
    expectError(ErrorCode::ItemNotFound,
                [&] { catalog.addForeignKey(QStringLiteral("exmTuibaithi"), fk("Nosuch", "mDSLophoc", "Tenlop")); });
}
