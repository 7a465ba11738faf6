/*
 * Turns descending mark bounds into labelled bands and counts marks into them. Bounds come from
 * rMarkRange: the first row's MaxValue, then every row's MinValue. With no rows the bounds fall
 * back to 10, 8, 6.5, 5, 0. BandsFromBounds makes one band per bound, and the last band matches
 * its bound exactly. CountMarks takes either single marks or tallies of equal values. It adds each
 * one to the marked or unmarked count, to the pass count and to the first band that contains it,
 * then turns the counts into shares of the marked total.
 */
#include "statistics/MarkBands.h"

#include "platform/db/Connection.h"
#include "statistics/StatisticsError.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace statistics {

bool MarkRange::contains(double mark) const
{
    switch (kind) {
    case BandKind::Closed: return low <= mark && mark <= high;
    case BandKind::HalfOpen: return low <= mark && mark < high;
    case BandKind::Open: return low < mark && mark < high;
    // The exact band has low == high, so it matches only that one value.
    case BandKind::Exact: return mark == low || mark == high;
    }
    return false;
}

QString BoundText(double bound)
{
    // The shortest form: 6.5 gives "6.5" and 10 gives "10".
    return QString::number(bound, 'g', QLocale::FloatingPointShortest);
}

std::vector<double> DefaultBounds()
{
    return {10, 8, 6.5, 5, 0};
}

std::vector<MarkRange> BandsFromBounds(const std::vector<double>& bounds)
{
    const size_t n = bounds.size();
    std::vector<MarkRange> bands(n);
    const QString mark = u"Điểm"_s;
    for (size_t i = 0; i < n; ++i) {
        MarkRange& b = bands[i];
        // Tracing the default bounds: [8,10] Closed "8<=Điểm<=10", [6.5,8) and [5,6.5) HalfOpen,
        // (0,5) Open "0<Điểm<5", then "Điểm=0".
        if (i == n - 1) {
            b.low = b.high = bounds[i];
            b.kind = BandKind::Exact;
            b.label = mark + u"="_s + BoundText(b.low);
            continue;
        }
        b.high = bounds[i];
        b.low = bounds[i + 1];
        // i == 0 is tested first, so with only two bounds the single range band is Closed.
        b.kind = i == 0 ? BandKind::Closed : i == n - 2 ? BandKind::Open : BandKind::HalfOpen;
        const QString lowSign = b.kind == BandKind::Open ? u"<"_s : u"<="_s;
        const QString highSign = b.kind == BandKind::Closed ? u"<="_s : u"<"_s;
        b.label = BoundText(b.low) + lowSign + mark + highSign + BoundText(b.high);
    }
    return bands;
}

std::vector<MarkRange> ReadMarkBands(const db::Connection& year)
{
    std::vector<double> bounds;
    WithOperation(u"EstablishMarkRange"_s, [&] {
        db::Connection connection = year;
        db::Statement rows(connection, u"SELECT MaxValue, MinValue FROM rMarkRange ORDER BY MaxValue DESC"_s);
        // A NULL bound reads as 0; a value that is not a number throws and fails the whole read.
        const auto number = [](const QVariant& v) {
            if (v.isNull())
                return 0.0;
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok)
                throw StatisticsError(u"EstablishMarkRange"_s, u"A mark bound is not a number: "_s + v.toString());
            return d;
        };
        while (rows.step()) {
            // Rows (10,8) and (8,6.5) give the bounds {10, 8, 6.5}; only the first row's MaxValue
            // is used.
            if (bounds.empty())
                bounds.push_back(number(rows.value(0)));
            bounds.push_back(number(rows.value(1)));
        }
    });
    return BandsFromBounds(bounds.empty() ? DefaultBounds() : bounds);
}

QString PercentText(qint64 count, qint64 total, int decimals)
{
    // A total of 0 or less gives empty text rather than "0%".
    if (total <= 0)
        return {};
    // 1 of 3 with 2 decimals gives "33.33%".
    return QString::number(double(count) / double(total) * 100.0, 'f', decimals) + u'%';
}

namespace {

// Counts `rows` marks of value `m` into `d`.
void countMark(MarkDistribution& d, const std::vector<MarkRange>& bands, const std::optional<double>& m, qint64 rows,
               double passMark)
{
    if (!m) {
        // A mark row without a value stays out of `marked`, so it adds to no percentage.
        d.withoutMark += rows;
        return;
    }
    d.marked += rows;
    // The pass count is kept apart from the bands, so a mark can count toward the pass and toward
    // one band.
    if (*m >= passMark)
        d.pass.count += rows;
    // Only the first band that contains the mark takes it; a mark outside every band, such as 11,
    // counts only as marked.
    for (size_t k = 0; k < bands.size(); ++k) {
        if (bands[k].contains(*m)) {
            d.bands[k].count += rows;
            break;
        }
    }
}

void addPercentages(MarkDistribution& d)
{
    // A band with count 0 keeps an empty percentage.
    for (BandCount& b : d.bands)
        if (b.count > 0)
            b.percent = PercentText(b.count, d.marked, 1);
    d.pass = PassShare(d.pass.count, d.marked);
}

} // namespace

BandCount PassShare(qint64 passes, qint64 marked)
{
    BandCount pass{passes, QString()};
    // An exact match shows "100%" rather than "100.00%"; with no marks the percentage stays empty.
    if (marked > 0)
        pass.percent = passes == marked ? u"100%"_s : PercentText(passes, marked, 2);
    return pass;
}

MarkDistribution CountMarks(const std::vector<MarkRange>& bands, const std::vector<std::optional<double>>& marks,
                            double passMark)
{
    MarkDistribution d;
    d.bands.resize(bands.size());
    for (const std::optional<double>& m : marks)
        countMark(d, bands, m, 1, passMark);
    addPercentages(d);
    return d;
}

MarkDistribution CountMarks(const std::vector<MarkRange>& bands, const std::vector<MarkTally>& marks, double passMark)
{
    MarkDistribution d;
    d.bands.resize(bands.size());
    for (const MarkTally& m : marks)
        countMark(d, bands, m.mark, m.rows, passMark);
    addPercentages(d);
    return d;
}

} // namespace statistics
