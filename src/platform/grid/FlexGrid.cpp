// The FlexGrid's shape, cells, rows and columns, look, selection and
// scrolling; editing, keys and mouse are in FlexGridEditing.cpp, drawing and
// the upkeep of the table view in FlexGridPainting.cpp.
#include "platform/grid/FlexGrid.h"

#include "platform/grid/FlexGridDelegate.h"
#include "platform/grid/FlexGridHeader.h"
#include "platform/grid/FlexGridModel.h"

#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <set>

namespace grid {

// Sees every cursor move before it happens, so that an open edit is
// committed and LeaveCell is raised while the old cell is still current.
class FlexGridSelectionModel : public QItemSelectionModel
{
public:
    // The grid is the parent, so this model is deleted with the grid.
    FlexGridSelectionModel(QAbstractItemModel* model, FlexGrid* grid)
        : QItemSelectionModel(model, grid)
        , m_grid(grid)
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        // Only a real move asks the grid first; when aboutToMoveCursor refuses, the current index
        // and the selection stay as they were.
        if (index != currentIndex() && !m_grid->aboutToMoveCursor(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    FlexGrid* m_grid;
};


FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent)
{
    // The headers are set before setModel, so they receive the model with the view.
    m_model = new FlexGridModel(this);
    m_topHeader = new FlexGridHeader(Qt::Horizontal, this);
    m_leftHeader = new FlexGridHeader(Qt::Vertical, this);
    setHorizontalHeader(m_topHeader);
    setVerticalHeader(m_leftHeader);
    setModel(m_model);
    QItemSelectionModel* plain = selectionModel();
    // setSelectionModel does not delete the model it replaces, so the one setModel created is
    // deleted by hand after the swap.
    setSelectionModel(new FlexGridSelectionModel(m_model, this));
    delete plain;
    m_delegate = new FlexGridDelegate(this);
    setItemDelegate(m_delegate);
    m_corner = new FlexGridCorner(this);

    // Qt's own grid lines and edit triggers are off; the view never opens an editor by itself.
    setShowGrid(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    QTableView::setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    // The viewport then receives mouse moves even with no button pressed.
    viewport()->setMouseTracking(true);

    // The default row height is the font height plus 4 pixels, so a 16-pixel font gives 20.
    m_defaultRowPx = QFontMetrics(font()).height() + 4;
    m_leftHeader->setDefaultSectionSize(m_defaultRowPx);
    m_topHeader->setDefaultSectionSize(m_defaultColPx);

    connect(m_model, &FlexGridModel::cellChanged, this, &FlexGrid::CellChanged);
    // A change that starts in a fixed row or column repaints the matching header and the corner.
    // Only topLeft is tested, so a range that starts below the fixed rows repaints no header.
    // Spans are marked for recomputing after every change.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft, const QModelIndex&) {
        if (topLeft.row() < FixedRows()) {
            m_topHeader->viewport()->update();
            m_corner->update();
        }
        if (topLeft.column() < FixedCols()) {
            m_leftHeader->viewport()->update();
            m_corner->update();
        }
        markSpansDirty();
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        m_leftHeader->viewport()->update();
        markSpansDirty();
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &FlexGrid::onCurrentChanged);
    connect(m_topHeader, &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        // Only a drag by the user lands here; the grid's own resizes are fenced off.
        if (m_settingSizes || col < FixedCols() || m_topHeader->isSectionHidden(col))
            return;
        // The dragged width is stored in twips, so ColWidth reports the user's width.
        m_model->changeCol(col, false, [size](ColInfo& info) { info.widthTwips = pixelsToTwips(size); });
    });

