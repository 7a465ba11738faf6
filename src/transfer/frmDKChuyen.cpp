/*
 * Dialog for the admission conditions of one exam group. The constructor styles the dialog, lays
 * out the grid and calls LoadData, which fills one row per subject of the group. Each row is
 * prefilled from the minimum that the open transfer dialog holds for that subject. The edit
 * handlers keep the name column closed, open the minimum only on ticked rows and offer letter
 * grades for letter-marked subjects. OK validates the entries and hands the minimums and the total
 * back to frmExportDaunam before closing. An event filter screens keys typed into the total box
 * and checks its text when the box loses the focus.
 */
#include "transfer/frmDKChuyen.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/DbError.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/VietTextHelper.h"
#include "transfer/frmExportDaunam.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

using namespace Qt::StringLiterals;
using namespace admission;

frmDKChuyen::frmDKChuyen(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont title = Label3->font();
    title.setBold(true);
    title.setPointSizeF(13.5);
    Label3->setFont(title);
    Label3->setForegroundRole(QPalette::Highlight);
    for (QWidget* w : std::initializer_list<QWidget*>{lblTennhom, cmdOK, cmdCancel}) {
        QFont f = w->font();
        f.setBold(true);
        w->setFont(f);
    }
    lblTennhom->setStyleSheet(u"color: #800000;"_s);

    grid::FlexGrid* g = vsfCondition;
    g->setCols(ColCount);
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setEditable(grid::EditKbdMouse);
    const QString headers[]
        = {u"STT"_s, u"Tên môn"_s, u"Chọn xét duyệt"_s, u"Điểm tối thiểu"_s, u"mamon"_s, u"tinhdiem"_s};
    const int widths[] = {570, 1410, 1530, 1365, 0, 0};
    const int alignments[] = {grid::AlignCenterCenter, grid::AlignLeftCenter, grid::AlignCenterCenter,
                              grid::AlignCenterCenter, grid::AlignLeftCenter, grid::AlignLeftCenter};
    for (int c = 0; c < ColCount; ++c) {
        g->setTextMatrix(0, c, headers[c]);
        g->setColWidth(c, widths[c]);
        g->setColAlignment(c, alignments[c]);
        // Columns from ColCode on are hidden with zero width, so the code and mark kind written by
        // LoadData stay out of sight and out of reach of the user.
        g->setColHidden(c, c >= ColCode);
    }
    g->setColKey(ColCode, u"mamon"_s);
    g->setColKey(ColKind, u"tinhdiem"_s);
    connect(g, &grid::FlexGrid::BeforeEdit, this, &frmDKChuyen::beforeEdit);
    connect(g, &grid::FlexGrid::StartEdit, this, &frmDKChuyen::startEdit);
    connect(g, &grid::FlexGrid::AfterEdit, this, &frmDKChuyen::afterEdit);
    connect(cmdOK, &QPushButton::clicked, this, &frmDKChuyen::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDKChuyen::cmdCancel_Click);
    // Routes txtSumMark's key presses and focus losses through eventFilter.
    txtSumMark->installEventFilter(this);

    ApplyDataFont(this, DataFont.name, 10);
    // strManhom and strTenNhom must be set before construction, because the constructor reads them
    // here and in LoadData; the name is stored in the data character set.
    lblTennhom->setText(VietTextHelper::decode(strTenNhom, DataCharset));
    txtSumMark->clear();
    // A false blLoaded tells the opener to unload the dialog without showing it; the message has
    // already been shown.
    blLoaded = LoadData();
}

frmDKChuyen::~frmDKChuyen() = default;

bool frmDKChuyen::LoadData()
{
    const HourglassCursor hourglass;
    try {
        // On a database error the grid keeps only its header row and the load reports failure.
        m_subjects = LoadConditionSubjects(YearConnection, strManhom, CurrentExam.ScoringType);
    } catch (const db::DbException& e) {
        ShowErrorNumber(e, this, u"LoadData"_s);
        return false;
    }
    if (m_subjects.isEmpty()) {
        ShowMessage(ProductTitle(), u"Nhóm bạn chọn không thực hiện thi môn nào.<ix><bo Đóng>"_s);
        return false;
    }
    // Null when no transfer dialog is loaded; PrefillRow then gets an empty held minimum for every
    // subject.
    const frmExportDaunam* options = Forms::find<frmExportDaunam>();
    grid::FlexGrid* g = vsfCondition;
    // One header row plus one row per subject, so grid row r shows m_subjects[r - 1].
    g->setRows(1 + int(m_subjects.size()));
    for (int i = 0; i < m_subjects.size(); ++i) {
        const ConditionSubject& s = m_subjects.at(i);
        const ConditionRow row
            = PrefillRow(s, options ? options->heldMinimum(s.code) : QString(), LetterGrades, DataCharset);
        const int r = i + 1;
        const QString cells[]
            = {QString::number(r),     VietTextHelper::decode(s.name, DataCharset), QString(), row.minimum, s.code,
               QString::number(s.kind)};
        for (int c = 0; c < ColCount; ++c)
            g->setTextMatrix(r, c, cells[c]);
        g->setCellChecked(r, ColTick, row.ticked ? grid::Checked : grid::Unchecked);
    }
    return true;
}

