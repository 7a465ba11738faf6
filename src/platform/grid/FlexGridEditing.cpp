// Editing, the cursor, keys and the mouse of the FlexGrid.
#include "platform/grid/FlexGrid.h"

#include "platform/grid/CellFormat.h"
#include "platform/grid/FlexGridDelegate.h"
#include "platform/grid/FlexGridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

#include <utility>

namespace grid {

namespace {

// Turns a character back into a Qt key code for a made-up key event. Lower-case letters map onto
// Qt's letter keys, which carry upper-case values, so 'b' gives Key_B. Other printable ASCII from
// space to '~' has the same value as its Qt key. Anything else gives Key_unknown.
Qt::Key keyForChar(int ch)
{
    if (ch >= 'a' && ch <= 'z')
        return Qt::Key(ch - 'a' + Qt::Key_A);
    if (ch >= 0x20 && ch < 0x7F)
        return Qt::Key(ch);
    return Qt::Key_unknown;
}

// The editor of a drop-down cell. QComboBox reports an entry reached by a
// key on the closed list (an arrow, a letter) as activated, just as one
// picked from the open list; both end the edit, but the Enter that follows a
// step belongs to it, so keys that step through the list are told apart.
class CellComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    // True only while keyPressEvent below runs, so an activated signal raised inside it is known
    // to come from a key step.
    bool stepping() const { return m_stepping; }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The rollback restores the flag when the scope ends, whichever way the base handler
        // returns.
        const QScopedValueRollback steps(m_stepping, true);
        QComboBox::keyPressEvent(event);
    }

private:
    bool m_stepping = false;
};

bool isEnter(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

} // namespace

// ---------------------------------------------------------------- editing

int FlexGrid::Editable() const
{
    return m_editable;
}

void FlexGrid::setEditable(EditableMode mode)
{
    m_editable = mode;
    // Keys start an edit in both keyboard modes; a double click does so only in EditKbdMouse.
    // EditNone turns every trigger off. mouseReleaseEvent also checks EditKbdMouse before toggling
    // tick boxes.
    switch (mode) {
    case EditNone: setEditTriggers(NoEditTriggers); break;
    case EditKbd: setEditTriggers(AnyKeyPressed | EditKeyPressed); break;
    case EditKbdMouse: setEditTriggers(AnyKeyPressed | EditKeyPressed | DoubleClicked); break;
    }
}

int FlexGrid::TabBehavior() const
{
    return m_tabBehavior;
}

void FlexGrid::setTabBehavior(TabBehaviorMode mode)
{
    m_tabBehavior = mode;
    // Tab reaches keyPressEvent only with the view's own tab navigation.
    setTabKeyNavigation(mode == TabCells);
}

// Moves the cursor to the next or previous scrollable cell in reading order. It wraps between the
// last column and the first non-fixed column of the neighbouring row, and skips hidden, zero-size,
// fixed and BeforeEdit-cancelled cells. Running past the first or last scrollable row stops it
// without moving, so the cursor never wraps round the whole grid.
void FlexGrid::tabToCell(bool forward)
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    const int fr = FixedRows(), fc = FixedCols(), rows = Rows(), cols = Cols();
    const auto shown = [this](int row, int col) {
        return !isRowHidden(row) && !isColumnHidden(col) && rowHeight(row) > 0 && columnWidth(col) > 0;
    };
    int row = current.row(), col = current.column();
    for (;;) {
        // With fc = 1 and cols = 4, a forward step from column 3 gives 4, which wraps to column 1
        // of the next row. A back step from column 1 gives 0, which wraps to column 3 of the row
        // above.
        col += forward ? 1 : -1;
        if (col >= cols) {
            col = fc;
            ++row;
        } else if (col < fc) {
            col = cols - 1;
            --row;
        }
        if (row < fr || row >= rows)
            return;
        if (!shown(row, col) || m_model->isFixed(row, col))
            continue;
        // Asked whatever the editable mode: a window that switches editing
        // on and off per key still names its editable cells here.
        bool cancel = false;
        emit BeforeEdit(row, col, cancel);
        if (cancel)
            continue;
        // The selection follows the cursor as the arrow keys move it, in the
        // list-box mode too (there it is otherwise the user's alone).
        QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
        if (rowSelection())
            command |= QItemSelectionModel::Rows;
        selectionModel()->setCurrentIndex(m_model->index(row, col), command);
        return;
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
    // While a drop-down editor is open, the live index is read from it. Otherwise the value comes
    // from the last storeEditor, or is -1 after a tick toggle or a fresh edit start.
    if (auto* combo = qobject_cast<QComboBox*>(m_editor.data()))
        return combo->currentIndex();
    return m_comboIndex;
}

