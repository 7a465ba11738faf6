/*
 * Runs the per-room candidate list: a grid of the candidates in one room of the chosen exam group,
 * which the operator can reorder, sort, move to another room, renumber by seat and print. The
 * group code and name are refreshed from the loaded frmChonNhomthi on every access, and closing or
 * exiting unloads that chooser with the list. Loading fills the room combo (KTComboPhongThi),
 * which loads the first room into the grid (KTvsfGrid), then dresses the heading labels; a change
 * of combo entry reloads the grid unless m_filling is set. Seat order is saved from the grid's row
 * order, and other windows are opened by name through the main window's commands.
 */
#include "candidates/frmDieuchinhDSHSthi.h"

#include "candidates/frmChonNhomthi.h"
#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/text/VietTextHelper.h"
#include "print/PrintRun.h"
#include "print/ReportState.h"
#include "print/RoomCandidatePrint.h"
#include "print/frmPrint.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace roomcandidates;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;
using mainwin::ShowMode;

namespace {

constexpr int HelpContext = 13;

const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmDieuchinhDSHSthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString LabelFailure = u"Lỗi trong <b>Function : SetValuesLabel()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString RoomsFailure = u"Lỗi trong <b>Function : KTComboPhongThi()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString GridFailure = u"Lỗi trong <b>Function : KTvsfGrid()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString EmptyRoom = u"<b>Phòng thi chưa có học sinh đăng ký dự thi<nb>!<bo Đó&ng><ix>"_s;
const QString SaveFailure = u"Lỗi trong <b>Function : UpdateOnSequenced()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString RenumberFailure = u"<b>Lỗi trong khi cập nhật lại số thứ tự cho học sinh<nb>!<bo Đồ&ng ý><ie>"_s;
const QString PrintFailure = u"Lỗi trong Function <b>PrintDanhsachHSthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString ChosenGroupFailure = u"<b>Lỗi xảy ra khi lấy dữ liệu của nhóm thi được chọn!<nb><bo Đồ&ng ý><ie>"_s;

} // namespace

frmDieuchinhDSHSthi::frmDieuchinhDSHSthi(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    // Closing does not delete the window.
    setAttribute(Qt::WA_DeleteOnClose, false);

    SetUpToolbarButtons(this,
                        {
                            {tbrSave, QStyle::SP_DialogSaveButton},
                            {tbrNhomK, QStyle::SP_FileDialogContentsView},
                            {tbrClen, QStyle::SP_ArrowUp},
                            {tbrCxuong, QStyle::SP_ArrowDown},
                            {tbrUpdateTT, QStyle::SP_DialogApplyButton},
                            {tbrSangPK, QStyle::SP_ArrowForward},
                            {tbrAz, QStyle::SP_TitleBarShadeButton},
                            {tbrZa, QStyle::SP_TitleBarUnshadeButton},
                            {tbrThemHS, QStyle::SP_FileIcon},
                            {tbrPreview, ToolbarPicture::Printer},
                            {tbrHelp, QStyle::SP_DialogHelpButton},
                            {tbrExit, QStyle::SP_DialogCloseButton},
                        },
                        [this](const QString& key) { tbrToolbar_ButtonClick(key); });
    // m_filling and the signal blocker in KTComboPhongThi both keep a combo refill from loading
    // the grid entry by entry.
    connect(cboPhongThi, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            KTvsfGrid();
    });
    connect(cmdMovePrevious, &QPushButton::clicked, this, &frmDieuchinhDSHSthi::cmdMovePrevious_Click);
    connect(cmdMoveNext, &QPushButton::clicked, this, &frmDieuchinhDSHSthi::cmdMoveNext_Click);
    // The filter on the grid's viewport hands eventFilter the right presses that open the move
    // menu.
    vsfGridDieuchinhDSHSthi->viewport()->installEventFilter(this);

    // The load.
    isLoaded = LoadWindow(this, LoadFailure, [&] {
        // The grid's columns must exist before the rooms are read, since KTvsfGrid fills every
        // column.
        setUpGrid();
        grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
        // The header row gets double height to fit the two-line captions.
        g->setRowHeight(0, 2 * g->RowHeight(0));
        readGroup();
        // The tests short-circuit: a failed room fill skips the grid and labels and the window
        // counts as not loaded; KTComboPhongThi has already loaded the first room, so KTvsfGrid
        // reads it once more here.
        if (!KTComboPhongThi() || !KTvsfGrid() || !SetValuesLabel())
            return false;
        tbrSave->setEnabled(false);
        // Adding pupils is offered only for a nonzero ExamDataType, the same test the toolbar
        // handler makes.
        tbrThemHS->setEnabled(CurrentExam.ExamDataType != 0);
        return true;
    });
}

