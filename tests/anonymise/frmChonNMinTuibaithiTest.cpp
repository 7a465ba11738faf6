// The dialog of the bag printouts: the main window's commands open it only
// when the printout may be made, under the caption of the code; the group
// choice and its refusals; OK drawing every subject with bags into the print
// window, which draws it again and shows the dialog again when it closes;
// some subjects chosen through the selection list, and the refusals of a
// choice made for another group or subject list, or of none; stored names
// decoded; groups told apart by their entry, codes with quotes printing.
#include "anonymise/frmChonNMinTuibaithi.h"

#include "BagPrintoutsFixture.h"
#include "anonymise/AnonymiseWindows.h"
#include "anonymise/frmDSTuibt.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/frmPrint.h"
#include "support/FailedDrawing.h"
#include "support/PrintToFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;
using Dialog = frmChonNMinTuibaithi;

namespace {

// The subject line of every page drawn into the print window.
QStringList drawnSubjects(const VPDocument& doc)
{
    QStringList out;
    for (int page = 1; page <= doc.PageCount(); ++page)
        for (const vp::TextItem& t : doc.page(page).texts)
            if (t.table < 0 && t.text.startsWith(u"Môn thi : "_s))
                out << t.text.mid(10);
    return out;
}

// The main window's command for the code, as frmSeas asks for it.
bool runCommand(ReportCode code)
{
    CurrentReportCode = code;
    return MainWindowCommands::open(
        OpenRequest{u"frmChonNMinTuibaithi"_s, ShowMode::ModalOwned, nullptr,
                    code == ReportCode::BagLockCodes ? u"mnuInMakhoaTuiBthi"_s : u"mnuInDSTuibaithi"_s});
}

// Ticks the given items of the selection list once it is shown, then runs
// `close` on it.
void answerSelectionList(const std::vector<int>& ticked, const std::function<void(frmDSTuibt*)>& close)
{
    QTimer::singleShot(0, [ticked, close] {
        frmDSTuibt* list = Forms::find<frmDSTuibt>();
        ASSERT_NE(list, nullptr);
        for (const int i : ticked)
            list->lstTuibt->item(i)->setCheckState(Qt::Checked);
        close(list);
    });
}

} // namespace

class frmChonNMinTuibaithiTest : public testsupport::BagPrintoutsFixture
{
protected:
    void SetUp() override
    {
        BagPrintoutsFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        RegisterAnonymiseWindows();
    }

    Dialog* loaded()
    {
        Dialog* w = Forms::get<Dialog>();
        EXPECT_TRUE(w->isLoaded);
        return w;
    }

    static void chooseGroup(Dialog* w, int index)
    {
        w->cboNhom->setCurrentIndex(index);
        w->cboNhom_Click();
    }
};

