// The exam-group list window: its load refusals, adding, editing and
// deleting groups with their messages, and the faults it must not have (a
// refused insert leaving a row or list item behind, a 100th group code).
#include "setup/frmDSNhomThi.h"

#include "GroupListFixture.h"
#include "common/MainWindowCommands.h"
#include "platform/msgbox/MessageMarkup.h"
#include "setup/SetupWindows.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Expected message texts in the message box markup. expectMessage compares them in full, so every
// tag and mnemonic must match.
const QString LoadDataFailure = u"<b>Lỗi trong khi lấy dữ liệu Danh sách Nhóm thi<nb>!<bo Đó&ng><ix>"_s;
const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmDSNhomThi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString SaveFailure = u"<b>Lỗi khi cập nhật dữ liệu Danh sách Nhóm thi<nb>!<bo Đó&ng><ie>"_s;
const QString CodesUsedUp = u"Mã nhóm thi đã đến <b>99<nb>.<br>Không thể tạo thêm nhóm thi mới!<bo Đó&ng><ix>"_s;
const QString HasSubjects
    = u"Nhóm thi bạn chọn <b>đã được phân môn thi<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s;
const QString HasCandidates
    = u"Nhóm thi bạn chọn <b>đã có học sinh thi<nb>.<br>Không thể thực hiện được lệnh này!<bo Đó&ng><ix>"_s;

// The name is inserted unescaped, so callers with markup in a name must escape it first.
QString deleteQuestion(const QString& name)
{
    return u"Bạn chắc chắn muốn <b>xóa '"_s + name + u"'<nb>?<by Đồ&ng ý><bn &Hủy lệnh><iq>"_s;
}

} // namespace

