// The bag-coding window: what it opens on and what refuses it, coding and
// saving new and stored bags, shared codes refused by name, a failed save
// that keeps the bags new, the question about unsaved codes, and the length
// box.
#include "anonymise/frmTuibaithi.h"

#include "PaperBagsFixture.h"
#include "anonymise/AnonymiseWindows.h"
#include "anonymise/CodeCollisions.h"
#include "common/MainWindowCommands.h"
#include "data/SchoolData.h"
#include "platform/grid/FlexGrid.h"
#include "support/WindowReading.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

namespace {

const QString NoSubjects = u"Chưa chọn môn thi cho nhóm !<bo Đó&ng><ix>"_s;
const QString NobodySat = u"Môn thi này chưa thi hoặc không có học sinh thi ! <b><bo Đó&ng><nb><ix>"_s;
const QString SaveFailure = u"Lỗi ở Procedure CmdUpdate_Click trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s;
const QString AskSave = u"Bạn có muốn ghi lại mã hoá túi bài thi không ?"_s;
const QString LengthTooLarge = u"Bạn hãy nhập giá trị nhỏ hơn hoặc bằng 7 ! <b><bo Đó&ng><nb><ix>"_s;
const QString CodingFailure = u"Lỗi ở Procedure Mahoatbt trong frmtuibaithi ! <b><bo Đó&ng><nb><ix>"_s;

class frmTuibaithiTest : public testsupport::PaperBagsFixture
{
protected:
    void SetUp() override
    {
        PaperBagsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        addGroup(u"01"_s, u"Khối 10"_s, u"A"_s);
        addGroup(u"02"_s, u"Khối 11"_s, u"B"_s);
        addSubject(u"01"_s, u"TOAN"_s, u"Toán"_s);
        addSubject(u"01"_s, u"VAN"_s, u"Văn"_s);
        addSubject(u"02"_s, u"TOANHOCXY"_s, u"Đại số"_s);
        // Group 01 sat Toán in rooms 1 (two) and 2 (one); Văn in room 2 only.
        addCandidate(u"a1"_s, u"01"_s, 1, 1, u"K01"_s, {u"TOAN"_s});
        addCandidate(u"a2"_s, u"01"_s, 1, 2, u"K02"_s, {u"TOAN"_s});
        addCandidate(u"a3"_s, u"01"_s, 2, 1, u"K03"_s, {u"TOAN"_s, u"VAN"_s});
        addCandidate(u"b1"_s, u"02"_s, 1, 1, u"L01"_s, {u"TOANHOCXY"_s});
        addCandidate(u"b2"_s, u"02"_s, 2, 1, u"L02"_s, {u"TOANHOCXY"_s});
    }
    void TearDown() override
    {
        MainWindowCommands::clear();
        PaperBagsFixture::TearDown();
    }

