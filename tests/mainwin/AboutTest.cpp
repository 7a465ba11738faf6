// The splash/version window, the about dialog, the credits and the link control.
#include "mainwin/AboutBrevant.h"
#include "mainwin/URLLink.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmGroupBrv.h"
#include "platform/dialogs/ScriptedDialogProvider.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The second line is expected to read as the revision, the last two characters of the minor, and
// "200" followed by the minor's first character. Minor 305 gives "05" and "2003", so revision 2006
// makes "2006 - 05 - 2003".
TEST(AboutTest, BuildReadoutFollowsTheVersionNumbers)
{
    struct Case
    {
        QString major, minor, revision, line1, line2;
    };
    const Case cases[] = {
        {u"1"_s, u"305"_s, u"2006"_s, u"Build Version: 1.305.2006"_s, u"2006 - 05 - 2003"_s},
        // A one-digit minor is both its last two characters and its first.
        {u"2"_s, u"7"_s, u"15"_s, u"Build Version: 2.7.15"_s, u"15 - 7 - 2007"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line1.toStdString());
        // BuildReadout is called without any window, so the readout can be checked as plain text.
        const QStringList lines = frmAbout::BuildReadout(c.major, c.minor, c.revision);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines.at(0), c.line1);
        EXPECT_EQ(lines.at(1), c.line2);
    }
}

// Both a key press and a right-button click inside the window must close the splash and also
// unload it, not merely hide it.
TEST(AboutTest, SplashClosesOnAKeyOrAClick)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "key" : "click");
        frmAbout* w = Forms::get<frmAbout>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        if (byKey)
            QTest::keyClick(w, Qt::Key_A);
        else
            QTest::mouseClick(w, Qt::RightButton, {}, QPoint(20, 20));
        EXPECT_FALSE(w->isVisible());
        // Forms::find returns null once the closed window is unloaded, so the next Forms::get
        // builds a fresh splash.
        EXPECT_EQ(Forms::find<frmAbout>(), nullptr);
        // The unloaded window is freed before the second pass, so the click case does not reuse
        // the window the key closed.
        Forms::deleteUnloaded();
    }
}

TEST(AboutTest, AboutDialogShowsItsTextsReadOnly)
{
    AboutBrevant* dlg = Forms::get<AboutBrevant>();
    auto* txtDC = dlg->findChild<QPlainTextEdit*>(u"txtDC"_s);
    ASSERT_NE(txtDC, nullptr);
    EXPECT_TRUE(txtDC->isReadOnly());
    EXPECT_EQ(dlg->findChild<QLabel*>(u"lblDC"_s)->text(), u"Địa chỉ liên hệ:"_s);
    EXPECT_EQ(dlg->findChild<QLabel*>(u"lblThanks"_s)->text(), u"Cảm ơn bạn đã sử dụng chương trình!"_s);
    auto* link = dlg->findChild<URLLink*>(u"URLLink1"_s);
    ASSERT_NE(link, nullptr);
    // With no address set, the link points at URLLink::DefaultAddress.
    EXPECT_EQ(link->URL(), URLLink::DefaultAddress());
    auto* ok = dlg->findChild<QPushButton*>(u"cmOK"_s);
    // The OK button is the default, so Enter in the dialog activates it.
    EXPECT_TRUE(ok->isDefault());
    dlg->show();
    ok->click();
    EXPECT_FALSE(dlg->isVisible());
    Forms::unload(dlg);
    Forms::deleteUnloaded();
}

TEST(AboutTest, LinkOpensOnTheLeftButtonOnlyAndHonoursCancel)
{
    // Any shell request the test has not announced with expectUrl fails the test, so an empty
    // request list shows that nothing was opened.
    dialogs::ScriptedDialogScope shell(testsupport::failOnUnexpected);
    URLLink link;
    link.setURL(u"https://www.kalvoro.example/hotro"_s);
    link.show();
    // The tooltip stays empty until ShowToolTip is turned on, as the round-trip test shows.
    EXPECT_TRUE(link.lblURL->toolTip().isEmpty());

    // The right button does nothing.
    QTest::mouseClick(link.lblURL, Qt::RightButton);
    EXPECT_TRUE(shell->requests().isEmpty());

    // A handler may cancel, or change the address that is opened.
    bool cancel = true;
    // The handler gets the address and the cancel flag by reference, so what it writes decides
    // whether the link opens and what is opened.
    QObject::connect(&link, &URLLink::GoToURL, &link, [&cancel](QString& url, bool& c) {
        c = cancel;
        url += u"/vi"_s;
    });
    QTest::mouseClick(link.lblURL, Qt::LeftButton);
    // The cancelled click sends nothing to the shell, even though the handler also appended to the
    // address.
    EXPECT_TRUE(shell->requests().isEmpty());

    cancel = false;
    shell->expectUrl();
    QTest::mouseClick(link.lblURL, Qt::LeftButton);
    ASSERT_EQ(shell->requests().size(), 1);
    // "/vi" appears once, so the handler works on a fresh copy of the address on each click: the
    // cancelled click's change did not carry over.
    EXPECT_EQ(shell->last().url, QUrl(u"https://www.kalvoro.example/hotro/vi"_s));
    // The link's own URL property is left as set; only the opened address changed.
    EXPECT_EQ(link.URL(), u"https://www.kalvoro.example/hotro"_s);
}

