// The exam-stage dialog: the stored stage is shown, and a stage reaches the
// file, the working exam and the menus only when the operator confirms it.
#include "common/MainWindowCommands.h"
#include "mainwin/OperatorTestFixture.h"
#include "mainwin/OperatorWindows.h"
#include "mainwin/StartupSequence.h"
#include "mainwin/frmExamTimer.h"
#include "mainwin/frmSeas.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

namespace {

// Leaves exactly one exmInfo row, for exam KT01 at stage 3, and mirrors it in CurrentExam. It logs
// in at level 0 and refreshes the menus, so each test starts from stage 3 menus: mn31Tinhtrangthi
// on and mn4Find off.
class StageDialogTest : public testsupport::OperatorTestFixture
{
protected:
    void SetUp() override
    {
        OperatorTestFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        main = std::make_unique<frmSeas>();
        ASSERT_TRUE(main->isLoadded);
        RegisterStartupWindows();
        // All rows are cleared first because storeStage and storedStage have no WHERE clause and
        // rely on a single row.
        YearConnection.execute(u"DELETE FROM exmInfo"_s);
        YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus) "
                               u"VALUES ('KT01', 'Thi học kỳ I', '2026-12-15', 3)"_s);
        SchoolName = u"Trường THPT Hòa Bình"_s;
        ExamDataStatus = 1;
        CurrentExam.ExamCode = u"KT01"_s;
        CurrentExam.ExamName = u"Thi học kỳ I"_s;
        CurrentExam.ExamDate = u"15/12/2026"_s;
        CurrentExam.ExamStatus = 3;
        CurrentUserLevel = 0;
        main->UpdateMenuState();
    }

    void TearDown() override
    {
        // The base fixture is torn down first. The commands are then cleared and the main window
        // destroyed before the unloaded forms are deleted.
        OperatorTestFixture::TearDown();
        MainWindowCommands::clear();
        main.reset();
        Forms::deleteUnloaded();
    }

    void storeStage(const QVariant& stage)
    {
        YearConnection.execute(u"UPDATE exmInfo SET ExamStatus = ?"_s, {stage});
    }

    QVariant storedStage() { return YearConnection.scalar(u"SELECT ExamStatus FROM exmInfo"_s); }

    // Finds the main window's action by its object name and reports whether it is enabled.
    bool menuOn(const char* item) { return main->findChild<QAction*>(QString::fromLatin1(item))->isEnabled(); }

    // The stages painted in the selected colour.
    QList<int> redStages(const frmExamTimer* dlg)
    {
        // Stage numbers 1 to 5 whose colour is exactly red (255, 0, 0). With stage 3 stored the
        // result is {3}, and with an unknown stage it is empty.
        QList<int> red;
        for (int s = 1; s <= 5; ++s)
            if (dlg->StageColor(s) == QColor(255, 0, 0))
                red << s;
        return red;
    }

    std::unique_ptr<frmSeas> main;
};

TEST_F(StageDialogTest, ShowsTheExamAndItsStoredStage)
{
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    ASSERT_TRUE(dlg->blLoad);
    EXPECT_EQ(dlg->windowTitle(), u"Trang thai thoi gian ky thi"_s);
    EXPECT_EQ(dlg->lblSchoolName->text(), u"Trường THPT Hòa Bình"_s);
    EXPECT_EQ(dlg->lblSchoolYear->text(), CurrentSchoolYear);
    EXPECT_EQ(dlg->lblExamName->text(), u"Kỳ thi:Thi học kỳ I"_s);
    EXPECT_EQ(dlg->txtNgaythi->text(), u"15/12/2026"_s);
    EXPECT_TRUE(dlg->txtNgaythi->isReadOnly());
    const QStringList names{u"Khởi tạo dữ liệu"_s, u"Chuẩn bị thi"_s, u"Tiến hành thi"_s, u"Nhập kết quả thi"_s,
                            u"Xử lý sau thi"_s};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dlg->StageLabels[size_t(i)]->text(), names[i]);
    // Only the stored stage is red; stage 1 keeps the normal colour.
    EXPECT_EQ(redStages(dlg), QList<int>{3});
    EXPECT_EQ(dlg->StageColor(1), dlg->NormalColor());
    EXPECT_EQ(dlg->SelectedStage, 3);
    // isVisibleTo is used because the dialog is not shown. Command1 is hidden until the school
    // name is double-clicked.
    EXPECT_FALSE(dlg->Command1->isVisibleTo(dlg));
}

