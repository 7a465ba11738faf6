// The grade-book transfer dialog: its load refusals, its lists and options,
// and runs through its button: the confirmation and the question before
// replacing marks each leaving the grade book as it was when refused, the
// input refusals, a failure midway reported and rolled back, and the main
// window's command opening it.
#include "transfer/frmExportSoDiem.h"

#include "GradeBookTransferFixture.h"
#include "common/MainWindowCommands.h"
#include "data/SchoolData.h"
#include "transfer/TransferWindows.h"

#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;

namespace {

// These are the dialog's message texts, matched through messages().expectMessage. Confirm and
// Replace are the two questions asked before anything is written; the tests answer 6 to go on and
// 7 to stop.
const QString NoYearData = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này."_s;
const QString NoMarks = u"Bạn chưa nhập điểm thi.<ix><bo Đóng>"_s;
const QString NoGroups = u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s;
const QString NoGroupSubjects = u"Bạn chưa thực hiện việc phân công môn thi cho từng nhóm.<ix><bo Đóng>"_s;
const QString NoMarkKinds = u"Chưa tồn tại danh sách kiểu điểm của hệ thống."_s;
const QString Confirm = u"Việc cập nhật điểm là <b>không thể thay đổi lại<nb>."_s;
// Only the tail of the replacement question, so it matches whatever count comes before it, such as
// the "Đã có <b>1<nb> " prefix used in the refused run.
const QString Replace = u"giá trị điểm trong sổ điểm ở cột điểm này."_s;

class frmExportSoDiemTest : public testsupport::GradeBookTransferFixture
{
protected:
    // Clears the openers registered by RegisterTransferWindows before the fixture's own teardown,
    // so one test's registrations do not reach the next.
    void TearDown() override
    {
        MainWindowCommands::clear();
        GradeBookTransferFixture::TearDown();
    }

    // blLoad stays false when the load was refused. The pointer is returned anyway, with the
    // failed expectation recorded.
    frmExportSoDiem* open()
    {
        frmExportSoDiem* w = Forms::get<frmExportSoDiem>();
        EXPECT_TRUE(w->blLoad);
        return w;
    }

    // Loads the dialog through the main window's command and expects it
    // refused with the message.
    void expectRefusedLoad(const QString& message)
    {
        // Names the expected message in any failure, since one test calls this several times.
        SCOPED_TRACE(message.toStdString());
        messages().expectMessage(message);
        // The command reports success even when the dialog refuses to load. The refusal shows only
        // in the next line, where no dialog is left loaded.
        EXPECT_TRUE(MainWindowCommands::open({.window = u"frmExportSoDiem"_s, .command = u"mn4ChuyenDiem"_s}));
        EXPECT_EQ(Forms::find<frmExportSoDiem>(), nullptr);
        // Checks that the message was consumed before the caller adds the next piece of data.
        messages().verify();
    }

    static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    static QStringList subjects(const frmExportSoDiem* w)
    {
        QStringList out;
        // Appends "+" to a ticked subject, e.g. "Toán+", so one list compares names and ticks
        // together.
        for (int i = 0; i < w->lstDSMon->count(); ++i)
            out << w->lstDSMon->item(i)->text() + (w->lstDSMon->item(i)->checkState() == Qt::Checked ? u"+"_s : u""_s);
        return out;
    }

