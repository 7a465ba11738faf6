#pragma once
// Qt's own texts and calendars in Vietnamese.
//
// Neither function touches the default QLocale: numbers are still read and
// written with the decimal point the program requires (the start-up refuses
// a system that writes another), whatever language the dialogs speak.
#include <QString>

class QCoreApplication;
class QDateEdit;
class QTranslator;

// Installs a Vietnamese translation of Qt's own texts so that Qt's dialogs
// and buttons speak Vietnamese: Qt's own qtbase_vi.qm when the installation
// has one (looked for in `folder`, Qt's translations folder when empty),
// else the program's own, built in from resources/translations/qtbase_vi.ts
// (Debian's qt6-translations-l10n ships none): the standard buttons, the file
// and print dialogs, the context menus of text and number boxes and scroll
// bars, the windows inside the main window. Returns the installed translator
// (owned by the application), or nullptr when neither can be read: Qt's texts
// then stay English.
QTranslator* InstallQtTranslations(QCoreApplication& app, const QString& folder = QString());

// Makes a date box the program's date box: dd/MM/yyyy, a calendar popup in
// Vietnamese (day and month names) whose weeks start on Monday and whose
// columns are wide enough for the day names, and a day or month that takes
// effect as it is typed: a first digit that a second could extend ("2" for
// the 2nd or the 20th) sets the date at once and stays selected, and a second
// digit makes the two-digit value and moves on to the next part, as a full
// part does. A first digit no second could extend, 0 and the year are typed
// as Qt types them.
void SetupDateBox(QDateEdit* box);
