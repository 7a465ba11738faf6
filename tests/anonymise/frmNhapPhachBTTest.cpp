// The anonymisation-code window: the first bag listed at opening, custom
// codes bag by bag (the bag's index by room), automatic codes across rooms,
// a lone paper coded, the save by pupil, shared codes refused by name, the
// question about unsaved codes, and the mode kept over a change of subject.
#include "anonymise/frmNhapPhachBT.h"

#include "PaperBagsFixture.h"
#include "anonymise/CodeCollisions.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/grid/FlexGrid.h"
#include "support/WindowReading.h"

#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString NoBags = u"Môn thi này chưa thi hoặc không có học sinh thi !<bo Đó&ng><ix>"_s;
const QString EmptyBag = u"Túi bài thi này không có bài thi !<b><bo Đó&ng><nb><ix>"_s;
const QString AskSave = u"Bạn đã đánh phách, có muốn ghi lại  không ?"_s;
const QString SaveFailure = u"Lỗi ở Procedure cmdUpdate_Click trong frmNhapPhachBT ! <b><bo Đó&ng><nb><ix>"_s;

class frmNhapPhachBTTest : public testsupport::PaperBagsFixture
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
        addSubject(u"02"_s, u"TOAN"_s, u"Toán"_s);
        // Room 4: three who sat (seats 2, 1, 3); room 1: one who sat, one
        // who did not; room 9 sat but has no bag. Văn: nobody bagged.
        addCandidate(u"a1"_s, u"01"_s, 4, 2, u"K01"_s, {u"TOAN"_s});
        addCandidate(u"a2"_s, u"01"_s, 4, 1, u"K02"_s, {u"TOAN"_s});
        addCandidate(u"a3"_s, u"01"_s, 4, 3, u"K03"_s, {u"TOAN"_s});
        addCandidate(u"a4"_s, u"01"_s, 1, 1, u"K04"_s, {u"TOAN"_s, u"VAN"_s});
        addCandidate(u"a5"_s, u"01"_s, 1, 2, u"K05"_s, {});
        addCandidate(u"a6"_s, u"01"_s, 9, 1, u"K06"_s, {u"TOAN"_s});
        addCandidate(u"b1"_s, u"02"_s, 1, 1, u"L01"_s, {u"TOAN"_s});
        YearConnection.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) VALUES "
                               u"('01', 'TOAN', 4, 'ATOAN2', 3), ('01', 'TOAN', 1, 'ATOAN1', 1), "
                               u"('02', 'TOAN', 1, 'BTOAN1', 1)"_s);
    }

    static QStringList column(const frmNhapPhachBT* w, int col) { return testsupport::gridColumn(w->VSFPhachBT, col); }
    static void choose(QComboBox* list, const QString& text) { testsupport::chooseEntry(list, text); }
};

TEST_F(frmNhapPhachBTTest, OpensOnTheFirstBagAndCodesBagByBag)
{
    frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
    ASSERT_TRUE(w->isLoaded);
    EXPECT_EQ(w->cboTuibaithi->count(), 2);
    EXPECT_EQ(w->cboTuibaithi->itemText(0), u"ATOAN1"_s); // room 1 first
    EXPECT_EQ(column(w, 1), QStringList{u"K04"_s});
    EXPECT_TRUE(w->VSFPhachBT->ColHidden(3));

    // A lone paper gets its code.
    w->CmdNhapphach->click();
    EXPECT_EQ(column(w, 2), QStringList{u"TOAN01"_s});
    w->CmdUpdate->click();
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"a4:TOAN01"_s});

    // The second bag by seat, the other layout.
    choose(w->cboTuibaithi, u"ATOAN2"_s);
    EXPECT_EQ(column(w, 1), (QStringList{u"K02"_s, u"K01"_s, u"K03"_s}));
    w->optKP2->click();
    w->CmdNhapphach->click();
    EXPECT_EQ(column(w, 2), (QStringList{u"11TOAN"_s, u"12TOAN"_s, u"13TOAN"_s}));
    w->CmdUpdate->click();
    EXPECT_EQ(storedCodes(u"TOAN"_s), (QStringList{u"a1:12TOAN"_s, u"a2:11TOAN"_s, u"a3:13TOAN"_s, u"a4:TOAN01"_s}));
    EXPECT_FALSE(w->CmdUpdate->isEnabled());

    // Listing the bag again shows the stored codes.
    choose(w->cboTuibaithi, u"ATOAN1"_s);
    EXPECT_EQ(column(w, 2), QStringList{u"TOAN01"_s});
}

