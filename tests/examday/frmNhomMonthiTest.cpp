// The group-and-subject chooser: its load refusals and start group, the
// return to the remembered group, the refusal of a group whose subjects are
// not listed, the hand-off to the records window only once it has loaded the
// choice, mark entry reached by name, cancelling, and the opener's purpose.
#include "examday/frmNhomMonthi.h"

#include "ExamDayRecordsFixture.h"
#include "examday/ExamDayWindows.h"
#include "examday/frmTTChitietThi.h"
#include "print/ReportRegistry.h"
#include "print/frmPrint.h"
#include "platform/grid/FlexGrid.h"

#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace examday;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;

namespace {

const QString NoGroups = u"Chưa vào <b>danh sách nhóm thi<nb>!<bo Đồ&ng ý><ix>"_s;
const QString NoGroupHasSubjects = u"Tất cả các nhóm thi <b>đều chưa được phân môn thi<nb>!<bo Đồ&ng ý><ix>"_s;
const QString NoSubjects = u"Chưa phân <b>môn thi<nb> cho nhóm thi này!<bo Đồ&ng ý><ix>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString ReloadFailure
    = u"<br>Lỗi xảy ra khi lấy dữ liệu!<br>Hãy liên hệ với Công ty Kalvoro.<nb><bo Đồ&ng ý><ie>"_s;

QStringList items(const QComboBox* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

} // namespace

class frmNhomMonthiTest : public testsupport::ExamDayRecordsFixture
{
protected:
    // Chooses the entries and confirms for the purpose.
    frmNhomMonthi* confirm(int group, int subject, int purpose = 1)
    {
        frmNhomMonthi* chooser = Forms::get<frmNhomMonthi>();
        EXPECT_TRUE(chooser->isLoaded);
        NhomMonthiPurpose = purpose;
        chooser->show();
        chooser->cboNhomThi->setCurrentIndex(group);
        chooser->cboMonThi->setCurrentIndex(subject);
        chooser->cmdChon_Click();
        return chooser;
    }

