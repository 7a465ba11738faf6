/*
 * The constructor reads the exam groups and exam subjects through the subjects helpers and lays
 * out the grid with one row per subject. It then shows the first group's stored assignment, and
 * isLoaded turns true only when all of this succeeds. indexNhomThiShown, counted from 1, records
 * which group the grid holds, and the list's Click handler keeps that index and the list selection
 * in step, offering to save before a switch. Grid clicks and spaces go through SetupEditGrid,
 * which either opens an editor on a ticked row or ticks or unticks a subject under the group's
 * limits. GridRows turns the grid back into AssignmentRow values for the checks and the save.
 */
#include "setup/frmPhancongMonthi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using subjects::AssignmentRow;

namespace {

// Grid column order; ColumnCount also sizes the header and width arrays in KTvsfGrid.
enum Column {
    ColNumber = 0,
    ColName = 1,
    ColTick = 2,
    ColDate = 3,
    ColTime = 4,
    ColDuration = 5,
    ColKind = 6,
    ColCoefficient = 7,
    ColumnCount = 8
};

// Asked before a change of group and before a user close; only the Yes answer leads to a save.
const QString ChangedQuestion
    = u"<b>Dữ liệu đã bị thay đổi<nb>.<br>Bạn có muốn ghi lại không<b>?<nb><by &Có><bn &Không><iq>"_s;

QString procedureError(const QString& procedure)
{
    return u"Lỗi trong <b>"_s + procedure + u"<nb>!<bo Đồ&ng ý><ie>"_s;
}

// Inside a catch block: the procedure's message with the error's reason.
void reportFailure(const QString& procedure)
{
    ShowQueryError(procedureError(procedure));
}

} // namespace

frmPhancongMonthi::frmPhancongMonthi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    grid::FlexGrid* g = vsfGridPhanMon;
    connect(cboDSNhomThi, &QComboBox::currentIndexChanged, this, &frmPhancongMonthi::cboDSNhomThi_Click);
    connect(g, &grid::FlexGrid::KeyPress, this, &frmPhancongMonthi::vsfGridPhanMon_KeyPress);
    // The click passes the mouse cell, so a click on the header row falls outside SetupEditGrid's
    // row range and is ignored.
    connect(g, &grid::FlexGrid::Click, this, [this, g] { SetupEditGrid(g->MouseRow(), g->MouseCol()); });
    connect(g, &grid::FlexGrid::BeforeEdit, this, &frmPhancongMonthi::vsfGridPhanMon_BeforeEdit);
    connect(g, &grid::FlexGrid::AfterEdit, this, &frmPhancongMonthi::vsfGridPhanMon_AfterEdit);
    connect(cmdCapNhat, &QPushButton::clicked, this, &frmPhancongMonthi::cmdCapNhat_Click);
    connect(cmdThoat, &QPushButton::clicked, this, &frmPhancongMonthi::reject);
    connect(cmdTroGiup, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(5, this); });

    isLoaded = false;
    try {
        // The data font's name is used here at a fixed size of 10, whatever size it stores.
        ApplyDataFont(this, DataFont.name, 10);
        if (!KTComboNhomthi())
            return;
        if (!KTvsfGrid())
            return;
        // The entry is selected with the signal blocked and the handler is then called directly,
        // so the first group loads once; with isModified still false, no save question appears.
        selectListEntry(0);
        cboDSNhomThi_Click(0);
        // A grid that shows no group could be saved nowhere: the load fails
        // (the group's reading has shown its message).
        if (indexNhomThiShown != 1)
            return;
        isModified = false;
        cmdCapNhat->setEnabled(true);
        isLoaded = true;
    } catch (...) {
        // Any exception from the font or the layout ends here with isLoaded still false.
        ShowQueryError(procedureError(u"Procedure : Form_Load() của frmPhancongMonthi"_s));
    }
}

bool frmPhancongMonthi::KTComboNhomthi()
{
    try {
        m_groups = subjects::LoadGroups(YearConnection);
    } catch (...) {
        // The list is emptied so that Groups() never keeps partly read data after a failure.
        m_groups.clear();
        reportFailure(u"Function : KTComboNhomthi()"_s);
        return false;
    }
    if (m_groups.isEmpty()) {
        ShowMessage(ProductTitle(), u"Chưa vào <b>danh sách nhóm thi<nb>!<bo Đó&ng><ix>"_s);
        return false;
    }
    // Without the blocker, adding the first item would make it current and run cboDSNhomThi_Click
    // before the grid exists.
    const QSignalBlocker block(cboDSNhomThi);
    cboDSNhomThi->clear();
    for (const subjects::ExamGroup& group : std::as_const(m_groups))
        cboDSNhomThi->addItem(VietTextHelper::decode(group.name, DataCharset));
    return true;
}

