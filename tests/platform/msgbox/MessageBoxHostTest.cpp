/*
 * Tests how MessageBoxHost forwards message requests to an exchangeable implementation and how
 * ScriptedMessageHost answers them in tests. A recording implementation shows what the host
 * forwards, owner window included; the default implementation is driven by a zero-delay timer that
 * clicks inside the modal box. The scripted host matches queued expectations in order against the
 * messages shown and reports each mismatch through a failure callback.
 */
#include "platform/msgbox/MarkupMessageBox.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/ScriptedMessageHost.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using msgbox::PlainIcon;
using msgbox::ScriptedMessageHost;

namespace {

// Records what reached the host implementation.
class RecordingHost : public msgbox::MessageHostImpl
{
public:
    // Answers every markup box with 7 so the forwarded answer is recognisable.
    int showMarkup(const QString& title, const QString& markup, QWidget* owner) override
    {
        calls << title + u'|' + markup;
        lastOwner = owner;
        return 7;
    }
    void showPlain(const QString& caption, const QString& text, PlainIcon icon, QWidget* owner) override
    {
        // Appends |error only for the Error icon, so the record also shows which icon arrived.
        calls << caption + u'|' + text + (icon == PlainIcon::Error ? u"|error"_s : u""_s);
        lastOwner = owner;
    }
    QStringList calls;
    QWidget* lastOwner = nullptr;
};

} // namespace

TEST(MessageBoxHost, RoutesToTheInstalledImplementationAndRestoresIt)
{
    auto before = MessageBoxHost::Implementation();
    auto recording = std::make_shared<RecordingHost>();
    {
        // The recording implementation is installed until this block ends; afterwards
        // Implementation() must be the one from before.
        ScopedMessageHost scope(recording);
        QWidget mainWindow;
        MessageBoxHost::Prepare();
        MessageBoxHost::SetOwnerWindow(&mainWindow);
        EXPECT_TRUE(MessageBoxHost::IsPrepared());

        EXPECT_EQ(MessageBoxHost::Show(u"Tessarin"_s, u"Thoát?<by Có><bn Không>"_s), 7);
        EXPECT_EQ(recording->lastOwner, &mainWindow);
        // ApplicationTitle() must give Tessarin here to match the second recorded call.
        MessageBoxHost::ShowPlain(MessageBoxHost::ApplicationTitle(), u"no such table"_s,
                                  PlainIcon::Error);
        EXPECT_EQ(recording->calls, (QStringList{u"Tessarin|Thoát?<by Có><bn Không>"_s,
                                                 u"Tessarin|no such table|error"_s}));
        MessageBoxHost::Release();
        EXPECT_FALSE(MessageBoxHost::IsPrepared());
        EXPECT_EQ(MessageBoxHost::OwnerWindow(), nullptr);
    }
    EXPECT_EQ(MessageBoxHost::Implementation(), before);
}

TEST(MessageBoxHost, OwnerIsForgottenWhenTheWindowGoesAway)
{
    auto* window = new QWidget;
    // Nothing tells the host the window was deleted; it must notice the destruction itself.
    MessageBoxHost::SetOwnerWindow(window);
    delete window;
    EXPECT_EQ(MessageBoxHost::OwnerWindow(), nullptr);
}

TEST(MessageBoxHost, DefaultHostShowsAModalBoxOwnedByTheOwnerWindow)
{
    QWidget mainWindow;
    MessageBoxHost::SetOwnerWindow(&mainWindow);
    QWidget* parentSeen = nullptr;
    // Show returns only after the box closes, so this zero-delay timer fires inside the box's
    // event loop, where the box is the active modal widget; clicking No there makes Show return 7.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<MarkupMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        parentSeen = box->parentWidget();
        box->button(msgbox::ButtonRole::No)->click();
    });
    EXPECT_EQ(MessageBoxHost::Show(u"Tessarin"_s, u"Xoá?<iq><by &Có><bn &Không>"_s), 7);
    EXPECT_EQ(parentSeen, &mainWindow);
    MessageBoxHost::Release();
}