ConditionsEntries frmDKChuyen::entries() const
{
    const grid::FlexGrid* g = vsfCondition;
    ConditionsEntries e{txtSumMark->text(), {}};
    // The loop is bounded by both the grid and m_subjects, so a grid with extra rows cannot index
    // past the list.
    for (int r = 1; r < g->Rows() && r - 1 < m_subjects.size(); ++r)
        e.rows.append(
            {m_subjects.at(r - 1), g->CellChecked(r, ColTick) == grid::Checked, g->TextMatrix(r, ColMinimum)});
    return e;
}

void frmDKChuyen::beforeEdit(int row, int col, bool& cancel)
{
    // The header row and the name column are never edited, and a minimum opens only on a ticked
    // row, so an unticked row keeps its prefilled minimum.
    if (row < 1 || col == ColName)
        cancel = true;
    else if (col == ColMinimum && vsfCondition->CellChecked(row, ColTick) != grid::Checked)
        cancel = true;
}

void frmDKChuyen::startEdit(int row, int col, bool& cancel)
{
    Q_UNUSED(cancel);
    grid::FlexGrid* g = vsfCondition;
    // Any other column clears the combo list and the length limit that an earlier minimum edit may
    // have left on the grid.
    if (col != ColMinimum) {
        g->setComboList(QString());
        g->setEditMaxLength(0);
        return;
    }
    // Letter-marked means any kind other than NumericMarks; the row check guards against rows
    // beyond the subject list.
    const bool letter = row - 1 < m_subjects.size() && m_subjects.at(row - 1).kind != NumericMarks;
    g->setComboList(letter ? GradeTexts(LetterGrades, DataCharset).join(u'|') : QString());
    g->setEditMaxLength(4);
}

void frmDKChuyen::afterEdit(int row, int col)
{
    // A decimal comma becomes a point, so "5,5" is stored as "5.5".
    if (col == ColMinimum)
        vsfCondition->setTextMatrix(row, col, vsfCondition->TextMatrix(row, col).replace(u',', u'.'));
}

void frmDKChuyen::cmdOK_Click()
{
    // Commits a cell still being edited, so entries() reads the typed value.
    vsfCondition->FinishEditing();
    const ConditionsCheck check = ValidateConditions(entries(), LetterGrades, DataCharset);
    // When the check yields no conditions, its message is shown and the dialog stays open.
    if (!check.conditions) {
        ShowMessage(ProductTitle(), check.message);
        return;
    }
    // With no transfer dialog loaded, valid conditions are simply accepted and go nowhere.
    if (frmExportDaunam* options = Forms::find<frmExportDaunam>()) {
        QStringList codes;
        for (const startofyear::OptionRow& row : options->optionRows())
            codes << row.code;
        // The minimums are taken in option-row order, because applyConditions writes entry i to
        // row i + 1.
        options->applyConditions(MinimumsForOptions(codes, *check.conditions), check.conditions->total);
    }
    accept();
}

void frmDKChuyen::cmdCancel_Click()
{
    // Ends any open cell edit before the dialog is rejected.
    vsfCondition->FinishEditing(true);
    reject();
}

void frmDKChuyen::done(int result)
{
    // After closing, the dialog is unloaded from Forms if it is still registered there.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}

bool frmDKChuyen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtSumMark && event->type() == QEvent::FocusOut)
        totalBoxLeft(static_cast<QFocusEvent*>(event)->reason());
    if (watched == txtSumMark && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Only single printable characters are screened; navigation keys and Backspace pass
        // untouched.
        if (text.size() == 1 && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            // Returning true swallows the key, so a refused character never reaches the box.
            if (!AcceptsTotalKey(txtSumMark->text(), c))
                return true;
            // A digit typed into a box holding only "0" takes its place.
            if (txtSumMark->text() == u"0"_s && c >= u'1' && c <= u'9') {
                txtSumMark->setText(QString(c));
                txtSumMark->setCursorPosition(1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmDKChuyen::totalBoxLeft(Qt::FocusReason reason)
{
    // The focus leaving with the window (a message, another program) or for
    // the close button checks nothing.
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
        || QApplication::focusWidget() == cmdCancel || !isVisible())
        return;
    // LeaveTotalBox returns the normalised text and any refusal message; the text is written back
    // only when it differs.
    const TotalBoxLeft left = LeaveTotalBox(txtSumMark->text());
    if (left.text != txtSumMark->text())
        txtSumMark->setText(left.text);
    if (left.message.isEmpty())
        return;
    ShowMessage(ProductTitle(), left.message);
    // Once the box has finished losing the focus (which clears its
    // selection), it takes the focus back with its text selected.
    QMetaObject::invokeMethod(
        txtSumMark,
        [box = txtSumMark] {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        },
        Qt::QueuedConnection);
}
