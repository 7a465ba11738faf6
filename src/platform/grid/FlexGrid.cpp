#include "platform/grid/FlexGrid.h"

#include "platform/grid/CellFormat.h"
#include "platform/grid/FlexGridDelegate.h"
#include "platform/grid/FlexGridHeader.h"
#include "platform/grid/FlexGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <set>

using namespace Qt::StringLiterals;

namespace grid {

// Sees every cursor move before it happens, so that an open edit is
// committed and LeaveCell is raised while the old cell is still current.
class FlexGridSelectionModel : public QItemSelectionModel
{
public:
    FlexGridSelectionModel(QAbstractItemModel* model, FlexGrid* grid)
        : QItemSelectionModel(model, grid)
        , m_grid(grid)
    {
    }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override
    {
        if (index != currentIndex() && !m_grid->aboutToMoveCursor(index))
            return;
        QItemSelectionModel::setCurrentIndex(index, command);
    }

private:
    FlexGrid* m_grid;
};

namespace {

Qt::Key keyForChar(int ch)
{
    if (ch >= 'a' && ch <= 'z')
        return Qt::Key(ch - 'a' + Qt::Key_A);
    if (ch >= 0x20 && ch < 0x7F)
        return Qt::Key(ch);
    return Qt::Key_unknown;
}

} // namespace

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent)
{
    m_model = new FlexGridModel(this);
    m_topHeader = new FlexGridHeader(Qt::Horizontal, this);
    m_leftHeader = new FlexGridHeader(Qt::Vertical, this);
    setHorizontalHeader(m_topHeader);
    setVerticalHeader(m_leftHeader);
    setModel(m_model);
    QItemSelectionModel* plain = selectionModel();
    setSelectionModel(new FlexGridSelectionModel(m_model, this));
    delete plain;
    m_delegate = new FlexGridDelegate(this);
    setItemDelegate(m_delegate);
    m_corner = new FlexGridCorner(this);

    setShowGrid(false);
    setCornerButtonEnabled(false);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setEditTriggers(NoEditTriggers);
    QTableView::setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    viewport()->setMouseTracking(true);

    m_defaultRowPx = QFontMetrics(font()).height() + 4;
    m_leftHeader->setDefaultSectionSize(m_defaultRowPx);
    m_topHeader->setDefaultSectionSize(m_defaultColPx);

    connect(m_model, &FlexGridModel::cellChanged, this, &FlexGrid::CellChanged);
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
        m_model->changeCol(col, false, [size](ColInfo& info) { info.widthTwips = pixelsToTwips(size); });
    });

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
    rows = std::max(rows, 0);
    if (rows == Rows())
        return;
    const int fixedBefore = FixedRows();
    if (rows < Rows() && IsEditing() && m_editRow >= rows)
        FinishEditing(true);
    m_model->resize(rows, Cols());
    if (FixedRows() != fixedBefore)
        syncFixedArea();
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
    if (rows > Rows())
        setRows(rows);
    const int before = FixedRows();
    if (rows == before)
        return;
    FinishEditing(true);
    m_model->setFixed(rows, FixedCols());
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
    return twips >= 0 ? twips : pixelsToTwips(m_defaultColPx);
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        return;
    m_model->changeCol(col, false, [twips](ColInfo& info) { info.widthTwips = twips < 0 ? -1 : twips; });
    syncCol(col);
    if (col < FixedCols())
        syncFixedArea();
}

bool FlexGrid::ColHidden(int col) const
{
    return col >= 0 && col < Cols() && m_model->colInfo(col).hidden;
}

void FlexGrid::setColHidden(int col, bool hidden)
{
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
    if (row < 0 || row > Rows())
        row = Rows();
    row = std::max(row, FixedRows());
    m_model->insertRowAt(row, tabbedText.split(u'\t'));
    placeCursorIfLost();
    markSpansDirty();
}

void FlexGrid::RemoveItem(int row)
{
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
        m_model->clearRange(0, 0, fr - 1, cols - 1, what);
        m_model->clearRange(fr, 0, rows - 1, fc - 1, what);
        break;
    case ClearSelection: {
        const QItemSelection selection = selectionModel()->selection();
        for (const QItemSelectionRange& range : selection)
            m_model->clearRange(range.top(), range.left(), range.bottom(), range.right(), what);
        break;
    }
    }
}