TEST_F(StageDialogTest, EveryStageNameShowsWholeOnOneLine)
{
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    ASSERT_TRUE(dlg->blLoad);
    dlg->show();
    QApplication::processEvents();
    // Each of the five stage labels is checked separately, and SCOPED_TRACE names the failing one.
    for (const QLabel* label : dlg->StageLabels) {
        SCOPED_TRACE(label->objectName().toStdString());
        // The name as the label wraps it inside its margin: one line, at
        // least two pixels clear of the frame on either side.
        const QRect inside = label->contentsRect();
        const int m = label->margin();
        const QFontMetrics metrics = label->fontMetrics();
        // The bounding rectangle is measured with word wrap inside the contents shrunk by the
        // margin. A height equal to one line means the name did not wrap.
        const QRect text = metrics.boundingRect(inside.adjusted(m, m, -m, -m),
                                                int(label->alignment()) | Qt::TextWordWrap, label->text());
        EXPECT_EQ(text.height(), metrics.height());
        // Shrinking the contents by two pixels on each side and still containing the text gives
        // the two-pixel clearance.
        EXPECT_TRUE(inside.adjusted(2, 0, -2, 0).contains(text)) << text.width() << " wide in " << inside.width();
    }
}

TEST_F(StageDialogTest, LeavingWithoutConfirmingWritesNothing)
{
    for (const char* how : {"cancel", "escape"}) {
        SCOPED_TRACE(how);
        frmExamTimer* dlg = Forms::get<frmExamTimer>();
        dlg->show();
        // Label index 4 is stage 5, so clicking it turns only stage 5 red and sets SelectedStage
        // to 5 before the dialog is left.
        QTest::mouseClick(dlg->StageLabels[4], Qt::LeftButton);
        EXPECT_EQ(redStages(dlg), QList<int>{5});
        EXPECT_EQ(dlg->SelectedStage, 5);
        if (QByteArray(how) == "cancel")
            dlg->cmdCancel->click();
        else
            QTest::keyClick(dlg, Qt::Key_Escape);
        EXPECT_FALSE(Forms::isLoaded(dlg));
        // After cancel or Escape, the file, the working exam and the menus all still show stage 3.
        EXPECT_EQ(storedStage().toInt(), 3);
        EXPECT_EQ(CurrentExam.ExamStatus, 3);
        EXPECT_TRUE(menuOn("mn31Tinhtrangthi"));
        EXPECT_FALSE(menuOn("mn4Find"));
    }
}

TEST_F(StageDialogTest, ConfirmingWritesTheStageAndRefreshesTheMenus)
{
    ASSERT_TRUE(menuOn("mn31Tinhtrangthi"));
    ASSERT_FALSE(menuOn("mn4Find"));
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    // Label_Click(5) selects stage 5 directly. OK then writes it, copies it to CurrentExam and
    // refreshes the menus, which flip both checked items.
    dlg->Label_Click(5);
    dlg->cmdOK->click();
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(storedStage().toInt(), 5);
    EXPECT_EQ(CurrentExam.ExamStatus, 5);
    EXPECT_FALSE(menuOn("mn31Tinhtrangthi"));
    EXPECT_TRUE(menuOn("mn4Find"));

    // Backwards is allowed as well.
    dlg = Forms::get<frmExamTimer>();
    dlg->Label_Click(1);
    // Going back to stage 1 is written the same way through cmdOK_Click.
    dlg->cmdOK_Click();
    EXPECT_EQ(storedStage().toInt(), 1);
    EXPECT_EQ(CurrentExam.ExamStatus, 1);
}

TEST_F(StageDialogTest, ConfirmingTheShownStageWritesNothingAndLeavesTheMenus)
{
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    // A change the menus have not caught up with: a refresh would show it.
    CurrentUserLevel = 2;
    dlg->Label_Click(3);
    dlg->cmdOK_Click();
    EXPECT_EQ(storedStage().toInt(), 3);
    EXPECT_TRUE(menuOn("mnuSystimer"));
}

TEST_F(StageDialogTest, NoStoredStageCountsAsTheFirstAndIsWrittenOnlyWhenConfirmed)
{
    // A null and a zero stored stage are both shown as stage 1. Neither loading nor cancelling
    // writes anything; only OK stores 1.
    for (const QVariant& stored : {QVariant(), QVariant(0)}) {
        SCOPED_TRACE(stored.isNull() ? "Null" : "0");
        storeStage(stored);
        frmExamTimer* dlg = Forms::get<frmExamTimer>();
        EXPECT_EQ(redStages(dlg), QList<int>{1});
        EXPECT_EQ(dlg->SelectedStage, 1);
        EXPECT_EQ(storedStage(), stored);   // loading wrote nothing
        dlg->cmdCancel->click();
        EXPECT_EQ(storedStage(), stored);

        dlg = Forms::get<frmExamTimer>();
        dlg->cmdOK_Click();
        EXPECT_EQ(storedStage().toInt(), 1);
        EXPECT_EQ(CurrentExam.ExamStatus, 1);
    }
}

