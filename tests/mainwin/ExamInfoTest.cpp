/*
 * Tests the current-exam information dialog, frmTTKythiHienthoi, against one exam, KT01, which
 * SetUp creates and loads. The tests cover how stored exmInfo settings appear in the dialog's
 * controls, and how Tab, Shift+Tab and the arrow keys move through its option groups. They also
 * check that caption fonts match the new-exam dialog, and what accepting writes to exmInfo,
 * exmList and exmSYSVARS and to the shared current-exam state. Each test writes columns with
 * setInfo, loads the dialog through Forms, acts on it and then reads the database back with info
 * or YearConnection. Each message a step should show is announced with expectMessage before the
 * call that shows it.
 */
#include "ExamPeriodFixture.h"

#include "mainwin/frmKhoitaoKythiMoi.h"
#include "mainwin/frmTTKythiHienthoi.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/text/VietTextHelper.h"
#include "support/FailOnUnexpected.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class ExamInfoTest : public testsupport::ExamPeriodFixture
{
protected:
    void SetUp() override
    {
        ExamPeriodFixture::SetUp();
        // createExam leaves KT01 loaded as the current exam, so every dialog in these tests opens
        // on it.
        createExam(u"KT01"_s);
    }

    static void setInfo(const QString& assignments)
    {
        // The assignments are spliced into the SQL as text, so callers pass ready SQL such as
        // "KeyPhach = 1, MarkInputType = 3". Only the row of KT01 changes.
        YearConnection.execute(u"UPDATE exmInfo SET "_s + assignments + u" WHERE ExamCode = 'KT01'"_s);
    }

    static QVariant info(const QString& column)
    {
        // The column may be any SQL expression. SettingsNoControlStandsForAreSavedAsStored uses
        // this to join three columns with COALESCE in one query. A QVariant is returned so that a
        // NULL can be told apart from a value.
        return YearConnection.scalar(u"SELECT "_s + column + u" FROM exmInfo WHERE ExamCode = 'KT01'"_s);
    }

    static frmTTKythiHienthoi* loadDialog()
    {
        // EXPECT rather than ASSERT, so a failed load is reported but the pointer is still
        // returned to the caller.
        frmTTKythiHienthoi* dlg = Forms::get<frmTTKythiHienthoi>();
        EXPECT_TRUE(dlg->isLoaded);
        return dlg;
    }

    static void unloadDialog(frmTTKythiHienthoi* dlg)
    {
        Forms::unload(dlg);
        // Deleting after unloading makes the next Forms::get build a new dialog that reads the
        // stored settings again; the loop over cases depends on this.
        Forms::deleteUnloaded();
    }

    // The dialog on screen with the focus on `start`.
    static void showWithFocusOn(frmTTKythiHienthoi* dlg, QWidget* start)
    {
        dlg->show();
        dlg->activateWindow();
        // The focus set next only takes effect in an active window. An ASSERT failure here ends
        // this helper only, not the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        start->setFocus(Qt::OtherFocusReason);
    }

    // A key pressed where the focus is; the widget that has the focus then.
    static QWidget* press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The key goes to whichever widget holds the focus, as a real key press would, so the
        // returned widget shows where the focus moved.
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        return QApplication::focusWidget();
    }
};