int FlexGrid::FindRow(const QString& text, int col, int startRow, bool caseSensitive, bool fullMatch) const
{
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
    for (int c = fromCol; c <= toCol; ++c)
        keys.append({c, order});
    Sort(keys);
}

void FlexGrid::Sort(const QList<SortKey>& keys)
{
    if (!FinishEditing(false))
        FinishEditing(true);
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
    if (points <= 0)
        return;
    QFont f = font();
    f.setPointSizeF(points);
    setFont(f);
}

QColor FlexGrid::BackColor() const
{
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
    setUpdatesEnabled(on);
    if (on)
        update();
}

int FlexGrid::ClientWidth() const
{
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
    int top = row, bottom = row;
    while (top - 1 >= FixedRows() && IsSelected(top - 1))
        --top;
    while (bottom + 1 < Rows() && IsSelected(bottom + 1))
        ++bottom;
    return row == top ? bottom : top;
}

int FlexGrid::ColSel() const
{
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
    rowSel = std::min(rowSel, Rows() - 1);
    colSel = std::min(colSel, Cols() - 1);
    const QModelIndex target = m_model->index(row, col);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    if (currentIndex() != target)
        return;
    const int top = std::min(row, rowSel), bottom = std::max(row, rowSel);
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
    if (current.isValid() && mode != SelectListBox)
        selectionModel()->select(current, QItemSelectionModel::Select
                                              | (rowSelection() ? QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate));
}

bool FlexGrid::IsSelected(int row) const
{
    if (row < FixedRows() || row >= Rows())
        return false;
    return selectionModel()->rowIntersectsSelection(row, QModelIndex());
}

void FlexGrid::setIsSelected(int row, bool selected)
{
    if (row < FixedRows() || row >= Rows() || Cols() == 0)
        return;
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
    return QList<int>(rows.begin(), rows.end());
}

int FlexGrid::SelectedRows() const
{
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
    const int row = rowAt(0);
    if (row >= 0)
        return row;
    return Rows() > FixedRows() ? FixedRows() : -1;
}

void FlexGrid::setTopRow(int row)
{
    if (row < FixedRows() || row >= Rows())
        return;
    int visibleBefore = 0;
    for (int r = 0; r < row; ++r)
        if (!isRowHidden(r))
            ++visibleBefore;
    verticalScrollBar()->setValue(visibleBefore);
}

int FlexGrid::BottomRow() const
{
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
    horizontalScrollBar()->setValue(visibleBefore);
}

void FlexGrid::ShowCell(int row, int col)
{
    if (m_model->isValid(row, col))
        scrollTo(m_model->index(row, col), EnsureVisible);
}

// ---------------------------------------------------------------- editing

int FlexGrid::Editable() const
{
    return m_editable;
}

void FlexGrid::setEditable(EditableMode mode)
{
    m_editable = mode;
    switch (mode) {
    case EditNone: setEditTriggers(NoEditTriggers); break;
    case EditKbd: setEditTriggers(AnyKeyPressed | EditKeyPressed); break;
    case EditKbdMouse: setEditTriggers(AnyKeyPressed | EditKeyPressed | DoubleClicked); break;
    }
}

QString FlexGrid::ComboList() const
{
    return m_comboList;
}

void FlexGrid::setComboList(const QString& list)
{
    m_comboList = list;
}

int FlexGrid::ComboIndex() const
{
    if (auto* combo = qobject_cast<QComboBox*>(m_editor.data()))
        return combo->currentIndex();
    return m_comboIndex;
}

int FlexGrid::ComboCount() const
{
    return int(parseComboList(effectiveComboList(Col())).items.size());
}

QString FlexGrid::ComboItem(int index) const
{
    const grid::ComboList list = parseComboList(effectiveComboList(Col()));
    return index >= 0 && index < list.items.size() ? list.items[index].text : QString();
}

QString FlexGrid::ComboData(int index) const
{
    const grid::ComboList list = parseComboList(effectiveComboList(Col()));
    return index >= 0 && index < list.items.size() ? list.items[index].data : QString();
}

