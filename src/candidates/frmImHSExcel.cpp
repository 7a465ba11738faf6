/*
 * Imports candidates from an .xls workbook into the candidate list window frmNHDSHS. The steps run
 * in order: cmdOpen reads the workbook and shows a sheet in F1Book1; cmdDL copies the chosen range
 * into m_mapping and shows it in vsfSelect, where row 1 assigns a field to each column and column
 * 0 ticks the rows to take; cmdOK_Click(0) checks the mapping, builds every new row and appends
 * them all to the list's grid. setButtons enables the buttons of the step that comes next. The
 * window registers itself with the list, and its accepted close starts the list's Timer1.
 */
#include "candidates/frmImHSExcel.h"

#include "candidates/frmNHDSHS.h"
#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/ProgressBar.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/CommonDialogHelper.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/sheet/SheetReader.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QStyle>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;
using candidateimport::ColumnKey;

namespace {

// Hint for the range-choosing step, set again whenever the sheet view returns.
const QString ChooseRangeHint = u"Tiếp tục > Chọn vùng dữ liệu cần chuyển nhập, sau đó kích nút Chuyển nhập dữ liệu"_s;

// Grid row r + FirstDataRow shows m_mapping row r.
constexpr int FirstDataRow = 2; // row 0 the header, row 1 the mapping row

int currentYear()
{
    return QDate::currentDate().year();
}

} // namespace

frmImHSExcel::frmImHSExcel(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose, false);

    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdDL, &QPushButton::clicked, this, [this] { cmdDL_Click(); });
    connect(cmdChon, &QPushButton::clicked, this, [this] { cmdChon_Click(); });
    connect(cmdOK_0, &QPushButton::clicked, this, [this] { cmdOK_Click(0); });
    connect(cmdOK_1, &QPushButton::clicked, this, [this] { cmdOK_Click(1); });

    grid::FlexGrid* g = vsfSelect;
    g->setRows(1);
    g->setCols(1);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setEditable(grid::EditKbdMouse);
    // Only the ticks of the data rows and the mapping row's list can be changed.
    connect(g, &grid::FlexGrid::BeforeEdit, this, [](int row, int col, bool& cancel) {
        // Any other cell refuses editing, so the header, the copied text and the tick cells of the
        // header and mapping rows stay fixed.
        cancel = !(row == 1 && col >= 1) && !(row >= FirstDataRow && col == 0);
    });
    connect(g, &grid::FlexGrid::StartEdit, this, [g](int row, int col, bool&) {
        // Cells outside the mapping row get an empty list.
        g->setComboList(row == 1 && col >= 1 ? candidateimport::MappingList() : QString());
    });
    connect(g, &grid::FlexGrid::AfterEdit, this, [this, g](int row, int col) {
        // Only a choice in the mapping row is recorded in m_mapping.
        if (row == 1 && col >= 1)
            vsfSelect_ChooseKey(col, g->ComboIndex());
    });
    connect(g, &grid::FlexGrid::DblClick, this, [this, g] { vsfSelect_DblClick(g->MouseRow(), g->MouseCol()); });
    connect(g, &grid::FlexGrid::Click, this, [this, g] { vsfSelect_Click(g->MouseRow(), g->MouseCol()); });
    connect(cboSheet, &QComboBox::activated, this, [this] { cboSheet_Click(); });

    // The load.
    lblHint->setText(u"Tiếp tục > Kích nút Mở tệp Excel để mở dữ liệu điểm từ tệp Excel (*.XLS)"_s);
    setButtons(true, false, false, false);
    // Without a set data font the designer fonts stay.
    if (DataFont.isSet()) {
        ApplyDataFont(this, DataFont.name, qRound(DataFont.size));
        QFont font = F1Book1->font();
        font.setFamily(DataFont.name);
        font.setPointSize(qRound(DataFont.size));
        F1Book1->setFont(font);
    }
    F1Book1->raise();
    picHint->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    // The list window this import belongs to; without one there is nothing to import into.
    m_list = Forms::find<frmNHDSHS>();
    // The list is told which window imports into it; openList later checks that it still does.
    if (m_list) {
        m_list->importWindow = this;
        lblGroup->setText(m_list->cboNhom->currentText());
    }
    bIsLoad = m_list != nullptr;
}

frmImHSExcel::~frmImHSExcel() = default;

void frmImHSExcel::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowMaximisedWithoutControlBox(this);
}

