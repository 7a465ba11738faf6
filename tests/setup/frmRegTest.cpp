#include "RegistrationFixture.h"

#include "common/MainWindowCommands.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "setup/SetupWindows.h"
#include "setup/frmChonhs.h"
#include "setup/frmReg.h"
#include "support/FailOnUnexpected.h"

#include <QListWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

class frmRegTest : public testsupport::RegistrationFixture
{
protected:
    static QStringList gridCodes(const frmReg* w)
    {
        QStringList codes;
        for (int r = 1; r < w->vsfDangky->Rows(); ++r)
            codes << w->vsfDangky->TextMatrix(r, frmReg::ColCode);
        return codes;
    }

    static void tick(QListWidget* list, const QString& text)
    {
        const auto items = list->findItems(text, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << text.toStdString();
        items.first()->setCheckState(Qt::Checked);
    }

    // Runs `drive` on the picker once it is shown modally.
    static void whenPickerShows(std::function<void(frmChonhs*)> drive)
    {
        QTimer::singleShot(0, [drive] {
            frmChonhs* picker = Forms::find<frmChonhs>();
            ASSERT_NE(picker, nullptr);
            ASSERT_TRUE(picker->isVisible());
            drive(picker);
        });
    }
};

// The load refuses without school-year data, without groups and without
// classes, each with its own message.
TEST_F(frmRegTest, LoadRefusesWithItsMessages)
{
    const struct
    {
        const char* what;
        std::function<void()> prepare;
        QString message;
    } cases[] = {
        // each case adds its fault to those before it, in the order the load checks them
        {"no classes",
         [] {
             YearConnection.execute(u"UPDATE mDSHocsinh SET Tenlop = NULL"_s);
             YearConnection.execute(u"DELETE FROM mDSLophoc"_s);
         },
         u"Bạn chưa nhập danh sách lớp!<ix><bo Đóng>"_s},
        {"no groups", [] { YearConnection.execute(u"DELETE FROM exmDSnhom"_s); },
         u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s},
        {"no school-year data", [] { YearConnection.close(); }, u"Chưa có dữ liệu kỳ thi nào được mở.<ix><bo Đóng>"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(c.message);
        frmReg* w = Forms::get<frmReg>();
        EXPECT_FALSE(w->blLoaded);
        EXPECT_EQ(messages->shown().size(), 1);
        Forms::unload(w);
        Forms::deleteUnloaded();
    }
}

// The main window's command opens it as a child window through the folder's
// registration.
TEST_F(frmRegTest, TheCommandOpensItAsAChildWindow)
{
    mainwin::MainWindowCommands::clear();
    RegisterSetupWindows();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    ASSERT_TRUE(mainwin::MainWindowCommands::open({u"frmReg"_s, mainwin::ShowMode::Child, nullptr, u"mn2Reg"_s}));
    frmReg* w = Forms::find<frmReg>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), u"Dang ky du thi"_s);
    mainwin::MainWindowCommands::clear();
}