int FlexGrid::EditMaxLength() const
{
    return m_editMaxLength;
}

void FlexGrid::setEditMaxLength(int length)
{
    m_editMaxLength = std::max(length, 0);
}

bool FlexGrid::IsEditing() const
{
    return !m_editor.isNull();
}

QString FlexGrid::EditText() const
{
    return m_editor ? editorText(m_editor) : QString();
}

void FlexGrid::setEditText(const QString& text)
{
    if (auto* combo = qobject_cast<QComboBox*>(m_editor.data())) {
        if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text, Qt::MatchExactly));
    } else if (auto* line = qobject_cast<QLineEdit*>(m_editor.data())) {
        line->setText(text);
    }
}

namespace {

QLineEdit* lineOf(QWidget* editor)
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line;
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->lineEdit();
    return nullptr;
}

} // namespace

int FlexGrid::EditSelStart() const
{
    QLineEdit* line = lineOf(m_editor);
    if (!line)
        return 0;
    return line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
}

void FlexGrid::setEditSelStart(int position)
{
    if (QLineEdit* line = lineOf(m_editor))
        line->setCursorPosition(position);
}

int FlexGrid::EditSelLength() const
{
    QLineEdit* line = lineOf(m_editor);
    return line ? int(line->selectedText().size()) : 0;
}

void FlexGrid::setEditSelLength(int length)
{
    if (QLineEdit* line = lineOf(m_editor))
        line->setSelection(EditSelStart(), length);
}

bool FlexGrid::EditCell()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    if (IsEditing() && !FinishEditing(false))
        return false;
    return edit(current, AllEditTriggers, nullptr);
}

bool FlexGrid::FinishEditing(bool cancel)
{
    if (!IsEditing())
        return true;
    QWidget* editor = m_editor;
    if (cancel) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    }
    commitData(editor);
    if (m_keepEditor) {
        m_keepEditor = false;
        if (m_editor)
            m_editor->setFocus();
        return false;
    }
    if (m_editor)
        closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    return true;
}

bool FlexGrid::finishEditForMove()
{
    if (!IsEditing())
        return true;
    // The window has just refused this very text, in this same user action;
    // leave its editor open without asking again.
    if (m_failedEditor && m_failedEditor == m_editor && EditText() == m_failedText)
        return false;
    return FinishEditing(false);
}

QString FlexGrid::effectiveComboList(int col) const
{
    if (!m_comboList.isEmpty())
        return m_comboList;
    return col >= 0 && col < Cols() ? m_model->colInfo(col).comboList : QString();
}

bool FlexGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (!index.isValid())
        return false;
    if (trigger == NoEditTriggers || trigger == CurrentChanged)
        return QTableView::edit(index, trigger, event);
    const bool forced = trigger == AllEditTriggers;
    if (!forced && !(editTriggers() & trigger))
        return QTableView::edit(index, trigger, event);
    const int row = index.row(), col = index.column();
    if (m_model->isFixed(row, col) || state() == EditingState)
        return false;
    const bool keyTrigger = trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress;
    if (keyTrigger) {
        // Only a printable key starts an edit; Escape, Backspace and the
        // like are left to the window.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.isEmpty() || !text.at(0).isPrint())
            return false;
    }
    if (m_model->check(row, col) != NoCheckbox) {
        // A tick box has no editor; the space bar toggles it.
        if (keyTrigger && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
            toggleCheck(row, col);
            return true;
        }
        return false;
    }
    return openEditor(index, trigger, event);
}

bool FlexGrid::openEditor(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    const int row = index.row(), col = index.column();
    bool cancel = false;
    emit BeforeEdit(row, col, cancel);
    if (cancel || !m_model->isValid(row, col))
        return false;
    cancel = false;
    emit StartEdit(row, col, cancel);
    if (cancel || !m_model->isValid(row, col))
        return false;
    m_editRow = row;
    m_editCol = col;
    m_committed = false;
    m_keepEditor = false;
    m_comboIndex = -1;
    const QPersistentModelIndex target(index);
    if (!QTableView::edit(target, trigger == AllEditTriggers ? AllEditTriggers : trigger, event)) {
        m_editRow = m_editCol = -1;
        return false;
    }
    return true;
}

