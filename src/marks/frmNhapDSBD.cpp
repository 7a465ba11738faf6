/*
 * Mark entry for one subject of one exam group, one room at a time, or one bag of papers when
 * marks are entered by anonymisation code. LoadData takes the choice from the group-and-subject
 * chooser and reads the listing of rooms or bags; it refuses with a message when the exam's
 * preparation is incomplete, and otherwise fills the grid with the chosen entry's candidates. Keys
 * and clicks on the grid go to markkeys::MarkKeys, which sees the grid through GridCells. A
 * committed cell becomes a pending change in m_changes, and SaveData writes all of them in one
 * call. Before leaving unsaved marks (another room, another choice, closing), the window asks
 * first; m_gridReady and m_filling keep the key rules and the room list's handler quiet while the
 * grid or the list is being refilled.
 */
#include "marks/frmNhapDSBD.h"

#include "common/DataFont.h"
#include "common/MainWindowCommands.h"
#include "common/Messages.h"
#include "common/ShownValues.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "examday/frmNhomMonthi.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/VietTextHelper.h"
#include "print/ReportState.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;
using mainwin::OpenRequest;
using mainwin::ShowMode;
using markentry::EntryBy;
using markentry::Refusal;
using markinput::RoundMode;

namespace {

constexpr int HelpContext = 20;
// Grid columns: 0 the seat, 1 the label (candidate number, name or code), 2 the mark, 3 the hidden
// pupil code by which each change is recorded.
constexpr int MarkCol = 2;
// Row shade of a candidate who did not sit the subject; such rows are also absent to the key
// rules.
const QColor AbsentColor(192, 255, 192);

// One message for each refusal of markentry::LoadListing; LoadData shows the matching one and
// stops without touching the window.
const QString NoRooms = u"Lỗi chưa thực hiện phân phòng thi! Đề nghị bạn kiểm tra lại <b>quá trình chuẩn bị "
                        u"thi<nb> đối với nhóm này. <ii><bo Đóng>"_s;
const QString RoomMissing
    = u"Có lỗi xảy ra! Đề nghị bạn kiểm tra lại <b>quá trình chuẩn bị thi<nb> đối với nhóm này. <ii><bo Đóng>"_s;
const QString NoSubject = u"Nhóm bạn chọn không thi môn nào.<ix><bo Đóng>"_s;
const QString BagsOutOfStep = u"<b>Dữ liệu không đồng bộ<nb>.<br>Đề nghị bạn <b><u>kiểm tra lại bước Khởi tạo túi "
                              u"bài thi<nu>!<nb><bo Đó&ng><ix>"_s;
// Every question before leaving unsaved marks has a cancel button, so that
// Escape keeps the marks and the window rather than answering "Không".
const QString SaveQuestion
    = u"Bạn có muốn ghi lại các thay đổi đã thực hiện không?<iq><by &Có><bn &Không><bc &Xem lại>"_s;

} // namespace

// What the key rules see of the grid.
class frmNhapDSBD::GridCells : public markkeys::MarkCells
{
public:
    explicit GridCells(frmNhapDSBD& w)
        : m_w(w)
    {
    }
    int rowCount() const override { return grid()->Rows(); }
    int colCount() const override { return grid()->Cols(); }
    int row() const override { return grid()->Row(); }
    int col() const override { return grid()->Col(); }
    // Sets only what differs, so a move within the current column sets just the row and a move
    // within the row sets just the column. A move to the first data row also scrolls the grid back
    // to its top.
    void moveTo(int row, int col) override
    {
        grid::FlexGrid* g = grid();
        if (row == g->Row() && col == g->Col())
            return;
        if (col == g->Col())
            g->setRow(row);
        else if (row == g->Row())
            g->setCol(col);
        else
            g->Select(row, col);
        if (row == 1)
            g->setTopRow(1);
        g->ShowCell(row, col);
    }
    QString text(int row, int col) const override { return grid()->TextMatrix(row, col); }
    void setText(int row, int col, const QString& text) override { grid()->setTextMatrix(row, col, text); }
    // Rows outside m_present read as absent.
    bool present(int row) const override { return m_w.m_present.value(row, false); }
    // The window holds one subject, so every row has that subject's kind of mark.
    bool numeric(int) const override { return m_w.m_listing.subject.numeric; }

private:
    grid::FlexGrid* grid() const { return m_w.vsfDSDiem; }
    frmNhapDSBD& m_w;
};

