// The start-of-year transfer dialog and its conditions dialog: what they
// offer, a transfer run from the dialog with its questions, the conditions
// written back into the options, and the refusals that keep the list as it
// was.
#include "StartOfYearTransferFixture.h"

#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "transfer/TransferWindows.h"
#include "transfer/frmDKChuyen.h"
#include "transfer/frmExportDaunam.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class frmExportDaunamTest : public testsupport::StartOfYearTransferFixture
{
protected:
    frmExportDaunam* open()
    {
        frmExportDaunam* w = Forms::get<frmExportDaunam>();
        EXPECT_TRUE(w->blLoaded);
        return w;
    }
    // Ticks the row's subject for the score column of the caption's index.
    static void choose(frmExportDaunam* w, int row, int target, const QString& coefficient = u"1"_s)
    {
        grid::FlexGrid* g = w->vsfOption;
        g->setCellChecked(row, frmExportDaunam::ColTick, grid::Checked);
        g->setTextMatrix(row, frmExportDaunam::ColCoefficient, coefficient);
        g->setTextMatrix(row, frmExportDaunam::ColCaption, u"caption "_s + QString::number(target));
        g->setTextMatrix(row, frmExportDaunam::ColTarget, u"N"_s + QString::number(target));
    }
};

TEST_F(frmExportDaunamTest, OffersTheGroupsSubjectsAndCountsAndIsPluggedIntoTheMainWindow)
{
    RegisterTransferWindows();
    EXPECT_TRUE(mainwin::MainWindowCommands::hasOpener(u"frmExportDaunam"_s));

    frmExportDaunam* w = open();
    ASSERT_EQ(w->cboDSNhom->count(), 3);
    EXPECT_EQ(w->cboDSNhom->itemText(0), u"Nhóm <A>"_s);
    EXPECT_EQ(w->cboKhoi->count(), 12);
    EXPECT_EQ(w->lblSoHS->text(), u"8"_s);
    EXPECT_EQ(w->lblExist->text(), u"0"_s); // grade 1
    w->cboKhoi->setCurrentText(u"11"_s);
    EXPECT_EQ(w->lblExist->text(), u"1"_s);

    // One row per subject: unticked, coefficient 1, the minimum 5.
    const grid::FlexGrid* g = w->vsfOption;
    ASSERT_EQ(g->Rows(), 4);
    QStringList rows;
    for (int r = 1; r < g->Rows(); ++r)
        rows << QStringList{g->TextMatrix(r, 0), g->TextMatrix(r, 2), g->TextMatrix(r, 3),
                            g->TextMatrix(r, 5), g->TextMatrix(r, 6), QString::number(g->CellChecked(r, 1))}
                    .join(u'/');
    EXPECT_EQ(rows, (QStringList{u"1/Toán/1/TOAN/5/2"_s, u"2/Ngữ văn/1/VAN/5/2"_s, u"3/Thể dục/1/TD/5/2"_s}));

    // Another group rebuilds the grid and forgets the conditions.
    w->sMarkTotal = 12;
    w->conditionsSet = true;
    w->cboDSNhom->setCurrentIndex(2);
    EXPECT_EQ(w->lblSoHS->text(), u"0"_s);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(w->sMarkTotal, 0);
    EXPECT_FALSE(w->conditionsSet);
    messages().expectMessage(u"Không tồn tại học sinh trong nhóm thi này."_s);
    w->cmdOK_Click();
}

TEST_F(frmExportDaunamTest, RunsTheTransferAskingEveryQuestionAndCountsTheNewPupils)
{
    frmExportDaunam* w = open();
    w->cboKhoi->setCurrentText(u"10"_s);
    const int before = w->lblExist->text().toInt();
    choose(w, 1, 1);
    choose(w, 2, 2, u"1.5"_s);
    messages().expectMessage(u"không thể khôi phục lại"_s, 6);
    messages().expectMessage(u"chưa được tính điểm tổng kết"_s, 6);
    messages().expectMessage(u"đã tồn tại"_s, 6);
    w->cmdOK_Click();
    EXPECT_EQ(w->lblExist->text().toInt(), before + 3);
    EXPECT_EQ(listCodes(u"10"_s), (QStringList{u"C'05"_s, u"C01"_s, u"c07"_s, u"C09"_s}));
    EXPECT_EQ(YearConnection.scalar(u"SELECT N2 FROM TempDShocsinh WHERE mahocsinh = 'C01'"_s).toDouble(), 10.88);
    EXPECT_TRUE(w->prgOK->isVisibleTo(w));
}

