#pragma once
// A choice among the rows of a list handed over by position, as the bag and
// subject selection list (frmDSTuibt) gives it to the bag printouts:
//
//   position  one character per row of the caller's list, in row order:
//             '1' the row was offered for ticking, '0' it was left out;
//   ticks     one character per offered row, in the order offered:
//             '1' ticked, '0' not.
//
// Row j (from 0) is chosen when position[j] is '1' and the tick of the k-th
// offered row is '1', k counting the '1' characters of position up to and
// including j. Both strings only mean something against the same rows in
// the same order, so the caller's list comes from a query with an explicit
// ORDER BY, read again the same way when the choice is used.
#include <QString>

#include <vector>

namespace positionalchoice {

// The position string of rows offered or left out.
QString PositionString(const std::vector<bool>& offered);
// The tick string of the offered rows' ticks, and how many are ticked.
QString TickString(const std::vector<bool>& ticked);
int TickCount(const QString& ticks);
// The chosen rows, ascending (0-based). A tick string shorter than the
// offered rows leaves the rest unchosen; a longer one is read no further.
std::vector<int> ChosenRows(const QString& position, const QString& ticks);

} // namespace positionalchoice
