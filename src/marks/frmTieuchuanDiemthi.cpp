/*
 * Builds the criteria dialog's subject grid from the subjects LoadCriteriaSubjects returns, one
 * row per subject, limited to the search window's group when that window's group box is checked.
 * The grid's edit and key events decide which cells may be edited and which keys a value takes, by
 * the row's kind of marks. The total condition has its own check box, operator combo and text, and
 * that text's keys go through an event filter. On "Chấp nhận" the entries go through
 * CriteriaFromEntries into the search window's two criteria fields; the dialog itself writes
 * nothing else.
 */
#include "marks/frmTieuchuanDiemthi.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "marks/frmTimkiemHStheoDiem.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/VietTextHelper.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace markcriteria;

namespace {

const QString LabelFont = u"Kalvoro Sans Serif"_s;
const QString MasterCaption = u"Điểm Môn thi :"_s;
const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmTieuchuanDiemthi<nb>!<bo Đồ&ng ý><ie>"_s;
const QString GridFailure = u"Lỗi trong <b>Function : SetupGridDiemMonthi()<nb>!<bo Đồ&ng ý><ie>"_s;

bool isSeparator(int key)
{
    // A full stop and a comma both count as the decimal separator, and a numeric value takes at
    // most one of either.
    return key == u'.' || key == u',';
}

// The width, in twips, that a column of check boxes with texts needs for
// its widest cell: the grid's margins, the box, the gap after it and the
// text in the cell's own font.
int checkColumnWidth(const grid::FlexGrid* g, int col)
{
    constexpr int TwipsPerPixel = 15;
    constexpr int Margins = 3 + 4 + 4; // cell margins and the gap after the box
    const int box = g->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g);
    int widest = 0;
    for (int r = 0; r < g->Rows(); ++r) {
        // The font is rebuilt for each row because a cell may carry its own family, size and
        // weight, and the widest text must be measured in the font it is drawn in.
        QFont font = g->font();
        font.setFamily(g->CellFontName(r, col));
        font.setPointSizeF(g->CellFontSize(r, col));
        font.setBold(g->CellFontBold(r, col));
        widest = std::max(widest, QFontMetrics(font).horizontalAdvance(g->TextMatrix(r, col)));
    }
    // For example, with an indicator 13 pixels wide and a widest text of 100 pixels, the result is
    // (11 + 13 + 100) * 15 = 1860 twips.
    return (Margins + box + widest) * TwipsPerPixel;
}

} // namespace

frmTieuchuanDiemthi::frmTieuchuanDiemthi(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    grid::FlexGrid* g = vsfGridDiemtungMonthi;
    connect(g, &grid::FlexGrid::BeforeEdit, this, &frmTieuchuanDiemthi::beforeEdit);
    connect(g, &grid::FlexGrid::AfterEdit, this, &frmTieuchuanDiemthi::afterEdit);
    connect(g, &grid::FlexGrid::KeyPressEdit, this, &frmTieuchuanDiemthi::keyPressEdit);
    connect(g, &grid::FlexGrid::KeyPress, this, &frmTieuchuanDiemthi::keyPress);
    // Checking the total box picks the first operator; unchecking it empties the combo's choice
    // and the value, so entries() then reads an empty operator and value for the total.
    connect(chkTongdiemMonthi, &QCheckBox::toggled, this, [this](bool on) {
        cboBolocTongdiem->setCurrentIndex(on ? 0 : -1);
        cboBolocTongdiem->setEnabled(on);
        if (!on)
            txtDieukienTongdiem->clear();
        txtDieukienTongdiem->setEnabled(on);
    });
    // The filter drops printable keys that AcceptsTotalValueKey refuses for the text typed so far.
    txtDieukienTongdiem->installEventFilter(this);
    connect(cmdChapnhan, &QPushButton::clicked, this, &frmTieuchuanDiemthi::cmdChapnhan_Click);
    connect(cmdHuylenh, &QPushButton::clicked, this, &frmTieuchuanDiemthi::cmdHuylenh_Click);

    // The load.
    isLoaded = LoadWindow(this, LoadFailure, [&] {
        QFont listFont(LabelFont);
        listFont.setPointSizeF(10);
        cboBolocTongdiem->setFont(listFont);
        // A failed grid setup fails the whole load; SetupGridDiemMonthi has already shown its
        // message.
        if (!SetupGridDiemMonthi())
            return false;
        cboBolocTongdiem->clear();
        for (const QString& op : ComparisonTexts())
            cboBolocTongdiem->addItem(u"      "_s + op);
        // The total condition starts switched off; the toggled handler above switches it on and
        // picks operator 0.
        cboBolocTongdiem->setCurrentIndex(-1);
        cboBolocTongdiem->setEnabled(false);
        txtDieukienTongdiem->clear();
        txtDieukienTongdiem->setEnabled(false);
        return true;
    });
}