TEST_F(frmChonNMinTuibaithiTest, TheCommandsOpenItOnlyWhenThePrintoutMayBeMade)
{
    standardGroups();
    // Allowed: shown modally under the caption of the code, the frame's
    // caption the same under both.
    for (const ReportCode code : {ReportCode::BagLockCodes, ReportCode::BagList}) {
        SCOPED_TRACE(int(code));
        bool seen = false;
        QTimer::singleShot(0, [&seen, code] {
            Dialog* w = Forms::find<Dialog>();
            ASSERT_NE(w, nullptr);
            seen = w->isVisible() && w->isModal();
            EXPECT_EQ(w->windowTitle(),
                      code == ReportCode::BagLockCodes ? u"In bang ma khoa tui bai thi"_s
                                                       : u"In danh sach tui bai thi"_s);
            EXPECT_EQ(w->fraChon->title(), u"In bảng mã khoá túi bài thi"_s);
            EXPECT_EQ(w->cboNhom->count(), 2);
            EXPECT_TRUE(w->optAll->isChecked());
            EXPECT_FALSE(w->cmdChonmon->isEnabled());
            EXPECT_TRUE(w->cmdOk->isEnabled());
            w->cmdExit->click();
        });
        ASSERT_TRUE(runCommand(code));
        EXPECT_TRUE(seen);
        EXPECT_EQ(Forms::find<Dialog>(), nullptr);
        Forms::deleteUnloaded();
    }

    // Refused: the dialog checks for itself and is never shown.
    struct Case
    {
        const char* name;
        ReportCode code;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"lock codes for data entry", ReportCode::BagLockCodes, [] { CurrentUserLevel = 1; }},
        {"bag list for a user", ReportCode::BagList, [] { CurrentUserLevel = 2; }},
        {"mark entry stage", ReportCode::BagList, [] { CurrentExam.ExamStatus = 4; }},
        {"no bags and codes", ReportCode::BagLockCodes, [] { CurrentExam.KeyPhach = 0; }},
        {"no exam loaded", ReportCode::BagLockCodes, [] { ExamDataStatus = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        ASSERT_TRUE(runCommand(c.code));
        EXPECT_EQ(Forms::find<Dialog>(), nullptr);
        Forms::deleteUnloaded();
        CurrentUserLevel = 0;
        CurrentExam.ExamStatus = 3;
        CurrentExam.KeyPhach = 1;
        ExamDataStatus = 1;
    }
}

TEST_F(frmChonNMinTuibaithiTest, WithoutAGroupTheDialogIsNotShownAndDoesNothing)
{
    messages().expectMessage(u"Chưa nhập nhóm thi !<bo Đó&ng><ix>"_s);
    ASSERT_TRUE(runCommand(ReportCode::BagList));
    EXPECT_EQ(Forms::find<Dialog>(), nullptr);
    EXPECT_EQ(messages().pendingExpectations(), 0);

    // Loaded directly, its controls do nothing while its load flag is false.
    messages().expectMessage(u"Chưa nhập nhóm thi !"_s);
    Dialog* w = Forms::get<Dialog>();
    EXPECT_FALSE(w->isLoaded);
    EXPECT_FALSE(w->cmdOk->isEnabled());
    w->optOnly->setChecked(true);
    EXPECT_FALSE(w->cmdChonmon->isEnabled());
    w->cboNhom_Click();
    w->cmdOk_Click();
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
}

TEST_F(frmChonNMinTuibaithiTest, AGroupWithoutSubjectsOrBagsCannotPrint)
{
    // The first group has subjects but no bags: OK is off, silently.
    addGroup(u"00"_s, u"Khối 9"_s);
    assign(u"00"_s, u"ZZ"_s);
    standardGroups();
    addGroup(u"03"_s, u"Khối 12"_s);
    Dialog* w = loaded();
    EXPECT_FALSE(w->cmdOk->isEnabled());

    chooseGroup(w, 1);
    EXPECT_TRUE(w->cmdOk->isEnabled());
    EXPECT_EQ(w->maNhom, u"01"_s);

    messages().expectMessage(u"Nhóm này chưa chọn môn thi ! <b><bo Đó&ng><nb><ix>"_s);
    chooseGroup(w, 3);
    EXPECT_FALSE(w->cmdOk->isEnabled());

    messages().expectMessage(u"Các môn chưa mã hoá túi bài thi! <b><bo Đó&ng><nb><ix>"_s);
    chooseGroup(w, 0);
    EXPECT_FALSE(w->cmdOk->isEnabled());
    EXPECT_EQ(messages().pendingExpectations(), 0);
}

TEST_F(frmChonNMinTuibaithiTest, OkDrawsEverySubjectWithBagsAndThePrintWindowRedrawsAndReshowsIt)
{
    standardGroups();
    Dialog* w = loaded();
    w->show();
    w->cmdOk_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(Forms::isLoaded(w));
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Hoá học"_s, u"Toán"_s}));
    EXPECT_EQ(p->VP->PageCount(), 2);
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/2"_s);

    // The print window draws it again from the choice in the dialog.
    chooseGroup(w, 1);
    ASSERT_TRUE(reports::redraw(ReportCode::BagLockCodes));
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Toán"_s}));
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/1"_s);

    // Closing the print window shows the dialog again, modeless.
    ASSERT_TRUE(reports::reshowOnClose(ReportCode::BagLockCodes));
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->cboNhom->currentIndex(), 1);

    // An operator who may no longer print gets nothing drawn.
    CurrentUserLevel = 1;
    chooseGroup(w, 0);
    EXPECT_FALSE(w->PrintMain());
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Toán"_s}));
    CurrentUserLevel = 0;

    // The command again loads the dialog afresh, under its own code.
    QTimer::singleShot(0, [] {
        Dialog* again = Forms::find<Dialog>();
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->windowTitle(), u"In danh sach tui bai thi"_s);
        EXPECT_EQ(again->cboNhom->currentIndex(), 0);
        again->cmdExit->click();
    });
    ASSERT_TRUE(runCommand(ReportCode::BagList));
    // After Huỷ lệnh the dialog is gone and a redraw draws nothing.
    EXPECT_EQ(Forms::find<Dialog>(), nullptr);
    EXPECT_FALSE(reports::canRedraw(ReportCode::BagList));
}

