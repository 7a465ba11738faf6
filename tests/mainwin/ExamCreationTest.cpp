// Creating a new exam: the rules (ExamCreation) and the dialog that runs them.
#include "mainwin/ExamCreation.h"
#include "mainwin/frmKhoitaoKythiMoi.h"

#include "data/CurrentExam.h"
#include "data/DataFixture.h"
#include "data/DataHost.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/SettingsRows.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <QCalendarWidget>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Keeps the last caption the code sets, so the test can check the title the main window would get.
class CaptionHost : public DataHost
{
public:
    void setCaption(const QString& caption) override { this->caption = caption; }
    QString caption;
};

class ExamCreationTest : public testsupport::DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        // The fixture writes a school with 40 pupils, then opens its connections and builds the
        // exam tables in the year database.
        writeSchool({.pupils = 40});
        openSchoolConnections();
        ASSERT_TRUE(CreateTablesFromTemplate(ExamTables(), YearConnection, 2));
        ASSERT_TRUE(LoadExamSysVars());
        // An operator who is not one of the school's: emptying the working
        // tables (and copying the school's operators again) removes him.
        YearConnection.execute(u"INSERT INTO exmUsers (UserID, UserName, UserLevel, EnablePassword) "
                               u"VALUES ('U29999', 'Rieng', 2, -1)"_s);
        // What an exam loaded earlier in the run left behind.
        CurrentExam = ExamInfo();
        // CurrentExam is filled with leftovers from an earlier exam, including the anonymisation
        // key fields. The tests then show that creating an exam replaces all of them and that a
        // refused creation leaves them as they were.
        CurrentExam.ExamCode = u"CU01"_s;
        CurrentExam.ScoringType = 1;
        CurrentExam.KeyPhach = 1;
        CurrentExam.KeyPhachType = 2;
        CurrentExam.KeyPhachStatus = 1;
        CurrentExam.KeyPhachFileName = u"/tmp/cu01.key"_s;
        CurrentExam.KeyPhachPassword2 = u"xxxxxxxxxxxxxx"_s;
        // ExamDataStatus 0 stands for no exam loaded; a successful creation sets it to 1.
        ExamDataStatus = 0;
    }

    void TearDown() override
    {
        // Child forms left open by a failed expectation are unloaded and freed, so they cannot
        // leak into the next test.
        Forms::unloadChildForms();
        Forms::deleteUnloaded();
        DataFixture::TearDown();
    }

    // Reads the first column of a one-value query as a 64-bit count.
    qint64 count(const QString& sql, const db::Params& params = {})
    {
        return YearConnection.scalar(sql, params).toLongLong();
    }

    // The stray operator survives only while the working tables have not been emptied, so this
    // tells whether creation got as far as clearing them.
    bool operatorKept() { return count(u"SELECT COUNT(*) FROM exmUsers WHERE UserName = 'Rieng'"_s) == 1; }

    // EXPECT rather than ASSERT is used so the dialog is still returned and filled even when
    // loading failed.
    frmKhoitaoKythiMoi* openDialog(const QString& code, const QString& name)
    {
        frmKhoitaoKythiMoi* dlg = Forms::get<frmKhoitaoKythiMoi>();
        EXPECT_TRUE(dlg->isLoaded);
        dlg->txtMaKythi->setText(code);
        dlg->txtTenKythi->setText(name);
        return dlg;
    }
};

} // namespace

