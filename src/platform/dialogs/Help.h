#pragma once
// Help. The help is a folder of HTML pages beside the program,
// help/index.html, with one page per context number, context-<n>.html; a
// context without its own page opens the index. The main window names the
// application's help file once; a help button opens it at its context number.
// When no help is installed the user is told so.
#include <QString>

class QWidget;

namespace dialogs {

inline constexpr int HelpContext = 1;    // open at a context number
inline constexpr int HelpContents = 11;  // open the contents

// The application's help file: <program folder>/help/index.html until set.
// A path naming the old help file (*.hlp) or a folder stands for the
// index.html of the help folder beside it, or in it.
void SetApplicationHelpFile(const QString& path);
QString ApplicationHelpFile();

// The page that opens for the context number (0 the contents), or empty
// when the help index does not exist.
QString HelpPage(const QString& helpFile, int contextNumber);

// Opens the help at the context number (0 the contents); false when no help
// is installed (after the message) or the page could not be opened.
bool OpenHelpFile(const QString& helpFile, int contextNumber, QWidget* owner = nullptr);
bool ShowHelp(int contextNumber, QWidget* owner = nullptr);
bool ShowHelpContents(QWidget* owner = nullptr);

} // namespace dialogs
