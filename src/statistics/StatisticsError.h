#pragma once
// How the statistics report their failures. Every reading and counting
// function of this folder throws StatisticsError naming the operation that
// failed (a database error is wrapped with the operation's name); a report
// catches it, shows FunctionFailureMessage(error.operation) and then its own
// message, and leaves no finished document behind.
#include <QString>

#include <functional>
#include <stdexcept>

namespace statistics {

class StatisticsError : public std::runtime_error
{
public:
    StatisticsError(const QString& operation, const QString& detail)
        : std::runtime_error(detail.toStdString()),
          operation(operation),
          detail(detail)
    {
    }
    QString operation; // "GetQualityMarkExam", "FooterReportExam", ...
    QString detail;    // what went wrong, for the log
};

// "Lỗi trong Function <b>NAME<nb>!<bo Đó&ng><ie>", the message of a failed
// statistics operation or report method, shown titled ProductTitle().
QString FunctionFailureMessage(const QString& operation);

// Runs fn; a db::DbException or another std::exception leaving it becomes
// a StatisticsError of `operation` (a StatisticsError passes unchanged, or
// with `operation` when it names none).
void WithOperation(const QString& operation, const std::function<void()>& fn);

} // namespace statistics