// Grade 10 into the first group, two classes of grade 11 into the second,
// saved; registering again adds nobody and leaves nothing to save.
TEST_F(frmRegTest, RegistersByGradeAndByClassAndSaves)
{
    const QString leaver = attendingOfClass(u"10A1"_s).at(3);
    YearConnection.execute(u"UPDATE mDSHocsinh SET Khonghoc = -1 WHERE Mahocsinh = ?"_s, {leaver});
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);
    EXPECT_EQ(w->cboNhom->count(), 2);
    EXPECT_EQ(w->cboNhom->currentText(), u"Nhóm khối 10"_s);
    EXPECT_TRUE(w->optKhoi->isChecked());
    EXPECT_EQ(w->lstDS->count(), 3);
    EXPECT_EQ(w->vsfDangky->Rows(), 1);

    // Nothing ticked: nothing happens.
    w->cmdApply->click();
    EXPECT_FALSE(w->changed());

    tick(w->lstDS, u"Khối 10"_s);
    w->cmdApply->click();
    const QSet<QString> grade10 = codeSet(attendingOfClass(u"10A1"_s)) + codeSet(attendingOfClass(u"10A2"_s));
    EXPECT_FALSE(grade10.contains(leaver));
    EXPECT_EQ(codeSet(gridCodes(w)), grade10);
    EXPECT_EQ(w->vsfDangky->Rows() - 1, grade10.size());
    EXPECT_EQ(w->vsfDangky->TextMatrix(1, frmReg::ColNo), u"1"_s);
    EXPECT_TRUE(w->changed());
    EXPECT_TRUE(registeredIn(u"01"_s).isEmpty());
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(codeSet(registeredIn(u"01"_s)), grade10);

    // Again: nobody new, nothing to save.
    w->cmdApply->click();
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(w->vsfDangky->Rows() - 1, grade10.size());

    // The second group, by class; grade 10 is the first group's.
    w->cboNhom->setCurrentIndex(1);
    w->cboNhom_Click();
    EXPECT_EQ(w->currentGroupCode(), u"02"_s);
    EXPECT_EQ(w->vsfDangky->Rows(), 1);
    w->optlop->click();
    EXPECT_EQ(w->lstDS->count(), 6);
    tick(w->lstDS, u"11A1"_s);
    tick(w->lstDS, u"11A2"_s);
    tick(w->lstDS, u"10A1"_s);
    w->cmdApply->click();
    const QSet<QString> grade11 = codeSet(attendingOfClass(u"11A1"_s)) + codeSet(attendingOfClass(u"11A2"_s));
    EXPECT_EQ(codeSet(gridCodes(w)), grade11);
    w->Toolbar1_ButtonClick(u"SAVE"_s);
    EXPECT_EQ(codeSet(registeredIn(u"02"_s)), grade11);
    EXPECT_EQ(codeSet(registeredIn(u"01"_s)), grade10);
}

TEST_F(frmRegTest, AClassNamedWithAQuoteRegisters)
{
    const QStringList moved = makeQuotedClass(4);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);
    w->optlop->click();
    tick(w->lstDS, u"10A'1"_s);
    w->cmdApply->click();
    EXPECT_EQ(codeSet(gridCodes(w)), codeSet(moved));
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_EQ(codeSet(registeredIn(u"01"_s)), codeSet(moved));
}

// Removal asks first; a confirmed removal saved takes the marks along.
TEST_F(frmRegTest, RemovalAsksAndTakesTheMarksAlongWhenSaved)
{
    const QStringList pupils = attendingOfClass(u"12A1"_s).mid(0, 4);
    for (const QString& code : pupils) {
        store(code, u"01"_s);
        YearConnection.execute(u"INSERT INTO exmDiem (MaHocSinh, MaMon, MarkValue) VALUES (?, 'TO', 8)"_s, {code});
    }
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);
    ASSERT_EQ(w->vsfDangky->Rows(), 5);

    // No selection: nothing, no question.
    w->vsfDangky->setIsSelected(1, false);
    for (int r = 1; r < w->vsfDangky->Rows(); ++r)
        w->vsfDangky->setIsSelected(r, false);
    w->cmdDelete->click();
    EXPECT_FALSE(w->changed());

    w->vsfDangky->setIsSelected(1, true);
    w->vsfDangky->setIsSelected(3, true);
    const QString first = w->vsfDangky->TextMatrix(1, frmReg::ColCode);
    const QString third = w->vsfDangky->TextMatrix(3, frmReg::ColCode);
    messages->expectMessage(u"Bạn có chắc chắn xoá các học sinh đã chọn không?<iq><by Xoá><bn Không>"_s, 7);
    w->cmdDelete->click();
    EXPECT_EQ(w->vsfDangky->Rows(), 5);
    EXPECT_FALSE(w->changed());

    messages->expectMessage(u"Bạn có chắc chắn xoá các học sinh đã chọn không?"_s, 6);
    w->cmdDelete->click();
    EXPECT_EQ(w->vsfDangky->Rows(), 3);
    EXPECT_FALSE(gridCodes(w).contains(first));
    EXPECT_FALSE(gridCodes(w).contains(third));
    EXPECT_EQ(w->vsfDangky->TextMatrix(2, frmReg::ColNo), u"2"_s);
    EXPECT_TRUE(w->changed());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDiem"_s), 4); // nothing written yet

    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_EQ(registeredIn(u"01"_s).size(), 2);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDiem WHERE MaHocSinh IN (?, ?)"_s, {first, third}), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDiem"_s), 2);
}