void frmImHSExcel::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // However the import ends, the list finishes it once this window is gone.
    if (event->isAccepted() && m_list && m_list->Timer1)
        m_list->Timer1->start(1);
}

// cmdOK_1, the exit button, stays enabled in every step.
void frmImHSExcel::setButtons(bool open, bool copy, bool update, bool choose)
{
    cmdOpen->setEnabled(open);
    cmdDL->setEnabled(copy);
    cmdOK_0->setEnabled(update);
    cmdChon->setEnabled(choose);
    cmdOK_1->setEnabled(true);
}

// The list is used only while it is loaded, still names this window as its import and still
// reports an import running; otherwise null, and cmdOK_Click gives up.
frmNHDSHS* frmImHSExcel::openList() const
{
    if (!m_list || !Forms::isLoaded(m_list) || m_list->importWindow != this || !m_list->importRunning())
        return nullptr;
    return m_list;
}

void frmImHSExcel::cmdOpen_Click()
{
    // The hourglass is dropped before each message so the cursor is normal while the message
    // waits.
    std::optional<HourglassCursor> busy(std::in_place);
    CommonDialogHelper dlg;
    dlg.SetTitle(u"Chon tep Excel"_s);
    dlg.SetFilter(u"Tệp Excel(*.xls)|*.xls"_s);
    dlg.SetFilterIndex(1);
    dlg.SetOwner(this);
    dlg.ShowOpen();
    const QString path = dlg.FileName().trimmed();
    // An empty name leaves everything as it was.
    if (path.isEmpty())
        return;
    if (!QFileInfo(path).isFile()) {
        busy.reset();
        ShowMessage(ProductTitle(), u"Tên tệp không tồn tại hoặc không hợp lệ!<bo Đó&ng><ie>"_s);
        return;
    }
    lbTieude_1->setText(u"Tên tệp Excell: "_s + path);
    sheet::WorkbookReadResult read = sheet::ReadWorkbookFile(path);
    // -1 both for a failed read and for a workbook with no sheet shown; only the message differs.
    const int first = read.ok() ? candidateimport::FirstSheetShown(read.sheets) : -1;
    if (first < 0) {
        // The sheet shown before and the buttons stay as they were; a workbook
        // whose every sheet is hidden has nothing to show.
        busy.reset();
        ShowMessage(ProductTitle(),
                    read.ok() ? sheet::SheetReadError{sheet::SheetReadError::Kind::NoVisibleSheet, {}}.message()
                              : read.error.message());
        return;
    }
    m_sheets = std::move(read.sheets);
    // m_offered holds indexes into m_sheets; combo entry i shows sheet m_offered[i].
    m_offered = candidateimport::OfferedSheets(m_sheets);
    {
        // Refilled with its signals blocked; the first sheet is shown below rather than through
        // cboSheet_Click.
        const QSignalBlocker quiet(cboSheet);
        cboSheet->clear();
        for (const int i : std::as_const(m_offered))
            cboSheet->addItem(m_sheets.at(i).name());
        cboSheet->setCurrentIndex(int(m_offered.indexOf(first)));
    }
    cboSheet->setEnabled(true);
    F1Book1->setSheet(m_sheets.at(first));
    setButtons(true, true, false, false);
    F1Book1->show();
    F1Book1->raise();
    lblHint->setText(ChooseRangeHint);
}

void frmImHSExcel::cboSheet_Click()
{
    // A position in m_offered, -1 when the list is empty.
    const int entry = cboSheet->currentIndex();
    if (entry < 0 || entry >= m_offered.size())
        return;
    F1Book1->setSheet(m_sheets.at(m_offered.at(entry)));
    // A range is chosen again, now in this sheet.
    cmdChon_Click();
}