    // Rows are indexes into lstDSMon in the order that subjects() shows.
    static void tick(frmExportSoDiem* w, std::initializer_list<int> rows)
    {
        for (int row : rows)
            w->lstDSMon->item(row)->setCheckState(Qt::Checked);
    }
};

// Data is added one piece at a time, so each load passes the previous refusal and stops at the
// next one: marks, groups, subjects assigned to a group, mark kinds. Closing the year connection
// then gives the year-data refusal.
TEST_F(frmExportSoDiemTest, RefusesToLoadWithoutEachPieceOfData)
{
    RegisterTransferWindows();
    expectRefusedLoad(NoMarks);
    // A candidate without a group, so that a mark can exist without groups.
    YearConnection.execute(u"INSERT INTO exmDangKyThi (MaHocSinh, Hoten) VALUES (?, 'HS')"_s, {p[0]});
    addMark(p[0], u"TOAN"_s, 5);
    expectRefusedLoad(NoGroups);
    // A group with no subjects: groups exist, but nothing is assigned.
    addGroup(u"01"_s, u"Khối 10"_s, {});
    expectRefusedLoad(NoGroupSubjects);
    addGroup(u"02"_s, u"Khối 11"_s, {u"TOAN"_s});
    // Group 02 satisfies the assignment check. Emptying rPLDiem leaves only the mark-kind list
    // missing.
    YearConnection.execute(u"DELETE FROM rPLDiem"_s);
    expectRefusedLoad(NoMarkKinds);
    YearConnection.close();
    expectRefusedLoad(NoYearData);
}

TEST_F(frmExportSoDiemTest, ListsFollowTheChosenGroupKindAndComparison)
{
    fillExam();
    // Set before opening, because the label is filled while the dialog loads.
    CurrentSchoolYear = u"2026-2027"_s;
    frmExportSoDiem* w = open();
    EXPECT_EQ(w->lblNienKhoa->text(), u"Năm học: 2026-2027"_s);
    EXPECT_EQ(entries(w->cboDSNhom), (QStringList{u"Khối 10"_s, u"Khối 11"_s}));
    EXPECT_EQ(subjects(w), (QStringList{u"Hoá học"_s, u"Vật lý"_s, u"Toán"_s}));
    // Starting state: five kinds, four column numbers with none chosen, the comparison box hidden
    // and the coefficient 1.
    EXPECT_EQ(entries(w->cboKieuDiem).size(), 5);
    EXPECT_EQ(entries(w->cboSocotdiem), (QStringList{u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    EXPECT_EQ(w->cboSocotdiem->currentIndex(), -1);
    EXPECT_EQ(w->cboLoaiDiem->currentData().toInt(), 3);
    EXPECT_TRUE(w->txtFilter->isHidden());
    EXPECT_EQ(w->txtHeso->text(), u"1"_s);

    tick(w, {1});
    // Changing the group rebuilds the subject list, and the rebuild drops earlier ticks.
    w->cboDSNhom->setCurrentIndex(1);
    EXPECT_EQ(subjects(w), QStringList{u"Toán"_s});
    w->cboDSNhom->setCurrentIndex(0);
    EXPECT_EQ(subjects(w), (QStringList{u"Hoá học"_s, u"Vật lý"_s, u"Toán"_s})); // unticked again

    // The column list follows the kind. Index 4 has no columns at all.
    w->cboKieuDiem->setCurrentIndex(3);
    EXPECT_EQ(entries(w->cboSocotdiem), QStringList{u"1"_s});
    w->cboKieuDiem->setCurrentIndex(4); // the kind without columns
    EXPECT_TRUE(entries(w->cboSocotdiem).isEmpty());

    w->cboFilter->setCurrentIndex(3);
    w->txtFilter->setText(u"7"_s);
    // Switching the comparison shows the limit box and clears the 7 typed under the previous
    // comparison.
    w->cboFilter->setCurrentIndex(1);
    EXPECT_FALSE(w->txtFilter->isHidden());
    EXPECT_TRUE(w->txtFilter->text().isEmpty());
    // Typed text keeps to a decimal number: no sign, exponent or second point;
    // a digit typed on "0" replaces it.
    QTest::keyClicks(w->txtFilter, u"0"_s);
    // Trace: "0" then "5" gives "5", "-" and "e" are dropped, "." gives "5.", "2" gives "5.2", the
    // second "." is dropped, and "5" gives "5.25".
    QTest::keyClicks(w->txtFilter, u"5-e.2.5"_s);
    EXPECT_EQ(w->txtFilter->text(), u"5.25"_s);

    // The options start greyed and ticked; a click switches one off.
    for (QCheckBox* box : {w->chkLamtron, w->chkDiem10}) {
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        // Ticked counts the grey partial state as ticked. One click turns it off and a second
        // turns it back on.
        EXPECT_TRUE(frmExportSoDiem::Ticked(box));
    }
    w->chkDiem10->click();
    EXPECT_FALSE(frmExportSoDiem::Ticked(w->chkDiem10));
    w->chkDiem10->click();
    EXPECT_TRUE(frmExportSoDiem::Ticked(w->chkDiem10));
}

TEST_F(frmExportSoDiemTest, RefusedQuestionsLeaveTheGradeBookAsItWas)
{
    fillExam();
    // An existing grade-book mark in the slot the run below targets, so the replacement question
    // has one mark to report.
    addGradeBookMark(p[0], 2, u"TOAN"_s, 1, 4, 2); // kind 2, column 1, semester 2
    const QStringList before = gradeBook();
    frmExportSoDiem* w = open();
    tick(w, {1, 2});                    // LY, TOAN
    // Kind index 1 with semester index 1 aims the run at that existing mark's kind, column and
    // semester.
    w->cboKieuDiem->setCurrentIndex(1); // halves, no column chosen: column 1
    w->cboHK->setCurrentIndex(1);
    w->cboLoaiDiem->setCurrentIndex(3); // "Tạm thời", 1

    // Refused at the confirmation: nothing is written.
    messages().expectMessage(Confirm, 7);
    w->cmdOK_Click();
    EXPECT_EQ(gradeBook(), before);

    // Confirmed, but the replacement is refused: the grade book is unchanged and the wait label is
    // hidden again.
    messages().expectMessage(Confirm, 6).expectMessage(u"Đã có <b>1<nb> "_s + Replace, 7);
    w->cmdOK_Click();
    EXPECT_EQ(gradeBook(), before);
    EXPECT_TRUE(w->lblWait->isHidden());

    // Six values are written and one of them replaces the earlier mark, giving six rows rather
    // than seven.
    messages()
        .expectMessage(Confirm, 6)
        .expectMessage(Replace, 6)
        .expectMessage(u"Đã chuyển xong <b>6<nb> giá trị điểm.<ii><bo Đóng>"_s);
    w->cmdOK_Click();
    const QStringList after = gradeBook();
    EXPECT_EQ(after.size(), 6);
    EXPECT_TRUE(after.contains(row(p[0], 2, u"TOAN"_s, 2, 1, u"6.5"_s, 1)));
    EXPECT_TRUE(after.contains(row(p[0], 2, u"LY"_s, 2, 1, u"7.5"_s, 1)));
    // The bar keeps showing the count of the finished run.
    EXPECT_FALSE(w->prgOK->isHidden());
    EXPECT_EQ(w->prgOK->value(), 6);
    EXPECT_TRUE(Forms::isLoaded(w)); // stays for another run

    // A further run refused at its confirmation hides the former run's bar.
    messages().expectMessage(Confirm, 7);
    // The refused confirmation hides the bar from the previous run.
    w->cmdOK_Click();
    EXPECT_TRUE(w->prgOK->isHidden());
    EXPECT_EQ(gradeBook(), after);
}

TEST_F(frmExportSoDiemTest, InputsAreRefusedBeforeAnythingIsWritten)
{
    fillExam();
    frmExportSoDiem* w = open();
    struct Case
    {
        const char* what;
        std::function<void()> set;
        QString message;
        // When true, Confirm is answered 6 first, because this refusal only comes after the
        // confirmation.
        bool confirmed; // the refusal comes after the confirmation
    };
    const Case cases[] = {
        {"no subject ticked", [] {}, u"Bạn phải chọn môn thi để chuyển điểm.<ix><bo Đóng>"_s, false},
        {"negative coefficient", [w] { w->txtHeso->setText(u"-1"_s); }, u"Giá trị hệ số không hợp lệ."_s, false},
        {"exponent", [w] { w->txtHeso->setText(u"1e3"_s); }, u"Giá trị hệ số không hợp lệ."_s, false},
        {"zero coefficient", [w] { w->txtHeso->setText(u"0"_s); }, u"Giá trị hệ số không hợp lệ."_s, false},
        {"blank coefficient", [w] { w->txtHeso->setText(u" "_s); }, u"Bạn phải nhập hệ số chuyển điểm."_s, false},
        {"blank limit", [w] { w->cboFilter->setCurrentIndex(1); }, u"Bạn phải nhập giá trị điểm giới hạn"_s, false},
        {"limit with exponent",
         [w] {
             w->cboFilter->setCurrentIndex(1);
             w->txtFilter->setText(u"1e1"_s);
         },
         u"Giá trị điểm giới hạn không hợp lệ."_s, false},
        {"limit above 10",
         [w] {
             w->cboFilter->setCurrentIndex(1);
             w->txtFilter->setText(u"10.5"_s);
         },
         u"Nhập giá trị điểm giới hạn nhỏ hơn hoặc bằng 10. <ix><bo Đóng>"_s, false},
        {"kind without columns", [w] { w->cboKieuDiem->setCurrentIndex(4); }, u"Kiểu điểm này không có cột điểm nào"_s,
         false},
        {"nothing passes the comparison",
         [w] {
             // With comparison 1 and a limit of 10, no pupil's mark passes, so the run stops after
             // confirming.
             w->cboFilter->setCurrentIndex(1);
             w->txtFilter->setText(u"10"_s);
         },
         u"Không có học sinh nào có điểm thoả mãn bộ lọc !"_s, true},
        {"above the highest mark without the cap",
         [w] {
             // Coefficient 2 with the cap clicked off: five marks exceed 10 once doubled.
             w->txtHeso->setText(u"2"_s);
             w->chkDiem10->click();
         },
         u"Có <b>5<nb> giá trị điểm sau khi nhân hệ số vượt quá điểm tối đa <b>10<nb>"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same baseline (kind 0, no comparison, coefficient 1, cap on,
        // all subjects ticked) so one case's input does not leak into the next.
        w->cboKieuDiem->setCurrentIndex(0);
        w->cboFilter->setCurrentIndex(0);
        w->txtHeso->setText(u"1"_s);
        w->chkDiem10->setCheckState(Qt::Checked);
        for (int i = 0; i < w->lstDSMon->count(); ++i)
            w->lstDSMon->item(i)->setCheckState(std::string_view(c.what) == "no subject ticked" ? Qt::Unchecked
                                                                                                : Qt::Checked);
        // Applies only this case's bad input on top of the baseline.
        c.set();
        if (c.confirmed)
            messages().expectMessage(Confirm, 6);
        messages().expectMessage(c.message);
        w->cmdOK_Click();
        messages().verify();
        // The grade book must stay empty, and the wait label must not be left showing after a
        // refusal.
        EXPECT_TRUE(gradeBook().isEmpty());
        EXPECT_TRUE(w->lblWait->isHidden());
    }
}

TEST_F(frmExportSoDiemTest, FailureMidwayIsReportedAndRolledBack)
{
    fillExam();
    addGradeBookMark(p[0], 1, u"TOAN"_s, 1, 2, 1);
    const QStringList before = gradeBook();
    // A temporary trigger aborts any LY insert into mDiem, so the run fails partway through, after
    // other subjects' marks may have been written.
    YearConnection.execute(u"CREATE TEMP TRIGGER fail BEFORE INSERT ON mDiem WHEN NEW.mamon = 'LY' "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    frmExportSoDiem* w = open();
    tick(w, {0, 1, 2});
    messages()
        .expectMessage(Confirm, 6)
        .expectMessage(Replace, 6)
        .expectMessage(u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu"_s);
    w->cmdOK_Click();
    // The error report's title names the form and the handler that failed.
    EXPECT_EQ(messages().last().title, u"frmExportSoDiem-cmdOK_Click"_s);
    // The rollback restores the grade book, including its earlier TOAN mark.
    EXPECT_EQ(gradeBook(), before);
    EXPECT_TRUE(w->prgOK->isHidden());
}

TEST_F(frmExportSoDiemTest, CommandShowsItModallyAndCloseSkipsTheNumberCheck)
{
    fillExam();
    RegisterTransferWindows();
    bool shownModal = false;
    // Runs once the modal dialog's own event loop is running, because the open command below
    // blocks until the dialog closes.
    QTimer::singleShot(0, [&] {
        frmExportSoDiem* w = Forms::find<frmExportSoDiem>();
        ASSERT_NE(w, nullptr);
        shownModal = w->isVisible() && w->isModal();
        // A comparison that shows the limit box, with a non-numeric pasted text and the focus
        // still in that box.
        w->cboFilter->setCurrentIndex(2);
        w->txtFilter->setFocus();
        w->txtFilter->setText(u"abc"_s); // pasted: not a number
        // Closing must raise no number refusal, since no message is expected, and must unload the
        // dialog.
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(MainWindowCommands::open({.window = u"frmExportSoDiem"_s, .command = u"mn4ChuyenDiem"_s}));
    QApplication::processEvents();
    EXPECT_TRUE(shownModal);
    // Nothing remains loaded once the close button has been clicked.
    EXPECT_EQ(Forms::find<frmExportSoDiem>(), nullptr);
}

} // namespace