TEST_F(StageDialogTest, StageOutsideTheFiveHighlightsNothing)
{
    // Seven is outside the five stages, so nothing is red. Confirming without a choice keeps 7
    // stored.
    storeStage(7);
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    EXPECT_TRUE(redStages(dlg).isEmpty());
    dlg->cmdOK_Click();
    EXPECT_EQ(storedStage().toInt(), 7);

    dlg = Forms::get<frmExamTimer>();
    // Choosing a real stage afterwards is written and copied to CurrentExam as usual.
    dlg->Label_Click(2);
    dlg->cmdOK_Click();
    EXPECT_EQ(storedStage().toInt(), 2);
    EXPECT_EQ(CurrentExam.ExamStatus, 2);
}

TEST_F(StageDialogTest, AStageThatCannotBeStoredChangesNothing)
{
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    dlg->Label_Click(4);
    // With the row gone, storing stage 4 cannot succeed. An error is expected, the dialog stays
    // open, and the in-memory stage and the menus stay at stage 3.
    YearConnection.execute(u"DELETE FROM exmInfo"_s);   // the exam's row went away meanwhile
    messages().expectMessage(u"Lỗi số"_s);
    dlg->cmdOK_Click();
    EXPECT_TRUE(Forms::isLoaded(dlg));
    EXPECT_EQ(CurrentExam.ExamStatus, 3);
    EXPECT_TRUE(menuOn("mn31Tinhtrangthi"));
}

TEST_F(StageDialogTest, UnreadableStageFallsBackToTheOneInMemory)
{
    YearConnection.execute(u"ALTER TABLE exmInfo RENAME TO exmInfoGone"_s);
    CurrentExam.ExamStatus = 2;
    // A plain message and the specific one are scripted in order, since reading the stage fails
    // with the table renamed.
    messages().expectPlain();
    messages().expectMessage(
        u"Không lấy được thông tin thời gian hệ thống. Yêu cầu bạn thiết lập và mở lại! <by Đồ&ng ý>"_s);
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    EXPECT_TRUE(dlg->blLoad);
    // The dialog still loads and falls back to CurrentExam's stage 2.
    EXPECT_EQ(redStages(dlg), QList<int>{2});
    EXPECT_EQ(dlg->SelectedStage, 2);
    // The table is renamed back so TearDown finds it as before.
    YearConnection.execute(u"ALTER TABLE exmInfoGone RENAME TO exmInfo"_s);
}

TEST_F(StageDialogTest, WithoutAnExamTheCommandShowsNothing)
{
    // With no exam data open, opening frmExamTimer through the commands still reports true. Yet no
    // dialog is left loaded and no message appears.
    ExamDataStatus = 0;
    RegisterOperatorWindows();
    for (const char* name : {"frmQTND", "frmChangePW", "frmExamTimer"})
        EXPECT_TRUE(MainWindowCommands::hasOpener(QString::fromLatin1(name))) << name;
    // Loaded, found without an exam and unloaded again, without a message.
    EXPECT_TRUE(MainWindowCommands::open(OpenRequest{u"frmExamTimer"_s, mainwin::ShowMode::Modal, main.get()}));
    EXPECT_EQ(Forms::find<frmExamTimer>(), nullptr);
    EXPECT_EQ(storedStage().toInt(), 3);
}

TEST_F(StageDialogTest, HardLockButtonAppearsOnDoubleClickAndAsksFirst)
{
    // YearDbPath is set to the test database, and the lock command's opener is replaced by a
    // counter so its calls can be seen.
    YearDbPath = YearConnection.path();
    int locks = 0;
    MainWindowCommands::setOpener(u"mnuKhoasoKythi"_s, [&locks](const OpenRequest&) { ++locks; });
    frmExamTimer* dlg = Forms::get<frmExamTimer>();
    dlg->show();
    // A double-click on the school name reveals the hard-lock button.
    QTest::mouseDClick(dlg->lblSchoolName, Qt::LeftButton);
    EXPECT_TRUE(dlg->Command1->isVisible());

    const QString question = u"<b>Bạn thực sự muốn khóa sổ thi này bằng mọi giá?<nb><bn Không><by Đồng ý>"_s;
    // Each click asks the scripted question. Answer 7 leaves the counter at zero, and answer 6
    // runs the lock opener once.
    messages().expectMessage(question, 7);
    dlg->Command1->click();
    EXPECT_EQ(locks, 0);
    messages().expectMessage(question, 6);
    dlg->Command1->click();
    EXPECT_EQ(locks, 1);

    // A second double-click hides the button again, so the double-click toggles it.
    dlg->lblSchoolName_DblClick();
    EXPECT_FALSE(dlg->Command1->isVisible());
}

} // namespace
