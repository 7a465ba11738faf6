/*
 * Drives db::Recordset over a database file created fresh for each test. The fixture builds four
 * tables: two joined by a cascading foreign key, one keyed table of names and one table with no
 * key. It fills them with six candidate rows. Tests open recordsets on SQL, move the cursor, read
 * fields, and edit under two lock types. With the default lock a row is written on update() or
 * when the cursor leaves it; with BatchOptimistic, edits stay in memory until updateBatch() writes
 * them together or cancelBatch() drops them. Helpers read single values, collect a column by
 * walking the recordset, and dump the candidates' table for before-and-after checks.
 */
#include "DbTestSupport.h"

#include "platform/db/Recordset.h"

using namespace dbtest;
using db::Connection;
using db::EditMode;
using db::LockType;
using db::Recordset;
namespace ErrorCode = db::ErrorCode;

namespace {

class RecordsetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Create makes a new file inside the temporary directory, so every test starts from the
        // same rows. dir is declared before c, so the connection is destroyed before the
        // directory.
        c = Connection::open(dir.file(QStringLiteral("Truong2004.brx")), Connection::OpenMode::Create);
        // The foreign key on exmDangKyThi.MaNhom is what later makes MaNhom = '99' fail with
        // IntegrityViolation. HS05 has a null PhongThi and HS03 a null MarkTotal and Ngaysinh.
        // notes gets only txt, so n and flag take their defaults.
        c.executeScript(QString::fromUtf8(
            "CREATE TABLE exmDSnhom (MaNhom TEXT(2) PRIMARY KEY, TenNhom TEXT(30), SLPhongthi INTEGER);"
            "CREATE TABLE exmDangKyThi (MaHocSinh TEXT PRIMARY KEY, "
            "  MaNhom TEXT REFERENCES exmDSnhom (MaNhom) ON UPDATE CASCADE ON DELETE CASCADE,"
            "  Hoten TEXT, SBD TEXT, SBDIndex INTEGER, PhongThi INTEGER, Gioitinh BOOLEAN, MarkTotal REAL,"
            "  Ngaysinh DATE);"
            "CREATE TABLE mDSHocsinh (Mahocsinh TEXT PRIMARY KEY, Hoten TEXT, Tenlop TEXT);"
            "CREATE TABLE notes (txt TEXT, n INTEGER DEFAULT 5, flag BOOLEAN DEFAULT 0);"
            "INSERT INTO exmDSnhom VALUES ('01', 'Khối 10', 2), ('02', 'Khối 11', 1);"
            "INSERT INTO exmDangKyThi VALUES"
            "  ('HS01', '01', 'Nguyễn Văn An', NULL, NULL, 1, -1, 7.5, '2008-01-02'),"
            "  ('HS02', '01', 'Trần Thị Bình', NULL, NULL, 1, 0, 8.25, '2008-03-04'),"
            "  ('HS03', '02', 'Lê Văn Cường', NULL, NULL, 1, -1, NULL, NULL),"
            "  ('HS04', '01', 'Phạm Thị Dung', NULL, NULL, 2, 0, 6, '2007-12-31'),"
            "  ('HS05', '02', 'Trần Văn Đức', NULL, NULL, NULL, 1, 9.5, '2008-07-08'),"
            "  ('HS06', '01', 'Đỗ Thị Hà', NULL, NULL, 2, 0, 5.5, '2008-02-29');"
            "INSERT INTO mDSHocsinh VALUES ('HS01', 'Nguyễn Văn An', '10A'), ('HS02', 'Trần Thị Bình', '10A'),"
            "  ('HS03', 'Lê Văn Cường', '11B'), ('HS04', 'Phạm Thị Dung', '10B'), ('HS05', 'Trần Văn Đức', '11B'),"
            "  ('HS06', 'Đỗ Thị Hà', '10B');"
            "INSERT INTO notes (txt) VALUES ('a'), ('b'), ('c');"));
    }

    // Queries the connection directly, bypassing any recordset, to see what has actually reached
    // the table.
    QVariant scalar(const char* sql, const db::Params& params = {})
    {
        return c.scalar(QString::fromUtf8(sql), params);
    }

    // Walks from the first row to EOF and returns the field as text. It leaves the cursor at EOF,
    // so callers must not rely on the position afterwards; an empty set returns an empty list
    // without moving.
    QStringList column(Recordset& rs, const char* field)
    {
        QStringList values;
        if (rs.recordCount() == 0)
            return values;
        rs.moveFirst();
        while (!rs.eof()) {
            values << rs.value(QString::fromUtf8(field)).toString();
            rs.moveNext();
        }
        return values;
    }

    // Every row of the candidates' table, for "nothing changed" checks.
    QString dump()
    {
        // Rows are ordered by key, a null SBD shows as '-' and a null Hoten as empty, so equal
        // strings mean that the keys, groups, SBD values and names are unchanged.
        return c.scalar(QStringLiteral("SELECT group_concat(r, '|') FROM (SELECT MaHocSinh || ',' || MaNhom || ','"
                                       " || ifnull(SBD, '-') || ',' || ifnull(Hoten, '') AS r FROM exmDangKyThi"
                                       " ORDER BY 1)"))
            .toString();
    }

    testsupport::TempDir dir;
    Connection c;
};

