/*
 * Dialog for the start-of-year transfer. The constructor loads the groups, subjects, counts and
 * score-column captions once into m_sources and fills the group and grade combos. groupChosen
 * rebuilds the option grid for the chosen group, with one row per subject holding a tick, a
 * coefficient and a target column. The conditions dialog reads minimums from this grid through
 * heldMinimum and writes them back through applyConditions, together with the total. OK validates
 * the options, asks for confirmation and runs TransferToStartOfYearList, answering its questions
 * through message boxes. After a run that ends Done, the cached count of the grade is raised by
 * the rows added.
 */
#include "transfer/frmExportDaunam.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/ProgressBar.h"
#include "common/SmallHelpers.h"
#include "data/SchoolData.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/VietTextHelper.h"
#include "transfer/StartOfYearNumbers.h"
#include "transfer/frmDKChuyen.h"

using namespace Qt::StringLiterals;
using namespace startofyear;

namespace {

constexpr int HelpContextNumber = 24;

// A points value of 0 keeps the widget's current size and only makes the font bold.
void setBold(QWidget* w, qreal points = 0)
{
    QFont f = w->font();
    f.setBold(true);
    if (points > 0)
        f.setPointSizeF(points);
    w->setFont(f);
}

} // namespace

frmExportDaunam::frmExportDaunam(QWidget* parent)
    : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setBold(Label1, 13.5);
    Label1->setForegroundRole(QPalette::Highlight);
    setBold(lblNienKhoa, 12);
    for (QLabel* l : {lblNienKhoa, lblSoHS, lblExist})
        l->setStyleSheet(u"color: #800000;"_s);
    setBold(lblSoHS);
    setBold(lblExist);
    setBold(lblWait);
    lblWait->setStyleSheet(u"color: #ff0000;"_s);
    for (QPushButton* b : {cmdCondition, cmdHelp, cmdOK, cmdCancel})
        setBold(b);
    // The wait label and the bar stay hidden until a run starts in cmdOK_Click.
    lblWait->setVisible(false);
    prgOK->setVisible(false);

    grid::FlexGrid* g = vsfOption;
    g->setCols(ColCount);
    g->setRows(1);
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setEditable(grid::EditKbdMouse);
    const QString headers[]
        = {u"STT"_s, u"Chọn chuyển"_s, u"Môn thi"_s, u"Hệ số "_s, u"Chuyển sang"_s, u"mamon"_s, QString(), QString()};
    const int widths[] = {840, 1365, 1800, 1245, 1470, 0, 0, 0};
    const int alignments[]
        = {grid::AlignCenterCenter, grid::AlignCenterCenter, grid::AlignLeftCenter, grid::AlignCenterCenter,
           grid::AlignCenterCenter, grid::AlignLeftCenter,   grid::AlignLeftCenter, grid::AlignLeftCenter};
    for (int c = 0; c < ColCount; ++c) {
        g->setTextMatrix(0, c, headers[c]);
        g->setColWidth(c, widths[c]);
        g->setColAlignment(c, alignments[c]);
        // Columns from ColCode on are hidden; they carry the subject code and the values that
        // optionRows reads back.
        g->setColHidden(c, c >= ColCode);
    }
    g->setColKey(ColCode, u"mamon"_s);
    connect(g, &grid::FlexGrid::BeforeEdit, this, &frmExportDaunam::beforeEdit);
    connect(g, &grid::FlexGrid::StartEdit, this, &frmExportDaunam::startEdit);
    connect(g, &grid::FlexGrid::AfterEdit, this, &frmExportDaunam::afterEdit);
    connect(cmdOK, &QPushButton::clicked, this, &frmExportDaunam::cmdOK_Click);
    connect(cmdCondition, &QPushButton::clicked, this, &frmExportDaunam::cmdCondition_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExportDaunam::cmdCancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, [this] { dialogs::ShowHelp(HelpContextNumber, this); });

    ApplyDataFont(this, DataFont.name, 10);
    // Grades are the texts "1" to "12"; the chosen text is the grade key passed to the transfer
    // and the counts.
    for (int grade = 1; grade <= 12; ++grade)
        cboKhoi->addItem(QString::number(grade));
    lblNienKhoa->setText(u"Niên khoá "_s + CurrentSchoolYear);
    blLoaded = LoadData();
}

frmExportDaunam::~frmExportDaunam() = default;