void frmImHSExcel::cmdDL_Click()
{
    std::optional<HourglassCursor> busy(std::in_place);
    QRect selection = F1Book1->selectedRange();
    // With no selection the current cell alone is taken; with no current cell either, nothing
    // happens.
    if (selection.isNull()) {
        const QModelIndex current = F1Book1->currentIndex();
        if (!current.isValid())
            return;
        selection = QRect(current.column(), current.row(), 1, 1);
    }
    // A null rect here means the selection is too large to copy.
    const QRect range = candidateimport::RangeToCopy(F1Book1->sheet(), selection);
    if (range.isNull()) {
        // the sheet stays for another range to be chosen
        busy.reset();
        ShowMessage(ProductTitle(), candidateimport::RangeTooLargeMessage(selection));
        return;
    }
    // Replaces the earlier m_mapping; the grid then shows the new copy from scratch.
    m_mapping = candidateimport::CopyRange(F1Book1->sheet(), range);
    F1Book1->hide();
    vsfSelect->show();
    showMapping();
    setButtons(true, false, true, true);
    lblHint->setText(u"Tiếp tục > Chọn thông số đồng bộ cho cột tương ứng ở các ô dòng thứ 3, sau đó kích nút "
                     u"Cập nhật/hoặc kích nút Chọn lại dữ liệu để chuyển nhập lại"_s);
}

void frmImHSExcel::showMapping()
{
    grid::FlexGrid* g = vsfSelect;
    const int columns = m_mapping.columnCount();
    const int rows = m_mapping.rowCount();
    g->setRedraw(false);
    // Cleared and cut to the header row first, so nothing of an earlier copy remains; then one
    // column per copied column after the tick column, and the data rows after the header and
    // mapping rows.
    g->Clear();
    g->setRows(1);
    g->setCols(columns + 1);
    g->setRows(rows + FirstDataRow);
    const QColor face = palette().color(QPalette::Button);
    g->setTextMatrix(0, 0, QString());
    for (int c = 1; c <= columns; ++c) {
        g->setTextMatrix(0, c, u"Cột "_s + QString::number(c));
        // Column keys are emptied, since no field is chosen yet for the new copy.
        g->setColKey(c, QString());
    }
    for (int r = 0; r < FirstDataRow; ++r)
        g->setRowBackColor(r, face);
    g->setColAlignment(0, grid::AlignCenterCenter);
    g->setColWidth(0, 450);
    for (int c = 1; c <= columns; ++c)
        g->setColWidth(c, 2400);
    for (int r = 0; r < rows; ++r) {
        // Every data row starts unticked.
        g->setCellChecked(r + FirstDataRow, 0, grid::Unchecked);
        const QList<sheet::SheetCell>& cells = m_mapping.cells.at(r);
        for (int c = 0; c < columns; ++c)
            g->setTextMatrix(r + FirstDataRow, c + 1, candidateimport::CellText(cells.at(c)));
    }
    if (columns > 0) {
        g->setRow(1); // the mapping row is what comes next
        g->setCol(1);
    }
    g->setRedraw(true);
}

void frmImHSExcel::cmdChon_Click()
{
    F1Book1->show();
    F1Book1->raise();
    F1Book1->setFocus();
    setButtons(true, true, false, false);
    lblHint->setText(ChooseRangeHint);
}

// col is the grid column, one past its index in m_mapping.keys. The chosen key is stored both in
// m_mapping and as the grid column's key, and the mapping cell shows that entry's text from the
// '|'-separated list, empty for an entry beyond it.
void frmImHSExcel::vsfSelect_ChooseKey(int col, int entry)
{
    if (col < 1 || col > m_mapping.columnCount())
        return;
    const ColumnKey key = candidateimport::KeyOfEntry(entry);
    m_mapping.keys[col - 1] = key;
    vsfSelect->setColKey(col, candidateimport::KeyText(key));
    const QStringList entries = candidateimport::MappingList().split(u'|');
    vsfSelect->setTextMatrix(1, col, entries.value(entry));
}

void frmImHSExcel::vsfSelect_DblClick(int row, int col)
{
    // Only a double click in the tick column of the header or mapping row ticks every data row; it
    // never clears ticks.
    if (col != 0 || (row != 0 && row != 1))
        return;
    for (int r = FirstDataRow; r < vsfSelect->Rows(); ++r)
        vsfSelect->setCellChecked(r, 0, grid::Checked);
}

void frmImHSExcel::vsfSelect_Click(int row, int col)
{
    grid::FlexGrid* g = vsfSelect;
    // Only a mapping cell not already being edited opens its list on a single click.
    if (row != 1 || col < 1 || col >= g->Cols() || g->IsEditing())
        return;
    if (g->Row() != row || g->Col() != col)
        g->Select(row, col);
    if (!g->EditCell())
        return;
    // the editor just opened; one closed before may still wait for its deletion, hidden
    for (QComboBox* list : g->viewport()->findChildren<QComboBox*>()) {
        if (list->isVisible())
            list->showPopup();
    }
}

