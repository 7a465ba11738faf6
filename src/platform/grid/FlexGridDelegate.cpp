/*
 * Qt item delegate that sends each cell's painting and each editor's creation, loading and storing
 * to the owning FlexGrid, which is also its Qt parent. Editors are sized to the cell rect.
 * editorEvent claims no events, so Qt's own tick-box handling never runs.
 */
#include "platform/grid/FlexGridDelegate.h"

#include "platform/grid/FlexGrid.h"

namespace grid {

FlexGridDelegate::FlexGridDelegate(FlexGrid* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void FlexGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The cursor cell is found by comparing with the grid's currentIndex, so it can be drawn apart
    // from the selected state.
    m_grid->paintCell(painter, option.rect, index.row(), index.column(),
                      option.state.testFlag(QStyle::State_Selected), index == m_grid->currentIndex());
}

QWidget* FlexGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    return m_grid->createCellEditor(parent, index);
}

void FlexGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    m_grid->loadEditor(editor, index);
}

void FlexGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const
{
    m_grid->storeEditor(editor, index);
}

void FlexGridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    editor->setGeometry(option.rect);
}

bool FlexGridDelegate::editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&)
{
    return false;
}

} // namespace grid
