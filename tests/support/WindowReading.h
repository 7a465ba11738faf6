#pragma once
// Reading and driving a window's controls the way the window tests do: one
// column of a grid's texts, its ticked rows, and an entry chosen in a list as a click on it
// would choose it.
#include "platform/grid/FlexGrid.h"

#include <QComboBox>
#include <QStringList>

namespace testsupport {

// The texts of column `col`, from `firstRow` (the row under a single header
// row unless told) to the grid's last row.
inline QStringList gridColumn(const grid::FlexGrid* g, int col, int firstRow = 1)
{
    QStringList out;
    for (int r = firstRow; r < g->Rows(); ++r)
        out << g->TextMatrix(r, col);
    return out;
}

// How many rows under the header row have their box in column `col` ticked.
inline int tickedRows(const grid::FlexGrid* g, int col)
{
    int n = 0;
    for (int r = 1; r < g->Rows(); ++r)
        n += g->CellChecked(r, col) == grid::Checked ? 1 : 0;
    return n;
}

// Chooses the entry shown as `text` and tells the list's users as a click
// does (activated).
inline void chooseEntry(QComboBox* list, const QString& text)
{
    list->setCurrentIndex(list->findText(text));
    emit list->activated(list->currentIndex());
}

} // namespace testsupport