class frmDSNhomThiTest : public testsupport::GroupListFixture
{
protected:
    // Loads the window and shows it active, as the modal show would.
    frmDSNhomThi* open()
    {
        // Forms::get loads the window. When the load is refused, isLoaded stays false and nothing
        // is shown, so each test checks isLoaded before using the window.
        frmDSNhomThi* w = Forms::get<frmDSNhomThi>();
        if (w->isLoaded) {
            w->show();
            w->activateWindow();
            // Waiting for activation lets the later focus and key checks see a real active window.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        }
        return w;
    }

    static QStringList listed(const frmDSNhomThi* w)
    {
        QStringList out;
        for (int i = 0; i < w->lstDSNhomThi->count(); ++i)
            out << w->lstDSNhomThi->item(i)->text();
        return out;
    }

    // The four boxes in the order symbol|name|subjects|rooms. An empty box shows as nothing
    // between the bars.
    static QString boxes(const frmDSNhomThi* w)
    {
        return w->txtGP->text() + u'|' + w->txtTenNhom->text() + u'|' + w->txtSLMonThi->text() + u'|'
            + w->txtSLPhongthi->text();
    }

    // "TaoMoi CapNhat XoaDL" as 1 (enabled) or 0.
    static QString buttons(const frmDSNhomThi* w)
    {
        // For example, "110" means new and save are enabled and delete is disabled.
        return QString::number(int(w->cmdTaoMoi->isEnabled())) + QString::number(int(w->cmdCapNhat->isEnabled()))
            + QString::number(int(w->cmdXoaDL->isEnabled()));
    }

    // The subject count box is left alone, so it keeps whatever the window put there.
    static void type(frmDSNhomThi* w, const QString& symbol, const QString& name, const QString& rooms)
    {
        w->txtGP->setText(symbol);
        w->txtTenNhom->setText(name);
        w->txtSLPhongthi->setText(rooms);
    }

    void clickItem(frmDSNhomThi* w, int index)
    {
        QListWidget* list = w->lstDSNhomThi;
        // Clicks the centre of the item's rectangle in the viewport, so selection goes through the
        // list's own mouse handling as a user's click would.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(index)).center());
    }
};

TEST_F(frmDSNhomThiTest, LoadRefusesWhenTheGroupsCannotBeRead)
{
    YearConnection.execute(u"DROP TABLE exmDSnhom"_s);
    // When the table is missing, a second line naming the missing table follows the load message.
    messages().expectMessage(LoadDataFailure + u"<br>Tệp dữ liệu thiếu bảng cần dùng."_s);
    EXPECT_FALSE(Forms::get<frmDSNhomThi>()->isLoaded);
}

TEST_F(frmDSNhomThiTest, LoadRefusesAGroupWithoutName)
{
    addGroup(u"01"_s, u"Khối 10"_s);
    // A group with a NULL name makes the whole load fail with the Form_Load message.
    addGroup(u"02"_s, QVariant());
    messages().expectMessage(LoadFailure);
    EXPECT_FALSE(Forms::get<frmDSNhomThi>()->isLoaded);
}

TEST_F(frmDSNhomThiTest, TheCommandUnloadsAWindowThatRefusedToLoad)
{
    RegisterSetupWindows();
    ASSERT_TRUE(mainwin::MainWindowCommands::hasOpener(u"frmDSNhomThi"_s));
    YearConnection.execute(u"DROP TABLE exmDSnhom"_s);
    messages().expectMessage(LoadDataFailure);
    // Opening through the menu command still reports success, but the refused window must be
    // unloaded, not left hidden.
    EXPECT_TRUE(mainwin::MainWindowCommands::open({.window = u"frmDSNhomThi"_s, .command = u"mnuDSNhomThi"_s}));
    EXPECT_EQ(Forms::find<frmDSNhomThi>(), nullptr);
    // Clearing the registered openers keeps them from leaking into later tests.
    mainwin::MainWindowCommands::clear();
}

TEST_F(frmDSNhomThiTest, AnEmptyListTakesItsFirstGroupWithEnter)
{
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    // An empty table starts with new and save enabled and delete disabled.
    EXPECT_EQ(buttons(w), u"110"_s);
    EXPECT_EQ(w->lstDSNhomThi->count(), 0);

    type(w, u""_s, u"  Khối 10  "_s, u"4"_s);
    w->txtSLMonThi->setText(u"0"_s); // no subjects yet is accepted
    QTest::keyClick(w->txtTenNhom, Qt::Key_Return);
    // Enter in the name box saves. The name is trimmed, the empty symbol becomes NULL, 0 subjects
    // is accepted, and the first code is 01.
    EXPECT_EQ(codes(), QStringList{u"01"_s});
    EXPECT_EQ(column(u"01"_s, u"TenNhom"_s).toString(), u"Khối 10"_s);
    EXPECT_TRUE(column(u"01"_s, u"GP"_s).isNull());
    EXPECT_EQ(column(u"01"_s, u"SLMonthi"_s).toInt(), 0);
    EXPECT_EQ(column(u"01"_s, u"SLPhongthi"_s).toInt(), 4);
    EXPECT_EQ(listed(w), QStringList{u"Khối 10"_s});
    EXPECT_EQ(buttons(w), u"101"_s);

    // with the save button disabled Enter does nothing
    w->txtTenNhom->setText(u"Khác"_s);
    // The save button is now disabled, so Enter must not change the stored name.
    QTest::keyClick(w->txtTenNhom, Qt::Key_Return);
    EXPECT_EQ(column(u"01"_s, u"TenNhom"_s).toString(), u"Khối 10"_s);
}

TEST_F(frmDSNhomThiTest, NewGroupsTakeTheNextCodes)
{
    // The stored name keeps its spaces, and the boxes show it untrimmed with symbol A, 5 subjects
    // and 3 rooms.
    addGroup(u"01"_s, u" Khối 10 "_s, u"A"_s, 5, 3);
    addGroup(u"02"_s, u"Khối 11"_s);
    addGroup(u"05"_s, u"Khối 12"_s);
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    EXPECT_EQ(listed(w), (QStringList{u"Khối 10"_s, u"Khối 11"_s, u"Khối 12"_s}));
    EXPECT_EQ(w->lstDSNhomThi->currentRow(), 0);
    EXPECT_EQ(boxes(w), u"A| Khối 10 |5|3"_s);
    EXPECT_EQ(buttons(w), u"111"_s);

    // New mode empties the boxes except for a subject count of 3, puts the focus on the symbol and
    // leaves only save enabled.
    w->cmdTaoMoi->click();
    EXPECT_TRUE(w->IsNewGroupMode());
    EXPECT_EQ(boxes(w), u"||3|"_s);
    EXPECT_TRUE(w->txtGP->hasFocus());
    EXPECT_EQ(buttons(w), u"010"_s);

    // the symbol box takes letters and digits, upper-cased
    QTest::keyClicks(w->txtGP, u"a-"_s);
    QTest::keyClick(w->txtGP, Qt::Key_Space);
    w->txtGP->insert(u"á"_s);
    QTest::keyClicks(w->txtGP, u"1x"_s); // two characters at most
    EXPECT_EQ(w->txtGP->text(), u"A1"_s);
    // The rooms box keeps only the digits, so "1b2" becomes 12.
    QTest::keyClicks(w->txtSLPhongthi, u"1b2"_s);
    EXPECT_EQ(w->txtSLPhongthi->text(), u"12"_s);
    w->txtTenNhom->setText(u"Nhóm 'chuyên'"_s);
    w->cmdCapNhat->click();
    // The new code follows the highest, 05, so it is 06 and the free 03 is not reused.
    EXPECT_EQ(codes(), (QStringList{u"01"_s, u"02"_s, u"05"_s, u"06"_s}));
    EXPECT_EQ(column(u"06"_s, u"TenNhom"_s).toString(), u"Nhóm 'chuyên'"_s);
    EXPECT_EQ(column(u"06"_s, u"GP"_s).toString(), u"A1"_s);
    EXPECT_EQ(column(u"06"_s, u"SLMonthi"_s).toInt(), 3);
    EXPECT_EQ(column(u"06"_s, u"SLPhongthi"_s).toInt(), 12);
    EXPECT_EQ(listed(w).constLast(), u"Nhóm 'chuyên'"_s);
    EXPECT_EQ(w->Groups().size(), 4);
    // After an insert the window stays in new mode with empty boxes for the next group.
    EXPECT_EQ(boxes(w), u"|||"_s); // ready for the next group
    EXPECT_TRUE(w->IsNewGroupMode());
    EXPECT_EQ(buttons(w), u"101"_s);
}

TEST_F(frmDSNhomThiTest, AClickedGroupIsEditedInPlace)
{
    addGroup(u"01"_s, u"Khối 10"_s);
    addGroup(u"02"_s, u"Khối 11"_s, u"B"_s, 4, 2);
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);