TEST_F(frmNhapPhachBTTest, AutomaticCodesRunAcrossTheBaggedRooms)
{
    frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
    ASSERT_TRUE(w->isLoaded);
    w->optDPTudong->click();
    EXPECT_FALSE(w->cboTuibaithi->isEnabled());
    EXPECT_FALSE(w->fraKieuphach->isEnabled());
    EXPECT_EQ(w->cboTuibaithi->count(), 0);
    EXPECT_EQ(column(w, 1), (QStringList{u"K04"_s, u"K02"_s, u"K01"_s, u"K03"_s}));
    w->CmdNhapphach->click();
    w->CmdUpdate->click();
    EXPECT_EQ(storedCodes(u"TOAN"_s), (QStringList{u"a1:3"_s, u"a2:2"_s, u"a3:4"_s, u"a4:1"_s}));

    // Group 02 may use the same codes: its papers lie in bags of their own.
    choose(w->CboNhom, u"Khối 11"_s);
    w->CmdNhapphach->click();
    w->CmdUpdate->click();
    EXPECT_TRUE(storedCodes(u"TOAN"_s).contains(u"b1:1"_s));

    // Back to custom mode: the bag list comes back, optKP1 chosen.
    w->optDPTuychon->click();
    EXPECT_TRUE(w->cboTuibaithi->isEnabled());
    EXPECT_TRUE(w->optKP1->isChecked());
    EXPECT_EQ(w->cboTuibaithi->itemText(0), u"BTOAN1"_s);

    // A subject nobody of the group sat in a bagged room.
    choose(w->CboNhom, u"Khối 10"_s);
    messages().expectMessage(NoBags);
    choose(w->CboMon, u"Văn"_s);
    EXPECT_EQ(w->VSFPhachBT->Rows(), 1);
    EXPECT_EQ(w->cboTuibaithi->count(), 0); // no bag of another subject on offer

    // A window opened on that subject says so and stays open for another.
    Forms::unload(w);
    Forms::deleteUnloaded();
    YearConnection.execute(u"DELETE FROM exmTuibaithi WHERE MaMon = 'TOAN'"_s);
    messages().expectMessage(NoBags);
    w = Forms::get<frmNhapPhachBT>();
    EXPECT_TRUE(w->isLoaded);
    EXPECT_EQ(w->VSFPhachBT->TextMatrix(0, 2), u"Phách"_s); // the header row stands with no bag listed
}

TEST_F(frmNhapPhachBTTest, PapersChangedByAnotherCopySinceTheListingAreNotSaved)
{
    frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
    ASSERT_TRUE(w->isLoaded);
    w->optDPTudong->click();
    ASSERT_EQ(column(w, 1), (QStringList{u"K04"_s, u"K02"_s, u"K01"_s, u"K03"_s}));
    db::Connection other = db::Connection::open(YearDbPath);
    other.execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaHocSinh = 'a2' AND MaMon = 'TOAN'"_s);
    other.close();
    w->CmdNhapphach->click();
    messages().expectMessage(SaveFailure);
    w->CmdUpdate->click();
    EXPECT_TRUE(storedCodes(u"TOAN"_s).isEmpty());
    // Coded again, the save is still refused: the paper listed is gone.
    w->CmdNhapphach->click();
    messages().expectMessage(SaveFailure);
    w->CmdUpdate->click();
    EXPECT_TRUE(storedCodes(u"TOAN"_s).isEmpty());
}

TEST_F(frmNhapPhachBTTest, SharedCodesAndFailedSavesStoreNothing)
{
    frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
    ASSERT_TRUE(w->isLoaded);
    // The paper of the other bag holds a code that this bag's would repeat.
    YearConnection.execute(u"INSERT INTO exmPhach (MaHocSinh, MaMon, Phach) VALUES ('a4', 'TOAN', 'toan12')"_s);
    choose(w->cboTuibaithi, u"ATOAN2"_s);
    w->CmdNhapphach->click();
    EXPECT_EQ(column(w, 2), (QStringList{u"TOAN11"_s, u"TOAN12"_s, u"TOAN13"_s}));
    messages().expectMessage(codecollisions::CollisionMessage({u"TOAN12"_s}));
    w->CmdUpdate->click();
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"a4:toan12"_s});

    YearConnection.execute(u"CREATE TRIGGER failA3 BEFORE INSERT ON exmPhach WHEN NEW.MaHocSinh = 'a3' "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    YearConnection.execute(u"UPDATE exmPhach SET Phach = 'X' WHERE MaHocSinh = 'a4'"_s);
    w->CmdNhapphach->click();
    messages().expectMessage(SaveFailure);
    w->CmdUpdate->click();
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"a4:X"_s});
    EXPECT_FALSE(w->CmdUpdate->isEnabled());
}

TEST_F(frmNhapPhachBTTest, UnsavedCodesAreAskedAboutOnce)
{
    frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
    ASSERT_TRUE(w->isLoaded);
    w->CmdNhapphach->click();
    messages().expectMessage(AskSave, msgbox::ResultYes);
    choose(w->cboTuibaithi, u"ATOAN2"_s);
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"a4:TOAN01"_s});

    w->CmdNhapphach->click();
    messages().expectMessage(AskSave, msgbox::ResultNo);
    w->optDPTudong->click();
    EXPECT_FALSE(w->unsaved());

    w->CmdNhapphach->click();
    messages().expectMessage(AskSave, msgbox::ResultNo);
    w->CmdExit->click(); // one question, though the close asks again
    EXPECT_EQ(storedCodes(u"TOAN"_s), QStringList{u"a4:TOAN01"_s});
}

