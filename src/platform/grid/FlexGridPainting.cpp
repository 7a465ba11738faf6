// Drawing of the FlexGrid's cells and fixed parts, and keeping the table
// view (hidden rows and columns, sizes, headers, spans) in step with the model.
#include "platform/grid/FlexGrid.h"

#include "platform/grid/CellFormat.h"
#include "platform/grid/FlexGridHeader.h"
#include "platform/grid/FlexGridModel.h"

#include <QEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStringList>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace grid {

namespace {

// A cell text cut to the width it is drawn in: a line that does not fit ends
// in "…" where it is cut.
QString elided(const QString& text, const QFontMetrics& metrics, int width)
{
    // Text without a line break is elided as one line, which skips the split and join.
    if (!text.contains(u'\n'))
        return metrics.elidedText(text, Qt::ElideRight, width);
    // Each line is elided on its own, so a short line stays whole and a long one is cut at its own
    // end.
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = metrics.elidedText(line, Qt::ElideRight, width);
    return lines.join(u'\n');
}

// Returns the width, in the given metrics' font, of the longest line of the text; paintCell
// compares it with the room it has to decide on widening, shrinking or eliding.
int widestLine(const QString& text, const QFontMetrics& metrics)
{
    if (!text.contains(u'\n'))
        return metrics.horizontalAdvance(text);
    int widest = 0;
    for (const QStringView line : QStringView(text).split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line.toString()));
    return widest;
}

} // namespace

// ---------------------------------------------------------------- painting

QFont FlexGrid::cellFont(int row, int col) const
{
    QFont f = font();
    const CellStyle* s = m_model->style(row, col);
    // The row's bold flag is the default, -1 meaning not set; a cell style's bold value of 0 or
    // more overrides it. Italic and underline come only from the cell style.
    int bold = m_model->isValid(row, col) ? m_model->rowInfo(row).bold : -1;
    if (s) {
        if (!s->fontName.isEmpty())
            f.setFamily(s->fontName);
        if (s->fontSize > 0)
            f.setPointSizeF(s->fontSize);
        if (s->bold >= 0)
            bold = s->bold;
        if (s->italic >= 0)
            f.setItalic(s->italic != 0);
        if (s->underline >= 0)
            f.setUnderline(s->underline != 0);
    }
    if (bold >= 0)
        f.setBold(bold != 0);
    return f;
}

