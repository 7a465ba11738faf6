/*
 * Chooses a folder through the dialog provider, starting at the desktop. Opens web or mail
 * addresses with the provider under a wait cursor, and reports a failure in the plain message box.
 */
#include "platform/dialogs/Shell.h"

#include "platform/dialogs/DialogProvider.h"
#include "platform/msgbox/MessageBoxHost.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString BrowseForFolder(QWidget* owner, const QString& title)
{
    try {
        const QString start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        const QString chosen = dialogs::provider()->chooseFolder(owner, title, start);
        // A chosen "/home/u/docs/./" comes back as "/home/u/docs"; a cancel stays empty.
        return chosen.isEmpty() ? QString() : QDir::cleanPath(QDir::fromNativeSeparators(chosen));
    } catch (...) {
        // A folder chooser that fails counts as one the user cancelled.
        return {};
    }
}

namespace dialogs {

namespace {

// Sets the wait cursor for its lifetime and restores it on every way out of OpenLink's block.
struct Hourglass
{
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool OpenLink(const QString& link)
{
    // A bare host such as "example.org" becomes an http address; an absolute file path becomes a
    // file: address and is refused below.
    const QUrl url = QUrl::fromUserInput(link.trimmed());
    const QString scheme = url.scheme().toLower();
    ShellResult result;
    if (!url.isValid() || (scheme != u"http" && scheme != u"https" && scheme != u"mailto")) {
        result = ShellResult{false, 2, u"The address is not a web or mail address"_s};
    } else {
        Hourglass wait;
        result = provider()->openUrl(url);
    }
    if (!result.ok) {
        MessageBoxHost::ShowPlain(MessageBoxHost::ApplicationTitle(),
                                  u"Unable to load '"_s + link + u"' : "_s + result.description
                                      + u" (Error "_s + QString::number(result.errorNumber) + u')');
    }
    return result.ok;
}

} // namespace dialogs
