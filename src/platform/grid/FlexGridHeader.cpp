/*
 * Connects the fixed area of a FlexGrid to the grid itself: one header view for each side, plus
 * the corner widget where the two sides meet. None of these classes draws or interprets anything
 * on its own. Painting is passed to the grid's paintFixedArea. Mouse events are turned into a
 * fixed-area row and column and handed to fixedMouseEvent, with -1 for both when the point is
 * outside a cell. On the horizontal header only, a press near a section border goes to QHeaderView
 * instead, and m_resizing then sends move and release to the base class until the button is
 * released.
 */
#include "platform/grid/FlexGridHeader.h"

#include "platform/grid/FlexGrid.h"

#include <QMouseEvent>
#include <QPainter>

namespace grid {

FlexGridHeader::FlexGridHeader(Qt::Orientation orientation, FlexGrid* grid)
    : QHeaderView(orientation, grid)
    , m_grid(grid)
{
    // QHeaderView's own clicking, highlighting and section moving are turned off, so presses are
    // not taken as header actions.
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionsMovable(false);
    // Tracking delivers moves with no button held, which mouseMoveEvent passes to both the base
    // class and the grid.
    setMouseTracking(true);
    setMinimumSectionSize(0);
    setSectionResizeMode(QHeaderView::Fixed);
}

void FlexGridHeader::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    m_grid->paintFixedArea(&painter, event->rect(), orientation(), this);
}

// Probes grip pixels either side of x, so a border is found whether x is just left or just right
// of it. For example, with grip 3 and section 0 ending at 100, x 102 probes 99, lands in section
// 0, and |102-100| = 2 ≤ 3.
bool FlexGridHeader::onResizeHandle(const QPoint& position) const
{
    if (orientation() != Qt::Horizontal || !m_grid->AllowUserResizing())
        return false;
    const int grip = std::max(3, style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this));
    const int x = position.x();
    for (int delta : {-grip, grip}) {
        const int section = logicalIndexAt(x + delta);
        if (section < 0)
            continue;
        const int right = sectionViewportPosition(section) + sectionSize(section);
        if (std::abs(x - right) <= grip)
            return true;
    }
    return false;
}

void FlexGridHeader::cellAt(const QPoint& position, int* row, int* col) const
{
    if (orientation() == Qt::Horizontal) {
        *row = m_grid->fixedRowAt(position.y());
        *col = logicalIndexAt(position.x());
    } else {
        *row = logicalIndexAt(position.y());
        *col = m_grid->fixedColAt(position.x());
    }
    // Both are set to -1 when either is missing, so the grid never receives half a cell.
    if (*row < 0 || *col < 0)
        *row = *col = -1;
}

void FlexGridHeader::mousePressEvent(QMouseEvent* event)
{
    if (onResizeHandle(event->position().toPoint())) {
        m_resizing = true;
        QHeaderView::mousePressEvent(event);
        return;
    }
    int row = -1, col = -1;
    cellAt(event->position().toPoint(), &row, &col);
    m_grid->fixedMouseEvent(event, row, col);
}

void FlexGridHeader::mouseMoveEvent(QMouseEvent* event)
{
    // The base class drags a column border and shows the resize pointer.
    if (m_resizing || event->buttons() == Qt::NoButton)
        QHeaderView::mouseMoveEvent(event);
    int row = -1, col = -1;
    cellAt(event->position().toPoint(), &row, &col);
    m_grid->fixedMouseEvent(event, row, col);
}

void FlexGridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizing) {
        m_resizing = false;
        QHeaderView::mouseReleaseEvent(event);
        return;
    }
    int row = -1, col = -1;
    cellAt(event->position().toPoint(), &row, &col);
    m_grid->fixedMouseEvent(event, row, col);
}

void FlexGridHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click on a border is consumed and reaches neither the base class nor the grid.
    if (onResizeHandle(event->position().toPoint()))
        return;
    int row = -1, col = -1;
    cellAt(event->position().toPoint(), &row, &col);
    m_grid->fixedMouseEvent(event, row, col);
}

FlexGridCorner::FlexGridCorner(FlexGrid* grid)
    : QWidget(grid)
    , m_grid(grid)
{
    setMouseTracking(true);
}

void FlexGridCorner::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    m_grid->paintFixedArea(&painter, event->rect(), Qt::Orientation(0), nullptr);
}

void FlexGridCorner::forward(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    const int row = m_grid->fixedRowAt(p.y()), col = m_grid->fixedColAt(p.x());
    m_grid->fixedMouseEvent(event, row < 0 || col < 0 ? -1 : row, row < 0 || col < 0 ? -1 : col);
}

void FlexGridCorner::mousePressEvent(QMouseEvent* event)
{
    forward(event);
}

void FlexGridCorner::mouseMoveEvent(QMouseEvent* event)
{
    forward(event);
}

void FlexGridCorner::mouseReleaseEvent(QMouseEvent* event)
{
    forward(event);
}

void FlexGridCorner::mouseDoubleClickEvent(QMouseEvent* event)
{
    forward(event);
}

} // namespace grid
