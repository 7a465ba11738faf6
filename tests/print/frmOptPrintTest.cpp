// The page set-up dialog: its two modes, its lists, its checks and what
// acceptance stores.
#include "PrintFixture.h"

#include "print/PageLayout.h"
#include "print/frmOptPrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

using namespace Qt::StringLiterals;
using printtest::drawSmallReport;
using printtest::PrintFixture;

namespace {

// Fixture built on the shared print fixture. Its helpers load the page set-up dialog in its own
// mode and inspect the dialog while it is shown modally.
class FrmOptPrintTest : public PrintFixture
{
protected:
    // Loads the dialog in the mode that drives its own VP control rather than the print window's
    // control, so these cases need no report drawn first.
    frmOptPrint* loadAlone() { return frmOptPrint::load(frmOptPrint::Mode::OnItsOwn); }

    // Runs `inspect` on the modal page set-up dialog once it is shown; the
    // dialog is closed afterwards whatever happened.
    static void whenShown(std::function<void(frmOptPrint*)> inspect)
    {
        // A zero-delay timer fires only from a running event loop. The call under test opens the
        // dialog modally, and that dialog's loop runs this lambda while the dialog is the active
        // modal widget. The call under test then returns only after the lambda has closed the
        // dialog.
        QTimer::singleShot(0, [inspect] {
            auto* dlg = qobject_cast<frmOptPrint*>(QApplication::activeModalWidget());
            EXPECT_NE(dlg, nullptr);
            // With no modal dialog up, the failure is recorded and nothing is clicked, so the
            // caller's own checks fail as well.
            if (!dlg)
                return;
            inspect(dlg);
            // The inspector may already have closed the dialog, for example by accepting it.
            // Otherwise the second command button (Đóng) closes it so that the modal call can
            // return.
            if (Forms::isLoaded(dlg))
                dlg->cmdFun[1]->click();
        });
    }
};

// Sends only a key press, straight to the widget, with key code 0 and the character as its text.
// Whatever handles typed text on that widget sees the character as if a user typed it. No key
// release follows.
void typeKey(QWidget* w, char ch)
{
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(ch)));
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST_F(FrmOptPrintTest, OnItsOwnItReadsTheSettingsAndClosesThePrintWindow)
{
    setSetting(u"LeftMargin"_s, u"3.5"_s);
    setSetting(u"PaperType"_s, u"11"_s);
    setSetting(u"Orientation"_s, u"2"_s);
    // Drawing a report loads the print window together with its hidden dialog. The dialog is then
    // unloaded so that Forms::get below loads it afresh under the page set-up code.
    drawSmallReport(1);
    ASSERT_NE(Forms::find<frmPrint>(), nullptr);
    Forms::unload(Forms::find<frmOptPrint>());   // as after the user closed it
    CurrentReportCode = ReportCode::PageSetupAlone;
    // Loading under PageSetupAlone chooses the dialog's own mode and closes the print window, as
    // the following checks show.
    frmOptPrint* dlg = Forms::get<frmOptPrint>();   // as the main window loads its windows

    EXPECT_TRUE(dlg->isLoad);
    EXPECT_EQ(dlg->mode(), frmOptPrint::Mode::OnItsOwn);
    EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
    EXPECT_EQ(dlg->target(), dlg->VP);
    EXPECT_FALSE(dlg->VP->isVisible());
    // Tab 2 is the printer tab; its caption is "&Máy in", as the toolbar cases below show.
    EXPECT_EQ(dlg->SSTab1->currentIndex(), 2);
    EXPECT_EQ(dlg->txtMargin[0]->text(), u"3.5"_s);
    // The right margin and the fifth box are not set by this case, so they show 2 and 1.25 from
    // the fixture's settings.
    EXPECT_EQ(dlg->txtMargin[1]->text(), u"2"_s);
    EXPECT_EQ(dlg->txtMargin[4]->text(), u"1.25"_s);
    EXPECT_EQ(dlg->cbPaper->currentData().toInt(), 11);
    EXPECT_EQ(dlg->VP->PaperSize(), 11);
    // Orientation setting 2 checks the second radio button and turns the control to landscape.
    EXPECT_TRUE(dlg->optOrient[1]->isChecked());
    EXPECT_EQ(dlg->VP->Orientation(), int(vp::Landscape));
    EXPECT_TRUE(dlg->chkTieude->isChecked());
    // The unit label follows UnitMeasure: unit 1 gives centimet here, and unit 4 gives milimeter
    // in the spin-bar case.
    EXPECT_EQ(dlg->lblTieude[6]->text(), u"Đơn vị tính: centimet"_s);
    EXPECT_EQ(dlg->cbPrinter->currentText(), dlg->VP->CurrentPrinter());
    EXPECT_EQ(PageSetup.PrintName, dlg->cbPrinter->currentText());
}

