/*
 * Runs the mark-slip dialog over parallel vectors: m_groups matches cboNhom, m_rooms matches
 * cboPhong, grid row r shows m_candidates[r-1] and list item i shows m_items[i]. Choosing a group
 * reads its rooms, subjects and first room's candidates, replacing the shown state only when all
 * three reads succeed; choosing a room rereads just its candidates. m_groupShown and m_roomShown
 * name what is on screen and put the combo boxes back after a failed read. Printing reads the
 * room's marks and draws one slip per ticked candidate with the ticked items.
 */
#include "summaries/frmChonphieudiem.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"

#include <QListWidget>

using namespace Qt::StringLiterals;
using namespace markslips;

namespace {

// A Null value shows as an empty string; anything else is decoded from the data charset.
QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), DataCharset);
}

// A failed read is reported as a recordset that cannot be opened.
void reportReadFailure()
{
    ReportBatchOpenFailure(CaptureError(), true);
}

} // namespace

frmChonphieudiem::frmChonphieudiem(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);

    grid::FlexGrid* g = VSFHocsinh;
    g->setCols(ColumnCount);
    // One header row and no fixed columns; nothing is editable until editOnlyTicks allows it.
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setRows(1);
    g->setEditable(grid::EditNone);
    g->setAllowUserResizing(false);

    connect(cboNhom, &QComboBox::activated, this, [this](int) { cboNhom_Click(); });
    connect(cboPhong, &QComboBox::activated, this, [this](int) { cboPhong_Click(); });
    connect(cmdIn, &QPushButton::clicked, this, &frmChonphieudiem::cmdIn_Click);
    connect(cmdHuy, &QPushButton::clicked, this, &frmChonphieudiem::cmdHuy_Click);
    // Only the tick boxes can be changed; a double-click on the tick
    // column's header ticks every candidate.
    const auto editOnlyTicks = [this] {
        // Editing follows the current cell: row 3, column 1 allows keyboard and mouse edits so its
        // tick toggles, while row 0 and columns 0, 2 and 3 stay read-only. Rerun after each move
        // and each mouse-up.
        VSFHocsinh->setEditable(VSFHocsinh->Col() == ColTick && VSFHocsinh->Row() >= 1 ? grid::EditKbdMouse
                                                                                       : grid::EditNone);
    };
    connect(g, &grid::FlexGrid::RowColChange, this, editOnlyTicks);
    connect(g, &grid::FlexGrid::MouseUp, this, editOnlyTicks);
    connect(g, &grid::FlexGrid::DblClick, this,
            [this] { VSFHocsinh_DblClick(VSFHocsinh->MouseRow(), VSFHocsinh->MouseCol()); });

    // The data font family when one is set, at 10 points; an empty name keeps the widget's own
    // family.
    for (QWidget* list : std::initializer_list<QWidget*>{cboNhom, cboPhong, lstKieudiem}) {
        QFont font = list->font();
        if (!DataFont.name.isEmpty())
            font.setFamily(DataFont.name);
        font.setPointSizeF(10);
        list->setFont(font);
    }

    const LoadRefusal refusal = LoadGroups();
    if (refusal != LoadRefusal::None)
        ShowMessage(ProductTitle(), LoadRefusalMessage(refusal));
    CentreOnScreen(this);
    // A read failure returns None but leaves m_groupShown at -1, so isLoaded still comes out
    // false, as it does after a refusal.
    isLoaded = refusal == LoadRefusal::None && m_groupShown >= 0;
}

frmChonphieudiem::~frmChonphieudiem() = default;

LoadRefusal frmChonphieudiem::LoadGroups()
{
    if (!YearConnection.isOpen())
        return LoadRefusal::NoExamOpen;
    {
        HourglassCursor busy;
        try {
            m_groups = ReadSlipGroups(YearConnection);
        } catch (...) {
            reportReadFailure();
            return LoadRefusal::None; // reported; the flag stays false
        }
    }
    if (m_groups.empty())
        return LoadRefusal::NoGroup;
    for (const SlipGroup& group : m_groups)
        cboNhom->addItem(shown(group.name));
    cboNhom->setCurrentIndex(0);
    // Called directly because activated fires only on a user's choice, not on setCurrentIndex.
    showGroup(0);
    return LoadRefusal::None;
}

void frmChonphieudiem::cboNhom_Click()
{
    showGroup(cboNhom->currentIndex());
}