// Ordered by key, so positions 1 to 6 hold HS01 to HS06 in every test that opens it.
const QString All = QStringLiteral("SELECT * FROM exmDangKyThi ORDER BY MaHocSinh");

} // namespace

TEST_F(RecordsetTest, NavigatesLikeAdo)
{
    Recordset rs;
    // A default-constructed recordset stays closed until open().
    EXPECT_FALSE(rs.isOpen());
    rs.open(c, All);
    ASSERT_TRUE(rs.isOpen());
    EXPECT_EQ(rs.recordCount(), 6);
    EXPECT_FALSE(rs.bof());
    EXPECT_FALSE(rs.eof());
    // Opening places the cursor on the first row, whose 1-based position is 1.
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS01")));

    int walked = 0;
    while (!rs.eof()) {
        ++walked;
        EXPECT_EQ(rs.absolutePosition(), walked);
        rs.moveNext();
    }
    EXPECT_EQ(walked, 6);
    // Past the last row the position reads as the PositionEOF marker, and both moving further and
    // reading any field throw NoCurrentRecord.
    EXPECT_EQ(rs.absolutePosition(), Recordset::PositionEOF);
    expectError(ErrorCode::NoCurrentRecord, [&] { rs.moveNext(); });
    expectError(ErrorCode::NoCurrentRecord, [&] { rs.value(0); });
    expectError(ErrorCode::NoCurrentRecord, [&] { rs.value(QStringLiteral("Hoten")); });

    // From EOF, movePrevious returns to the last row.
    rs.movePrevious();
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS06")));
    rs.moveFirst();
    // Before the first row the cursor is at BOF, not EOF, and a second movePrevious throws.
    rs.movePrevious();
    EXPECT_TRUE(rs.bof());
    EXPECT_FALSE(rs.eof());
    EXPECT_EQ(rs.absolutePosition(), Recordset::PositionBOF);
    expectError(ErrorCode::NoCurrentRecord, [&] { rs.movePrevious(); });
    rs.moveNext();
    EXPECT_EQ(rs.absolutePosition(), 1);
    // move is relative to the current row: from 1, +3 lands on HS04, -2 then lands on position 2,
    // and +10 overshoots to EOF without throwing.
    rs.move(3);
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS04")));
    rs.move(-2);
    EXPECT_EQ(rs.absolutePosition(), 2);
    rs.move(10);
    EXPECT_TRUE(rs.eof());
    rs.moveLast();
    EXPECT_EQ(rs.absolutePosition(), 6);
    // setAbsolutePosition is 1-based and accepts only 1 to recordCount, so here 0 and 7 are
    // refused.
    rs.setAbsolutePosition(3);
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS03")));
    expectError(ErrorCode::InvalidArgument, [&] { rs.setAbsolutePosition(0); });
    expectError(ErrorCode::InvalidArgument, [&] { rs.setAbsolutePosition(7); });

    Recordset empty;
    // The parameter binds to ?; no row has group 99, so the set is empty.
    empty.open(c, QStringLiteral("SELECT * FROM exmDangKyThi WHERE MaNhom = ?"), {QStringLiteral("99")});
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.eof());
    EXPECT_EQ(empty.recordCount(), 0);
    // On an empty set, moveFirst and moveLast do not throw and leave both BOF and EOF set.
    empty.moveFirst();
    empty.moveLast();
    EXPECT_TRUE(empty.bof() && empty.eof());
    expectError(ErrorCode::NoCurrentRecord, [&] { empty.value(0); });
}

