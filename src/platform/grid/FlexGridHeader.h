#pragma once
// The fixed parts of a FlexGrid. The grid's fixed rows are drawn in its top
// header (over the scrollable columns, scrolling sideways with them), its
// fixed columns in its left header (beside the scrollable rows, scrolling up
// and down with them), and the cells in both in the corner. The headers keep
// the table's column widths and row heights, as table headers do; they draw
// and hit-test the fixed cells through the grid.
#include <QHeaderView>
#include <QWidget>

namespace grid {

class FlexGrid;

class FlexGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    FlexGridHeader(Qt::Orientation orientation, FlexGrid* grid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool onResizeHandle(const QPoint& position) const;
    void cellAt(const QPoint& position, int* row, int* col) const;

    FlexGrid* m_grid;
    bool m_resizing = false;
};

class FlexGridCorner : public QWidget
{
    Q_OBJECT

public:
    explicit FlexGridCorner(FlexGrid* grid);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void forward(QMouseEvent* event);

    FlexGrid* m_grid;
};

} // namespace grid
