#pragma once
// The data behind a FlexGrid: every cell's text (one flat vector, row by
// row), its tick box and its own formatting, and the settings that belong to
// whole rows and columns. Fixed rows and columns are ordinary rows and
// columns here; the grid draws them apart.
//
// Rows keep everything they carry (texts, ticks, colours, height, hidden
// flag, row data) when rows are inserted, removed or sorted.
#include "platform/grid/FlexGridTypes.h"

#include <QAbstractTableModel>
#include <QColor>
#include <memory>
#include <vector>

namespace grid {

struct CellStyle
{
    QColor back, fore;
    QString fontName;
    double fontSize = 0;       // points; 0 = the grid's
    qint8 bold = -1, italic = -1, underline = -1;   // -1 = inherited
    qint8 alignment = -1;      // Alignment; -1 = the column's
    bool isEmpty() const
    {
        return !back.isValid() && !fore.isValid() && fontName.isEmpty() && fontSize <= 0 && bold < 0
            && italic < 0 && underline < 0 && alignment < 0;
    }
};

struct RowInfo
{
    int heightTwips = -1;      // -1 = the grid's default height
    bool hidden = false;
    bool merge = false;
    QColor back, fore;
    qint8 bold = -1;
    QVariant data;
};

struct ColInfo
{
    QString key;
    int widthTwips = -1;       // -1 = the grid's default width
    bool hidden = false;
    bool merge = false;
    bool checkBox = false;     // every scrollable cell shows a tick box
    int alignment = AlignGeneral;
    int fixedAlignment = -1;   // alignment of the fixed rows; -1 = as the cells
    QString comboList, editMask, format;
    QVariant data;
};

class FlexGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit FlexGridModel(QObject* parent = nullptr);
    ~FlexGridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shape.
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    void resize(int rows, int cols);
    void insertRowAt(int row, const QStringList& texts);
    void removeRowAt(int row);
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixed(int rows, int cols);
    bool isFixed(int row, int col) const { return row < m_fixedRows || col < m_fixedCols; }
    bool isValid(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }

    // Cells.
    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    QString displayText(int row, int col) const;
    int check(int row, int col) const;              // effective state
    void setCheck(int row, int col, int state);
    const CellStyle* style(int row, int col) const; // nullptr when the cell has none
    // Changes the style of every cell of the range through fn.
    template <typename Fn> void changeStyle(int row1, int col1, int row2, int col2, Fn fn);
    int alignment(int row, int col) const;          // resolved, never AlignGeneral
    void clearRange(int row1, int col1, int row2, int col2, ClearWhat what);

    // Rows and columns.
    const RowInfo& rowInfo(int row) const { return m_rowInfo[size_t(row)]; }
    const ColInfo& colInfo(int col) const { return m_colInfo[size_t(col)]; }
    // Changes a row's or column's settings; repaints their cells when
    // `visual` is set.
    template <typename Fn> void changeRow(int row, bool visual, Fn fn);
    template <typename Fn> void changeCol(int col, bool visual, Fn fn);

    // Merging of equal neighbouring cells (MergeRow / MergeCol).
    int mergeMode() const { return m_mergeMode; }
    void setMergeMode(int mode);
    CellRange mergedRange(int row, int col) const;
    // Merged blocks of the scrollable part (rows and columns past the fixed ones).
    QList<CellRange> scrollableMerges() const;

    // Stable sort of the rows from firstRow down by the keys, in key order.
    void sortRows(const QList<SortKey>& keys, int firstRow);

    int findRow(const QString& text, int col, int startRow, bool caseSensitive, bool fullMatch) const;

signals:
    // A cell's text or tick box changed, by the user or by code.
    void cellChanged(int row, int col);

private:
    struct Cell
    {
        QString text;
        std::unique_ptr<CellStyle> style;
        quint8 check = NoCheckbox;
    };

    Cell& cell(int row, int col) { return m_cells[size_t(row) * size_t(m_cols) + size_t(col)]; }
    const Cell& cell(int row, int col) const { return m_cells[size_t(row) * size_t(m_cols) + size_t(col)]; }
    bool owns(const QModelIndex& index) const;
    void setColumnCount(int cols);
    void setRowCount(int rows);
    void emitStyleChanged(int row1, int col1, int row2, int col2);
    bool mergeAllowed(int row, int col) const;
    bool mergeable(int row, int col) const;
    std::pair<int, int> horizontalRun(int row, int col) const;

    int m_rows = 0;
    int m_cols = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_mergeMode = MergeNever;
    std::vector<Cell> m_cells;
    std::vector<RowInfo> m_rowInfo;
    std::vector<ColInfo> m_colInfo;
};

template <typename Fn>
void FlexGridModel::changeStyle(int row1, int col1, int row2, int col2, Fn fn)
{
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, m_rows - 1);
    col2 = std::min(col2, m_cols - 1);
    if (row1 > row2 || col1 > col2)
        return;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            Cell& target = cell(r, c);
            if (!target.style)
                target.style = std::make_unique<CellStyle>();
            fn(*target.style);
            if (target.style->isEmpty())
                target.style.reset();
        }
    }
    emitStyleChanged(row1, col1, row2, col2);
}

template <typename Fn>
void FlexGridModel::changeRow(int row, bool visual, Fn fn)
{
    if (row < 0 || row >= m_rows)
        return;
    fn(m_rowInfo[size_t(row)]);
    if (visual && m_cols > 0)
        emitStyleChanged(row, 0, row, m_cols - 1);
}

template <typename Fn>
void FlexGridModel::changeCol(int col, bool visual, Fn fn)
{
    if (col < 0 || col >= m_cols)
        return;
    fn(m_colInfo[size_t(col)]);
    if (visual && m_rows > 0)
        emitStyleChanged(0, col, m_rows - 1, col);
}

} // namespace grid
