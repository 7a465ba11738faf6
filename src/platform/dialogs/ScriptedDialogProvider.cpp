/*
 * Answers each dialog request from a queue of expectations, filled by the expect* calls in order.
 * take() records every request, met or not, and pops the head only when its kind matches; a
 * mismatch goes through fail(), which keeps the text and calls the handler. ScriptedDialogScope
 * builds the provider, installs it through its ScopedDialogProvider member, and verifies it when
 * it ends.
 */
#include "platform/dialogs/ScriptedDialogProvider.h"

using namespace Qt::StringLiterals;

namespace dialogs {

namespace {

QString kindName(ScriptedDialogProvider::Kind kind)
{
    switch (kind) {
    case ScriptedDialogProvider::Kind::Open: return u"an open dialog"_s;
    case ScriptedDialogProvider::Kind::Save: return u"a save dialog"_s;
    case ScriptedDialogProvider::Kind::Folder: return u"a folder dialog"_s;
    case ScriptedDialogProvider::Kind::Url: return u"opening an address"_s;
    }
    return {};
}

} // namespace

ScriptedDialogProvider::ScriptedDialogProvider(FailureHandler onFailure)
    : m_onFailure(std::move(onFailure))
{
}

ScriptedDialogProvider& ScriptedDialogProvider::expectOpen(const QString& answer)
{
    m_queue.append({Kind::Open, answer, {}});
    return *this;
}

ScriptedDialogProvider& ScriptedDialogProvider::expectSave(const QString& answer)
{
    m_queue.append({Kind::Save, answer, {}});
    return *this;
}

ScriptedDialogProvider& ScriptedDialogProvider::expectFolder(const QString& answer)
{
    m_queue.append({Kind::Folder, answer, {}});
    return *this;
}

ScriptedDialogProvider& ScriptedDialogProvider::expectUrl(ShellResult result)
{
    m_queue.append({Kind::Url, {}, result});
    return *this;
}

void ScriptedDialogProvider::verify()
{
    for (const auto& e : std::as_const(m_queue))
        fail(u"expected "_s + kindName(e.kind) + u" that never came"_s);
    // The queue is cleared so that a second verify(), such as the scope's after a test's own,
    // reports nothing twice.
    m_queue.clear();
}

const ScriptedDialogProvider::Expectation* ScriptedDialogProvider::take(Request request)
{
    // A mismatch leaves the head in the queue: after an unexpected open dialog, a queued save
    // still waits for the next request.
    const bool expected = !m_queue.isEmpty() && m_queue.constFirst().kind == request.kind;
    request.expected = expected;
    m_requests.append(request);
    if (!expected) {
        fail(u"unexpected "_s + kindName(request.kind)
             + (m_queue.isEmpty() ? QString() : u"; waiting for "_s + kindName(m_queue.constFirst().kind)));
        return nullptr;
    }
    // The taken expectation is copied here so that the returned pointer stays valid after it
    // leaves the queue, until the next take().
    m_current = m_queue.takeFirst();
    return &m_current;
}

QString ScriptedDialogProvider::openFile(const FileDialogRequest& r)
{
    const Expectation* e = take(Request{Kind::Open, r, r.owner, {}, {}, {}, false});
    return e ? e->answer : QString();
}

QString ScriptedDialogProvider::saveFile(const FileDialogRequest& r)
{
    const Expectation* e = take(Request{Kind::Save, r, r.owner, {}, {}, {}, false});
    return e ? e->answer : QString();
}

QString ScriptedDialogProvider::chooseFolder(QWidget* owner, const QString& title, const QString& startDir)
{
    const Expectation* e = take(Request{Kind::Folder, {}, owner, title, startDir, {}, false});
    return e ? e->answer : QString();
}

ShellResult ScriptedDialogProvider::openUrl(const QUrl& url)
{
    const Expectation* e = take(Request{Kind::Url, {}, {}, {}, {}, url, false});
    // An unexpected address is answered with a default ShellResult, which reports success.
    return e ? e->shell : ShellResult{};
}

void ScriptedDialogProvider::fail(const QString& failure)
{
    m_failures.append(failure);
    if (m_onFailure)
        m_onFailure(failure);
}

ScriptedDialogScope::ScriptedDialogScope(ScriptedDialogProvider::FailureHandler onFailure)
    : m_provider(std::make_shared<ScriptedDialogProvider>(std::move(onFailure)))
    , m_install(m_provider)
{
}

ScriptedDialogScope::~ScriptedDialogScope()
{
    // This runs before the members go, so the expectations are reported while the scripted
    // provider is still installed; m_install then restores the previous provider.
    m_provider->verify();
}

} // namespace dialogs