bool frmExportDaunam::LoadData()
{
    const HourglassCursor hourglass;
    try {
        // On a problem, m_sources holds whatever was read before it, and the dialog reports that
        // it failed to load.
        const LoadProblem problem = LoadTransferSources(YearConnection, SchoolConnection, m_sources);
        if (problem != LoadProblem::None) {
            ShowMessage(ProductTitle(), LoadProblemMessage(problem));
            return false;
        }
        QStringList captions;
        for (const TargetColumn& t : m_sources.targets)
            captions << VietTextHelper::decode(t.caption, DataCharset).trimmed();
        vsfOption->setColComboList(ColCaption, captions.join(u'|'));
        // Filling the combos fires no handler. The handlers are connected only after a successful
        // load and are then called once directly.
        const QSignalBlocker blockGroups(cboDSNhom);
        const QSignalBlocker blockGrades(cboKhoi);
        cboDSNhom->clear();
        for (const GroupEntry& group : m_sources.groups)
            cboDSNhom->addItem(VietTextHelper::decode(group.name, DataCharset));
        cboKhoi->setCurrentIndex(0);
        cboDSNhom->setCurrentIndex(0);
    } catch (const db::DbException& e) {
        ShowErrorNumber(e, this, u"LoadData"_s);
        return false;
    }
    connect(cboDSNhom, &QComboBox::currentIndexChanged, this, &frmExportDaunam::groupChosen);
    connect(cboKhoi, &QComboBox::currentIndexChanged, this, &frmExportDaunam::gradeChosen);
    // Fills the grade count label and the grid for the initial choices.
    gradeChosen();
    groupChosen();
    return true;
}

QString frmExportDaunam::groupCode() const
{
    const int i = cboDSNhom->currentIndex();
    // Gives an empty code when nothing is selected or the index lies past the loaded groups.
    return i >= 0 && i < m_sources.groups.size() ? m_sources.groups.at(i).code : QString();
}

QString frmExportDaunam::groupName() const
{
    const int i = cboDSNhom->currentIndex();
    return i >= 0 && i < m_sources.groups.size() ? m_sources.groups.at(i).name : QString();
}

void frmExportDaunam::groupChosen()
{
    // Every subject starts with the minimum 5, which the conditions dialog
    // shows as the grade of that value for a letter-marked one. Until the
    // conditions are saved it applies only to a ticked, numerically marked
    // subject.
    const QString group = groupCode();
    // This label is read back as the registration count when OK validates the options.
    lblSoHS->setText(QString::number(m_sources.registrationsOf(group)));
    // Choosing another group discards any saved conditions: the total goes back to 0 and
    // conditionsSet to false.
    sMarkTotal = 0;
    conditionsSet = false;
    m_subjects = m_sources.subjectsOf(group);
    grid::FlexGrid* g = vsfOption;
    // Redraw is off while the rows are rebuilt and turned back on at the end.
    g->setRedraw(false);
    g->setRows(1 + int(m_subjects.size()));
    for (int i = 0; i < m_subjects.size(); ++i) {
        const GroupSubject& s = m_subjects.at(i);
        const int r = i + 1;
        const QString cells[] = {QString::number(r),
                                 QString(),
                                 VietTextHelper::decode(s.name, DataCharset),
                                 u"1"_s,
                                 QString(),
                                 s.code,
                                 u"5"_s,
                                 QString()};
        for (int c = 0; c < ColCount; ++c)
            g->setTextMatrix(r, c, cells[c]);
        g->setCellChecked(r, ColTick, grid::Unchecked);
    }
    g->setRedraw(true);
}

void frmExportDaunam::gradeChosen()
{
    lblExist->setText(QString::number(m_sources.gradeCount(cboKhoi->currentText())));
}

QList<OptionRow> frmExportDaunam::optionRows() const
{
    const grid::FlexGrid* g = vsfOption;
    QList<OptionRow> rows;
    // Row r maps to m_subjects[r - 1]; the mark kind comes from that list, not from the grid.
    for (int r = 1; r < g->Rows() && r - 1 < m_subjects.size(); ++r)
        rows.append({g->TextMatrix(r, ColCode), g->TextMatrix(r, ColName), m_subjects.at(r - 1).kind,
                     g->CellChecked(r, ColTick) == grid::Checked, g->TextMatrix(r, ColCoefficient),
                     g->TextMatrix(r, ColCaption), g->TextMatrix(r, ColMinimum), g->TextMatrix(r, ColTarget)});
    return rows;
}

QString frmExportDaunam::heldMinimum(const QString& subjectCode) const
{
    const grid::FlexGrid* g = vsfOption;
    // Codes match without regard to case, and the first match wins; an unknown code gives an empty
    // minimum.
    for (int r = 1; r < g->Rows(); ++r)
        if (g->TextMatrix(r, ColCode).compare(subjectCode, Qt::CaseInsensitive) == 0)
            return g->TextMatrix(r, ColMinimum);
    return QString();
}

void frmExportDaunam::applyConditions(const QStringList& minimums, double minimumTotal)
{
    // Minimums are written in row order. Extra entries are ignored, and rows beyond the list keep
    // their minimum.
    for (int r = 1; r < vsfOption->Rows() && r - 1 < minimums.size(); ++r)
        vsfOption->setTextMatrix(r, ColMinimum, minimums.at(r - 1));
    sMarkTotal = minimumTotal;
    // conditionsSet tells ValidateTransferOptions that the conditions dialog was confirmed.
    conditionsSet = true;
}

