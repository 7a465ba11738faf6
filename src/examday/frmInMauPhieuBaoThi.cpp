/*
 * Lets the user choose an exam group and a subject, then either whole rooms or some candidates of
 * one room, and draws the exam notices for that choice. The constructor reads every group once
 * (LoadData). showGroup reads a newly chosen group's candidates and subjects and refills the
 * subject and room lists. FillSelectionGrid rebuilds the tick grid for the print type and room
 * with every row ticked. currentChoice turns the ticks into a NoticeChoice, which PrintMain passes
 * with m_candidates to ChooseNotices; m_groupShown ties the shown lists and grid to one entry of
 * m_groups.
 */
#include "examday/frmInMauPhieuBaoThi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/print/VP.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"

#include <QApplication>
#include <QRadioButton>

using namespace Qt::StringLiterals;
using namespace examnotices;

namespace {

// Null stored values show as empty text rather than going through ShownText.
QString shown(const QVariant& stored)
{
    return stored.isNull() ? QString() : ShownText(stored.toString());
}

} // namespace

frmInMauPhieuBaoThi::frmInMauPhieuBaoThi(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);
    // Index 1 is the per-candidate option; perRoom counts every state in which it is unchecked as
    // per-room.
    optPrintType = {optPrintType_0, optPrintType_1};

    // The grid starts with one fixed header row and no data rows until FillSelectionGrid sizes it.
    grid::FlexGrid* g = VSFlexDS;
    g->setCols(ColumnCount);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setRows(1);
    g->setEditable(grid::EditNone);
    g->setAllowUserResizing(false);
    // The dialog keeps its size when the room list hides in per-room mode.
    QSizePolicy roomsPolicy = cmbDSPhongThi->sizePolicy();
    roomsPolicy.setRetainSizeWhenHidden(true);
    cmbDSPhongThi->setSizePolicy(roomsPolicy);

    connect(cmbDSNhomThi, &QComboBox::activated, this, [this](int) { cmbDSNhomThi_Click(); });
    connect(cmbDSPhongThi, &QComboBox::activated, this, [this](int) { cmbDSPhongThi_Click(); });
    for (QRadioButton* option : optPrintType)
        connect(option, &QRadioButton::clicked, this, [this] { optPrintType_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmInMauPhieuBaoThi::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only the tick column can be edited. A double-click on it sets every
    // tick alike: the release that ends it toggles nothing, and editing
    // comes back once the button is up.
    const auto editOnlyTicks = [this] {
        VSFlexDS->setEditable(VSFlexDS->Col() == ColTick ? grid::EditKbdMouse : grid::EditNone);
    };
    connect(g, &grid::FlexGrid::RowColChange, this, editOnlyTicks);
    connect(g, &grid::FlexGrid::MouseUp, this, editOnlyTicks);
    connect(g, &grid::FlexGrid::DblClick, this, [this] {
        if (VSFlexDS->Col() == ColTick)
            VSFlexDS->setEditable(grid::EditNone);
        VSFlexDS_DblClick(VSFlexDS->Col());
    });

    ApplyDataFont(this, DataFont.name, 10);
    // The three lists take only the data font's family and keep their own size; with no data font
    // name they keep their font unchanged.
    for (QComboBox* list : {cmbDSNhomThi, cmbDSMonThi, cmbDSPhongThi}) {
        QFont font = list->font();
        if (!DataFont.name.isEmpty())
            font.setFamily(DataFont.name);
        list->setFont(font);
    }

    // Any refusal message is shown from the constructor, before the dialog itself is shown; the
    // caller then reads blLoad.
    const LoadRefusal refusal = LoadData();
    if (refusal == LoadRefusal::GroupsUnreadable)
        ShowQueryError(LoadRefusalMessage(refusal)); // with the reason of the read that failed
    else if (refusal != LoadRefusal::None)
        ShowMessage(ProductTitle(), LoadRefusalMessage(refusal));
    CentreOnScreen(this);
    blLoad = refusal == LoadRefusal::None;
}

frmInMauPhieuBaoThi::~frmInMauPhieuBaoThi() = default;

// Returns the first refusal met: no open year connection, a failed group read (its error captured
// for ShowQueryError), or an empty group list. Otherwise it fills the group list and shows entry
// 0, returning None whatever showGroup returns.
LoadRefusal frmInMauPhieuBaoThi::LoadData()
{
    if (!YearConnection.isOpen())
        return LoadRefusal::NoExamOpen;
    HourglassCursor busy;
    try {
        m_groups = ReadNoticeGroups(YearConnection);
    } catch (...) {
        CaptureError();
        return LoadRefusal::GroupsUnreadable;
    }
    if (m_groups.empty())
        return LoadRefusal::NoGroup;
    cmbDSNhomThi->clear();
    for (const NoticeGroup& group : m_groups)
        cmbDSNhomThi->addItem(shown(group.name));
    cmbDSNhomThi->setCurrentIndex(0);
    showGroup(0);
    return LoadRefusal::None;
}

bool frmInMauPhieuBaoThi::perRoom() const
{
    return !optPrintType[1]->isChecked();
}

void frmInMauPhieuBaoThi::cmbDSNhomThi_Click()
{
    showGroup(cmbDSNhomThi->currentIndex());
}

bool frmInMauPhieuBaoThi::showGroup(int index)
{
    // Out-of-range indexes, including -1 from an empty list, change nothing and give false.
    if (index < 0 || index >= int(m_groups.size()))
        return false;
    // The group shown already keeps its subjects, rooms, grid and ticks.
    if (index == m_groupShown)
        return true;
    const NoticeGroup& group = m_groups[size_t(index)];
    const auto keepShownGroup = [this] { cmbDSNhomThi->setCurrentIndex(m_groupShown); };

    // Both reads go into locals first, so a failure leaves the previous group's candidates, lists
    // and grid in place; keepShownGroup moves the combo back to that group, or clears its
    // selection when none was shown yet.
    std::vector<NoticeCandidate> candidates;
    QStringList subjects;
    {
        HourglassCursor busy;
        try {
            candidates = ReadNoticeCandidates(YearConnection, group.code);
        } catch (...) {
            ShowQueryError(CandidatesUnreadableMessage());
            keepShownGroup();
            return false;
        }
        try {
            subjects = ReadNoticeSubjects(YearConnection, group.code);
        } catch (...) {
            ShowQueryError();
            keepShownGroup();
            return false;
        }
    }

    // The dialog switches to the new group only after both reads have succeeded.
    m_candidates = std::move(candidates);
    m_groupShown = index;
    // A group without subjects leaves the subject list empty: OK is refused
    // until the group has one.
    cmbDSMonThi->clear();
    for (const QString& subject : subjects)
        cmbDSMonThi->addItem(shown(subject));
    if (subjects.isEmpty())
        ShowMessage(ProductTitle(), NoSubjectMessage());
    else
        cmbDSMonThi->setCurrentIndex(0);

    // Room entry k stands for room k + 1, as FillSelectionGrid and currentChoice assume.
    cmbDSPhongThi->clear();
    for (int room = 1; room <= group.rooms; ++room)
        cmbDSPhongThi->addItem(RoomLabel(room));
    if (group.rooms > 0)
        cmbDSPhongThi->setCurrentIndex(0);
    FillSelectionGrid();
    return true;
}

void frmInMauPhieuBaoThi::cmbDSPhongThi_Click()
{
    FillSelectionGrid();
}

void frmInMauPhieuBaoThi::optPrintType_Click()
{
    FillSelectionGrid();
}

void frmInMauPhieuBaoThi::setColumnLayout()
{
    grid::FlexGrid* g = VSFlexDS;
    // The width is in twips and never below the minimum width; 320 twips are held back and the
    // rest is split 4:2:1. For example, 3120 twips give a share of 400: 1600 for the label, 800
    // for the count and 400 for the tick.
    const int w = std::max(g->width(), g->minimumWidth()) * grid::TwipsPerPixel;
    const double share = (w - 320) / 7.0;
    g->setColWidth(ColLabel, int(std::lround(share * 4)));
    g->setColWidth(ColCount, int(std::lround(share * 2)));
    g->setColWidth(ColTick, int(std::lround(share)));
    for (int c = 0; c < ColumnCount; ++c) {
        g->setColAlignment(c, grid::AlignCenterCenter);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
    }
    g->setColCheckBox(ColTick, true);
}

void frmInMauPhieuBaoThi::FillSelectionGrid()
{
    // Every rebuild ticks every row, so the next double-click on the tick column clears them all.
    m_tickAll = true;
    grid::FlexGrid* g = VSFlexDS;
    if (!DataFont.name.isEmpty())
        g->setFontName(DataFont.name);
    if (DataFont.size > 0)
        g->setFontSize(DataFont.size);
    // Editing stays off until the current cell moves into the tick column (editOnlyTicks).
    g->setEditable(grid::EditNone);
    g->Clear();
    g->setRows(1);
    // With no group shown, the per-room grid has only its header.
    const int groupRooms = m_groupShown >= 0 ? m_groups[size_t(m_groupShown)].rooms : 0;

    if (perRoom()) {
        lblDanhSach->setText(u"Danh sách phòng thi"_s);
        cmbDSPhongThi->setVisible(false);
        // Row r is room r; currentChoice takes the row number as the room.
        g->setRows(groupRooms + 1);
        g->setTextMatrix(0, ColLabel, u"Tên phòng"_s);
        g->setTextMatrix(0, ColCount, u"SL thí sinh"_s);
        g->setTextMatrix(0, ColTick, u"Chọn"_s);
        setColumnLayout();
        for (int room = 1; room <= groupRooms; ++room) {
            g->setTextMatrix(room, ColLabel, RoomLabel(room));
            g->setTextMatrix(room, ColCount, QString::number(CountInRoom(m_candidates, room)));
        }
    } else {
        lblDanhSach->setText(u"Chọn phòng thi"_s);
        cmbDSPhongThi->setVisible(true);
        g->setTextMatrix(0, ColLabel, u"Họ tên"_s);
        g->setTextMatrix(0, ColCount, u"SBD"_s);
        g->setTextMatrix(0, ColTick, u"Chọn"_s);
        setColumnLayout();
        // The room list's entry index plus one is the room number; with no room entries the grid
        // keeps only its header.
        const int index = cmbDSPhongThi->currentIndex();
        if (index >= 0) {
            const std::vector<NoticeCandidate> room = CandidatesOfRoom(m_candidates, index + 1);
            g->setRows(int(room.size()) + 1);
            for (int r = 1; r <= int(room.size()); ++r) {
                const NoticeCandidate& c = room[size_t(r - 1)];
                g->setTextMatrix(r, ColLabel, shown(c.name));
                g->setTextMatrix(r, ColCount, shown(c.number));
                g->setCellAlignment(r, ColLabel, grid::AlignLeftCenter);
                // The row names its candidate: the notices follow the ticks
                // by code, not by position.
                g->setRowData(r, c.code);
            }
        }
    }
    SetAllTicks(true);
}

// Row 0 is the header and is left alone.
void frmInMauPhieuBaoThi::SetAllTicks(bool ticked)
{
    for (int r = 1; r < VSFlexDS->Rows(); ++r)
        VSFlexDS->setCellChecked(r, ColTick, ticked ? grid::Checked : grid::Unchecked);
}

void frmInMauPhieuBaoThi::VSFlexDS_DblClick(int col)
{
    if (col != ColTick)
        return;
    // m_tickAll holds what the last toggle set. FillSelectionGrid resets it to true along with the
    // ticks, so the first double-click after a rebuild clears them.
    m_tickAll = !m_tickAll;
    SetAllTicks(m_tickAll);
}

// In per-room mode, room keeps its default and rooms lists the ticked row numbers. Otherwise room
// is the chosen room and codes holds the ticked candidates' codes, taken from the row data.
NoticeChoice frmInMauPhieuBaoThi::currentChoice() const
{
    NoticeChoice choice;
    choice.perRoom = perRoom();
    if (!choice.perRoom)
        choice.room = cmbDSPhongThi->currentIndex() + 1;
    for (int r = 1; r < VSFlexDS->Rows(); ++r) {
        if (VSFlexDS->CellChecked(r, ColTick) != grid::Checked)
            continue;
        if (choice.perRoom)
            choice.rooms.push_back(r);
        else
            choice.codes.insert(VSFlexDS->RowData(r).toString());
    }
    return choice;
}

void frmInMauPhieuBaoThi::cmdOK_Click()
{
    // OK is refused, with the dialog left open, while no group is shown or the shown group has no
    // subjects.
    if (m_groupShown < 0 || cmbDSMonThi->count() == 0) {
        ShowMessage(ProductTitle(), NoSubjectMessage());
        return;
    }
    // The dialog is hidden, not closed: done unloads it only on a rejection, so the choices stay
    // available for later PrintMain calls.
    hide();
    CurrentReportCode = ReportCode::ExamNotices;
    PrintMain();
}

void frmInMauPhieuBaoThi::PrintMain()
{
    HourglassCursor busy;
    // The notices are chosen from the candidates already read for the shown group; nothing is read
    // from the database here.
    const std::vector<NoticeCandidate> notices = ChooseNotices(m_candidates, currentChoice());
    printrun::Print({printrun::Readout::Tight, printrun::ErrorNumberFailure(this, u"PrintMain"_s)}, [&](frmPrint& p) {
        // The group and subject names are taken as the lists show them, already converted for
        // display.
        DrawNotices(*p.VP, notices, cmbDSNhomThi->currentText(), cmbDSMonThi->currentText(), DataFont,
                    [&p] { p.PrintHeaderText(); });
    });
}

void frmInMauPhieuBaoThi::done(int result)
{
    // OK hides the dialog itself; Cancel, Esc and the close box unload it.
    QDialog::done(result);
    if (result == QDialog::Rejected && Forms::isLoaded(this))
        Forms::unload(this);
}
