/*
 * Works out which HTML page of the help to open and hands it to the dialog provider as a local
 * file address. The application's help path lives in one static string. indexPage maps a folder or
 * an old .hlp name to its index.html, HelpPage then prefers a context page beside that index, and
 * OpenHelpFile tells the user when the index is missing.
 */
#include "platform/dialogs/Help.h"

#include "platform/dialogs/DialogProvider.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"

#include <QCoreApplication>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace dialogs {

namespace {

QString& applicationHelpFile()
{
    static QString path;
    return path;
}

QString indexPage(const QString& helpFile)
{
    const QFileInfo info(helpFile);
    if (info.isDir())
        return info.absoluteFilePath() + u"/index.html"_s;
    // The suffix test ignores case: "/opt/app/App.HLP" stands for "/opt/app/help/index.html".
    if (info.suffix().compare(u"hlp"_s, Qt::CaseInsensitive) == 0)
        return info.absolutePath() + u"/help/index.html"_s;
    return info.absoluteFilePath();
}

} // namespace

void SetApplicationHelpFile(const QString& path)
{
    applicationHelpFile() = path;
}

QString ApplicationHelpFile()
{
    if (!applicationHelpFile().isEmpty())
        return applicationHelpFile();
    return QCoreApplication::applicationDirPath() + u"/help/index.html"_s;
}

QString HelpPage(const QString& helpFile, int contextNumber)
{
    const QString index = indexPage(helpFile);
    if (!QFileInfo(index).isFile())
        return {};
    if (contextNumber > 0) {
        // Context 12 looks for "context-12.html" in the index's folder; when that page is missing,
        // the index opens.
        const QString page = QFileInfo(index).absolutePath() + u"/context-%1.html"_s.arg(contextNumber);
        if (QFileInfo(page).isFile())
            return page;
    }
    return index;
}

bool OpenHelpFile(const QString& helpFile, int contextNumber, QWidget*)
{
    const QString page = HelpPage(helpFile, contextNumber);
    if (page.isEmpty()) {
        MessageBoxHost::Show(MessageBoxHost::ApplicationTitle(),
                             u"Chưa cài đặt phần trợ giúp.<br>Không tìm thấy tệp <b>"_s
                                 + msgbox::escapeMarkup(QFileInfo(indexPage(helpFile)).fileName())
                                 + u"<nb>.<bo Đó&ng><ii>"_s);
        return false;
    }
    // True only when the provider reports that the address opened.
    return provider()->openUrl(QUrl::fromLocalFile(page)).ok;
}

bool ShowHelp(int contextNumber, QWidget* owner)
{
    return OpenHelpFile(ApplicationHelpFile(), contextNumber, owner);
}

bool ShowHelpContents(QWidget* owner)
{
    return OpenHelpFile(ApplicationHelpFile(), 0, owner);
}

} // namespace dialogs
