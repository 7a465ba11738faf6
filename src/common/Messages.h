#pragma once
// The program's messages: the marked-up message box (see
// platform/msgbox/MessageMarkup.h for the mark-up) and the numbered error
// reports built on it.
#include "platform/db/DbError.h"

#include <QString>

class QWidget;

// The product name, the title of nearly every message ("Tessarin").
QString ProductTitle();

// Shows the marked-up text under the title in a new modal message box and
// returns the button pressed: 6 for the yes button (and for a single
// button), 7 for the no button, 2 for the cancel button.
qint16 ShowMessage(const QString& title, const QString& markup);

// An error as the program reports it: a number, a description and a source.
struct ErrorInfo
{
    qint32 number = 0;
    QString description;
    QString source;
};

// The error being handled. The number-only ShowErrorNumber() takes its
// description from here, so an error handler either records the error first
// (SetLastError, or CaptureError() inside the catch block) or passes it in
// whole. OpenRecordset and OpenRecordsetBatch record the errors they report.
const ErrorInfo& LastError();
void SetLastError(const ErrorInfo& error);
void SetLastError(const db::DbException& error);
void ClearLastError();
// Inside a catch block: the exception being handled as an ErrorInfo, also
// recorded as the last error. A db::DbException keeps its number,
// description and source; another std::exception gets number 5 and its
// what() as description; anything else number 5 "Unknown error". Outside a
// catch block it returns LastError().
ErrorInfo CaptureError();

// Inside a catch block of a failed query: the plain box that shows the
// error's description over its source, as OpenRecordset does.
void ShowQueryError();

// Reports a numbered error; nothing for number 0. The text is
// "Lỗi số <n>: <description><ie><bo Đóng>", titled with the window's name, a
// hyphen and the procedure ("frmQTND-Load_Data"), or with the product name
// when no window is given. The description is LastError()'s when its number
// is the one reported, else "Application-defined or object-defined error".
void ShowErrorNumber(qint32 number, const QWidget* window, const QString& procedure);
// The same text under a title of the caller's own; nothing for number 0.
void ShowErrorTitled(const QString& title, const ErrorInfo& error);
void ShowErrorNumber(const ErrorInfo& error, const QWidget* window, const QString& procedure);
void ShowErrorNumber(const db::DbException& error, const QWidget* window, const QString& procedure);

// The report of the start-up procedures: "Lỗi số <n> : <description><ie><bo Đóng>"
// titled "Global - <procedure>"; nothing for number 0.
void ShowGlobalError(const QString& procedure, const ErrorInfo& error);

// A window's name as error titles show it: its class name without
// namespaces (classes declared with Q_OBJECT), else its objectName.
QString WindowName(const QWidget* window);