TEST_F(FrmOptPrintTest, AReportDrawnUnderCodeMinusOneKeepsItsPrintWindow)
{
    // The blank status summary runs under -1, the code of the page set-up
    // command; the dialog that the print window loads hidden works for it.
    CurrentReportCode = ReportCode::BlankStatusSummary;
    drawSmallReport(1);
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    frmOptPrint* dlg = Forms::find<frmOptPrint>();
    ASSERT_NE(dlg, nullptr);
    // Under code -1 the dialog stays in the print window's mode and keeps targeting that window's
    // control. The print window is therefore not closed, unlike in the case above.
    EXPECT_EQ(dlg->mode(), frmOptPrint::Mode::ForPrintWindow);
    EXPECT_EQ(dlg->target(), p->VP);
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(p->VP->PageCount(), 1);
}

TEST_F(FrmOptPrintTest, ThePageSetupCommandOpensTheDialogAloneOnThePrinterTab)
{
    drawSmallReport(1);   // the print window with its hidden dialog
    // Any code other than PageSetupAlone will do; the command is expected to switch it to
    // PageSetupAlone.
    CurrentReportCode = ReportCode::ExamDayRecords;
    bool shown = false;
    whenShown([&](frmOptPrint* dlg) {
        shown = true;
        EXPECT_EQ(dlg->mode(), frmOptPrint::Mode::OnItsOwn);
        EXPECT_EQ(dlg->SSTab1->currentIndex(), 2);
        EXPECT_EQ(Forms::find<frmPrint>(), nullptr);
    });
    // Returns only after the modal dialog has been closed through whenShown.
    frmOptPrint::ShowPageSetupCommand();
    EXPECT_TRUE(shown);
    EXPECT_EQ(CurrentReportCode, ReportCode::PageSetupAlone);
    EXPECT_EQ(Forms::find<frmOptPrint>(), nullptr);   // closed with Đóng
}

TEST_F(FrmOptPrintTest, ThePrintWindowOpensItOnTheTabOfItsButton)
{
    drawSmallReport(1);
    frmPrint* p = Forms::find<frmPrint>();
    const struct
    {
        QString key;
        int tab;
        QString caption;
    } cases[] = {{u"Margin"_s, 0, u"Căn &lề"_s}, {u"Hd"_s, 1, u"Tiê&u đề trang"_s}, {u"Sizes"_s, 2, u"&Máy in"_s}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        int tab = -1;
        QString caption;
        whenShown([&](frmOptPrint* dlg) {
            tab = dlg->SSTab1->currentIndex();
            caption = dlg->SSTab1->tabText(tab);
            EXPECT_EQ(dlg->mode(), frmOptPrint::Mode::ForPrintWindow);
        });
        p->ToolbarButtonClick(c.key);
        EXPECT_EQ(tab, c.tab);
        EXPECT_EQ(caption, c.caption);
        // Opening the dialog from the toolbar leaves the print window loaded.
        EXPECT_TRUE(Forms::isLoaded(p));
    }
}

TEST_F(FrmOptPrintTest, ItShowsTheFixedLayoutAReportApplied)
{
    drawSmallReport(1);
    frmPrint* p = Forms::find<frmPrint>();
    // Applies a fixed layout to the print window's control. The dialog then shows a left margin of
    // 1.5 and landscape instead of the stored 2.5 and portrait, so it reads these values from the
    // control.
    SetReportPageLayout(ReportLayoutPending, *p->VP, 1, 1.5f, 1.5f);
    QString left;
    bool landscape = false;
    whenShown([&](frmOptPrint* dlg) {
        left = dlg->txtMargin[0]->text();
        landscape = dlg->optOrient[1]->isChecked();
    });
    p->ToolbarButtonClick(u"Margin"_s);
    EXPECT_EQ(left, u"1.5"_s);
    EXPECT_TRUE(landscape);
}

