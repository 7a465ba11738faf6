/*
 * Shows and edits one exam group's own candidates in the grid vsfDSHS, chosen with cboNhom, whose
 * entries follow m_groups index for index. Each grid row carries hidden cells for the candidate
 * code (empty until saved), the sort key derived from the name and an update mark. Edits set that
 * mark and m_changed, and deletions only hide rows. SaveData hands every row to
 * owncandidates::SaveList and writes the returned codes back. An import from Excel runs in
 * frmImHSExcel while m_importing blocks the list; it removes the new-entry row first, and Timer1,
 * which the import window starts when it closes, finishes the import.
 */
#include "candidates/frmNHDSHS.h"

#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/ProgressBar.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;
using owncandidates::Candidate;
using owncandidates::ListRow;

namespace {

constexpr int HelpContextOwnList = 9;
// Asked before unsaved changes are left behind, by a group change or by Exit; Yes saves first, and
// any other answer drops the changes.
const QString SaveQuestion = u"Dữ liệu đã thay đổi. Bạn có muốn ghi lại không?<iq><by Ghi lại><bn Không>"_s;

// The grid's text in the stored character set DataCharset; length checks, the sort key and the
// saved name all use this form.
QString stored(const QString& shownText)
{
    return VietTextHelper::encode(shownText, DataCharset);
}

// A typed text as the list holds it: blanks folded and trimmed.
QString typed(const QString& text)
{
    return VietTextHelper::NormalizeInput(text, VietTextHelper::Unicode);
}

// The limit counts stored characters, not shown ones; ValidateEdit enforces it.
constexpr int NameLength = owncandidates::StoredNameLength;
constexpr int BirthLength = 10;

} // namespace

frmNHDSHS::frmNHDSHS(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    // Closing the window does not destroy it by itself.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // Timer1 only finishes an import: each tick checks whether the import window is still there.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    SetUpToolbarButtons(this,
                        {{tbrSave, QStyle::SP_DialogSaveButton},
                         {tbrDel, QStyle::SP_TrashIcon},
                         {tbrImport, QStyle::SP_ArrowDown},
                         {tbrExport, QStyle::SP_ArrowUp},
                         {tbrHelp, QStyle::SP_DialogHelpButton},
                         {tbrExit, QStyle::SP_DialogCloseButton}},
                        [this](const QString& key) { Toolbar1_ButtonClick(key); });
    connect(cboNhom, &QComboBox::activated, this, [this](int) { cboNhom_Click(); });
    connect(vsfDSHS, &grid::FlexGrid::BeforeEdit, this,
            [this](int row, int col, bool& cancel) { vsfDSHS_BeforeEdit(row, col, cancel); });
    connect(vsfDSHS, &grid::FlexGrid::StartEdit, this,
            [this](int row, int col, bool& cancel) { vsfDSHS_StartEdit(row, col, cancel); });
    connect(vsfDSHS, &grid::FlexGrid::KeyPressEdit, this,
            [this](int row, int col, int& keyAscii) { vsfDSHS_KeyPressEdit(row, col, keyAscii); });
    connect(vsfDSHS, &grid::FlexGrid::ValidateEdit, this,
            [this](int row, int col, bool& cancel) { vsfDSHS_ValidateEdit(row, col, cancel); });
    connect(vsfDSHS, &grid::FlexGrid::AfterEdit, this, [this](int row, int col) { vsfDSHS_AfterEdit(row, col); });
    // Delete deletes the selected candidates wherever the focus is in the window.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    // Delete fires whenever the focus is in this window or any of its children, not only in the
    // grid.
    del->setContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QShortcut::activated, this, [this] { DeleteSelectedRows(); });

    // The load.
    if (DataFont.isSet()) {
        ApplyDataFont(this, DataFont.name, DataFont.size);
        QFont font = cboNhom->font();
        font.setFamily(DataFont.name);
        font.setPointSizeF(10);
        cboNhom->setFont(font);
    }
    // LoadData's result replaces this: false when there is no exam group or the group list cannot
    // be read.
    blLoaded = true;
    m_changed = false;

    grid::FlexGrid* g = vsfDSHS;
    g->setCols(ColumnCount);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setRows(1);
    // Several rows may be selected at once, which DeleteSelectedRows relies on.
    g->setSelectionMode(grid::SelectListBox);
    g->setEditable(grid::EditKbdMouse);
    // Tab goes on to the next cell to type into: name, birth date, gender.
    g->setTabBehavior(grid::TabCells);
    // Each resize of the grid's viewport comes through eventFilter, which lays the columns out
    // again.
    g->viewport()->installEventFilter(this);
    const struct
    {
        const char16_t* key;
        const char16_t* header;
        bool hidden;
        int alignment;
    } columns[ColumnCount] = {
        {u"stt", u"STT", false, grid::AlignCenterCenter},
        {u"hoten", u"Họ và tên", false, grid::AlignLeftCenter},
        {u"ngaysinh", u"Ngày sinh", false, grid::AlignCenterCenter},
        {u"gioitinh", u"Giới tính", false, grid::AlignCenterCenter},
        {u"mahocsinh", u"", true, grid::AlignGeneral},
        {u"hotenindex", u"", true, grid::AlignGeneral},
        {u"update", u"", true, grid::AlignGeneral},
    };
    for (int c = 0; c < ColumnCount; ++c) {
        g->setColKey(c, QString::fromUtf16(columns[c].key));
        g->setTextMatrix(0, c, QString::fromUtf16(columns[c].header));
        g->setColHidden(c, columns[c].hidden);
        g->setColAlignment(c, columns[c].alignment);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
    }

    lblSchool->setText(ShownText(SchoolName));
    lblNamhoc->setText(CurrentSchoolYear);
    blLoaded = LoadData();
}