bool frmPhancongMonthi::KTvsfGrid()
{
    try {
        m_subjects = subjects::LoadExamSubjects(YearConnection);
    } catch (...) {
        m_subjects.clear();
        reportFailure(u"Function : KTvsfGrid()"_s);
        return false;
    }
    if (m_subjects.isEmpty()) {
        ShowMessage(ProductTitle(), u"Chưa vào <b>dữ liệu môn học<nb>!<bo Đó&ng><ix>"_s);
        return false;
    }

    grid::FlexGrid* g = vsfGridPhanMon;
    // Redraw stays off while the layout is built and is turned back on once every row is filled.
    g->setRedraw(false);
    // Editing starts disabled; vsfGridPhanMon_KeyPress enables it per cell and SetupEditGrid opens
    // editors itself.
    g->setEditable(grid::EditNone);
    // Tab and Shift+Tab end the cell's edit and go on to the next or
    // previous cell the row lets be edited (date, time, duration, kind,
    // coefficient).
    g->setTabBehavior(grid::TabCells);
    g->setFixedCols(0);
    g->setFixedRows(1);
    g->setCols(ColumnCount);
    // One header row plus one row per subject, so 12 subjects give 13 rows.
    g->setRows(int(m_subjects.size()) + 1);
    // The header row is twice as tall because every header but the first two has two lines.
    g->setRowHeight(0, g->RowHeight(1) * 2);

    const QString crlf = u"\r\n"_s;
    const QString headers[ColumnCount] = {
        u"STT"_s,
        u"Danh sách"_s + crlf + u"môn học"_s,
        u"Môn thi"_s,
        u"Ngày thi"_s + crlf + u"(dd/MM/yyyy)"_s,
        u"Giờ thi"_s + crlf + u"(hh:mm)"_s,
        u"Thời gian"_s + crlf + u"(phút)"_s,
        u"Kiểu nhập điểm"_s,
        u"Hệ số"_s + crlf + u"điểm"_s,
    };
    const int widths[ColumnCount] = {550, 1300, 800, 1500, 900, 900, 1600, 800};
    // The headers' interface font: a sans serif of the usual office metrics.
    QFont headerFont(u"Liberation Sans"_s);
    headerFont.setPointSizeF(9.4);
    headerFont.setBold(true);
    const QFontMetrics headerMetrics(headerFont);
    int gridWidthPx = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        g->setTextMatrix(0, c, headers[c]);
        // A header wider than its column in this font widens the column.
        int textPx = 0;
        for (const QString& line : headers[c].split(crlf))
            textPx = std::max(textPx, headerMetrics.horizontalAdvance(line) + 8);
        const int widthPx = std::max(grid::twipsToPixels(widths[c]), textPx);
        g->setColWidth(c, grid::pixelsToTwips(widthPx));
        gridWidthPx += widthPx;
        g->setCellFontName(0, c, headerFont.family());
        g->setCellFontSize(0, c, 9.4);
        g->setCellFontBold(0, c, true);
        g->setCellForeColor(0, c, grid::colorFromBgr(0x800000));
        g->setFixedAlignment(c, grid::AlignCenterCenter);
    }
    g->setColEditMask(ColDate, u"##/##/####"_s);
    g->setColEditMask(ColTime, u"##:##"_s);
    g->setColFormat(ColTime, u"hh:mm"_s);
    g->setColEditMask(ColDuration, u"999"_s);
    // The two mark-kind texts are joined with '|'; BeforeEdit and AfterEdit compare cell text to
    // these same strings.
    g->setColComboList(ColKind, subjects::NumericMarkText() + u'|' + subjects::LetterMarkText());
    g->setColEditMask(ColCoefficient, u"9"_s);

    for (int k = 1; k <= m_subjects.size(); ++k) {
        g->setTextMatrix(k, ColNumber, QString::number(k));
        g->setTextMatrix(k, ColName, VietTextHelper::decode(m_subjects.at(k - 1).name, DataCharset));
        // Every row starts unticked; the first group's stored rows are then shown over these
        // defaults.
        g->setCellChecked(k, ColTick, grid::Unchecked);
    }
    for (int c = 0; c < ColumnCount; ++c)
        g->setColAlignment(c, grid::AlignCenterCenter);
    g->setRedraw(true);
    // Room for every column beside the vertical scroll bar.
    g->setMinimumWidth(gridWidthPx + g->verticalScrollBar()->sizeHint().width() + 2 * g->frameWidth() + 2);
    resize(sizeHint().width(), height());
    return true;
}