TEST_F(RecordsetTest, FieldsByNameAndTheirValues)
{
    Recordset rs;
    rs.open(c, QStringLiteral("SELECT * FROM exmDangKyThi WHERE MaHocSinh = ?"), {QStringLiteral("HS05")});
    // SELECT * yields the nine columns in table order, so Hoten is index 2.
    EXPECT_EQ(rs.fieldCount(), 9);
    EXPECT_EQ(rs.fieldName(2), QStringLiteral("Hoten"));
    // Field lookup ignores case and accepts a table-qualified name. A miss returns -1 from
    // fieldIndex but throws ItemNotFound from value and fieldName.
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("HOTEN")), 2);
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("exmDangKyThi.MaNhom")), 1);
    EXPECT_EQ(rs.fieldIndex(QStringLiteral("Nosuch")), -1);
    expectError(ErrorCode::ItemNotFound, [&] { rs.value(QStringLiteral("Nosuch")); });
    expectError(ErrorCode::ItemNotFound, [&] { rs.value(42); });
    expectError(ErrorCode::ItemNotFound, [&] { rs.fieldName(9); });

    EXPECT_EQ(rs.value(QStringLiteral("Hoten")), QVariant(u8("Trần Văn Đức")));
    EXPECT_EQ(rs.value(QStringLiteral("MarkTotal")), QVariant(9.5));
    EXPECT_EQ(rs.value(QStringLiteral("Gioitinh")), QVariant(qint64(-1)));   // stored 1, read as true (-1)
    EXPECT_TRUE(rs.isNull(QStringLiteral("PhongThi")));
    EXPECT_TRUE(rs.isNull(QStringLiteral("sbd")));
    EXPECT_FALSE(rs.isNull(QStringLiteral("Ngaysinh")));

    rs.open(c, QStringLiteral("SELECT PhongThi, MarkTotal FROM exmDangKyThi WHERE MaHocSinh = 'HS04'"));
    // INTEGER columns come back as qint64.
    EXPECT_EQ(rs.value(0).typeId(), QMetaType::LongLong);
    EXPECT_EQ(rs.value(1), QVariant(6.0));   // a REAL column keeps its decimals type

    // a bare table name opens the table
    rs.open(c, QStringLiteral("exmDSnhom"));
    EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(RecordsetTest, OpenFailuresLeaveItClosed)
{
    Recordset rs;
    // A syntax error throws CommandError and an unknown table throws NoSuchTable; the recordset
    // stays closed after each.
    expectError(ErrorCode::CommandError, [&] { rs.open(c, QStringLiteral("SELEC * FROM exmDSnhom")); });
    EXPECT_FALSE(rs.isOpen());
    expectError(ErrorCode::NoSuchTable, [&] { rs.open(c, QStringLiteral("SELECT * FROM nosuch")); });
    EXPECT_FALSE(rs.isOpen());
    // an action statement is refused before it runs
    expectError(ErrorCode::CommandError, [&] { rs.open(c, QStringLiteral("DELETE FROM notes")); });
    // A count still at three shows the DELETE never ran.
    EXPECT_EQ(scalar("SELECT count(*) FROM notes").toLongLong(), 3);
    // Every cursor operation on a closed recordset throws ObjectClosed, while hasPendingChanges
    // simply reports false.
    expectError(ErrorCode::ObjectClosed, [&] { rs.moveFirst(); });
    expectError(ErrorCode::ObjectClosed, [&] { rs.recordCount(); });
    expectError(ErrorCode::ObjectClosed, [&] { rs.clone(); });
    EXPECT_FALSE(rs.hasPendingChanges());
    rs.open(c, All);
    rs.close();
    EXPECT_FALSE(rs.isOpen());
}

TEST_F(RecordsetTest, OptimisticWritesEachRowAtOnce)
{
    Recordset rs;
    rs.open(c, QStringLiteral("SELECT MaHocSinh, Hoten, SBD, Gioitinh FROM exmDangKyThi ORDER BY MaHocSinh"));
    // setValue starts an edit in InProgress mode, but nothing reaches the table until update().
    EXPECT_EQ(rs.editMode(), EditMode::None);
    rs.setValue(QStringLiteral("SBD"), QStringLiteral("A001"));
    EXPECT_EQ(rs.editMode(), EditMode::InProgress);
    EXPECT_EQ(scalar("SELECT SBD FROM exmDangKyThi WHERE MaHocSinh = 'HS01'"), QVariant());
    rs.update();
    EXPECT_EQ(rs.editMode(), EditMode::None);
    EXPECT_EQ(scalar("SELECT SBD FROM exmDangKyThi WHERE MaHocSinh = 'HS01'"), QVariant(QStringLiteral("A001")));

    // leaving the row writes it
    rs.moveNext();
    rs.setValue(QStringLiteral("Gioitinh"), true);
    // Reading the edited field shows the pending value, with true stored as -1.
    EXPECT_EQ(rs.value(QStringLiteral("Gioitinh")), QVariant(qint64(-1)));
    rs.moveNext();
    // moveNext wrote the HS02 edit as the cursor left the row.
    EXPECT_EQ(scalar("SELECT Gioitinh FROM exmDangKyThi WHERE MaHocSinh = 'HS02'").toLongLong(), -1);

    // cancelled edits are not written
    rs.setValue(QStringLiteral("Hoten"), QStringLiteral("changed"));
    // cancelUpdate puts back the values the row had before the edit.
    rs.cancelUpdate();
    EXPECT_EQ(rs.value(QStringLiteral("Hoten")), QVariant(u8("Lê Văn Cường")));
    EXPECT_EQ(rs.editMode(), EditMode::None);

    // a changed key: the row is found by its old key
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS03X"));
    // update finds the row by the key it was read with, HS03, and writes HS03X over it; the next
    // edit then finds the row by its new key.
    rs.update();
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi WHERE MaHocSinh = 'HS03X'").toLongLong(), 1);
    rs.setValue(QStringLiteral("Hoten"), QStringLiteral("Lê Văn Cường"));
    rs.update();
    EXPECT_EQ(scalar("SELECT Hoten FROM exmDangKyThi WHERE MaHocSinh = 'HS03X'"), QVariant(QStringLiteral("Lê Văn Cường")));

    // a refused write keeps the edit
    Recordset groups;
    groups.open(c, QStringLiteral("SELECT * FROM exmDangKyThi WHERE MaHocSinh = 'HS04'"));
    groups.setValue(QStringLiteral("MaNhom"), QStringLiteral("99"));
    // The group table has no group 99, so the write fails, and the edit stays InProgress for the
    // caller to correct or cancel.
    expectError(ErrorCode::IntegrityViolation, [&] { groups.update(); });
    EXPECT_EQ(groups.editMode(), EditMode::InProgress);
    groups.cancelUpdate();
    EXPECT_EQ(groups.value(QStringLiteral("MaNhom")), QVariant(QStringLiteral("01")));

    // the row went away behind the recordset's back
    c.execute(QStringLiteral("DELETE FROM exmDangKyThi WHERE MaHocSinh = 'HS04'"));
    groups.setValue(QStringLiteral("Hoten"), QStringLiteral("x"));
    // The row was deleted directly on the connection, so both update and deleteCurrent find no row
    // for its key and throw RowNotFound.
    expectError(ErrorCode::RowNotFound, [&] { groups.update(); });
    groups.cancelUpdate();
    expectError(ErrorCode::RowNotFound, [&] { groups.deleteCurrent(); });
}

