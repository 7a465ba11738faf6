#pragma once
// The flex grid of every list and entry window: a table whose first rows and
// columns may be fixed (headers drawn as part of the grid, counted in Rows and
// Cols, never scrolled away and never edited), addressed by row and column
// numbers from 0, with cell texts, tick boxes, colours, merging of equal
// neighbours, sorting, drop-down lists and edit masks per column, and the
// editing and cursor events the windows hook into.
//
// Sizes the windows give are in twips (15 twips per pixel). Fonts are the
// widget's font (the data font); single cells may carry their own.
//
// Events pass their "cancel" and key arguments by reference: a handler
// connected directly (the default within one thread) sets cancel = true to
// refuse, or the key to 0 to swallow it.
//
// Editing: BeforeEdit (cancel) → StartEdit (cancel; set EditMaxLength or
// ComboList here) → the editor → ValidateEdit (cancel keeps the editor open;
// EditText may be rewritten) → the cell takes the text → AfterEdit. Escape
// drops the edit without AfterEdit. A tick box has no editor: a click (when
// editable by mouse) or the space bar toggles it, between BeforeEdit and
// AfterEdit.
//
// Cursor moves, by the user or by setting Row / Col: BeforeRowColChange
// (cancel) → LeaveCell (Row and Col still name the cell being left) → the
// move → EnterCell → RowColChange. An open edit is committed first; when its
// ValidateEdit refuses, the cursor stays. When scrollable cells appear and
// the cursor stands nowhere or on a fixed cell, it goes to the first
// scrollable cell. Moves bring the cursor's cell into view.
//
// Selection: in the Free and ByRow modes it follows the cursor; in ListBox
// mode it is the user's (click, Ctrl+click, Shift+click, the arrow keys and
// Tab) and code moving the cursor leaves it alone. A right click changes
// neither cursor nor selection.
//
// Keys: KeyDown → KeyPress (printable keys and control characters) → KeyUp
// for keys that reach the grid while no editor is open, before the grid acts
// on them; KeyDownEdit → KeyPressEdit for keys typed into an open editor,
// the one that opened it included. A drop-down cell's list opens with F4,
// Alt+Down or its arrow; picking an entry ends the edit, and so does a key
// that steps to one on the closed list. Enter in an open editor, or right
// after such a step, ends that edit and nothing else (a dialog's default
// button is not pressed); otherwise, with no editor open, Enter is the
// window's, and a dialog's.
#include "platform/grid/FlexGridTypes.h"

#include <QPointer>
#include <QTableView>

class QKeyEvent;

namespace grid {

class FlexGridModel;
class FlexGridDelegate;
class FlexGridHeader;
class FlexGridCorner;

class FlexGrid : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(int Rows READ Rows WRITE setRows)
    Q_PROPERTY(int Cols READ Cols WRITE setCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE setFixedRows)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE setFixedCols)
    Q_PROPERTY(int Row READ Row WRITE setRow)
    Q_PROPERTY(int Col READ Col WRITE setCol)