QList<AssignmentRow> frmPhancongMonthi::GridRows() const
{
    const grid::FlexGrid* g = vsfGridPhanMon;
    QList<AssignmentRow> rows;
    // Row 0 is the header, so grid row k becomes entry k - 1, in the same order as m_subjects,
    // which the save receives alongside.
    for (int k = 1; k < g->Rows(); ++k) {
        AssignmentRow row;
        row.ticked = g->CellChecked(k, ColTick) == grid::Checked;
        row.date = g->TextMatrix(k, ColDate);
        row.time = g->TextMatrix(k, ColTime);
        row.duration = g->TextMatrix(k, ColDuration);
        row.markKind = g->TextMatrix(k, ColKind);
        row.coefficient = g->TextMatrix(k, ColCoefficient);
        rows.append(row);
    }
    return rows;
}

void frmPhancongMonthi::showRow(int row, const AssignmentRow& values)
{
    grid::FlexGrid* g = vsfGridPhanMon;
    // Only the tick and the five value columns are written; the number and name columns keep the
    // subject.
    g->setCellChecked(row, ColTick, values.ticked ? grid::Checked : grid::Unchecked);
    g->setTextMatrix(row, ColDate, values.date);
    g->setTextMatrix(row, ColTime, values.time);
    g->setTextMatrix(row, ColDuration, values.duration);
    g->setTextMatrix(row, ColKind, values.markKind);
    g->setTextMatrix(row, ColCoefficient, values.coefficient);
}

void frmPhancongMonthi::markModified()
{
    isModified = true;
    // Any tick or edit turns Update back on after a save has turned it off.
    cmdCapNhat->setEnabled(true);
}

void frmPhancongMonthi::selectListEntry(int position)
{
    const QSignalBlocker block(cboDSNhomThi);
    cboDSNhomThi->setCurrentIndex(position);
}

bool frmPhancongMonthi::SetupEditGrid(int Row, int Col)
{
    grid::FlexGrid* g = vsfGridPhanMon;
    // The header row and rows outside the grid do nothing and still count as handled.
    if (Row < 1 || Row >= g->Rows())
        return true;
    // Value columns open an editor only on a ticked row; on an unticked row the click is ignored.
    if (Col >= ColDate && Col <= ColCoefficient) {
        if (g->CellChecked(Row, ColTick) == grid::Checked) {
            g->Select(Row, Col);
            g->EditCell();
        }
        return true;
    }
    if (Col != ColTick)
        return true;

    const HourglassCursor hourglass;
    const int position = cboDSNhomThi->currentIndex();
    // No selected group, or a row with no matching subject, refuses the tick.
    if (position < 0 || position >= m_groups.size() || Row - 1 >= m_subjects.size())
        return false;
    const subjects::ExamGroup& group = m_groups.at(position);
    if (g->CellChecked(Row, ColTick) != grid::Checked) {
        int ticked = 0;
        for (int k = 1; k < g->Rows(); ++k)
            if (g->CellChecked(k, ColTick) == grid::Checked)
                ++ticked;
        // For example, with a subjectCount of 3 and three rows already ticked, a fourth tick is
        // refused; with two ticked, this row becomes the third.
        if (ticked >= group.subjectCount) {
            ShowMessage(ProductTitle(), u"Nhóm thi này <b>đã được phân đủ số lượng môn thi<nb>!<bo Đó&ng><ix>"_s);
            return false;
        }
        showRow(Row, subjects::TickedRow());
        markModified();
        return true;
    }

    const subjects::ExamSubject& subject = m_subjects.at(Row - 1);
    // The name is escaped so that characters in a subject name are not read as message-box tags.
    const QString shownName = msgbox::escapeMarkup(VietTextHelper::decode(subject.name, DataCharset).trimmed());
    try {
        // A subject is unticked only when it has neither stored marks nor exam records for this
        // group; a failed query refuses the untick as well.
        if (subjects::SubjectHasMarks(YearConnection, group.code, subject.code)) {
            ShowMessage(ProductTitle(),
                        u"Môn <b>"_s + shownName
                            + u" đã được nhập điểm của học sinh<nb>.<br>Không thể thực hiện được "
                              u"lệnh này!<bo Đó&ng><ix>"_s);
            return false;
        }
        if (subjects::SubjectHasExamRecords(YearConnection, group.code, subject.code)) {
            ShowMessage(ProductTitle(),
                        u"Môn <b>"_s + shownName
                            + u" đã được nhập tình trạng chi tiết thi<nb>.<br>Không thể thực hiện "
                              u"được lệnh này!<bo Đó&ng><ix>"_s);
            return false;
        }
    } catch (...) {
        reportFailure(u"Function : SetupEditGrid(Row,Col)"_s);
        return false;
    }
    // The unticked row is cleared to a default AssignmentRow.
    showRow(Row, AssignmentRow{});
    markModified();
    return true;
}

