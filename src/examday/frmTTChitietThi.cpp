/*
 * Shows and edits the exam-day records of one group and subject, one room at a time, in a grid
 * with an attendance tick, a discipline level, a sheet count and notes for each candidate. The
 * constructor wires the toolbar, room list and grid events, then loads through ReloadForChoice
 * with the chooser's pending choice, or with the last handed-over choice when no chooser is
 * loaded. ReloadForChoice fetches the rooms and the first room's records before it changes the
 * screen, so a failure leaves the shown choice in place; KTvsfGrid changes rooms the same way, and
 * restoreRoomEntry puts the room list back. Edits set isModified, and AskToSave settles them
 * before a room change, a new choice or a close.
 */
#include "examday/frmTTChitietThi.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "examday/ExamDayRecordsPrint.h"
#include "examday/frmNhomMonthi.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageBoxHost.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportState.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QSignalBlocker>
#include <QStyle>

using namespace Qt::StringLiterals;
using namespace examday;
using mainwin::OpenRequest;
using mainwin::ShowMode;

namespace {

constexpr int HelpContext = 16;
// The notes cell editor takes at most this many characters; other columns get 0 at the start of
// each edit.
constexpr int NotesLength = 255;

const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmTTChiTietThi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString LabelFailure = u"Lỗi trong <b>Function : SetValuesLabel()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString RoomsFailure = u"Lỗi trong <b>Function : KTComboPhongThi()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString NoRooms = u"<b>Chưa phân phòng thi cho nhóm thi này<nb>!<bo Đó&ng><ix>"_s;
const QString GridFailure = u"Lỗi trong <b>Function : KTvsfGrid()<nb>!<bo Đồ&ng ý><ie>"_s;
const QString EmptyRoom = u"<b>Phòng thi chưa có học sinh đăng ký dự thi<nb>!<bo Đó&ng><ix>"_s;
const QString SaveFailure
    = u"Lỗi trong <b>Function : SaveChangedData() (Ghi dữ liệu Chi tiết thi)<nb>!<bo Đồ&ng ý><ie>"_s;
const QString QuickEntryFailure = u"Lỗi trong thủ tục nhập nhanh số tờ thi <b>Form_KeyDown<nb>!<bo Đồ&ng ý><ie>"_s;
const QString SaveQuestion = u"Có ghi lại dữ liệu đã bị thay đổi không (Có/Không)?<by &Có><bn &Không><iq>"_s;

} // namespace