TEST_F(ExamCreationTest, DefaultsWriteTheRowsAndLoadTheNewExam)
{
    // exmInfo is emptied so the working tables hold no exam; with an exam present, creation is
    // refused, as AnExamInTheWorkingTablesStaysWhole shows.
    YearConnection.execute(u"DELETE FROM exmInfo"_s);
    CaptionHost host;
    // While this scope is alive, caption changes go to the local host.
    ScopedDataHost useHost(&host);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);

    // The padded code and name are stored trimmed, as the queries below expect "KT01" and the name
    // without its blanks.
    frmKhoitaoKythiMoi* dlg = openDialog(u"  KT01 "_s, u" Kiểm tra học kỳ I "_s);
    EXPECT_EQ(dlg->windowTitle(), u"Khoi tao ky thi moi"_s);
    // The default rounding shown here is stored as RoundMark 3 in the exmInfo row.
    EXPECT_EQ(dlg->cboKieuLamtronDiem->currentText(), u"Đến 0.25"_s);
    // The decimals box stays hidden unless "no rounding" is chosen.
    EXPECT_TRUE(dlg->txtSoChusoTP->isHidden());
    EXPECT_EQ(dlg->dtpNgayBatdau->date(), QDate::currentDate());
    EXPECT_EQ(dlg->dtpNgayBatdau->calendarWidget()->locale().language(), QLocale::Vietnamese);
    // Marks by anonymisation code stay unavailable until anonymisation is switched on.
    EXPECT_FALSE(dlg->optPhachTuibaithi->isEnabled());
    // The date goes into the tables as ISO text (2026-12-15) and into CurrentExam as dd/MM/yyyy
    // (15/12/2026).
    dlg->dtpNgayBatdau->setDate(QDate(2026, 12, 15));
    dlg->cmdChapnhan->click();

    EXPECT_FALSE(Forms::isLoaded(dlg));
    // exmList and exmInfo hold the exam, exmSYSVARS says an exam is loaded.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList WHERE ExamCode = 'KT01' AND ExamName = ? "
                    u"AND ExamDate = '2026-12-15' AND Notes IS NULL"_s,
                    {u"Kiểm tra học kỳ I"_s}),
              1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo WHERE ExamCode = 'KT01' AND ExamDate = '2026-12-15' "
                    u"AND ExamObjective IS NULL AND ExamDataType = 0 AND SBDPrefix IS NULL AND RoundMark = 3 "
                    u"AND DecimalMark = 2 AND MarkInputType = 1 AND VersionDB = '2.0' AND Nienkhoa = '2026-2027' "
                    u"AND KeyPhach = 0 AND KeyPhachNumber = 1 AND ExamStatus = 1 AND ScoringType = 0 "
                    u"AND KeyPhachType = 0 AND KeyPhachStatus = 0 AND KeyPhachPassword2 IS NULL"_s),
              1);
    EXPECT_EQ(YearConnection.scalar(u"SELECT sDefault FROM exmSYSVARS WHERE sVar = 'examDataStatus'"_s).toString(),
              u"1"_s);
    // The tables held no exam: emptied, and the school's operators copied in.
    EXPECT_FALSE(operatorKept());
    // After the emptying, exmUsers holds exactly the school's operators.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmUsers"_s), school().operators.size());

    // CurrentExam is the new row, whole: nothing of the earlier exam is left.
    EXPECT_EQ(ExamDataStatus, 1);
    EXPECT_EQ(CurrentExam.ExamCode, u"KT01"_s);
    EXPECT_EQ(CurrentExam.ExamName, u"Kiểm tra học kỳ I"_s);
    EXPECT_EQ(CurrentExam.ExamDate, u"15/12/2026"_s);
    EXPECT_EQ(CurrentExam.ExamStatus, 1);
    EXPECT_EQ(CurrentExam.ScoringType, 0);
    EXPECT_EQ(CurrentExam.KeyPhach, 0);
    EXPECT_EQ(CurrentExam.KeyPhachType, 0);
    EXPECT_EQ(CurrentExam.KeyPhachStatus, 0);
    EXPECT_TRUE(CurrentExam.KeyPhachFileName.isEmpty());
    EXPECT_TRUE(CurrentExam.KeyPhachPassword2.trimmed().isEmpty());
    // The caption combines the school's file name with the exam code and date.
    EXPECT_EQ(host.caption, u"Tessarin [Truong2026.brx][KT01:15/12/2026]"_s);
}