public:
    // A new grid has one fixed row, no fixed column, one row and one column,
    // no editing and free cell selection.
    explicit FlexGrid(QWidget* parent = nullptr);
    ~FlexGrid() override;

    // ---- Shape. Rows never fall below FixedRows, nor Cols below FixedCols;
    // fewer Rows than FixedRows lower FixedRows, more FixedRows raise Rows.
    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const;
    void setFixedRows(int rows);
    int FixedCols() const;
    void setFixedCols(int cols);

    // ---- Cells. Reads outside the grid give empty values; writes there do nothing.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    QString TextDisplay(int row, int col) const;   // as shown: the column's format applied
    QString Text() const;                          // the current cell
    void setText(const QString& text);
    // Any property over a range (row2/col2 -1: the single cell); reading a
    // range gives the first cell's value.
    QVariant Cell(CellProperty property, int row1, int col1, int row2 = -1, int col2 = -1) const;
    void setCell(CellProperty property, int row1, int col1, int row2, int col2, const QVariant& value);
    int CellChecked(int row, int col) const;       // CheckState
    void setCellChecked(int row, int col, int state);
    QColor CellBackColor(int row, int col) const;
    void setCellBackColor(int row, int col, const QColor& color);
    QColor CellForeColor(int row, int col) const;
    void setCellForeColor(int row, int col, const QColor& color);
    bool CellFontBold(int row, int col) const;     // the cell's own or its row's
    void setCellFontBold(int row, int col, bool bold);
    QString CellFontName(int row, int col) const;  // the cell's own or the grid's
    void setCellFontName(int row, int col, const QString& name);
    double CellFontSize(int row, int col) const;
    void setCellFontSize(int row, int col, double points);
    int CellAlignment(int row, int col) const;     // resolved, never AlignGeneral
    void setCellAlignment(int row, int col, int alignment);

    // ---- Columns.
    QString ColKey(int col) const;
    void setColKey(int col, const QString& key);
    int ColIndex(const QString& key) const;        // without regard to case; -1 when none
    // Widths and heights in twips; -1 = the default. A column or row of no
    // width or height is out of sight and out of the keyboard's way, as a
    // hidden one, without counting as hidden.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    bool ColHidden(int col) const;
    void setColHidden(int col, bool hidden);
    int ColAlignment(int col) const;
    void setColAlignment(int col, int alignment);
    int FixedAlignment(int col) const;             // of the fixed rows; -1 = as the column
    void setFixedAlignment(int col, int alignment);
    QString ColComboList(int col) const;           // "A|B|C", "#1;A|#2;B", "|A|B" (typing allowed)
    void setColComboList(int col, const QString& list);
    QString ColEditMask(int col) const;            // "99/99/9999", "##:##", "999"
    void setColEditMask(int col, const QString& mask);
    QString ColFormat(int col) const;              // "hh:mm", "0.00"
    void setColFormat(int col, const QString& format);
    bool ColCheckBox(int col) const;               // every scrollable cell has a tick box
    void setColCheckBox(int col, bool on);
    QVariant ColData(int col) const;
    void setColData(int col, const QVariant& data);
    bool MergeCol(int col) const;
    void setMergeCol(int col, bool merge);

    // ---- Rows.
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);
    bool RowHidden(int row) const;
    void setRowHidden(int row, bool hidden);
    QColor RowBackColor(int row) const;
    void setRowBackColor(int row, const QColor& color);   // invalid colour = normal
    QColor RowForeColor(int row) const;
    void setRowForeColor(int row, const QColor& color);
    bool RowFontBold(int row) const;
    void setRowFontBold(int row, bool bold);
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant& data);
    bool MergeRow(int row) const;
    void setMergeRow(int row, bool merge);

    // ---- Rows as a list.
    void AddItem(const QString& tabbedText, int row = -1);   // cells from column 0, split at tabs; -1 = at the end
    void RemoveItem(int row);
    void Clear(ClearWhere where = ClearEverywhere, ClearWhat what = ClearEverything);
    // First row from startRow (-1: the first scrollable row) whose cell in
    // col equals text (or holds it, without fullMatch); -1 when none.
    int FindRow(const QString& text, int col, int startRow = -1, bool caseSensitive = true,
                bool fullMatch = true) const;
    // Sorting moves whole scrollable rows (texts, ticks, colours, heights,
    // hidden flags, row data); rows that compare equal keep their order.
    void Sort(SortOrder order, int col);
    void Sort(SortOrder order, int fromCol, int toCol);   // keys from fromCol to toCol, in that order
    void Sort(const QList<SortKey>& keys);
    void setSort(SortOrder order);                 // keys: the columns from Col to ColSel

    // ---- Look.
    QString FontName() const;
    void setFontName(const QString& name);
    double FontSize() const;
    void setFontSize(double points);
    QColor BackColor() const;
    void setBackColor(const QColor& color);
    QColor ForeColor() const;
    void setForeColor(const QColor& color);
    QColor BackColorFixed() const;
    void setBackColorFixed(const QColor& color);
    QColor ForeColorFixed() const;
    void setForeColorFixed(const QColor& color);
    QColor BackColorSel() const;
    void setBackColorSel(const QColor& color);
    QColor ForeColorSel() const;
    void setForeColorSel(const QColor& color);
    QColor GridColor() const;
    void setGridColor(const QColor& color);
    QColor GridColorFixed() const;
    void setGridColorFixed(const QColor& color);
    bool FocusRect() const;
    void setFocusRect(bool on);
    int HighLight() const;
    void setHighLight(int mode);                   // HighlightMode
    int MergeCells() const;
    void setMergeCells(int mode);                  // MergeMode
    CellRange MergedRange(int row, int col) const; // the block the cell is drawn in
    bool AllowUserResizing() const;                // column widths by dragging the header
    void setAllowUserResizing(bool on);
    bool Redraw() const;
    void setRedraw(bool on);                       // off while filling many cells
    int ClientWidth() const;                       // twips inside borders and scroll bars
    int ClientHeight() const;

    // ---- Cursor and selection. Row and Col are -1 when there is no cell.
    int Row() const;
    void setRow(int row);
    int Col() const;
    void setCol(int col);
    int RowSel() const;                            // the other end of the selection
    int ColSel() const;
    void setColSel(int col);
    // Cursor at (row, col), selection from there to (rowSel, colSel) (-1: the same).
    void Select(int row, int col, int rowSel = -1, int colSel = -1);
    int SelectionMode() const;
    void setSelectionMode(grid::SelectionMode mode);
    bool IsSelected(int row) const;
    void setIsSelected(int row, bool selected);
    int SelectedRows() const;
    int SelectedRow(int index) const;              // the index-th selected row, top down
    QList<int> SelectedRowList() const;
    int MouseRow() const;                          // the cell under the mouse, -1 when none
    int MouseCol() const;

    // ---- Scrolling.
    int TopRow() const;                            // topmost scrollable row shown
    void setTopRow(int row);
    int BottomRow() const;                         // last row shown, even in part
    int LeftCol() const;                           // leftmost scrollable column shown
    void setLeftCol(int col);
    void ShowCell(int row, int col);

    // ---- Editing.
    int Editable() const;                          // EditableMode
    void setEditable(EditableMode mode);
    void setEditable(bool on) { setEditable(on ? EditKbdMouse : EditNone); }
    QString ComboList() const;                     // offered by the next editor before the column's list
    void setComboList(const QString& list);
    int ComboIndex() const;                        // entry chosen in the open or last committed list; -1 none
    int ComboCount() const;                        // entries of the list the current cell offers
    QString ComboItem(int index) const;
    QString ComboData(int index) const;
    int EditMaxLength() const;                     // 0 = no limit
    void setEditMaxLength(int length);
    bool IsEditing() const;
    QString EditText() const;                      // the open editor's text (masked: with its blanks)
    void setEditText(const QString& text);
    int EditSelStart() const;
    void setEditSelStart(int position);
    int EditSelLength() const;
    void setEditSelLength(int length);
    // Tab and Shift+Tab. With TabCells they end the open edit (a refused
    // one keeps the cursor and the editor) and move the cursor along the
    // rows to the next or previous scrollable cell, shown, that the window
    // lets be edited: BeforeEdit is asked for each cell on the way, as for
    // an edit (whatever the editable mode), and the first it does not cancel
    // is taken; past the last such cell the cursor stays. The selection
    // moves with the cursor, as with the arrow keys, in every mode.
    int TabBehavior() const; // TabBehaviorMode
    void setTabBehavior(TabBehaviorMode mode);
    bool EditCell();                               // opens the current cell's editor; false when refused
    bool FinishEditing(bool cancel = false);       // false when ValidateEdit keeps the editor open

    // Windows key code of a key event (65 'A', 48 '0', 96 keypad 0, 13 Enter,
    // 37-40 arrows, 46 Delete, 112 F1, ...).
    static int keyCodeOf(const QKeyEvent* event);

    void keyboardSearch(const QString& search) override;