    // A new grid starts as 1 row by 1 column, with the row fixed and no fixed column.
    m_model->resize(1, 1);
    m_model->setFixed(1, 0);
    syncRow(0);
    syncCol(0);
    syncFixedArea();
}

FlexGrid::~FlexGrid() = default;

// ---------------------------------------------------------------- shape

int FlexGrid::Rows() const
{
    return m_model->rows();
}

void FlexGrid::setRows(int rows)
{
    // A negative count is clamped to 0. An open edit is finished first when its row is about to
    // disappear.
    rows = std::max(rows, 0);
    if (rows == Rows())
        return;
    const int fixedBefore = FixedRows();
    if (rows < Rows() && IsEditing() && m_editRow >= rows)
        FinishEditing(true);
    m_model->resize(rows, Cols());
    // Shrinking can lower the model's fixed-row count; the fixed area is then resynced.
    if (FixedRows() != fixedBefore)
        syncFixedArea();
    // The cursor may have stood on a removed row.
    placeCursorIfLost();
    markSpansDirty();
}

int FlexGrid::Cols() const
{
    return m_model->cols();
}

void FlexGrid::setCols(int cols)
{
    cols = std::max(cols, 0);
    if (cols == Cols())
        return;
    const int before = Cols();
    const int fixedBefore = FixedCols();
    if (cols < before && IsEditing() && m_editCol >= cols)
        FinishEditing(true);
    m_model->resize(Rows(), cols);
    // Only newly added columns need their view sections set up.
    for (int c = before; c < cols; ++c)
        syncCol(c);
    if (FixedCols() != fixedBefore)
        syncFixedArea();
    placeCursorIfLost();
    markSpansDirty();
}

int FlexGrid::FixedRows() const
{
    return m_model->fixedRows();
}

void FlexGrid::setFixedRows(int rows)
{
    rows = std::max(rows, 0);
    // Asking for more fixed rows than there are rows grows the grid first: setFixedRows(3) on a
    // 1-row grid gives 3 rows, all fixed.
    if (rows > Rows())
        setRows(rows);
    const int before = FixedRows();
    if (rows == before)
        return;
    FinishEditing(true);
    m_model->setFixed(rows, FixedCols());
    // Resyncs every row whose fixedness may have changed, rows 0 to max(before, new) - 1; going
    // from 1 to 3, or from 3 to 1, syncs rows 0 to 2.
    for (int r = 0; r < std::max(before, rows) && r < Rows(); ++r)
        syncRow(r);
    syncFixedArea();
    placeCursorIfLost();
    markSpansDirty();
}

int FlexGrid::FixedCols() const
{
    return m_model->fixedCols();
}

void FlexGrid::setFixedCols(int cols)
{
    cols = std::max(cols, 0);
    if (cols > Cols())
        setCols(cols);
    const int before = FixedCols();
    if (cols == before)
        return;
    FinishEditing(true);
    m_model->setFixed(FixedRows(), cols);
    for (int c = 0; c < std::max(before, cols) && c < Cols(); ++c)
        syncCol(c);
    syncFixedArea();
    placeCursorIfLost();
    markSpansDirty();
}

// ---------------------------------------------------------------- cells

QString FlexGrid::TextMatrix(int row, int col) const
{
    return m_model->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    m_model->setText(row, col, text);
}

QString FlexGrid::TextDisplay(int row, int col) const
{
    return m_model->displayText(row, col);
}

QString FlexGrid::Text() const
{
    return m_model->text(Row(), Col());
}

void FlexGrid::setText(const QString& text)
{
    m_model->setText(Row(), Col(), text);
}

// Reads only the cell at row1, col1.
QVariant FlexGrid::Cell(CellProperty property, int row1, int col1, int, int) const
{
    switch (property) {
    case PropText: return TextMatrix(row1, col1);
    case PropTextDisplay: return TextDisplay(row1, col1);
    case PropAlignment: return CellAlignment(row1, col1);
    case PropBackColor: return CellBackColor(row1, col1);
    case PropForeColor: return CellForeColor(row1, col1);
    case PropFontName: return CellFontName(row1, col1);
    case PropFontSize: return CellFontSize(row1, col1);
    case PropFontBold: return CellFontBold(row1, col1);
    case PropFontItalic: {
        const CellStyle* s = m_model->style(row1, col1);
        // A style that exists decides by itself, with a value above 0 meaning on; only a cell with
        // no style at all falls back to the grid font.
        return s ? s->italic > 0 : font().italic();
    }
    case PropFontUnderline: {
        const CellStyle* s = m_model->style(row1, col1);
        return s ? s->underline > 0 : font().underline();
    }
    case PropChecked: return CellChecked(row1, col1);
    }
    return {};
}

void FlexGrid::setCell(CellProperty property, int row1, int col1, int row2, int col2, const QVariant& value)
{
    // A negative end means a single cell, and reversed corners are swapped, so (5, 2, 3, 1) covers
    // rows 3 to 5 and columns 1 to 2.
    if (row2 < 0)
        row2 = row1;
    if (col2 < 0)
        col2 = col1;
    if (row1 > row2)
        std::swap(row1, row2);
    if (col1 > col2)
        std::swap(col1, col2);
    switch (property) {
    case PropText:
    case PropTextDisplay:
        for (int r = row1; r <= row2; ++r)
            for (int c = col1; c <= col2; ++c)
                m_model->setText(r, c, value.toString());
        return;
    case PropChecked:
        for (int r = row1; r <= row2; ++r)
            for (int c = col1; c <= col2; ++c)
                m_model->setCheck(r, c, value.toInt());
        return;
    case PropAlignment: {
        // An invalid QVariant stores -1.
        const int align = value.isValid() ? value.toInt() : -1;
        m_model->changeStyle(row1, col1, row2, col2, [align](CellStyle& s) { s.alignment = qint8(align); });
        return;
    }
    case PropBackColor: {
        const QColor color = value.value<QColor>();
        m_model->changeStyle(row1, col1, row2, col2, [color](CellStyle& s) { s.back = color; });
        return;
    }
    case PropForeColor: {
        const QColor color = value.value<QColor>();
        m_model->changeStyle(row1, col1, row2, col2, [color](CellStyle& s) { s.fore = color; });
        return;
    }
    case PropFontName: {
        const QString name = value.toString();
        m_model->changeStyle(row1, col1, row2, col2, [name](CellStyle& s) { s.fontName = name; });
        return;
    }
    case PropFontSize: {
        const double size = value.toDouble();
        m_model->changeStyle(row1, col1, row2, col2, [size](CellStyle& s) { s.fontSize = size; });
        return;
    }
    case PropFontBold:
    case PropFontItalic:
    case PropFontUnderline: {
        // Stores 1 or 0, or -1 for an invalid QVariant; CellFontBold reads a negative value as
        // unset and looks at the row, then at the font.
        const qint8 on = value.isValid() ? qint8(value.toBool() ? 1 : 0) : qint8(-1);
        m_model->changeStyle(row1, col1, row2, col2, [property, on](CellStyle& s) {
            if (property == PropFontBold)
                s.bold = on;
            else if (property == PropFontItalic)
                s.italic = on;
            else
                s.underline = on;
        });
        return;
    }
    }
}

int FlexGrid::CellChecked(int row, int col) const
{
    return m_model->check(row, col);
}

void FlexGrid::setCellChecked(int row, int col, int state)
{
    m_model->setCheck(row, col, state);
}

QColor FlexGrid::CellBackColor(int row, int col) const
{
    if (!m_model->isValid(row, col))
        return {};
    const CellStyle* s = m_model->style(row, col);
    // The cell's own colour when valid, otherwise the row's colour, which may itself be invalid.
    return s && s->back.isValid() ? s->back : m_model->rowInfo(row).back;
}

void FlexGrid::setCellBackColor(int row, int col, const QColor& color)
{
    setCell(PropBackColor, row, col, row, col, color);
}

QColor FlexGrid::CellForeColor(int row, int col) const
{
    if (!m_model->isValid(row, col))
        return {};
    const CellStyle* s = m_model->style(row, col);
    return s && s->fore.isValid() ? s->fore : m_model->rowInfo(row).fore;
}

void FlexGrid::setCellForeColor(int row, int col, const QColor& color)
{
    setCell(PropForeColor, row, col, row, col, color);
}

bool FlexGrid::CellFontBold(int row, int col) const
{
    if (!m_model->isValid(row, col))
        return false;
    const CellStyle* s = m_model->style(row, col);
    if (s && s->bold >= 0)
        return s->bold != 0;
    const int rowBold = m_model->rowInfo(row).bold;
    return rowBold >= 0 ? rowBold != 0 : font().bold();
}

void FlexGrid::setCellFontBold(int row, int col, bool bold)
{
    setCell(PropFontBold, row, col, row, col, bold);
}

QString FlexGrid::CellFontName(int row, int col) const
{
    const CellStyle* s = m_model->style(row, col);
    // An empty font name means the grid's font.
    return s && !s->fontName.isEmpty() ? s->fontName : FontName();
}

void FlexGrid::setCellFontName(int row, int col, const QString& name)
{
    setCell(PropFontName, row, col, row, col, name);
}

double FlexGrid::CellFontSize(int row, int col) const
{
    const CellStyle* s = m_model->style(row, col);
    return s && s->fontSize > 0 ? s->fontSize : FontSize();
}

void FlexGrid::setCellFontSize(int row, int col, double points)
{
    setCell(PropFontSize, row, col, row, col, points);
}

int FlexGrid::CellAlignment(int row, int col) const
{
    return m_model->alignment(row, col);
}

void FlexGrid::setCellAlignment(int row, int col, int alignment)
{
    setCell(PropAlignment, row, col, row, col, alignment);
}

// ---------------------------------------------------------------- columns

QString FlexGrid::ColKey(int col) const
{
    return col >= 0 && col < Cols() ? m_model->colInfo(col).key : QString();
}

void FlexGrid::setColKey(int col, const QString& key)
{
    m_model->changeCol(col, false, [&key](ColInfo& info) { info.key = key; });
}

int FlexGrid::ColIndex(const QString& key) const
{
    // The first case-insensitive match on the key; -1 when there is none.
    for (int c = 0; c < Cols(); ++c)
        if (m_model->colInfo(c).key.compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        return 0;
    const int twips = m_model->colInfo(col).widthTwips;
    // A widthTwips of -1 means the default; it is reported as the default pixel width converted to
    // twips.
    return twips >= 0 ? twips : pixelsToTwips(m_defaultColPx);
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    // Any negative width is stored as -1, the default marker.
    m_model->changeCol(col, false, [twips](ColInfo& info) { info.widthTwips = twips < 0 ? -1 : twips; });
    syncCol(col);
    // A fixed column's width changes the size of the fixed area.
    if (col < FixedCols())
        syncFixedArea();
}

bool FlexGrid::ColHidden(int col) const
{
    return col >= 0 && col < Cols() && m_model->colInfo(col).hidden;
}

void FlexGrid::setColHidden(int col, bool hidden)
{
    // An unchanged value returns early, with no resync or repaint.
    if (col < 0 || col >= Cols() || ColHidden(col) == hidden)
        return;
    m_model->changeCol(col, true, [hidden](ColInfo& info) { info.hidden = hidden; });
    syncCol(col);
    if (col < FixedCols())
        syncFixedArea();
    m_topHeader->viewport()->update();
    markSpansDirty();
}

int FlexGrid::ColAlignment(int col) const
{
    // An out-of-range column gives AlignGeneral; FixedAlignment gives -1 instead.
    return col >= 0 && col < Cols() ? m_model->colInfo(col).alignment : int(AlignGeneral);
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    m_model->changeCol(col, true, [alignment](ColInfo& info) { info.alignment = alignment; });
}

int FlexGrid::FixedAlignment(int col) const
{
    return col >= 0 && col < Cols() ? m_model->colInfo(col).fixedAlignment : -1;
}

void FlexGrid::setFixedAlignment(int col, int alignment)
{
    m_model->changeCol(col, true, [alignment](ColInfo& info) { info.fixedAlignment = alignment; });
}

QString FlexGrid::ColComboList(int col) const
{
    return col >= 0 && col < Cols() ? m_model->colInfo(col).comboList : QString();
}

void FlexGrid::setColComboList(int col, const QString& list)
{
    m_model->changeCol(col, false, [&list](ColInfo& info) { info.comboList = list; });
}

QString FlexGrid::ColEditMask(int col) const
{
    return col >= 0 && col < Cols() ? m_model->colInfo(col).editMask : QString();
}

void FlexGrid::setColEditMask(int col, const QString& mask)
{
    m_model->changeCol(col, false, [&mask](ColInfo& info) { info.editMask = mask; });
}

QString FlexGrid::ColFormat(int col) const
{
    return col >= 0 && col < Cols() ? m_model->colInfo(col).format : QString();
}

void FlexGrid::setColFormat(int col, const QString& format)
{
    m_model->changeCol(col, true, [&format](ColInfo& info) { info.format = format; });
}

bool FlexGrid::ColCheckBox(int col) const
{
    return col >= 0 && col < Cols() && m_model->colInfo(col).checkBox;
}

void FlexGrid::setColCheckBox(int col, bool on)
{
    m_model->changeCol(col, true, [on](ColInfo& info) { info.checkBox = on; });
}

QVariant FlexGrid::ColData(int col) const
{
    return col >= 0 && col < Cols() ? m_model->colInfo(col).data : QVariant();
}

void FlexGrid::setColData(int col, const QVariant& data)
{
    m_model->changeCol(col, false, [&data](ColInfo& info) { info.data = data; });
}

bool FlexGrid::MergeCol(int col) const
{
    return col >= 0 && col < Cols() && m_model->colInfo(col).merge;
}

void FlexGrid::setMergeCol(int col, bool merge)
{
    m_model->changeCol(col, true, [merge](ColInfo& info) { info.merge = merge; });
}

// ---------------------------------------------------------------- rows

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        return 0;
    const int twips = m_model->rowInfo(row).heightTwips;
    return twips >= 0 ? twips : pixelsToTwips(m_defaultRowPx);
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        return;
    // Any negative height is stored as -1, and RowHeight then reports the default row height in
    // twips.
    m_model->changeRow(row, false, [twips](RowInfo& info) { info.heightTwips = twips < 0 ? -1 : twips; });
    syncRow(row);
    if (row < FixedRows())
        syncFixedArea();
}

bool FlexGrid::RowHidden(int row) const
{
    return row >= 0 && row < Rows() && m_model->rowInfo(row).hidden;
}

void FlexGrid::setRowHidden(int row, bool hidden)
{
    if (row < 0 || row >= Rows() || RowHidden(row) == hidden)
        return;
    m_model->changeRow(row, true, [hidden](RowInfo& info) { info.hidden = hidden; });
    syncRow(row);
    if (row < FixedRows())
        syncFixedArea();
    m_leftHeader->viewport()->update();
    markSpansDirty();
}

QColor FlexGrid::RowBackColor(int row) const
{
    return row >= 0 && row < Rows() ? m_model->rowInfo(row).back : QColor();
}

void FlexGrid::setRowBackColor(int row, const QColor& color)
{
    m_model->changeRow(row, true, [&color](RowInfo& info) { info.back = color; });
}

QColor FlexGrid::RowForeColor(int row) const
{
    return row >= 0 && row < Rows() ? m_model->rowInfo(row).fore : QColor();
}

void FlexGrid::setRowForeColor(int row, const QColor& color)
{
    m_model->changeRow(row, true, [&color](RowInfo& info) { info.fore = color; });
}

bool FlexGrid::RowFontBold(int row) const
{
    // Only a value above 0 counts, so an unset row reads as not bold.
    return row >= 0 && row < Rows() && m_model->rowInfo(row).bold > 0;
}

void FlexGrid::setRowFontBold(int row, bool bold)
{
    m_model->changeRow(row, true, [bold](RowInfo& info) { info.bold = bold ? 1 : 0; });
}

QVariant FlexGrid::RowData(int row) const
{
    return row >= 0 && row < Rows() ? m_model->rowInfo(row).data : QVariant();
}

void FlexGrid::setRowData(int row, const QVariant& data)
{
    m_model->changeRow(row, false, [&data](RowInfo& info) { info.data = data; });
}

bool FlexGrid::MergeRow(int row) const
{
    return row >= 0 && row < Rows() && m_model->rowInfo(row).merge;
}

void FlexGrid::setMergeRow(int row, bool merge)
{
    m_model->changeRow(row, true, [merge](RowInfo& info) { info.merge = merge; });
}

// ---------------------------------------------------------------- rows as a list

void FlexGrid::AddItem(const QString& tabbedText, int row)
{
    // A row out of range appends. A row inside the fixed rows moves to the first scrollable row,
    // so AddItem never inserts into the header.
    if (row < 0 || row > Rows())
        row = Rows();
    row = std::max(row, FixedRows());
    // Each tab separates cells: "a\tb" gives two cell texts for the new row.
    m_model->insertRowAt(row, tabbedText.split(u'\t'));
    placeCursorIfLost();
    markSpansDirty();
}

void FlexGrid::RemoveItem(int row)
{
    // Fixed rows and rows out of range are ignored.
    if (row < FixedRows() || row >= Rows())
        return;
    if (IsEditing() && m_editRow == row)
        FinishEditing(true);
    m_model->removeRowAt(row);
    placeCursorIfLost();
    markSpansDirty();
}

void FlexGrid::Clear(ClearWhere where, ClearWhat what)
{
    const int rows = Rows(), cols = Cols(), fr = FixedRows(), fc = FixedCols();
    switch (where) {
    case ClearEverywhere:
        m_model->clearRange(0, 0, rows - 1, cols - 1, what);
        break;
    case ClearScrollable:
        m_model->clearRange(fr, fc, rows - 1, cols - 1, what);
        break;
    case ClearFixed:
        // The top band is cleared across all columns and the left band only below it, so the
        // corner is cleared once.
        m_model->clearRange(0, 0, fr - 1, cols - 1, what);
        m_model->clearRange(fr, 0, rows - 1, fc - 1, what);
        break;
    case ClearSelection: {
        const QItemSelection selection = selectionModel()->selection();
        // Each selection rectangle is cleared in turn.
        for (const QItemSelectionRange& range : selection)
            m_model->clearRange(range.top(), range.left(), range.bottom(), range.right(), what);
        break;
    }
    }
}

int FlexGrid::FindRow(const QString& text, int col, int startRow, bool caseSensitive, bool fullMatch) const
{
    // A negative start searches from the first scrollable row.
    return m_model->findRow(text, col, startRow < 0 ? FixedRows() : startRow, caseSensitive, fullMatch);
}

void FlexGrid::Sort(SortOrder order, int col)
{
    Sort(QList<SortKey>{{col, order}});
}

void FlexGrid::Sort(SortOrder order, int fromCol, int toCol)
{
    if (fromCol > toCol)
        std::swap(fromCol, toCol);
    QList<SortKey> keys;
    // One key per column, from fromCol to toCol, all with the same order.
    for (int c = fromCol; c <= toCol; ++c)
        keys.append({c, order});
    Sort(keys);
}

void FlexGrid::Sort(const QList<SortKey>& keys)
{
    // Ends any open edit before rows move; when FinishEditing(false) reports failure, the edit is
    // ended with true instead.
    if (!FinishEditing(false))
        FinishEditing(true);
    // The fixed rows stay in place, and only rows from FixedRows() on are reordered.
    m_model->sortRows(keys, FixedRows());
    // The headers follow the moved rows on their own; make sure of heights
    // and hidden rows all the same.
    for (int r = FixedRows(); r < Rows(); ++r)
        syncRow(r);
    markSpansDirty();
}

void FlexGrid::setSort(SortOrder order)
{
    const int col = Col();
    if (col < 0)
        return;
    // Sorts the columns from Col to ColSel, in either direction.
    Sort(order, col, ColSel() >= 0 ? ColSel() : col);
}

// ---------------------------------------------------------------- look

QString FlexGrid::FontName() const
{
    return font().family();
}

void FlexGrid::setFontName(const QString& name)
{
    QFont f = font();
    f.setFamily(name);
    setFont(f);
}

double FlexGrid::FontSize() const
{
    return font().pointSizeF();
}

void FlexGrid::setFontSize(double points)
{
    // A size of zero or less is ignored.
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

QColor FlexGrid::BackColor() const
{
    // An invalid stored colour means the palette default, so setting QColor() brings the default
    // back.
    return m_backColor.isValid() ? m_backColor : palette().color(QPalette::Base);
}

void FlexGrid::setBackColor(const QColor& color)
{
    m_backColor = color;
    viewport()->update();
}

QColor FlexGrid::ForeColor() const
{
    return m_foreColor.isValid() ? m_foreColor : palette().color(QPalette::Text);
}

void FlexGrid::setForeColor(const QColor& color)
{
    m_foreColor = color;
    viewport()->update();
}

QColor FlexGrid::BackColorFixed() const
{
    return m_backColorFixed.isValid() ? m_backColorFixed : palette().color(QPalette::Button);
}

// The fixed colours repaint the whole widget, headers and corner included, not only the viewport.
void FlexGrid::setBackColorFixed(const QColor& color)
{
    m_backColorFixed = color;
    update();
}

QColor FlexGrid::ForeColorFixed() const
{
    return m_foreColorFixed.isValid() ? m_foreColorFixed : palette().color(QPalette::ButtonText);
}

void FlexGrid::setForeColorFixed(const QColor& color)
{
    m_foreColorFixed = color;
    update();
}

QColor FlexGrid::BackColorSel() const
{
    return m_backColorSel.isValid() ? m_backColorSel : palette().color(QPalette::Highlight);
}

void FlexGrid::setBackColorSel(const QColor& color)
{
    m_backColorSel = color;
    viewport()->update();
}

QColor FlexGrid::ForeColorSel() const
{
    return m_foreColorSel.isValid() ? m_foreColorSel : palette().color(QPalette::HighlightedText);
}

void FlexGrid::setForeColorSel(const QColor& color)
{
    m_foreColorSel = color;
    viewport()->update();
}

QColor FlexGrid::GridColor() const
{
    return m_gridColor.isValid() ? m_gridColor : QColor(0xC0, 0xC0, 0xC0);
}

void FlexGrid::setGridColor(const QColor& color)
{
    m_gridColor = color;
    viewport()->update();
}

QColor FlexGrid::GridColorFixed() const
{
    return m_gridColorFixed.isValid() ? m_gridColorFixed : palette().color(QPalette::Dark);
}

void FlexGrid::setGridColorFixed(const QColor& color)
{
    m_gridColorFixed = color;
    update();
}

bool FlexGrid::FocusRect() const
{
    return m_focusRect;
}

void FlexGrid::setFocusRect(bool on)
{
    m_focusRect = on;
    viewport()->update();
}

int FlexGrid::HighLight() const
{
    return m_highlight;
}

void FlexGrid::setHighLight(int mode)
{
    m_highlight = mode;
    viewport()->update();
}

int FlexGrid::MergeCells() const
{
    return m_model->mergeMode();
}

void FlexGrid::setMergeCells(int mode)
{
    m_model->setMergeMode(mode);
    m_spansDirty = true;
    markSpansDirty();
    update();
}

CellRange FlexGrid::MergedRange(int row, int col) const
{
    return m_model->mergedRange(row, col);
}

bool FlexGrid::AllowUserResizing() const
{
    return m_allowResizing;
}

void FlexGrid::setAllowUserResizing(bool on)
{
    m_allowResizing = on;
    // Changes only the column header's resize mode.
    m_topHeader->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

bool FlexGrid::Redraw() const
{
    return m_redraw;
}

void FlexGrid::setRedraw(bool on)
{
    if (m_redraw == on)
        return;
    m_redraw = on;
    // While updates are off, painting is suspended; turning them back on repaints once.
    setUpdatesEnabled(on);
    if (on)
        update();
}

int FlexGrid::ClientWidth() const
{
    // The left header is counted when shown, and the sum is converted to twips.
    const int header = m_leftHeader->isHidden() ? 0 : m_leftHeader->width();
    return pixelsToTwips(viewport()->width() + header);
}

int FlexGrid::ClientHeight() const
{
    const int header = m_topHeader->isHidden() ? 0 : m_topHeader->height();
    return pixelsToTwips(viewport()->height() + header);
}

// ---------------------------------------------------------------- cursor and selection

int FlexGrid::Row() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= Rows())
        return;
    // With no current cell, the first scrollable column is used, capped at the last column.
    const int col = Col() >= 0 ? Col() : std::min(FixedCols(), Cols() - 1);
    moveCursorTo(row, col);
}

int FlexGrid::Col() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.column() : -1;
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= Cols())
        return;
    const int row = Row() >= 0 ? Row() : std::min(FixedRows(), Rows() - 1);
    moveCursorTo(row, col);
}