TEST_F(frmNhapPhachBTTest, AChangeOfSubjectKeepsTheModeAndCodesInIt)
{
    // Văn bagged as well: room 4's three and room 1's two sat it.
    YearConnection.execute(u"UPDATE exmChitietThi SET DaThi = -1 WHERE MaMon = 'VAN'"_s);
    YearConnection.execute(u"INSERT INTO exmTuibaithi (MaNhom, MaMon, PhongThi, Tuibaithi, SLbaithi) VALUES "
                           u"('01', 'VAN', 4, 'AVAN2', 3), ('01', 'VAN', 1, 'AVAN1', 2)"_s);
    const struct
    {
        const char* name;
        bool automatic;
        QStringList codes; // made for Văn after the change
        QStringList stored;
    } cases[] = {
        {"custom", false, {u"VAN01"_s, u"VAN02"_s}, {u"a4:VAN01"_s, u"a5:VAN02"_s}},
        {"automatic",
         true,
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s},
         {u"a1:4"_s, u"a2:3"_s, u"a3:5"_s, u"a4:1"_s, u"a5:2"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YearConnection.execute(u"DELETE FROM exmPhach"_s);
        frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
        ASSERT_TRUE(w->isLoaded);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        QRadioButton* mode = c.automatic ? w->optDPTudong : w->optDPTuychon;
        QRadioButton* other = c.automatic ? w->optDPTuychon : w->optDPTudong;
        QTest::mouseClick(mode, Qt::LeftButton);

        choose(w->CboMon, u"Văn"_s);
        EXPECT_TRUE(mode->isChecked());
        EXPECT_FALSE(other->isChecked());
        // The mode chosen again, by a click and by the space bar, as a user
        // makes sure of it: it stays chosen, the other stays off.
        QTest::mouseClick(mode, Qt::LeftButton);
        EXPECT_TRUE(mode->isChecked());
        mode->setFocus();
        QTest::keyClick(mode, Qt::Key_Space);
        EXPECT_TRUE(mode->isChecked());
        EXPECT_FALSE(other->isChecked());
        EXPECT_TRUE(w->optKP1->isChecked() || c.automatic);

        w->CmdNhapphach->click();
        EXPECT_EQ(column(w, 2), c.codes);
        ASSERT_TRUE(w->CmdUpdate->isEnabled());
        w->CmdUpdate->click();
        EXPECT_EQ(storedCodes(u"VAN"_s), c.stored);
        Forms::unload(w);
        Forms::deleteUnloaded();
    }
}

TEST_F(frmNhapPhachBTTest, ABagWhoseCandidatesAllMissedShowsAnEmptyList)
{
    YearConnection.execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaHocSinh = 'a4'"_s);
    messages().expectMessage(EmptyBag); // the first bag, at opening
    frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
    ASSERT_TRUE(w->isLoaded);
    EXPECT_EQ(w->VSFPhachBT->Rows(), 1);
    w->CmdNhapphach->click();
    EXPECT_FALSE(w->CmdUpdate->isEnabled());
}

} // namespace

// A save refused because another copy of the program changed the papers, or
// held the file past the wait, says why in Vietnamese beneath the window's
// own message, in one box.
TEST_F(frmNhapPhachBTTest, ARefusedSaveSaysWhyInVietnamese)
{
    frmNhapPhachBT* w = Forms::get<frmNhapPhachBT>();
    ASSERT_TRUE(w->isLoaded);
    w->optDPTudong->click();
    db::Connection other = db::Connection::open(YearDbPath);
    other.execute(u"UPDATE exmChitietThi SET DaThi = 0 WHERE MaHocSinh = 'a2' AND MaMon = 'TOAN'"_s);
    w->CmdNhapphach->click();
    messages().expectMessage(SaveFailure);
    w->CmdUpdate->click();
    EXPECT_EQ(messages().last().text,
              SaveFailure
                  + u"<br>Bài thi của học sinh a2 không còn nằm trong túi bài thi nào của môn thi (một bản "
                    u"khác của chương trình đã thay đổi dữ liệu). Chưa có số phách nào được ghi. Bạn hãy lấy "
                    u"lại danh sách bài thi rồi thực hiện lại."_s);

    other.execute(u"UPDATE exmChitietThi SET DaThi = -1 WHERE MaHocSinh = 'a2' AND MaMon = 'TOAN'"_s);
    {
        db::Transaction holding(other);
        other.execute(u"UPDATE exmTuibaithi SET SLbaithi = SLbaithi WHERE MaNhom = '02'"_s);
        YearConnection.execute(u"PRAGMA busy_timeout = 100"_s);
        w->CmdNhapphach->click();
        messages().expectMessage(SaveFailure);
        w->CmdUpdate->click();
        YearConnection.execute(u"PRAGMA busy_timeout = 5000"_s);
    }
    other.close();
    EXPECT_EQ(messages().last().text,
              SaveFailure
                  + u"<br>Một bản khác của chương trình (trên máy này hoặc trên máy khác) đang ghi vào dữ "
                    u"liệu này. Bạn hãy đợi giây lát rồi thực hiện lại."_s);
    EXPECT_TRUE(storedCodes(u"TOAN"_s).isEmpty());
}
