/*
 * Shows a Sheet in a read-only table and reports or sets its selection as a rectangle. SheetModel
 * exposes the sheet as a flat table, with lettered columns and numbered rows. SheetView owns the
 * model, turns off editing and allows one contiguous block of cells to be selected. setSheet on
 * either class replaces the whole sheet.
 */
#include "platform/sheet/SheetView.h"

#include <QHeaderView>
#include <QItemSelectionModel>

using namespace Qt::StringLiterals;

namespace sheet {

void SheetModel::setSheet(Sheet sheet)
{
    // The reset around the swap makes attached views throw away cached counts and ask again.
    beginResetModel();
    sheet_ = std::move(sheet);
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no cell has children.
    return parent.isValid() ? 0 : sheet_.rowCount();
}

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : sheet_.columnCount();
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const SheetCell cell = sheet_.cell(index.row(), index.column());
    if (role == Qt::DisplayRole)
        return cell.displayText();
    if (role == Qt::TextAlignmentRole && cell.isNumeric())
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Rows are numbered from 1, so section 0 shows "1".
    return orientation == Qt::Horizontal ? columnName(section) : QString::number(section + 1);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString SheetModel::columnName(int column)
{
    QString name;
    // Bijective base 26: column 27 gives n=28, so 'B', then n=1 gives 'A', making "AB".
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

SheetView::SheetView(QWidget* parent)
    : QTableView(parent),
      model_(new SheetModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void SheetView::setSheet(Sheet sheet)
{
    model_->setSheet(std::move(sheet));
}

QRect SheetView::selectedRange() const
{
    const QItemSelection selection = selectionModel()->selection();
    QRect range;
    for (const QItemSelectionRange& r : selection) {
        const QRect part(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
        // The first range seeds the rectangle; with no selection it stays null.
        range = range.isNull() ? part : range.united(part);
    }
    return range;
}

void SheetView::selectRange(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    const QItemSelection selection(model_->index(firstRow, firstColumn), model_->index(lastRow, lastColumn));
    // ClearAndSelect replaces any earlier selection with this one block.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

} // namespace sheet