int FlexGrid::RowSel() const
{
    const int row = Row();
    if (row < 0 || !IsSelected(row))
        return row;
    // Walks the contiguous selected rows around the cursor and returns the end away from it: with
    // rows 3 to 6 selected, a cursor at 3 gives 6, and a cursor at 5 gives 3.
    int top = row, bottom = row;
    while (top - 1 >= FixedRows() && IsSelected(top - 1))
        --top;
    while (bottom + 1 < Rows() && IsSelected(bottom + 1))
        ++bottom;
    return row == top ? bottom : top;
}

int FlexGrid::ColSel() const
{
    // A stored m_colSel counts only while it is in range; otherwise the current column.
    return m_colSel >= 0 && m_colSel < Cols() ? m_colSel : Col();
}

void FlexGrid::setColSel(int col)
{
    if (col >= 0 && col < Cols())
        m_colSel = col;
}

void FlexGrid::Select(int row, int col, int rowSel, int colSel)
{
    if (!m_model->isValid(row, col))
        return;
    if (rowSel < 0)
        rowSel = row;
    if (colSel < 0)
        colSel = col;
    // Ends given as negative mean the cursor cell, and ends past the grid are capped at the last
    // row or column.
    rowSel = std::min(rowSel, Rows() - 1);
    colSel = std::min(colSel, Cols() - 1);
    const QModelIndex target = m_model->index(row, col);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    // The selection model may refuse the move; nothing is selected then.
    if (currentIndex() != target)
        return;
    const int top = std::min(row, rowSel), bottom = std::max(row, rowSel);
    // In row selection the rectangle spans every column.
    const int left = rowSelection() ? 0 : std::min(col, colSel);
    const int right = rowSelection() ? Cols() - 1 : std::max(col, colSel);
    selectionModel()->select(QItemSelection(m_model->index(top, left), m_model->index(bottom, right)),
                             QItemSelectionModel::ClearAndSelect);
    m_colSel = colSel;
}