frmNhapDSBD::frmNhapDSBD(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    // Closing does not delete the window.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_cells = std::make_unique<GridCells>(*this);
    // MarkKeys is given *m_cells, so m_cells has to be built first.
    m_keys = std::make_unique<markkeys::MarkKeys>(*m_cells, LetterGradeSet());

    // The four rounding keys are told apart by their names.
    const std::pair<QAction*, QString> modes[]
        = {{tbrKey1, u"Nguyên"_s}, {tbrKey2, u"0,5"_s}, {tbrKey3, u"0,25"_s}, {tbrKey4, u"Không tròn"_s}};
    for (const auto& [action, name] : modes) {
        action->setIconText(name);
        if (auto* button = qobject_cast<QToolButton*>(Toolbar1->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    SetUpToolbarButtons(this,
                        {
                            {tbrSave, QStyle::SP_DialogSaveButton},
                            {tbrOther, QStyle::SP_FileDialogContentsView},
                            {tbrKey1, QStyle::SP_DialogApplyButton},
                            {tbrKey2, QStyle::SP_DialogApplyButton},
                            {tbrKey3, QStyle::SP_DialogApplyButton},
                            {tbrKey4, QStyle::SP_DialogApplyButton},
                            {tbrHelp, QStyle::SP_DialogHelpButton},
                            {tbrExit, QStyle::SP_DialogCloseButton},
                        },
                        [this](const QString& key) { Toolbar1_ButtonClick(key); });
    // Their keys (Ctrl+1 to Ctrl+4) work wherever the focus is in the window.
    addActions({tbrKey1, tbrKey2, tbrKey3, tbrKey4});
    // Refills of the room list raise m_filling and block its signals, so that only the user's own
    // choice reaches cboDSPhong_Click.
    connect(cboDSPhong, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_filling)
            cboDSPhong_Click();
    });
    connect(cmdPre, &QPushButton::clicked, this, &frmNhapDSBD::cmdPre_Click);
    connect(cmdNext, &QPushButton::clicked, this, &frmNhapDSBD::cmdNext_Click);
    // Keys typed on the room list or the step buttons reach the grid's current cell through
    // eventFilter.
    for (QWidget* w :
         {static_cast<QWidget*>(cboDSPhong), static_cast<QWidget*>(cmdPre), static_cast<QWidget*>(cmdNext)})
        w->installEventFilter(this);

    grid::FlexGrid* g = vsfDSDiem;
    g->viewport()->installEventFilter(this); // the mark column follows the grid's width
    // While the grid is being refilled, m_gridReady is false and no key reaches the rules, though
    // the grid still swallows it.
    connect(g, &grid::FlexGrid::KeyPress, this, [this](int& ascii) {
        if (m_gridReady)
            m_keys->keyPress(ascii);
        // The grid never edits by itself; Tab and Escape keep their usual
        // meaning.
        if (ascii != '\t' && ascii != 27)
            ascii = 0;
    });
    connect(g, &grid::FlexGrid::KeyUp, this, [this](int& code, Qt::KeyboardModifiers) {
        if (!m_gridReady)
            return;
        m_keys->keyUp(code);
        m_keys->gridKeyUp(code);
    });
    connect(g, &grid::FlexGrid::Click, this, [this] {
        if (m_gridReady)
            m_keys->click();
    });
    connect(g, &grid::FlexGrid::EnterCell, this, [this] {
        if (m_gridReady)
            m_keys->cellEntered();
    });
    // Leaving a cell is where its typed mark is committed to m_changes.
    connect(g, &grid::FlexGrid::LeaveCell, this, &frmNhapDSBD::cellLeft);

    // blLoaded stays false on any failure below, so the opener unloads the window instead of
    // showing it.
    blLoaded = false;
    try {
        ApplyDataFont(this, DataFont.name, 10);
        g->setEditable(grid::EditNone);
        g->setFixedRows(1);
        g->setFixedCols(0);
        // The caption row is made 2.7 times its height (1.35 × 2) so that the mark column's
        // two-line caption, subject name and mark kind, fits.
        g->setRowHeight(0, int(std::lround(g->RowHeight(0) * 1.35 * 2)));
        if (!LoadData())
            return;
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"Form_Load"_s);
        return;
    }
    blLoaded = true;
}