    // "Tạo mới" then a click on a group: the save changes that group
    w->cmdTaoMoi->click();
    // Clicking a group after "Tạo mới" leaves new mode and loads that group's values.
    clickItem(w, 1);
    EXPECT_FALSE(w->IsNewGroupMode());
    EXPECT_EQ(boxes(w), u"B|Khối 11|4|2"_s);
    EXPECT_EQ(buttons(w), u"011"_s);
    w->txtTenNhom->setText(u" Khối 11 chuyên "_s);
    w->txtGP->clear();
    w->cmdCapNhat->click();
    EXPECT_EQ(codes(), (QStringList{u"01"_s, u"02"_s}));
    // The database gets the trimmed name and a NULL symbol, while the boxes keep the untrimmed
    // text.
    EXPECT_EQ(column(u"02"_s, u"TenNhom"_s).toString(), u"Khối 11 chuyên"_s);
    EXPECT_TRUE(column(u"02"_s, u"GP"_s).isNull());
    EXPECT_EQ(listed(w), (QStringList{u"Khối 10"_s, u"Khối 11 chuyên"_s}));
    EXPECT_EQ(boxes(w), u"| Khối 11 chuyên |4|2"_s); // the boxes keep what was typed
    EXPECT_EQ(buttons(w), u"101"_s);
}

