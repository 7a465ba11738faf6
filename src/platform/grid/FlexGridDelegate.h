#pragma once
// Draws the scrollable cells of a FlexGrid and makes their editors; the grid
// itself decides how (the same drawing serves its fixed rows and columns).
#include <QStyledItemDelegate>

namespace grid {

class FlexGrid;

class FlexGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FlexGridDelegate(FlexGrid* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

protected:
    // Tick boxes are toggled by the grid, which raises the edit events.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    FlexGrid* m_grid;
};

} // namespace grid