void FlexGrid::paintCell(QPainter* painter, const QRect& rect, int row, int col, bool selected, bool current) const
{
    // A cell outside the model is not painted at all, not even its background.
    if (!m_model->isValid(row, col))
        return;
    const bool fixed = m_model->isFixed(row, col);
    const CellStyle* s = m_model->style(row, col);
    const RowInfo& rowInfo = m_model->rowInfo(row);
    // Colours are chosen cell style first, then row, then the grid's fixed or normal default. The
    // selection colours replace all three.
    QColor back = s && s->back.isValid() ? s->back : rowInfo.back;
    if (!back.isValid())
        back = fixed ? BackColorFixed() : BackColor();
    QColor fore = s && s->fore.isValid() ? s->fore : rowInfo.fore;
    if (!fore.isValid())
        fore = fixed ? ForeColorFixed() : ForeColor();
    // Fixed cells never show selection. With HighlightWithFocus, selected cells look unselected
    // while the grid lacks focus.
    const bool showSelection = selected && !fixed
        && (m_highlight == HighlightAlways || (m_highlight == HighlightWithFocus && hasFocus()));
    if (showSelection) {
        back = BackColorSel();
        fore = ForeColorSel();
    }

    // save() is paired with restore() at the end, so this cell's clip, font and pen do not leak
    // into the next cell painted.
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, back);
    painter->setPen(fixed ? GridColorFixed() : GridColor());
    // Only the right and bottom edges are drawn, so an edge shared between two cells is drawn
    // once, by the cell to its left or above it.
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    // The margins are 3 pixels left, 1 top, 4 right and 2 bottom; a 100×20 cell at the origin gets
    // an inner rectangle of 93×17 starting at (3,1).
    const QRect inner = rect.adjusted(3, 1, -4, -2);
    painter->setFont(cellFont(row, col));
    painter->setPen(fore);
    const Qt::Alignment align = toQtAlignment(m_model->alignment(row, col));
    QString text = m_model->displayText(row, col);
    // "\r\n" must be replaced before lone '\r', or each Windows line end would turn into two line
    // breaks.
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    const int flags = int(align) | (wordWrap() ? int(Qt::TextWordWrap) : 0);

    const int check = m_model->check(row, col);
    if (check != NoCheckbox) {
        const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        const int boxHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
        const int gap = 4;
        // The text width is measured with the same flags used to draw it, so wrapped text counts
        // by its widest wrapped line.
        const int textWidth = text.isEmpty() ? 0 : painter->fontMetrics().boundingRect(inner, flags, text).width();
        const int total = boxWidth + (text.isEmpty() ? 0 : gap + textWidth);
        int x = inner.left();
        // Box and text are placed as one group. With an inner width of 93, a 13-pixel box, the
        // 4-pixel gap and 40 pixels of text, the group is 57 wide and a centred one starts at 3 +
        // (93 − 57) / 2 = 21.
        if (align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - total) / 2;
        else if (align & Qt::AlignRight)
            x = inner.right() + 1 - total;
        // A group wider than the inner rectangle starts at the left margin instead of before it.
        x = std::max(x, inner.left());
        QStyleOptionButton box;
        box.rect = QRect(x, inner.top() + (inner.height() - boxHeight) / 2, boxWidth, boxHeight);
        box.state = QStyle::State_Enabled | (check == Checked ? QStyle::State_On : QStyle::State_Off);
        box.palette = palette();
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        if (!text.isEmpty()) {
            // Up to the grid line; what does not fit ends in "…".
            const int left = x + boxWidth + gap;
            // The text's room runs to the cell's right edge, past the right margin; it is clamped
            // to 0 width when the box already reaches that edge.
            const QRect room(left, inner.top(), std::max(rect.right() - left, 0), inner.height());
            // After a check box the text is always left-aligned next to it and keeps only the
            // vertical part of the cell's alignment.
            painter->drawText(room, int(Qt::AlignLeft) | int(align & Qt::AlignVertical_Mask),
                              elided(text, painter->fontMetrics(), room.width()));
        }
    } else if (!text.isEmpty()) {
        QRect room = inner;
        if (!wordWrap()) {
            // A line wider than the room inside the margins takes them, up to
            // the grid lines on the side or sides it runs to; what still does
            // not fit ends in "…". Wrapped text keeps its own lines.
            QFontMetrics metrics = painter->fontMetrics();
            int widest = widestLine(text, metrics);
            if (widest > inner.width()) {
                // Left-aligned text widens only to the right, right-aligned text only to the left,
                // and centred text both ways, each time to one pixel inside the cell's edges.
                if (!(align & Qt::AlignLeft))
                    room.setLeft(rect.left() + 1);
                if (!(align & Qt::AlignRight))
                    room.setRight(rect.right() - 1);
                // A caption of the fixed cells that fits at seven tenths of
                // its size or more is drawn as small as it needs, whole;
                // one that fits at no such size is cut at its own size.
                if (fixed && widest > room.width()) {
                    QFont smaller = painter->font();
                    // QFont::pointSizeF() is -1 for a font sized in pixels, so the shrinking steps
                    // pixel sizes instead.
                    const bool points = smaller.pointSizeF() > 0;
                    const qreal size = points ? smaller.pointSizeF() : smaller.pixelSize();
                    // Sizes are tried 5% apart, from 95% down to about 70% of the original. The
                    // loop stops at the first size whose widest line fits, because widest is
                    // updated when one does.
                    for (qreal step = size * 0.95; widest > room.width() && step >= size * 0.7; step -= size * 0.05) {
                        if (points)
                            smaller.setPointSizeF(step);
                        else
                            smaller.setPixelSize(std::max(1, int(step)));
                        // The metrics are built for the painter's device, so the measurement
                        // matches the resolution the text is drawn at.
                        const QFontMetrics smallerMetrics(smaller, painter->device());
                        if (widestLine(text, smallerMetrics) <= room.width()) {
                            painter->setFont(smaller);
                            metrics = smallerMetrics;
                            widest = widestLine(text, metrics);
                        }
                    }
                }
                // This is reached when the text is not shrunk, or when no tried size fits; the
                // text is then cut at the font it will be drawn in.
                if (widest > room.width())
                    text = elided(text, metrics, room.width());
            }
        }
        painter->drawText(room, flags, text);
    }

    // The focus frame appears only on the current scrollable cell, only when focus frames are
    // enabled and only while the grid has focus.
    if (current && m_focusRect && !fixed && hasFocus()) {
        QStyleOptionFocusRect focus;
        // The frame is inset by one pixel and kept clear of the right and bottom grid lines.
        focus.rect = rect.adjusted(1, 1, -2, -2);
        // QStyle uses this colour to pick a frame colour that shows against the cell's actual
        // background, including the selection colour.
        focus.backgroundColor = back;
        focus.palette = palette();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
}