    static QStringList column(const frmTuibaithi* w, int col) { return testsupport::gridColumn(w->VSFtuibaithi, col); }
    static void choose(QComboBox* list, const QString& text) { testsupport::chooseEntry(list, text); }
};

TEST_F(frmTuibaithiTest, OpensOnTheFirstGroupsFirstSubjectAndIsRefusedOtherwise)
{
    frmTuibaithi* w = Forms::get<frmTuibaithi>();
    ASSERT_TRUE(w->isLoaded);
    EXPECT_EQ(w->CboNhom->currentText(), u"Khối 10"_s);
    EXPECT_EQ(w->CboMon->currentText(), u"Toán"_s);
    EXPECT_EQ(w->VSFtuibaithi->TextMatrix(0, 2), u"Mã hoá túi bài thi"_s);
    EXPECT_EQ(column(w, 1), (QStringList{u"1"_s, u"2"_s}));
    EXPECT_EQ(column(w, 3), (QStringList{u"2"_s, u"1"_s}));
    EXPECT_FALSE(w->CmdUpdate->isEnabled());
    EXPECT_FALSE(w->TxtDodai->isEnabled());
    Forms::unload(w);
    Forms::deleteUnloaded();

    // Refused through the command's opener: silently where coding may not
    // run now, with the failing step's message otherwise.
    RegisterAnonymiseWindows();
    const OpenRequest request{u"frmTuibaithi"_s, mainwin::ShowMode::Modal, nullptr, u"mnuKtaoTuibaithi"_s};
    const struct
    {
        int stage, level, keyStatus;
    } silent[] = {{2, 0, 0}, {3, 1, 0}, {3, 0, 1}};
    CurrentExam.KeyPhachType = 1;
    for (const auto& s : silent) {
        CurrentExam.ExamStatus = quint8(s.stage);
        CurrentUserLevel = quint8(s.level);
        CurrentExam.KeyPhachStatus = quint8(s.keyStatus);
        EXPECT_TRUE(MainWindowCommands::open(request));
        EXPECT_EQ(Forms::find<frmTuibaithi>(), nullptr);
    }
    CurrentExam.ExamStatus = 3;
    CurrentUserLevel = 0;
    CurrentExam.KeyPhachStatus = 0;
    YearConnection.execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaMon = 'TOAN'"_s);
    // A first subject nobody has sat says so but leaves the window open, so
    // that another subject can be chosen.
    messages().expectMessage(NobodySat);
    frmTuibaithi* open = Forms::get<frmTuibaithi>();
    EXPECT_TRUE(open->isLoaded);
    EXPECT_EQ(open->VSFtuibaithi->Rows(), 1);
    EXPECT_FALSE(open->bagsListed());
    Forms::unload(open);
    Forms::deleteUnloaded();
    YearConnection.execute(u"DELETE FROM exmPhanNhomMon WHERE MaNhom = '01'"_s);
    messages().expectMessage(NoSubjects);
    EXPECT_TRUE(MainWindowCommands::open(request));
    EXPECT_EQ(Forms::find<frmTuibaithi>(), nullptr);
    EXPECT_TRUE(MainWindowCommands::hasOpener(u"frmNhapPhachBT"_s));
}

TEST_F(frmTuibaithiTest, CodesAndSavesNewBagsThenRecodesTheStoredOnes)
{
    frmTuibaithi* w = Forms::get<frmTuibaithi>();
    ASSERT_TRUE(w->isLoaded);
    w->Check1->click();
    EXPECT_TRUE(w->TxtDodai->isEnabled());
    w->TxtDodai->setText(u"3"_s);
    w->CmdMahoa->click();
    EXPECT_EQ(column(w, 2), (QStringList{u"ATOAN001"_s, u"ATOAN002"_s}));
    ASSERT_TRUE(w->CmdUpdate->isEnabled());
    w->CmdUpdate->click();
    EXPECT_FALSE(w->CmdUpdate->isEnabled());
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:ATOAN001:2"_s, u"2:ATOAN002:1"_s}));

    // The length box is kept but unused once unticked; the other order.
    w->Check1->click();
    w->Optmh2->click();
    w->CmdMahoa->click();
    w->CmdUpdate->click();
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:TOANA1:2"_s, u"2:TOANA2:1"_s}));
    EXPECT_EQ(w->TxtDodai->text(), u"3"_s);

    // Another subject: a lone paper gets its bag.
    choose(w->CboMon, u"Văn"_s);
    EXPECT_EQ(column(w, 1), QStringList{u"2"_s});
    w->CmdMahoa->click();
    w->CmdUpdate->click();
    EXPECT_EQ(storedBags(u"01"_s, u"VAN"_s), QStringList{u"2:VANA1:1"_s});
}

TEST_F(frmTuibaithiTest, SharedOrImpossibleCodesAreRefused)
{
    frmTuibaithi* w = Forms::get<frmTuibaithi>();
    ASSERT_TRUE(w->isLoaded);
    choose(w->CboNhom, u"Khối 11"_s);
    EXPECT_EQ(w->CboMon->currentText(), u"Đại số"_s);
    // B and TOANHOCXY fill the ten characters: with a typed length every
    // code is the prefix alone.
    w->Check1->click();
    w->TxtDodai->setText(u"2"_s);
    w->CmdMahoa->click();
    EXPECT_EQ(column(w, 2), (QStringList{u"BTOANHOCXY"_s, u"BTOANHOCXY"_s}));
    messages().expectMessage(codecollisions::CollisionMessage({u"BTOANHOCXY"_s}));
    w->CmdUpdate->click();
    EXPECT_TRUE(storedBags(u"02"_s, u"TOANHOCXY"_s).isEmpty());
    EXPECT_TRUE(w->listing().isNew);

    // A longer symbol leaves no room at all: nothing is coded.
    YearConnection.execute(u"UPDATE exmDSnhom SET GP = 'BB' WHERE MaNhom = '02'"_s);
    choose(w->CboNhom, u"Khối 11"_s);
    messages().expectMessage(CodingFailure);
    w->CmdMahoa->click();
    EXPECT_EQ(column(w, 2), (QStringList{QString(), QString()}));
    EXPECT_FALSE(w->CmdUpdate->isEnabled());
}

TEST_F(frmTuibaithiTest, AFailedSaveKeepsTheBagsNewAndASecondSaveAddsThem)
{
    frmTuibaithi* w = Forms::get<frmTuibaithi>();
    ASSERT_TRUE(w->isLoaded);
    YearConnection.execute(u"CREATE TRIGGER failRoom2 BEFORE INSERT ON exmTuibaithi WHEN NEW.PhongThi = 2 "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    w->CmdMahoa->click();
    messages().expectMessage(SaveFailure);
    w->CmdUpdate->click();
    EXPECT_TRUE(storedBags(u"01"_s, u"TOAN"_s).isEmpty());
    EXPECT_TRUE(w->listing().isNew);
    EXPECT_FALSE(w->CmdUpdate->isEnabled());

    YearConnection.execute(u"DROP TRIGGER failRoom2"_s);
    w->CmdMahoa->click();
    w->CmdUpdate->click();
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:ATOAN1:2"_s, u"2:ATOAN2:1"_s}));
}

TEST_F(frmTuibaithiTest, UnsavedCodesAreAskedAboutOnce)
{
    frmTuibaithi* w = Forms::get<frmTuibaithi>();
    ASSERT_TRUE(w->isLoaded);
    // Yes at a change of group stores the codes still shown.
    w->CmdMahoa->click();
    messages().expectMessage(AskSave, msgbox::ResultYes);
    choose(w->CboNhom, u"Khối 11"_s);
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:ATOAN1:2"_s, u"2:ATOAN2:1"_s}));
    EXPECT_EQ(w->groupCode(), u"02"_s);

    // No at a change of subject drops them; closing asks nothing more.
    choose(w->CboNhom, u"Khối 10"_s);
    w->Optmh2->click();
    w->CmdMahoa->click();
    messages().expectMessage(AskSave, msgbox::ResultNo);
    choose(w->CboMon, u"Văn"_s);
    EXPECT_EQ(storedBags(u"01"_s, u"TOAN"_s), (QStringList{u"1:ATOAN1:2"_s, u"2:ATOAN2:1"_s}));
    EXPECT_FALSE(w->CmdUpdate->isEnabled());

    // Closing with codes unsaved asks; no leaves nothing stored.
    w->CmdMahoa->click();
    messages().expectMessage(AskSave, msgbox::ResultNo);
    w->CmdExit->click();
    EXPECT_TRUE(storedBags(u"01"_s, u"VAN"_s).isEmpty());
}

TEST_F(frmTuibaithiTest, TheLengthBoxTakesOneDigitUpToSevenAndEnterMovesOn)
{
    frmTuibaithi* w = Forms::get<frmTuibaithi>();
    ASSERT_TRUE(w->isLoaded);
    w->Check1->click();
    // Enter in the box moves on; it does not press the default button.
    w->show();
    w->CmdMahoa->click();
    QTest::keyClick(w->TxtDodai, Qt::Key_Return);
    EXPECT_TRUE(w->CmdUpdate->isEnabled());
    EXPECT_TRUE(storedBags(u"01"_s, u"TOAN"_s).isEmpty());
    const struct
    {
        const char16_t* typed;
        const char16_t* kept;
        bool message;
    } cases[] = {{u"0", u"0", false}, {u"7", u"7", false}, {u"8", u"", true},
                 {u"9", u"", true},   {u"x", u"", false},  {u"-", u"", false}};
    for (const auto& c : cases) {
        w->TxtDodai->clear();
        if (c.message)
            messages().expectMessage(LengthTooLarge);
        w->TxtDodai->setText(QString::fromUtf16(c.typed));
        EXPECT_EQ(w->TxtDodai->text(), QString::fromUtf16(c.kept)) << QString::fromUtf16(c.typed).toStdString();
    }
}

} // namespace