frmDieuchinhDSHSthi::~frmDieuchinhDSHSthi() = default;

void frmDieuchinhDSHSthi::setUpGrid()
{
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    g->setRedraw(false);
    g->setEditable(grid::EditNone);
    // List-box selection lets several rows be selected for a move to another room.
    g->setSelectionMode(grid::SelectListBox);
    g->setCols(ColumnCount);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setRows(1);
    const struct
    {
        const char16_t* caption;
        int width;
        int alignment;
    } columns[ColumnCount] = {
        {u"STT", 800, grid::AlignCenterCenter},
        {u"Họ và tên", 3000, grid::AlignGeneral},
        {u"Ngày sinh", 2000, grid::AlignCenterCenter},
        {u"Giới\ntính", 1440, grid::AlignCenterCenter},
        {u"SBD", 2200, grid::AlignCenterCenter},
        {u"Số thứ tự học sinh\ntrong phòng thi", 2200, grid::AlignCenterCenter},
        {u"", 0, grid::AlignGeneral},
        {u"", 0, grid::AlignGeneral},
        {u"", 0, grid::AlignGeneral},
    };
    for (int c = 0; c < ColumnCount; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(columns[c].caption));
        g->setColAlignment(c, columns[c].alignment);
        // Columns from ColPupil on are hidden and skip the width and header dressing; their cells
        // still carry values.
        if (c >= ColPupil) {
            g->setColHidden(c, true);
            continue;
        }
        g->setColWidth(c, columns[c].width);
        DressHeaderCell(g, c);
    }
    g->setRedraw(true);
}

void frmDieuchinhDSHSthi::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowMaximisedWithoutControlBox(this);
}

void frmDieuchinhDSHSthi::closeEvent(QCloseEvent* event)
{
    // The close always goes ahead, and the loaded chooser is unloaded with the list.
    event->accept();
    // The chooser lives as long as the list.
    if (frmChonNhomthi* chooser = Forms::find<frmChonNhomthi>())
        Forms::unload(chooser);
}

void frmDieuchinhDSHSthi::readGroup() const
{
    // With no chooser loaded the previous code and name stay.
    if (const frmChonNhomthi* chooser = Forms::find<frmChonNhomthi>()) {
        m_groupCode = chooser->p_MaNhomthi;
        m_groupName = chooser->p_TenNhomthi;
    }
}

QString frmDieuchinhDSHSthi::groupCode() const
{
    readGroup();
    return m_groupCode;
}

QString frmDieuchinhDSHSthi::groupName() const
{
    readGroup();
    return m_groupName;
}

qint64 frmDieuchinhDSHSthi::shownRoom() const
{
    // Negative when no room is chosen, which KTvsfGrid tests.
    return ChosenRoom(cboPhongThi);
}

bool frmDieuchinhDSHSthi::SetValuesLabel()
{
    try {
        DressRoomListHeading(
            this, {lblTenTruong, lblNamHoc, lblTenKyThi, lblSLThiSinhPThi, lbl},
            {ShownText(SchoolName), ShownText(CurrentSchoolYear), u"Điều chỉnh Danh sách Học sinh thi"_s, 12},
            {{lblTenNhomThi, ShownText(groupName())}});
    } catch (...) {
        ShowQueryError(LabelFailure);
        return false;
    }
    return true;
}