frmTieuchuanDiemthi::~frmTieuchuanDiemthi() = default;

bool frmTieuchuanDiemthi::SetupGridDiemMonthi()
{
    const HourglassCursor hourglass;
    try {
        // The group is read only when the search window exists and its group box is checked;
        // otherwise every group's subjects are loaded.
        std::optional<QString> group;
        if (const frmTimkiemHStheoDiem* search = Forms::find<frmTimkiemHStheoDiem>();
            search && search->chkNhomthi->isChecked())
            group = search->sManhom;
        m_subjects = LoadCriteriaSubjects(YearConnection, group);
        // Stored so the search window can tell whether the grid was built for the group it has
        // now; it is empty for all groups.
        sLastManhom = group.value_or(QString());

        grid::FlexGrid* g = vsfGridDiemtungMonthi;
        // Redraw stays off during the rebuild and is turned back on in both the success and the
        // error path.
        g->setRedraw(false);
        g->Clear();
        // There are no fixed rows or columns: row 0 is a subject row as well, and its column 0
        // also holds the master caption and box.
        g->setFixedRows(0);
        g->setFixedCols(0);
        g->setCols(4);
        g->setRows(int(m_subjects.size()));
        g->setEditable(grid::EditKbdMouse);
        g->setFontName(LabelFont);
        g->setFontSize(DataFont.size);
        const int widths[] = {1550, 2150, 600, 900};
        const int alignments[]
            = {grid::AlignCenterCenter, grid::AlignLeftCenter, grid::AlignCenterCenter, grid::AlignCenterCenter};
        for (int c = 0; c < 4; ++c) {
            g->setColWidth(c, widths[c]);
            g->setColAlignment(c, alignments[c]);
        }
        // The operator cells offer the same texts as the total's combo, joined with '|' into the
        // grid's combo list.
        g->setColComboList(ColOperator, ComparisonTexts().join(u'|'));
        for (int r = 0; r < g->Rows(); ++r) {
            g->setTextMatrix(r, ColMaster, r == 0 ? MasterCaption : QString());
            // Only row 0 gets a master box; beforeEdit also refuses column 0 in every other row.
            g->setCellChecked(r, ColMaster, r == 0 ? grid::Unchecked : grid::NoCheckbox);
            g->setCellChecked(r, ColSubject, grid::Unchecked);
            g->setTextMatrix(r, ColSubject, SubjectRowText(m_subjects.at(r), DataCharset));
            g->setCellFontName(r, ColSubject, DataFont.name);
            g->setTextMatrix(r, ColOperator, QString());
            g->setTextMatrix(r, ColValue, QString());
        }
        // The caption and the subject names are shown whole: their columns
        // widen to their texts, and the grid and the dialog with them.
        for (const int c : {int(ColMaster), int(ColSubject)})
            g->setColWidth(c, std::max(widths[c], checkColumnWidth(g, c)));
        // Twips are turned into pixels and rounded up; for example, 1550 twips gives (1550 + 14) /
        // 15 = 104 pixels.
        int columns = 0;
        for (int c = 0; c < g->Cols(); ++c)
            columns += (g->ColWidth(c) + 14) / 15;
        // The frame on both sides and a vertical scroll bar are added, so the widened columns fit
        // without horizontal scrolling.
        g->setMinimumWidth(columns + 2 * g->frameWidth() + g->verticalScrollBar()->sizeHint().width());
        g->setRedraw(true);
        return true;
    } catch (...) {
        vsfGridDiemtungMonthi->setRedraw(true);
        ShowQueryError(GridFailure);
        return false;
    }
}

CriteriaEntries frmTieuchuanDiemthi::entries() const
{
    const grid::FlexGrid* g = vsfGridDiemtungMonthi;
    CriteriaEntries e;
    e.totalChecked = chkTongdiemMonthi->isChecked();
    e.totalOp = cboBolocTongdiem->currentText();
    e.totalValue = txtDieukienTongdiem->text();
    // An empty grid, with no row 0, counts as subject conditions switched off.
    e.subjectsOn = g->Rows() > 0 && g->CellChecked(0, ColMaster) == grid::Checked;
    // The loop stops at whichever is shorter, the grid's rows or the subject list.
    for (int r = 0; r < g->Rows() && r < m_subjects.size(); ++r)
        e.subjects.append({m_subjects.at(r), g->CellChecked(r, ColSubject) == grid::Checked,
                           g->TextMatrix(r, ColOperator), g->TextMatrix(r, ColValue)});
    return e;
}

