#include "transfer/StartOfYearNumbers.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace startofyear {

std::optional<double> ParseStrictDecimal(const QString& text, double low, double high)
{
    const QString t = text.trimmed();
    // Longer texts are no value of these kinds; the bound also keeps the
    // conversion below from reading digits without end.
    if (t.isEmpty() || t.size() > 32)
        return std::nullopt;
    QString plain;
    plain.reserve(t.size());
    bool point = false;
    bool digit = false;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') {
            digit = true;
            plain.append(c);
        } else if ((c == u'.' || c == u',') && !point) {
            point = true;
            plain.append(u'.');
        } else {
            return std::nullopt;
        }
    }
    if (!digit)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < low || value > high)
        return std::nullopt;
    return value;
}

QString DecimalText(double value)
{
    return QString::number(value, 'g', 15);
}

} // namespace startofyear
