/*
 * Lets the operator reshape the owner window's room division as ranges of consecutive rooms
 * sharing one candidate count. The constructor reads the owner's per-room counts into m_ranges
 * (Docdulieu). The grid shows one row per range plus a trailing entry row, and clicking or
 * arrowing through the rows copies a range into the three boxes. A range is started with
 * cmdTaomoi, then checked and merged with cmdLuu through roomranges, which also returns how many
 * candidates are covered for the labels. cmdOk hands the room counts back once the ranges cover at
 * least the group's candidates and the operator confirms.
 */
#include "candidates/frmDieuchinhPhanPT.h"

#include "candidates/frmPhongthi.h"
#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "platform/forms/Forms.h"

#include <QRegularExpressionValidator>
#include <QScrollBar>

using namespace Qt::StringLiterals;
using roomranges::Range;
using roomranges::Refusal;

namespace {

const QString FromMissing = u"Bạn hãy nhập giá trị <b>từ phòng<nb> khác 0 !<b><bo Đó&ng><nb><ix>"_s;
const QString ToMissing = u"Bạn hãy nhập giá trị <b>đến phòng<nb> khác 0 !<b><bo Đó&ng><nb><ix>"_s;
const QString CountMissing = u"Bạn hãy nhập giá trị <b>số học sinh<nb> khác 0 !<b><bo Đó&ng><nb><ix>"_s;
const QString ToBeforeFrom = u"Giá trị <b>đến phòng<nb> phải lớn hơn giá trị <b>từ phòng<nb>  !<b><bo Đó&ng><nb><ix>"_s;
const QString FromMustBe = u"Bạn hãy nhập giá trị <b>từ phòng<nb> bằng %1 !<b><bo Đó&ng><nb><ix>"_s;
// A value beyond what a room number or a count can hold.
const QString TooLarge = u"Giá trị <b>%1<nb> không được lớn hơn %2 !<b><bo Đó&ng><nb><ix>"_s;
const QString ReadFailed = u"Lỗi xảy ra trong Function Docdulieu trong frmDieuchinhphanPT ! <b><bo Đó&ng><nb><ix>"_s;
const QString Shortfall = u"            Còn <b>%1<nb> học sinh chưa phân phòng thi !<b><bo Đó&ng><nb><ix>"_s;
const QString UnsavedEntry = u"Bạn chưa ghi lại việc điều chỉnh phân phòng thi <br>                 Bạn có muốn "
                             u"ghi lại không !<b><by Đồ&ng ý><bn &Thoát><nb><ix>"_s;
const QString ConfirmDone = u"Bạn chắc chắn đã phân phòng thi xong  !<b><by Đồ&ng ý><bn &Thoát><nb><ix>"_s;
// Compared with ShowMessage's result for the two yes/no questions below.
constexpr int AnswerYes = 6;

// Shown in the first cell of the grid's last row, the row after the ranges.
const QString EntryMark = u"-->"_s;
// Compared in vsfPhanPhongthi_KeyDown with the key code the grid reports.
constexpr int KeyUp = 38;
constexpr int KeyDown = 40;

// Picks the message for a refused entry. The two rules on where a range must start share one text,
// filled with the expected start room; Refusal::None gives an empty text.
QString refusalText(const roomranges::Entry& entry)
{
    const QString limit = QString::number(roomranges::MaxTypedValue);
    switch (entry.refusal) {
    case Refusal::None: break;
    case Refusal::FromMissing: return FromMissing;
    case Refusal::ToMissing: return ToMissing;
    case Refusal::CountMissing: return CountMissing;
    case Refusal::FromTooLarge: return TooLarge.arg(u"từ phòng"_s, limit);
    case Refusal::ToTooLarge: return TooLarge.arg(u"đến phòng"_s, limit);
    case Refusal::CountTooLarge: return TooLarge.arg(u"số học sinh"_s, limit);
    case Refusal::ToBeforeFrom: return ToBeforeFrom;
    case Refusal::FromNotNext:
    case Refusal::FromNotOne: return FromMustBe.arg(entry.expected);
    }
    return {};
}

} // namespace

