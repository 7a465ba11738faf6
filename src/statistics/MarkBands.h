#pragma once
// Mark bands and the mark distribution of one subject.
//
// The school's band table rMarkRange gives a list of bounds, highest first:
// the first row's MaxValue, then every row's MinValue (Null read as 0); an
// empty table gives the default bounds 10;8;6.5;5;0. N bounds make N bands,
// highest first: the first closed (8<=Điểm<=10), the middle ones half open
// (6.5<=Điểm<8), the one before last open (0<Điểm<5) and the last the bound
// alone (Điểm=0). With one row of the table the bands are closed and exact,
// with two rows closed, open and exact.
//
//   std::vector<MarkRange> bands = ReadMarkBands(YearConnection);        // throws StatisticsError
//   MarkDistribution d = CountMarks(bands, MarksOfClass(rows, u"10A1"_s));
//   d.marked, d.bands[k].count, d.bands[k].percent, d.pass.percent ...
//
// Marks are compared as stored (double), never narrowed. A mark is counted in
// the first band that holds it; a mark no band holds is counted in none but
// still in `marked` and, at the pass mark or above, as a pass. A Null mark
// (a mark row without a value) is counted apart in `withoutMark` and takes
// part in no band, no pass and no percentage.
#include <QString>

#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace statistics {

enum class BandKind {
    Closed = 0,   // low <= m <= high
    HalfOpen = 1, // low <= m < high
    Open = 2,     // low < m < high
    Exact = 3,    // m = low (= high)
};

struct MarkRange
{
    double low = 0;
    double high = 0;
    BandKind kind = BandKind::Closed;
    QString label; // "8<=Điểm<=10", "6.5<=Điểm<8", "0<Điểm<5", "Điểm=0"

    bool contains(double mark) const;
};

// The bands of a list of bounds (read highest first, neither sorted nor
// checked), labels included. No bound gives no band, one bound one exact band.
std::vector<MarkRange> BandsFromBounds(const std::vector<double>& bounds);
// 10, 8, 6.5, 5, 0.
std::vector<double> DefaultBounds();
// The shortest decimal text of a bound, with a point: 8, 6.5, 0.
QString BoundText(double bound);

// The school's bands from rMarkRange (see above). A bound that is not a
// number fails; throws StatisticsError("EstablishMarkRange").
std::vector<MarkRange> ReadMarkBands(const db::Connection& year);

// A count with its percentage text ("" when not printed).
struct BandCount
{
    qint64 count = 0;
    QString percent;
};

// "##0.0%" and "##0.00%" of count ÷ total × 100: 37.5%, 33.33%, 0.00%.
QString PercentText(qint64 count, qint64 total, int decimals);

struct MarkDistribution
{
    qint64 marked = 0;      // marks with a value, the base of every percentage
    qint64 withoutMark = 0; // mark rows without a value, counted apart
    // One per band, in the bands' order: the count and, when above 0, its
    // share of `marked` with one decimal ("25.0%"); "" otherwise.
    std::vector<BandCount> bands;
    // Marks at the pass mark or above: "100%" when every mark passes, else
    // the share with two decimals ("0.00%" when none passes); "" without any
    // mark.
    BandCount pass;
};

inline constexpr double PassMark = 5;

// The passes among `marked` marks as MarkDistribution::pass gives them.
BandCount PassShare(qint64 passes, qint64 marked);

MarkDistribution CountMarks(const std::vector<MarkRange>& bands, const std::vector<std::optional<double>>& marks,
                            double passMark = PassMark);

// A stored mark and how many mark rows hold it, as a GROUP BY of the marks
// gives them (std::nullopt: the rows without a value).
struct MarkTally
{
    std::optional<double> mark;
    qint64 rows = 0;
};
// The same counts over tallied marks: each tally counts `rows` times.
MarkDistribution CountMarks(const std::vector<MarkRange>& bands, const std::vector<MarkTally>& marks,
                            double passMark = PassMark);

} // namespace statistics
