#include "common/Messages.h"

#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"

#include <QWidget>
#include <exception>
#include <new>

using namespace Qt::StringLiterals;

namespace {

ErrorInfo& lastError()
{
    static ErrorInfo e;
    return e;
}

} // namespace

QString ProductTitle()
{
    return MessageBoxHost::ApplicationTitle();
}

qint16 ShowMessage(const QString& title, const QString& markup)
{
    return qint16(MessageBoxHost::Show(title, markup));
}

const ErrorInfo& LastError()
{
    return lastError();
}

void SetLastError(const ErrorInfo& error)
{
    lastError() = error;
}

void SetLastError(const db::DbException& error)
{
    lastError() = ErrorInfo{error.number(), error.description(), error.source()};
}

void ClearLastError()
{
    lastError() = ErrorInfo{};
}

ErrorInfo CaptureError()
{
    if (!std::current_exception())
        return lastError();
    ErrorInfo info;
    try {
        throw;
    } catch (const db::DbException& e) {
        info = ErrorInfo{e.number(), e.description(), e.source()};
    } catch (const std::bad_alloc&) {
        info = ErrorInfo{7, u"Out of memory"_s, {}};
    } catch (const std::exception& e) {
        info = ErrorInfo{5, QString::fromUtf8(e.what()), {}};
    } catch (...) {
        info = ErrorInfo{5, u"Unknown error"_s, {}};
    }
    lastError() = info;
    return info;
}

QString WindowName(const QWidget* window)
{
    if (!window)
        return {};
    QString name = QString::fromLatin1(window->metaObject()->className());
    const qsizetype scope = name.lastIndexOf(u"::"_s);
    if (scope >= 0)
        name = name.mid(scope + 2);
    // A class without Q_OBJECT reports its Qt base class.
    if (name.startsWith(u'Q') && !window->objectName().isEmpty())
        return window->objectName();
    return name;
}

void ShowErrorTitled(const QString& title, const ErrorInfo& error)
{
    if (error.number == 0)
        return;
    ShowMessage(title,
                u"Lỗi số "_s + QString::number(error.number) + u": "_s + msgbox::escapeMarkup(error.description)
                    + u"<ie><bo Đóng>"_s);
}

void ShowErrorNumber(const ErrorInfo& error, const QWidget* window, const QString& procedure)
{
    ShowErrorTitled(window ? WindowName(window) + u'-' + procedure : ProductTitle(), error);
}

void ShowErrorNumber(qint32 number, const QWidget* window, const QString& procedure)
{
    if (number == 0)
        return;
    ErrorInfo error{number, u"Application-defined or object-defined error"_s, {}};
    if (lastError().number == number)
        error = lastError();
    ShowErrorNumber(error, window, procedure);
}

void ShowErrorNumber(const db::DbException& error, const QWidget* window, const QString& procedure)
{
    SetLastError(error);
    ShowErrorNumber(lastError(), window, procedure);
}

void ShowGlobalError(const QString& procedure, const ErrorInfo& error)
{
    if (error.number == 0)
        return;
    ShowMessage(u"Global - "_s + procedure,
                u"Lỗi số "_s + QString::number(error.number) + u" : "_s + msgbox::escapeMarkup(error.description)
                    + u"<ie><bo Đóng>"_s);
}

void ShowQueryError()
{
    const ErrorInfo error = CaptureError();
    MessageBoxHost::ShowPlain(ProductTitle(), error.description + u'\n' + error.source);
}
