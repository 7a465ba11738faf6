/*
 * Exercises the recordset helpers against a real database file built afresh for each test in a
 * temporary folder. The fixture wires in a scripted message host with failOnUnexpected, so any
 * message box not announced beforehand through expectPlain or expectMessage fails the test, and
 * messages->last() shows what was actually displayed. The helpers are checked for opening, batch
 * opening, closing with pending edits, emptiness, field checks, filling list controls and quoting.
 * Errors surface both through LastError and through the scripted messages.
 */
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "platform/msgbox/ScriptedMessageHost.h"

#include "support/FailOnUnexpected.h"
#include "support/TempDir.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Expected text for an engine failure; it carries its own markup suffix, which the batch test
// tells apart from the statement-error suffix.
const QString AccessVersionMessage =
    u"Lỗi xảy ra khi lấy dữ liệu.<br>Có thể do tệp dữ liệu chung và dữ liệu năm học không có cùng "
    "một phiên bản của Access.<br>Để an toàn, bạn nên chuyển tất cả các tệp dữ liệu theo format của "
    "Access 2000.<ix><bo Đóng>"_s;

// A school-year database with a few subjects, one of them without a name.
class RecordsetHelpersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears any error left by an earlier test so the LastError checks see only this test's
        // errors.
        ClearLastError();
        connection = db::Connection::open(dir.file(u"Truong2008.brx"_s), db::Connection::OpenMode::Create);
        // Mamon is NOCASE, so a parameter 'va' matches 'VA'; the 'TD' row has a Null Tenmon and
        // STTMon 3, which puts it third in STTMon order.
        connection.executeScript(u"CREATE TABLE mDSMonhoc (Mamon TEXT PRIMARY KEY COLLATE NOCASE,"
                                 " Tenmon TEXT, STTMon INTEGER);"
                                 "INSERT INTO mDSMonhoc VALUES ('TO', 'Toán', 1), ('VA', 'Ngữ văn', 2),"
                                 " ('TD', NULL, 3), ('LI', 'Vật lý', 4);"_s);
    }
    void TearDown() override { connection.close(); }

    // Uses EXPECT rather than ASSERT because the helper returns a value; on failure the test is
    // marked failed and the returned pointer may be null.
    RecordsetPtr open(const QString& sql)
    {
        RecordsetPtr rs;
        EXPECT_TRUE(OpenRecordset(sql, connection, rs));
        return rs;
    }

    // Counts rows in the file through the connection, so it sees only what was written, not what a
    // recordset holds pending.
    int rowCount()
    {
        return connection.scalar(u"SELECT COUNT(*) FROM mDSMonhoc"_s).toInt();
    }

    testsupport::TempDir dir;
    db::Connection connection;
    // failOnUnexpected turns any unannounced message into a test failure.
    ScriptedMessageScope messages{testsupport::failOnUnexpected};
};

// Ordering by STTMon fixes the record order as TO, VA, TD, LI, which the fill tests rely on.
const QString AllSubjects = u"SELECT Mamon, Tenmon FROM mDSMonhoc ORDER BY STTMon"_s;

} // namespace

TEST_F(RecordsetHelpersTest, OpenRecordsetOpensOrReportsAndLeavesNone)
{
    RecordsetPtr rs;
    // Parameters in the list bind to the '?' placeholders in order.
    ASSERT_TRUE(OpenRecordset(u"SELECT * FROM mDSMonhoc WHERE Mamon = ?"_s, connection, rs, {u"va"_s}));
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->recordCount(), 1);
    EXPECT_EQ(rs->value(u"Tenmon"_s).toString(), u"Ngữ văn"_s);

    messages->expectPlain();
    // On failure the helper shows a plain message built from the error's source and leaves the
    // pointer null.
    EXPECT_FALSE(OpenRecordset(u"SELECT * FROM mDSMonthi"_s, connection, rs));
    EXPECT_FALSE(rs);
    EXPECT_EQ(LastError().number, db::ErrorCode::NoSuchTable);
    EXPECT_EQ(messages->last().title, u"Tessarin"_s);
    EXPECT_EQ(messages->last().text, u"Tệp dữ liệu thiếu bảng cần dùng.\n"_s + LastError().source);
    EXPECT_EQ(messages->last().plainIcon, msgbox::PlainIcon::None);

    // Closing a null pointer is a no-op.
    CloseRecordset(rs);   // none: nothing happens
    EXPECT_FALSE(rs);
}

