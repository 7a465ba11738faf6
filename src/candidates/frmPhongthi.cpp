/*
 * Lets the operator divide one exam group's candidates into rooms and store the result. Loading
 * checks the year connection, the candidate numbering and the groups, then shows the first group.
 * vsfResult lists rooms as number, room, count, first and last candidate number. Dividing, editing
 * a count or the adjust dialog rewrites its rows through showRanges. While a division is shown
 * (m_divided), the group and the division inputs are locked and only the count column is editable.
 * cmdOK stores the division and switches to the detail view, which reads back what was stored.
 */
#include "candidates/frmPhongthi.h"

#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/DataHost.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/text/VietTextHelper.h"

#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;
using rooms::RoomRange;

namespace {

// Each message uses the markup that ShowMessage takes, and each is shown under ProductTitle().
const QString NoExamOpen
    = u"<b>Chưa có dữ liệu kỳ thi nào được mở!<nb><br>Không thể thực hiện được chức năng này.<ix><bo Đóng>"_s;
const QString Unnumbered = u"Tồn tại một số học sinh chưa được đánh số báo danh.<ix><br>Bạn không thể thực hiện "
                           u"được chức năng này.<bo Đóng>"_s;
const QString NoGroups = u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s;
const QString EmptyGroup = u"Nhóm bạn chọn không có học sinh nào đăng ký dự thi.<ix><bo Đóng>"_s;
const QString MissingInput = u"Bạn phải nhập số học sinh/Phòng.<ix><bo Đóng>"_s;
const QString TooManyRooms = u"Số lượng phòng thi nhập vào <b>không được lớn hơn<nb> tổng số học sinh của "
                             u"nhóm<b>!<nb><ix><bo Đóng>"_s;
const QString AdjustWithoutRooms = u"Bạn phải phân phòng thi rồi mới điều chỉnh !<b><bo Đó&ng><nb><ix>"_s;
const QString AdjustUnsaved = u"Bạn hãy cập nhật dữ liệu !<b><bo Đó&ng><nb><ix>"_s;
constexpr int HelpContext = 12;

const QColor HeadingBack(0, 0, 192);
const QColor HeadingFore(255, 255, 128);

// Header, width in twips and alignment of each column.
struct Column
{
    QString header;
    int width;
    int alignment;
};

// Sets a grid to one fixed header row and no fixed columns, read-only, with each column's header,
// width and alignment.
void setUpGrid(grid::FlexGrid* g, const QList<Column>& columns)
{
    g->setCols(int(columns.size()));
    g->setFixedCols(0);
    g->setRows(1);
    g->setFixedRows(1);
    for (int c = 0; c < columns.size(); ++c) {
        g->setTextMatrix(0, c, columns.at(c).header);
        g->setColWidth(c, columns.at(c).width);
        g->setColAlignment(c, columns.at(c).alignment);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
    }
    g->setEditable(grid::EditNone);
    // Wide enough for every column beside the vertical scroll bar.
    int twips = 0;
    for (const Column& column : columns)
        twips += column.width;
    g->setMinimumWidth(twips / 15 + g->verticalScrollBar()->sizeHint().width() + 2 * g->frameWidth() + 2);
}

// A null value becomes an empty string instead of whatever toString gives for it.
QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

frmPhongthi::frmPhongthi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    const int c = grid::AlignCenterCenter;
    const int g = grid::AlignGeneral;
    setUpGrid(vsfResult,
              {{u"STT"_s, 435, c},
               {u"Tên phòng"_s, 1005, c},
               {u"Số học sinh"_s, 1095, c},
               {u"SBD bắt đầu"_s, 1500, c},
               {u"SBD cuối"_s, 1500, c}});
    setUpGrid(vsfDetail,
              {{u"Phòng thi"_s, 1260, c},
               {u"Stt"_s, 630, c},
               {u"Số báo danh"_s, 1395, c},
               {u"Họ tên"_s, 2460, g},
               {u"Ngày sinh"_s, 1290, g},
               {u"Giới tính"_s, 810, g}});
    // Only digits can be typed, so the per-room or room-count input is a plain unsigned number or
    // empty.
    txtCommon->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), txtCommon));

    connect(cboDSnhom, &QComboBox::currentIndexChanged, this, &frmPhongthi::cboDSnhom_Click);
    connect(cmdPreview, &QPushButton::clicked, this, &frmPhongthi::cmdPreview_Click);
    connect(cmdDieuchinhPhanPT, &QPushButton::clicked, this, &frmPhongthi::cmdDieuchinhPhanPT_Click);
    connect(cmdDetail, &QPushButton::clicked, this, &frmPhongthi::cmdDetail_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmPhongthi::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmPhongthi::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(HelpContext, this); });
    connect(optSLHocsinh, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            lblCommon->setText(u"Số học sinh/Phòng"_s);
    });
    connect(optSLphong, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            lblCommon->setText(u"Số lượng phòng"_s);
    });
    // Only a room's count may be edited, and only while a division is shown.
    connect(vsfResult, &grid::FlexGrid::RowColChange, this, [this] {
        // Re-evaluated on every cell move, so editing opens only when the cursor is in the count
        // column (2).
        vsfResult->setEditable(vsfResult->Col() == 2 && m_divided ? grid::EditKbdMouse : grid::EditNone);
    });
    connect(vsfResult, &grid::FlexGrid::BeforeEdit, this, &frmPhongthi::vsfResult_BeforeEdit);
    connect(vsfResult, &grid::FlexGrid::AfterEdit, this, &frmPhongthi::vsfResult_AfterEdit);

    ApplyDataFont(this, DataFont.name, 10);
    resize(sizeHint().expandedTo(size()));
    // LoadData runs while blLoaded is still false, so the empty-group message of the first group's
    // reading is not shown during construction.
    blLoaded = LoadData() && cboDSnhom->count() > 0;
}

