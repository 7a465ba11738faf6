/*
 * Keeps one program-wide last error and turns errors into the Vietnamese reason the user reads,
 * then shows them through MessageBoxHost. A catch block calls CaptureError (or a caller calls
 * SetLastError), which records the error in the shared record. ErrorReason then picks the text:
 * the thrower's reason, else the cause's text, else the number's text. The Show functions build
 * "Lỗi số" reports around that reason, and the number-only ShowErrorNumber reads the shared record
 * back, so recording has to come before reporting.
 */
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
    // A function-local static: one record for the whole program, built on first use and
    // overwritten in place by every Set, Clear and Capture, so the reference LastError() returns
    // sees later changes.
    static ErrorInfo e;
    return e;
}

// Cause::None, and any cause not listed since the switch has no default, gives an empty text,
// which tells ErrorReason to fall back to the number.
QString causeReason(db::Cause cause)
{
    using db::Cause;
    switch (cause) {
    case Cause::Busy:
        return u"Một bản khác của chương trình (trên máy này hoặc trên máy khác) đang ghi vào dữ liệu này. "
               u"Bạn hãy đợi giây lát rồi thực hiện lại."_s;
    case Cause::DiskFull:
        return u"Ổ đĩa chứa dữ liệu đã đầy, không ghi thêm được. Bạn hãy giải phóng chỗ trống trên ổ đĩa rồi "
               u"thực hiện lại."_s;
    case Cause::ReadOnly:
        return u"Tệp dữ liệu hoặc thư mục chứa nó chỉ cho phép đọc, không ghi được. Bạn hãy kiểm tra quyền ghi "
               u"rồi thực hiện lại."_s;
    case Cause::Io:
        return u"Không đọc hoặc ghi được tệp dữ liệu trên ổ đĩa. Bạn hãy kiểm tra ổ đĩa (hoặc đường mạng) rồi "
               u"thực hiện lại."_s;
    case Cause::Corrupt: return u"Tệp dữ liệu bị hỏng hoặc không phải là tệp dữ liệu của chương trình."_s;
    case Cause::CannotOpen: return u"Không mở được tệp dữ liệu: tệp không có hoặc không truy cập được."_s;
    case Cause::OutOfMemory:
        return u"Máy tính không đủ bộ nhớ để thực hiện việc này. Bạn hãy đóng bớt các chương trình khác rồi thực "
               u"hiện lại."_s;
    case Cause::Changed:
        return u"Trong lúc bạn làm việc, một bản khác của chương trình đã ghi vào dữ liệu này; chưa có gì được "
               u"ghi. Bạn hãy lấy lại danh sách rồi thực hiện lại."_s;
    case Cause::None: break;
    }
    return {};
}

QString numberReason(qint32 number)
{
    namespace Code = db::ErrorCode;
    // Any number not listed, 0 included, gets the generic text, so the result is never empty.
    switch (number) {
    case 5: return u"Giá trị hoặc thao tác không hợp lệ."_s;
    case 6: return u"Giá trị vượt quá giới hạn cho phép."_s;
    case 7: return causeReason(db::Cause::OutOfMemory);
    case 13: return u"Dữ liệu không đúng kiểu."_s;
    case 91: return u"Dữ liệu cần dùng chưa được mở."_s;
    case 94: return u"Thiếu dữ liệu ở chỗ phải có giá trị."_s;
    case 438: return u"Thao tác này không được hỗ trợ."_s;
    case Code::InvalidArgument: return u"Giá trị không hợp lệ."_s;
    case Code::NoCurrentRecord: return u"Không có bản ghi cần dùng (bản ghi không có hoặc đã bị xoá)."_s;
    case Code::NotAllowed: return u"Thao tác này không được phép lúc này."_s;
    case Code::ItemNotFound: return u"Không tìm thấy trường dữ liệu hoặc mục cần dùng."_s;
    case Code::ObjectClosed: return u"Dữ liệu chưa được mở hoặc đã đóng."_s;
    case Code::GeneralFailure: return u"Lỗi khi truy cập tệp dữ liệu."_s;
    case Code::CommandError: return u"Lỗi trong câu lệnh truy vấn dữ liệu."_s;
    case Code::NoSuchTable: return u"Tệp dữ liệu thiếu bảng cần dùng."_s;
    case Code::IntegrityViolation:
        return u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu (trùng khoá hoặc thiếu dữ liệu liên quan)."_s;
    case Code::RowNotFound: return u"Bản ghi cần cập nhật không còn trong dữ liệu."_s;
    default: return u"Lỗi không xác định."_s;
    }
}

} // namespace