QWidget* FlexGrid::createCellEditor(QWidget* parent, const QModelIndex& index)
{
    const int row = index.row(), col = index.column();
    const QString list = effectiveComboList(col);
    QWidget* editor = nullptr;
    if (!list.isEmpty()) {
        const grid::ComboList items = parseComboList(list);
        auto* combo = new QComboBox(parent);
        combo->setEditable(items.editable);
        combo->setFrame(false);
        for (const grid::ComboItem& item : items.items)
            combo->addItem(item.text, item.data);
        // Picking an entry from the list ends the edit, as in a drop-down cell.
        connect(combo, &QComboBox::activated, this, [this, combo](int) {
            if (m_editor != combo)
                return;
            emit m_delegate->commitData(combo);
            if (m_editor == combo)
                emit m_delegate->closeEditor(combo, QAbstractItemDelegate::SubmitModelCache);
        });
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
            if (m_editor == combo)
                emit ChangeEdit();
        });
        if (QLineEdit* line = combo->lineEdit()) {
            line->installEventFilter(this);
            connect(line, &QLineEdit::textEdited, this, [this] { emit ChangeEdit(); });
        }
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        const QString mask = m_model->colInfo(col).editMask;
        if (!mask.isEmpty())
            line->setInputMask(toQtInputMask(mask));
        else if (m_editMaxLength > 0)
            line->setMaxLength(m_editMaxLength);
        line->setAlignment(toQtAlignment(m_model->alignment(row, col)) & Qt::AlignHorizontal_Mask);
        connect(line, &QLineEdit::textEdited, this, [this] { emit ChangeEdit(); });
        editor = line;
    }
    editor->setFont(cellFont(row, col));
    editor->installEventFilter(this);
    m_editor = editor;
    return editor;
}

void FlexGrid::loadEditor(QWidget* editor, const QModelIndex& index) const
{
    const QString text = m_model->text(index.row(), index.column());
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QSignalBlocker quiet(combo);
        const int at = combo->findText(text, Qt::MatchExactly);
        combo->setCurrentIndex(at);
        if (at < 0 && combo->isEditable())
            combo->setEditText(text);
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(text);
    }
}

void FlexGrid::storeEditor(QWidget* editor, const QModelIndex& index)
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    m_comboIndex = combo ? combo->currentIndex() : -1;
    if (combo && !combo->isEditable() && combo->currentIndex() < 0)
        return;   // nothing chosen: the cell keeps its text
    m_model->setText(index.row(), index.column(), editorText(editor));
}

QString FlexGrid::editorText(const QWidget* editor) const
{
    if (auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (auto* line = qobject_cast<const QLineEdit*>(editor)) {
        if (line->inputMask().isEmpty())
            return line->text();
        const int col = editor == m_editor ? m_editCol : currentIndex().column();
        return maskedEditorText(line->displayText(), col >= 0 ? m_model->colInfo(col).editMask : QString());
    }
    return {};
}

void FlexGrid::commitData(QWidget* editor)
{
    if (m_inValidate)
        return;   // a focus change while the window answers ValidateEdit
    if (editor != m_editor) {
        QTableView::commitData(editor);
        return;
    }
    const QPointer<QWidget> guard(editor);
    bool cancel = false;
    m_inValidate = true;
    emit ValidateEdit(m_editRow, m_editCol, cancel);
    m_inValidate = false;
    if (!guard || guard != m_editor)
        return;
    if (cancel) {
        m_keepEditor = true;
        // One user action may try to end the edit twice (the editor losing
        // the focus, then the cursor moving); the window is asked once.
        m_failedEditor = editor;
        m_failedText = editorText(editor);
        QMetaObject::invokeMethod(this, [this] { m_failedEditor = nullptr; }, Qt::QueuedConnection);
        return;
    }
    m_failedEditor = nullptr;
    QTableView::commitData(editor);
    m_committed = true;
}

void FlexGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_inValidate)
        return;
    if (editor == m_editor && m_keepEditor) {
        m_keepEditor = false;
        editor->setFocus();
        return;
    }
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::SubmitModelCache;
    const bool ours = editor == m_editor;
    const int row = m_editRow, col = m_editCol;
    const bool committed = ours && m_committed;
    if (ours) {
        m_editor = nullptr;
        m_editRow = m_editCol = -1;
        m_committed = false;
        m_failedEditor = nullptr;
    }
    QTableView::closeEditor(editor, hint);
    if (committed)
        emit AfterEdit(row, col);
}

