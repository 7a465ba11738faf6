#pragma once
// The system dialogs the program uses (file open and save, folder choice)
// and the shell's opening of addresses, behind one replaceable provider so
// tests can script them. The default provider shows Qt's dialogs and opens
// addresses with QDesktopServices; ScriptedDialogProvider answers from a
// queue.
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <memory>

namespace dialogs {

// One entry of a file dialog's type list: "Tệp Excel(*.xls)" with "*.xls".
struct FileFilter
{
    QString description;
    QString patterns;          // one or more patterns, separated by ';' or blanks

    bool operator==(const FileFilter&) const = default;
};

// Reads a filter text in either of the forms the program writes:
// "Tệp (*.brx)" NUL "*.brx" NUL, or "Tệp Excel(*.xls)|*.xls" (pairs may repeat).
QList<FileFilter> parseFilterText(const QString& text);
// The filter as Qt's file dialogs take it: "Tệp Excel (*.xls)".
QString qtFilter(const FileFilter& filter);

struct FileDialogRequest
{
    QPointer<QWidget> owner;
    QString title;
    QList<FileFilter> filters;
    int filterIndex = 1;       // 1-based, as the program gives it
    QString initialDir;        // empty: the dialog's own choice
    QString defaultExtension;  // without the dot; added to a saved name that has none
    bool confirmOverwrite = false;
};

// The result of asking the shell to open an address.
struct ShellResult
{
    bool ok = true;
    int errorNumber = 0;
    QString description;
};

class DialogProvider
{
public:
    virtual ~DialogProvider() = default;
    // The chosen path, empty when the user cancels.
    virtual QString openFile(const FileDialogRequest& request) = 0;
    virtual QString saveFile(const FileDialogRequest& request) = 0;
    virtual QString chooseFolder(QWidget* owner, const QString& title, const QString& startDir) = 0;
    virtual ShellResult openUrl(const QUrl& url) = 0;
};

// Qt's dialogs and QDesktopServices.
class SystemDialogProvider : public DialogProvider
{
public:
    QString openFile(const FileDialogRequest& request) override;
    QString saveFile(const FileDialogRequest& request) override;
    QString chooseFolder(QWidget* owner, const QString& title, const QString& startDir) override;
    ShellResult openUrl(const QUrl& url) override;
};

// The provider in use; setProvider(nullptr) restores the system one and the
// previous provider is returned.
std::shared_ptr<DialogProvider> provider();
std::shared_ptr<DialogProvider> setProvider(std::shared_ptr<DialogProvider> provider);

// Installs a provider for its lifetime.
class ScopedDialogProvider
{
public:
    explicit ScopedDialogProvider(std::shared_ptr<DialogProvider> provider);
    ~ScopedDialogProvider();
    ScopedDialogProvider(const ScopedDialogProvider&) = delete;
    ScopedDialogProvider& operator=(const ScopedDialogProvider&) = delete;

private:
    std::shared_ptr<DialogProvider> m_previous;
};

} // namespace dialogs