bool frmChonphieudiem::showGroup(int index)
{
    // An out-of-range index, such as -1 from an empty combo box, changes nothing.
    if (index < 0 || index >= int(m_groups.size()))
        return false;
    const SlipGroup& group = m_groups[size_t(index)];
    std::vector<qint64> rooms;
    std::vector<SlipSubject> subjects;
    std::vector<SlipCandidate> candidates;
    // All three reads go into locals first, so a failure in any of them leaves the group shown
    // before intact.
    try {
        HourglassCursor busy;
        rooms = ReadSlipRooms(YearConnection, group.code);
        subjects = ReadSlipSubjects(YearConnection, group.code);
        // Only the first room's candidates are read, matching the room selected at index 0 below.
        if (!rooms.empty())
            candidates = ReadSlipCandidates(YearConnection, group.code, rooms.front());
    } catch (...) {
        reportReadFailure();
        // The combo box goes back to the group still on screen; before any group has shown it is
        // left as it is.
        if (m_groupShown >= 0)
            cboNhom->setCurrentIndex(m_groupShown);
        return false;
    }

    // Everything read: the group replaces what was shown, items included,
    // so a group without subjects lists only the bonus, deduction and total.
    m_groupShown = index;
    m_rooms = std::move(rooms);
    m_candidates = std::move(candidates);
    m_items = GroupItems(subjects, DataCharset);
    cboPhong->clear();
    for (qint64 room : m_rooms)
        cboPhong->addItem(QString::number(room));
    // -1 marks a group without rooms; fillCandidateGrid, tickAllCandidates, tickedCandidates and
    // PrintPhieudiem all test it.
    m_roomShown = m_rooms.empty() ? -1 : 0;
    cboPhong->setCurrentIndex(m_roomShown);
    cmdIn->setEnabled(!m_rooms.empty());
    fillCandidateGrid();
    fillItemList();
    if (m_rooms.empty())
        ShowMessage(ProductTitle(), NoCandidateMessage());
    return true;
}

void frmChonphieudiem::cboPhong_Click()
{
    showRoom(cboPhong->currentIndex());
}

bool frmChonphieudiem::showRoom(int index)
{
    if (m_groupShown < 0 || index < 0 || index >= int(m_rooms.size()))
        return false;
    std::vector<SlipCandidate> candidates;
    try {
        HourglassCursor busy;
        candidates = ReadSlipCandidates(YearConnection, m_groups[size_t(m_groupShown)].code, m_rooms[size_t(index)]);
    } catch (...) {
        reportReadFailure();
        // Back to the room still listed in the grid, since m_candidates was not replaced.
        cboPhong->setCurrentIndex(m_roomShown);
        return false;
    }
    m_candidates = std::move(candidates);
    m_roomShown = index;
    fillCandidateGrid();
    return true;
}

void frmChonphieudiem::fillCandidateGrid()
{
    grid::FlexGrid* g = VSFHocsinh;
    g->setEditable(grid::EditNone);
    g->Clear();
    if (!DataFont.name.isEmpty())
        g->setFontName(DataFont.name);
    if (DataFont.size > 0)
        g->setFontSize(DataFont.size);
    // Below the header comes one row per candidate, so 25 candidates give 26 rows.
    g->setCols(ColumnCount);
    // A group without rooms shows one empty row under the header.
    g->setRows(m_roomShown < 0 ? 2 : int(m_candidates.size()) + 1);
    const int widths[ColumnCount] = {600, 800, 1200, 2500};
    const QString headers[ColumnCount] = {u"STT"_s, u"Chọn "_s, u"SBD"_s, u"Họ và tên "_s};
    for (int c = 0; c < ColumnCount; ++c) {
        g->setColWidth(c, widths[c]);
        g->setColAlignment(c, grid::AlignCenterCenter);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
        g->setTextMatrix(0, c, headers[c]);
        g->setCellFontBold(0, c, true);
    }
    if (m_roomShown < 0) {
        // Without rooms the tick column has no check boxes, so the empty row offers nothing to
        // tick.
        g->setColCheckBox(ColTick, false);
        return;
    }
    g->setColCheckBox(ColTick, true);
    for (int r = 1; r <= int(m_candidates.size()); ++r) {
        const SlipCandidate& c = m_candidates[size_t(r - 1)];
        g->setTextMatrix(r, ColNumber, QString::number(r));
        // A candidate without a number or a name is listed all the same.
        g->setTextMatrix(r, ColSBD, shown(c.number));
        g->setTextMatrix(r, ColName, shown(c.name));
    }
    // A freshly filled room starts with every candidate ticked; each refill drops the earlier
    // ticks.
    tickAllCandidates();
}