TEST_F(ExamInfoTest, TheDialogShowsTheStoredSettings)
{
    struct Case
    {
        const char* name;
        QString stored;
        std::function<void(frmTTKythiHienthoi*)> check;
    };
    // Each case stores only the columns it is about, on top of the baseline written in the loop.
    // For example, SLHSPT = NULL must show 25 rather than the baseline's 30.
    const Case cases[] = {
        {"pupils per room unset", u"SLHSPT = NULL"_s,
         [](frmTTKythiHienthoi* d) { EXPECT_EQ(d->txtSoluongHSPT->text(), u"25"_s); }},
        {"no rounding with 3 decimals", u"RoundMark = 10, DecimalMark = 3"_s,
         [](frmTTKythiHienthoi* d) {
             // RoundMark 10 selects index 3, the only choice shown here that keeps the
             // decimal-digits box visible. RoundMark 2 selects index 1 and hides it.
             EXPECT_EQ(d->cboKieuLamtronDiem->currentIndex(), 3);
             EXPECT_FALSE(d->txtSoChusoTP->isHidden());
             EXPECT_EQ(d->txtSoChusoTP->text(), u"3"_s);
         }},
        {"rounding to halves", u"RoundMark = 2, DecimalMark = 1"_s,
         [](frmTTKythiHienthoi* d) {
             EXPECT_EQ(d->cboKieuLamtronDiem->currentIndex(), 1);
             EXPECT_TRUE(d->txtSoChusoTP->isHidden());
         }},
        {"rounding unknown", u"RoundMark = 7"_s,
         [](frmTTKythiHienthoi* d) { EXPECT_EQ(d->cboKieuLamtronDiem->currentIndex(), -1); }},
        {"bags and codes", u"KeyPhach = 1, MarkInputType = 3"_s,
         [](frmTTKythiHienthoi* d) {
             EXPECT_TRUE(d->optDanhPhach->isChecked());
             EXPECT_TRUE(d->optPhachTuibaithi->isChecked());
             // Once anonymisation is on, these two mark-input options are disabled, and the stored
             // mode 3 stays checked on the bag option.
             EXPECT_FALSE(d->optSBDPhongthi->isEnabled());
             EXPECT_FALSE(d->optHotenPhongthi->isEnabled());
         }},
        {"letter grades count", u"ScoringType = 1"_s,
         [](frmTTKythiHienthoi* d) { EXPECT_TRUE(d->optCongcaCacmonXeploai->isChecked()); }},
        {"scoring unknown", u"ScoringType = 5"_s,
         [](frmTTKythiHienthoi* d) {
             // An unknown ScoringType leaves both options unchecked instead of falling back to
             // either one.
             EXPECT_FALSE(d->optCongCacmonTinhdiem->isChecked());
             EXPECT_FALSE(d->optCongcaCacmonXeploai->isChecked());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets every column any case touches, so the values of one case, such as KeyPhach = 1,
        // do not carry into the next.
        setInfo(u"SLHSPT = 30, RoundMark = 3, DecimalMark = 2, KeyPhach = 0, MarkInputType = 1, ScoringType = 0"_s);
        setInfo(c.stored);
        frmTTKythiHienthoi* dlg = loadDialog();
        c.check(dlg);
        // The A grade's mark comes from the shared LetterGrades table and is read-only whatever is
        // stored.
        EXPECT_EQ(dlg->txtLoaiA->text(), QString::number(LetterGrades.A.markValue));
        EXPECT_TRUE(dlg->txtLoaiA->isReadOnly());
        unloadDialog(dlg);
    }
}

TEST_F(ExamInfoTest, TabEntersEachGroupOfOptionsOnItsCheckedOne)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    // Stored choices that are none of their groups' first options.
    setInfo(u"ScoringType = 1, KeyPhach = 0, MarkInputType = 2"_s);
    frmTTKythiHienthoi* dlg = loadDialog();
    // Starts on the rounding combo, the widget just before the first option group in the tab
    // order.
    showWithFocusOn(dlg, dlg->cboKieuLamtronDiem);
    // Tab enters each group on its checked option: ScoringType 1 on optCongcaCacmonXeploai,
    // KeyPhach 0 on optKhongPhach and MarkInputType 2 on optHotenPhongthi. The next Tab leaves the
    // group, and the walk ends on the backup check box.
    for (QWidget* next : QList<QWidget*>{dlg->optCongcaCacmonXeploai, dlg->optKhongPhach, dlg->optHotenPhongthi,
                                         dlg->chkBackupKhiKhoasothi})
        EXPECT_EQ(press(Qt::Key_Tab), next) << next->objectName().toStdString();
    // Shift+Tab walks the same groups backwards, again entering each one on its checked option,
    // and ends on the combo.
    for (QWidget* next : QList<QWidget*>{dlg->optHotenPhongthi, dlg->optKhongPhach, dlg->optCongcaCacmonXeploai,
                                         dlg->cboKieuLamtronDiem})
        EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), next) << next->objectName().toStdString();
    unloadDialog(dlg);

    // Anonymised, the stored mode on an option that anonymisation disables:
    // Tab reaches the option left enabled.
    setInfo(u"KeyPhach = 1, MarkInputType = 1"_s);
    dlg = loadDialog();
    showWithFocusOn(dlg, dlg->optDanhPhach);
    EXPECT_EQ(press(Qt::Key_Tab), dlg->optPhachTuibaithi);
    // Anonymisation switched off from the keyboard: the mark input is back
    // on its first mode, and so is Tab.
    EXPECT_EQ(press(Qt::Key_Tab, Qt::ShiftModifier), dlg->optDanhPhach);
    // In a radio group the arrow key both moves the focus and checks the option it reaches, so the
    // dialog reacts as if anonymisation were turned off.
    EXPECT_EQ(press(Qt::Key_Up), dlg->optKhongPhach);
    // ASSERT, because the checks that follow mean nothing if the option did not become checked.
    ASSERT_TRUE(dlg->optKhongPhach->isChecked());
    EXPECT_TRUE(dlg->optSBDPhongthi->isChecked());
    EXPECT_EQ(press(Qt::Key_Tab), dlg->optSBDPhongthi);
}