TEST_F(frmChonNMinTuibaithiTest, SomeSubjectsPrintTheTickedOnesForTheGroupTheyWereChosenFor)
{
    standardGroups();
    Dialog* w = loaded();
    w->show();
    w->optOnly->click();
    ASSERT_TRUE(w->cmdChonmon->isEnabled());

    // Never chosen: refused, the dialog stays.
    const QString chooseAgain = u"Bạn hãy chọn lại môn thi ! <b><bo Đó&ng><nb><ix>"_s;
    messages().expectMessage(chooseAgain);
    w->cmdOk_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);

    // The list offers the subjects with bags; Toán ticked.
    QStringList offered;
    answerSelectionList({1}, [&offered](frmDSTuibt* list) {
        for (int i = 0; i < list->lstTuibt->count(); ++i)
            offered << list->lstTuibt->item(i)->text();
        list->cmdChon_Click();
    });
    w->cmdChonmon_Click();
    EXPECT_EQ(offered, (QStringList{u"Môn Hoá học"_s, u"Môn Toán"_s}));
    EXPECT_EQ(w->strVitri, u"0110"_s);
    EXPECT_EQ(w->strMon, u"01"_s);
    EXPECT_EQ(w->nMon, 1);
    w->cmdOk_Click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Toán"_s}));
    EXPECT_EQ(p->txtPage->text(), u"Tr: 1/1"_s);
    ASSERT_TRUE(reports::reshowOnClose(ReportCode::BagLockCodes));

    // Another group: the choice was not made for it. The print window keeps
    // what it shows.
    chooseGroup(w, 1);
    messages().expectMessage(chooseAgain);
    w->cmdOk_Click();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Toán"_s}));

    // The group's subjects changed since the choice: the positions would
    // point at other subjects.
    chooseGroup(w, 0);
    addSubject(u"01"_s, u"BI"_s, u"Bài tập"_s);
    messages().expectMessage(chooseAgain);
    w->cmdOk_Click();
    EXPECT_EQ(messages().pendingExpectations(), 0);

    // Hủy in the list leaves no subject ticked.
    answerSelectionList({0}, [](frmDSTuibt* list) { list->cmdHuy_Click(); });
    w->cmdChonmon_Click();
    EXPECT_EQ(w->strVitri, u"00110"_s);
    messages().expectMessage(u"Bạn chưa chọn môn thi ! <b><bo Đó&ng><nb><ix>"_s);
    w->cmdOk_Click();
    EXPECT_TRUE(w->isVisible());

    // Both ticked after the new subject came: Hoá học and Toán, in order.
    answerSelectionList({0, 1}, [](frmDSTuibt* list) { list->cmdChon_Click(); });
    w->cmdChonmon_Click();
    w->cmdOk_Click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Hoá học"_s, u"Toán"_s}));
}