// Unsaved work at a change of group: Không drops it, Có saves it; choosing
// the group shown asks nothing. Close with Không unloads without saving.
TEST_F(frmRegTest, UnsavedWorkIsAskedAboutOnGroupChangeAndClose)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);
    tick(w->lstDS, u"Khối 12"_s);
    w->cmdApply->click();
    ASSERT_TRUE(w->changed());
    w->cboNhom_Click(); // the group shown: nothing
    EXPECT_TRUE(w->changed());

    const QString question = u"Dữ liệu đã bị thay đổi.<br>Bạn có muốn ghi lại các thay đổi đã thực hiện không."
                             u"<iq><by Có><bn Không>"_s;
    messages->expectMessage(question, 7);
    w->cboNhom->setCurrentIndex(1);
    w->cboNhom_Click();
    EXPECT_FALSE(w->changed());
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDangKyThi"_s), 0);

    tick(w->lstDS, u"Khối 12"_s);
    w->cmdApply->click();
    messages->expectMessage(question, 6);
    w->cboNhom->setCurrentIndex(0);
    w->cboNhom_Click();
    const qint64 grade12 = registeredIn(u"02"_s).size();
    EXPECT_EQ(grade12, (attendingOfClass(u"12A1"_s).size() + attendingOfClass(u"12A2"_s).size()));
    EXPECT_EQ(w->currentGroupCode(), u"01"_s);

    tick(w->lstDS, u"Khối 11"_s);
    w->cmdApply->click();
    messages->expectMessage(u"Bạn có muốn ghi lại những thay đổi đã thực hiện không?<iq><by Có><bn Không>"_s, 7);
    w->Toolbar1_ButtonClick(u"Close"_s);
    EXPECT_FALSE(Forms::isLoaded(w));
    EXPECT_TRUE(registeredIn(u"01"_s).isEmpty());
}

// A class sort merges equal class names; a name sort does not.
TEST_F(frmRegTest, HeaderDoubleClicksSort)
{
    for (const QString& c : {u"10A1"_s, u"10A2"_s})
        for (const QString& code : attendingOfClass(c).mid(0, 3))
            store(code, u"01"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);
    grid::FlexGrid* g = w->vsfDangky;
    w->vsfDangky_DblClick(0, frmReg::ColClass);
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(g->TextMatrix(r, frmReg::ColClass), u"10A1"_s);
    EXPECT_TRUE(g->MergeCol(frmReg::ColClass));
    EXPECT_EQ(g->MergedRange(2, frmReg::ColClass).rowCount(), 3);
    EXPECT_EQ(g->TextMatrix(6, frmReg::ColNo), u"6"_s);
    w->vsfDangky_DblClick(0, frmReg::ColName);
    EXPECT_FALSE(g->MergeCol(frmReg::ColClass));
    for (int r = 2; r < g->Rows(); ++r)
        EXPECT_LE(g->TextMatrix(r - 1, frmReg::ColSortKey), g->TextMatrix(r, frmReg::ColSortKey));
}