TEST_F(ExamInfoTest, CaptionsLookAsInTheNewExamDialog)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmTTKythiHienthoi* dlg = loadDialog();
    // The new-exam dialog is loaded alongside to serve as the reference: its widgets are matched
    // to this dialog's by objectName.
    frmKhoitaoKythiMoi* creation = Forms::get<frmKhoitaoKythiMoi>();
    ASSERT_TRUE(creation->isLoaded);

    // Bold: the titles of the two frames and the buttons; every other caption
    // is drawn as the caption of the same name in the new-exam dialog.
    const QList<QWidget*> bold = {dlg->fraThongtinChung, dlg->fraTTHethongKythi, dlg->cmdTrogiup, dlg->cmdChapnhan,
                                  dlg->cmdHuylenh};
    int twins = 0;
    for (QWidget* w : dlg->findChildren<QWidget*>()) {
        // Only labels, buttons and group boxes carry captions; every other widget is skipped.
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QGroupBox*>(w))
            continue;
        // The date box's calendar pop-up draws its own month and year buttons.
        bool inCalendar = false;
        // Climbs through every ancestor, so a widget nested at any depth inside the calendar is
        // skipped.
        for (QWidget* p = w; p && !inCalendar; p = p->parentWidget())
            inCalendar = qobject_cast<QCalendarWidget*>(p) != nullptr;
        if (inCalendar)
            continue;
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->font().bold(), bold.contains(w));
        if (const QWidget* twin = creation->findChild<QWidget*>(w->objectName())) {
            EXPECT_EQ(w->font(), twin->font());
            ++twins;
        }
    }
    // At least 12 same-named widgets must have been compared, so the font check cannot pass by
    // matching nothing.
    EXPECT_GE(twins, 12);
}

TEST_F(ExamInfoTest, AcceptingSavesTheSettingsAndReloadsTheExam)
{
    // Each field the test then changes starts from a different stored value, and rounding and
    // decimals are left untouched so their values can be checked afterwards.
    setInfo(u"KeyPhach = 1, MarkInputType = 3, RoundMark = 10, DecimalMark = 3, SLHSPT = NULL, SBDPrefix = 'A'"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmTTKythiHienthoi* dlg = loadDialog();

    // The padded name must be stored trimmed.
    dlg->txtTenKythi->setText(u"  Thi cuối kỳ  "_s);
    dlg->dtpNgayBatdau->setDate(QDate(2027, 1, 10));
    // A blank objective and a cleared prefix are both stored as NULL.
    dlg->txtMucdichDoituong->setPlainText(u"   "_s);
    dlg->txtKyhieuDauSBD->clear();
    // A "0" is accepted and stored as 0, whereas an empty box is refused in
    // ARefusedOrFailedAcceptanceWritesNothing.
    dlg->txtSoluongHSPT->setText(u"0"_s);
    dlg->optKhongPhach->setChecked(true);
    // setChecked does not run the click handler, so it is called directly. It is what puts the
    // mark input back on mode 1.
    dlg->optKhongPhach_Click();
    dlg->chkBackupKhiKhoasothi->setChecked(false);
    // The count taken before accepting lets the last check prove that accepting refreshed the
    // menus.
    const int menus = host.menuUpdates;
    dlg->cmdChapnhan_Click();

    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(info(u"ExamName"_s).toString(), u"Thi cuối kỳ"_s);
    EXPECT_EQ(info(u"ExamDate"_s).toString(), u"2027-01-10"_s);
    EXPECT_TRUE(info(u"ExamObjective"_s).isNull());
    EXPECT_TRUE(info(u"SBDPrefix"_s).isNull());
    EXPECT_EQ(info(u"SLHSPT"_s).toInt(), 0);
    EXPECT_EQ(info(u"KeyPhach"_s).toInt(), 0);
    EXPECT_EQ(info(u"MarkInputType"_s).toInt(), 1);
    EXPECT_EQ(info(u"RoundMark"_s).toInt(), 10);   // unchanged choices are stored as they were
    EXPECT_EQ(info(u"DecimalMark"_s).toInt(), 3);
    // exmList keeps its own copy of the name and date, which accepting updates too; Notes stays
    // NULL.
    EXPECT_EQ(YearConnection.scalar(u"SELECT ExamName || '|' || ExamDate || '|' || COALESCE(Notes, '<null>') "
                                    u"FROM exmList WHERE ExamCode = 'KT01'"_s)
                  .toString(),
              u"Thi cuối kỳ|2027-01-10|<null>"_s);
    // The backup choice is stored as the text "False" in exmSYSVARS and is also copied into
    // DataBackupOnLock.
    EXPECT_EQ(YearConnection.scalar(u"SELECT sDefault FROM exmSYSVARS WHERE sVar = 'dataBackup'"_s).toString(),
              u"False"_s);
    EXPECT_FALSE(DataBackupOnLock);
    EXPECT_EQ(CurrentExam.ExamName, u"Thi cuối kỳ"_s);
    EXPECT_EQ(CurrentExam.KeyPhach, 0);
    // The caption ends with the exam code and its new date in dd/MM/yyyy form.
    EXPECT_EQ(host.caption, yearCaption() + u"[KT01:10/01/2027]"_s);
    EXPECT_GT(host.menuUpdates, menus);
}

TEST_F(ExamInfoTest, SettingsNoControlStandsForAreSavedAsStored)
{
    struct Case
    {
        const char* name;
        QString stored;
        QString expected;   // RoundMark|DecimalMark|ScoringType after accepting unchanged
    };
    // Values that no control stands for must come back exactly as stored after accepting without
    // changes, including 300 and 'x'. A NULL ScoringType is the one case that is written as 0.
    const Case cases[] = {
        {"rounding and decimals unset", u"RoundMark = NULL, DecimalMark = NULL"_s, u"<null>|<null>|0"_s},
        {"unknown rounding", u"RoundMark = 7, DecimalMark = 4"_s, u"7|4|0"_s},
        {"rounding no byte", u"RoundMark = 300, DecimalMark = 'x'"_s, u"300|x|0"_s},
        {"scoring unset counts as 0", u"ScoringType = NULL"_s, u"3|2|0"_s},
        {"unknown scoring", u"ScoringType = 5"_s, u"3|2|5"_s},
    };
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setInfo(u"RoundMark = 3, DecimalMark = 2, ScoringType = 0"_s);
        setInfo(c.stored);
        frmTTKythiHienthoi* dlg = loadDialog();
        dlg->cmdChapnhan_Click();
        EXPECT_FALSE(Forms::isLoaded(dlg));
        // Deletes the unloaded dialog so that the next case loads a new one.
        Forms::deleteUnloaded();
        EXPECT_EQ(info(u"COALESCE(RoundMark, '<null>') || '|' || COALESCE(DecimalMark, '<null>') || '|' || "
                       u"COALESCE(ScoringType, '<null>')"_s)
                      .toString(),
                  c.expected);
    }
}