frmNhapDSBD::~frmNhapDSBD() = default;

void frmNhapDSBD::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Maximised only the first time the window is shown in its sub-window, as a property on that
    // sub-window records, so that a later restore by the user is kept.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        sub && !sub->property("tessarinMarkEntrySetUp").toBool()) {
        sub->setProperty("tessarinMarkEntrySetUp", true);
        sub->showMaximized();
    }
    // Marks are typed at once, without a click first.
    vsfDSDiem->setFocus();
}

// Returns false, leaving the grid and all state as they were, when entry is not allowed now, the
// listing is refused or a read fails. State is changed only after every read has succeeded.
bool frmNhapDSBD::LoadData()
{
    const HourglassCursor hourglass;
    // The window checks for itself that marks may be entered now.
    if (!markentry::MarkEntryAllowedNow())
        return false;
    frmNhomMonthi* chooser = Forms::find<frmNhomMonthi>();
    // An open chooser holds the pending choice; otherwise frmNhomMonthi::handedOver() supplies it.
    const examday::Choice choice = chooser ? chooser->pendingChoice() : frmNhomMonthi::handedOver();
    const EntryBy by = markentry::EntryByOf(CurrentExam.MarkInputType);
    markentry::Listing listing;
    QList<markentry::Candidate> candidates;
    int index = 0;
    try {
        listing = markentry::LoadListing(YearConnection, choice.groupCode, choice.subjectCode, by);
        const QString refusal = listing.refusal == Refusal::NoRooms ? NoRooms
            : listing.refusal == Refusal::RoomMissing               ? RoomMissing
            : listing.refusal == Refusal::NoSubject                 ? NoSubject
            : listing.refusal == Refusal::BagsOutOfStep             ? BagsOutOfStep
                                                                    : QString();
        if (!refusal.isEmpty()) {
            ShowMessage(ProductTitle(), refusal);
            return false;
        }
        // The same group and subject by room show the same room again.
        if (blLoaded && by != EntryBy::Code && by == m_by && choice.groupCode == strManhom
            && choice.subjectCode == strMamon && m_shown >= 0 && m_shown < listing.entries.size()
            && listing.entries.at(m_shown).room == m_listing.entries.value(m_shown).room)
            index = m_shown;
        candidates = markentry::LoadRoom(YearConnection, choice.groupCode, choice.subjectCode,
                                         listing.entries.at(index).room, by);
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"LoadData"_s);
        return false;
    }

    m_gridReady = false;
    m_by = by;
    m_listing = listing;
    strManhom = choice.groupCode;
    strMamon = choice.subjectCode;
    // A copy of the letter grades with their display text made ready for the screen; the key rules
    // and the shown mark texts use this copy.
    m_grades = LetterGrades;
    for (LetterGrade* g : {&m_grades.A, &m_grades.B, &m_grades.C, &m_grades.G})
        g->display = ShownText(g->display);
    m_keys->setGrades(m_grades);
    fillEntries();
    setUpGrid(listing.subject);
    // Each load starts in Whole rounding.
    setRoundMode(RoundMode::Whole);
    fillGrid(candidates, index);

    lblExamName->setText(ShownText(CurrentExam.ExamName));
    lblNienKhoa->setText(CurrentSchoolYear);
    lblSchoolName->setText(ShownText(SchoolName));
    lblGroup->setText(ShownText(choice.groupName));
    lblMonthi->setText(ShownText(choice.subjectName));
    // The chooser's choice is accepted only after a successful load; any return above leaves it
    // pending.
    if (chooser)
        chooser->AcceptChoice();
    return true;
}

void frmNhapDSBD::fillEntries()
{
    // By code the list holds bags of papers instead of rooms, and the labels change to match.
    const bool bags = m_by == EntryBy::Code;
    Frame2->setTitle(bags ? u"Thông tin túi bài thi"_s : u"Thông tin phòng thi"_s);
    Label6->setText(bags ? u"Túi bài thi:"_s : u"Phòng thi:"_s);
    Label1->setText(bags ? u"Số lượng bài thi:"_s : u"Số học sinh:"_s);
    m_filling = true;
    {
        const QSignalBlocker block(cboDSPhong);
        cboDSPhong->clear();
        for (const markentry::ListEntry& e : std::as_const(m_listing.entries))
            cboDSPhong->addItem(bags ? ShownText(e.bagCode) : ShownRoom(e.room));
    }
    m_filling = false;
}