int FlexGrid::rowPx(int row) const
{
    const int twips = m_model->rowInfo(row).heightTwips;
    // A negative height means the row uses the default row height; 0 or positive twips are
    // converted, so 300 twips give (300 + 7) / 15 = 20 pixels and 0 gives 0.
    return twips >= 0 ? twipsToPixels(twips) : m_defaultRowPx;
}

int FlexGrid::colPx(int col) const
{
    const int twips = m_model->colInfo(col).widthTwips;
    return twips >= 0 ? twipsToPixels(twips) : m_defaultColPx;
}

int FlexGrid::fixedRowPos(int row) const
{
    int y = 0;
    // Hidden rows above this one take no space; with rows of 20 and 25 pixels and row 1 hidden,
    // row 2 starts at 20.
    for (int r = 0; r < row; ++r)
        if (!RowHidden(r))
            y += rowPx(r);
    return y;
}

int FlexGrid::fixedColPos(int col) const
{
    int x = 0;
    for (int c = 0; c < col; ++c)
        if (!ColHidden(c))
            x += colPx(c);
    return x;
}

int FlexGrid::fixedRowsHeightPx() const
{
    // The fixed rows' total height is where the first row after them would start.
    return fixedRowPos(FixedRows());
}

int FlexGrid::fixedColsWidthPx() const
{
    return fixedColPos(FixedCols());
}

// Searches the visible fixed rows from the top and returns -1 for a y above them or below the last
// one.
int FlexGrid::fixedRowAt(int y) const
{
    int top = 0;
    for (int r = 0; r < FixedRows(); ++r) {
        if (RowHidden(r))
            continue;
        const int h = rowPx(r);
        if (y >= top && y < top + h)
            return r;
        top += h;
    }
    return -1;
}

int FlexGrid::fixedColAt(int x) const
{
    int left = 0;
    for (int c = 0; c < FixedCols(); ++c) {
        if (ColHidden(c))
            continue;
        const int w = colPx(c);
        if (x >= left && x < left + w)
            return c;
        left += w;
    }
    return -1;
}