TEST_F(RecordsetHelpersTest, OpenRecordsetBatchReportsAsAsked)
{
    // A database file damaged while it is open fails in the engine itself.
    db::Connection damaged = db::Connection::open(dir.file(u"Hong.brx"_s), db::Connection::OpenMode::Create);
    damaged.execute(u"CREATE TABLE t (a INTEGER)"_s);
    {
        QFile file(dir.file(u"Hong.brx"_s));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Overwrites every byte of the file while the connection holds it open, so its queries
        // fail inside the engine rather than in the statement.
        file.write(QByteArray(int(file.size()), 'x'));
    }

    struct Case { const char* name; db::Connection* on; QString sql; bool showErrors; QString message; };
    // A statement error shows a message only when showErrors is true; an engine failure shows the
    // version message either way.
    const QList<Case> cases = {
        {"statement error, silent", &connection, u"SELEC Mamon FROM mDSMonhoc"_s, false, QString()},
        {"statement error, shown", &connection, u"SELEC Mamon FROM mDSMonhoc"_s, true,
         u"Lỗi số %1 : "_s.arg(db::ErrorCode::CommandError)},
        {"engine failure, silent", &damaged, u"SELECT a FROM t"_s, false, AccessVersionMessage},
        {"engine failure, shown", &damaged, u"SELECT a FROM t"_s, true, AccessVersionMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with rs holding an open recordset, so the check below proves the helper
        // replaces it.
        RecordsetPtr rs = open(AllSubjects);
        // A null message means none is expected, and failOnUnexpected catches any that appears.
        if (!c.message.isNull())
            messages->expectMessage(c.message);
        EXPECT_FALSE(OpenRecordsetBatch(rs, c.sql, *c.on, c.showErrors));
        // After a failure rs holds a new recordset that was never opened, which counts as empty.
        ASSERT_TRUE(rs);                   // the new recordset, not opened
        EXPECT_FALSE(rs->isOpen());
        EXPECT_TRUE(IsRecordsetEmpty(rs));
        if (!c.message.isNull()) {
            EXPECT_EQ(messages->last().title, u"Tessarin"_s);
            // The markup suffix tells the two kinds of message apart.
            EXPECT_TRUE(messages->last().text.endsWith(
                c.message == AccessVersionMessage ? u"<ix><bo Đóng>"_s : u"<ie><bo Đóng>"_s));
        }
    }
    damaged.close();
}

TEST_F(RecordsetHelpersTest, OpenRecordsetBatchKeepsChangesUntilTheBatchIsWritten)
{
    RecordsetPtr rs = open(AllSubjects);
    // In batch mode update() keeps the change inside the recordset; only updateBatch writes it,
    // which the two reads of the first row (TO) show.
    ASSERT_TRUE(OpenRecordsetBatch(rs, u"SELECT * FROM mDSMonhoc ORDER BY STTMon"_s, connection, true));
    rs->setValue(u"Tenmon"_s, u"Đại số"_s);
    rs->update();
    EXPECT_EQ(connection.scalar(u"SELECT Tenmon FROM mDSMonhoc WHERE Mamon = 'TO'"_s).toString(), u"Toán"_s);
    rs->updateBatch();
    EXPECT_EQ(connection.scalar(u"SELECT Tenmon FROM mDSMonhoc WHERE Mamon = 'TO'"_s).toString(), u"Đại số"_s);
}

TEST_F(RecordsetHelpersTest, CloseRecordsetCancelsAPendingAdditionAndClearsTheVariable)
{
    RecordsetPtr rs = open(u"SELECT * FROM mDSMonhoc"_s);
    // The addition is pending when closing, so CloseRecordset cancels it and the row count stays
    // at 4.
    rs->addNew();
    rs->setValue(u"Mamon"_s, u"SU"_s);
    rs->setValue(u"Tenmon"_s, u"Lịch sử"_s);
    CloseRecordset(rs);
    EXPECT_FALSE(rs);
    EXPECT_EQ(rowCount(), 4);

    rs = open(u"SELECT * FROM mDSMonhoc"_s);
    rs->moveLast();
    rs->moveNext();                       // at EOF: nothing to cancel
    CloseRecordset(rs);
    EXPECT_FALSE(rs);

    // A window may hand a clone to another window: the cancelled edits must
    // not linger in the rows they share.
    rs = open(AllSubjects);
    // The clone shares rows with rs, so a change left pending on rs would show through the clone
    // unless closing cancels it.
    db::Recordset shared = rs->clone();
    rs->setValue(u"Tenmon"_s, u"Đại số"_s);
    CloseRecordset(rs);
    rs = open(AllSubjects);
    db::Recordset sharedAdd = rs->clone();
    rs->addNew();
    rs->setValue(u"Mamon"_s, u"SU"_s);
    CloseRecordset(rs);
    EXPECT_EQ(shared.value(u"Tenmon"_s).toString(), u"Toán"_s);
    EXPECT_EQ(sharedAdd.recordCount(), 4);

    // A recordset that was never opened is also closed without error and the pointer is cleared.
    rs = std::make_unique<db::Recordset>();   // never opened
    CloseRecordset(rs);
    EXPECT_FALSE(rs);
}

// Empty means null, closed, no rows, or a filter that hides every row; a cursor past the last row
// is not empty, since rows still exist.
TEST_F(RecordsetHelpersTest, EmptyMeansNoneClosedOrWithoutRows)
{
    EXPECT_TRUE(IsRecordsetEmpty(RecordsetPtr()));
    db::Recordset closed;
    EXPECT_TRUE(IsRecordsetEmpty(&closed));
    EXPECT_TRUE(IsRecordsetEmpty(open(u"SELECT * FROM mDSMonhoc WHERE STTMon > 9"_s)));
    RecordsetPtr filtered = open(AllSubjects);
    EXPECT_FALSE(IsRecordsetEmpty(filtered));
    filtered->setFilter(u"Mamon = 'XX'"_s);
    EXPECT_TRUE(IsRecordsetEmpty(filtered));
    RecordsetPtr atEnd = open(AllSubjects);
    atEnd->moveLast();
    atEnd->moveNext();
    EXPECT_FALSE(IsRecordsetEmpty(atEnd));
}

TEST_F(RecordsetHelpersTest, SetFieldOptimizeChecksTheField)
{
    RecordsetPtr rs = open(AllSubjects);
    // The field name is matched without regard to case.
    EXPECT_TRUE(SetFieldOptimize(rs, u"mamon"_s));
    // A null recordset and one without rows return true without looking for the field.
    EXPECT_TRUE(SetFieldOptimize(RecordsetPtr(), u"Mamon"_s));
    EXPECT_TRUE(SetFieldOptimize(open(u"SELECT * FROM mDSMonhoc WHERE 0"_s), u"NoSuchField"_s));

    // A missing field shows this plain message and returns false.
    messages->expectPlain(u"Recordset (3265) Không tìm thấy trường dữ liệu hoặc mục cần dùng."_s);
    EXPECT_FALSE(SetFieldOptimize(rs, u"Phongthi"_s));
}

TEST_F(RecordsetHelpersTest, FillDataInControlRefillsInRecordOrder)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep selection" : "select first");
        QListWidget lstMon;
        lstMon.addItems({u"cũ 1"_s, u"cũ 2"_s});
        QComboBox cboMon;
        cboMon.addItem(u"cũ"_s);
        RecordsetPtr rs = open(AllSubjects);
        // Moving to the last record first shows that filling starts from the first record
        // regardless of the cursor.
        rs->moveLast();

        ASSERT_TRUE(FillDataInControl(&lstMon, rs.get(), u"Tenmon"_s, QString(), keep));
        ASSERT_TRUE(FillDataInControl(&cboMon, rs.get(), u"Tenmon"_s, QString(), keep));

        // The Null name becomes an empty item, and the old items are all replaced.
        const QStringList expected{u"Toán"_s, u"Ngữ văn"_s, QString(), u"Vật lý"_s};
        QStringList listed, combo;
        for (int i = 0; i < lstMon.count(); ++i)
            listed << lstMon.item(i)->text();
        for (int i = 0; i < cboMon.count(); ++i)
            combo << cboMon.itemText(i);
        EXPECT_EQ(listed, expected);
        EXPECT_EQ(combo, expected);
        // With keep set nothing is selected afterwards, as the old items are gone; otherwise the
        // first item is selected.
        EXPECT_EQ(lstMon.currentRow(), keep ? -1 : 0);
        EXPECT_EQ(cboMon.currentIndex(), keep ? -1 : 0);
    }
}