void frmImHSExcel::readTicks()
{
    // Copies the grid's ticks into m_mapping so that the check and the rows built use what is
    // shown.
    for (int r = 0; r < m_mapping.rowCount(); ++r)
        m_mapping.ticked[r] = vsfSelect->CellChecked(r + FirstDataRow, 0) == grid::Checked;
}

bool frmImHSExcel::CheckMapping()
{
    std::optional<HourglassCursor> busy(std::in_place);
    readTicks();
    // The callback asks its question with the normal cursor, puts the hourglass back and passes a
    // yes answer back as skip.
    const candidateimport::CheckResult result = candidateimport::CheckMapping(
        m_mapping,
        [&busy](const QString& question) {
            busy.reset();
            const bool skip = ShowMessage(ProductTitle(), question) == msgbox::ResultYes;
            busy.emplace();
            return skip;
        },
        currentYear());
    // The ticks taken away and the birth dates emptied stay so.
    const int birthCol = int(m_mapping.keys.indexOf(ColumnKey::Birth));
    for (int r = 0; r < m_mapping.rowCount(); ++r) {
        vsfSelect->setCellChecked(r + FirstDataRow, 0, m_mapping.ticked.at(r) ? grid::Checked : grid::Unchecked);
        if (birthCol >= 0)
            vsfSelect->setTextMatrix(r + FirstDataRow, birthCol + 1,
                                     candidateimport::CellText(m_mapping.cells.at(r).at(birthCol)));
    }
    busy.reset();
    if (!result.message.isEmpty())
        ShowMessage(ProductTitle(), result.message);
    return result.ok;
}

void frmImHSExcel::cmdOK_Click(int index)
{
    // Index 1 is the exit button.
    if (index == 1) {
        Forms::unload(this); // its close starts the list's Timer1
        return;
    }
    if (!CheckMapping())
        return;
    // Copy and update stay disabled while the rows are made.
    setButtons(true, false, false, true);
    std::optional<HourglassCursor> busy(std::in_place);
    // Every row is made before the first is appended, so that the list gets
    // all of them or none; the bar follows the rows made. Cancelled, none is
    // appended and the window stays.
    QList<candidateimport::NewCandidate> rows;
    {
        ProgressOnBar onBar(*prgBar, windowTitle());
        rows = candidateimport::RowsToAppend(m_mapping, currentYear(), DataCharset);
    }
    // No row made while some are ticked is taken as cancelled: the bar is reset and the update is
    // offered again. With nothing ticked the code goes on, appending no row and closing.
    if (rows.isEmpty() && m_mapping.ticked.contains(true)) {
        prgBar->setValue(0);
        setButtons(true, false, true, true);
        return;
    }
    // The list is looked up again, since it may have closed or changed its import while this
    // window was open.
    frmNHDSHS* list = openList();
    if (!list) {
        busy.reset();
        ShowMessage(ProductTitle(),
                    u"Cửa sổ danh sách học sinh đã đóng, không thể chuyển nhập dữ liệu vào danh "
                    u"sách.<ix><bo Đóng>"_s);
        Forms::unload(this);
        return;
    }
    grid::FlexGrid* g = list->vsfDSHS;
    g->setRedraw(false);
    // New rows go after the list's existing rows; r walks them.
    int r = g->Rows();
    g->setRows(r + int(rows.size()));
    for (const candidateimport::NewCandidate& row : rows) {
        // STT and the candidate code are left empty, and each appended row is ticked in ColUpdate.
        g->setTextMatrix(r, frmNHDSHS::ColStt, QString());
        g->setTextMatrix(r, frmNHDSHS::ColHoten, row.name);
        g->setTextMatrix(r, frmNHDSHS::ColNgaysinh, row.birth);
        g->setTextMatrix(r, frmNHDSHS::ColGioitinh, ShownGender(row.male));
        // The gender is stored both as the shown text and as the cell's tick.
        g->setCellChecked(r, frmNHDSHS::ColGioitinh, row.male ? grid::Checked : grid::Unchecked);
        g->setTextMatrix(r, frmNHDSHS::ColMahocsinh, QString());
        g->setTextMatrix(r, frmNHDSHS::ColHotenindex, row.sortKey);
        g->setCellChecked(r, frmNHDSHS::ColUpdate, grid::Checked);
        ++r;
    }
    g->setRedraw(true);
    busy.reset();
    Forms::unload(this);
}