int FlexGrid::ComboCount() const
{
    // Parses the list that applies to the cursor column: the grid-wide list if set, else the
    // column's own.
    return int(parseComboList(effectiveComboList(Col())).items.size());
}

QString FlexGrid::ComboItem(int index) const
{
    const grid::ComboList list = parseComboList(effectiveComboList(Col()));
    // An index out of range gives an empty string rather than failing.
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
    // Negative lengths clamp to 0, which createCellEditor treats as no limit.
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
    // With no editor open, nothing happens.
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

// Returns the field an editor types into: a line edit itself, or an editable drop-down's line
// edit. A fixed-list drop-down has none, so the selection properties below read 0 and ignore
// writes there.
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
    // With no selection, the start is the caret position.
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
    // Selects length characters from the current start, so setting the start first and then the
    // length selects a range.
    if (QLineEdit* line = lineOf(m_editor))
        line->setSelection(EditSelStart(), length);
}

// Starts an edit on the cursor cell as if every trigger were allowed. An edit already open must
// end first; this fails if the window refuses its text in ValidateEdit.
bool FlexGrid::EditCell()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    if (IsEditing() && !FinishEditing(false))
        return false;
    return edit(current, AllEditTriggers, nullptr);
}

// Ends the open edit. Cancel drops the text without asking the window. Otherwise commitData asks
// ValidateEdit. If the window refuses, m_keepEditor is set, the editor gets the focus back and
// false is returned. True means there was no edit or it has ended.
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
        // The ValidateEdit handler may already have closed the editor, so the pointer is checked
        // again.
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

// Qt calls this for every edit trigger. Triggers the grid's mode does not allow, and the no-edit
// and current-changed cases, go to the base class unchanged. AllEditTriggers comes from EditCell
// and bypasses the mode. Fixed cells, and a second edit while one is open, are refused.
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
    // Tick-box cells never open an editor, whatever the trigger.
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

// Asks the window twice, BeforeEdit then StartEdit. Either may cancel, and either may change the
// grid, so the cell is checked again after each. The edit cell is recorded before the base edit
// call because the key filter and editorText read it while the editor exists. A refused base call
// resets it to -1.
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

// Called by the delegate from Qt's edit. It builds a drop-down when a combo list applies to the
// column, otherwise a frameless line edit. The result is recorded as m_editor, the one editor the
// grid tracks.
QWidget* FlexGrid::createCellEditor(QWidget* parent, const QModelIndex& index)
{
    const int row = index.row(), col = index.column();
    const QString list = effectiveComboList(col);
    QWidget* editor = nullptr;
    if (!list.isEmpty()) {
        const grid::ComboList items = parseComboList(list);
        auto* combo = new CellComboBox(parent);
        combo->setEditable(items.editable);
        combo->setFrame(false);
        for (const grid::ComboItem& item : items.items)
            combo->addItem(item.text, item.data);
        // Picking an entry from the list ends the edit, as in a drop-down
        // cell, and so does stepping to one with a key on the closed list.
        // The Enter that follows such a step is taken as that edit's own:
        // it never reaches a dialog's default button.
        connect(combo, &QComboBox::activated, this, [this, combo](int) {
            // Activations from a drop-down that is no longer the open editor are ignored.
            if (m_editor != combo)
                return;
            const bool stepped = combo->stepping();
            // Commit and close go through the delegate's signals, so they reach this grid's
            // commitData and closeEditor, where ValidateEdit can refuse them. A refused edit stays
            // open, and m_editor still points at it.
            emit m_delegate->commitData(combo);
            if (m_editor == combo)
                emit m_delegate->closeEditor(combo, QAbstractItemDelegate::SubmitModelCache);
            // Only a key step that really closed the editor arms m_enterEndsStep; keyPressEvent
            // reads and clears it on the next key.
            m_enterEndsStep = stepped && m_editor.isNull();
        });
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo] {
            if (m_editor == combo)
                emit ChangeEdit();
        });
        if (QLineEdit* line = combo->lineEdit()) {
            // Typed keys reach the inner line edit rather than the drop-down, so the filter goes
            // there for KeyDownEdit and KeyPressEdit to see them.
            line->installEventFilter(this);
            connect(line, &QLineEdit::textEdited, this, [this] { emit ChangeEdit(); });
        }
        editor = combo;
    } else {
        auto* line = new QLineEdit(parent);
        line->setFrame(false);
        const QString mask = m_model->colInfo(col).editMask;
        // An edit mask wins over the length limit; a limit of 0 leaves Qt's default.
        if (!mask.isEmpty())
            line->setInputMask(toQtInputMask(mask));
        else if (m_editMaxLength > 0)
            line->setMaxLength(m_editMaxLength);
        // Only the horizontal part of the cell's alignment is kept.
        line->setAlignment(toQtAlignment(m_model->alignment(row, col)) & Qt::AlignHorizontal_Mask);
        connect(line, &QLineEdit::textEdited, this, [this] { emit ChangeEdit(); });
        editor = line;
    }
    editor->setFont(cellFont(row, col));
    // The grid filters the editor's key presses in eventFilter.
    editor->installEventFilter(this);
    m_editor = editor;
    return editor;
}