TEST_F(frmDSNhomThiTest, AnIncompleteEntryIsRefusedWithItsMessage)
{
    struct Case
    {
        QString name, subjects, rooms;
        QString message;
        // Pointer to the box member, so each case can check that the focus moved to the empty box.
        QLineEdit* frmDSNhomThi::*box;
    };
    const Case cases[] = {
        {u"  "_s, u"3"_s, u"1"_s, u"Bạn chưa nhập <b>tên nhóm thi<nb>!<bo Đó&ng><ix>"_s, &frmDSNhomThi::txtTenNhom},
        {u"Khối 10"_s, u""_s, u"1"_s, u"Bạn chưa nhập <b>số lượng môn thi<nb>!<bo Đó&ng><ix>"_s,
         &frmDSNhomThi::txtSLMonThi},
        {u"Khối 10"_s, u"3"_s, u""_s, u"Bạn chưa nhập <b>số lượng phòng thi<nb>!<bo Đó&ng><ix>"_s,
         &frmDSNhomThi::txtSLPhongthi},
    };
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    w->cmdTaoMoi->click();
    for (const Case& c : cases) {
        w->txtGP->setFocus();
        type(w, u"X"_s, c.name, c.rooms);
        w->txtSLMonThi->setText(c.subjects);
        messages().expectMessage(c.message);
        w->cmdCapNhat->click();
        // After each refusal the focus is on the missing box, only save stays enabled and the
        // typed symbol is kept.
        EXPECT_TRUE((w->*c.box)->hasFocus()) << c.message.toStdString();
        EXPECT_EQ(buttons(w), u"010"_s);
        EXPECT_EQ(w->txtGP->text(), u"X"_s);
    }
    // No refused entry may reach the table or the list.
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_EQ(w->lstDSNhomThi->count(), 0);
}

TEST_F(frmDSNhomThiTest, ARefusedInsertLeavesNothingBehind)
{
    addGroup(u"01"_s, u"Khối 10"_s);
    // Every insert into the group table now aborts.
    YearConnection.execute(u"CREATE TRIGGER refuse BEFORE INSERT ON exmDSnhom "
                           u"BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    w->cmdTaoMoi->click();
    type(w, u"B"_s, u"Khối 11"_s, u"2"_s);
    messages().expectMessage(SaveFailure);
    w->cmdCapNhat->click();
    // Neither a row, a list item nor an entry in Groups may remain. The boxes keep the entry, with
    // 3 subjects, so it can be saved again.
    EXPECT_EQ(codes(), QStringList{u"01"_s});
    EXPECT_EQ(listed(w), QStringList{u"Khối 10"_s});
    EXPECT_EQ(w->Groups().size(), 1);
    EXPECT_EQ(boxes(w), u"B|Khối 11|3|2"_s); // the entry stays to be saved again
    EXPECT_EQ(buttons(w), u"010"_s);

    // once the database takes it, the same entry is saved as group 02
    YearConnection.execute(u"DROP TRIGGER refuse"_s);
    // The same click now succeeds, and the entry takes code 02.
    w->cmdCapNhat->click();
    EXPECT_EQ(codes(), (QStringList{u"01"_s, u"02"_s}));
    EXPECT_EQ(listed(w), (QStringList{u"Khối 10"_s, u"Khối 11"_s}));
}

TEST_F(frmDSNhomThiTest, TheHundredthGroupIsRefused)
{
    addGroup(u"01"_s, u"Khối 10"_s);
    // With 99 as the highest code the next would be 100, so new groups are refused even though
    // codes 02 to 98 are free.
    addGroup(u"99"_s, u"Khối 12"_s);
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    w->cmdTaoMoi->click();
    type(w, u""_s, u"Khối 11"_s, u"2"_s);
    messages().expectMessage(CodesUsedUp);
    w->cmdCapNhat->click();
    EXPECT_EQ(codes(), (QStringList{u"01"_s, u"99"_s}));
    EXPECT_EQ(w->lstDSNhomThi->count(), 2);
    EXPECT_EQ(buttons(w), u"010"_s);

    // the groups already there can still be edited
    clickItem(w, 1);
    w->txtTenNhom->setText(u"Khối 12A"_s);
    w->cmdCapNhat->click();
    EXPECT_EQ(column(u"99"_s, u"TenNhom"_s).toString(), u"Khối 12A"_s);
}

TEST_F(frmDSNhomThiTest, DeletionAsksAndRefusesGroupsInUse)
{
    addGroup(u"01"_s, u"Có môn"_s);
    addGroup(u"02"_s, u"Có học sinh"_s);
    addGroup(u"03"_s, u"Nhóm <b>3"_s);
    addGroup(u"04"_s, u"Trống"_s);
    // Group 01 gets a subject assignment and group 02 a candidate. Each is confirmed first and
    // then refused with its own message.
    YearConnection.execute(u"INSERT INTO exmPhanNhomMon (MaNhom, MaMon) VALUES ('01', 'TOAN')"_s);
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, MaNhom) VALUES ('HS1', '02')"_s);
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);

    messages().expectMessage(deleteQuestion(u"Có môn"_s)).expectMessage(HasSubjects);
    w->cmdXoaDL->click();
    clickItem(w, 1);
    messages().expectMessage(deleteQuestion(u"Có học sinh"_s)).expectMessage(HasCandidates);
    w->cmdXoaDL->click();

    // the name is shown as written; "Hủy lệnh" keeps the group
    clickItem(w, 2);
    // The name is escaped for the markup, so "<b>" appears literally in the question.
    const QString question = deleteQuestion(msgbox::escapeMarkup(u"Nhóm <b>3"_s));
    // This expectation passes 7 with the question, and group 03 remains. The next passes nothing,
    // and the group is deleted.
    messages().expectMessage(question, 7);
    w->cmdXoaDL->click();
    EXPECT_EQ(codes().size(), 4);

    messages().expectMessage(question);
    w->cmdXoaDL->click();
    EXPECT_EQ(codes(), (QStringList{u"01"_s, u"02"_s, u"04"_s}));
    EXPECT_EQ(listed(w), (QStringList{u"Có môn"_s, u"Có học sinh"_s, u"Trống"_s}));
    // After a delete nothing is selected, the boxes are empty, and new and delete are enabled.
    EXPECT_EQ(w->lstDSNhomThi->selectedItems().size(), 0);
    EXPECT_EQ(boxes(w), u"|||"_s);
    EXPECT_EQ(buttons(w), u"101"_s);

    // nothing is selected: another "Xóa" does nothing
    w->cmdXoaDL->click();
    EXPECT_EQ(codes().size(), 3);

    // the list stays in step: item 2 is group 04
    clickItem(w, 2);
    // The list and the groups stay aligned after the delete: item 2 now shows group 04 with 3
    // subjects and 0 rooms.
    EXPECT_EQ(boxes(w), u"|Trống|3|0"_s);
}

