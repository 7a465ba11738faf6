/*
 * Implements the test message host. Expectations queue in the order they are added, and each shown
 * message is compared only with the head of the queue. Every message, matched or not, is recorded
 * in m_shown, and each mismatch goes to fail(). ScriptedMessageScope creates the host, installs it
 * through its ScopedMessageHost member, and calls verify() on destruction before that member
 * restores the previous host.
 */
#include "platform/msgbox/ScriptedMessageHost.h"

using namespace Qt::StringLiterals;

namespace msgbox {

ScriptedMessageHost::ScriptedMessageHost(FailureHandler onFailure)
    : m_onFailure(std::move(onFailure))
{
}

ScriptedMessageHost& ScriptedMessageHost::expectMessage(const QString& containing, int answer)
{
    m_queue.append(Expectation{false, containing, answer});
    return *this;
}

ScriptedMessageHost& ScriptedMessageHost::expectPlain(const QString& containing)
{
    m_queue.append(Expectation{true, containing, 0});
    return *this;
}

void ScriptedMessageHost::verify()
{
    // Each leftover expectation is reported on its own, then the queue is emptied, so a second
    // verify() reports nothing.
    for (const auto& e : std::as_const(m_queue))
        fail(u"expected message never shown: "_s + describe(e));
    m_queue.clear();
}

int ScriptedMessageHost::showMarkup(const QString& title, const QString& markup, QWidget*)
{
    const Message message = parseMarkup(markup);
    Shown shown;
    shown.title = title;
    shown.text = markup;
    // The Escape result is the default answer; it is returned unchanged when the message matches
    // no expectation.
    shown.answer = message.escapeResult();

    if (!m_queue.isEmpty() && !m_queue.constFirst().plain
        && markup.contains(m_queue.constFirst().containing)) {
        const Expectation e = m_queue.takeFirst();
        shown.expected = true;
        if (e.answer == 0) {
            shown.answer = message.effectiveButtons().constFirst().result();
        } else {
            // The scripted answer counts as possible if it is the Escape result or any shown
            // button's result; for a yes-only box an answer of 7 is reported but is still
            // returned.
            bool possible = e.answer == message.escapeResult();
            for (const auto& b : message.effectiveButtons())
                possible = possible || b.result() == e.answer;
            if (!possible)
                fail(u"answer %1 is not a button of the message \"%2\""_s.arg(e.answer).arg(markup));
            shown.answer = e.answer;
        }
    } else {
        fail(u"unexpected message \"%1\" titled \"%2\"%3"_s.arg(markup, title,
             m_queue.isEmpty() ? QString() : u"; waiting for "_s + describe(m_queue.constFirst())));
    }
    m_shown.append(shown);
    return shown.answer;
}

void ScriptedMessageHost::showPlain(const QString& caption, const QString& text, PlainIcon icon,
                                    QWidget*)
{
    Shown shown;
    shown.plain = true;
    shown.title = caption;
    shown.text = text;
    shown.plainIcon = icon;
    if (!m_queue.isEmpty() && m_queue.constFirst().plain
        && text.contains(m_queue.constFirst().containing)) {
        // A plain box returns nothing, so its recorded answer stays 0.
        m_queue.removeFirst();
        shown.expected = true;
    } else {
        fail(u"unexpected plain message \"%1\" captioned \"%2\"%3"_s.arg(text, caption,
             m_queue.isEmpty() ? QString() : u"; waiting for "_s + describe(m_queue.constFirst())));
    }
    m_shown.append(shown);
}

void ScriptedMessageHost::fail(const QString& failure)
{
    m_failures.append(failure);
    // The failure is always recorded; the handler is called as well when one is set.
    if (m_onFailure)
        m_onFailure(failure);
}

QString ScriptedMessageHost::describe(const Expectation& e)
{
    const QString kind = e.plain ? u"a plain message"_s : u"a message"_s;
    return e.containing.isEmpty() ? kind : kind + u" containing \""_s + e.containing + u'"';
}

} // namespace msgbox

// Member order matters: m_host is built first so m_install can install it, and on destruction
// m_install restores the previous host before m_host is released.
ScriptedMessageScope::ScriptedMessageScope(msgbox::ScriptedMessageHost::FailureHandler onFailure)
    : m_host(std::make_shared<msgbox::ScriptedMessageHost>(std::move(onFailure)))
    , m_install(m_host)
{
}

ScriptedMessageScope::~ScriptedMessageScope()
{
    m_host->verify();
}
