#pragma once
// Opening, closing and reading recordsets the way every window does, and
// filling lists from them.
//
// A recordset variable is a RecordsetPtr; "none" is an empty pointer. Values
// from outside reach the SQL as bound parameters (the params argument);
// SqlQuote remains for the few texts that must be written between quotes.
#include "platform/db/Recordset.h"

#include <QString>
#include <QVariant>
#include <memory>

class QWidget;
struct ErrorInfo;

using RecordsetPtr = std::unique_ptr<db::Recordset>;

// Replaces the variable with a new recordset opened on the connection, each
// update() writing its row. On failure the variable is set to none, the plain
// message box shows the error's description, a line break and its source,
// and false is returned.
bool OpenRecordset(const QString& sql, const db::Connection& connection, RecordsetPtr& rs,
                   const db::Params& params = {});

// Closes the recordset the variable holds, then gives it a new one opened in
// batch mode (changes are written by updateBatch()). On failure returns false
// and the variable keeps the new, unopened recordset: the general failure
// shows "Lỗi xảy ra khi lấy dữ liệu. … format của Access 2000." whatever
// showErrors says; any other error shows "Lỗi số <n> : <description>" only
// when showErrors is true.
bool OpenRecordsetBatch(RecordsetPtr& rs, const QString& sql, const db::Connection& connection,
                        bool showErrors, const db::Params& params = {});
// What OpenRecordsetBatch shows when a recordset cannot be opened; also for
// the readers that report a failed read the same way.
void ReportBatchOpenFailure(const ErrorInfo& error, bool showErrors);

// Nothing for none. An open recordset has a pending edit of its current row
// cancelled and is closed (pending batch changes are dropped); the variable
// is set to none in every case. Errors reach the caller.
void CloseRecordset(RecordsetPtr& rs);

// True for none, for a closed recordset, for one without rows (BOF and EOF),
// and when asking fails.
bool IsRecordsetEmpty(const db::Recordset* rs);
inline bool IsRecordsetEmpty(const RecordsetPtr& rs) { return IsRecordsetEmpty(rs.get()); }

// Asks for an index on the field before repeated filters. Our recordsets
// filter in memory and build no index: the call checks that a non-empty
// recordset has the field and returns true. A missing field shows the plain
// message "<source> (<number>) <description>" and gives false.
bool SetFieldOptimize(const db::Recordset* rs, const QString& field);
inline bool SetFieldOptimize(const RecordsetPtr& rs, const QString& field)
{
    return SetFieldOptimize(rs.get(), field);
}

// Refills a list box (QListWidget) or combo box (QComboBox) with the field's
// values in record order, a Null as an empty item, and selects the first item
// unless keepSelection is true (then nothing is selected). Another kind of
// control gives false. A recordset without rows leaves the control as it was,
// shows emptyMessage followed by "<bo Đó&ng><ix>" when it is not empty, and
// gives false. Any failure shows "Lỗi trong <b>Function : FillDataInControl
// (<control name>)<nb>!<bo Đó&ng><ie>" and gives false.
bool FillDataInControl(QWidget* control, db::Recordset* rs, const QString& field,
                       const QString& emptyMessage, bool keepSelection);

// Appends the field's values (the first field when the name is empty) to a
// list box or combo box, from the first record, without clearing it, then
// selects the first item. Nothing happens for a recordset without rows. A
// combo box skips Null values; a Null for a list box throws (94, "Invalid use
// of Null"). Errors reach the caller as db::DbException.
void FillListFromField(QWidget* control, db::Recordset* rs, const QString& field);

// The text with every single quote doubled; Null gives the empty text.
QString SqlQuote(const QString& text);
QString SqlQuote(const QVariant& value);
// The text with every single quote doubled, then every double quote doubled.
QString SqlQuoteBoth(const QString& text);