// Signals are blocked so that setting the start value raises no ChangeEdit. Text missing from the
// list leaves nothing chosen (index -1), but an editable drop-down still shows it as typed text.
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
    // The chosen index is stored for ComboIndex before the check below, so a fixed list with
    // nothing chosen still reports -1.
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
        // Masked text is rebuilt from the displayed text with the column's mask. The open editor
        // uses the recorded edit column; any other editor uses the cursor's column.
        const int col = editor == m_editor ? m_editCol : currentIndex().column();
        return maskedEditorText(line->displayText(), col >= 0 ? m_model->colInfo(col).editMask : QString());
    }
    return {};
}

// Qt calls this when an editor's data should be saved: on focus loss, Enter or activation, and
// from FinishEditing. For the tracked editor, ValidateEdit is asked first. Only on approval does
// the base class call the delegate's setModelData. m_committed then lets closeEditor raise
// AfterEdit.
void FlexGrid::commitData(QWidget* editor)
{
    if (m_inValidate)
        return;   // a focus change while the window answers ValidateEdit
    if (editor != m_editor) {
        QTableView::commitData(editor);
        return;
    }
    // The window's handler may delete or replace the editor; the guard catches both, and then
    // nothing more is done.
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
        // The call is queued, so the refusal is remembered only until control returns to the event
        // loop.
        QMetaObject::invokeMethod(this, [this] { m_failedEditor = nullptr; }, Qt::QueuedConnection);
        return;
    }
    m_failedEditor = nullptr;
    QTableView::commitData(editor);
    m_committed = true;
}

// Qt's request to close an editor. After a refusal, the next close gives the editor the focus back
// and leaves it open. Otherwise the grid forgets the edit before the base class removes the
// editor, then raises AfterEdit only if the edit was committed, so a cancelled edit raises none.
void FlexGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_inValidate)
        return;
    if (editor == m_editor && m_keepEditor) {
        m_keepEditor = false;
        editor->setFocus();
        return;
    }
    // Tab and Shift+Tab out of the editor: the edit ends here, the cursor
    // moves on below (with TabCells) once AfterEdit has run.
    const bool tab = hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem;
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    // The tab hints become a plain submit, so the base class does not move the cursor itself.
    // tabToCell does it instead and skips cells the window refuses.
    if (tab)
        hint = QAbstractItemDelegate::SubmitModelCache;
    const bool ours = editor == m_editor;
    // Row and column are copied before the fields are reset, so AfterEdit still gets them.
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
    // If an AfterEdit handler opened a new edit, the cursor stays where it is.
    if (ours && tab && m_tabBehavior == TabCells && !IsEditing())
        tabToCell(forward);
}

// Toggles a tick box once BeforeEdit allows it: Checked becomes Unchecked, and any other boxed
// state becomes Checked. For example, a merged block over rows 2–3 of column 4 sets both cells;
// cells of the block without a box are left alone.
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
    // A tick toggle involves no drop-down choice, so ComboIndex reads -1.
    m_comboIndex = -1;
    emit AfterEdit(row, col);
}

// ---------------------------------------------------------------- cursor

bool FlexGrid::aboutToMoveCursor(const QModelIndex& next)
{
    // Runs before any cursor move. An open edit must end and pass ValidateEdit, then
    // BeforeRowColChange may cancel, with -1 for a missing cell on either side. LeaveCell is
    // raised only when there was a cell to leave. False keeps the cursor where it is.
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
    // m_colSel follows the cursor column, or is -1 with no cursor; EnterCell comes before
    // RowColChange.
    m_colSel = current.isValid() ? current.column() : -1;
    emit EnterCell();
    emit RowColChange();
}

// Invalid positions are ignored. In list-box mode the cursor moves without touching the selection.
// In other modes the selection becomes the new cell, or its whole row with row selection.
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

// Puts the cursor on the first visible scrollable cell when it is missing or lies in the fixed
// area. It does nothing if the grid has no scrollable rows or columns. If every scrollable row or
// column is hidden, the first one is used anyway.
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
    // SelChange comes after the base class has updated the view.
    emit SelChange();
}

// ---------------------------------------------------------------- keys and mouse