TEST_F(RecordsetTest, OptimisticAddAndDelete)
{
    Recordset rs;
    rs.open(c, QStringLiteral("SELECT * FROM exmDangKyThi WHERE MaNhom = '02' ORDER BY MaHocSinh"));
    ASSERT_EQ(rs.recordCount(), 2);
    // addNew appends a blank row at the end and moves onto it, so the count and the position grow
    // at once, before update writes anything.
    rs.addNew();
    EXPECT_EQ(rs.editMode(), EditMode::Add);
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.absolutePosition(), 3);
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS07"));
    rs.setValue(QStringLiteral("MaNhom"), QStringLiteral("02"));
    rs.setValue(QStringLiteral("Hoten"), u8("Vũ Thị Giang"));
    rs.update();
    EXPECT_EQ(rs.editMode(), EditMode::None);
    EXPECT_EQ(scalar("SELECT Hoten FROM exmDangKyThi WHERE MaHocSinh = 'HS07'"), QVariant(u8("Vũ Thị Giang")));
    // After update the cursor stays on the new row.
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS07")));

    // a cancelled addition disappears and the cursor returns
    rs.moveFirst();
    rs.addNew();
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS08"));
    // Cancelling the addition drops the blank row and returns to the row that was current before
    // addNew, HS03.
    rs.cancelUpdate();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS03")));
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi WHERE MaHocSinh = 'HS08'").toLongLong(), 0);

    // delete, then move on: the next row
    rs.deleteCurrent();
    // After deleteCurrent there is no current record until the cursor moves; with this lock the
    // row is already gone from the table.
    expectError(ErrorCode::NoCurrentRecord, [&] { rs.value(0); });
    EXPECT_EQ(rs.recordCount(), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi WHERE MaHocSinh = 'HS03'").toLongLong(), 0);
    // moveNext from the deleted row lands on the row after it, which is now position 1 of 2.
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS05")));
    EXPECT_EQ(rs.absolutePosition(), 1);

    // "do until EOF: delete: move next" removes all
    rs.moveFirst();
    // Each delete-then-moveNext pair consumes one row, and the moveNext after the last delete
    // reaches EOF.
    while (!rs.eof()) {
        rs.deleteCurrent();
        rs.moveNext();
    }
    EXPECT_EQ(rs.recordCount(), 0);
    EXPECT_TRUE(rs.bof() && rs.eof());
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi WHERE MaNhom = '02'").toLongLong(), 0);
}

TEST_F(RecordsetTest, TablesWithoutKeyAreWrittenByRowid)
{
    Recordset rs;
    // notes has no primary key; the ordering puts 'b' second, so one moveNext reaches it.
    rs.open(c, QStringLiteral("SELECT txt, flag FROM notes ORDER BY txt"));
    EXPECT_EQ(rs.fieldCount(), 2);   // the rowid stays hidden
    rs.moveNext();
    rs.setValue(QStringLiteral("txt"), QStringLiteral("B"));
    // Only the edited row changes, as the rowid order of the other values shows.
    rs.update();
    EXPECT_EQ(scalar("SELECT group_concat(txt, ',') FROM (SELECT txt FROM notes ORDER BY rowid)"),
              QVariant(QStringLiteral("a,B,c")));
    rs.addNew();
    rs.setValue(QStringLiteral("txt"), QStringLiteral("d"));
    rs.update();
    // the defaults of the new row are read back
    Recordset all;
    all.open(c, QStringLiteral("SELECT * FROM notes WHERE txt = 'd'"));
    EXPECT_EQ(all.value(QStringLiteral("n")), QVariant(qint64(5)));
    // The cursor is still on the added row 'd', so this removes it and leaves three rows.
    rs.deleteCurrent();
    EXPECT_EQ(scalar("SELECT count(*) FROM notes").toLongLong(), 3);
    rs.moveFirst();
    // Position 1 in txt order is 'a'; after it is deleted, 'B' and 'c' remain.
    rs.deleteCurrent();
    EXPECT_EQ(scalar("SELECT group_concat(txt, ',') FROM notes"), QVariant(QStringLiteral("B,c")));
}