frmTTChitietThi::frmTTChitietThi(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    // Closing does not delete the widget; its lifetime goes through Forms.
    setAttribute(Qt::WA_DeleteOnClose, false);

    SetUpToolbarButtons(this,
                        {
                            {tbrSave, QStyle::SP_DialogSaveButton},
                            {tbrNhomMon, QStyle::SP_FileDialogContentsView},
                            {tbrNhapToT, QStyle::SP_ArrowDown},
                            {tbrPreview, ToolbarPicture::Printer},
                            {tbrHelp, QStyle::SP_DialogHelpButton},
                            {tbrExit, QStyle::SP_DialogCloseButton},
                        },
                        [this](const QString& key) { tbrToolbar_ButtonClick(key); });
    connect(tbrNhapToT, &QAction::toggled, this, [this](bool on) { m_quickEntry = on; });
    // The index is passed on but roomChosen reads the room from the list; changes made while
    // filling are skipped.
    connect(cboPhongThi, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_filling)
            roomChosen(index);
    });
    connect(cmdMovePrevious, &QPushButton::clicked, this, &frmTTChitietThi::cmdMovePrevious_Click);
    connect(cmdMoveNext, &QPushButton::clicked, this, &frmTTChitietThi::cmdMoveNext_Click);

    grid::FlexGrid* g = vsfGridTTChiTietThi;
    connect(g, &grid::FlexGrid::BeforeEdit, this, [this](int row, int col, bool& cancel) {
        // Edits are refused in the header row, in the columns up to and including ColNumber, and
        // in the sheet column during quick entry, where keys write digits instead.
        if (row < 1 || col <= ColNumber || (col == ColSheets && m_quickEntry))
            cancel = true;
    });
    connect(g, &grid::FlexGrid::StartEdit, this,
            [g](int, int col, bool&) { g->setEditMaxLength(col == ColNotes ? NotesLength : 0); });
    connect(g, &grid::FlexGrid::AfterEdit, this, [this](int row, int col) {
        if (row < 1)
            return;
        markModified();
        // A tick change sets the level and sheet texts from the tick; a level change only
        // recolours the row.
        if (col == ColSat)
            setTick(row, vsfGridTTChiTietThi->CellChecked(row, ColSat) == grid::Checked);
        else if (col == ColLevel)
            recolour(row);
    });
    // The key code is passed by reference so that quickEntryKey can swallow it.
    connect(g, &grid::FlexGrid::KeyDown, this, [this](int& keyCode, Qt::KeyboardModifiers) { quickEntryKey(keyCode); });
    connect(g, &grid::FlexGrid::Click, this, &frmTTChitietThi::gridClicked);
    // A double-click on the tick column's header flips every row.
    connect(g, &grid::FlexGrid::DblClick, this, [this] {
        if (vsfGridTTChiTietThi->MouseRow() == 0 && vsfGridTTChiTietThi->MouseCol() == ColSat)
            InvertTicks();
    });

    // The load.
    isLoaded = LoadWindow(this, LoadFailure, [&] {
        setUpGrid();
        // The header row is doubled because some captions have two lines.
        g->setRowHeight(0, 2 * g->RowHeight(0));
        const frmNhomMonthi* chooser = Forms::find<frmNhomMonthi>();
        // A loaded chooser means this load is for the choice being confirmed; otherwise the one
        // handed over last is reopened.
        if (!ReloadForChoice(chooser ? chooser->pendingChoice() : frmNhomMonthi::handedOver()))
            return false;
        // The window starts unmodified, in quick-entry mode, with Save disabled.
        isModified = false;
        tbrNhapToT->setChecked(true);
        m_quickEntry = true;
        tbrSave->setEnabled(false);
        return true;
    });
}

frmTTChitietThi::~frmTTChitietThi() = default;

void frmTTChitietThi::setUpGrid()
{
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    // Drawing is off while the columns are set up and is turned back on at the end.
    g->setRedraw(false);
    g->setEditable(grid::EditKbdMouse);
    g->setFocusRect(false);
    g->setHighLight(grid::HighlightWithFocus);
    g->setCols(ColumnCount);
    g->setFixedRows(1);
    g->setFixedCols(1);
    // Only the header row stays; the records come in fillGrid.
    g->setRows(1);
    const struct
    {
        const char16_t* caption;
        int width;
    } columns[ColumnCount] = {
        {u"STT", 550},    {u"Họ và tên", 2410}, {u"Ngày sinh", 1215}, {u"Giới\ntính", 650}, {u"SBD", 1250},
        {u"Có thi", 800}, {u"Kỷ luật", 1800},   {u"Số\ntờ thi", 700}, {u"Ghi chú", 2250},
    };
    for (int c = 0; c < ColumnCount; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(columns[c].caption));
        g->setColWidth(c, columns[c].width);
        g->setColAlignment(c, c == ColName ? grid::AlignGeneral : grid::AlignCenterCenter);
        DressHeaderCell(g, c);
    }
    g->setColCheckBox(ColSat, true);
    g->setColComboList(ColLevel, LevelComboList());
    // The mask allows at most two digits in the sheet count.
    g->setColEditMask(ColSheets, u"99"_s);
    g->setRedraw(true);
}

void frmTTChitietThi::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowMaximisedWithoutControlBox(this);
}

void frmTTChitietThi::closeEvent(QCloseEvent* event)
{
    // A save that fails keeps the window, and its edits, open.
    if (!AskToSave()) {
        event->ignore();
        return;
    }
    event->accept();
    // The chooser lives as long as the window.
    if (frmNhomMonthi* chooser = Forms::find<frmNhomMonthi>())
        Forms::unload(chooser);
}

