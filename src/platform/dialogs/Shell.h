#pragma once
// Folder choice and opening addresses through the desktop shell.
#include <QString>

class QWidget;

// The folder browser, owned by the window, with the title, starting at the
// desktop; the chosen folder's full path, or empty when the user cancels.
// Failures give the empty text.
QString BrowseForFolder(QWidget* owner, const QString& title);

namespace dialogs {

// Opens a web or mail address (http, https, mailto; a bare host name is
// taken as http) with the desktop's handler, under the hourglass. When it
// cannot be opened, the plain message box shows
// "Unable to load '<link>' : <description> (Error <n>)" and false is
// returned. Other kinds of address (files, programs) are refused the same
// way.
bool OpenLink(const QString& link);

} // namespace dialogs