TEST_F(RecordsetTest, ReadOnlyAndAggregateRecordsetsRefuseWrites)
{
    Recordset rs;
    // Under ReadOnly, every write is refused at once with NotAllowed.
    rs.open(c, All, {}, LockType::ReadOnly);
    expectError(ErrorCode::NotAllowed, [&] { rs.setValue(QStringLiteral("Hoten"), QStringLiteral("x")); });
    expectError(ErrorCode::NotAllowed, [&] { rs.addNew(); });
    expectError(ErrorCode::NotAllowed, [&] { rs.deleteCurrent(); });

    // A GROUP BY row has no key to write back to. Group 01 counts four rows. setValue is accepted
    // in memory, but update refuses with NotAllowed, and cancelUpdate leaves the table untouched.
    rs.open(c, QStringLiteral("SELECT MaNhom, count(*) AS n FROM exmDangKyThi GROUP BY MaNhom ORDER BY MaNhom"));
    EXPECT_EQ(rs.value(QStringLiteral("n")), QVariant(qint64(4)));
    rs.setValue(QStringLiteral("MaNhom"), QStringLiteral("09"));
    expectError(ErrorCode::NotAllowed, [&] { rs.update(); });
    rs.cancelUpdate();
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi WHERE MaNhom = '09'").toLongLong(), 0);
    // in a batch the rows can be edited in memory all the same
    rs.open(c, QStringLiteral("SELECT DISTINCT MaNhom FROM exmDangKyThi ORDER BY MaNhom"), {},
            LockType::BatchOptimistic);
    // Deleting a DISTINCT row in a batch hides it from the count at once. The refusal comes only
    // at updateBatch, and cancelBatch brings the row back.
    rs.deleteCurrent();
    rs.moveNext();
    EXPECT_EQ(rs.recordCount(), 1);
    expectError(ErrorCode::NotAllowed, [&] { rs.updateBatch(); });
    rs.cancelBatch();
    EXPECT_EQ(rs.recordCount(), 2);
}

TEST_F(RecordsetTest, BatchWritesEverythingInOneTransaction)
{
    Recordset rs;
    rs.open(c, All, {}, LockType::BatchOptimistic);
    // In a batch, update() ends a row's edit but writes nothing; before is compared with later
    // dumps to show this.
    const QString before = dump();
    // update two rows
    rs.setValue(QStringLiteral("SBD"), QStringLiteral("A01"));
    rs.moveNext();
    rs.setValue(QStringLiteral("SBD"), QStringLiteral("A02"));
    rs.update();
    // delete one
    rs.moveNext();
    rs.deleteCurrent();
    // In a batch the deleted row stays current, with edit mode Delete, until the cursor moves on.
    EXPECT_EQ(rs.editMode(), EditMode::Delete);
    rs.moveNext();
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS04")));
    // add two
    for (const char* code : {"HS20", "HS21"}) {
        rs.addNew();
        rs.setValue(QStringLiteral("MaHocSinh"), QString::fromUtf8(code));
        rs.setValue(QStringLiteral("MaNhom"), QStringLiteral("02"));
        rs.setValue(QStringLiteral("Hoten"), QString::fromUtf8(code));
    }
    rs.update();
    EXPECT_TRUE(rs.hasPendingChanges());
    EXPECT_EQ(rs.recordCount(), 7);
    EXPECT_EQ(dump(), before);   // nothing written yet

    // One call writes the two SBD updates, the deletion of HS03 and both additions.
    rs.updateBatch();
    EXPECT_FALSE(rs.hasPendingChanges());
    EXPECT_EQ(dump(), QStringLiteral("HS01,01,A01,Nguyễn Văn An|HS02,01,A02,Trần Thị Bình|HS04,01,-,Phạm Thị Dung|"
                                     "HS05,02,-,Trần Văn Đức|HS06,01,-,Đỗ Thị Hà|HS20,02,-,HS20|HS21,02,-,HS21"));
    rs.updateBatch();   // nothing pending: nothing happens
}