TEST_F(ExamCreationTest, TabEntersAGroupOfOptionsOnItsCheckedOne)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmKhoitaoKythiMoi* dlg = openDialog(u"KT01"_s, u"Thi"_s);
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    const auto press = [](Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        return QApplication::focusWidget();
    };

    // A mode clicked, then anonymisation on and off again: the check is back
    // on the first mode, away from the option last clicked in the group.
    QTest::mouseClick(dlg->optHotenPhongthi, Qt::LeftButton);
    QTest::mouseClick(dlg->optDanhPhach, Qt::LeftButton);
    QTest::mouseClick(dlg->optKhongPhach, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), dlg->optKhongPhach);
    ASSERT_TRUE(dlg->optSBDPhongthi->isChecked());
    // Tab enters the group on its checked option, and a second Tab leaves the group altogether.
    EXPECT_EQ(press(), dlg->optSBDPhongthi);
    EXPECT_EQ(press(), dlg->cmdTrogiup);
    // Shift+Tab comes back into the group on the checked option too, then leaves it toward the
    // anonymisation choice.
    EXPECT_EQ(press(Qt::ShiftModifier), dlg->optSBDPhongthi);
    EXPECT_EQ(press(Qt::ShiftModifier), dlg->optKhongPhach);
}

TEST_F(ExamCreationTest, TabGoesThroughTheFieldsAsTheyStand)
{
    // Every control once, in the order the form lays them out (the code and
    // the start date on the first line), and back the same way; the start
    // date is one stop like the boxes around it. The decimals box joins the
    // chain while it is shown.
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmKhoitaoKythiMoi* dlg = openDialog({}, {});
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
    EXPECT_EQ(QApplication::focusWidget(), dlg->txtMaKythi);
    // The walk always starts from the code box and tabs until focus returns there. The cap of 30
    // stops a chain that never comes back from looping forever.
    const auto chain = [dlg](Qt::KeyboardModifiers modifiers) {
        QList<QWidget*> visited;
        dlg->txtMaKythi->setFocus();
        do {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            visited.append(QApplication::focusWidget());
        } while (QApplication::focusWidget() != dlg->txtMaKythi && visited.size() < 30);
        return visited;
    };
    QList<QWidget*> expected{dlg->dtpNgayBatdau,   dlg->txtTenKythi,     dlg->txtMucdichDoituong,
                             dlg->optDLHocsinhBRV, dlg->txtKyhieuDauSBD, dlg->cboKieuLamtronDiem,
                             dlg->optKhongPhach,   dlg->optSBDPhongthi,  dlg->cmdTrogiup,
                             dlg->cmdChapnhan,     dlg->cmdHuylenh,      dlg->txtMaKythi};
    EXPECT_EQ(chain(Qt::NoModifier), expected);
    // Going backwards should visit the same controls in reverse: the reversed list without its
    // final code box, then the code box to close the loop.
    QList<QWidget*> backwards(expected.rbegin() + 1, expected.rend());
    backwards.append(dlg->txtMaKythi);
    EXPECT_EQ(chain(Qt::ShiftModifier), backwards);

    // Index 3 is "no rounding". activated is emitted by hand because setCurrentIndex alone does
    // not emit it, and the dialog shows the decimals box on activated.
    dlg->cboKieuLamtronDiem->setCurrentIndex(3);
    emit dlg->cboKieuLamtronDiem->activated(3);
    // The decimals box joins the chain right after the rounding choice.
    expected.insert(expected.indexOf(dlg->cboKieuLamtronDiem) + 1, dlg->txtSoChusoTP);
    EXPECT_EQ(chain(Qt::NoModifier), expected);
    // Tabbing through the date control many times does not change its date.
    EXPECT_EQ(dlg->dtpNgayBatdau->date(), QDate::currentDate());
}