void FlexGrid::toggleCheck(int row, int col)
{
    bool cancel = false;
    emit BeforeEdit(row, col, cancel);
    if (cancel)
        return;
    const int state = m_model->check(row, col);
    if (state == NoCheckbox)
        return;
    const int next = state == Checked ? Unchecked : Checked;
    // A merged block shows one box: all its cells follow it.
    const CellRange block = m_model->mergedRange(row, col);
    for (int r = block.row1; r <= block.row2; ++r)
        for (int c = block.col1; c <= block.col2; ++c)
            if (m_model->check(r, c) != NoCheckbox)
                m_model->setCheck(r, c, next);
    m_comboIndex = -1;
    emit AfterEdit(row, col);
}

// ---------------------------------------------------------------- cursor

bool FlexGrid::aboutToMoveCursor(const QModelIndex& next)
{
    if (IsEditing() && !finishEditForMove())
        return false;
    const QModelIndex current = currentIndex();
    bool cancel = false;
    emit BeforeRowColChange(current.isValid() ? current.row() : -1, current.isValid() ? current.column() : -1,
                            next.isValid() ? next.row() : -1, next.isValid() ? next.column() : -1, cancel);
    if (cancel)
        return false;
    if (current.isValid())
        emit LeaveCell();
    return true;
}

void FlexGrid::onCurrentChanged(const QModelIndex& current, const QModelIndex&)
{
    m_colSel = current.isValid() ? current.column() : -1;
    emit EnterCell();
    emit RowColChange();
}

void FlexGrid::moveCursorTo(int row, int col)
{
    if (!m_model->isValid(row, col))
        return;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::NoUpdate;
    if (m_selectionMode != SelectListBox) {
        command = QItemSelectionModel::ClearAndSelect;
        if (rowSelection())
            command |= QItemSelectionModel::Rows;
    }
    selectionModel()->setCurrentIndex(m_model->index(row, col), command);
}

void FlexGrid::placeCursorIfLost()
{
    const QModelIndex current = currentIndex();
    const int fr = FixedRows(), fc = FixedCols();
    if (current.isValid() && current.row() >= fr && current.column() >= fc)
        return;
    if (Rows() <= fr || Cols() <= fc)
        return;
    int row = fr, col = fc;
    for (int r = fr; r < Rows(); ++r) {
        if (!isRowHidden(r)) {
            row = r;
            break;
        }
    }
    for (int c = fc; c < Cols(); ++c) {
        if (!isColumnHidden(c)) {
            col = c;
            break;
        }
    }
    moveCursorTo(row, col);
}

void FlexGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    emit SelChange();
}

// ---------------------------------------------------------------- keys and mouse

int FlexGrid::keyCodeOf(const QKeyEvent* event)
{
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? 96 + (key - Qt::Key_0) : 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Clear: return 12;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Asterisk: return keypad ? 106 : 56;
    case Qt::Key_Plus: return keypad ? 107 : 187;
    case Qt::Key_Minus: return keypad ? 109 : 189;
    case Qt::Key_Period: return keypad ? 110 : 190;
    case Qt::Key_Slash: return keypad ? 111 : 191;
    case Qt::Key_Semicolon: return 186;
    case Qt::Key_Equal: return 187;
    case Qt::Key_Comma: return 188;
    case Qt::Key_QuoteLeft: return 192;
    case Qt::Key_BracketLeft: return 219;
    case Qt::Key_Backslash: return 220;
    case Qt::Key_BracketRight: return 221;
    case Qt::Key_Apostrophe: return 222;
    default: return key;
    }
}

void FlexGrid::keyboardSearch(const QString&)
{
    // Typing never jumps to a row: keys belong to editing and to the window.
}

