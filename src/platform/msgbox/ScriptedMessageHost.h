#pragma once
// A message host for tests: records every message, answers from a queue of
// expectations, and reports a message that no expectation was waiting for.
//
//   ScriptedMessageScope messages([](const QString& failure) {
//       ADD_FAILURE() << failure.toStdString();
//   });
//   messages->expectMessage(u"Bạn có muốn ghi đè không?"_s, msgbox::ResultNo);
//   ... run the code under test ...
//   // leaving the scope reports expectations that were never met
//
// Expectations are met in order. An expectation matches when its kind
// (marked-up or plain) is the message's kind and the message's text contains
// the expected fragment (an empty fragment matches any text). A message that
// does not match the next expectation is recorded as unexpected, reported,
// and answered as if the box were closed by Escape; the expectation stays
// queued. An answer that the box could not give (7 to a box without a no
// button) is reported as well.
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"

#include <QList>
#include <QStringList>
#include <functional>

namespace msgbox {

class ScriptedMessageHost : public MessageHostImpl
{
public:
    using FailureHandler = std::function<void(const QString&)>;

    struct Shown
    {
        bool plain = false;
        QString title;          // the caption of a plain box
        QString text;           // the mark-up, or the plain text
        PlainIcon plainIcon = PlainIcon::None;
        int answer = 0;         // what the host returned (0 for a plain box)
        bool expected = false;

        Message parsed() const { return parseMarkup(text); }
    };

    explicit ScriptedMessageHost(FailureHandler onFailure = {});

    // Expects a marked-up message containing the fragment; answers it with
    // `answer`, or with the result of its first button when answer is 0.
    ScriptedMessageHost& expectMessage(const QString& containing = {}, int answer = 0);
    // Expects a plain system message containing the fragment.
    ScriptedMessageHost& expectPlain(const QString& containing = {});

    const QList<Shown>& shown() const { return m_shown; }
    const Shown& last() const { return m_shown.constLast(); }
    QStringList failures() const { return m_failures; }
    int pendingExpectations() const { return int(m_queue.size()); }
    // Reports every expectation still queued and drops them.
    void verify();

    int showMarkup(const QString& title, const QString& markup, QWidget* owner) override;
    void showPlain(const QString& caption, const QString& text, PlainIcon icon,
                   QWidget* owner) override;

private:
    struct Expectation
    {
        bool plain = false;
        QString containing;
        int answer = 0;
    };

    void fail(const QString& failure);
    static QString describe(const Expectation& e);

    FailureHandler m_onFailure;
    QList<Expectation> m_queue;
    QList<Shown> m_shown;
    QStringList m_failures;
};

} // namespace msgbox

// Installs a fresh ScriptedMessageHost for its lifetime; on leaving, reports
// the expectations never met and restores the previous host.
class ScriptedMessageScope
{
public:
    explicit ScriptedMessageScope(msgbox::ScriptedMessageHost::FailureHandler onFailure);
    ~ScriptedMessageScope();
    ScriptedMessageScope(const ScriptedMessageScope&) = delete;
    ScriptedMessageScope& operator=(const ScriptedMessageScope&) = delete;

    msgbox::ScriptedMessageHost& host() { return *m_host; }
    msgbox::ScriptedMessageHost* operator->() { return m_host.get(); }

private:
    std::shared_ptr<msgbox::ScriptedMessageHost> m_host;
    ScopedMessageHost m_install;
};