void frmNhapDSBD::setUpGrid(const markentry::Subject& subject)
{
    grid::FlexGrid* g = vsfDSDiem;
    g->setRedraw(false);
    g->setRows(1);
    g->setCols(2);
    g->setCols(4);
    const QString label = m_by == EntryBy::Code ? u"Mã phách"_s
        : m_by == EntryBy::Name                 ? u"Họ tên thí sinh"_s
                                                : u"Số báo danh"_s;
    g->setTextMatrix(0, 0, u"STT"_s);
    g->setTextMatrix(0, 1, label);
    g->setColWidth(0, 960);
    // Widths are in twips: 3000 for names, 1725 for codes and numbers. The mark column takes what
    // is left through fitMarkColumn.
    g->setColWidth(1, m_by == EntryBy::Name ? 3000 : 1725);
    g->setColAlignment(0, grid::AlignCenterCenter);
    g->setColAlignment(1, m_by == EntryBy::Name ? grid::AlignLeftCenter : grid::AlignCenterCenter);
    g->setFixedAlignment(1, grid::AlignCenterCenter);
    fitMarkColumn();
    g->setTextMatrix(0, MarkCol,
                     ShownText(subject.name) + u"\r\n"_s + (subject.numeric ? u"(Kiểu điểm số)"_s : u"(Kiểu điểm chữ)"_s));
    g->setColAlignment(MarkCol, grid::AlignCenterCenter);
    g->setFixedAlignment(MarkCol, grid::AlignCenterCenter);
    g->setColKey(MarkCol, subject.code);
    g->setColKey(3, u"mhs"_s);
    g->setColHidden(3, true);
    g->setRedraw(true);
}

void frmNhapDSBD::fillGrid(const QList<markentry::Candidate>& candidates, int index)
{
    grid::FlexGrid* g = vsfDSDiem;
    m_gridReady = false;
    // Each refill drops pending changes and records each candidate's stored mark, which
    // discardChanges uses to show the stored marks again.
    m_changes.clear();
    g->setRedraw(false);
    g->setRows(1);
    g->setRows(int(candidates.size()) + 1);
    // m_present has one slot per grid row, row 0 included.
    m_present.fill(false, g->Rows());
    for (int r = 1; r <= candidates.size(); ++r) {
        const markentry::Candidate& c = candidates.at(r - 1);
        g->setTextMatrix(r, 0, c.seat);
        g->setTextMatrix(r, 1, ShownText(c.label));
        g->setCellFontBold(r, 1, true);
        g->setTextMatrix(r, 3, c.pupilCode);
        g->setTextMatrix(r, MarkCol,
                         c.mark ? markinput::StoredMarkText(*c.mark, m_listing.subject.numeric, m_grades) : QString());
        g->setRowBackColor(r, c.sat ? QColor() : AbsentColor);
        m_present[r] = c.sat;
        m_changes.setStored(c.pupilCode, c.mark);
    }
    g->setRedraw(true);
    const bool bags = m_by == EntryBy::Code;
    // By code the count is the bag's number of papers; otherwise it is the number of candidates
    // listed.
    lblSoHS->setText(QString::number(bags ? m_listing.entries.value(index).papers : int(candidates.size())));
    lblBothi->setVisible(!bags);
    lblBothi1->setVisible(!bags);
    m_shown = index;
    m_filling = true;
    {
        const QSignalBlocker block(cboDSPhong);
        cboDSPhong->setCurrentIndex(index);
    }
    m_filling = false;
    // A freshly filled room has nothing to save.
    isModified = false;
    tbrSave->setEnabled(false);
    // The cursor waits on the first mark of a candidate who sat.
    int first = 1;
    while (first < g->Rows() && !m_present.value(first))
        ++first;
    if (first < g->Rows())
        g->Select(first, MarkCol);
    // m_gridReady is raised only after the selection, so the Select above reaches no rule.
    // cellEntered then tells the key rules which cell is now current.
    m_gridReady = true;
    m_keys->cellEntered();
}