frmNHDSHS::~frmNHDSHS() = default;

void frmNHDSHS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowMaximisedWithoutControlBox(this);
    layoutColumns();
}

bool frmNHDSHS::eventFilter(QObject* watched, QEvent* event)
{
    // The grid fills the window (its layout); its columns follow its width.
    if (watched == vsfDSHS->viewport() && event->type() == QEvent::Resize)
        layoutColumns();
    return QWidget::eventFilter(watched, event);
}

// For example, a client width of 760 gives w = 100, so the widths are 100, 300, 200 and 100, which
// is 700 in all. A width under 67 gives w = 0, and the widths are left alone. The hidden columns
// keep their own widths.
void frmNHDSHS::layoutColumns()
{
    // The shown columns share the grid's width 1 : 3 : 2 : 1. Each width is
    // rounded to whole pixels, so four pixels (60 twips) are kept back lest
    // the rounding call up a horizontal scroll bar.
    const int w = (vsfDSHS->ClientWidth() - 60) / 7;
    if (w <= 0)
        return;
    vsfDSHS->setColWidth(ColStt, w);
    vsfDSHS->setColWidth(ColHoten, 3 * w);
    vsfDSHS->setColWidth(ColNgaysinh, 2 * w);
    vsfDSHS->setColWidth(ColGioitinh, w);
}

bool frmNHDSHS::LoadData()
{
    const HourglassCursor busy;
    try {
        // Read in the order entered; cboNhom gets one entry per group in the same order, so a
        // combo index is also an index into m_groups.
        m_groups = ReadExamGroupList(YearConnection, ExamGroupOrder::AsEntered);
        if (m_groups.isEmpty()) {
            ShowMessage(ProductTitle(), u"Bạn chưa nhập danh sách nhóm dự thi.<bo Đóng>"_s);
            return false;
        }
        cboNhom->clear();
        for (const ExamGroupEntry& group : m_groups)
            cboNhom->addItem(ShownText(group.name));
        cboNhom->setCurrentIndex(0);
        // The window opens even when the first group's list cannot be read.
        loadGroup(0);
        return true;
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"LoadData"_s);
        return false;
    }
}