TEST_F(frmChonNMinTuibaithiTest, StoredNamesAreShownAndPrintedDecoded)
{
    // A school whose data are in TCVN3: names are stored in its bytes.
    DataCharset = 1;
    const auto stored = [](const QString& shown) { return VietTextHelper::encode(shown, 1); };
    addGroup(u"01"_s, stored(u"Khối 10"_s));
    addSubject(u"01"_s, u"HO"_s, stored(u"Hoá học"_s));
    addBag(u"01"_s, u"HO"_s, 1, u"AHO1"_s, 12);
    ASSERT_NE(stored(u"Hoá học"_s), u"Hoá học"_s);

    Dialog* w = loaded();
    EXPECT_EQ(w->cboNhom->currentText(), u"Khối 10"_s);
    w->optOnly->click();
    QStringList offered;
    answerSelectionList({0}, [&offered](frmDSTuibt* list) {
        offered << list->lstTuibt->item(0)->text();
        list->cmdChon_Click();
    });
    w->cmdChonmon_Click();
    EXPECT_EQ(offered, (QStringList{u"Môn Hoá học"_s}));
    w->cmdOk_Click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Hoá học"_s}));
    bool titled = false;
    for (const vp::TextItem& t : p->VP->page(1).texts)
        titled = titled || t.text.contains(u"BẢNG MÃ KHOÁ TÚI BÀI THI - KHỐI 10"_s);
    EXPECT_TRUE(titled);
}

TEST_F(frmChonNMinTuibaithiTest, GroupsAreFoundByTheirEntryQuotesAndTwinNamesIncluded)
{
    // Two groups of one name, the second's name and codes with quotes and
    // brackets: each entry prints its own group's subjects.
    addGroup(u"1'"_s, u"Khối ]'"_s);
    addGroup(u"2]"_s, u"Khối ]'"_s);
    addSubject(u"1'"_s, u"T]'"_s, u"Toán]'"_s);
    addSubject(u"2]"_s, u"V'"_s, u"Văn'"_s);
    addBag(u"1'"_s, u"T]'"_s, 1, u"1T]'1"_s, 5);
    addBag(u"2]"_s, u"V'"_s, 1, u"2V'1"_s, 6);

    Dialog* w = loaded();
    w->cmdOk_Click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Toán]'"_s}));
    chooseGroup(w, 1);
    EXPECT_EQ(w->maNhom, u"2]"_s);
    ASSERT_TRUE(reports::redraw(ReportCode::BagLockCodes));
    EXPECT_EQ(drawnSubjects(*p->VP), (QStringList{u"Văn'"_s}));
}

TEST_F(frmChonNMinTuibaithiTest, AFailedDrawingLeavesNoDocumentAndShowsTheMessageOfPrintMain)
{
    standardGroups();
    Dialog* w = loaded();
    w->show();
    w->cmdOk_Click();
    testsupport::expectFailedDrawingDiscarded(
        messages(), [] { reports::redraw(ReportCode::BagLockCodes); },
        u"Lỗi trong Function PrintMain trong frmChonNMinTuibaithi !"_s, u"Tessarin"_s);
}

TEST_F(frmChonNMinTuibaithiTest, APrintedFileThatCannotBeWrittenShowsTheMessageOfPrintMainWithTheReason)
{
    standardGroups();
    Dialog* w = loaded();
    w->show();
    w->cmdOk_Click();
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    const int pages = p->VP->PageCount();
    ASSERT_GT(pages, 0);

    // Printed to a file whose name is taken by a folder: the printout's own
    // message under the product's name, the reason beneath.
    testsupport::TempDir dir;
    const QString folder = dir.file(u"tuibaithi.pdf"_s);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString message = u"Lỗi trong Function PrintMain trong frmChonNMinTuibaithi !"_s;
    messages().expectMessage(message);
    testsupport::printToFile(*p, folder);
    EXPECT_EQ(messages().pendingExpectations(), 0);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().last().title, u"Tessarin"_s);
    EXPECT_TRUE(messages().last().text.startsWith(message));
    EXPECT_GT(messages().last().text.size(), message.size() + 30); // a reason follows the buttons' mark-up
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(p->VP->PageCount(), pages);
}