TEST_F(RecordsetTest, AFailedBatchWritesNothingAndKeepsItsChanges)
{
    Recordset rs;
    rs.open(c, All, {}, LockType::BatchOptimistic);
    const QString before = dump();
    // find moves to the first matching row, starting from the current one.
    rs.find(QStringLiteral("MaHocSinh = 'HS06'"));
    rs.deleteCurrent();   // written first
    rs.moveFirst();
    rs.setValue(QStringLiteral("SBD"), QStringLiteral("X1"));
    rs.moveNext();
    // Changing HS02's key to HS03 collides with the unchanged HS03 once the rows are written.
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS03"));   // clashes with an existing key
    rs.moveNext();
    rs.addNew();                                                       // written last
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS30"));
    rs.setValue(QStringLiteral("MaNhom"), QStringLiteral("01"));
    rs.update();

    // The clash fails the whole batch. The dump is unchanged, no transaction is left open, and
    // every change stays pending, with the count at six (one deleted, one added).
    expectError(ErrorCode::IntegrityViolation, [&] { rs.updateBatch(); });
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(c.inTransaction());
    EXPECT_TRUE(rs.hasPendingChanges());
    EXPECT_EQ(rs.recordCount(), 6);

    // mend the clash and write again
    rs.moveFirst();
    rs.find(QStringLiteral("MaHocSinh = 'HS03'"));   // the first HS03 is the changed HS02
    EXPECT_EQ(rs.value(QStringLiteral("Hoten")), QVariant(u8("Trần Thị Bình")));
    // Renaming the key to HS02B removes the clash, so the same pending batch is written in full.
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS02B"));
    rs.updateBatch();
    // HS06 is gone, HS01 has X1, and HS02B and HS30 are present, HS30 with a null name.
    EXPECT_EQ(dump(), QStringLiteral("HS01,01,X1,Nguyễn Văn An|HS02B,01,-,Trần Thị Bình|HS03,02,-,Lê Văn Cường|"
                                     "HS04,01,-,Phạm Thị Dung|HS05,02,-,Trần Văn Đức|HS30,01,-,"));
}

TEST_F(RecordsetTest, CancelBatchRestoresTheRows)
{
    Recordset rs;
    rs.open(c, All, {}, LockType::BatchOptimistic);
    rs.setValue(QStringLiteral("Hoten"), QStringLiteral("changed"));
    rs.moveNext();
    rs.deleteCurrent();
    rs.addNew();
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS40"));
    rs.update();
    EXPECT_EQ(rs.recordCount(), 6);
    // cancelBatch discards the changed name on HS01, the deletion of HS02 and the added HS40, so
    // the count is six for a different reason than before.
    rs.cancelBatch();
    EXPECT_FALSE(rs.hasPendingChanges());
    EXPECT_EQ(rs.recordCount(), 6);
    // column() starts from the first row, so this shows that the name on HS01 is back.
    EXPECT_EQ(column(rs, "Hoten").first(), u8("Nguyễn Văn An"));
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS01"), QStringLiteral("HS02"),
                                                    QStringLiteral("HS03"), QStringLiteral("HS04"),
                                                    QStringLiteral("HS05"), QStringLiteral("HS06")}));
}