// Empty while no group is loaded: m_groupIndex is -1 during a reload and after a failed read.
QString frmNHDSHS::currentGroupCode() const
{
    return m_groupIndex >= 0 && m_groupIndex < m_groups.size() ? m_groups.at(m_groupIndex).code : QString();
}

bool frmNHDSHS::importOpen() const
{
    // importWindow may still point to a window that has been unloaded, so both checks are needed.
    return importWindow && Forms::isLoaded(importWindow);
}

void frmNHDSHS::cboNhom_Click()
{
    const int index = cboNhom->currentIndex();
    // The activated signal also fires when the same entry is picked again.
    if (index < 0 || index == m_groupIndex)
        return; // the group shown already: neither asks nor reloads
    if (m_importing) {
        // The import appends to the list shown: no other group meanwhile.
        cboNhom->setCurrentIndex(m_groupIndex);
        return;
    }
    loadGroup(index);
}

bool frmNHDSHS::loadGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return false;
    // The question comes before the grid is cleared. Answering No drops the changes, because
    // m_changed is reset below.
    if (m_changed && ShowMessage(ProductTitle(), SaveQuestion) == msgbox::ResultYes && !SaveData()) {
        // A refused or failed save keeps the changes and the group they belong to.
        cboNhom->setCurrentIndex(m_groupIndex);
        return false;
    }
    m_changed = false;
    const HourglassCursor busy;
    // m_filling keeps the edit handlers quiet while the grid is rebuilt.
    m_filling = true;
    vsfDSHS->setRows(1);
    // Stays -1 if the read throws, so no group counts as loaded and choosing any entry reloads.
    m_groupIndex = -1;
    bool filled = false;
    try {
        const QList<Candidate> rows = owncandidates::ReadCandidates(YearConnection, m_groups.at(index).code);
        m_groupIndex = index;
        filled = vsfFillData(rows);
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cboNhom_Click"_s);
        vsfDSHS->setRows(1);
        lblToTal->clear();
    }
    m_filling = false;
    return filled;
}

bool frmNHDSHS::vsfFillData(const QList<Candidate>& rows)
{
    const HourglassCursor busy;
    grid::FlexGrid* g = vsfDSHS;
    // The count covers the rows read; rows added or deleted later do not change it.
    lblToTal->setText(u"Số học sinh đăng ký: "_s + QString::number(rows.size()));
    g->setRedraw(false);
    g->setRows(1 + int(rows.size()));
    int r = 1;
    for (const Candidate& row : rows) {
        g->setTextMatrix(r, ColStt, QString::number(r));
        g->setTextMatrix(r, ColHoten, ShownText(row.name));
        g->setTextMatrix(r, ColNgaysinh, owncandidates::BirthText(row.birth));
        // The gender cell's check state holds the male flag, and its text is always derived from
        // that state.
        g->setTextMatrix(r, ColGioitinh, ShownGender(row.male));
        g->setCellChecked(r, ColGioitinh, row.male ? grid::Checked : grid::Unchecked);
        g->setTextMatrix(r, ColMahocsinh, row.code);
        g->setTextMatrix(r, ColHotenindex, row.sortKey);
        g->setCellChecked(r, ColUpdate, grid::Unchecked);
        ++r;
    }
    // Every filled list ends with the new-entry row, and vsfFillData always returns true.
    AddNewRowLine();
    g->setRedraw(true);
    return true;
}

void frmNHDSHS::AddNewRowLine()
{
    grid::FlexGrid* g = vsfDSHS;
    const int r = g->Rows();
    g->setRows(r + 1);
    // isNewEntryRow recognises this row by the "-->" number together with its place as the last
    // row.
    g->setTextMatrix(r, ColStt, u"-->"_s);
    g->setTextMatrix(r, ColGioitinh, ShownGender(false));
    g->setCellChecked(r, ColGioitinh, grid::Unchecked);
    g->setCellChecked(r, ColUpdate, grid::Unchecked);
}