bool frmDieuchinhDSHSthi::KTComboPhongThi()
{
    QList<qint64> rooms;
    {
        const HourglassCursor hourglass;
        try {
            // groupCode rereads the chooser, so the rooms follow the latest choice.
            rooms = LoadRooms(YearConnection, groupCode());
        } catch (...) {
            ShowQueryError(RoomsFailure);
            return false;
        }
        // A group without rooms returns before the combo is cleared, leaving the old entries and
        // grid in place.
        if (rooms.isEmpty()) {
            ShowMessage(ProductTitle(), NoRooms);
            return false;
        }
        m_filling = true;
        {
            const QSignalBlocker block(cboPhongThi);
            cboPhongThi->clear();
            for (qint64 room : std::as_const(rooms))
                AddRoomEntry(cboPhongThi, room);
            cboPhongThi->setCurrentIndex(0);
        }
        m_filling = false;
    }
    // Selecting the first room loads it.
    KTvsfGrid();
    // True even when the first room could not be shown; only the room read and an empty room list
    // give false.
    return true;
}

bool frmDieuchinhDSHSthi::KTvsfGrid()
{
    const HourglassCursor hourglass;
    const qint64 room = shownRoom();
    // With no room chosen nothing is read and the grid keeps its rows.
    if (room < 0)
        return false;
    QList<Candidate> candidates;
    try {
        candidates = LoadRoom(YearConnection, groupCode(), room);
    } catch (...) {
        ShowQueryError(GridFailure);
        return false;
    }
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    // An empty room clears the grid down to the header row and reports it.
    if (candidates.isEmpty()) {
        g->setRows(1);
        ShowMessage(ProductTitle(), EmptyRoom);
        return false;
    }
    g->setRedraw(false);
    g->setRows(1);
    // Shrinking to the header row first drops every old data row; n candidates give n + 1 rows.
    g->setRows(int(candidates.size()) + 1);
    int row = 1;
    try {
        for (; row <= candidates.size(); ++row) {
            // RowTexts gives one text per column, with row as the STT; every column, the hidden
            // ones included, is written.
            const QStringList cells = RowTexts(candidates.at(row - 1), row, DataCharset);
            for (int c = 0; c < ColumnCount; ++c)
                g->setTextMatrix(row, c, cells.at(c));
        }
    } catch (...) {
        // The rows filled so far stay.
        g->setRedraw(true);
        ShowQueryError(GridFailure);
        return false;
    }
    g->setRedraw(true);
    // The count label changes only after a full fill.
    lblSLThiSinhPThi->setText(QString::number(candidates.size()));
    return true;
}

bool frmDieuchinhDSHSthi::ReloadForChosenGroup()
{
    // All three run even when one fails, so each shows its own message before the summary one.
    const bool rooms = KTComboPhongThi();
    const bool grid = KTvsfGrid();
    const bool labels = SetValuesLabel();
    if (rooms && grid && labels)
        return true;
    ShowMessage(ProductTitle(), ChosenGroupFailure);
    // The chooser stays open for another choice.
    if (frmChonNhomthi* chooser = Forms::find<frmChonNhomthi>()) {
        // The chooser is shown again, application-modal, so that another group can be picked.
        chooser->setWindowModality(Qt::ApplicationModal);
        chooser->show();
    }
    return false;
}

bool frmDieuchinhDSHSthi::PrintDanhsachHSthi()
{
    const HourglassCursor hourglass;
    // run carries the failure message; a throw while reading the grid reports through it and
    // nothing is printed.
    const printrun::PrintRun run{printrun::Readout::Spaced, printrun::MessageFailure(PrintFailure)};
    roomprint::RoomPrintList list;
    try {
        // The grid, the group label, the room and the count label are read as they stand on
        // screen.
        list = roomprint::ReadRoomGrid(*vsfGridDieuchinhDSHSthi);
        list.groupName = lblTenNhomThi->text().trimmed();
        list.room = shownRoom();
        list.countText = lblSLThiSinhPThi->text().trimmed();
    } catch (...) {
        run.failed();
        return false;
    }
    return printrun::Print(run, [&](frmPrint& p) {
        // The heading texts are stored in the data charset and decoded for drawing.
        const auto stored = [](const QString& text) { return VietTextHelper::decode(text, DataCharset); };
        const roomprint::RoomPrintHeading heading{stored(ProvinceName), stored(SchoolName),
                                                  stored(CurrentExam.ExamName), stored(CurrentSchoolYear)};
        roomprint::DrawRoomCandidateList(*p.VP, list, DataFont, heading);
    });
}