// The picker: ticks survive a visit to another class, OK hands the ticked
// pupils over, and the registration leaves out pupils of another group.
TEST_F(frmRegTest, ThePickerHandsTheTickedPupilsOver)
{
    const QStringList a = attendingOfClass(u"11A1"_s);
    const QStringList b = attendingOfClass(u"11A2"_s);
    store(b.at(0), u"02"_s); // another group's
    // Missing from the master list: the picker adds it and lists it.
    SchoolConnection.execute(u"DELETE FROM mDSHocsinh WHERE Mahocsinh = ?"_s, {a.at(2)});
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);

    whenPickerShows([&](frmChonhs* p) {
        EXPECT_TRUE(p->gradeMode());
        EXPECT_EQ(p->cboDSKhoi->count(), 3);
        EXPECT_EQ(p->currentClass(), u"10A1"_s);
        p->cboDSKhoi->setCurrentIndex(1);
        p->cboDSKhoi_Click();
        EXPECT_EQ(p->currentClass(), u"11A1"_s);
        EXPECT_EQ(p->lblTotal->text(), QString::number(a.size()));
        grid::FlexGrid* g = p->vsfDSHocsinh;
        const auto rowOf = [g](const QString& code) { return g->FindRow(code, frmChonhs::ColCode); };
        // Space toggles every selected row.
        for (int r = 1; r < g->Rows(); ++r)
            g->setIsSelected(r, false);
        // A mixed selection ends mixed the other way.
        g->setCellChecked(rowOf(a.at(3)), 0, grid::Checked);
        for (const QString& code : {a.at(0), a.at(1), a.at(2), a.at(3)})
            g->setIsSelected(rowOf(code), true);
        g->setFocus();
        QTest::keyClick(g, Qt::Key_Space);
        EXPECT_EQ(g->CellChecked(rowOf(a.at(3)), 0), grid::Unchecked);
        // To class 11A2 and back: the ticks are remembered.
        p->cboDSlop->setCurrentIndex(1);
        p->cboDSlop_Click();
        EXPECT_EQ(p->currentClass(), u"11A2"_s);
        g->setCellChecked(g->FindRow(b.at(0), frmChonhs::ColCode), 0, grid::Checked);
        g->setCellChecked(g->FindRow(b.at(1), frmChonhs::ColCode), 0, grid::Checked);
        p->cboDSlop->setCurrentIndex(0);
        p->cboDSlop_Click();
        EXPECT_EQ(g->CellChecked(rowOf(a.at(0)), 0), grid::Checked);
        EXPECT_EQ(g->CellChecked(rowOf(a.at(1)), 0), grid::Checked);
        EXPECT_EQ(g->CellChecked(rowOf(a.at(3)), 0), grid::Unchecked);
        g->setCellChecked(rowOf(a.at(1)), 0, grid::Unchecked); // unticked after the return
        p->cmdOk->click();
    });
    w->optHocsinh->click();

    EXPECT_FALSE(Forms::isLoaded(Forms::find<frmChonhs>()));
    EXPECT_TRUE(w->optKhoi->isChecked());
    // Handed over in the order the classes were left: 11A2, then 11A1.
    QStringList handed;
    for (const auto& row : w->rsPublic)
        handed << row.code;
    EXPECT_EQ(handed, (QStringList{b.at(0), b.at(1), a.at(0), a.at(2)}));
    // Registered: all but the other group's pupil.
    EXPECT_EQ(gridCodes(w), (QStringList{b.at(1), a.at(0), a.at(2)}));
    EXPECT_TRUE(w->changed());

    // Cancel hands nothing over even with boxes ticked.
    whenPickerShows([](frmChonhs* p) {
        p->vsfDSHocsinh->setCellChecked(1, 0, grid::Checked);
        p->cmdCancel->click();
    });
    w->optHocsinh->click();
    EXPECT_TRUE(w->rsPublic.isEmpty());
    EXPECT_EQ(w->vsfDangky->Rows(), 4);
}

// Without class assignments the picker lists every class and no grade; the
// "Chọn" header ticks the whole class.
TEST_F(frmRegTest, ThePickerWithoutGradesListsAllClasses)
{
    YearConnection.execute(u"DELETE FROM mPhanKhoiLop"_s);
    const QStringList c = attendingOfClass(u"10A2"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);
    whenPickerShows([&](frmChonhs* p) {
        EXPECT_FALSE(p->gradeMode());
        EXPECT_EQ(p->cboDSKhoi->count(), 0);
        EXPECT_EQ(p->cboDSlop->count(), 6);
        p->cboDSlop->setCurrentIndex(1);
        p->cboDSlop_Click();
        p->vsfDSHocsinh_DblClick(0, frmChonhs::ColTick);
        p->cmdOk->click();
    });
    w->optHocsinh->click();
    QStringList handed;
    for (const auto& row : w->rsPublic)
        handed << row.code;
    EXPECT_EQ(handed, c);
    EXPECT_EQ(codeSet(gridCodes(w)), codeSet(c));
}