void FlexGrid::paintFixedArea(QPainter* painter, const QRect& exposed, Qt::Orientation area,
                              const QHeaderView* header) const
{
    // Beyond the last row or column the grid shows the table's own background.
    painter->fillRect(exposed, palette().color(QPalette::Base));
    // A horizontal area with a header is the top header (fixed rows across the scrollable
    // columns); a vertical one is the left header (scrollable rows beside the fixed columns).
    const bool top = header && area == Qt::Horizontal;
    const bool left = header && area == Qt::Vertical;

    // Position and size of a row or column in the painted widget.
    const auto rowGeometry = [&](int r) -> std::pair<int, int> {
        if (left)
            return {header->sectionViewportPosition(r), header->isSectionHidden(r) ? 0 : header->sectionSize(r)};
        return {fixedRowPos(r), RowHidden(r) ? 0 : rowPx(r)};
    };
    const auto colGeometry = [&](int c) -> std::pair<int, int> {
        if (top)
            return {header->sectionViewportPosition(c), header->isSectionHidden(c) ? 0 : header->sectionSize(c)};
        return {fixedColPos(c), ColHidden(c) ? 0 : colPx(c)};
    };

    std::vector<int> rows, cols;
    if (left) {
        // logicalIndexAt() gives -1 beyond the sections, so an exposed edge past the ends falls
        // back to the first scrollable row or to the last row.
        int first = header->logicalIndexAt(exposed.top());
        int last = header->logicalIndexAt(exposed.bottom());
        if (first < 0)
            first = FixedRows();
        if (last < 0)
            last = Rows() - 1;
        // The start is raised to FixedRows(), because fixed rows are drawn in the top header and
        // the corner, not in the left header.
        for (int r = std::max(first, FixedRows()); r <= last; ++r)
            if (!header->isSectionHidden(r))
                rows.push_back(r);
    } else {
        for (int r = 0; r < FixedRows(); ++r)
            if (!RowHidden(r))
                rows.push_back(r);
    }
    if (top) {
        int first = header->logicalIndexAt(exposed.left());
        int last = header->logicalIndexAt(exposed.right());
        if (first < 0)
            first = FixedCols();
        if (last < 0)
            last = Cols() - 1;
        for (int c = std::max(first, FixedCols()); c <= last; ++c)
            if (!header->isSectionHidden(c))
                cols.push_back(c);
    } else {
        for (int c = 0; c < FixedCols(); ++c)
            if (!ColHidden(c))
                cols.push_back(c);
    }

    // Every cell of a merged block reports the same top-left corner, so the block is painted once,
    // whole, however many of its cells are exposed.
    std::set<std::pair<int, int>> painted;
    for (int r : rows) {
        for (int c : cols) {
            const CellRange block = m_model->mergedRange(r, c);
            if (!painted.insert({block.row1, block.col1}).second)
                continue;
            const auto [y, firstHeight] = rowGeometry(block.row1);
            const auto [x, firstWidth] = colGeometry(block.col1);
            int height = firstHeight, width = firstWidth;
            // The block's size adds up its rows and columns, with hidden ones counting 0.
            for (int rr = block.row1 + 1; rr <= block.row2; ++rr)
                height += rowGeometry(rr).second;
            for (int cc = block.col1 + 1; cc <= block.col2; ++cc)
                width += colGeometry(cc).second;
            const QRect rect(x, y, width, height);
            // Fixed cells are painted as neither selected nor current, so they never show
            // selection or a focus frame.
            if (rect.intersects(exposed))
                paintCell(painter, rect, block.row1, block.col1, false, false);
        }
    }
}

void FlexGrid::paintEvent(QPaintEvent* event)
{
    // Spans still waiting for the queued update are brought up to date first, so the table never
    // paints with stale spans.
    if (m_spansDirty)
        updateSpans();
    QTableView::paintEvent(event);
}

// ---------------------------------------------------------------- view upkeep

void FlexGrid::syncRow(int row)
{
    if (row < 0 || row >= Rows())
        return;
    // Fixed rows are drawn by the top header; a row of no height is out of
    // the keyboard's way as a hidden one is.
    const bool hide = row < FixedRows() || RowHidden(row) || rowPx(row) == 0;
    // m_settingSizes is true only while these header and visibility changes are made.
    m_settingSizes = true;
    if (isRowHidden(row) != hide)
        QTableView::setRowHidden(row, hide);
    // The header is resized only when its size differs, so a repeat sync changes nothing.
    if (!hide && m_leftHeader->sectionSize(row) != rowPx(row))
        m_leftHeader->resizeSection(row, rowPx(row));
    m_settingSizes = false;
}

void FlexGrid::syncCol(int col)
{
    if (col < 0 || col >= Cols())
        return;
    // The same rule as syncRow: fixed, hidden or zero-width columns are hidden in the table view.
    const bool hide = col < FixedCols() || ColHidden(col) || colPx(col) == 0;
    m_settingSizes = true;
    if (isColumnHidden(col) != hide)
        setColumnHidden(col, hide);
    if (!hide && m_topHeader->sectionSize(col) != colPx(col))
        m_topHeader->resizeSection(col, colPx(col));
    m_settingSizes = false;
}