TEST_F(RecordsetHelpersTest, FillDataInControlLeavesTheControlWhenThereIsNothingToFill)
{
    QComboBox cboMon;
    cboMon.setObjectName(u"cboMon"_s);
    cboMon.addItems({u"Toán"_s, u"Văn"_s});
    cboMon.setCurrentIndex(1);
    RecordsetPtr none = open(u"SELECT Tenmon FROM mDSMonhoc WHERE 0"_s);
    // Shown when the recordset has no rows; a null message makes that case silent.
    const QString empty = u"<b>Chưa nhập danh sách môn thi.<nb><br>Không thể thực hiện được lệnh này<b>!<nb>"_s;

    messages->expectMessage(empty + u"<bo Đó&ng><ix>"_s);
    EXPECT_FALSE(FillDataInControl(&cboMon, none.get(), u"Tenmon"_s, empty, false));
    EXPECT_FALSE(FillDataInControl(&cboMon, none.get(), u"Tenmon"_s, QString(), false));   // silent

    // A missing field shows an error naming the control by its object name.
    messages->expectMessage(u"Lỗi trong <b>Function : FillDataInControl (cboMon)<nb>!<bo Đó&ng><ie>"_s);
    RecordsetPtr rs = open(AllSubjects);
    EXPECT_FALSE(FillDataInControl(&cboMon, rs.get(), u"Tenlop"_s, empty, false));

    QLineEdit notAList;
    // A control that is not a list returns false with no message, and in every case here the combo
    // keeps its items and selection.
    EXPECT_FALSE(FillDataInControl(&notAList, rs.get(), u"Tenmon"_s, empty, false));
    EXPECT_EQ(cboMon.count(), 2);
    EXPECT_EQ(cboMon.currentIndex(), 1);
}