QString ErrorReason(const ErrorInfo& error)
{
    // Precedence is reason, then cause, then number: an error with number NoSuchTable and cause
    // DiskFull shows the full-disk text.
    if (!error.reason.isEmpty())
        return error.reason;
    const QString byCause = causeReason(error.cause);
    return byCause.isEmpty() ? numberReason(error.number) : byCause;
}

QString WithErrorReason(const QString& markup, const ErrorInfo& error)
{
    // Only the reason is escaped, because it may quote data; the caller's markup is kept as
    // mark-up.
    return markup + u"<br>"_s + msgbox::escapeMarkup(ErrorReason(error));
}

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
    lastError() = ErrorInfo{error.number(), error.description(), error.source(), error.reason(), error.cause()};
}

void ClearLastError()
{
    lastError() = ErrorInfo{};
}

ErrorInfo CaptureError()
{
    // With no exception being handled, a bare rethrow would terminate the program, so the recorded
    // error is returned untouched.
    if (!std::current_exception())
        return lastError();
    ErrorInfo info;
    try {
        // Rethrowing lets the catch clauses sort the exception by type; std::bad_alloc must come
        // before std::exception because it derives from it.
        throw;
    } catch (const db::DbException& e) {
        info = ErrorInfo{e.number(), e.description(), e.source(), e.reason(), e.cause()};
    } catch (const std::bad_alloc&) {
        // Number 7 with the OutOfMemory cause makes the memory text the reason.
        info = ErrorInfo{7, u"Out of memory"_s, {}, {}, db::Cause::OutOfMemory};
    } catch (const std::exception& e) {
        info = ErrorInfo{5, QString::fromUtf8(e.what()), {}};
    } catch (...) {
        info = ErrorInfo{5, u"Unknown error"_s, {}};
    }
    // Recorded so that a later number-only ShowErrorNumber finds this description.
    lastError() = info;
    return info;
}

QString WindowName(const QWidget* window)
{
    if (!window)
        return {};
    // The meta-object name carries namespaces: "app::frmQTND" becomes "frmQTND".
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
    // Number 0 stands for no error, so nothing is shown.
    if (error.number == 0)
        return;
    ShowMessage(title,
                u"Lỗi số "_s + QString::number(error.number) + u": "_s + msgbox::escapeMarkup(ErrorReason(error))
                    + u"<ie><bo Đóng>"_s);
}

void ShowErrorNumber(const ErrorInfo& error, const QWidget* window, const QString& procedure)
{
    // With a window the title is "frmQTND-Load_Data"; without one it is the product name.
    ShowErrorTitled(window ? WindowName(window) + u'-' + procedure : ProductTitle(), error);
}

void ShowErrorNumber(qint32 number, const QWidget* window, const QString& procedure)
{
    if (number == 0)
        return;
    // The generic description is used only when the last error carries another number. When the
    // numbers match, the whole record, reason and cause included, is reported.
    ErrorInfo error{number, u"Application-defined or object-defined error"_s, {}};
    if (lastError().number == number)
        error = lastError();
    ShowErrorNumber(error, window, procedure);
}

void ShowErrorNumber(const db::DbException& error, const QWidget* window, const QString& procedure)
{
    // Recorded first, so a later number-only report of the same number finds its full details.
    SetLastError(error);
    ShowErrorNumber(lastError(), window, procedure);
}

void ShowGlobalError(const QString& procedure, const ErrorInfo& error)
{
    if (error.number == 0)
        return;
    ShowMessage(u"Global - "_s + procedure,
                u"Lỗi số "_s + QString::number(error.number) + u" : "_s + msgbox::escapeMarkup(ErrorReason(error))
                    + u"<ie><bo Đóng>"_s);
}

void ShowQueryError(const QString& markup)
{
    // CaptureError also records the error, so later reports see it.
    const ErrorInfo error = CaptureError();
    // With no markup, a plain box shows the reason with the error's source on the next line.
    if (markup.isEmpty())
        MessageBoxHost::ShowPlain(ProductTitle(), ErrorReason(error) + u'\n' + error.source);
    else
        ShowMessage(ProductTitle(), WithErrorReason(markup, error));
}