class ScriptedHostTest : public ::testing::Test
{
protected:
    QStringList failures;
    // Failures are collected instead of failing the test, so tests can count and read them.
    ScriptedMessageHost host{[this](const QString& f) { failures << f; }};
};

TEST_F(ScriptedHostTest, AnswersExpectedMessagesInOrder)
{
    // In order: a box containing the text, answered 7; a plain message containing 'syntax'; then
    // any box, which, given no answer, yields 6.
    host.expectMessage(u"ghi đè"_s, 7).expectPlain(u"syntax"_s).expectMessage();
    EXPECT_EQ(host.showMarkup(u"Tessarin"_s, u"Bạn có muốn ghi đè không?<iq><by &Có><bn &Không>"_s, nullptr), 7);
    host.showPlain(u"Tessarin"_s, u"syntax error\nSQLite"_s, PlainIcon::None, nullptr);
    EXPECT_EQ(host.showMarkup(u"Tessarin"_s, u"Xong.<by Đồng ý><bn Không>"_s, nullptr), 6);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(u'\n').toStdString();
    ASSERT_EQ(host.shown().size(), 3);
    EXPECT_TRUE(host.shown()[1].plain);
    EXPECT_EQ(host.last().parsed().plainText(), u"Xong."_s);
    EXPECT_EQ(host.pendingExpectations(), 0);
}

TEST_F(ScriptedHostTest, ReportsMessagesNobodyExpected)
{
    enum Queue { Nothing, Box, Plain };
    struct Case { const char* name; Queue queue; QString containing; bool sendPlain; QString text; int answer; };
    // Each case must report exactly one failure. An unexpected box gets its Escape result (7 for
    // Yes with No, 2 with Cancel, 6 for a single button), and an unmatched expectation stays
    // queued.
    const QList<Case> cases = {
        {"empty queue", Nothing, {}, false, u"Thoát?<by Có><bn Không>"_s, 7},
        {"text does not match", Box, u"ghi đè"_s, false, u"Xoá?<by Có><bn Không><bc Xem>"_s, 2},
        {"plain where a box was expected", Box, {}, true, u"no such table"_s, 0},
        {"box where a plain one was expected", Plain, {}, false, u"Lỗi<bo Đóng>"_s, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        failures.clear();
        ScriptedMessageHost h([this](const QString& f) { failures << f; });
        if (c.queue == Box)
            h.expectMessage(c.containing);
        else if (c.queue == Plain)
            h.expectPlain(c.containing);
        if (c.sendPlain)
            h.showPlain(u"Tessarin"_s, c.text, PlainIcon::None, nullptr);
        else
            EXPECT_EQ(h.showMarkup(u"Tessarin"_s, c.text, nullptr), c.answer);
        EXPECT_EQ(failures.size(), 1);
        EXPECT_FALSE(h.last().expected);
        EXPECT_EQ(h.pendingExpectations(), c.queue == Nothing ? 0 : 1);
    }
}

TEST_F(ScriptedHostTest, ReportsAnAnswerTheBoxCannotGive)
{
    // 7 for a box whose only button is Single is still returned, but reported as an answer the box
    // cannot give.
    host.expectMessage({}, 7);
    EXPECT_EQ(host.showMarkup(u"Tessarin"_s, u"Lỗi<bo Đóng><ie>"_s, nullptr), 7);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(u"answer 7"_s));
}

TEST(ScriptedMessageScope, InstallsAndReportsUnmetExpectationsOnLeaving)
{
    QStringList failures;
    {
        // Routes MessageBoxHost::Show to a scripted host reached through ->; leaving the scope
        // must report the unmet 'hai' expectation and remove the scripted implementation.
        ScriptedMessageScope messages([&](const QString& f) { failures << f; });
        messages->expectMessage(u"một"_s).expectMessage(u"hai"_s);
        EXPECT_EQ(MessageBoxHost::Show(u"Tessarin"_s, u"một<bo Đóng>"_s), 6);
        EXPECT_TRUE(failures.isEmpty());
    }
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains(u"hai"_s));
    EXPECT_EQ(dynamic_cast<ScriptedMessageHost*>(MessageBoxHost::Implementation().get()), nullptr);
}