void FlexGrid::syncFixedArea()
{
    const int height = fixedRowsHeightPx();
    const int width = fixedColsWidthPx();
    // Each header's thickness equals the total size of the fixed rows or columns, and a header
    // with nothing fixed is hidden.
    m_topHeader->setFixedHeight(height);
    m_topHeader->setHidden(height <= 0);
    m_leftHeader->setFixedWidth(width);
    m_leftHeader->setHidden(width <= 0);
    // The geometries are recomputed so the viewport and corner move to the new header sizes before
    // the headers repaint.
    updateGeometries();
    m_topHeader->viewport()->update();
    m_leftHeader->viewport()->update();
    m_corner->update();
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    // This can run before the corner widget exists.
    if (!m_corner)
        return;
    const QRect port = viewport()->geometry();
    const int width = m_leftHeader->isHidden() ? 0 : m_leftHeader->width();
    const int height = m_topHeader->isHidden() ? 0 : m_topHeader->height();
    if (width > 0 && height > 0) {
        // The corner fills the gap left of and above the viewport, where the two headers meet; it
        // is raised so it sits above them.
        m_corner->setGeometry(port.left() - width, port.top() - height, width, height);
        m_corner->show();
        m_corner->raise();
    } else {
        m_corner->hide();
    }
}

void FlexGrid::updateDefaultRowHeight()
{
    // The default row is the font's line height plus 4 pixels; a 16-pixel font gives 20.
    const int px = QFontMetrics(font()).height() + 4;
    if (px == m_defaultRowPx)
        return;
    m_defaultRowPx = px;
    m_settingSizes = true;
    m_leftHeader->setDefaultSectionSize(px);
    m_settingSizes = false;
    // Every row is resynced because each row with a negative height takes the new default.
    for (int r = 0; r < Rows(); ++r)
        syncRow(r);
    syncFixedArea();
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateDefaultRowHeight();
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Highlighting and the focus frame depend on focus, so the cells repaint when focus comes
    // back.
    viewport()->update();
    // While an edit stays open (the window refused its text, perhaps with a
    // message box that took the focus away), the focus belongs to the editor.
    if (IsEditing()) {
        // The editor is focused from a queued call, after this focus event has finished, and only
        // if the grid still has the focus by then.
        QMetaObject::invokeMethod(this, [this] {
            if (m_editor && hasFocus())
                m_editor->setFocus();
        }, Qt::QueuedConnection);
    }
}

void FlexGrid::focusOutEvent(QFocusEvent* event)
{
    m_enterEndsStep = false;
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void FlexGrid::markSpansDirty()
{
    // With merging not set to free, nothing pending and no spans set, there is nothing to update.
    if (m_model->mergeMode() != MergeFree && !m_spansDirty && m_spanCount == 0)
        return;
    m_spansDirty = true;
    if (m_spanUpdatePosted)
        return;
    // Calls made before the queued update runs share that one update; if paintEvent updates the
    // spans first, the queued call finds nothing dirty.
    m_spanUpdatePosted = true;
    QMetaObject::invokeMethod(this, [this] {
        m_spanUpdatePosted = false;
        if (m_spansDirty)
            updateSpans();
    }, Qt::QueuedConnection);
}

void FlexGrid::updateSpans()
{
    m_spansDirty = false;
    // Only merges among scrollable cells become table spans; fixed cells are merged by
    // paintFixedArea.
    const QList<CellRange> blocks = m_model->scrollableMerges();
    // m_spanCount lets a model with no merges skip clearSpans() when no spans were set before.
    if (blocks.isEmpty() && m_spanCount == 0)
        return;
    clearSpans();
    for (const CellRange& block : blocks)
        setSpan(block.row1, block.col1, block.rowCount(), block.colCount());
    m_spanCount = int(blocks.size());
}

} // namespace grid