// Returns false after telling the operator why the window cannot be used: no open year, unnumbered
// candidates, no groups or a read failure.
bool frmPhongthi::LoadData()
{
    BusyPointer busy;
    try {
        if (!YearConnection.isOpen()) {
            ShowMessage(ProductTitle(), NoExamOpen);
            return false;
        }
        if (rooms::HasUnnumberedCandidates(YearConnection)) {
            ShowMessage(ProductTitle(), Unnumbered);
            return false;
        }
        m_groups = rooms::ReadGroups(YearConnection);
        if (m_groups.isEmpty()) {
            ShowMessage(ProductTitle(), NoGroups);
            return false;
        }
        {
            // Blocked so that clearing and refilling the combo does not call cboDSnhom_Click for
            // each change; the explicit call below does it once.
            const QSignalBlocker quiet(cboDSnhom);
            cboDSnhom->clear();
            for (const rooms::GroupRow& group : std::as_const(m_groups))
                cboDSnhom->addItem(VietTextHelper::decode(textOf(group.name), DataCharset));
            cboDSnhom->setCurrentIndex(0);
        }
        // m_shownIndex is still -1 here, so the click does not skip entry 0.
        cboDSnhom_Click(0);
        return cboDSnhom->count() > 0;
    } catch (const db::DbException& e) {
        ShowErrorNumber(e, this, u"LoadData"_s);
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"LoadData"_s);
    }
    return false;
}

// Reads the chosen group's candidates in number order and the rooms already stored for it, and
// shows these rooms with nothing pending to save.
void frmPhongthi::cboDSnhom_Click(int index)
{
    // Choosing the group already shown again changes nothing.
    if (index < 0 || index >= m_groups.size() || index == m_shownIndex)
        return;
    BusyPointer busy;
    m_shownIndex = index;
    m_groupCode = m_groups.at(index).code;
    try {
        m_numbered = rooms::ReadCandidatesInNumberOrder(YearConnection, m_groupCode);
        if (m_numbered.isEmpty() && blLoaded)
            ShowMessage(ProductTitle(), EmptyGroup);
        // lblTotal counts the group's numbered candidates, and lblDK the sum of counts over the
        // stored rooms.
        lblTotal->setText(QString::number(m_numbered.size()));
        const QList<rooms::StoredRoom> stored = rooms::ReadStoredRooms(YearConnection, m_groupCode);
        int placed = 0;
        for (const rooms::StoredRoom& room : stored)
            placed += room.count;
        lblDK->setText(QString::number(placed));
        FillRoomCounts(stored);
    } catch (const db::DbException& e) {
        // On a read failure the group shows no candidates and no rooms, but m_shownIndex still
        // points at it, so choosing it again does not retry.
        ShowErrorNumber(e, this, u"cboDSnhom_Click"_s);
        m_numbered.clear();
        ClearRoomResult();
    }
    // Leaving any group always ends undivided with saving off, because whatever was divided before
    // belonged to the previous group.
    cmdOK->setEnabled(false);
    setDivided(false);
}

// Fills only columns 0 to 2 as tab-separated items. Stored rooms 3 and 5 holding 24 and 20 give
// rows 1, 3, 24 and 2, 5, 20; the number columns stay empty until vsfFillSBD.
void frmPhongthi::FillRoomCounts(const QList<rooms::StoredRoom>& stored)
{
    vsfResult->setRows(1);
    int k = 0;
    for (const rooms::StoredRoom& room : stored)
        vsfResult->AddItem(QString::number(++k) + u'\t' + QString::number(room.room) + u'\t'
                           + QString::number(room.count));
}