TEST_F(ExamCreationTest, KeyboardOnlyEntryLandsEachTextInItsOwnBox)
{
    // Typed as a user types: each key to the control that has the focus, Tab
    // to move on, Enter for the default button. The default date passed over
    // with a Tab stays today's; a date typed part by part is left with one
    // Tab at any part.
    const QDate today = QDate::currentDate();
    const struct
    {
        const char* name;
        QStringList keys; // texts, "<Tab>" and "<Enter>"
        QString code, examName, objective;
        QDate date;
    } cases[] = {
        {"the date passed over",
         {u"KT01"_s, u"<Tab>"_s, u"<Tab>"_s, u"Thi học kỳ 1 lớp 10"_s, u"<Tab>"_s, u"Khối 10"_s, u"<Tab>"_s,
          u"<Enter>"_s},
         u"KT01"_s,
         u"Thi học kỳ 1 lớp 10"_s,
         u"Khối 10"_s,
         today},
        {"the date typed, left in its year",
         {u"KT02"_s, u"<Tab>"_s, u"15"_s, u"06"_s, u"2027"_s, u"<Tab>"_s, u"Thi thử 10/2027"_s, u"<Enter>"_s},
         u"KT02"_s,
         u"Thi thử 10/2027"_s,
         {},
         QDate(2027, 6, 15)},
        {"the date typed, left in its day",
         {u"KT03"_s, u"<Tab>"_s, u"2"_s, u"<Tab>"_s, u"Thi 12"_s, u"<Enter>"_s},
         u"KT03"_s,
         u"Thi 12"_s,
         {},
         QDate(today.year(), today.month(), 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the previous case's exam first. Otherwise the working tables would
        // hold an exam and the next creation would be refused.
        YearConnection.execute(u"DELETE FROM exmInfo"_s);
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        frmKhoitaoKythiMoi* dlg = Forms::get<frmKhoitaoKythiMoi>();
        ASSERT_TRUE(dlg->isLoaded);
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
        ASSERT_EQ(QApplication::focusWidget(), dlg->txtMaKythi);
        for (const QString& keys : c.keys) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            if (keys == u"<Tab>"_s)
                QTest::keyClick(focus, Qt::Key_Tab);
            else if (keys == u"<Enter>"_s)
                QTest::keyClick(focus, Qt::Key_Return);
            else
                for (const QChar ch : keys)
                    QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        EXPECT_FALSE(Forms::isLoaded(dlg));
        Forms::deleteUnloaded();
        EXPECT_EQ(CurrentExam.ExamCode, c.code);
        EXPECT_EQ(CurrentExam.ExamName, c.examName);
        EXPECT_EQ(CurrentExam.ExamDate, c.date.toString(u"dd/MM/yyyy"_s));
        // IFNULL lets the empty objective of the cases without one match a Notes column left NULL.
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList WHERE ExamCode = ? AND ExamName = ? AND ExamDate = ? "
                        u"AND IFNULL(Notes, '') = ?"_s,
                        {c.code, c.examName, c.date.toString(Qt::ISODate), c.objective}),
                  1);
    }
}

