/*
 * Wraps db::Recordset in RecordsetPtr for the windows: opening in optimistic or batch mode,
 * closing, emptiness checks, filling list and combo boxes, and quoting texts for SQL. Most helpers
 * catch every exception, show a message and return false; CloseRecordset and FillListFromField let
 * errors reach the caller. ReportBatchOpenFailure holds the message choice that OpenRecordsetBatch
 * shares with other readers.
 */
#include "common/RecordsetHelpers.h"

#include "common/Messages.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"

#include <QComboBox>
#include <QListWidget>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Shown by ReportBatchOpenFailure for the general failure, whatever showErrors says.
const QString AccessVersionMessage =
    u"Lỗi xảy ra khi lấy dữ liệu.<br>Có thể do tệp dữ liệu chung và dữ liệu năm học không có cùng "
    "một phiên bản của Access.<br>Để an toàn, bạn nên chuyển tất cả các tệp dữ liệu theo format của "
    "Access 2000.<ix><bo Đóng>"_s;

// A Null becomes an empty item, so the list keeps one item per record.
QString itemText(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

bool OpenRecordset(const QString& sql, const db::Connection& connection, RecordsetPtr& rs,
                   const db::Params& params)
{
    // Created before opening; unlike OpenRecordsetBatch, a failed open resets the variable so
    // callers can test it for none.
    rs = std::make_unique<db::Recordset>();
    try {
        rs->open(connection, sql, params, db::LockType::Optimistic);
        return true;
    } catch (...) {
        rs.reset();
        ShowQueryError();
        return false;
    }
}

bool OpenRecordsetBatch(RecordsetPtr& rs, const QString& sql, const db::Connection& connection,
                        bool showErrors, const db::Params& params)
{
    try {
        // A failure while closing the old recordset lands in the same catch and is reported as a
        // failed open, with the variable still holding the old one.
        if (rs && rs->isOpen())
            rs->close();
        rs = std::make_unique<db::Recordset>();
        rs->open(connection, sql, params, db::LockType::BatchOptimistic);
        return true;
    } catch (...) {
        ReportBatchOpenFailure(CaptureError(), showErrors);
        return false;
    }
}

void ReportBatchOpenFailure(const ErrorInfo& error, bool showErrors)
{
    // Tested first, so showErrors only governs the other errors.
    if (error.number == db::ErrorCode::GeneralFailure)
        ShowMessage(ProductTitle(), AccessVersionMessage);
    else if (showErrors)
        ShowMessage(ProductTitle(),
                    u"Lỗi số "_s + QString::number(error.number) + u" : "_s + msgbox::escapeMarkup(ErrorReason(error))
                        + u"<ie><bo Đóng>"_s);
}

void CloseRecordset(RecordsetPtr& rs)
{
    if (!rs)
        return;
    // The variable is cleared even when closing fails; the error still
    // reaches the caller.
    RecordsetPtr held = std::move(rs);
    if (!held->isOpen())
        return;
    // Only a current row can have a pending edit; at BOF or EOF there is none to cancel.
    if (!held->bof() && !held->eof() && held->editMode() != db::EditMode::None)
        held->cancelUpdate();
    held->close();
}

bool IsRecordsetEmpty(const db::Recordset* rs)
{
    try {
        // Short-circuits so a null or closed recordset is never asked for BOF or EOF; only
        // db::DbException is turned into true, any other exception propagates.
        return !rs || !rs->isOpen() || (rs->bof() && rs->eof());
    } catch (const db::DbException&) {
        return true;
    }
}

bool SetFieldOptimize(const db::Recordset* rs, const QString& field)
{
    try {
        // A null or empty recordset passes without the field being checked; a missing field is
        // thrown so that the catch reports it through CaptureError like any other failure.
        if (!IsRecordsetEmpty(rs) && rs->fieldIndex(field) < 0)
            throw db::DbException(db::ErrorCode::ItemNotFound,
                                  u"Item cannot be found in the collection corresponding to the "
                                  "requested name or ordinal."_s,
                                  u"Recordset"_s);
        return true;
    } catch (...) {
        const ErrorInfo error = CaptureError();
        MessageBoxHost::ShowPlain(
            ProductTitle(), error.source + u" ("_s + QString::number(error.number) + u") "_s + ErrorReason(error));
        return false;
    }
}

bool FillDataInControl(QWidget* control, db::Recordset* rs, const QString& field,
                       const QString& emptyMessage, bool keepSelection)
{
    auto* list = qobject_cast<QListWidget*>(control);
    auto* combo = qobject_cast<QComboBox*>(control);
    // Returns before the try, so another kind of control shows no message; this also keeps control
    // non-null for the objectName() call in the catch.
    if (!list && !combo)
        return false;
    try {
        if (!rs)
            throw db::DbException(91, u"Object variable not set"_s, u"FillDataInControl"_s);
        // Any count below 1 counts as no rows.
        if (rs->recordCount() < 1) {
            if (!emptyMessage.isEmpty())
                ShowMessage(ProductTitle(), emptyMessage + u"<bo Đó&ng><ix>"_s);
            return false;
        }
        // Read everything before touching the control, so that a failure
        // leaves it as it was.
        QStringList items;
        // Starts from the first record wherever the recordset stood; it is left at EOF.
        rs->moveFirst();
        while (!rs->eof()) {
            items << itemText(rs->value(field));
            rs->moveNext();
        }
        if (list) {
            list->clear();
            list->addItems(items);
            if (!keepSelection)
                list->setCurrentRow(0);
        } else {
            combo->clear();
            combo->addItems(items);
            // With keepSelection a combo box is set to -1, no item selected; a list box keeps
            // whatever current row clear() and addItems() leave.
            combo->setCurrentIndex(keepSelection ? -1 : 0);
        }
        return true;
    } catch (...) {
        ShowQueryError(u"Lỗi trong <b>Function : FillDataInControl ("_s + control->objectName()
                       + u")<nb>!<bo Đó&ng><ie>"_s);
        return false;
    }
}

void FillListFromField(QWidget* control, db::Recordset* rs, const QString& field)
{
    auto* list = qobject_cast<QListWidget*>(control);
    auto* combo = qobject_cast<QComboBox*>(control);
    if (!rs)
        throw db::DbException(91, u"Object variable not set"_s, u"FillListFromField"_s);
    // Checked before the kind of control, so an unsupported control with an empty recordset
    // returns quietly instead of throwing.
    if (rs->recordCount() == 0)
        return;
    if (!list && !combo)
        throw db::DbException(438, u"Object doesn't support this property or method"_s,
                              u"FillListFromField"_s);
    const auto valueOf = [&] { return field.isEmpty() ? rs->value(0) : rs->value(field); };
    rs->moveFirst();
    if (combo) {
        while (!rs->eof()) {
            const QVariant v = valueOf();
            if (!v.isNull())
                combo->addItem(v.toString());
            rs->moveNext();
        }
        // If every value was Null the combo box may still be empty, and then -1 is set; index 0 is
        // the first item of the box, which may predate this call.
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    } else {
        while (!rs->eof()) {
            const QVariant v = valueOf();
            // Items added before the Null stay in the list when this throws.
            if (v.isNull())
                throw db::DbException(94, u"Invalid use of Null"_s, u"FillListFromField"_s);
            list->addItem(v.toString());
            rs->moveNext();
        }
        list->setCurrentRow(0);
    }
}

QString SqlQuote(const QString& text)
{
    // Copied because replace() changes the string in place: O'Brien becomes O''Brien.
    QString out = text;
    return out.replace(u'\'', u"''"_s);
}

QString SqlQuote(const QVariant& value)
{
    return value.isNull() ? QString(u""_s) : SqlQuote(value.toString());
}

QString SqlQuoteBoth(const QString& text)
{
    // Single quotes are doubled before double quotes: a'b"c becomes a''b""c.
    return SqlQuote(text).replace(u'"', u"\"\""_s);
}