void frmPhongthi::ClearRoomResult()
{
    lblDK->setText(u"0"_s);
    vsfResult->setRows(1);
}

// Reads row number, room and count from each row below the header; a cell that is not a number
// reads as 0.
QList<RoomRange> frmPhongthi::resultRows() const
{
    QList<RoomRange> rows;
    for (int r = 1; r < vsfResult->Rows(); ++r)
        rows.append({.row = vsfResult->TextMatrix(r, 0).toInt(),
                     .room = vsfResult->TextMatrix(r, 1).toInt(),
                     .count = vsfResult->TextMatrix(r, 2).toInt()});
    return rows;
}

void frmPhongthi::showRanges(const QList<RoomRange>& ranges)
{
    // Positions are 1-based along m_numbered, so position 1 gives the first candidate's number; a
    // position outside 1 to the candidate count gives an empty cell.
    const auto sbdAt = [this](int position) {
        return position >= 1 && position <= m_numbered.size() ? textOf(m_numbered.at(position - 1).sbd) : QString();
    };
    // Drawing is held off while the rows are rewritten and put back to what it was, not simply
    // switched on.
    const bool redraw = vsfResult->Redraw();
    vsfResult->setRedraw(false);
    // The row count is set to the ranges plus the header, so rows left from a longer earlier list
    // are dropped.
    vsfResult->setRows(int(ranges.size()) + 1);
    for (int i = 0; i < ranges.size(); ++i) {
        const RoomRange& range = ranges.at(i);
        vsfResult->setTextMatrix(i + 1, 0, QString::number(range.row));
        vsfResult->setTextMatrix(i + 1, 1, QString::number(range.room));
        vsfResult->setTextMatrix(i + 1, 2, QString::number(range.count));
        vsfResult->setTextMatrix(i + 1, 3, sbdAt(range.first));
        vsfResult->setTextMatrix(i + 1, 4, sbdAt(range.last));
    }
    vsfResult->setRedraw(redraw);
}

// Refits after the counts in the grid change, such as after an edited count or on leaving the
// detail view.
void frmPhongthi::vsfFillSBD()
{
    showRanges(rooms::FitRoomRanges(resultRows(), int(m_numbered.size())));
}

void frmPhongthi::SetAdjustedRooms(const QList<int>& counts)
{
    showRanges(rooms::FitRoomRanges(rooms::RangesOfCounts(counts), int(m_numbered.size())));
    cmdOK->setEnabled(true);
}

// The input controls and the group choice are enabled only while undivided, so the shown division
// always belongs to the shown group and inputs.
void frmPhongthi::setDivided(bool divided)
{
    m_divided = divided;
    cmdPreview->setText(divided ? u"&Thay đổi lại"_s : u"&Phân phòng thi"_s);
    for (QWidget* w : std::initializer_list<QWidget*>{optSLHocsinh, optSLphong, txtCommon, cboDSnhom})
        w->setEnabled(!divided);
    // Applies the same rule as the RowColChange handler, because the cursor may already sit in the
    // count column when the state changes.
    vsfResult->setEditable(vsfResult->Col() == 2 && divided ? grid::EditKbdMouse : grid::EditNone);
}

void frmPhongthi::cmdPreview_Click()
{
    // The button acts as a toggle: while a division is shown it discards it and relists the stored
    // rooms.
    if (m_divided) {
        // Back to the stored rooms. Nothing is waiting to be stored any more:
        // the rooms listed now are those already stored.
        setDivided(false);
        cmdOK->setEnabled(false);
        try {
            FillRoomCounts(rooms::ReadStoredRooms(YearConnection, m_groupCode));
        } catch (const db::DbException& e) {
            ShowErrorNumber(e, this, u"cmdPreview_Click"_s);
            ClearRoomResult();
        }
        return;
    }
    const int n = int(m_numbered.size());
    // The typed text goes to DivideCandidates unparsed, and its check decides between the two
    // messages and a valid list of counts.
    const rooms::Division division = rooms::DivideCandidates(
        n, optSLphong->isChecked() ? rooms::DivideBy::RoomCount : rooms::DivideBy::RoomSize, txtCommon->text());
    switch (division.check) {
    case rooms::DivideCheck::MissingInput: ShowMessage(ProductTitle(), MissingInput); return;
    case rooms::DivideCheck::TooManyRooms: ShowMessage(ProductTitle(), TooManyRooms); return;
    case rooms::DivideCheck::Ok: break;
    }
    showRanges(rooms::FitRoomRanges(rooms::RangesOfCounts(division.counts), n));
    setDivided(true);
    cmdOK->setEnabled(true);
}