bool frmNHDSHS::isNewEntryRow(int row) const
{
    // While an import runs there is no new-entry row, so no row counts as one, even one whose
    // number reads "-->".
    return !m_importing && row == vsfDSHS->Rows() - 1 && vsfDSHS->TextMatrix(row, ColStt) == u"-->"_s;
}

// One ListRow per grid row from row 1 on. Because the new-entry row is always last, index i stands
// for grid row i + 1, which SaveData and CheckNames rely on. A hidden row goes in as a deletion.
QList<ListRow> frmNHDSHS::listRows() const
{
    QList<ListRow> rows;
    const grid::FlexGrid* g = vsfDSHS;
    for (int r = 1; r < g->Rows(); ++r) {
        if (isNewEntryRow(r))
            continue;
        rows << ListRow{g->TextMatrix(r, ColMahocsinh),
                        stored(g->TextMatrix(r, ColHoten)),
                        g->TextMatrix(r, ColNgaysinh),
                        g->CellChecked(r, ColGioitinh) == grid::Checked,
                        g->TextMatrix(r, ColHotenindex),
                        g->CellChecked(r, ColUpdate) == grid::Checked,
                        g->RowHidden(r)};
    }
    return rows;
}

void frmNHDSHS::vsfDSHS_BeforeEdit(int row, int col, bool& cancel)
{
    if (m_filling)
        return;
    if (col != ColHoten && col != ColNgaysinh && col != ColGioitinh) {
        cancel = true; // the number and the hidden cells are the list's own
        return;
    }
    // Kept in normalised form so AfterEdit can compare it with the normalised new text and mark
    // only real changes.
    m_oldValue = typed(vsfDSHS->TextMatrix(row, col));
    // A new candidate is begun by its name.
    if (isNewEntryRow(row) && col != ColHoten)
        cancel = true;
}

void frmNHDSHS::vsfDSHS_StartEdit(int, int col, bool&)
{
    // Name and date edits get their length limits; the gender cell is given 0.
    vsfDSHS->setEditMaxLength(col == ColHoten ? NameLength : col == ColNgaysinh ? BirthLength : 0);
}

void frmNHDSHS::vsfDSHS_KeyPressEdit(int, int col, int& keyAscii)
{
    if (col != ColNgaysinh)
        return;
    // Digits, the marks a date is read with ("/", "-", "."), Backspace,
    // Enter and blanks; Escape still drops the edit.
    const bool allowed = (keyAscii >= '0' && keyAscii <= '9') || keyAscii == '/' || keyAscii == '-'
        || keyAscii == '.' || keyAscii == 8 || keyAscii == 13 || keyAscii == 32 || keyAscii == 27;
    if (!allowed)
        keyAscii = 0;
}

void frmNHDSHS::vsfDSHS_ValidateEdit(int, int col, bool& cancel)
{
    if (col == ColHoten) {
        // The limit is the stored name's: in a legacy character set a toned
        // letter may take two, so the name shown is cut to what is stored.
        QString text = vsfDSHS->EditText();
        // Characters are chopped from the end one at a time until the stored form fits, so a toned
        // letter that is stored as two characters frees two at once.
        if (stored(text).size() > NameLength) {
            while (!text.isEmpty() && stored(text).size() > NameLength)
                text.chop(1);
            vsfDSHS->setEditText(text);
        }
        return;
    }
    if (col != ColNgaysinh)
        return;
    // The current year is passed along with the typed text. An unreadable date shows a message and
    // cancels the edit; a readable one replaces the text with the normalised form.
    const std::optional<QString> date = NormaliseTypedDate(vsfDSHS->EditText(), QDate::currentDate().year());
    if (!date) {
        ShowMessage(ProductTitle(), u"Dữ liệu ngày không hợp lệ!<bo Đồng ý><ix>"_s);
        cancel = true;
        return;
    }
    vsfDSHS->setEditText(*date);
}