TEST_F(frmRegTest, ThePickerRefusesWithoutPupils)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);
    YearConnection.execute(u"UPDATE mDSHocsinh SET Khonghoc = -1"_s);
    messages->expectMessage(u"Bạn chưa nhập danh sách học sinh.<ix><bo Đóng>"_s);
    w->optHocsinh->click();
    EXPECT_EQ(Forms::find<frmChonhs>(), nullptr);
    EXPECT_TRUE(w->optKhoi->isChecked());
    EXPECT_FALSE(w->changed());
}

// Two pupils whose codes differ only in the case of a Vietnamese letter are
// two pupils, as the store's NOCASE holds them: the picker hands both over,
// both are registered and saved, removing one removes him alone, and the
// grade registers him back beside the other.
TEST_F(frmRegTest, CodesThatDifferInTheCaseOfAVietnameseLetterAreTwoPupils)
{
    const QString lower = u"đGA042IHD1D0"_s, upper = u"ĐGA042IHD1D0"_s;
    const QStringList tenA1 = attendingOfClass(u"10A1"_s);
    for (const auto& [from, to] : {std::pair{tenA1.at(0), lower}, std::pair{tenA1.at(1), upper}}) {
        YearConnection.execute(u"UPDATE mDSHocsinh SET Mahocsinh = ? WHERE Mahocsinh = ?"_s, {to, from});
        SchoolConnection.execute(u"UPDATE mDSHocsinh SET Mahocsinh = ? WHERE Mahocsinh = ?"_s, {to, from});
    }
    ASSERT_EQ(count(u"SELECT COUNT(*) FROM mDSHocsinh WHERE Mahocsinh = ?"_s, {lower}), 1);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmReg* w = Forms::get<frmReg>();
    ASSERT_TRUE(w->blLoaded);

    whenPickerShows([&](frmChonhs* p) {
        ASSERT_EQ(p->currentClass(), u"10A1"_s);
        grid::FlexGrid* g = p->vsfDSHocsinh;
        for (const QString& code : {lower, upper}) {
            const int row = g->FindRow(code, frmChonhs::ColCode);
            ASSERT_GE(row, 1) << code.toStdString();
            g->setCellChecked(row, 0, grid::Checked);
        }
        p->cmdOk->click();
    });
    w->optHocsinh->click();
    QStringList handed;
    for (const auto& row : w->rsPublic)
        handed << row.code;
    EXPECT_EQ(codeSet(handed), (QSet<QString>{lower, upper}));
    EXPECT_EQ(codeSet(gridCodes(w)), (QSet<QString>{lower, upper}));
    EXPECT_EQ(w->vsfDangky->Rows(), 3);
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_EQ(codeSet(registeredIn(u"01"_s)), (QSet<QString>{lower, upper}));

    // The lower-case one removed: the other stays, in the grid and stored.
    for (int r = 1; r < w->vsfDangky->Rows(); ++r)
        w->vsfDangky->setIsSelected(r, w->vsfDangky->TextMatrix(r, frmReg::ColCode) == lower);
    messages->expectMessage(u"Bạn có chắc chắn xoá các học sinh đã chọn không?"_s, 6);
    w->cmdDelete->click();
    EXPECT_EQ(gridCodes(w), QStringList{upper});
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_EQ(registeredIn(u"01"_s), QStringList{upper});

    // Grade 10 registers him back, and the other once.
    tick(w->lstDS, u"Khối 10"_s);
    w->cmdApply->click();
    const QStringList shown = gridCodes(w);
    EXPECT_EQ(shown.count(lower), 1);
    EXPECT_EQ(shown.count(upper), 1);
    EXPECT_EQ(codeSet(shown), codeSet(attendingOfClass(u"10A1"_s)) + codeSet(attendingOfClass(u"10A2"_s)));
    EXPECT_EQ(shown.size(), codeSet(shown).size());
    w->Toolbar1_ButtonClick(u"Save"_s);
    EXPECT_EQ(codeSet(registeredIn(u"01"_s)), codeSet(shown));
}

} // namespace
