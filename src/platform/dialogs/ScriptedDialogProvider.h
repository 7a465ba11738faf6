#pragma once
// A dialog provider for tests: records every dialog the code asks for and
// answers from a queue of expectations, in order; a dialog of another kind
// than the next expectation (or with an empty queue) is reported through the
// failure handler and answered as cancelled.
//
//   ScriptedDialogScope dialogs([](const QString& f) { ADD_FAILURE() << f.toStdString(); });
//   dialogs->expectSave(dir.file(u"ds.xls"_s));
//   ... code under test ...
//   EXPECT_EQ(dialogs->last().file.title, u"Chon duong dan luu tep Excel"_s);
#include "platform/dialogs/DialogProvider.h"

#include <QStringList>
#include <functional>

namespace dialogs {

class ScriptedDialogProvider : public DialogProvider
{
public:
    using FailureHandler = std::function<void(const QString&)>;
    enum class Kind { Open, Save, Folder, Url };

    struct Request
    {
        Kind kind = Kind::Open;
        FileDialogRequest file;      // open and save
        QPointer<QWidget> owner;     // folder
        QString title;               // folder
        QString startDir;            // folder
        QUrl url;                    // url
        bool expected = false;
    };

    explicit ScriptedDialogProvider(FailureHandler onFailure = {});

    // The answer is the chosen path; an empty one is a cancel.
    ScriptedDialogProvider& expectOpen(const QString& answer);
    ScriptedDialogProvider& expectSave(const QString& answer);
    ScriptedDialogProvider& expectFolder(const QString& answer);
    ScriptedDialogProvider& expectUrl(ShellResult result = {});

    const QList<Request>& requests() const { return m_requests; }
    const Request& last() const { return m_requests.constLast(); }
    QStringList failures() const { return m_failures; }
    int pendingExpectations() const { return int(m_queue.size()); }
    void verify();   // reports and drops the expectations never met

    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(QWidget* owner, const QString& title, const QString& startDir) override;
    ShellResult openUrl(const QUrl& url) override;

private:
    struct Expectation
    {
        Kind kind;
        QString answer;
        ShellResult shell;
    };

    const Expectation* take(Request request);   // records; nullptr when unexpected
    void fail(const QString& failure);

    FailureHandler m_onFailure;
    QList<Expectation> m_queue;
    Expectation m_current{};
    QList<Request> m_requests;
    QStringList m_failures;
};

// Installs a fresh ScriptedDialogProvider for its lifetime; on leaving,
// reports expectations never met and restores the previous provider.
class ScriptedDialogScope
{
public:
    explicit ScriptedDialogScope(ScriptedDialogProvider::FailureHandler onFailure);
    ~ScriptedDialogScope();
    ScriptedDialogScope(const ScriptedDialogScope&) = delete;
    ScriptedDialogScope& operator=(const ScriptedDialogScope&) = delete;

    ScriptedDialogProvider& provider() { return *m_provider; }
    ScriptedDialogProvider* operator->() { return m_provider.get(); }

private:
    std::shared_ptr<ScriptedDialogProvider> m_provider;
    ScopedDialogProvider m_install;
};

} // namespace dialogs