signals:
    void BeforeEdit(int row, int col, bool& cancel);
    void StartEdit(int row, int col, bool& cancel);
    void ValidateEdit(int row, int col, bool& cancel);
    void AfterEdit(int row, int col);
    void ChangeEdit();
    void KeyDownEdit(int row, int col, int& keyCode, Qt::KeyboardModifiers shift);
    void KeyPressEdit(int row, int col, int& keyAscii);
    void BeforeRowColChange(int oldRow, int oldCol, int newRow, int newCol, bool& cancel);
    void LeaveCell();
    void EnterCell();
    void RowColChange();
    void SelChange();
    void CellChanged(int row, int col);
    void KeyDown(int& keyCode, Qt::KeyboardModifiers shift);
    void KeyPress(int& keyAscii);
    void KeyUp(int& keyCode, Qt::KeyboardModifiers shift);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& position);
    void Click();
    void DblClick();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void updateGeometries() override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class FlexGridDelegate;
    friend class FlexGridHeader;
    friend class FlexGridCorner;
    friend class FlexGridSelectionModel;

    // Painting, shared by the cells, the fixed headers and the corner.
    void paintCell(QPainter* painter, const QRect& rect, int row, int col, bool selected, bool current) const;
    void paintFixedArea(QPainter* painter, const QRect& exposed, Qt::Orientation area, const QHeaderView* header) const;
    QFont cellFont(int row, int col) const;
    int fixedRowsHeightPx() const;
    int fixedColsWidthPx() const;
    int fixedRowPos(int row) const;
    int fixedColPos(int col) const;
    int fixedRowAt(int y) const;
    int fixedColAt(int x) const;
    int rowPx(int row) const;
    int colPx(int col) const;

    // Editors (created through the delegate).
    QWidget* createCellEditor(QWidget* parent, const QModelIndex& index);
    void loadEditor(QWidget* editor, const QModelIndex& index) const;
    void storeEditor(QWidget* editor, const QModelIndex& index);
    QString editorText(const QWidget* editor) const;
    QString effectiveComboList(int col) const;
    bool openEditor(const QModelIndex& index, EditTrigger trigger, QEvent* event);
    bool finishEditForMove();
    bool keyFromEditor() const;
    void tabToCell(bool forward);

    // Cursor.
    bool aboutToMoveCursor(const QModelIndex& next);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void moveCursorTo(int row, int col);
    void placeCursorIfLost();
    bool rowSelection() const { return m_selectionMode != SelectFree; }

    // Fixed cells and tick boxes.
    void toggleCheck(int row, int col);
    void fixedMouseEvent(QMouseEvent* event, int row, int col);

    // Keeping the view in step with the model.
    void syncRow(int row);
    void syncCol(int col);
    void syncFixedArea();
    void markSpansDirty();
    void updateSpans();
    void updateDefaultRowHeight();

    FlexGridModel* m_model = nullptr;
    FlexGridDelegate* m_delegate = nullptr;
    FlexGridHeader* m_topHeader = nullptr;
    FlexGridHeader* m_leftHeader = nullptr;
    FlexGridCorner* m_corner = nullptr;

    int m_editable = EditNone;
    int m_tabBehavior = TabControls;
    int m_selectionMode = SelectFree;
    bool m_focusRect = true;
    int m_highlight = HighlightAlways;
    bool m_allowResizing = false;
    bool m_redraw = true;
    QColor m_backColor, m_foreColor, m_backColorFixed, m_foreColorFixed, m_backColorSel, m_foreColorSel;
    QColor m_gridColor, m_gridColorFixed;
    int m_defaultColPx = 64;
    int m_defaultRowPx = 20;

    QString m_comboList;
    int m_comboIndex = -1;
    int m_editMaxLength = 0;
    QPointer<QWidget> m_editor;
    int m_editRow = -1;
    int m_editCol = -1;
    bool m_inValidate = false;
    bool m_keepEditor = false;
    bool m_enterEndsStep = false; // a key on a drop-down's closed list has just ended its edit
    bool m_committed = false;
    QPointer<QWidget> m_failedEditor;
    QString m_failedText;

    int m_colSel = -1;
    int m_mouseRow = -1;
    int m_mouseCol = -1;
    QPersistentModelIndex m_pressIndex;
    bool m_settingSizes = false;
    bool m_spansDirty = false;
    bool m_spanUpdatePosted = false;
    int m_spanCount = 0;
};

} // namespace grid
