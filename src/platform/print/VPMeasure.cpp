/*
 * Parses a measurement text into twips by stripping one known unit suffix and reading the rest as
 * a number.
 */
#include "platform/print/VPMeasure.h"

#include "platform/print/VPTypes.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace vp {

bool parseMeasure(const QString& text, double* twips)
{
    QString s = text.trimmed().toLower();
    if (s.isEmpty())
        return false;

    struct Unit { QLatin1StringView suffix; double factor; };
    static const Unit units[] = {
        {"cm"_L1, TwipsPerCm}, {"mm"_L1, TwipsPerMm}, {"in"_L1, TwipsPerInch},
        {"pt"_L1, TwipsPerPoint}, {"tw"_L1, 1.0},
    };
    double factor = 1.0;
    // Units are tried in order and the first matching suffix is taken; with none, the number is
    // already twips.
    for (const Unit& u : units) {
        if (s.endsWith(u.suffix)) {
            factor = u.factor;
            s.chop(u.suffix.size());
            s = s.trimmed();
            break;
        }
    }
    s.replace(u',', u'.');
    bool ok = false;
    const double value = s.toDouble(&ok);
    // Non-finite values are refused even when the text reads as a number.
    if (!ok || !std::isfinite(value))
        return false;
    if (twips)
        *twips = value * factor;
    return true;
}

} // namespace vp