// The parent defaults to the loaded frmPhongthi, but m_owner is that window whatever parent is
// passed; with none loaded m_owner stays null and Docdulieu reports a read failure.
frmDieuchinhPhanPT::frmDieuchinhPhanPT(QWidget* parent)
    : QDialog(parent ? parent : Forms::find<frmPhongthi>(),
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_owner(Forms::find<frmPhongthi>())
{
    setupUi(this);
    // Digits only; an empty box still passes here and is left to CheckEntry.
    for (QLineEdit* box : {Text1, Text2, Text3})
        box->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_s), box));

    const int c = grid::AlignCenterCenter;
    struct Column
    {
        QString header;
        int width;
        int alignment;
    };
    // Widths are in twips; the code converts them at 15 per pixel below.
    const QList<Column> columns{{u"STT"_s, 495, c},
                                {u"Từ phòng"_s, 1200, c},
                                {u"Đến phòng"_s, 1200, c},
                                {u"Số học sinh"_s, 1200, c},
                                {u"Ghi chú"_s, 1500, grid::AlignLeftCenter}};
    vsfPhanPhongthi->setCols(int(columns.size()));
    vsfPhanPhongthi->setRows(1);
    vsfPhanPhongthi->setFixedRows(1);
    vsfPhanPhongthi->setFixedCols(1);
    // Running sum of the column widths, used for the grid's minimum width.
    int twips = 0;
    for (int col = 0; col < columns.size(); ++col) {
        vsfPhanPhongthi->setTextMatrix(0, col, columns.at(col).header);
        vsfPhanPhongthi->setColWidth(col, columns.at(col).width);
        vsfPhanPhongthi->setColAlignment(col, columns.at(col).alignment);
        vsfPhanPhongthi->setFixedAlignment(col, c);
        twips += columns.at(col).width;
    }
    vsfPhanPhongthi->setEditable(grid::EditNone);
    vsfPhanPhongthi->setBackColorSel(QColor(192, 192, 255));
    vsfPhanPhongthi->setForeColorSel(QColor(0, 0, 255));

    connect(cmdTaomoi, &QPushButton::clicked, this, &frmDieuchinhPhanPT::cmdTaomoi_Click);
    connect(cmdLuu, &QPushButton::clicked, this, &frmDieuchinhPhanPT::cmdLuu_Click);
    connect(cmdOk, &QPushButton::clicked, this, &frmDieuchinhPhanPT::cmdOk_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmDieuchinhPhanPT::cmdExit_Click);
    connect(vsfPhanPhongthi, &grid::FlexGrid::Click, this, &frmDieuchinhPhanPT::vsfPhanPhongthi_Click);
    connect(vsfPhanPhongthi, &grid::FlexGrid::KeyDown, this,
            [this](int& keyCode, Qt::KeyboardModifiers) { vsfPhanPhongthi_KeyDown(keyCode); });

    isAdjusting = false;
    ApplyDataFont(this, DataFont.name, 10);
    // The note column is at least as wide as its longest note in the data font.
    const int noteTwips = (vsfPhanPhongthi->fontMetrics().horizontalAdvance(u"Trước điều chỉnh"_s) + 12) * 15;
    if (noteTwips > columns.last().width) {
        twips += noteTwips - columns.last().width;
        vsfPhanPhongthi->setColWidth(4, noteTwips);
    }
    // Keeps the grid wide enough for every column: the twips back in pixels, plus the vertical
    // scroll bar, both frame edges and two pixels.
    vsfPhanPhongthi->setMinimumWidth(twips / 15 + vsfPhanPhongthi->verticalScrollBar()->sizeHint().width()
                                     + 2 * vsfPhanPhongthi->frameWidth() + 2);
    cmdTaomoi->setEnabled(true);
    cmdLuu->setEnabled(false);
    // The labels start with every candidate placed and none left over.
    m_candidates = m_owner ? int(m_owner->NumberedCandidates().size()) : 0;
    lblTongsohs->setText(u"Tổng số học sinh: "_s + QString::number(m_candidates));
    lblDaphanPT->setText(u"Đã phân phòng thi: "_s + QString::number(m_candidates));
    lblChuaphanPT->setText(u"Chưa phân phòng thi: 0"_s);
    resize(sizeHint().expandedTo(size()));
    Docdulieu();
}

// Builds m_ranges from the owner's room counts, column 2 of each data row of vsfResult, and shows
// them. A count that does not parse or lies outside 1..MaxTypedValue stops the read, leaving the
// ranges of the rows before it shown, and returns false. On success the first range is copied into
// the boxes.
bool frmDieuchinhPhanPT::Docdulieu()
{
    if (!m_owner) {
        ShowMessage(ProductTitle(), ReadFailed);
        showRanges();
        return false;
    }
    QList<int> counts;
    const grid::FlexGrid* division = m_owner->vsfResult;
    for (int row = 1; row < division->Rows(); ++row) {
        bool ok = false;
        const int count = division->TextMatrix(row, 2).toInt(&ok);
        if (!ok || count < 1 || count > roomranges::MaxTypedValue) {
            // Whatever was read so far stays listed.
            m_ranges = roomranges::RangesOfRoomCounts(counts);
            showRanges();
            ShowMessage(ProductTitle(), ReadFailed);
            return false;
        }
        counts.append(count);
    }
    m_ranges = roomranges::RangesOfRoomCounts(counts);
    showRanges();
    if (!m_ranges.isEmpty())
        copyRow(1);
    return true;
}