void frmPhancongMonthi::vsfGridPhanMon_KeyPress(int& keyAscii)
{
    grid::FlexGrid* g = vsfGridPhanMon;
    // Zeroing the key stops the grid from handling the space itself, and the tick follows the same
    // rules as a click.
    if (g->Col() == ColTick && keyAscii == 32) {
        keyAscii = 0;
        SetupEditGrid(g->Row(), ColTick);
        return;
    }
    const bool editable = g->Row() >= 1 && g->Col() >= ColDate && g->Col() <= ColCoefficient;
    // Editability is set from the current cell at each key; BeforeEdit still cancels edits on
    // unticked rows.
    g->setEditable(editable ? grid::EditKbdMouse : grid::EditNone);
}

void frmPhancongMonthi::vsfGridPhanMon_BeforeEdit(int row, int col, bool& cancel)
{
    const grid::FlexGrid* g = vsfGridPhanMon;
    // A tick changes only through SetupEditGrid, never by the grid itself.
    if (col == ColTick || g->CellChecked(row, ColTick) != grid::Checked)
        cancel = true;
    else if (col == ColNumber || col == ColName)
        cancel = true;
    else if (col == ColCoefficient && g->TextMatrix(row, ColKind) == subjects::LetterMarkText())
        cancel = true;
}

void frmPhancongMonthi::vsfGridPhanMon_AfterEdit(int row, int col)
{
    grid::FlexGrid* g = vsfGridPhanMon;
    switch (col) {
    case ColDate: g->setTextMatrix(row, col, subjects::NormaliseDateCell(g->TextMatrix(row, col))); break;
    case ColTime: g->setTextMatrix(row, col, subjects::AfternoonRule(g->TextMatrix(row, col))); break;
    case ColKind:
        // Choosing the letter kind clears the coefficient; choosing the numeric kind sets it to 1.
        if (g->TextMatrix(row, col) == subjects::LetterMarkText())
            g->setTextMatrix(row, ColCoefficient, QString());
        else if (g->TextMatrix(row, col) == subjects::NumericMarkText())
            g->setTextMatrix(row, ColCoefficient, u"1"_s);
        break;
    default: break;
    }
    // Every completed edit marks the grid changed, even when the text is unchanged.
    markModified();
}

void frmPhancongMonthi::cboDSNhomThi_Click(int index)
{
    // Index -1 comes when the list has no current entry and is ignored.
    if (index < 0)
        return;
    cmdCapNhat->setEnabled(true);
    // indexNhomThiShown is 0 until a group has been shown, so there is then nothing to save; a No
    // answer drops the edits when the new group loads below.
    if (isModified && indexNhomThiShown >= 1) {
        if (ShowMessage(ProductTitle(), ChangedQuestion) == msgbox::ResultYes) {
            if (!saveShownGroup()) {
                // The grid still shows the previous group with its edits; so does the list.
                selectListEntry(indexNhomThiShown - 1);
                return;
            }
        }
    }
    // When the new group cannot be read, the list returns to the shown group so that list and grid
    // agree.
    if (!NhomThiIsChanged()) {
        if (indexNhomThiShown >= 1)
            selectListEntry(indexNhomThiShown - 1);
        return;
    }
    // The list's 0-based index is stored counted from 1.
    indexNhomThiShown = index + 1;
    isModified = false;
}