TEST_F(FrmOptPrintTest, MarginChecksFollowTheUnit)
{
    const struct
    {
        int unit;
        QString typed;
        QString refusedWith;   // empty: accepted
    } cases[] = {
        {1, u"5.1"_s, u"lớn hơn 5!<bo Đó&ng><ie>"_s},
        {1, u"5"_s, {}},
        {1, u"2.5"_s, {}},
        {1, u""_s, {}},
        {1, u"."_s, {}},
        {1, u"1.2.3"_s, {}},
        {2, u"5.04"_s, {}},
        {3, u"2161"_s, u"lớn hơn 2160!<bo Đó&ng><ie>"_s},
        {3, u"2160"_s, {}},
        {4, u"25"_s, {}},
        {4, u"12.5"_s, {}},
        {4, u"50"_s, {}},
        {4, u"50.1"_s, u"lớn hơn 50!<bo Đó&ng><ie>"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.typed.toStdString());
        // The upper limit depends on the unit: 5 for unit 1 (5 accepted, 5.1 refused), 2160 for
        // unit 3 and 50 for unit 4. Unit 2 accepts 5.04.
        setSetting(u"UnitMeasure"_s, QString::number(c.unit));
        frmOptPrint* dlg = loadAlone();
        dlg->txtMargin[2]->setText(c.typed);
        // The refusal message is the shared prefix followed by the case's limit text and its
        // button markup. Accepted cases expect no message at all.
        if (!c.refusedWith.isEmpty())
            messages->expectMessage(u"Giá trị không được nhỏ hơn 0 hoặc "_s + c.refusedWith);
        EXPECT_EQ(dlg->ValidateMargin(2), c.refusedWith.isEmpty());
        // Unloading and deleting the dialog lets the next loadAlone read the next case's unit
        // afresh.
        Forms::unload(dlg);
        Forms::deleteUnloaded();
    }
}

TEST_F(FrmOptPrintTest, AcceptanceRefusesAMarginOutOfRangeAndStoresTheRest)
{
    frmOptPrint* dlg = loadAlone();
    dlg->txtMargin[1]->setText(u"7"_s);
    messages->expectMessage(u"lớn hơn 5!"_s);
    // 7 exceeds the limit of 5. Acceptance shows the refusal, the dialog stays loaded and the
    // stored right margin stays 2.
    dlg->cmdFun_Click(0);
    EXPECT_TRUE(Forms::isLoaded(dlg));
    EXPECT_EQ(setting(u"RightMargin"_s).toString(), u"2"_s);

    dlg->txtMargin[1]->setText(QString());   // an empty box stores the default
    dlg->chkTieude->setChecked(false);
    // Unchecking the header box disables both the header and the footer boxes, but text set from
    // code still reaches them.
    EXPECT_FALSE(dlg->txtHeader->isEnabled());
    EXPECT_FALSE(dlg->txtFooter->isEnabled());
    dlg->txtHeader->setText(u"Trường THPT"_s);
    // This second acceptance succeeds and unloads the dialog. The empty right margin is stored as
    // 2.5, and the header text is stored with a trailing space.
    dlg->cmdFun_Click(0);
    EXPECT_FALSE(Forms::isLoaded(dlg));
    EXPECT_EQ(setting(u"RightMargin"_s).toString(), u"2.5"_s);
    EXPECT_EQ(setting(u"HeaderText"_s).toString(), u"Trường THPT "_s);   // stored though disabled
    EXPECT_FALSE(PageSetup.PrintHeader);
}

TEST_F(FrmOptPrintTest, SpinBarsCountTenthsOfTheUnit)
{
    frmOptPrint* dlg = loadAlone();   // left margin 2.5 cm
    QScrollBar* bar = dlg->VSC[0];
    // The bar counts tenths of the unit: a 5 cm limit gives a maximum of 50, and 2.5 cm gives a
    // value of 25. One step of the upward arrow raises the margin by 0.1, to 2.6.
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->value(), 25);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);   // the upward arrow
    EXPECT_EQ(dlg->txtMargin[0]->text(), u"2.6"_s);

    Forms::unload(dlg);
    Forms::deleteUnloaded();

    setSetting(u"UnitMeasure"_s, u"4"_s);
    setSetting(u"LeftMargin"_s, u"25"_s);
    dlg = loadAlone();
    // In millimetres the 50 mm limit gives 500 and 25 mm gives 250; one step shows 25.1.
    EXPECT_EQ(dlg->VSC[0]->maximum(), 500);
    EXPECT_EQ(dlg->VSC[0]->value(), 250);
    dlg->VSC[0]->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dlg->txtMargin[0]->text(), u"25.1"_s);
    EXPECT_EQ(dlg->lblTieude[6]->text(), u"Đơn vị tính: milimeter"_s);
}