bool FlexGrid::keyFromEditor() const
{
    // Keys the editor leaves (arrows, Enter) travel on to the grid; the
    // window has had them through KeyDownEdit / KeyPressEdit already.
    QWidget* focus = QApplication::focusWidget();
    return m_editor && focus && (focus == m_editor || m_editor->isAncestorOf(focus));
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    if (keyFromEditor()) {
        QTableView::keyPressEvent(event);
        return;
    }
    int code = keyCodeOf(event);
    emit KeyDown(code, event->modifiers());
    if (code == 0) {
        event->accept();
        return;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        int ascii = text.at(0).unicode();
        const int original = ascii;
        emit KeyPress(ascii);
        if (ascii == 0) {
            event->accept();
            return;
        }
        if (ascii != original) {
            QKeyEvent replaced(QEvent::KeyPress, keyForChar(ascii), event->modifiers(), QString(QChar(ascii)));
            QTableView::keyPressEvent(&replaced);
            event->setAccepted(replaced.isAccepted());
            return;
        }
    }
    if (event->key() == Qt::Key_Escape) {
        event->ignore();   // the dialog's cancel button
        return;
    }
    QTableView::keyPressEvent(event);
}

void FlexGrid::keyReleaseEvent(QKeyEvent* event)
{
    if (keyFromEditor()) {
        QTableView::keyReleaseEvent(event);
        return;
    }
    int code = keyCodeOf(event);
    emit KeyUp(code, event->modifiers());
    if (code == 0) {
        event->accept();
        return;
    }
    QTableView::keyReleaseEvent(event);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_mouseRow = at.isValid() ? at.row() : -1;
    m_mouseCol = at.isValid() ? at.column() : -1;
    QTableView::mouseMoveEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_mouseRow = at.isValid() ? at.row() : -1;
    m_mouseCol = at.isValid() ? at.column() : -1;
    emit MouseDown(event->button(), event->modifiers(), viewport()->mapTo(this, event->position().toPoint()));
    if (event->button() == Qt::RightButton) {
        // A right click leaves cursor and selection alone, so that a context
        // menu acts on the rows the user selected.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (IsEditing() && !finishEditForMove()) {
        event->accept();
        return;
    }
    m_pressIndex = at;
    QTableView::mousePressEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    const bool toggle = event->button() == Qt::LeftButton && at.isValid() && at == m_pressIndex
        && m_editable == EditKbdMouse && !m_model->isFixed(at.row(), at.column())
        && m_model->check(at.row(), at.column()) != NoCheckbox;
    QTableView::mouseReleaseEvent(event);
    if (toggle)
        toggleCheck(at.row(), at.column());
    emit MouseUp(event->button(), event->modifiers(), viewport()->mapTo(this, event->position().toPoint()));
    if (event->button() == Qt::LeftButton)
        emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_mouseRow = at.isValid() ? at.row() : -1;
    m_mouseCol = at.isValid() ? at.column() : -1;
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_pressIndex = at;
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

void FlexGrid::fixedMouseEvent(QMouseEvent* event, int row, int col)
{
    m_mouseRow = row;
    m_mouseCol = col;
    const QPoint position = mapFromGlobal(event->globalPosition().toPoint());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        emit MouseDown(event->button(), event->modifiers(), position);
        if (event->button() != Qt::LeftButton)
            break;
        m_pressIndex = row >= 0 ? QPersistentModelIndex(m_model->index(row, col)) : QPersistentModelIndex();
        setFocus(Qt::MouseFocusReason);
        if (row >= FixedRows() && col < FixedCols()) {
            // The fixed cell of a row picks that row, as a row header does.
            if (IsEditing() && !finishEditForMove())
                break;
            int target = Col() >= FixedCols() ? Col() : -1;
            for (int c = FixedCols(); target < 0 && c < Cols(); ++c)
                if (!isColumnHidden(c))
                    target = c;
            if (target < 0)
                break;
            const QModelIndex index = m_model->index(row, target);
            QItemSelectionModel::SelectionFlags command = selectionCommand(index, event);
            if (rowSelection())
                command |= QItemSelectionModel::Rows;
            selectionModel()->setCurrentIndex(index, command);
        }
        break;
    case QEvent::MouseButtonRelease:
        if (event->button() == Qt::LeftButton && row >= 0 && m_pressIndex.isValid() && m_pressIndex.row() == row
            && m_pressIndex.column() == col && m_editable == EditKbdMouse && m_model->check(row, col) != NoCheckbox)
            toggleCheck(row, col);
        emit MouseUp(event->button(), event->modifiers(), position);
        if (event->button() == Qt::LeftButton)
            emit Click();
        break;
    case QEvent::MouseButtonDblClick:
        if (event->button() == Qt::LeftButton)
            emit DblClick();
        break;
    default:
        break;
    }
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_editor && watched->isWidgetType()
        && (watched == m_editor || m_editor->isAncestorOf(static_cast<QWidget*>(watched)))) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = keyCodeOf(key);
        emit KeyDownEdit(m_editRow, m_editCol, code, key->modifiers());
        if (code == 0)
            return true;
        const QString text = key->text();
        if (!text.isEmpty() && m_editor) {
            int ascii = text.at(0).unicode();
            const int original = ascii;
            emit KeyPressEdit(m_editRow, m_editCol, ascii);
            if (ascii == 0)
                return true;
            if (ascii != original) {
                // The window changed the key: type its key instead. The
                // replacement passes this filter once more, unchanged.
                QKeyEvent replaced(QEvent::KeyPress, keyForChar(ascii), key->modifiers(), QString(QChar(ascii)));
                const QSignalBlocker quiet(this);
                QCoreApplication::sendEvent(watched, &replaced);
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

// ---------------------------------------------------------------- painting

QFont FlexGrid::cellFont(int row, int col) const
{
    QFont f = font();
    const CellStyle* s = m_model->style(row, col);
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
    if (!m_model->isValid(row, col))
        return;
    const bool fixed = m_model->isFixed(row, col);
    const CellStyle* s = m_model->style(row, col);
    const RowInfo& rowInfo = m_model->rowInfo(row);
    QColor back = s && s->back.isValid() ? s->back : rowInfo.back;
    if (!back.isValid())
        back = fixed ? BackColorFixed() : BackColor();
    QColor fore = s && s->fore.isValid() ? s->fore : rowInfo.fore;
    if (!fore.isValid())
        fore = fixed ? ForeColorFixed() : ForeColor();
    const bool showSelection = selected && !fixed
        && (m_highlight == HighlightAlways || (m_highlight == HighlightWithFocus && hasFocus()));
    if (showSelection) {
        back = BackColorSel();
        fore = ForeColorSel();
    }

    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, back);
    painter->setPen(fixed ? GridColorFixed() : GridColor());
    painter->drawLine(rect.topRight(), rect.bottomRight());
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());

    const QRect inner = rect.adjusted(3, 1, -4, -2);
    painter->setFont(cellFont(row, col));
    painter->setPen(fore);
    const Qt::Alignment align = toQtAlignment(m_model->alignment(row, col));
    QString text = m_model->displayText(row, col);
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    const int flags = int(align) | (wordWrap() ? int(Qt::TextWordWrap) : 0);

    const int check = m_model->check(row, col);
    if (check != NoCheckbox) {
        const int boxWidth = style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this);
        const int boxHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
        const int gap = 4;
        const int textWidth = text.isEmpty() ? 0 : painter->fontMetrics().boundingRect(inner, flags, text).width();
        const int total = boxWidth + (text.isEmpty() ? 0 : gap + textWidth);
        int x = inner.left();
        if (align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - total) / 2;
        else if (align & Qt::AlignRight)
            x = inner.right() + 1 - total;
        x = std::max(x, inner.left());
        QStyleOptionButton box;
        box.rect = QRect(x, inner.top() + (inner.height() - boxHeight) / 2, boxWidth, boxHeight);
        box.state = QStyle::State_Enabled | (check == Checked ? QStyle::State_On : QStyle::State_Off);
        box.palette = palette();
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        if (!text.isEmpty()) {
            const int left = x + boxWidth + gap;
            painter->drawText(QRect(left, inner.top(), std::max(inner.right() + 1 - left, 0), inner.height()),
                              int(Qt::AlignLeft) | int(align & Qt::AlignVertical_Mask), text);
        }
    } else if (!text.isEmpty()) {
        painter->drawText(inner, flags, text);
    }

    if (current && m_focusRect && !fixed && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.rect = rect.adjusted(1, 1, -2, -2);
        focus.backgroundColor = back;
        focus.palette = palette();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, this);
    }
    painter->restore();
}

