/*
 * Builds the message shown for a failed statistics operation and turns any exception leaving a
 * read into a StatisticsError that names the operation.
 */
#include "statistics/StatisticsError.h"

#include "platform/db/DbError.h"

using namespace Qt::StringLiterals;

namespace statistics {

QString FunctionFailureMessage(const QString& operation)
{
    return u"Lỗi trong Function <b>"_s + operation + u"<nb>!<bo Đó&ng><ie>"_s;
}

void WithOperation(const QString& operation, const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const StatisticsError& e) {
        // A StatisticsError that already names an operation keeps it, so the innermost failure is
        // reported; an unnamed one, such as StoredMark's, takes `operation`.
        if (!e.operation.isEmpty())
            throw;
        throw StatisticsError(operation, e.detail);
    } catch (const db::DbException& e) {
        throw StatisticsError(operation, e.description());
    } catch (const std::exception& e) {
        throw StatisticsError(operation, QString::fromLocal8Bit(e.what()));
    }
}

} // namespace statistics