bool frmTTChitietThi::ReloadForChoice(const Choice& choice)
{
    // Both lists are loaded into locals, so that nothing on screen changes until both queries have
    // succeeded.
    QList<qint64> rooms;
    QList<CandidateRecord> rows;
    {
        const HourglassCursor hourglass;
        try {
            rooms = LoadRooms(YearConnection, choice.groupCode);
        } catch (...) {
            ShowQueryError(RoomsFailure);
            return false;
        }
        if (rooms.isEmpty()) {
            ShowMessage(ProductTitle(), NoRooms);
            return false;
        }
        try {
            rows = LoadRoomRecords(YearConnection, choice.groupCode, choice.subjectCode, rooms.first());
        } catch (...) {
            ShowQueryError(GridFailure);
            return false;
        }
        // An empty first room refuses the whole choice, though later rooms could have candidates.
        if (rows.isEmpty()) {
            ShowMessage(ProductTitle(), EmptyRoom);
            return false;
        }
    }
    // m_choice changes only here, after both loads succeeded.
    m_choice = choice;
    fillRooms(rooms, 0);
    fillGrid(rows, rooms.first());
    // Rooms and grid are already replaced when the heading is set; a failure there still returns
    // false.
    return SetValuesLabel();
}

bool frmTTChitietThi::KTComboPhongThi()
{
    // Reloads the current choice from scratch, so the room list goes back to its first room.
    return ReloadForChoice(m_choice);
}

bool frmTTChitietThi::KTvsfGrid()
{
    // No room selected: false without a message.
    if (cboPhongThi->count() == 0 || cboPhongThi->currentIndex() < 0)
        return false;
    const qint64 room = ChosenRoom(cboPhongThi);
    QList<CandidateRecord> rows;
    {
        const HourglassCursor hourglass;
        try {
            rows = LoadRoomRecords(YearConnection, m_choice.groupCode, m_choice.subjectCode, room);
        } catch (...) {
            ShowQueryError(GridFailure);
            // The room list goes back to the grid's room so that the list and the grid agree
            // again.
            restoreRoomEntry();
            return false;
        }
    }
    if (rows.isEmpty()) {
        ShowMessage(ProductTitle(), EmptyRoom);
        restoreRoomEntry();
        return false;
    }
    fillGrid(rows, room);
    return true;
}

void frmTTChitietThi::fillRooms(const QList<qint64>& rooms, int selected)
{
    m_filling = true;
    {
        const QSignalBlocker block(cboPhongThi);
        cboPhongThi->clear();
        for (qint64 room : rooms)
            AddRoomEntry(cboPhongThi, room);
        cboPhongThi->setCurrentIndex(selected);
    }
    m_filling = false;
}

void frmTTChitietThi::fillGrid(const QList<CandidateRecord>& rows, qint64 room)
{
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    // Any open cell editor is closed before the rows are replaced.
    g->FinishEditing(true);
    g->setRedraw(false);
    // Shrinking to the header first drops every old row before the new count is set.
    g->setRows(1);
    g->setRows(int(rows.size()) + 1);
    for (int r = 1; r <= rows.size(); ++r) {
        const CandidateRecord& c = rows.at(r - 1);
        const QStringList cells = RowTexts(c, r, DataCharset);
        for (int col = 0; col < ColumnCount; ++col)
            if (col != ColSat)
                g->setTextMatrix(r, col, cells.at(col));
        g->setCellChecked(r, ColSat, RowTicked(c) ? grid::Checked : grid::Unchecked);
        // The pupil code is kept in the row data; SaveChangedData reads it back for each row.
        g->setRowData(r, c.pupilCode);
        g->setRowBackColor(r, LevelColor(RowLevel(c)));
    }
    g->setRedraw(true);
    lblSLThiSinhPThi->setText(QString::number(rows.size()));
    // Kept so that restoreRoomEntry can find this room in the list again.
    m_gridRoom = room;
}