void frmNHDSHS::vsfDSHS_AfterEdit(int row, int col)
{
    grid::FlexGrid* g = vsfDSHS;
    if (m_filling || row < g->FixedRows() || row >= g->Rows())
        return;
    if (col == ColGioitinh) {
        // For gender the new text comes from the check state, and the row is marked only when that
        // text differs from the one shown before the edit.
        const QString text = ShownGender(g->CellChecked(row, col) == grid::Checked);
        g->setTextMatrix(row, col, text);
        if (text != m_oldValue) {
            g->setCellChecked(row, ColUpdate, grid::Checked);
            m_changed = true;
        }
        return;
    }
    if (col != ColHoten && col != ColNgaysinh)
        return;
    const QString value = typed(g->TextMatrix(row, col));
    g->setTextMatrix(row, col, value);
    if (value == m_oldValue)
        return;
    g->setCellChecked(row, ColUpdate, grid::Checked);
    if (col == ColHoten) {
        // Any name change recomputes the sort key from the stored form of the name.
        g->setTextMatrix(row, ColHotenindex, owncandidates::SortKeyOf(stored(value), DataCharset));
        if (isNewEntryRow(row)) {
            // Numbered on from the nearest shown candidate row above.
            QStringList numbers;
            QList<bool> hidden;
            for (int r = 1; r <= row; ++r) {
                numbers << g->TextMatrix(r, ColStt);
                hidden << g->RowHidden(r);
            }
            // The list holds the numbers of rows 1 to row, so index row - 1 is the new row itself;
            // it takes the last number returned. The row then becomes a candidate row, and a fresh
            // new-entry row is added below it.
            g->setTextMatrix(row, ColStt, owncandidates::NumberAfterImport(numbers, hidden, row - 1).last());
            AddNewRowLine();
        }
    }
    m_changed = true;
}

bool frmNHDSHS::HasChanges() const
{
    // Whether the marks and the hidden rows leave anything for SaveList to write.
    return owncandidates::HasWorkToSave(listRows());
}

bool frmNHDSHS::CheckNames()
{
    // The list's rows are the grid's rows from 1 on.
    const int unnamed = owncandidates::FirstUnnamedRow(listRows());
    if (unnamed == 0)
        return true;
    ShowMessage(ProductTitle(),
                u"Chưa nhập họ tên học sinh dòng thứ "_s + vsfDSHS->TextMatrix(unnamed, ColStt) + u"<ix><bo Đóng>"_s);
    return false;
}

bool frmNHDSHS::SaveData()
{
    // The steps run in this order: finish the open edit, skip when unchanged, refuse during an
    // import, check names, and clear the flag when nothing differs from what is stored.
    if (vsfDSHS->IsEditing() && !vsfDSHS->FinishEditing())
        return false; // the open edit is refused: nothing saved
    if (!m_changed)
        return true;
    if (m_importing)
        return false; // the import is still adding to the list
    if (!CheckNames())
        return false;
    const QList<ListRow> rows = listRows();
    if (!HasChanges()) {
        m_changed = false; // nothing differs from what is stored
        return true;
    }
    const HourglassCursor busy;
    QStringList codes;
    try {
        // The bar follows the rows written, in the place of the count.
        std::optional<ProgressOnBar> onBar;
        // The progress bar replaces the count only when some row is written; a save that only
        // deletes shows no bar.
        if (std::any_of(rows.cbegin(), rows.cend(), [](const ListRow& row) { return row.changed && !row.deleted; })) {
            lblToTal->setVisible(false);
            prgUpdate->hiddenWhenDone = true;
            onBar.emplace(*prgUpdate, windowTitle());
        }
        // The codes come back one per list row, in list order; an empty list means the save was
        // cancelled.
        codes = owncandidates::SaveList(YearConnection, currentGroupCode(), rows, DataCharset);
    } catch (...) {
        prgUpdate->setVisible(false);
        lblToTal->setVisible(true);
        ShowErrorNumber(CaptureError(), this, u"SaveData"_s);
        return false;
    }
    prgUpdate->setVisible(false);
    lblToTal->setVisible(true);
    if (codes.isEmpty())
        return false; // cancelled: nothing written, the changes kept
    // The rows deleted leave the grid; the others carry their codes and no mark.
    grid::FlexGrid* g = vsfDSHS;
    g->setRedraw(false);
    // The grid is walked from the bottom, so RemoveItem never shifts a row still to be visited.
    // For example, with rows 1 to 3 and row 2 hidden: row 3 takes codes[2], row 2 is removed, and
    // row 1 takes codes[0].
    int i = int(codes.size()) - 1;
    for (int r = g->Rows() - 1; r >= 1; --r) {
        if (isNewEntryRow(r))
            continue;
        if (i < 0)
            break;
        if (rows.at(i).deleted) {
            g->RemoveItem(r);
        } else {
            g->setTextMatrix(r, ColMahocsinh, codes.at(i));
            g->setCellChecked(r, ColUpdate, grid::Unchecked);
        }
        --i;
    }
    g->setRedraw(true);
    m_changed = false;
    return true;
}