int FlexGrid::rowPx(int row) const
{
    const int twips = m_model->rowInfo(row).heightTwips;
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
    return fixedRowPos(FixedRows());
}

int FlexGrid::fixedColsWidthPx() const
{
    return fixedColPos(FixedCols());
}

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
        int first = header->logicalIndexAt(exposed.top());
        int last = header->logicalIndexAt(exposed.bottom());
        if (first < 0)
            first = FixedRows();
        if (last < 0)
            last = Rows() - 1;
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

    std::set<std::pair<int, int>> painted;
    for (int r : rows) {
        for (int c : cols) {
            const CellRange block = m_model->mergedRange(r, c);
            if (!painted.insert({block.row1, block.col1}).second)
                continue;
            const auto [y, firstHeight] = rowGeometry(block.row1);
            const auto [x, firstWidth] = colGeometry(block.col1);
            int height = firstHeight, width = firstWidth;
            for (int rr = block.row1 + 1; rr <= block.row2; ++rr)
                height += rowGeometry(rr).second;
            for (int cc = block.col1 + 1; cc <= block.col2; ++cc)
                width += colGeometry(cc).second;
            const QRect rect(x, y, width, height);
            if (rect.intersects(exposed))
                paintCell(painter, rect, block.row1, block.col1, false, false);
        }
    }
}