// An index outside the listing returns false without touching the grid. A failed read shows the
// error and also leaves the grid as it was.
bool frmNhapDSBD::loadEntry(int index)
{
    if (index < 0 || index >= m_listing.entries.size())
        return false;
    QList<markentry::Candidate> candidates;
    try {
        const HourglassCursor hourglass;
        candidates = markentry::LoadRoom(YearConnection, strManhom, strMamon, m_listing.entries.at(index).room, m_by);
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cboDSPhong_Click"_s);
        return false;
    }
    fillGrid(candidates, index);
    return true;
}

// Puts the room list back on the entry actually shown, without calling cboDSPhong_Click again.
void frmNhapDSBD::restoreEntry()
{
    m_filling = true;
    {
        const QSignalBlocker block(cboDSPhong);
        cboDSPhong->setCurrentIndex(m_shown);
    }
    m_filling = false;
}

void frmNhapDSBD::cboDSPhong_Click()
{
    const int index = cboDSPhong->currentIndex();
    // Choosing the entry already shown does nothing.
    if (index == m_shown)
        return;
    // A save refused or failed keeps the room shown, with its edits.
    if (!askToSave() || !loadEntry(index))
        restoreEntry();
}

void frmNhapDSBD::cmdPre_Click()
{
    StepChoice(cboDSPhong, -1);
}

void frmNhapDSBD::cmdNext_Click()
{
    StepChoice(cboDSPhong, +1);
}

// Commits what is being typed in the current cell, as leaving it would. This is called before each
// save, question and mode change, so typed text is never lost.
void frmNhapDSBD::commitCurrentCell()
{
    if (m_gridReady)
        cellLeft();
}

void frmNhapDSBD::cellLeft()
{
    if (!m_gridReady)
        return;
    // No commit from the key rules means there is nothing to record.
    const std::optional<markkeys::Commit> commit = m_keys->cellLeft();
    if (!commit)
        return;
    const QString pupil = vsfDSDiem->TextMatrix(commit->row, 3);
    const markinput::CellValue value = markinput::ValueOfCell(commit->text, m_listing.subject.numeric, m_grades);
    // A row without a pupil code, or text that cannot be read as a mark, records nothing. Any
    // other value that is not a mark records the mark as cleared (nullopt).
    if (pupil.isEmpty() || value.kind == markinput::CellValue::Unreadable)
        return;
    m_changes.set(pupil, value.kind == markinput::CellValue::Mark ? std::optional<double>(value.mark) : std::nullopt);
    markChanged();
}

void frmNhapDSBD::markChanged()
{
    // The window counts as modified exactly while changes are pending, and the save button
    // follows.
    isModified = !m_changes.isEmpty();
    tbrSave->setEnabled(isModified);
}

bool frmNhapDSBD::SaveData()
{
    const HourglassCursor hourglass;
    // Off the mark cell, so that what is typed there is committed first.
    vsfDSDiem->setCol(vsfDSDiem->Cols() - 1);
    commitCurrentCell();
    if (!isModified)
        return true;
    // Whether entry is allowed is checked again at save time as well as at load.
    if (!markentry::MarkEntryAllowedNow())
        return false;
    try {
        // All pending changes go in one call; on failure they stay pending, so a later save can
        // retry them.
        markentry::SaveMarks(YearConnection, m_listing.subject, m_changes, m_grades);
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"SaveData"_s);
        return false;
    }
    m_changes.saved();
    markChanged();
    return true;
}

// Reloading the entry is tried first. If that read fails, the grid is rewritten from the stored
// marks recorded at the last fill, with m_gridReady lowered so that the key rules see none of the
// rewrite.
void frmNhapDSBD::discardChanges()
{
    // The stored marks shown again: what was declined is never saved later.
    if (loadEntry(m_shown))
        return;
    grid::FlexGrid* g = vsfDSDiem;
    const bool ready = m_gridReady;
    m_gridReady = false;
    for (int r = 1; r < g->Rows(); ++r) {
        const std::optional<double> mark = m_changes.stored(g->TextMatrix(r, 3));
        g->setTextMatrix(r, MarkCol,
                         mark ? markinput::StoredMarkText(*mark, m_listing.subject.numeric, m_grades) : QString());
    }
    m_gridReady = ready;
    m_changes.discard();
    markChanged();
}