TEST_F(RecordsetHelpersTest, FillListFromFieldAppendsAndSelectsTheFirst)
{
    QComboBox cboMon;
    cboMon.addItem(u"(Tất cả)"_s);
    RecordsetPtr rs = open(AllSubjects);
    rs->moveLast();
    // Items are appended after those already there, and the current index becomes 0, the item that
    // was already present.
    FillListFromField(&cboMon, rs.get(), u"Tenmon"_s);     // Null skipped
    QStringList combo;
    for (int i = 0; i < cboMon.count(); ++i)
        combo << cboMon.itemText(i);
    EXPECT_EQ(combo, (QStringList{u"(Tất cả)"_s, u"Toán"_s, u"Ngữ văn"_s, u"Vật lý"_s}));
    EXPECT_EQ(cboMon.currentIndex(), 0);

    QListWidget lstMa;
    // An empty field name reads the first field, Mamon, which has no Null, so all 4 rows are
    // listed.
    FillListFromField(&lstMa, rs.get(), QString());         // the first field
    EXPECT_EQ(lstMa.count(), 4);
    EXPECT_EQ(lstMa.item(2)->text(), u"TD"_s);
    EXPECT_EQ(lstMa.currentRow(), 0);

    QListWidget lstTen;
    try {
        // For a list widget the Null row is not skipped: it throws a DbException numbered 94.
        FillListFromField(&lstTen, rs.get(), u"Tenmon"_s);
        ADD_FAILURE() << "a Null reached the list box";
    } catch (const db::DbException& e) {
        EXPECT_EQ(e.number(), 94);
    }

    QListWidget untouched;
    // A recordset without rows adds nothing.
    FillListFromField(&untouched, open(u"SELECT Tenmon FROM mDSMonhoc WHERE 0"_s).get(), QString());
    EXPECT_EQ(untouched.count(), 0);
}

TEST(SqlQuote, DoublesQuotes)
{
    // SqlQuote doubles single quotes only; SqlQuoteBoth doubles double quotes as well.
    struct Case { QString text; QString quoted; QString both; };
    const QList<Case> cases = {
        {u"Nguyễn Văn A"_s, u"Nguyễn Văn A"_s, u"Nguyễn Văn A"_s},
        {u"O'Neil"_s, u"O''Neil"_s, u"O''Neil"_s},
        {u"a'b\"c"_s, u"a''b\"c"_s, u"a''b\"\"c"_s},
        {u"''"_s, u"''''"_s, u"''''"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SqlQuote(c.text), c.quoted);
        EXPECT_EQ(SqlQuoteBoth(c.text), c.both);
    }
    // A null QVariant gives an empty but non-null string.
    EXPECT_EQ(SqlQuote(QVariant()), QString(u""_s));
    EXPECT_FALSE(SqlQuote(QVariant()).isNull());
    EXPECT_EQ(SqlQuote(QVariant(u"it's"_s)), u"it''s"_s);
}