TEST_F(RecordsetTest, FilterSortAndFind)
{
    Recordset rs;
    rs.open(c, All);
    rs.moveLast();
    // The filter is set while on the last row, and the cursor then sits at position 1 of the
    // filtered rows. HS01 passes through PhongThi = 1, and HS02, HS04 and HS06 through Gioitinh =
    // 0.
    rs.setFilter(QStringLiteral("MaNhom = '01' AND (Gioitinh = False OR PhongThi = 1)"));
    EXPECT_EQ(rs.filter(), QStringLiteral("MaNhom = '01' AND (Gioitinh = False OR PhongThi = 1)"));
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS01"), QStringLiteral("HS02"),
                                                    QStringLiteral("HS04"), QStringLiteral("HS06")}));
    // Only HS05 has a null PhongThi and no row has 0; names and keywords match without regard to
    // case.
    rs.setFilter(QStringLiteral("phongthi = null or phongthi = 0"));
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS05")}));
    // MarkTotal >= 7.5 keeps HS01 (7.5), HS02 (8.25) and HS05 (9.5), and the LIKE pattern keeps
    // only HS02 and HS05.
    rs.setFilter(QStringLiteral("MarkTotal >= 7.5 AND hoten like 'trần*'"));
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS02"), QStringLiteral("HS05")}));
    // HS01 (2008-01-02) and HS04 (2007-12-31) fall before the date; HS03's null date matches no
    // comparison.
    rs.setFilter(QStringLiteral("Ngaysinh < #2008-01-15#"));
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS01"), QStringLiteral("HS04")}));
    // A filter that matches nothing leaves both BOF and EOF set rather than throwing.
    rs.setFilter(QStringLiteral("MaNhom = '77'"));
    EXPECT_TRUE(rs.bof() && rs.eof());
    // Bad filters throw the same codes as in the RecordFilter tests.
    expectError(ErrorCode::ItemNotFound, [&] { rs.setFilter(QStringLiteral("Nosuch = 1")); });
    expectError(ErrorCode::InvalidArgument, [&] { rs.setFilter(QStringLiteral("MaNhom = ")); });
    // An empty string removes the filter.
    rs.setFilter(QString());
    EXPECT_EQ(rs.recordCount(), 6);
    EXPECT_TRUE(rs.filter().isEmpty());

    // sort: stable, several keys, descending
    rs.setSort(QStringLiteral("MaNhom DESC, PhongThi"));
    // Group 02 comes first, and within it PhongThi puts the null of HS05 before the 1 of HS03.
    // Group 01 puts PhongThi 1 (HS01, HS02) before 2 (HS04, HS06), and ties keep their key order.
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS05"), QStringLiteral("HS03"),
                                                    QStringLiteral("HS01"), QStringLiteral("HS02"),
                                                    QStringLiteral("HS04"), QStringLiteral("HS06")}));
    rs.setSort(QStringLiteral("Hoten"));
    EXPECT_EQ(column(rs, "MaHocSinh").first(), QStringLiteral("HS03"));   // "Lê" before "Nguyễn"; "Đỗ" last
    EXPECT_EQ(column(rs, "MaHocSinh").last(), QStringLiteral("HS06"));
    // A filter set under a sort keeps the sort: group 01 by name gives HS01, HS04, HS02, HS06.
    rs.setFilter(QStringLiteral("MaNhom = '01'"));
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS01"), QStringLiteral("HS04"),
                                                    QStringLiteral("HS02"), QStringLiteral("HS06")}));
    rs.setFilter(QString());
    // Clearing both the filter and the sort returns the rows to the query's own order.
    rs.setSort(QString());
    EXPECT_EQ(column(rs, "MaHocSinh").first(), QStringLiteral("HS01"));
    expectError(ErrorCode::ItemNotFound, [&] { rs.setSort(QStringLiteral("Nosuch")); });

    // find: forward from the current row, skip, backward
    rs.moveFirst();
    // find includes the current row, so a repeated call stays on HS02 until a skip of 1 starts the
    // search at the next row.
    EXPECT_TRUE(rs.find(QStringLiteral("Hoten LIKE 'Trần*'")));
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS02")));
    EXPECT_TRUE(rs.find(QStringLiteral("Hoten LIKE 'Trần*'")));   // the current row matches
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS02")));
    EXPECT_TRUE(rs.find(QStringLiteral("Hoten LIKE 'Trần*'"), 1));
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS05")));
    // Searching backwards with a skip of 1 starts from the row before HS05 and stops at HS04, the
    // first group-01 row met.
    EXPECT_TRUE(rs.find(QStringLiteral("MaNhom = '01'"), 1, false));
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS04")));
    // A failed backward search leaves the cursor at BOF, and a failed forward search leaves it at
    // EOF.
    EXPECT_FALSE(rs.find(QStringLiteral("MaNhom = '03'"), 0, false));
    EXPECT_TRUE(rs.bof());
    EXPECT_TRUE(rs.find(QStringLiteral("MarkTotal > 9")));   // from BOF: the first row on
    EXPECT_EQ(rs.value(QStringLiteral("MaHocSinh")), QVariant(QStringLiteral("HS05")));
    EXPECT_FALSE(rs.find(QStringLiteral("MaHocSinh = 'HS99'")));
    EXPECT_TRUE(rs.eof());
}

TEST_F(RecordsetTest, ClonesShareRowsAndKeepTheirOwnPosition)
{
    Recordset rs;
    rs.open(c, All, {}, LockType::BatchOptimistic);
    // The clone shares the original's rows but has its own cursor, so moving the copy leaves rs at
    // position 1.
    Recordset copy = rs.clone();
    EXPECT_EQ(copy.recordCount(), 6);
    copy.moveLast();
    EXPECT_EQ(rs.absolutePosition(), 1);
    EXPECT_EQ(copy.absolutePosition(), 6);

    // An edit through the clone shows from the original because the rows are shared.
    copy.setValue(QStringLiteral("Hoten"), QStringLiteral("edited in the clone"));
    copy.update();
    rs.moveLast();
    EXPECT_EQ(rs.value(QStringLiteral("Hoten")), QVariant(QStringLiteral("edited in the clone")));

    // Each recordset has its own filter: the clone sees two rows while the original still sees
    // six.
    copy.setFilter(QStringLiteral("MaNhom = '02'"));
    EXPECT_EQ(copy.recordCount(), 2);
    EXPECT_EQ(rs.recordCount(), 6);
    copy.moveFirst();
    copy.deleteCurrent();   // seen by the original
    EXPECT_EQ(rs.recordCount(), 5);
    // rs is on the last row; addNew appends HS50 to the shared rows, where the clone's filter
    // hides it.
    rs.addNew();
    rs.setValue(QStringLiteral("MaHocSinh"), QStringLiteral("HS50"));
    rs.update();
    EXPECT_EQ(copy.recordCount(), 1);   // the filter of the clone still applies: HS05 only
    copy.setFilter(QString());
    EXPECT_EQ(copy.recordCount(), 6);

    // both write through the same batch
    rs.setValue(QStringLiteral("MaNhom"), QStringLiteral("01"));
    rs.update();
    // updateBatch on the clone writes the pending changes of both recordsets: the name edit, the
    // deletion of HS03 and HS50, giving 6 - 1 + 1 rows.
    copy.updateBatch();
    EXPECT_FALSE(rs.hasPendingChanges());
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi").toLongLong(), 6);
    EXPECT_EQ(scalar("SELECT Hoten FROM exmDangKyThi WHERE MaHocSinh = 'HS06'"),
              QVariant(QStringLiteral("edited in the clone")));
    EXPECT_EQ(scalar("SELECT MaNhom FROM exmDangKyThi WHERE MaHocSinh = 'HS50'"), QVariant(QStringLiteral("01")));

    // the clone outlives the original's closing
    rs.close();
    EXPECT_TRUE(copy.isOpen());
    EXPECT_EQ(copy.recordCount(), 6);
}