TEST_F(frmExportDaunamTest, ARefusalAtAnyQuestionOrABadOptionWritesNothing)
{
    frmExportDaunam* w = open();
    w->cboKhoi->setCurrentText(u"10"_s);
    const QStringList before = listRows();
    struct Case
    {
        const char* what;
        QString coefficient;
        QList<QPair<QString, int>> answers; // the messages and their answers
    };
    const Case cases[] = {
        {"a coefficient with a sign", u"-1"_s, {{u"hệ số chuyển"_s, 0}}},
        {"a coefficient of 20", u"20"_s, {{u"phải từ 0.01 đến 10"_s, 0}}},
        {"the confirmation", u"1"_s, {{u"không thể khôi phục lại"_s, 7}}},
        {"the missing totals", u"1"_s, {{u"không thể khôi phục lại"_s, 6}, {u"chưa được tính điểm"_s, 7}}},
        {"the pupils of another grade",
         u"1"_s,
         {{u"không thể khôi phục lại"_s, 6}, {u"chưa được tính điểm"_s, 6}, {u"đã tồn tại"_s, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        choose(w, 1, 1, c.coefficient);
        for (const auto& [text, answer] : c.answers)
            messages().expectMessage(text, answer);
        w->cmdOK_Click();
        EXPECT_EQ(listRows(), before);
        EXPECT_FALSE(YearConnection.inTransaction());
    }
}

TEST_F(frmExportDaunamTest, WithoutScoreColumnCaptionsTheDialogSaysSoAndDoesNotOpen)
{
    SchoolConnection.execute(u"DELETE FROM sysVars WHERE upper(sVar) LIKE 'NNAME%'"_s);
    messages().expectMessage(u"NName1"_s);
    frmExportDaunam* w = Forms::get<frmExportDaunam>();
    EXPECT_FALSE(w->blLoaded);
}

TEST_F(frmExportDaunamTest, TheConditionsDialogShowsTheHeldMinimumsAndWritesCheckedOnesBack)
{
    frmExportDaunam* w = open();
    frmDKChuyen::strManhom = w->groupCode();
    frmDKChuyen::strTenNhom = w->groupName();
    frmDKChuyen* d = Forms::get<frmDKChuyen>();
    ASSERT_TRUE(d->blLoaded);
    // The group's name is shown as written, never read as mark-up.
    EXPECT_EQ(d->lblTennhom->text(), u"Nhóm <A>"_s);
    EXPECT_EQ(d->lblTennhom->textFormat(), Qt::PlainText);
    grid::FlexGrid* g = d->vsfCondition;
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(g->TextMatrix(1, frmDKChuyen::ColMinimum), u"5"_s);

    // The total box: a point into the empty box, a sign and a letter are
    // dropped; a digit replaces a lone 0.
    d->txtSumMark->setFocus();
    QTest::keyClicks(d->txtSumMark, u".-e0"_s);
    EXPECT_EQ(d->txtSumMark->text(), u"0"_s);
    QTest::keyClicks(d->txtSumMark, u"2,5"_s);
    EXPECT_EQ(d->txtSumMark->text(), u"2,5"_s);

    // A value matching no grade on the letter subject is refused, the grade's
    // text in other capitals accepted.
    g->setCellChecked(3, frmDKChuyen::ColTick, grid::Checked);
    g->setTextMatrix(3, frmDKChuyen::ColMinimum, u"5"_s);
    g->setCellChecked(2, frmDKChuyen::ColTick, grid::Unchecked);
    messages().expectMessage(u"phải là một loại điểm"_s);
    d->cmdOK_Click();
    EXPECT_TRUE(Forms::isLoaded(d));
    g->setTextMatrix(3, frmDKChuyen::ColMinimum, u"kd"_s);
    d->cmdOK_Click();
    EXPECT_FALSE(Forms::isLoaded(d));
    EXPECT_EQ(w->heldMinimum(u"TOAN"_s), u"5"_s);
    EXPECT_EQ(w->heldMinimum(u"VAN"_s), QString());
    EXPECT_EQ(w->heldMinimum(u"TD"_s), u"4"_s);
    EXPECT_EQ(w->sMarkTotal, 2.5);
    EXPECT_TRUE(w->conditionsSet);

    // Opened again, the letter subject shows the grade of its minimum.
    frmDKChuyen* again = Forms::get<frmDKChuyen>();
    ASSERT_TRUE(again->blLoaded);
    EXPECT_EQ(again->vsfCondition->TextMatrix(3, frmDKChuyen::ColMinimum), u"KD"_s);
    again->cmdCancel_Click();
}

// The first opening for a group: every subject starts with the minimum 5,
// shown ticked, as 5 for a numerically marked subject and as the grade of
// that value (D of G 9, K 7, D 5, KD 4) for a letter-marked one. Saved as it
// stands, every subject keeps 5; closed, nothing changes.
TEST_F(frmExportDaunamTest, TheFirstOpeningShowsEverySubjectTickedWithTheMinimumFive)
{
    frmExportDaunam* w = open();
    const auto openConditions = [w] {
        frmDKChuyen::strManhom = w->groupCode();
        frmDKChuyen::strTenNhom = w->groupName();
        frmDKChuyen* d = Forms::get<frmDKChuyen>();
        EXPECT_TRUE(d->blLoaded);
        return d;
    };
    const auto shown = [](const frmDKChuyen* d) {
        const grid::FlexGrid* g = d->vsfCondition;
        QStringList rows;
        for (int r = 1; r < g->Rows(); ++r)
            rows << QStringList{g->TextMatrix(r, frmDKChuyen::ColName), g->TextMatrix(r, frmDKChuyen::ColMinimum),
                                g->TextMatrix(r, frmDKChuyen::ColKind),
                                g->CellChecked(r, frmDKChuyen::ColTick) == grid::Checked ? u"ticked"_s : u"-"_s}
                        .join(u'/');
        return rows;
    };
    const QStringList first{u"Toán/5/1/ticked"_s, u"Ngữ văn/5/1/ticked"_s, u"Thể dục/D/2/ticked"_s};

    frmDKChuyen* d = openConditions();
    EXPECT_EQ(shown(d), first);
    d->cmdCancel_Click();
    EXPECT_FALSE(w->conditionsSet);

    // Another group and back: the first opening again.
    w->cboDSNhom->setCurrentIndex(1);
    w->cboDSNhom->setCurrentIndex(0);
    d = openConditions();
    EXPECT_EQ(shown(d), first);
    d->txtSumMark->setText(u"0"_s);
    d->cmdOK_Click();
    EXPECT_FALSE(Forms::isLoaded(d));
    EXPECT_TRUE(w->conditionsSet);
    EXPECT_EQ(w->heldMinimum(u"TD"_s), u"5"_s);
    EXPECT_EQ(shown(openConditions()), first);
    Forms::find<frmDKChuyen>()->cmdCancel_Click();
}

// Leaving the minimum-total box: commas become points; a text that is no
// number is refused with the box keeping the focus and its text selected,
// unless the focus goes to the close button.
TEST_F(frmExportDaunamTest, TheTotalBoxHoldingNoNumberKeepsTheFocus)
{
    frmExportDaunam* w = open();
    frmDKChuyen::strManhom = w->groupCode();
    frmDKChuyen::strTenNhom = w->groupName();
    frmDKChuyen* d = Forms::get<frmDKChuyen>();
    ASSERT_TRUE(d->blLoaded);
    d->show();
    QApplication::setActiveWindow(d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    const struct
    {
        const char* what;
        QString text;
        QWidget* next;
        QString kept;
        bool refused;
    } cases[] = {
        {"no number, to the grid", u"1,2x"_s, d->vsfCondition, u"1.2x"_s, true},
        {"no number, to OK", u"12..5"_s, d->cmdOK, u"12..5"_s, true},
        {"a number with a comma", u"2,5"_s, d->cmdOK, u"2.5"_s, false},
        {"blank", u" "_s, d->vsfCondition, u" "_s, false},
        {"no number, to the close button", u"x"_s, d->cmdCancel, u"x"_s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        d->txtSumMark->setFocus();
        ASSERT_TRUE(d->txtSumMark->hasFocus());
        d->txtSumMark->setText(c.text);
        if (c.refused)
            messages().expectMessage(u"Giá trị tổng điểm phải là kiểu số.<ix><bo Đóng>"_s);
        c.next->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(messages().pendingExpectations(), 0);
        EXPECT_EQ(d->txtSumMark->text(), c.kept);
        EXPECT_EQ(d->txtSumMark->hasFocus(), c.refused);
        if (c.refused) {
            EXPECT_EQ(d->txtSumMark->selectedText(), c.kept);
        }
    }
    d->cmdCancel_Click();
}

// A letter-marked subject whose held minimum lies below every grade shows a
// ticked row with an empty grade, so that saving asks for a grade rather
// than raising the minimum.
TEST_F(frmExportDaunamTest, AMinimumBelowEveryGradeLeavesTheGradeToChoose)
{
    frmExportDaunam* w = open();
    QStringList minimums;
    for (const startofyear::OptionRow& row : w->optionRows())
        minimums << (row.code == u"TD"_s ? u"2"_s : u"5"_s);
    w->applyConditions(minimums, 10);
    frmDKChuyen::strManhom = w->groupCode();
    frmDKChuyen::strTenNhom = w->groupName();
    frmDKChuyen* d = Forms::get<frmDKChuyen>();
    ASSERT_TRUE(d->blLoaded);
    const grid::FlexGrid* g = d->vsfCondition;
    ASSERT_EQ(g->TextMatrix(3, frmDKChuyen::ColCode), u"TD"_s);
    EXPECT_EQ(g->CellChecked(3, frmDKChuyen::ColTick), grid::Checked);
    EXPECT_EQ(g->TextMatrix(3, frmDKChuyen::ColMinimum), QString());
    d->txtSumMark->setText(u"10"_s);
    messages().expectMessage(u"Chưa nhập điểm giới hạn cho môn học <b>Thể dục<nb>.<ix><bo Đóng>"_s);
    d->cmdOK_Click();
    EXPECT_TRUE(Forms::isLoaded(d));
    EXPECT_EQ(w->heldMinimum(u"TD"_s), u"2"_s);
    d->cmdCancel_Click();
}

TEST_F(frmExportDaunamTest, TheCommandShowsItModallyAndTheConditionsOpenAboveItAndCancelKeepsEverything)
{
    RegisterTransferWindows();
    bool shownModal = false;
    bool conditionsModal = false;
    QString shownTotal;
    QTimer::singleShot(0, [&] {
        frmExportDaunam* w = Forms::find<frmExportDaunam>();
        ASSERT_NE(w, nullptr);
        shownModal = w->isVisible() && w->isModal();
        w->sMarkTotal = 12.5;
        QTimer::singleShot(0, [&] {
            frmDKChuyen* d = Forms::find<frmDKChuyen>();
            ASSERT_NE(d, nullptr);
            conditionsModal = d->isVisible() && d->isModal();
            shownTotal = d->txtSumMark->text();
            d->txtSumMark->setText(u"3"_s);
            QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
        });
        QTest::mouseClick(w->cmdCondition, Qt::LeftButton);
        EXPECT_EQ(Forms::find<frmDKChuyen>(), nullptr);
        EXPECT_EQ(w->sMarkTotal, 12.5);
        EXPECT_FALSE(w->conditionsSet);
        QTest::mouseClick(w->cmdCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(mainwin::MainWindowCommands::open({.window = u"frmExportDaunam"_s, .command = u"mn4DSHS"_s}));
    QApplication::processEvents();
    EXPECT_TRUE(shownModal);
    EXPECT_TRUE(conditionsModal);
    EXPECT_EQ(shownTotal, u"12.5"_s);
    EXPECT_EQ(Forms::find<frmExportDaunam>(), nullptr);
}

} // namespace