TEST_F(ExamCreationTest, ChoicesOfTheDialogAreStored)
{
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    frmKhoitaoKythiMoi* dlg = openDialog(u"TS2026"_s, u"Tuyển sinh"_s);
    dlg->show();
    dlg->txtMucdichDoituong->setPlainText(u"Học sinh lớp 10"_s);
    dlg->optDLHocsinhNhapmoi->click();

    // The prefix takes digits and letters, as capitals, three at most.
    dlg->txtKyhieuDauSBD->setFocus();
    // Lower case comes out as capitals, "-" is dropped, and the box stops at three characters. So
    // "a", "1", "-", "b", "c" leaves "A1B", and the "c" is refused.
    for (const char* key : {"a", "1", "-", "b", "c"})
        QTest::keyClicks(dlg->txtKyhieuDauSBD, QString::fromLatin1(key));
    EXPECT_EQ(dlg->txtKyhieuDauSBD->text(), u"A1B"_s);

    // No rounding shows the decimals box with 1; a cleared box stores 0.
    dlg->cboKieuLamtronDiem->setCurrentIndex(3);
    emit dlg->cboKieuLamtronDiem->activated(3);
    EXPECT_FALSE(dlg->txtSoChusoTP->isHidden());
    EXPECT_EQ(dlg->txtSoChusoTP->text(), u"1"_s);
    // A cleared decimals box is stored as DecimalMark 0 in the row below.
    dlg->txtSoChusoTP->clear();

    // Anonymisation forces marks by anonymisation code; going back restores
    // marks by candidate number.
    dlg->optDanhPhach->click();
    EXPECT_TRUE(dlg->optPhachTuibaithi->isChecked());
    EXPECT_FALSE(dlg->optSBDPhongthi->isEnabled());
    EXPECT_FALSE(dlg->optHotenPhongthi->isEnabled());
    dlg->optKhongPhach->click();
    EXPECT_TRUE(dlg->optSBDPhongthi->isChecked());
    EXPECT_FALSE(dlg->optPhachTuibaithi->isEnabled());
    // Anonymisation is left on, so the stored row has KeyPhach 1 and MarkInputType 3, the
    // marks-by-code choice.
    dlg->optDanhPhach->click();

    dlg->cmdChapnhan->click();
    EXPECT_FALSE(Forms::isLoaded(dlg));
    // ExamDataType 1 comes from choosing newly entered pupils, and RoundMark 10 from "no
    // rounding".
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo WHERE ExamCode = 'TS2026' AND ExamObjective = ? "
                    u"AND ExamDataType = 1 AND SBDPrefix = 'A1B' AND RoundMark = 10 AND DecimalMark = 0 "
                    u"AND KeyPhach = 1 AND MarkInputType = 3"_s,
                    {u"Học sinh lớp 10"_s}),
              1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList WHERE ExamCode = 'TS2026' AND Notes = ?"_s,
                    {u"Học sinh lớp 10"_s}),
              1);
    EXPECT_EQ(CurrentExam.ExamDataType, 1);
    EXPECT_EQ(CurrentExam.MarkInputType, 3);
    EXPECT_EQ(CurrentExam.KeyPhach, 1);
}

TEST_F(ExamCreationTest, RefusedInputsWriteNothing)
{
    YearConnection.execute(u"DELETE FROM exmInfo"_s);
    // The stored code is lower case, yet "KT01" is refused as already present, so the duplicate
    // check ignores case.
    YearConnection.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName) VALUES ('kt01', '2026-09-01', 'Cu')"_s);
    struct Case
    {
        QString code;
        QString name;
        QString message;
    };
    const QString badCode = u"chỉ được gồm <b>chữ cái<nb>"_s;
    // The cases cover a blank code, a duplicate code, codes with path separators, a leading dot or
    // wildcards, and a blank name.
    const Case cases[] = {
        {u"   "_s, u"Thi"_s, u"Bạn chưa nhập <b>mã kỳ thi<nb>!<bo Đó&ng><ix>"_s},
        {u"KT01"_s, u"Thi"_s, u"Giá trị <b>mã kỳ thi<nb> bạn nhập <b>đã tồn tại<nb>!<bo Đó&ng><ix>"_s},
        {u"KT/01"_s, u"Thi"_s, badCode},
        {u"..\\x"_s, u"Thi"_s, badCode},
        {u".KT"_s, u"Thi"_s, badCode},
        {u"KT*?"_s, u"Thi"_s, badCode},
        {u"KT02"_s, u"  "_s, u"Bạn chưa nhập <b>tên kỳ thi<nb>!<bo Đó&ng><ix>"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toStdString());
        ScriptedMessageScope messages(testsupport::failOnUnexpected);
        messages->expectMessage(c.message);
        frmKhoitaoKythiMoi* dlg = openDialog(c.code, c.name);
        dlg->cmdChapnhan->click();
        // A refused input keeps the dialog open with its text, so the user can correct it.
        EXPECT_TRUE(Forms::isLoaded(dlg));   // stays open with what was typed
        EXPECT_EQ(dlg->txtMaKythi->text(), c.code);
        Forms::unload(dlg);
        Forms::deleteUnloaded();

        // The operator survives, exmInfo and exmList are unchanged, and the old CurrentExam
        // remains, so no step of the creation ran.
        EXPECT_TRUE(operatorKept());         // nothing emptied
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo"_s), 0);
        EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList"_s), 1);
        EXPECT_EQ(ExamDataStatus, 0);
        EXPECT_EQ(CurrentExam.ExamCode, u"CU01"_s);
    }
    // Codes that can name an archive file pass.
    for (const QString& code : {u"KT-01"_s, u"HK1 2026"_s, u"Đợt_1.a"_s})
        EXPECT_TRUE(IsValidExamCode(code)) << code.toStdString();
}