void frmExportDaunam::beforeEdit(int row, int col, bool& cancel)
{
    // The name column is never edited, and every column other than the tick opens only on a ticked
    // row.
    if (col == ColName || row < 1)
        cancel = true;
    else if (col != ColTick && vsfOption->CellChecked(row, ColTick) != grid::Checked)
        cancel = true;
}

void frmExportDaunam::startEdit(int row, int col, bool& cancel)
{
    Q_UNUSED(row);
    Q_UNUSED(cancel);
    vsfOption->setEditMaxLength(col == ColCoefficient ? 4 : 0);
}

void frmExportDaunam::afterEdit(int row, int col)
{
    grid::FlexGrid* g = vsfOption;
    if (col == ColTick) {
        // Unticking resets the coefficient to 1 and clears the caption and target, so an unticked
        // row carries no target; its minimum is kept.
        if (g->CellChecked(row, ColTick) != grid::Checked) {
            g->setTextMatrix(row, ColCoefficient, u"1"_s);
            g->setTextMatrix(row, ColCaption, QString());
            g->setTextMatrix(row, ColTarget, QString());
        }
    } else if (col == ColCoefficient) {
        const QString text = g->TextMatrix(row, ColCoefficient).trimmed();
        // An empty coefficient is left as is; otherwise a comma becomes a point, so "1,5" becomes
        // "1.5".
        if (!text.isEmpty())
            g->setTextMatrix(row, ColCoefficient, QString(text).replace(u',', u'.'));
    } else if (col == ColCaption) {
        // The combo index selects from targets, which holds only the columns whose setting exists,
        // in key order. If NName2 is missing, the second caption belongs to NName3 and writes
        // "N3".
        const int index = g->ComboIndex();
        if (index >= 0 && index < m_sources.targets.size())
            g->setTextMatrix(row, ColTarget, m_sources.targets.at(index).column);
    }
}

void frmExportDaunam::cmdCondition_Click()
{
    vsfOption->FinishEditing();
    // These must be set before Forms::get, because the conditions dialog's constructor reads them
    // and loads at once.
    frmDKChuyen::strManhom = groupCode();
    frmDKChuyen::strTenNhom = groupName();
    frmDKChuyen* conditions = Forms::get<frmDKChuyen>();
    // A failed load has already shown its message; the dialog is unloaded without being shown.
    if (!conditions->blLoaded) {
        Forms::unload(conditions);
        return;
    }
    // A total of 0 shows as an empty box; any other total is shown as decimal text.
    conditions->txtSumMark->setText(sMarkTotal != 0 ? DecimalText(sMarkTotal) : QString());
    // Runs modally; on OK the conditions dialog calls applyConditions on this window.
    conditions->exec();
}

void frmExportDaunam::cmdOK_Click()
{
    // Commits an open cell edit so optionRows sees it.
    vsfOption->FinishEditing();
    const HourglassCursor hourglass;
    const QString grade = cboKhoi->currentText();
    const OptionsCheck check
        = ValidateTransferOptions(groupCode(), grade, lblSoHS->text().toInt(), sMarkTotal, optionRows(), conditionsSet);
    if (!check.options) {
        ShowMessage(ProductTitle(), check.message);
        return;
    }
    if (ShowMessage(ProductTitle(), ConfirmationQuestion()) != msgbox::ResultYes)
        return;
    lblWait->setVisible(true);
    TransferResult result;
    result.outcome = Outcome::Stopped;
    try {
        // The bar follows the pupils written and then shows the run done.
        ProgressOnBar onBar(*prgOK, windowTitle());
        // Each question becomes a message box, and only a Yes answer lets the run go on.
        result = TransferToStartOfYearList(YearConnection, *check.options, [](Question question) {
            return ShowMessage(ProductTitle(), QuestionMessage(question)) == msgbox::ResultYes;
        });
    } catch (const db::DbException& e) {
        lblWait->setVisible(false);
        prgOK->setVisible(false);
        ShowErrorNumber(e, this, u"cmdOK_Click"_s);
        return;
    }
    lblWait->setVisible(false);
    // The bar stays visible only after a run that ended Done.
    prgOK->setVisible(result.outcome == Outcome::Done);
    if (const QString message = OutcomeMessage(result); !message.isEmpty())
        ShowMessage(ProductTitle(), message);
    if (result.outcome == Outcome::Done) {
        // The key is upper-cased to match gradeCounts. Updated rows were already counted, so only
        // added ones raise the count: 30 pupils in grade 10 plus 5 added shows 35.
        m_sources.gradeCounts[grade.trimmed().toUpper()] += result.added;
        gradeChosen();
    }
}

void frmExportDaunam::cmdCancel_Click()
{
    reject();
}

void frmExportDaunam::done(int result)
{
    // After closing, the dialog is unloaded from Forms if it is still registered there.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
