#pragma once
// The operator row the login dialog (frmLogin) checks a name against.
#include "common/RecordsetHelpers.h"
#include "platform/db/Connection.h"

#include <QString>

// Opens rs on the exmUsers row (UserName, Password, EnablePassword,
// UserLevel) named storedName (bound; UserName compares without regard to
// case); failures are reported as OpenRecordset reports them.
bool OpenOperatorLogin(RecordsetPtr& rs, const db::Connection& year, const QString& storedName);