TEST_F(FrmOptPrintTest, TheSpinBarStepsFromATypedValue)
{
    enum Arrow { Up, Down };
    const struct
    {
        int unit;
        const char* typed;
        Arrow arrow;
        QString shown;
    } cases[] = {
        {1, "1", Up, u"1.1"_s},       // the bar stood at 2.5
        {1, "4.5", Down, u"4.4"_s},
        {1, "1,5", Up, u"1.6"_s},     // a comma is the point
        {1, "7", Down, u"4.9"_s},     // beyond the range: the bar stands at its end
        {1, ".", Up, u"2.6"_s},       // no number: the bar stays
        {2, "0.5", Down, u"0.4"_s},
        {3, "25", Up, u"26"_s},
        {3, "100", Down, u"99"_s},
        {4, "25", Up, u"25.1"_s},
        {4, "12.5", Down, u"12.4"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.unit << " " << c.typed);
        setSetting(u"UnitMeasure"_s, QString::number(c.unit));
        // An empty setting makes the box show the unit's default, 2.5 for unit 1, which is where
        // the bar stands before typing.
        setSetting(u"LeftMargin"_s, QString());   // the unit's default
        frmOptPrint* dlg = loadAlone();
        QLineEdit* box = dlg->txtMargin[0];
        // Characters go through typeKey one at a time so that the box's key filtering applies, as
        // it would for a user typing.
        box->clear();
        for (const char* ch = c.typed; *ch; ++ch)
            typeKey(box, *ch);
        // The bar first takes the typed value, then steps. "7" lies above the limit of 5, so the
        // bar stands at its end and a step down gives 4.9. Under unit 3 a step is a whole unit, so
        // 25 becomes 26.
        dlg->VSC[0]->triggerAction(c.arrow == Up ? QAbstractSlider::SliderSingleStepSub
                                                 : QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(box->text(), c.shown);
        Forms::unload(dlg);
        Forms::deleteUnloaded();
    }
}

TEST_F(FrmOptPrintTest, ACommaIsTypedAsThePoint)
{
    const struct
    {
        const char* typed;
        QString shown;
        QString stored;
    } cases[] = {
        {"2,5", u"2.5"_s, u"2.5"_s},
        {",75", u".75"_s, u"0.75"_s},
        {"3,", u"3."_s, u"3"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        frmOptPrint* dlg = loadAlone();
        QLineEdit* box = dlg->txtMargin[3];
        box->clear();
        for (const char* ch = c.typed; *ch; ++ch)
            typeKey(box, *ch);
        EXPECT_EQ(box->text(), c.shown);
        // Acceptance stores the margin as a number, so ".75" becomes 0.75 and "3." becomes 3.
        // Acceptance also unloads the dialog, so only deletion is left for the loop.
        dlg->cmdFun_Click(0);
        EXPECT_EQ(setting(u"BottomMargin"_s).toString(), c.stored);
        Forms::deleteUnloaded();
    }
}

TEST_F(FrmOptPrintTest, TypedKeysAreFiltered)
{
    frmOptPrint* dlg = loadAlone();
    dlg->txtMargin[0]->clear();
    // Letters, the minus sign and the space are dropped. Digits and the point remain, giving 1.5.
    for (char ch : {'1', 'a', '.', '-', '5', ' '})
        typeKey(dlg->txtMargin[0], ch);
    EXPECT_EQ(dlg->txtMargin[0]->text(), u"1.5"_s);

    const int before = dlg->cbPrinter->currentIndex();
    // A letter typed on the printer list would otherwise select a matching entry. The index
    // staying put shows that the key is swallowed.
    typeKey(dlg->cbPrinter, 'T');
    EXPECT_EQ(dlg->cbPrinter->currentIndex(), before);
}

TEST_F(FrmOptPrintTest, PaperListHoldsThePapersOfThePrinter)
{
    setSetting(u"PaperType"_s, u"48"_s);   // a code no printer takes
    // With a stored code the printer does not offer, the load falls back to the first paper of the
    // list, code 1, and applies it to the control.
    frmOptPrint* dlg = loadAlone();
    ASSERT_EQ(dlg->cbPaper->count(), 66);  // the PDF printer: 1 to 68 but 48 and 49
    EXPECT_EQ(dlg->cbPaper->itemText(0), u"Letter 8 1/2 x 11 in"_s);
    EXPECT_EQ(dlg->cbPaper->itemData(8).toInt(), 9);
    // Index 8 carries code 9, the A4 entry, so items are keyed by paper code rather than by
    // position.
    EXPECT_EQ(dlg->cbPaper->itemText(8), u"A4 210 x 297 mm"_s);
    EXPECT_TRUE(dlg->cbPaper->isEnabled());
    // The first supported paper is chosen and becomes the control's paper.
    EXPECT_EQ(dlg->cbPaper->currentIndex(), 0);
    EXPECT_EQ(dlg->VP->PaperSize(), 1);

    // Choosing an entry sets the control's paper at once, without acceptance.
    dlg->cbPaper->setCurrentIndex(dlg->cbPaper->findData(13));
    EXPECT_EQ(dlg->VP->PaperSize(), 13);
}

TEST_F(FrmOptPrintTest, WithoutSchoolYearDataItRefusesToLoad)
{
    // With the school-year connection closed, the load shows the message and leaves isLoad false.
    YearConnection.close();
    messages->expectMessage(
        u"<b>Chưa mở CSLD trường!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s);
    frmOptPrint* dlg = loadAlone();
    EXPECT_FALSE(dlg->isLoad);
}