TEST_F(ExamInfoTest, TextsAreStoredAndShownInTheDataCharacterSet)
{
    // With character set 1, the dialog decodes the stored name for display and encodes what it
    // saves.
    DataCharset = 1;   // TCVN3
    const QString stored = VietTextHelper::encode(u"Kỳ thi thử"_s, 1);
    // A bound parameter stores the encoded text unchanged.
    YearConnection.execute(u"UPDATE exmInfo SET ExamName = ? WHERE ExamCode = 'KT01'"_s, {stored});
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmTTKythiHienthoi* dlg = loadDialog();
    EXPECT_EQ(dlg->txtTenKythi->text(), u"Kỳ thi thử"_s);

    dlg->txtTenKythi->setText(u"Thi học kỳ"_s);
    dlg->cmdChapnhan_Click();
    EXPECT_EQ(info(u"ExamName"_s).toString(), VietTextHelper::encode(u"Thi học kỳ"_s, 1));
}

TEST_F(ExamInfoTest, ARefusedOrFailedAcceptanceWritesNothing)
{
    setInfo(u"KeyPhach = 1, MarkInputType = 3"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmTTKythiHienthoi* dlg = loadDialog();
    // Every row of the nine archived tables, taken before any attempt to accept.
    const auto before = snapshot();

    dlg->txtTenKythi->setText(u"   "_s);
    // The blank name is refused first. Once a name is given, the empty pupils-per-room box is
    // refused; neither refusal unloads the dialog.
    messages->expectMessage(u"Bạn chưa nhập <b>tên kỳ thi"_s);
    dlg->cmdChapnhan_Click();
    dlg->txtTenKythi->setText(u"Tên mới"_s);
    dlg->txtSoluongHSPT->clear();
    messages->expectMessage(u"Bạn chưa nhập <b>số lượng học sinh/phòng thi"_s);
    dlg->cmdChapnhan_Click();
    EXPECT_TRUE(Forms::isLoaded(dlg));

    // A write that fails half way leaves every table as it was.
    dlg->txtSoluongHSPT->setText(u"40"_s);
    // The trigger aborts any update of exmInfo, so the save fails after validation has passed.
    YearConnection.execute(
        u"CREATE TRIGGER refuse BEFORE UPDATE ON exmInfo BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
    messages->expectMessage(u"Ghi dữ liệu Thông tin kỳ thi hiện thời"_s);
    dlg->cmdChapnhan_Click();
    EXPECT_TRUE(Forms::isLoaded(dlg));
    // The failed save rolls back everything, so even exmList still holds the name createExam gave.
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(YearConnection.scalar(u"SELECT ExamName FROM exmList"_s).toString(), u"Kiểm tra học kỳ I"_s);
}

} // namespace