    // Three groups: 01 with both subjects and a room, 02 with Văn and no
    // room, 03 with Toán and a room.
    void threeGroups()
    {
        addGroup(u"01"_s, u"Khối 6"_s, {u"ZT"_s, u"ZV"_s});
        addGroup(u"02"_s, u"Khối 7"_s, {u"ZV"_s});
        addGroup(u"03"_s, u"Khối 8"_s, {u"ZT"_s});
        addCandidate(u"a"_s, u"01"_s, 1, 1, u"A1"_s);
        addCandidate(u"b"_s, u"02"_s, QVariant(), 1, u"B1"_s);
        addCandidate(u"c"_s, u"03"_s, 4, 1, u"C1"_s);
    }
};

TEST_F(frmNhomMonthiTest, LoadRefusesWithoutGroupsOrSubjectsAndStartsOnAGroupWithSubjects)
{
    messages().expectMessage(NoGroups);
    EXPECT_FALSE(Forms::get<frmNhomMonthi>()->isLoaded);
    Forms::unload(Forms::find<frmNhomMonthi>());

    addGroup(u"01"_s, u"Khối 6"_s);
    addGroup(u"02"_s, u"Khối 7"_s);
    messages().expectMessage(NoGroupHasSubjects);
    EXPECT_FALSE(Forms::get<frmNhomMonthi>()->isLoaded);
    Forms::unload(Forms::find<frmNhomMonthi>());

    addGroup(u"03"_s, u"Khối 8"_s, {u"ZV"_s, u"ZT"_s});
    frmNhomMonthi* chooser = Forms::get<frmNhomMonthi>();
    ASSERT_TRUE(chooser->isLoaded);
    EXPECT_EQ(items(chooser->cboNhomThi), (QStringList{u"Khối 6"_s, u"Khối 7"_s, u"Khối 8"_s}));
    EXPECT_EQ(chooser->cboNhomThi->currentIndex(), 2);
    EXPECT_EQ(items(chooser->cboMonThi), (QStringList{u"Toán"_s, u"Văn"_s}));
    Choice choice;
    ASSERT_TRUE(chooser->selectedChoice(choice));
    EXPECT_EQ(choice, (Choice{u"03"_s, u"Khối 8"_s, u"ZT"_s, u"Toán"_s}));
}

TEST_F(frmNhomMonthiTest, AGroupWithoutSubjectsReturnsToTheConfirmedGroupAndIsNeverHandedOver)
{
    addGroup(u"01"_s, u"Khối 6"_s, {u"ZT"_s});
    addGroup(u"02"_s, u"Khối 7"_s);
    addGroup(u"03"_s, u"Khối 8"_s, {u"ZV"_s});
    addCandidate(u"a"_s, u"01"_s, 1, 1, u"A1"_s);
    addCandidate(u"c"_s, u"03"_s, 1, 1, u"C1"_s);
    frmNhomMonthi* chooser = confirm(0, 0);
    ASSERT_NE(Forms::find<frmTTChitietThi>(), nullptr);

    // The remembered group is the confirmed one, not the one shown last.
    chooser->show();
    chooser->cboNhomThi->setCurrentIndex(2);
    EXPECT_EQ(items(chooser->cboMonThi), QStringList{u"Văn"_s});
    messages().expectMessage(NoSubjects);
    chooser->cboNhomThi->setCurrentIndex(1);
    EXPECT_EQ(chooser->cboNhomThi->currentIndex(), 0);
    EXPECT_EQ(items(chooser->cboMonThi), QStringList{u"Toán"_s});

    // When the remembered group has lost its subjects meanwhile, the list
    // stays on the group without subjects with another group's subjects:
    // "Chọn" refuses it and hands nothing over.
    chooser->cboNhomThi->setCurrentIndex(2);
    YearConnection.execute(u"DELETE FROM exmPhanNhomMon WHERE MaNhom = '01'"_s);
    messages().expectMessage(NoSubjects);
    chooser->cboNhomThi->setCurrentIndex(1);
    EXPECT_EQ(chooser->cboNhomThi->currentIndex(), 0);
    EXPECT_EQ(items(chooser->cboMonThi), QStringList{u"Văn"_s});
    messages().expectMessage(NoSubjects);
    chooser->cmdChon_Click();
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(frmNhomMonthi::p_MaNhom, u"01"_s);
    EXPECT_EQ(frmNhomMonthi::p_MaMon, u"ZT"_s);
    EXPECT_EQ(Forms::find<frmTTChitietThi>()->choice().subjectCode, u"ZT"_s);
}

TEST_F(frmNhomMonthiTest, TheChoiceIsHandedOverOnlyOnceTheRecordsWindowHasLoadedIt)
{
    threeGroups();
    frmNhomMonthi* chooser = confirm(0, 1);
    frmTTChitietThi* w = Forms::find<frmTTChitietThi>();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isLoaded);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(Forms::isLoaded(chooser));
    EXPECT_EQ(frmNhomMonthi::handedOver(), (Choice{u"01"_s, u"Khối 6"_s, u"ZV"_s, u"Văn"_s}));
    EXPECT_EQ(w->lblTenMonThi->text(), u"Văn"_s);

    // Another choice reloads the open window in place.
    w->isModified = false;
    EXPECT_EQ(confirm(2, 0), chooser);
    EXPECT_EQ(Forms::find<frmTTChitietThi>(), w);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_EQ(frmNhomMonthi::handedOver(), (Choice{u"03"_s, u"Khối 8"_s, u"ZT"_s, u"Toán"_s}));
    EXPECT_EQ(w->lblTenNhomThi->text(), u"Khối 8"_s);
    EXPECT_EQ(w->cboPhongThi->currentText(), u"Phòng thi số 4"_s);

    // A group without rooms: the window's message, then the chooser's; the
    // window and the hand-off keep the previous choice, the chooser stays.
    w->tbrSave->setEnabled(true);
    w->isModified = true; // as after "Không" to the save question
    messages().expectMessage(NoRooms).expectMessage(ReloadFailure);
    confirm(1, 0);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_TRUE(w->isModified);
    EXPECT_EQ(frmNhomMonthi::handedOver(), (Choice{u"03"_s, u"Khối 8"_s, u"ZT"_s, u"Toán"_s}));
    EXPECT_EQ(w->choice(), frmNhomMonthi::handedOver());
    EXPECT_EQ(w->lblTenNhomThi->text(), u"Khối 8"_s);
    EXPECT_EQ(w->vsfGridTTChiTietThi->RowData(1).toString(), u"c"_s);
    w->isModified = false;

    // Cancel while the window is open only hides the chooser.
    chooser->cmdHuy_Click();
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(Forms::isLoaded(chooser));
}