void frmNHDSHS::renumberShownRows()
{
    // Shown rows are numbered 1, 2, 3 and on; hidden rows keep their old numbers, which no longer
    // show.
    int n = 0;
    for (int r = 1; r < vsfDSHS->Rows(); ++r)
        if (!vsfDSHS->RowHidden(r) && !isNewEntryRow(r))
            vsfDSHS->setTextMatrix(r, ColStt, QString::number(++n));
}

void frmNHDSHS::DeleteRow(int row, bool noConfirm)
{
    grid::FlexGrid* g = vsfDSHS;
    // The header row, the new-entry row and rows already deleted are ignored.
    if (row < g->FixedRows() || row >= g->Rows() || isNewEntryRow(row) || g->RowHidden(row))
        return;
    // A saved candidate is asked about; one not saved yet goes at once.
    if (!noConfirm && !g->TextMatrix(row, ColMahocsinh).isEmpty()
        && ShowMessage(ProductTitle(),
                       u"Bạn có thực sự muốn xoá học sinh <b>"_s + msgbox::escapeMarkup(g->TextMatrix(row, ColHoten))
                           + u"<nb>?<iq> <by Xoá><bn Không>"_s)
            != msgbox::ResultYes)
        return;
    // The row is only hidden and stays until a save, where listRows turns it into a deletion.
    g->setRowHidden(row, true);
    // The current row moves to the next shown row below; when there is none, it stays where it
    // was.
    for (int r = row + 1; r < g->Rows(); ++r) {
        if (!g->RowHidden(r)) {
            g->setRow(r);
            break;
        }
    }
    renumberShownRows();
    // Set even for a row never saved; HasChanges decides at save time whether anything is left to
    // write.
    m_changed = true;
}

void frmNHDSHS::DeleteSelectedRows()
{
    if (m_importing)
        return;
    if (vsfDSHS->IsEditing() && !vsfDSHS->FinishEditing())
        return;
    const QList<int> selected = vsfDSHS->SelectedRowList();
    if (selected.isEmpty())
        return;
    // A single row goes through DeleteRow's own question, which is asked only for a saved
    // candidate.
    if (selected.size() == 1) {
        DeleteRow(selected.first(), false);
        return;
    }
    QList<int> rows;
    for (int r : selected)
        if (r >= vsfDSHS->FixedRows() && r < vsfDSHS->Rows() && !isNewEntryRow(r) && !vsfDSHS->RowHidden(r))
            rows << r;
    // Several rows get one question for all of them, then each row is deleted without asking
    // again.
    if (rows.isEmpty()
        || ShowMessage(ProductTitle(), u"Bạn có thực sự muốn xoá các học sinh đã chọn không?<iq><by Xoá><bn Không> "_s)
            != msgbox::ResultYes)
        return;
    const HourglassCursor busy;
    for (int r : rows)
        DeleteRow(r, true);
}