void FlexGrid::paintEvent(QPaintEvent* event)
{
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
    m_settingSizes = true;
    if (isRowHidden(row) != hide)
        QTableView::setRowHidden(row, hide);
    if (!hide && m_leftHeader->sectionSize(row) != rowPx(row))
        m_leftHeader->resizeSection(row, rowPx(row));
    m_settingSizes = false;
}

void FlexGrid::syncCol(int col)
{
    if (col < 0 || col >= Cols())
        return;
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
    m_topHeader->setFixedHeight(height);
    m_topHeader->setHidden(height <= 0);
    m_leftHeader->setFixedWidth(width);
    m_leftHeader->setHidden(width <= 0);
    updateGeometries();
    m_topHeader->viewport()->update();
    m_leftHeader->viewport()->update();
    m_corner->update();
}

void FlexGrid::updateGeometries()
{
    QTableView::updateGeometries();
    if (!m_corner)
        return;
    const QRect port = viewport()->geometry();
    const int width = m_leftHeader->isHidden() ? 0 : m_leftHeader->width();
    const int height = m_topHeader->isHidden() ? 0 : m_topHeader->height();
    if (width > 0 && height > 0) {
        m_corner->setGeometry(port.left() - width, port.top() - height, width, height);
        m_corner->show();
        m_corner->raise();
    } else {
        m_corner->hide();
    }
}

void FlexGrid::updateDefaultRowHeight()
{
    const int px = QFontMetrics(font()).height() + 4;
    if (px == m_defaultRowPx)
        return;
    m_defaultRowPx = px;
    m_settingSizes = true;
    m_leftHeader->setDefaultSectionSize(px);
    m_settingSizes = false;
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
    viewport()->update();
    // While an edit stays open (the window refused its text, perhaps with a
    // message box that took the focus away), the focus belongs to the editor.
    if (IsEditing()) {
        QMetaObject::invokeMethod(this, [this] {
            if (m_editor && hasFocus())
                m_editor->setFocus();
        }, Qt::QueuedConnection);
    }
}

void FlexGrid::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();
}

void FlexGrid::markSpansDirty()
{
    if (m_model->mergeMode() != MergeFree && !m_spansDirty && m_spanCount == 0)
        return;
    m_spansDirty = true;
    if (m_spanUpdatePosted)
        return;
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
    const QList<CellRange> blocks = m_model->scrollableMerges();
    if (blocks.isEmpty() && m_spanCount == 0)
        return;
    clearSpans();
    for (const CellRange& block : blocks)
        setSpan(block.row1, block.col1, block.rowCount(), block.colCount());
    m_spanCount = int(blocks.size());
}

} // namespace grid
