#pragma once
// The program's messages: the marked-up message box (see
// platform/msgbox/MessageMarkup.h for the mark-up) and the numbered error
// reports built on it.
#include "platform/db/DbError.h"
#include "platform/msgbox/MessageMarkup.h"

#include <QString>

#include <utility>

class QWidget;

// The product name, the title of nearly every message ("Tessarin").
QString ProductTitle();

// Shows the marked-up text under the title in a new modal message box and
// returns the button pressed: msgbox::ResultYes (6) for the yes button (and
// for a single button), msgbox::ResultNo (7) for the no button,
// msgbox::ResultCancel (2) for the cancel button.
qint16 ShowMessage(const QString& title, const QString& markup);

// An error as the program reports it: a number, a description and a source.
// The description is the developer's (the engine's or the thrower's own
// words, often English); what the user reads is ErrorReason().
struct ErrorInfo
{
    ErrorInfo() = default;
    ErrorInfo(qint32 number, QString description, QString source, QString reason = QString(),
              db::Cause cause = db::Cause::None)
        : number(number),
          description(std::move(description)),
          source(std::move(source)),
          reason(std::move(reason)),
          cause(cause)
    {
    }

    qint32 number = 0;
    QString description;
    QString source;
    QString reason;                    // the thrower's own reason in Vietnamese, if it gave one
    db::Cause cause = db::Cause::None; // what lies behind an engine failure or a refusal
};

// The error's reason as the user reads it, in Vietnamese and never empty:
// the thrower's own reason, else the text of its cause (another copy of the
// program writing the file, a full disk, a read-only file, a failed read or
// write, a damaged file, ...), else the text of its number.
QString ErrorReason(const ErrorInfo& error);

// A window's own marked-up message for a failure with the error's reason on
// a line beneath it (escaped: the reason may quote data).
QString WithErrorReason(const QString& markup, const ErrorInfo& error);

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

// Inside a catch block (outside one: the last error) reports the error
// being handled, the one way every window does. With the window's own message
// for the failure: that message, titled with the product name, with the
// error's reason (ErrorReason) beneath it in the same box. Without one: the
// plain box of a failed read, as OpenRecordset shows it, the reason over the
// error's source.
void ShowQueryError(const QString& markup = QString());

// Reports a numbered error; nothing for number 0. The text is
// "Lỗi số <n>: <reason><ie><bo Đóng>", titled with the window's name, a
// hyphen and the procedure ("frmQTND-Load_Data"), or with the product name
// when no window is given. The reason is ErrorReason() of LastError() when
// its number is the one reported, else of the number alone.
void ShowErrorNumber(qint32 number, const QWidget* window, const QString& procedure);
// The same text under a title of the caller's own; nothing for number 0.
void ShowErrorTitled(const QString& title, const ErrorInfo& error);
void ShowErrorNumber(const ErrorInfo& error, const QWidget* window, const QString& procedure);
void ShowErrorNumber(const db::DbException& error, const QWidget* window, const QString& procedure);

// The report of the start-up procedures: "Lỗi số <n> : <reason><ie><bo Đóng>"
// titled "Global - <procedure>"; nothing for number 0.
void ShowGlobalError(const QString& procedure, const ErrorInfo& error);

// A window's name as error titles show it: its class name without
// namespaces (classes declared with Q_OBJECT), else its objectName.
QString WindowName(const QWidget* window);