TEST_F(RecordsetTest, RequeryReadsAgainAndKeepsTheFilter)
{
    Recordset rs;
    rs.open(c, All, {}, LockType::BatchOptimistic);
    rs.setFilter(QStringLiteral("MaNhom = '02'"));
    EXPECT_EQ(rs.recordCount(), 2);
    rs.setValue(QStringLiteral("Hoten"), QStringLiteral("pending"));
    c.execute(QStringLiteral("INSERT INTO exmDangKyThi (MaHocSinh, MaNhom) VALUES ('HS60', '02')"));
    // requery runs the query again. It drops the pending Hoten edit, picks up HS60 and keeps the
    // filter, leaving the cursor on the first filtered row, HS03.
    rs.requery();
    EXPECT_EQ(rs.recordCount(), 3);
    EXPECT_EQ(rs.filter(), QStringLiteral("MaNhom = '02'"));
    EXPECT_FALSE(rs.hasPendingChanges());
    EXPECT_EQ(rs.value(QStringLiteral("Hoten")), QVariant(u8("Lê Văn Cường")));
}

TEST_F(RecordsetTest, QueriesOverSeveralTablesWriteEachTableByItsKey)
{
    const QString sql = QStringLiteral(
        "SELECT mDSHocsinh.Hoten, mDSHocsinh.Tenlop, exmDangKyThi.MaHocSinh, exmDangKyThi.SBD, "
        "exmDangKyThi.SBDIndex FROM mDSHocsinh INNER JOIN exmDangKyThi ON mDSHocsinh.Mahocsinh = "
        "exmDangKyThi.MaHocSinh WHERE MaNhom = ? ORDER BY exmDangKyThi.MaHocSinh");
    Recordset rs;
    // exmDangKyThi.MaHocSinh is in the select list, so columns of that table can be written by its
    // key.
    rs.open(c, sql, {QStringLiteral("01")}, LockType::BatchOptimistic);
    int n = 0;
    while (!rs.eof()) {
        ++n;
        rs.setValue(QStringLiteral("SBDIndex"), n);
        // SBD gets A001 to A004 in cursor order, because arg pads n to three digits with zeros.
        rs.setValue(QStringLiteral("SBD"), QStringLiteral("A%1").arg(n, 3, 10, QChar(u'0')));
        rs.moveNext();
    }
    rs.updateBatch();
    EXPECT_EQ(scalar("SELECT group_concat(SBD, ',') FROM (SELECT SBD FROM exmDangKyThi WHERE MaNhom = '01' "
                     "ORDER BY SBDIndex)"),
              QVariant(QStringLiteral("A001,A002,A003,A004")));

    // a column of the other table, whose key the query leaves out, cannot be written
    rs.moveFirst();
    rs.setValue(QStringLiteral("Tenlop"), QStringLiteral("12C"));
    // The refusal comes at updateBatch, not at setValue; cancelBatch then clears the edit so the
    // later checks start clean.
    expectError(ErrorCode::NotAllowed, [&] { rs.updateBatch(); });
    rs.cancelBatch();

    // deletes need the one table to delete from
    Recordset optimistic;
    optimistic.open(c, sql, {QStringLiteral("01")});
    // With two tables in the query the delete target is unclear until setUniqueTable names one;
    // after that, only that table's row is removed.
    expectError(ErrorCode::NotAllowed, [&] { optimistic.deleteCurrent(); });
    optimistic.setUniqueTable(QStringLiteral("exmDangKyThi"));
    optimistic.deleteCurrent();
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi WHERE MaHocSinh = 'HS01'").toLongLong(), 0);
    EXPECT_EQ(scalar("SELECT count(*) FROM mDSHocsinh WHERE Mahocsinh = 'HS01'").toLongLong(), 1);
}

TEST_F(RecordsetTest, DeletingWhileWalkingBackwards)
{
    Recordset rs;
    rs.open(c, All, {}, LockType::BatchOptimistic);
    rs.moveLast();
    // In a batch a deleted row stays current until movePrevious, so walking backwards visits every
    // row once.
    while (!rs.bof()) {
        if (rs.value(QStringLiteral("MaNhom")).toString() == QStringLiteral("01"))
            rs.deleteCurrent();
        rs.movePrevious();
    }
    // Only the two group-02 rows are still visible, even though nothing has been written yet.
    EXPECT_EQ(column(rs, "MaHocSinh"), QStringList({QStringLiteral("HS03"), QStringLiteral("HS05")}));
    rs.updateBatch();
    EXPECT_EQ(scalar("SELECT count(*) FROM exmDangKyThi").toLongLong(), 2);
}