void frmTTChitietThi::restoreRoomEntry()
{
    // The room list goes back to the room the grid shows.
    for (int i = 0; i < cboPhongThi->count(); ++i) {
        // When the room is not in the list, the selection stays as it is.
        if (cboPhongThi->itemData(i).toLongLong() == m_gridRoom) {
            m_filling = true;
            {
                const QSignalBlocker block(cboPhongThi);
                cboPhongThi->setCurrentIndex(i);
            }
            m_filling = false;
            return;
        }
    }
}

void frmTTChitietThi::roomChosen(int)
{
    // False only when the user chose to save and the save failed; the edits stay and the list
    // returns to the grid's room.
    if (!AskToSave()) {
        restoreRoomEntry();
        return;
    }
    KTvsfGrid();
}

bool frmTTChitietThi::AskToSave()
{
    if (!isModified)
        return true;
    // "Yes" with a failed save keeps the flag set and the edits; "No" clears the flag, and the
    // grid keeps the unsaved texts until it is reloaded.
    if (ShowMessage(ProductTitle(), SaveQuestion) == msgbox::ResultYes && !SaveChangedData())
        return false;
    isModified = false;
    return true;
}

bool frmTTChitietThi::SetValuesLabel()
{
    try {
        DressRoomListHeading(
            this, {lblTenTruong, lblNamHoc, lblTenKyThi, lblSLThiSinhPThi, lbl},
            {ShownText(SchoolName), ShownText(CurrentSchoolYear), u"Thông tin chi tiết của qúa trình thi"_s, 11},
            {{lblTenNhomThi, ShownText(m_choice.groupName)}, {lblTenMonThi, ShownText(m_choice.subjectName)}});
    } catch (...) {
        ShowQueryError(LabelFailure);
        return false;
    }
    return true;
}

bool frmTTChitietThi::SaveChangedData()
{
    const HourglassCursor hourglass;
    // With no room selected nothing is saved and false is returned without a message, so AskToSave
    // keeps the window and the edits.
    if (cboPhongThi->count() == 0 || cboPhongThi->currentIndex() < 0)
        return false;
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    QList<RecordEntry> entries;
    // Every data row goes in, unchanged rows too.
    for (int r = 1; r < g->Rows(); ++r)
        entries.append({.pupilCode = g->RowData(r).toString(),
                        .sat = g->CellChecked(r, ColSat) == grid::Checked,
                        .level = g->TextMatrix(r, ColLevel),
                        .sheets = g->TextMatrix(r, ColSheets),
                        .notes = g->TextMatrix(r, ColNotes)});
    SaveResult result = SaveResult::NoCandidates;
    try {
        result = SaveRecords(YearConnection, m_choice.subjectCode, entries, DataCharset);
    } catch (...) {
        ShowQueryError(SaveFailure);
        return false;
    }
    // Any result other than Saved, NoCandidates included, is reported as a failure.
    if (result != SaveResult::Saved) {
        ShowMessage(ProductTitle(), SaveFailure);
        return false;
    }
    return true;
}

bool frmTTChitietThi::PrintTTChiTietThi()
{
    // The grid as shown, unsaved edits included; the print window reads it
    // again when it redraws the records.
    return examdayprint::PrintExamDayRecords(this, [this] {
        examdayprint::ExamDayRecordsList list = examdayprint::ReadExamDayRecordsGrid(*vsfGridTTChiTietThi);
        list.groupName = lblTenNhomThi->text();
        list.subjectName = lblTenMonThi->text();
        list.room = ChosenRoom(cboPhongThi);
        list.countText = lblSLThiSinhPThi->text();
        return list;
    });
}

void frmTTChitietThi::markModified()
{
    isModified = true;
    tbrSave->setEnabled(true);
}