TEST_F(frmNhomMonthiTest, AFailedFirstLoadClosesBothWindowsAndHandsNothingOver)
{
    threeGroups();
    messages().expectMessage(NoRooms);
    frmNhomMonthi* chooser = confirm(1, 0);
    EXPECT_FALSE(Forms::isLoaded(chooser));
    EXPECT_EQ(Forms::find<frmTTChitietThi>(), nullptr);
    EXPECT_EQ(frmNhomMonthi::handedOver(), Choice{});

    // Cancel without a working window unloads the chooser.
    chooser = Forms::get<frmNhomMonthi>();
    NhomMonthiPurpose = 1;
    chooser->cmdHuy_Click();
    EXPECT_FALSE(Forms::isLoaded(chooser));
}

TEST_F(frmNhomMonthiTest, MarkEntryIsReachedByNameAndTakesTheChoiceOnlyOnceLoaded)
{
    threeGroups();
    // Nothing plugged in: the chooser hides and stays loaded; nothing took
    // the choice, so it is not handed over.
    frmNhomMonthi* chooser = confirm(0, 0, 3);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(Forms::isLoaded(chooser));
    EXPECT_EQ(chooser->pendingChoice().subjectCode, u"ZT"_s);
    EXPECT_EQ(frmNhomMonthi::p_MaMon, QString());
    EXPECT_EQ(Forms::find<frmTTChitietThi>(), nullptr);

    // The window reads the pending choice and accepts it when it loaded.
    QStringList asked;
    bool loads = true;
    MainWindowCommands::setOpener(frmNhomMonthi::MarkEntryWindowName(), [&](const OpenRequest& r) {
        frmNhomMonthi* open = Forms::find<frmNhomMonthi>();
        asked << r.window + u':' + open->pendingChoice().groupCode + u':' + open->pendingChoice().subjectCode;
        if (loads)
            open->AcceptChoice();
    });
    confirm(2, 0, 3);
    EXPECT_EQ(asked, QStringList{u"frmNhapDSBD:03:ZT"_s});
    EXPECT_EQ(frmNhomMonthi::p_MaNhom, u"03"_s);
    EXPECT_EQ(frmNhomMonthi::p_TenNhom, u"Khối 8"_s);
    loads = false;
    confirm(0, 0, 3);
    EXPECT_EQ(frmNhomMonthi::p_MaNhom, u"03"_s) << "a refused load keeps the choice handed over before";
}

TEST_F(frmNhomMonthiTest, TheOpenerSetsThePurposeFromTheCommand)
{
    threeGroups();
    RegisterExamDayWindows();
    for (const auto& [command, purpose] : {std::pair{u"mn3Nhapdiem"_s, 3}, std::pair{u"mnuTTChiTietThi"_s, 1}}) {
        NhomMonthiPurpose = 0;
        int seen = -1;
        QTimer::singleShot(0, [&seen] {
            if (frmNhomMonthi* chooser = Forms::find<frmNhomMonthi>()) {
                seen = NhomMonthiPurpose;
                chooser->cmdHuy_Click();
            }
        });
        MainWindowCommands::open(OpenRequest{u"frmNhomMonthi"_s, ShowMode::Modal, nullptr, command});
        EXPECT_EQ(seen, purpose) << qPrintable(command);
        // Cancelled without a working window: unloaded.
        EXPECT_EQ(Forms::find<frmNhomMonthi>(), nullptr);
    }
}

TEST_F(frmNhomMonthiTest, StatusSheetsPrintTheChoiceTheListsShow)
{
    threeGroups();
    YearConnection.execute(u"UPDATE exmDangKyThi SET sttPhongthi = 1 WHERE MaNhom = '03'"_s);
    RegisterExamDayWindows(); // the print window's redraws
    frmNhomMonthi* chooser = Forms::get<frmNhomMonthi>();
    ASSERT_TRUE(chooser->isLoaded);
    chooser->cboNhomThi->setCurrentIndex(2);
    chooser->cboMonThi->setCurrentIndex(0);
    chooser->PrintDetail(false);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_GT(p->VP->tableCount(), 0);
    EXPECT_TRUE(reports::redraw(ReportCode::StatusDetailSheets));
    Forms::unload(chooser);
    EXPECT_FALSE(reports::canRedraw(ReportCode::StatusDetailSheets));
}