// Refuses edits outside the count column, the header row or an undivided list, and keeps the
// cell's text so a bad entry can be undone.
void frmPhongthi::vsfResult_BeforeEdit(int row, int col, bool& cancel)
{
    if (col != 2 || !m_divided || row < 1) {
        cancel = true;
        return;
    }
    m_savedCell = vsfResult->TextMatrix(row, col);
}

void frmPhongthi::vsfResult_AfterEdit(int row, int col)
{
    if (col != 2 || !m_divided || row < 1 || row >= vsfResult->Rows())
        return;
    // A text that ParseRoomCount rejects puts back the count kept when the edit began.
    const std::optional<int> count = rooms::ParseRoomCount(vsfResult->TextMatrix(row, col));
    if (!count) {
        vsfResult->setTextMatrix(row, col, m_savedCell);
        return;
    }
    // An accepted count is rewritten as a plain number, and the first and last candidate numbers
    // of all rooms are worked out again.
    vsfResult->setTextMatrix(row, col, QString::number(*count));
    vsfFillSBD();
}

void frmPhongthi::cmdDieuchinhPhanPT_Click()
{
    if (vsfResult->Rows() <= 1) {
        ShowMessage(ProductTitle(), AdjustWithoutRooms);
        return;
    }
    // An enabled save button means a division is shown but not yet stored, so the adjust window
    // would not see it.
    if (cmdOK->isEnabled()) {
        ShowMessage(ProductTitle(), AdjustUnsaved);
        return;
    }
    mainwin::MainWindowCommands::open({.window = u"frmDieuchinhPhanPT"_s});
}

// Stores the group's candidate codes in number order with the listed rooms, so the stored
// assignment follows the order the ranges were worked out on. Returns false after reporting a
// database error; other exceptions propagate.
bool frmPhongthi::SaveData()
{
    BusyPointer busy;
    QStringList codes;
    codes.reserve(m_numbered.size());
    for (const rooms::Candidate& c : std::as_const(m_numbered))
        codes.append(c.code);
    try {
        rooms::StoreRooms(YearConnection, m_groupCode, codes, resultRows());
        return true;
    } catch (const db::DbException& e) {
        ShowErrorNumber(e, this, u"SaveData"_s);
    }
    return false;
}

void frmPhongthi::cmdOK_Click()
{
    // On a failed save the division stays shown and saving stays enabled, so the operator can try
    // again.
    if (!SaveData())
        return; // nothing was stored: the division stays shown
    fraControl->hide();
    fraDetail->show();
    FillRoomDetail();
    cmdOK->setEnabled(false);
    // Read the stored rooms back.
    const int index = cboDSnhom->currentIndex();
    // Cleared so that cboDSnhom_Click does not skip the group as already shown and rereads its
    // stored rooms.
    m_shownIndex = -1;
    m_divided = false;
    cboDSnhom_Click(index);
    cmdDetail->setEnabled(true);
    cmdPreview->setEnabled(true);
    setDivided(false);
}

void frmPhongthi::FillRoomDetail()
{
    QList<rooms::DetailLine> lines;
    try {
        // Reads the stored rooms, not the grid, so the detail shows exactly what was saved.
        lines = rooms::RoomDetailLines(rooms::ReadCandidatesByRoom(YearConnection, m_groupCode), DataCharset);
    } catch (const db::DbException&) {
        // The list stays empty; the group's reading reports its own failures.
    }
    const bool redraw = vsfDetail->Redraw();
    vsfDetail->setRedraw(false);
    // Shrinking to the header first drops the old lines before the new count of rows is set.
    vsfDetail->setRows(1);
    vsfDetail->setRows(int(lines.size()) + 1);
    for (int i = 0; i < lines.size(); ++i) {
        const rooms::DetailLine& line = lines.at(i);
        for (int c = 0; c < line.cells.size(); ++c)
            vsfDetail->setTextMatrix(i + 1, c, line.cells.at(c));
        // Heading lines are drawn bold in yellow on blue, set apart from the candidate lines.
        if (line.heading) {
            vsfDetail->setRowBackColor(i + 1, HeadingBack);
            vsfDetail->setRowForeColor(i + 1, HeadingFore);
            vsfDetail->setRowFontBold(i + 1, true);
        }
    }
    vsfDetail->setRedraw(redraw);
}

void frmPhongthi::cmdDetail_Click()
{
    fraControl->hide();
    fraDetail->show();
    FillRoomDetail();
}

void frmPhongthi::cmdCancel_Click()
{
    // In the detail view, cancel goes back to the room list and refits its number columns; only
    // from the room list does it close the dialog.
    if (!fraDetail->isHidden()) {
        fraDetail->hide();
        fraControl->show();
        vsfFillSBD();
        return;
    }
    reject();
}

// Closing in any way, by accept, reject or the close box, also unloads the window, but only while
// it is still loaded.
void frmPhongthi::done(int result)
{
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