int FlexGrid::SelectionMode() const
{
    return m_selectionMode;
}

void FlexGrid::setSelectionMode(grid::SelectionMode mode)
{
    m_selectionMode = mode;
    // SelectFree selects contiguous cells, SelectByRow contiguous rows, and SelectListBox rows
    // picked with Ctrl and Shift.
    switch (mode) {
    case SelectFree:
        setSelectionBehavior(SelectItems);
        QTableView::setSelectionMode(ContiguousSelection);
        break;
    case SelectByRow:
        setSelectionBehavior(SelectRows);
        QTableView::setSelectionMode(ContiguousSelection);
        break;
    case SelectListBox:
        setSelectionBehavior(SelectRows);
        QTableView::setSelectionMode(ExtendedSelection);
        break;
    }
    selectionModel()->clearSelection();
    const QModelIndex current = currentIndex();
    // The selection is cleared, and the current cell is reselected except in list-box mode, which
    // starts empty.
    if (current.isValid() && mode != SelectListBox)
        selectionModel()->select(current, QItemSelectionModel::Select
                                              | (rowSelection() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

bool FlexGrid::IsSelected(int row) const
{
    // Fixed rows never count as selected.
    if (row < FixedRows() || row >= Rows())
        return false;
    return selectionModel()->rowIntersectsSelection(row, QModelIndex());
}

void FlexGrid::setIsSelected(int row, bool selected)
{
    if (row < FixedRows() || row >= Rows() || Cols() == 0)
        return;
    // Selects the whole row, fixed columns included.
    selectionModel()->select(QItemSelection(m_model->index(row, 0), m_model->index(row, Cols() - 1)),
                             selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

QList<int> FlexGrid::SelectedRowList() const
{
    // A range selects whole rectangles; its rows count when it reaches a
    // scrollable column (fixed cells are never selected).
    std::set<int> rows;
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        if (range.right() < FixedCols())
            continue;
        for (int r = std::max(range.top(), FixedRows()); r <= range.bottom(); ++r)
            rows.insert(r);
    }
    // std::set sorts and removes duplicates, so the ranges 2 to 4 and 3 to 5 give 2, 3, 4, 5.
    return QList<int>(rows.begin(), rows.end());
}

int FlexGrid::SelectedRows() const
{
    // Rebuilds the whole list on each call, as SelectedRow does.
    return int(SelectedRowList().size());
}

int FlexGrid::SelectedRow(int index) const
{
    const QList<int> rows = SelectedRowList();
    return index >= 0 && index < rows.size() ? rows[index] : -1;
}

int FlexGrid::MouseRow() const
{
    return m_mouseRow;
}

int FlexGrid::MouseCol() const
{
    return m_mouseCol;
}

// ---------------------------------------------------------------- scrolling

int FlexGrid::TopRow() const
{
    // rowAt gives -1 when no row lies under the top edge; then the first scrollable row, or -1
    // when there is none.
    const int row = rowAt(0);
    if (row >= 0)
        return row;
    return Rows() > FixedRows() ? FixedRows() : -1;
}

void FlexGrid::setTopRow(int row)
{
    if (row < FixedRows() || row >= Rows())
        return;
    // The value set is the number of rows above the target that are not hidden: with rows 0 to 4
    // and row 2 hidden, setTopRow(4) sets 3.
    int visibleBefore = 0;
    for (int r = 0; r < row; ++r)
        if (!isRowHidden(r))
            ++visibleBefore;
    verticalScrollBar()->setValue(visibleBefore);
}

int FlexGrid::BottomRow() const
{
    // When the last row ends above the bottom edge, the last scrollable row that is not hidden.
    const int row = rowAt(viewport()->height() - 1);
    if (row >= 0)
        return row;
    for (int r = Rows() - 1; r >= FixedRows(); --r)
        if (!isRowHidden(r))
            return r;
    return -1;
}

int FlexGrid::LeftCol() const
{
    const int col = columnAt(0);
    if (col >= 0)
        return col;
    return Cols() > FixedCols() ? FixedCols() : -1;
}

void FlexGrid::setLeftCol(int col)
{
    if (col < FixedCols() || col >= Cols())
        return;
    int visibleBefore = 0;
    for (int c = 0; c < col; ++c)
        if (!isColumnHidden(c))
            ++visibleBefore;
    // Counts columns that are not hidden, the same way setTopRow counts rows.
    horizontalScrollBar()->setValue(visibleBefore);
}

void FlexGrid::ShowCell(int row, int col)
{
    // EnsureVisible scrolls only as far as needed.
    if (m_model->isValid(row, col))
        scrollTo(m_model->index(row, col), EnsureVisible);
}

} // namespace grid
