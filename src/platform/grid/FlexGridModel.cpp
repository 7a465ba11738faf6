/*
 * Holds a FlexGrid's cells in one row-major vector of m_rows × m_cols entries, plus one RowInfo
 * per row and one ColInfo per column, and presents them as a flat QAbstractTableModel. Every cell
 * lookup goes through cell(), which indexes row*m_cols+col. Because of this, a change of column
 * count must rebuild the vector, while a row change only grows or trims its tail. displayText,
 * check and alignment combine a cell's own values with its row's and column's values, and data()
 * answers view roles through them. Edits emit dataChanged, and text or tick edits also emit
 * cellChanged; sorting uses Qt's layout signals.
 */
#include "platform/grid/FlexGridModel.h"

#include "platform/grid/CellFormat.h"

#include <QBrush>
#include <QFont>
#include <algorithm>
#include <numeric>

namespace grid {

namespace {

// Returns negative, zero or positive for a against b under order, ignoring direction; sortRows
// negates the result for descending keys.
int compareTexts(const QString& a, const QString& b, SortOrder order)
{
    switch (order) {
    case SortNumericAscending:
    case SortNumericDescending: {
        // Numeric orders compare the leadingNumber values only, so texts that give equal values
        // tie and keep their old order in the stable sort.
        const double x = leadingNumber(a), y = leadingNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case SortStringAscending:
    case SortStringDescending:
        return a.compare(b, Qt::CaseSensitive);
    case SortStringNoCaseAscending:
    case SortStringNoCaseDescending:
        return a.compare(b, Qt::CaseInsensitive);
    default: {
        // Blank cells first, then numbers by value, then other texts.
        double x = 0, y = 0;
        // Kind 0 is blank or whitespace-only, 1 is text that readNumber accepts, and 2 is anything
        // else. For example, "  ", "12" and "abc" order as 0 < 1 < 2.
        const int kindA = a.trimmed().isEmpty() ? 0 : (readNumber(a, &x) ? 1 : 2);
        const int kindB = b.trimmed().isEmpty() ? 0 : (readNumber(b, &y) ? 1 : 2);
        if (kindA != kindB)
            return kindA < kindB ? -1 : 1;
        if (kindA == 1)
            return x < y ? -1 : (x > y ? 1 : 0);
        // Same kind but not numbers (both blank or both other text) falls back to case-insensitive
        // text order.
        return a.compare(b, Qt::CaseInsensitive);
    }
    }
}

// Direction is applied outside compareTexts; any order not listed here counts as ascending.
bool isDescending(SortOrder order)
{
    return order == SortGenericDescending || order == SortNumericDescending
        || order == SortStringNoCaseDescending || order == SortStringDescending;
}

} // namespace

FlexGridModel::FlexGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

FlexGridModel::~FlexGridModel() = default;

// Rejects indexes from another model and indexes whose row or column lies outside the current
// shape.
bool FlexGridModel::owns(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && isValid(index.row(), index.column());
}

// Only the invisible root has children, so a valid parent reports zero rows, as a flat table
// requires.
int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!owns(index))
        return {};
    const int r = index.row(), c = index.column();
    // Colours and bold resolve cell first, then row: a valid colour or a non-negative bold in the
    // cell's style wins, otherwise the RowInfo value applies.
    const Cell& target = cell(r, c);
    const RowInfo& row = m_rowInfo[size_t(r)];
    switch (role) {
    case Qt::DisplayRole:
        return displayText(r, c);
    case Qt::EditRole:
        return target.text;
    case Qt::CheckStateRole: {
        const int state = check(r, c);
        // An empty variant tells the view to draw no tick box at all.
        if (state == NoCheckbox)
            return {};
        return int(state == Checked ? Qt::Checked : Qt::Unchecked);
    }
    case Qt::BackgroundRole: {
        const QColor color = target.style && target.style->back.isValid() ? target.style->back : row.back;
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::ForegroundRole: {
        const QColor color = target.style && target.style->fore.isValid() ? target.style->fore : row.fore;
        return color.isValid() ? QVariant(QBrush(color)) : QVariant();
    }
    case Qt::TextAlignmentRole:
        return int(toQtAlignment(alignment(r, c)));
    case Qt::FontRole: {
        const CellStyle* s = target.style.get();
        const int bold = s && s->bold >= 0 ? s->bold : row.bold;
        // With bold and every font field of the cell still inherited, the role stays empty and the
        // view's own font is used; otherwise a default QFont gets only the fields that are set.
        if (bold < 0 && (!s || (s->fontName.isEmpty() && s->fontSize <= 0 && s->italic < 0 && s->underline < 0)))
            return {};
        QFont font;
        if (bold >= 0)
            font.setBold(bold != 0);
        if (s) {
            if (!s->fontName.isEmpty())
                font.setFamily(s->fontName);
            if (s->fontSize > 0)
                font.setPointSizeF(s->fontSize);
            if (s->italic >= 0)
                font.setItalic(s->italic != 0);
            if (s->underline >= 0)
                font.setUnderline(s->underline != 0);
        }
        return font;
    }
    default:
        return {};
    }
}

bool FlexGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!owns(index))
        return false;
    // flags() drops ItemIsEditable for fixed cells, so views cannot write into them.
    if (!(flags(index) & Qt::ItemIsEditable))
        return false;
    // Both text roles go through setText, sharing its no-change check and its signals.
    if (role == Qt::EditRole || role == Qt::DisplayRole) {
        setText(index.row(), index.column(), value.toString());
        return true;
    }
    if (role == Qt::CheckStateRole) {
        // Any value other than Qt::Checked, including partially checked, stores Unchecked.
        setCheck(index.row(), index.column(), value.toInt() == int(Qt::Checked) ? Checked : Unchecked);
        return true;
    }
    return false;
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    if (!owns(index))
        return Qt::NoItemFlags;
    // Fixed cells stay enabled but can be neither selected nor edited.
    if (isFixed(index.row(), index.column()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void FlexGridModel::resize(int rows, int cols)
{
    // Negative counts are treated as zero.
    setColumnCount(std::max(cols, 0));
    setRowCount(std::max(rows, 0));
}

// Because a cell's flat index depends on m_cols, a new vector is built and the first min(old,
// cols) cells of each row are moved in. For example, with 2 rows going from 3 to 2 columns, old
// indices 0,1 and 3,4 become 0,1 and 2,3, and old indices 2 and 5 are dropped.
void FlexGridModel::setColumnCount(int cols)
{
    if (cols == m_cols)
        return;
    const int old = m_cols;
    // The else branch only shrinks, since equal counts returned early.
    if (cols > old)
        beginInsertColumns(QModelIndex(), old, cols - 1);
    else
        beginRemoveColumns(QModelIndex(), cols, old - 1);
    std::vector<Cell> cells(size_t(m_rows) * size_t(cols));
    const int keep = std::min(old, cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < keep; ++c)
            cells[size_t(r) * size_t(cols) + size_t(c)] = std::move(m_cells[size_t(r) * size_t(old) + size_t(c)]);
    m_cells = std::move(cells);
    m_cols = cols;
    m_colInfo.resize(size_t(cols));
    // The fixed part never exceeds the new column count.
    if (m_fixedCols > cols)
        m_fixedCols = cols;
    if (cols > old)
        endInsertColumns();
    else
        endRemoveColumns();
}

void FlexGridModel::setRowCount(int rows)
{
    if (rows == m_rows)
        return;
    const int old = m_rows;
    if (rows > old)
        beginInsertRows(QModelIndex(), old, rows - 1);
    else
        beginRemoveRows(QModelIndex(), rows, old - 1);
    // Rows are contiguous blocks of m_cols cells, so only the vector's tail grows or is trimmed;
    // new cells and new RowInfo take their defaults.
    m_cells.resize(size_t(rows) * size_t(m_cols));
    m_rowInfo.resize(size_t(rows));
    m_rows = rows;
    if (m_fixedRows > rows)
        m_fixedRows = rows;
    if (rows > old)
        endInsertRows();
    else
        endRemoveRows();
}

void FlexGridModel::insertRowAt(int row, const QStringList& texts)
{
    // Out-of-range positions are clamped, so -1 inserts at the top and a large value appends.
    // Extra texts are ignored, and missing ones leave cells empty.
    row = std::clamp(row, 0, m_rows);
    beginInsertRows(QModelIndex(), row, row);
    std::vector<Cell> fresh(static_cast<size_t>(m_cols));
    for (int c = 0; c < m_cols && c < texts.size(); ++c)
        fresh[size_t(c)].text = texts[c];
    // The new block goes in at row*m_cols, shifting every later row down by one block.
    m_cells.insert(m_cells.begin() + std::ptrdiff_t(size_t(row) * size_t(m_cols)),
                   std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
    m_rowInfo.insert(m_rowInfo.begin() + row, RowInfo());
    ++m_rows;
    endInsertRows();
}

void FlexGridModel::removeRowAt(int row)
{
    // Invalid rows are ignored.
    if (row < 0 || row >= m_rows)
        return;
    beginRemoveRows(QModelIndex(), row, row);
    const auto first = m_cells.begin() + std::ptrdiff_t(size_t(row) * size_t(m_cols));
    m_cells.erase(first, first + m_cols);
    m_rowInfo.erase(m_rowInfo.begin() + row);
    --m_rows;
    // Fixed rows shrink if the row count falls below them.
    if (m_fixedRows > m_rows)
        m_fixedRows = m_rows;
    endRemoveRows();
}

void FlexGridModel::setFixed(int rows, int cols)
{
    // Clamped to the current shape.
    rows = std::clamp(rows, 0, m_rows);
    cols = std::clamp(cols, 0, m_cols);
    if (rows == m_fixedRows && cols == m_fixedCols)
        return;
    // rowEnd and colEnd cover the old and the new fixed areas together, so cells that left or
    // joined the fixed part are repainted. For example, going from 1 to 3 fixed rows repaints rows
    // 0..2 across every column.
    const int rowEnd = std::max(rows, m_fixedRows);
    const int colEnd = std::max(cols, m_fixedCols);
    m_fixedRows = rows;
    m_fixedCols = cols;
    // The cells that changed sides change their flags and their tick boxes.
    if (rowEnd > 0 && m_cols > 0)
        emitStyleChanged(0, 0, rowEnd - 1, m_cols - 1);
    if (colEnd > 0 && m_rows > 0)
        emitStyleChanged(0, 0, m_rows - 1, colEnd - 1);
}

QString FlexGridModel::text(int row, int col) const
{
    return isValid(row, col) ? cell(row, col).text : QString();
}

void FlexGridModel::setText(int row, int col, const QString& text)
{
    if (!isValid(row, col))
        return;
    Cell& target = cell(row, col);
    // Unchanged text emits nothing, so repeated identical writes do not raise cellChanged.
    if (target.text == text)
        return;
    target.text = text;
    const QModelIndex at = index(row, col);
    emit dataChanged(at, at, {Qt::DisplayRole, Qt::EditRole});
    emit cellChanged(row, col);
}

QString FlexGridModel::displayText(int row, int col) const
{
    if (!isValid(row, col))
        return {};
    const QString& text = cell(row, col).text;
    // Fixed rows show their raw text. Other rows, including the rows' cells in fixed columns, go
    // through the column's format when one is set.
    if (row < m_fixedRows)
        return text;
    const QString& format = m_colInfo[size_t(col)].format;
    return format.isEmpty() ? text : formatCellText(text, format);
}

int FlexGridModel::check(int row, int col) const
{
    if (!isValid(row, col))
        return NoCheckbox;
    // A cell's own state wins. Otherwise a checkBox column gives rows past the fixed ones an
    // Unchecked box, and fixed rows get none.
    const int own = cell(row, col).check;
    if (own != NoCheckbox)
        return own;
    if (m_colInfo[size_t(col)].checkBox && row >= m_fixedRows)
        return Unchecked;
    return NoCheckbox;
}

void FlexGridModel::setCheck(int row, int col, int state)
{
    // States outside the NoCheckbox..Unchecked range are ignored.
    if (!isValid(row, col) || state < NoCheckbox || state > Unchecked)
        return;
    const int before = check(row, col);
    cell(row, col).check = quint8(state);
    // The effective state is compared, so clearing an Unchecked cell to NoCheckbox in a checkBox
    // column, which still shows Unchecked, emits nothing.
    if (check(row, col) == before)
        return;
    const QModelIndex at = index(row, col);
    emit dataChanged(at, at, {Qt::CheckStateRole});
    emit cellChanged(row, col);
}

const CellStyle* FlexGridModel::style(int row, int col) const
{
    return isValid(row, col) ? cell(row, col).style.get() : nullptr;
}

int FlexGridModel::alignment(int row, int col) const
{
    // Invalid cells answer AlignLeftCenter.
    if (!isValid(row, col))
        return AlignLeftCenter;
    // The order is: the cell style's alignment, then the column's fixedAlignment for fixed rows,
    // then the column's alignment.
    int align = -1;
    if (const CellStyle* s = cell(row, col).style.get())
        align = s->alignment;
    const ColInfo& info = m_colInfo[size_t(col)];
    if (align < 0 && row < m_fixedRows && info.fixedAlignment >= 0)
        align = info.fixedAlignment;
    if (align < 0)
        align = info.alignment;
    // AlignGeneral, or any out-of-range value, resolves by content: right when readNumber accepts
    // the cell text, left otherwise.
    if (align == AlignGeneral || align < 0 || align > AlignGeneral) {
        double number = 0;
        return readNumber(cell(row, col).text, &number) ? AlignRightCenter : AlignLeftCenter;
    }
    return align;
}

void FlexGridModel::clearRange(int row1, int col1, int row2, int col2, ClearWhat what)
{
    // Bounds are clamped to the grid; a range that is empty or wholly outside does nothing.
    row1 = std::max(row1, 0);
    col1 = std::max(col1, 0);
    row2 = std::min(row2, m_rows - 1);
    col2 = std::min(col2, m_cols - 1);
    if (row1 > row2 || col1 > col2)
        return;
    const bool wholeRows = col1 == 0 && col2 == m_cols - 1;
    for (int r = row1; r <= row2; ++r) {
        for (int c = col1; c <= col2; ++c) {
            Cell& target = cell(r, c);
            // ClearText resets only text and tick, ClearFormatting only styles, and any other
            // value resets both.
            if (what != ClearFormatting) {
                const bool changed = !target.text.isEmpty() || target.check != NoCheckbox;
                target.text.clear();
                target.check = NoCheckbox;
                // cellChanged fires only for cells that actually held text or a tick state of
                // their own.
                if (changed)
                    emit cellChanged(r, c);
            }
            if (what != ClearText)
                target.style.reset();
        }
        // RowInfo colours and bold apply to the whole row, so they are reset only when the range
        // spans every column.
        if (what != ClearText && wholeRows) {
            RowInfo& info = m_rowInfo[size_t(r)];
            info.back = QColor();
            info.fore = QColor();
            info.bold = -1;
        }
    }
    // One dataChanged covers the whole clamped range, even if no cell changed.
    emit dataChanged(index(row1, col1), index(row2, col2));
}

void FlexGridModel::emitStyleChanged(int row1, int col1, int row2, int col2)
{
    // Skips empty ranges, such as those from a grid with no rows, so no invalid index reaches
    // dataChanged.
    if (row1 > row2 || col1 > col2)
        return;
    emit dataChanged(index(row1, col1), index(row2, col2));
}

void FlexGridModel::setMergeMode(int mode)
{
    if (mode == m_mergeMode)
        return;
    m_mergeMode = mode;
    // A new mode can change every merged block, so the whole grid is repainted.
    if (m_rows > 0 && m_cols > 0)
        emitStyleChanged(0, 0, m_rows - 1, m_cols - 1);
}

bool FlexGridModel::mergeAllowed(int row, int col) const
{
    // MergeFree lets any cell merge, MergeFixedOnly only cells in a fixed row or column, and every
    // other mode none.
    if (m_mergeMode == MergeFree)
        return true;
    if (m_mergeMode == MergeFixedOnly)
        return isFixed(row, col);
    return false;
}

bool FlexGridModel::mergeable(int row, int col) const
{
    // Empty and hidden cells never merge: a run of blank cells drawn as one
    // would hide where the rows are.
    return !m_rowInfo[size_t(row)].hidden && !m_colInfo[size_t(col)].hidden && !cell(row, col).text.isEmpty()
        && mergeAllowed(row, col);
}

// Returns the first and last column of the run of equal, mergeable texts through col; {col, col}
// means no run. For example, with no fixed columns, texts A,A,A,B in a merge row and col 1 give
// {0, 2}.
std::pair<int, int> FlexGridModel::horizontalRun(int row, int col) const
{
    if (m_mergeMode == MergeNever || !m_rowInfo[size_t(row)].merge || !mergeable(row, col))
        return {col, col};
    // Runs stay on their own side of the fixed columns.
    const int lo = col < m_fixedCols ? 0 : m_fixedCols;
    const int hi = col < m_fixedCols ? m_fixedCols - 1 : m_cols - 1;
    const QString& text = cell(row, col).text;
    int first = col, last = col;
    while (first - 1 >= lo && mergeable(row, first - 1) && cell(row, first - 1).text == text)
        --first;
    while (last + 1 <= hi && mergeable(row, last + 1) && cell(row, last + 1).text == text)
        ++last;
    return {first, last};
}

CellRange FlexGridModel::mergedRange(int row, int col) const
{
    // Invalid cells get a default CellRange.
    if (!isValid(row, col))
        return {};
    CellRange single{row, col, row, col};
    if (m_mergeMode == MergeNever)
        return single;
    const auto [first, last] = horizontalRun(row, col);
    // A run across the row takes precedence over any merge down the column.
    if (last > first)
        return {row, first, row, last};
    if (!m_colInfo[size_t(col)].merge || !mergeable(row, col))
        return single;
    // A cell merged across its row takes no part in a merge down its column.
    const auto standsAlone = [this, col](int r) {
        const auto [a, b] = horizontalRun(r, col);
        return a == b;
    };
    // Vertical runs, like horizontal ones, do not cross between fixed and scrollable rows.
    const int lo = row < m_fixedRows ? 0 : m_fixedRows;
    const int hi = row < m_fixedRows ? m_fixedRows - 1 : m_rows - 1;
    const QString& text = cell(row, col).text;
    int top = row, bottom = row;
    while (top - 1 >= lo && mergeable(top - 1, col) && cell(top - 1, col).text == text && standsAlone(top - 1))
        --top;
    while (bottom + 1 <= hi && mergeable(bottom + 1, col) && cell(bottom + 1, col).text == text
           && standsAlone(bottom + 1))
        ++bottom;
    return {top, col, bottom, col};
}

QList<CellRange> FlexGridModel::scrollableMerges() const
{
    QList<CellRange> blocks;
    // Only MergeFree builds blocks, and only over the rows and columns past the fixed ones.
    if (m_mergeMode != MergeFree)
        return blocks;
    // Across rows first.
    for (int r = m_fixedRows; r < m_rows; ++r) {
        if (!m_rowInfo[size_t(r)].merge)
            continue;
        for (int c = m_fixedCols; c < m_cols;) {
            const auto [first, last] = horizontalRun(r, c);
            if (last > first)
                blocks.append({r, first, r, last});
            // Jumps past the run just found, so each block is appended once; a lone cell returns
            // last == c and advances by one.
            c = last + 1;
        }
    }
    // Then down the columns.
    for (int c = m_fixedCols; c < m_cols; ++c) {
        if (!m_colInfo[size_t(c)].merge)
            continue;
        for (int r = m_fixedRows; r < m_rows;) {
            const CellRange range = mergedRange(r, c);
            // Only vertical blocks are taken here, because a horizontal result was already added
            // in the first pass.
            if (range.col1 == range.col2 && range.row2 > range.row1)
                blocks.append(range);
            // Continues below the block, so a vertical block is reported once, from its top cell.
            r = std::max(range.row2, r) + 1;
        }
    }
    return blocks;
}

void FlexGridModel::sortRows(const QList<SortKey>& keys, int firstRow)
{
    firstRow = std::max(firstRow, 0);
    // No keys, or fewer than two rows at or after firstRow, leaves the rows as they are.
    if (keys.isEmpty() || firstRow >= m_rows - 1)
        return;
    const int count = m_rows - firstRow;
    std::vector<int> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), firstRow);
    // Keys are tried in order, skipping invalid columns and SortNone, and the first non-zero
    // comparison decides; stable_sort keeps tied rows in their old order.
    std::stable_sort(order.begin(), order.end(), [this, &keys](int a, int b) {
        for (const SortKey& key : keys) {
            if (key.col < 0 || key.col >= m_cols || key.order == SortNone)
                continue;
            int result = compareTexts(cell(a, key.col).text, cell(b, key.col).text, key.order);
            if (isDescending(key.order))
                result = -result;
            if (result != 0)
                return result < 0;
        }
        return false;
    });
    bool moved = false;
    for (int i = 0; i < count; ++i)
        if (order[size_t(i)] != firstRow + i)
            moved = true;
    // An unchanged order sends no layout signals.
    if (!moved)
        return;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // newRowOf maps each old row to its new row, and rows above firstRow map to themselves. For
    // example, with firstRow 1 and order {3, 1, 2}, old row 3 goes to 1, 1 goes to 2, and 2 goes
    // to 3.
    std::vector<int> newRowOf(static_cast<size_t>(m_rows));
    std::iota(newRowOf.begin(), newRowOf.end(), 0);
    for (int i = 0; i < count; ++i)
        newRowOf[size_t(order[size_t(i)])] = firstRow + i;

    // Cells and RowInfo move together, so a row keeps its texts, ticks, styles and data.
    std::vector<Cell> cells(m_cells.size());
    std::vector<RowInfo> infos(m_rowInfo.size());
    for (int r = 0; r < m_rows; ++r) {
        const int to = newRowOf[size_t(r)];
        for (int c = 0; c < m_cols; ++c)
            cells[size_t(to) * size_t(m_cols) + size_t(c)] = std::move(cell(r, c));
        infos[size_t(to)] = std::move(m_rowInfo[size_t(r)]);
    }
    m_cells = std::move(cells);
    m_rowInfo = std::move(infos);

    // Persistent indexes held by attached views are remapped to the rows' new positions between
    // the two layout signals, as Qt's layout protocol requires.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& at : before)
        after.append(index(newRowOf[size_t(at.row())], at.column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FlexGridModel::findRow(const QString& text, int col, int startRow, bool caseSensitive, bool fullMatch) const
{
    // An invalid column gives -1 without scanning.
    if (col < 0 || col >= m_cols)
        return -1;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Scans down from startRow, treating a negative start as 0, and returns the first match or -1.
    // fullMatch compares whole texts; otherwise containment is enough.
    for (int r = std::max(startRow, 0); r < m_rows; ++r) {
        const QString& value = cell(r, col).text;
        if (fullMatch ? value.compare(text, cs) == 0 : value.contains(text, cs))
            return r;
    }
    return -1;
}

} // namespace grid