void frmTieuchuanDiemthi::cmdChapnhan_Click()
{
    // Ends any edit still open, so the text being typed is part of the entries that are read next.
    vsfGridDiemtungMonthi->FinishEditing();
    // Without a search window nothing is handed over, but the dialog is still accepted.
    if (frmTimkiemHStheoDiem* search = Forms::find<frmTimkiemHStheoDiem>()) {
        const MarkCriteria criteria = CriteriaFromEntries(entries(), LetterGrades, DataCharset);
        search->sSQL_TieuchuanDiem = criteria.total;
        search->sFILTER_TieuchuanDiem = criteria.subjects;
    }
    accept();
}

void frmTieuchuanDiemthi::cmdHuylenh_Click()
{
    vsfGridDiemtungMonthi->FinishEditing(true);
    reject();
}

int frmTieuchuanDiemthi::kindOfRow(int row) const
{
    // Rows outside the subject list give kind 0.
    return row >= 0 && row < m_subjects.size() ? m_subjects.at(row).kind : 0;
}

void frmTieuchuanDiemthi::beforeEdit(int row, int col, bool& cancel)
{
    const grid::FlexGrid* g = vsfGridDiemtungMonthi;
    // Column 0 may be edited only in row 0, a subject box only while the master box is checked,
    // and an operator or value only while that row's subject box is checked.
    if (col == ColMaster)
        cancel = row != 0;
    else if (col == ColSubject)
        cancel = g->CellChecked(0, ColMaster) != grid::Checked;
    else
        cancel = g->CellChecked(row, ColSubject) != grid::Checked;
}

void frmTieuchuanDiemthi::afterEdit(int row, int col)
{
    grid::FlexGrid* g = vsfGridDiemtungMonthi;
    const auto setRow = [g](int r, bool on) {
        g->setTextMatrix(r, ColOperator, on ? u"="_s : QString());
        g->setTextMatrix(r, ColValue, QString());
    };
    // The master box checks or unchecks every subject at once. Each row's operator becomes "="
    // when it is on and empty when it is off, and its value is always cleared.
    if (col == ColMaster && row == 0) {
        const bool on = g->CellChecked(0, ColMaster) == grid::Checked;
        for (int r = 0; r < g->Rows(); ++r) {
            g->setCellChecked(r, ColSubject, on ? grid::Checked : grid::Unchecked);
            setRow(r, on);
        }
    } else if (col == ColSubject) {
        // For example, checking row 3's box sets its operator to "=" and clears its value;
        // unchecking it clears both.
        setRow(row, g->CellChecked(row, ColSubject) == grid::Checked);
    }
}

void frmTieuchuanDiemthi::keyPressEdit(int row, int col, int& key)
{
    // Backspace always passes, and so does any key outside the value column.
    if (col != ColValue || key == u'\b')
        return;
    const int kind = kindOfRow(row);
    if (kind == NumericMarks) {
        const QString text = vsfGridDiemtungMonthi->EditText();
        const bool separatorFree = !text.contains(u'.') && !text.contains(u',');
        // For example, with "7.5" in the editor a ',' becomes 0 and is dropped, while a digit
        // passes.
        if (!((key >= u'0' && key <= u'9') || (isSeparator(key) && separatorFree)))
            key = 0;
    } else if (kind == LetterMarks) {
        // Letter-marked values are never typed into the editor; keyPress sets them from the
        // grade's key.
        key = 0;
    }
}

void frmTieuchuanDiemthi::keyPress(int& key)
{
    grid::FlexGrid* g = vsfGridDiemtungMonthi;
    const int row = g->Row();
    // This handles keys when no editor is open, and only in the value column of a row whose
    // subject box is checked.
    if (g->Col() != ColValue || row < 0 || row >= g->Rows() || g->CellChecked(row, ColSubject) != grid::Checked)
        return;
    const int kind = kindOfRow(row);
    if (kind == NumericMarks && isSeparator(key)) {
        const QString text = g->TextMatrix(row, ColValue);
        if (!text.contains(u'.') && !text.contains(u','))
            g->setTextMatrix(row, ColValue, text + QChar(key));
        key = 0;
        // If an editor is open, the caret goes to the end so that further digits follow the
        // separator.
        if (g->EditCell()) {
            g->setEditSelStart(int(g->EditText().size()));
            g->setEditSelLength(0);
        }
    } else if (kind == LetterMarks) {
        // A key that is not a grade key passes on unchanged.
        if (const LetterGrade* grade = GradeOfKey(LetterGrades, QChar(key))) {
            key = 0;
            g->setTextMatrix(row, ColValue, VietTextHelper::decode(grade->display, DataCharset));
            // After a grade is set the cursor moves down a row so the next grade can be typed; on
            // the last row it stays.
            if (row + 1 < g->Rows())
                g->setRow(row + 1);
        }
    }
}

bool frmTieuchuanDiemthi::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtDieukienTongdiem && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only single printable characters are checked, so Backspace, arrows and other control
        // keys always reach the box.
        if (text.size() == 1 && text.at(0).isPrint() && !AcceptsTotalValueKey(txtDieukienTongdiem->text(), text.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