void frmDieuchinhDSHSthi::cmdMovePrevious_Click()
{
    // Steps the room combo back one entry; any change of entry reloads the grid through the
    // combo's signal.
    StepChoice(cboPhongThi, -1);
}

void frmDieuchinhDSHSthi::cmdMoveNext_Click()
{
    StepChoice(cboPhongThi, +1);
}

void frmDieuchinhDSHSthi::MoveUp()
{
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    // MoveUp acts only when MoveTarget gives a value above zero, while MoveRow itself stops only
    // on a negative one.
    if (MoveTarget(g->Row(), g->Rows() - 1, false) > 0)
        MoveRow(false);
}

void frmDieuchinhDSHSthi::MoveDown()
{
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    if (MoveTarget(g->Row(), g->Rows() - 1, true) > 0)
        MoveRow(true);
}

void frmDieuchinhDSHSthi::MoveRow(bool down)
{
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    const int row = g->Row();
    const int target = MoveTarget(row, g->Rows() - 1, down);
    if (target < 0)
        return;
    // The row number and the seat belong to the position and stay.
    for (int c = 1; c < ColumnCount; ++c) {
        // All other columns swap, the hidden ones included, so the pupil code travels with the
        // name.
        if (c == ColSeat)
            continue;
        const QString text = g->TextMatrix(row, c);
        g->setTextMatrix(row, c, g->TextMatrix(target, c));
        g->setTextMatrix(target, c, text);
    }
    // The selection and the view follow the moved row, so repeated presses keep moving the same
    // candidate.
    g->Select(target, ColName, target, ColSeat);
    g->ShowCell(target, ColName);
}

void frmDieuchinhDSHSthi::renumberRows()
{
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    for (int r = 1; r < g->Rows(); ++r)
        g->setTextMatrix(r, ColStt, QString::number(r));
}

bool frmDieuchinhDSHSthi::SortBySBD(int order)
{
    const HourglassCursor hourglass;
    try {
        grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
        // Sorting needs at least two data rows; with fewer only the STT column is rewritten.
        if (g->Rows() - 1 >= 2) {
            g->Select(1, ColNumber, g->Rows() - 1, ColNumber);
            // Order 8 sorts descending and any other value ascending, by string on ColNumber.
            g->Sort(order == 8 ? grid::SortStringDescending : grid::SortStringAscending, ColNumber);
            g->Select(1, 1);
        }
        // STT becomes 1 to n in the new order; the seat column is unchanged until the order is
        // saved.
        renumberRows();
    } catch (...) {
        // No message is shown here; only the false result reports the failure.
        CaptureError();
        return false;
    }
    return true;
}

void frmDieuchinhDSHSthi::SaveSeatOrder()
{
    // With fewer than two data rows there is no order to save.
    if (vsfGridDieuchinhDSHSthi->Rows() - 1 < 2)
        return;
    UpdateOnSequenced();
}

bool frmDieuchinhDSHSthi::UpdateOnSequenced()
{
    const HourglassCursor hourglass;
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    QStringList codes;
    // Row r's pupil code is entry r - 1, so the list is in grid order.
    for (int r = 1; r < g->Rows(); ++r)
        codes.append(g->TextMatrix(r, ColPupil).trimmed());
    try {
        // The seat column is rewritten to 1 to n only after the save succeeds, so a failed save
        // leaves the shown seats as they were.
        roomcandidates::SaveSeatOrder(YearConnection, codes);
    } catch (...) {
        ShowQueryError(SaveFailure);
        return false;
    }
    for (int r = 1; r < g->Rows(); ++r)
        g->setTextMatrix(r, ColSeat, QString::number(r));
    return true;
}