void frmDieuchinhPhanPT::showRanges()
{
    grid::FlexGrid* g = vsfPhanPhongthi;
    const bool redraw = g->Redraw();
    g->setRedraw(false);
    // Cutting to the header first drops the old rows' text; then one row per range plus the entry
    // row is added.
    g->setRows(1);
    g->setRows(int(m_ranges.size()) + 2);
    for (int i = 0; i < m_ranges.size(); ++i) {
        const Range& r = m_ranges.at(i);
        g->setTextMatrix(i + 1, 0, QString::number(i + 1));
        g->setTextMatrix(i + 1, 1, QString::number(r.from));
        g->setTextMatrix(i + 1, 2, QString::number(r.to));
        g->setTextMatrix(i + 1, 3, QString::number(r.count));
        g->setTextMatrix(i + 1, 4, roomranges::NoteText(r.note));
    }
    g->setTextMatrix(g->Rows() - 1, 0, EntryMark);
    g->setRedraw(redraw);
}

void frmDieuchinhPhanPT::showCovered(int covered)
{
    lblDaphanPT->setText(u"Đã phân phòng thi: "_s + QString::number(covered));
    lblChuaphanPT->setText(u"Chưa phân phòng thi: "_s + QString::number(m_candidates - covered));
}

// Grid row n shows range n - 1; the header and the entry row have no range and are ignored.
void frmDieuchinhPhanPT::copyRow(int row)
{
    if (row < 1 || row > m_ranges.size())
        return;
    const Range& r = m_ranges.at(row - 1);
    Text1->setText(QString::number(r.from));
    Text2->setText(QString::number(r.to));
    Text3->setText(QString::number(r.count));
}

// Starts a new entry: only Ghi lại is offered until the entry is saved, and isAdjusting marks the
// entry in progress for cmdOk.
void frmDieuchinhPhanPT::cmdTaomoi_Click()
{
    isAdjusting = true;
    for (QLineEdit* box : {Text1, Text2, Text3})
        box->clear();
    Text1->setFocus();
    cmdLuu->setEnabled(true);
    cmdTaomoi->setEnabled(false);
}

void frmDieuchinhPhanPT::cmdLuu_Click()
{
    // CheckEntry judges the three texts against the ranges already held; a refused entry leaves
    // the boxes and buttons as they were, for correction.
    const roomranges::Entry entry = roomranges::CheckEntry(Text1->text(), Text2->text(), Text3->text(), m_ranges);
    if (entry.refusal != Refusal::None) {
        ShowMessage(ProductTitle(), refusalText(entry));
        return;
    }
    // SaveEntry merges the range into m_ranges and returns the candidates now covered, which the
    // labels show.
    showCovered(roomranges::SaveEntry(m_ranges, entry.range, isAdjusting, m_candidates));
    showRanges();
    cmdTaomoi->setEnabled(true);
    cmdLuu->setEnabled(false);
    isAdjusting = false;
}

void frmDieuchinhPhanPT::cmdOk_Click()
{
    // A shortfall blocks accepting: for example 120 candidates and ranges totalling 100 report 20
    // unplaced. A total above the candidates is let through.
    const int total = roomranges::TotalOf(m_ranges);
    if (total < m_candidates) {
        ShowMessage(ProductTitle(), Shortfall.arg(m_candidates - total));
        return;
    }
    // Answering yes to the unsaved-entry question returns, so the entry can still be saved; any
    // other answer goes on to the final confirmation.
    if (isAdjusting && ShowMessage(ProductTitle(), UnsavedEntry) == AnswerYes)
        return;
    if (ShowMessage(ProductTitle(), ConfirmDone) != AnswerYes)
        return;
    // The owner gets the room counts only while it is still loaded; the dialog is accepted either
    // way.
    if (m_owner && Forms::isLoaded(m_owner))
        m_owner->SetAdjustedRooms(roomranges::RoomCountsOf(m_ranges));
    accept();
}

void frmDieuchinhPhanPT::cmdExit_Click()
{
    reject();
}

void frmDieuchinhPhanPT::done(int result)
{
    // After closing, the dialog also leaves the Forms registry, whichever button ended it.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

void frmDieuchinhPhanPT::vsfPhanPhongthi_Click()
{
    // With no range yet, a click starts a new entry.
    if (m_ranges.isEmpty()) {
        cmdTaomoi->click();
        return;
    }
    copyRow(vsfPhanPhongthi->Row());
}

// Row is still the row before the key moves the cursor, so the range copied is the one the cursor
// lands on; at the first or last range, or off the ranges, nothing is copied.
void frmDieuchinhPhanPT::vsfPhanPhongthi_KeyDown(int& keyCode)
{
    const int row = vsfPhanPhongthi->Row();
    if (row < 1 || row > m_ranges.size())
        return;
    if (keyCode == KeyUp && row >= 2)
        copyRow(row - 1);
    else if (keyCode == KeyDown && row < m_ranges.size())
        copyRow(row + 1);
}