TEST_F(ExamCreationTest, AnExamInTheWorkingTablesStaysWhole)
{
    // An exam already in the working tables blocks creation, whatever code the new exam has.
    YearConnection.execute(u"INSERT INTO exmInfo (ExamCode, ExamName, ExamDate) VALUES ('CU01', 'Cu', '2026-09-01')"_s);
    YearConnection.execute(u"INSERT INTO exmList (ExamCode, ExamDate, ExamName) VALUES ('CU01', '2026-09-01', 'Cu')"_s);
    YearConnection.execute(u"INSERT INTO exmDSnhom (MaNhom, TenNhom, GP) VALUES ('01', 'Khoi 10', 'A')"_s);

    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(u"Chương trình <b>đang làm việc với kỳ thi CU01<nb>.<br>Không thể thực hiện được "
                            u"lệnh này!<bo Đó&ng><ix>"_s);
    frmKhoitaoKythiMoi* dlg = openDialog(u"KT02"_s, u"Moi"_s);
    dlg->cmdChapnhan->click();
    EXPECT_TRUE(Forms::isLoaded(dlg));
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList"_s), 1);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmDSnhom"_s), 1);
    EXPECT_TRUE(operatorKept());

    // The rule refuses the same way when called without the dialog.
    ExamSettings exam;
    exam.code = u"KT02"_s;
    exam.name = u"Moi"_s;
    exam.date = QDate(2026, 12, 1);
    // CreateExam reports the same refusal as a db::DbException and writes nothing.
    EXPECT_THROW(CreateExam(YearConnection, SchoolDbPath, CurrentSchoolYear, u"2.0"_s, exam, 3), db::DbException);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo"_s), 1);
}

TEST_F(ExamCreationTest, AFailedWriteLeavesTheTablesAsTheyWere)
{
    YearConnection.execute(u"DELETE FROM exmInfo"_s);
    // The trigger makes any update of exmSYSVARS fail. That update is the step that marks an exam
    // as loaded.
    YearConnection.execute(u"CREATE TRIGGER refuse BEFORE UPDATE ON exmSYSVARS "
                           u"BEGIN SELECT RAISE(ABORT, 'disk full'); END"_s);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(u"Lỗi trong <b>Procedure : cmdChapnhan_Click() (Ghi dữ liệu Khởi tạo kỳ thi mới)<nb>!"
                            u"<bo Đồ&ng ý><ie>"_s);
    frmKhoitaoKythiMoi* dlg = openDialog(u"KT01"_s, u"Thi"_s);
    dlg->cmdChapnhan->click();
    EXPECT_TRUE(Forms::isLoaded(dlg));
    // exmInfo and exmList are empty and the operator is still there, so the earlier writes and the
    // emptying were all undone together with the failed update.
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo"_s), 0);
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmList"_s), 0);
    EXPECT_TRUE(operatorKept());
    EXPECT_EQ(ExamDataStatus, 0);
    EXPECT_EQ(CurrentExam.ExamCode, u"CU01"_s);

    // Once the fault is gone the same code is accepted.
    YearConnection.execute(u"DROP TRIGGER refuse"_s);
    // The same dialog, still open with its inputs, succeeds once the trigger is gone.
    dlg->cmdChapnhan->click();
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(count(u"SELECT COUNT(*) FROM exmInfo WHERE ExamCode = 'KT01'"_s), 1);
}

TEST_F(ExamCreationTest, NotLoadedWithoutSchoolYearData)
{
    // With the year database closed, the dialog refuses to load and shows the message that the
    // school database is not open.
    YearConnection.close();
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    messages->expectMessage(u"<b>Chưa mở CSDL trường!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s);
    frmKhoitaoKythiMoi* dlg = Forms::get<frmKhoitaoKythiMoi>();
    EXPECT_FALSE(dlg->isLoaded);
}