void frmChonphieudiem::fillItemList()
{
    lstKieudiem->clear();
    for (const SlipItem& item : m_items) {
        auto* row = new QListWidgetItem(item.label, lstKieudiem);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Every item starts ticked; the list is rebuilt only on a group change, so its ticks
        // survive a change of room.
        row->setCheckState(Qt::Checked);
    }
}

void frmChonphieudiem::tickAllCandidates()
{
    if (m_roomShown < 0)
        return;
    for (int r = 1; r < VSFHocsinh->Rows(); ++r)
        VSFHocsinh->setCellChecked(r, ColTick, grid::Checked);
}

void frmChonphieudiem::VSFHocsinh_DblClick(int row, int col)
{
    if (row == 0 && col == ColTick)
        tickAllCandidates();
}

std::vector<SlipCandidate> frmChonphieudiem::tickedCandidates() const
{
    std::vector<SlipCandidate> out;
    if (m_roomShown < 0)
        return out;
    // Bounded by both the grid and m_candidates, so a grid row without a candidate is never read.
    for (int r = 1; r < VSFHocsinh->Rows() && r <= int(m_candidates.size()); ++r)
        if (VSFHocsinh->CellChecked(r, ColTick) == grid::Checked)
            out.push_back(m_candidates[size_t(r - 1)]);
    return out;
}

std::vector<SlipItem> frmChonphieudiem::tickedItems() const
{
    std::vector<SlipItem> out;
    for (int i = 0; i < lstKieudiem->count() && i < int(m_items.size()); ++i)
        if (lstKieudiem->item(i)->checkState() == Qt::Checked)
            out.push_back(m_items[size_t(i)]);
    return out;
}

void frmChonphieudiem::cmdIn_Click()
{
    // An empty message means both lists have at least one tick; otherwise the message shows and
    // the dialog stays up.
    const QString refusal = TickRefusalMessage(!tickedCandidates().empty(), !tickedItems().empty());
    if (!refusal.isEmpty()) {
        ShowMessage(ProductTitle(), refusal);
        return;
    }
    CurrentReportCode = ReportCode::MarkSlips;
    hide();
    PrintPhieudiem();
}

void frmChonphieudiem::PrintPhieudiem()
{
    // Also reached from the print window's redraws; with no room shown there is nothing to draw.
    if (m_groupShown < 0 || m_roomShown < 0)
        return;
    HourglassCursor busy;
    const SlipGroup& group = m_groups[size_t(m_groupShown)];
    const qint64 room = m_rooms[size_t(m_roomShown)];
    RoomMarks marks;
    try {
        // Marks are read again on every call, so a redraw after a page set-up change draws the
        // current marks.
        marks = ReadRoomMarks(YearConnection, group.code, room);
    } catch (...) {
        reportReadFailure();
        return;
    }
    const auto failed = [] {
        const ErrorInfo error = CaptureError();
        ShowMessage(ProductTitle(),
                    QString::number(error.number) + msgbox::escapeMarkup(ErrorReason(error)) + u"<bo Đóng><ie>"_s);
    };
    SlipRun slips;
    try {
        // slips is given the address of the local marks, so it must not be used after this call
        // returns.
        slips = SlipRun{CurrentSlipHeading(), shown(group.name), QString::number(room),
                        tickedCandidates(),   tickedItems(),     &marks};
    } catch (...) {
        failed();
        return;
    }
    printrun::PrintRun run{printrun::Readout::Tight, failed};
    run.keptFailed = failed; // holds nothing of the run: the print window may keep it
    printrun::Print(run, [&](frmPrint& p) { DrawMarkSlips(*p.VP, slips, DataFont); });
}

void frmChonphieudiem::cmdHuy_Click()
{
    reject();
}

void frmChonphieudiem::done(int result)
{
    // Printing hides the dialog itself; Đóng, Esc and the close box unload it.
    QDialog::done(result);
    if (result == QDialog::Rejected && Forms::isLoaded(this))
        Forms::unload(this);
}