bool frmPhancongMonthi::NhomThiIsChanged()
{
    // The group comes from the list's current entry, so the list has to be set before this is
    // called.
    const int position = cboDSNhomThi->currentIndex();
    if (position < 0 || position >= m_groups.size())
        return false;
    const HourglassCursor hourglass;
    QList<AssignmentRow> rows;
    try {
        // The subjects are passed so that the rows come back aligned with the grid rows.
        rows = subjects::LoadAssignments(YearConnection, m_groups.at(position).code, m_subjects);
    } catch (...) {
        reportFailure(u"Function : NhomThiIsChanged() (Hiện dữ liệu khi chuyển nhóm thi)"_s);
        return false;
    }
    // Every row is read before the grid changes, so it never shows two groups.
    for (int k = 0; k < rows.size(); ++k)
        showRow(k + 1, rows.at(k));
    return true;
}

bool frmPhancongMonthi::OverlappedHour() const
{
    const HourglassCursor hourglass;
    return subjects::OverlappedHour(GridRows());
}

bool frmPhancongMonthi::SaveChangedData(int indexNhomThi)
{
    if (cboDSNhomThi->count() == 0 || cboDSNhomThi->currentIndex() < 0)
        return false;
    // The group written is indexNhomThi, not the list's current entry: during a group switch the
    // list already shows the new group while the grid still holds the old one.
    if (indexNhomThi < 1 || indexNhomThi > m_groups.size())
        return false;
    const HourglassCursor hourglass;
    try {
        subjects::SaveAssignments(YearConnection, m_groups.at(indexNhomThi - 1).code, m_subjects, GridRows());
        return true;
    } catch (...) {
        reportFailure(u"Function : SaveChangedData(indexNhomThi) (Ghi dữ liệu Phân công môn thi)"_s);
        return false;
    }
}

bool frmPhancongMonthi::saveShownGroup()
{
    const QList<AssignmentRow> rows = GridRows();
    // Only the first invalid row is reported; its kind chooses both the message and the column
    // that gets focus.
    if (const std::optional<subjects::RowProblem> problem = subjects::FirstInvalidRow(rows)) {
        const bool date = problem->kind == subjects::RowProblem::Kind::Date;
        ShowMessage(ProductTitle(),
                    date ? u"<b>Giá trị ngày không hợp lệ<nb>.<br>Không thể thực hiện được lệnh "
                           u"này<b>!<nb><bo Đó&ng><ix>"_s
                         : u"<b>Giá trị giờ không hợp lệ<nb>.<br>Không thể thực hiện được lệnh "
                           u"này<b>!<nb><bo Đó&ng><ix>"_s);
        vsfGridPhanMon->setFocus();
        // problem->row counts from 0, so entry 2 selects grid row 3.
        vsfGridPhanMon->Select(problem->row + 1, date ? ColDate : ColTime);
        return false;
    }
    // Without a clash the save goes ahead with no question; with one, only Yes continues.
    if (!OverlappedHour()
        && ShowMessage(ProductTitle(),
                       u"<b>Giờ thi của các môn học trong nhóm bị trùng<nb>.<br>Bạn có muốn tiếp "
                       u"tục không<b>?<nb><by &Có><bn &Không><ix>"_s)
            != msgbox::ResultYes)
        return false;
    // The save targets the group the grid shows, not the list entry.
    return SaveChangedData(indexNhomThiShown);
}

void frmPhancongMonthi::cmdCapNhat_Click()
{
    if (!saveShownGroup())
        return;
    isModified = false;
    // Update stays off until the next tick or edit.
    cmdCapNhat->setEnabled(false);
}

void frmPhancongMonthi::reject()
{
    // Closing by the user (Thoát, Esc, the close box) offers to save first;
    // a window the program unloads drops its edits.
    if (isModified && !Forms::isUnloadingByProgram(this)) {
        if (ShowMessage(ProductTitle(), ChangedQuestion) == msgbox::ResultYes) {
            // A refused or failed save keeps the window open with its edits.
            if (!saveShownGroup())
                return;
        }
        // After a successful save or a No answer, the edits no longer hold back the close.
        isModified = false;
    }
    QDialog::reject();
    // The check keeps a window that is already unloaded from being unloaded twice.
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