TEST(AboutTest, LinkReportsAnAddressTheShellCannotOpen)
{
    dialogs::ScriptedDialogScope shell(testsupport::failOnUnexpected);
    ScriptedMessageScope messages(testsupport::failOnUnexpected);
    URLLink link;
    link.setURL(u"https://www.kalvoro.example"_s);
    // The shell reports failure, with code 31 and a text, and both show up in the message box line
    // expected next.
    shell->expectUrl(dialogs::ShellResult{false, 31, u"No application is associated"_s});
    messages->expectPlain(u"Unable to load 'https://www.kalvoro.example' : No application is associated (Error 31)"_s);
    QTest::mouseClick(link.lblURL, Qt::LeftButton);
}

TEST(AboutTest, LinkPropertiesRoundTripThroughTheStore)
{
    URLLink link;
    // Properties still at their defaults are not written, so a new link stores an empty map.
    EXPECT_TRUE(link.writeProperties().isEmpty());   // defaults are not stored

    link.setText(u"Trang chủ"_s);
    link.setShowToolTip(true);
    EXPECT_EQ(link.lblURL->toolTip(), URLLink::DefaultAddress());
    EXPECT_EQ(link.changedProperties(), (QStringList{u"Text"_s, u"ShowToolTip"_s}));
    const QVariantMap store = link.writeProperties();

    URLLink copy;
    copy.readProperties(store);
    EXPECT_EQ(copy.Text(), u"Trang chủ"_s);
    // The URL was never stored, yet the copy has the default address, because reading leaves
    // unstored properties at their defaults.
    EXPECT_EQ(copy.URL(), URLLink::DefaultAddress());
    EXPECT_TRUE(copy.ShowToolTip());
    EXPECT_EQ(copy.lblURL->pos(), QPoint(0, 0));
}

TEST(AboutTest, CreditsWrapLinesAndRestartDots)
{
    frmGroupBrv* w = Forms::get<frmGroupBrv>();
    EXPECT_TRUE(w->tmrScroll->isActive());
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->tmrScroll->interval(), 50);
    EXPECT_EQ(w->Timer1->interval(), 100);
    // The timers are stopped so that only the manual calls below move the lines and dots.
    w->tmrScroll->stop();
    w->Timer1->stop();

    const int h = w->pictureHeight();
    // The lines queue below the bottom edge, the first one line height below it.
    EXPECT_EQ(w->labelStarts().at(0), h + w->myLabel.at(0)->height());
    for (int i = 1; i < frmGroupBrv::LabelCount; ++i)
        EXPECT_GT(w->labelStarts().at(i), w->labelStarts().at(i - 1));

    // Enough ticks for the first line to pass -30: it starts again at the bottom.
    const int ticks = (w->labelStarts().at(0) + 30) / 2 + 1;
    for (int t = 0; t < ticks; ++t)
        w->tmrScroll_Timer();
    EXPECT_EQ(w->labelStarts().at(0), h);
    EXPECT_LT(w->myLabel.at(0)->y(), -28);

    // Dots fall by their speed and restart at y = 7 once past the bottom.
    for (int t = 0; t < h; ++t) {
        const QList<frmGroupBrv::Dot> before = w->dots();
        w->Timer1_Timer();
        for (int i = 0; i < before.size(); ++i) {
            const frmGroupBrv::Dot& d = w->dots().at(i);
            // Each dot is drawn where it stood before the tick moved it.
            EXPECT_EQ(w->drawnDots().at(i), QPoint(before.at(i).x, before.at(i).y));
            // A dot whose next step would pass h goes back to y = 7 rather than moving by its
            // speed.
            if (before.at(i).y + before.at(i).speed > h)
                EXPECT_EQ(d.y, 7);
            else
                EXPECT_EQ(d.y, before.at(i).y + before.at(i).speed);
            ASSERT_GE(d.speed, 1);
            ASSERT_LE(d.speed, 16);
        }
    }

    w->show();
    // A left click near the bottom left of the scrolling picture closes the credits and stops the
    // scroll timer.
    QTest::mouseClick(w->picScroll, Qt::LeftButton, {}, QPoint(5, w->picScroll->height() - 5));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->tmrScroll->isActive());
    Forms::deleteUnloaded();
}
