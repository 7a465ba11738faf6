/*
 * Builds and reads the strings of a positional choice: both builders write one '0' or '1' per
 * entry through flags, and ChosenRows walks the position string, moving to the next tick only on
 * an offered row.
 */
#include "anonymise/PositionalChoice.h"

namespace positionalchoice {

namespace {

QString flags(const std::vector<bool>& on)
{
    QString out;
    out.reserve(qsizetype(on.size()));
    for (const bool b : on)
        out += b ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

QString PositionString(const std::vector<bool>& offered)
{
    return flags(offered);
}

QString TickString(const std::vector<bool>& ticked)
{
    return flags(ticked);
}

int TickCount(const QString& ticks)
{
    return int(ticks.count(QLatin1Char('1')));
}

std::vector<int> ChosenRows(const QString& position, const QString& ticks)
{
    std::vector<int> rows;
    qsizetype offered = 0;
    for (qsizetype j = 0; j < position.size(); ++j) {
        // Only an offered row has a tick of its own.
        if (position.at(j) != QLatin1Char('1'))
            continue;
        // For example, position "1011" with ticks "011" gives rows 0, 2 and 3 the ticks k = 0, 1
        // and 2, so rows 2 and 3 are chosen.
        const qsizetype k = offered++;
        if (k < ticks.size() && ticks.at(k) == QLatin1Char('1'))
            rows.push_back(int(j));
    }
    return rows;
}

} // namespace positionalchoice