void frmDieuchinhDSHSthi::ChangeSTTtoVSF()
{
    QList<Candidate> candidates;
    try {
        // The room is read back as stored and that order is saved again, then the grid is
        // reloaded; a throw from SaveSeatOrder is not caught here and reaches the caller.
        candidates = LoadRoom(YearConnection, groupCode(), shownRoom());
    } catch (...) {
        ShowQueryError(RenumberFailure);
        return;
    }
    QStringList codes;
    for (const Candidate& c : std::as_const(candidates))
        codes.append(c.pupilCode);
    roomcandidates::SaveSeatOrder(YearConnection, codes);
    KTvsfGrid();
}

void frmDieuchinhDSHSthi::tbrToolbar_ButtonClick(const QString& key)
{
    // Keys are matched in lower case, so their case does not matter.
    const QString k = key.toLower();
    if (k == u"nhomk") {
        MainWindowCommands::open(
            OpenRequest{u"frmChonNhomthi"_s, ShowMode::Modal, Forms::mainWindow(), u"frmDieuchinhDSHSthi"_s});
    } else if (k == u"clen") {
        MoveUp();
    } else if (k == u"cxuong") {
        MoveDown();
    } else if (k == u"updatett") {
        SaveSeatOrder();
    } else if (k == u"sangpk") {
        MainWindowCommands::open(
            OpenRequest{u"frmChonPhongthi"_s, ShowMode::Modal, Forms::mainWindow(), u"frmDieuchinhDSHSthi"_s});
    } else if (k == u"az") {
        SortBySBD(7);
    } else if (k == u"za") {
        SortBySBD(8);
    } else if (k == u"themhs") {
        // The same test that disables the button at load.
        if (CurrentExam.ExamDataType == 0)
            return;
        MainWindowCommands::open(
            OpenRequest{u"frmNHDSHS"_s, ShowMode::Child, Forms::mainWindow(), u"frmDieuchinhDSHSthi"_s});
        // This window is unloaded right after the pupil entry window is asked for.
        Forms::unload(this);
    } else if (k == u"preview") {
        const QString print = u"PrintDanhsachHSthi"_s;
        // With no print opener registered nothing happens and the report code is left as it was.
        if (!MainWindowCommands::hasOpener(print))
            return;
        // The report code is set before the print opener runs.
        CurrentReportCode = ReportCode::RoomCandidateList;
        MainWindowCommands::open(OpenRequest{print, ShowMode::Modal, Forms::mainWindow(), u"frmDieuchinhDSHSthi"_s});
    } else if (k == u"help") {
        dialogs::ShowHelp(HelpContext, this);
    } else if (k == u"exit") {
        // Exit unloads the chooser first, then this window.
        if (frmChonNhomthi* chooser = Forms::find<frmChonNhomthi>())
            Forms::unload(chooser);
        Forms::unload(this);
    }
}

bool frmDieuchinhDSHSthi::eventFilter(QObject* watched, QEvent* event)
{
    // A right press on a selected candidate row, outside column 0, offers the
    // main window's move menu.
    grid::FlexGrid* g = vsfGridDieuchinhDSHSthi;
    if (watched == g->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            const QModelIndex index = g->indexAt(mouse->position().toPoint());
            const int row = index.isValid() ? index.row() : -1;
            const int col = index.isValid() ? index.column() : -1;
            // Row 0 is the header and column 0 the fixed STT column; a right press on a selected
            // data row elsewhere is consumed even when the menu is not found.
            if (row > 0 && row < g->Rows() && col != 0 && g->IsSelected(row)) {
                QWidget* main = Forms::mainWindow();
                // The menu is looked up on the main window by its object name.
                if (QMenu* menu = main ? main->findChild<QMenu*>(u"mnuChuyensangPhongkhac"_s) : nullptr)
                    menu->popup(mouse->globalPosition().toPoint());
                return true;
            }
        }
    }
    // Every other event goes on to the base filter.
    return QWidget::eventFilter(watched, event);
}