// True when the caller may go on: nothing was pending, the save succeeded, or the user declined
// and the changes were discarded.
bool frmNhapDSBD::askToSave()
{
    commitCurrentCell();
    if (!isModified)
        return true;
    const int answer = ShowMessage(ProductTitle(), SaveQuestion);
    if (answer == msgbox::ResultYes)
        return SaveData();
    if (answer != msgbox::ResultNo)
        return false; // "Xem lại" or Escape: the marks stay, and so does the window
    discardChanges();
    return true;
}

void frmNhapDSBD::setRoundMode(RoundMode mode)
{
    commitCurrentCell();
    m_keys->setMode(mode);
    QAction* keys[] = {tbrKey1, tbrKey2, tbrKey3, tbrKey4};
    // Only the key of the current mode is checked; mode values 1 to 4 match keys 1 to 4.
    for (int i = 0; i < 4; ++i)
        keys[i]->setChecked(i + 1 == int(mode));
    lblSubject->setText(markinput::RoundModeName(mode));
}

void frmNhapDSBD::Toolbar1_ButtonClick(const QString& key)
{
    // Button keys are compared without regard to case.
    const QString k = key.toLower();
    if (k == u"save") {
        SaveData();
    } else if (k == u"other") {
        if (!askToSave())
            return;
        // The chooser is shown modally for a new group or subject; its "Chọn" then reloads this
        // window in place through the opener.
        CurrentReportCode = ReportCode::MarkEntryChoice;
        if (frmNhomMonthi* chooser = Forms::find<frmNhomMonthi>())
            mainwin::ShowOpenedWindow(
                chooser, OpenRequest{u"frmNhomMonthi"_s, ShowMode::Modal, Forms::mainWindow(), u"frmNhapDSBD"_s});
    } else if (k.startsWith(u"key") && k.size() == 4 && k.at(3) >= u'1' && k.at(3) <= u'4') {
        // key1 to key4 give RoundMode 1 to 4.
        setRoundMode(RoundMode(k.at(3).unicode() - '0'));
    } else if (k == u"help") {
        dialogs::ShowHelp(HelpContext, this);
    } else if (k == u"exit") {
        // The close box's question: "Xem lại" or Escape keeps the window.
        Forms::unload(this);
    }
}

// Unlike askToSave, a failed save asks again. Only "Xem lại" or Escape cancels the close; "Không"
// drops the changes without reloading, since the window is going.
void frmNhapDSBD::closeEvent(QCloseEvent* event)
{
    commitCurrentCell();
    while (isModified) {
        const int answer = ShowMessage(ProductTitle(), SaveQuestion);
        if (answer == msgbox::ResultYes) {
            if (SaveData())
                break;
            continue; // a failed save asks again
        }
        if (answer == msgbox::ResultNo) {
            m_changes.discard();
            markChanged();
            break;
        }
        event->ignore();
        return;
    }
    event->accept();
}

// The mark column fills the width that the seat and label columns leave, and is never narrower
// than 1500. For example, a client width of 6000 with columns of 960 and 1725 gives 3315.
void frmNhapDSBD::fitMarkColumn()
{
    grid::FlexGrid* g = vsfDSDiem;
    if (g->Cols() > MarkCol)
        g->setColWidth(MarkCol, std::max(g->ClientWidth() - g->ColWidth(0) - g->ColWidth(1), 1500));
}

bool frmNhapDSBD::eventFilter(QObject* watched, QEvent* event)
{
    // The window sees the keys before its other controls: typed characters
    // act on the grid's current cell.
    if (watched == vsfDSDiem->viewport()) {
        if (event->type() == QEvent::Resize)
            fitMarkColumn();
        return QWidget::eventFilter(watched, event);
    }
    // Only characters a mark can be typed with reach the key rules: printable ones, Enter (13) and
    // Backspace (8). Those are consumed. Other keys, such as Tab and the arrows, keep their usual
    // meaning.
    if (event->type() == QEvent::KeyPress && m_gridReady) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const char16_t first = text.isEmpty() ? 0 : text.at(0).unicode();
        if ((first >= 32 && first != 127) || first == 13 || first == 8) {
            int ascii = first;
            m_keys->keyPress(ascii);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