void frmNHDSHS::setImportRunning(bool running)
{
    // Export, Help and Exit stay enabled during an import.
    m_importing = running;
    cboNhom->setEnabled(!running);
    tbrSave->setEnabled(!running);
    tbrDel->setEnabled(!running);
    tbrImport->setEnabled(!running);
}

void frmNHDSHS::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    // An edit still open ends first, as if the user had left the cell.
    if (k != u"help"_s && vsfDSHS->IsEditing() && !vsfDSHS->FinishEditing())
        return;
    if (k == u"save"_s) {
        if (m_importing || !SaveData())
            return; // a refused save keeps the changes on the screen
        // The list is read again: rows saved for the first time show their codes.
        const int index = cboNhom->currentIndex();
        // loadGroup also resets this itself. m_changed is false after the save, so no save
        // question is asked.
        m_groupIndex = -1;
        loadGroup(index);
    } else if (k == u"del"_s) {
        DeleteSelectedRows();
    } else if (k == u"import"_s) {
        if (m_importing || !mainwin::MainWindowCommands::hasOpener(u"frmImHSExcel"_s))
            return;
        // Removed before the count is taken, so Timer1 can compare row counts and see exactly the
        // imported rows.
        vsfDSHS->setRows(vsfDSHS->Rows() - 1); // the new-entry row
        m_importRows = vsfDSHS->Rows();
        setImportRunning(true);
        mainwin::MainWindowCommands::open(
            {u"frmImHSExcel"_s, mainwin::ShowMode::Child, Forms::mainWindow(), u"frmNHDSHS"_s});
        if (!importOpen()) {
            setImportRunning(false);
            AddNewRowLine(); // the import window did not open
        }
    } else if (k == u"export"_s) {
        mainwin::MainWindowCommands::open(
            {u"frmEpGVExcel"_s, mainwin::ShowMode::Modal, Forms::mainWindow(), u"frmNHDSHS"_s});
    } else if (k == u"help"_s) {
        dialogs::ShowHelp(HelpContextOwnList, this);
    } else if (k == u"exit"_s) {
        // Answering No unloads the window and drops the changes.
        if (m_changed && ShowMessage(ProductTitle(), SaveQuestion) == msgbox::ResultYes && !SaveData())
            return; // a refused save keeps the changes and the window
        Forms::unload(this);
    }
}

void frmNHDSHS::Timer1_Timer()
{
    if (importOpen())
        return; // still importing: the timer keeps running
    Timer1->stop();
    // A tick with no import running only stops the timer.
    if (!m_importing)
        return; // no import to finish
    // The import covered the list while it ran; the list fills the main
    // window again, as it did before.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && !sub->isMaximized())
        sub->showMaximized();
    grid::FlexGrid* g = vsfDSHS;
    // Index m_importRows - 1 of the numbers is the first imported row. For example, 5 candidates
    // leave 6 rows, so m_importRows is 6; 3 imported rows make 9, and entries 5 to 7 stand for
    // grid rows 6 to 8. An import that added nothing leaves m_changed and the numbers as they
    // were.
    if (g->Rows() != m_importRows) {
        m_changed = true;
        QStringList numbers;
        QList<bool> hidden;
        for (int r = 1; r < g->Rows(); ++r) {
            numbers << g->TextMatrix(r, ColStt);
            hidden << g->RowHidden(r);
        }
        numbers = owncandidates::NumberAfterImport(numbers, hidden, m_importRows - 1);
        for (int r = 1; r < g->Rows(); ++r)
            g->setTextMatrix(r, ColStt, numbers.at(r - 1));
    }
    // The new-entry row returns before the list is unblocked, so isNewEntryRow sees it again once
    // m_importing is false.
    AddNewRowLine();
    setImportRunning(false);
    importWindow.clear();
}
