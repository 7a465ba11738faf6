#include "mainwin/LoginLookup.h"

using namespace Qt::StringLiterals;

bool OpenOperatorLogin(RecordsetPtr& rs, const db::Connection& year, const QString& storedName)
{
    return OpenRecordset(u"SELECT UserName, Password, EnablePassword, UserLevel FROM exmUsers WHERE UserName = ?"_s,
                         year, rs, {storedName});
}