TEST_F(frmDSNhomThiTest, DeletingTheLastGroupLeavesOnlySaving)
{
    addGroup(u"01"_s, u"Khối 10"_s);
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    messages().expectMessage(deleteQuestion(u"Khối 10"_s));
    w->cmdXoaDL->click();
    EXPECT_TRUE(codes().isEmpty());
    // With the last group gone the buttons return to the empty-table state.
    EXPECT_EQ(buttons(w), u"110"_s);

    // in the empty table a save creates a group without "Tạo mới"
    type(w, u""_s, u"Khối 11"_s, u"1"_s);
    w->txtSLMonThi->setText(u"2"_s);
    // In an empty table save creates a group without "Tạo mới", and it takes code 01.
    w->cmdCapNhat->click();
    EXPECT_EQ(codes(), QStringList{u"01"_s});
    EXPECT_EQ(listed(w), QStringList{u"Khối 11"_s});
}

TEST_F(frmDSNhomThiTest, EscapeClosesTheWindow)
{
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    // Escape in a box unloads the window, not only hides it.
    QTest::keyClick(w->txtTenNhom, Qt::Key_Escape);
    EXPECT_FALSE(Forms::isLoaded(w));
}

TEST_F(frmDSNhomThiTest, ABoxTakingTheFocusSelectsItsText)
{
    addGroup(u"01"_s, u"Khối 10"_s, u"A"_s, 5, 12);
    frmDSNhomThi* w = open();
    ASSERT_TRUE(w->isLoaded);
    for (QLineEdit* box : {w->txtTenNhom, w->txtSLPhongthi}) {
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(2, box->height() / 2));
        // Processing events lets any queued selection run before the selected text is read, and it
        // must equal the whole text.
        QApplication::processEvents();
        EXPECT_EQ(box->selectedText(), box->text()) << box->objectName().toStdString();
    }
}