void frmTTChitietThi::setTick(int row, bool sat)
{
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    // The level and sheet texts for a tick come from TextsForTick; the row colour then follows
    // from tick and level.
    const TickTexts texts = TextsForTick(sat);
    g->setCellChecked(row, ColSat, sat ? grid::Checked : grid::Unchecked);
    g->setTextMatrix(row, ColLevel, texts.level);
    g->setTextMatrix(row, ColSheets, texts.sheets);
    recolour(row);
}

void frmTTChitietThi::recolour(int row)
{
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    g->setRowBackColor(row, EditedRowColor(g->CellChecked(row, ColSat) == grid::Checked, g->TextMatrix(row, ColLevel)));
}

void frmTTChitietThi::InvertTicks()
{
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    // Each row is flipped on its own tick; the window is marked modified once at the end.
    for (int r = 1; r < g->Rows(); ++r)
        setTick(r, g->CellChecked(r, ColSat) != grid::Checked);
    markModified();
}

void frmTTChitietThi::gridClicked()
{
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    const int row = g->Row();
    const int col = g->Col();
    // Acts only when the click landed on the current cell, not on the header or outside the rows.
    if (row < 1 || row >= g->Rows() || g->MouseRow() != row || g->MouseCol() != col)
        return;
    if (col == ColLevel || col == ColNotes || (col == ColSheets && !m_quickEntry)) {
        // Opens the editor; only the level column goes on to drop its list.
        if (!g->EditCell() || col != ColLevel)
            return;
        // The level's list drops down at once.
        for (QComboBox* list : g->findChildren<QComboBox*>())
            if (list->isVisible())
                list->showPopup();
    }
}

void frmTTChitietThi::quickEntryKey(int& keyCode)
{
    grid::FlexGrid* g = vsfGridTTChiTietThi;
    // Other keys and columns are left to the grid.
    if (!m_quickEntry || g->Col() != ColSheets)
        return;
    try {
        const int row = g->Row();
        const int digit = QuickEntryDigit(keyCode);
        keyCode = 0; // every other key is swallowed in the sheet column
        // A digit below 0 means the key was no digit; it is swallowed and nothing is written.
        if (digit < 0 || row < 1 || row >= g->Rows())
            return;
        g->setTextMatrix(row, ColSheets, QString::number(digit));
        // Example: a 3 pressed on row 2 writes "3" there and moves to the row that
        // QuickEntryNextRow gives for row 2 and last row Rows() - 1.
        g->setRow(QuickEntryNextRow(row, g->Rows() - 1));
        markModified();
    } catch (...) {
        ShowQueryError(QuickEntryFailure);
    }
}

void frmTTChitietThi::cmdMovePrevious_Click()
{
    // A failed save keeps the current room.
    if (!AskToSave())
        return;
    StepChoice(cboPhongThi, -1);
}

void frmTTChitietThi::cmdMoveNext_Click()
{
    if (!AskToSave())
        return;
    StepChoice(cboPhongThi, +1);
}

void frmTTChitietThi::tbrToolbar_ButtonClick(const QString& key)
{
    const QString k = key.toLower();
    if (k == u"save") {
        // The open editor is closed first so that its text is in the grid when the rows are read.
        vsfGridTTChiTietThi->FinishEditing();
        if (SaveChangedData()) {
            isModified = false;
            tbrSave->setEnabled(false);
        }
    } else if (k == u"nhommon") {
        frmNhomMonthi* chooser = Forms::find<frmNhomMonthi>();
        // Needs a loaded chooser; open edits are settled before it is shown.
        if (!chooser || !AskToSave())
            return;
        mainwin::ShowOpenedWindow(
            chooser, OpenRequest{u"frmNhomMonthi"_s, ShowMode::Modal, Forms::mainWindow(), u"frmTTChitietThi"_s});
    } else if (k == u"preview") {
        // The report code is set before printing.
        CurrentReportCode = ReportCode::ExamDayRecords;
        PrintTTChiTietThi();
    } else if (k == u"help") {
        dialogs::ShowHelp(HelpContext, this);
    } else if (k == u"exit") {
        Forms::unload(this);
    }
}