int FlexGrid::keyCodeOf(const QKeyEvent* event)
{
    // Turns a Qt key into the numeric code reported by KeyDown, KeyUp and KeyDownEdit; a handler
    // that sets the code to 0 swallows the key. Digits depend on the keypad flag: Key_5 gives 53,
    // keypad 5 gives 101. Letters start at 65 and F1 gives 112. Keys without a mapping pass
    // through as their Qt value.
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
    // Several keys depend on the keypad flag. Plus gives 107 on the keypad and 187 otherwise, the
    // same code as Equal.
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
    // True when the focus is in the open editor or one of its children.
    return m_editor && focus && (focus == m_editor || m_editor->isAncestorOf(focus));
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    // The flag is read and cleared on every key, so it covers only the key right after a drop-down
    // step.
    const bool enterEndsStep = std::exchange(m_enterEndsStep, false);
    if (keyFromEditor()) {
        QTableView::keyPressEvent(event);
        // Enter in an open editor ends that edit (the delegate commits it)
        // and nothing else: it never reaches a dialog's default button.
        if (isEnter(event))
            event->accept();
        return;
    }
    // Keys not from the editor go to the window first: KeyDown with the code, then KeyPress with
    // the character. Either may set its value to 0 to swallow the key.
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
            // KeyPress changed the character, so a key event for the new one is handled instead.
            // For example, a handler that turns 'a' into 65 makes the view handle Key_A with text
            // "A", which can start an edit with that letter.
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
    // Ctrl+Tab and Alt+Tab are left alone.
    if (m_tabBehavior == TabCells && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        tabToCell(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    // An Enter right after a key step closed a drop-down is swallowed, so it does not also reach a
    // dialog's default button.
    if (enterEndsStep && isEnter(event))
        event->accept();
}

void FlexGrid::keyReleaseEvent(QKeyEvent* event)
{
    // Release events follow the same path as presses: the editor's keys skip KeyUp, and a code set
    // to 0 swallows the key.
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
    // The cell under the mouse is kept for the window, with -1 when the pointer is over no cell.
    m_mouseRow = at.isValid() ? at.row() : -1;
    m_mouseCol = at.isValid() ? at.column() : -1;
    QTableView::mouseMoveEvent(event);
}

// MouseDown is raised before anything else, so the window sees every press, with the point in grid
// coordinates.
void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    m_mouseRow = at.isValid() ? at.row() : -1;
    m_mouseCol = at.isValid() ? at.column() : -1;
    // Any mouse press disarms the Enter swallowing left by a drop-down step.
    m_enterEndsStep = false;
    emit MouseDown(event->button(), event->modifiers(), viewport()->mapTo(this, event->position().toPoint()));
    if (event->button() == Qt::RightButton) {
        // A right click leaves cursor and selection alone, so that a context
        // menu acts on the rows the user selected.
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    // If the open edit will not end, the press is swallowed and the cursor stays on the edited
    // cell.
    if (IsEditing() && !finishEditForMove()) {
        event->accept();
        return;
    }
    // Recorded so that a release on the same cell can toggle its tick box.
    m_pressIndex = at;
    QTableView::mousePressEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    const QModelIndex at = indexAt(event->position().toPoint());
    // A tick box toggles only when the press and release hit the same cell and mouse editing is
    // allowed. The base release runs first, so the cursor has settled by then. MouseUp follows
    // every release, and Click each left-button one.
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
    // Double clicks with other buttons are swallowed and raise nothing.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    m_pressIndex = at;
    QTableView::mouseDoubleClickEvent(event);
    emit DblClick();
}

// Handles mouse events on the fixed rows and columns, given their row and column (row -1 for no
// cell). Points are mapped to grid coordinates from the global position. A left press on a row's
// fixed cell moves the cursor to that row. The view's selectionCommand chooses the selection
// change for the event's modifiers.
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
            // The current column is kept when it is scrollable; otherwise target starts at -1 and
            // becomes the first visible column from FixedCols on.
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
        // Toggling follows the same rule as in mouseReleaseEvent: the press and release must hit
        // the same cell.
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
    // Catches key presses sent to the open editor or its children before they arrive. KeyDownEdit
    // and KeyPressEdit get the edit cell, can swallow a key by setting its value to 0, and
    // KeyPressEdit can change the character typed.
    if (event->type() == QEvent::KeyPress && m_editor && watched->isWidgetType()
        && (watched == m_editor || m_editor->isAncestorOf(static_cast<QWidget*>(watched)))) {
        auto* key = static_cast<QKeyEvent*>(event);
        int code = keyCodeOf(key);
        emit KeyDownEdit(m_editRow, m_editCol, code, key->modifiers());
        if (code == 0)
            return true;
        const QString text = key->text();
        // m_editor is checked again because a KeyDownEdit handler may have closed the editor.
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
                // With the grid's signals blocked, that second pass raises no KeyDownEdit or
                // KeyPressEdit, so the window is not asked twice.
                const QSignalBlocker quiet(this);
                QCoreApplication::sendEvent(watched, &replaced);
                return true;
            }
        }
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace grid
