/*
 * Implements the pupil picker. The constructor sets up the grid and completes the master list, and
 * LoadData then reads grades, classes and pupils once. In grade mode, choosing a grade in
 * cboDSKhoi rebuilds cboDSlop, and choosing a class filters the pupils read at load into the grid.
 * Otherwise cboDSlop lists every class. Ticks outlive class changes in the hidden grid vsfTemp as
 * (class name, pupil code) rows: they are saved when a class is left and restored when it is
 * shown. OK saves the shown class's ticks and appends the matching pupils to frmReg's rsPublic.
 */
#include "setup/frmChonhs.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "common/WindowPlumbing.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/dialogs/Help.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"
#include "setup/frmReg.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>

using namespace Qt::StringLiterals;
using registration::PupilRow;

namespace {

// Help context passed to ShowHelp by cmdHelp_Click.
constexpr int HelpContextPicker = 8;

// Case-insensitive match, used both for grade codes against grade-class rows and for class names
// against pupils' classes.
bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// The grid is set up before the load because showGrade and showClass fill it. m_loading stays true
// throughout LoadData, so a failure inside showGrade sets m_loadFailed, and RestoreClassTicks runs
// even though blLoaded is still false.
frmChonhs::frmChonhs(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setupUi(this);

    grid::FlexGrid* g = vsfDSHocsinh;
    g->setCols(ColumnCount);
    g->setFixedRows(1);
    g->setFixedCols(0);
    g->setRows(1);
    g->setSelectionMode(grid::SelectListBox);
    g->setEditable(grid::EditNone);
    g->setAllowUserResizing(false);
    // Widths are in twips, as the twipsToPixels conversion below shows. The last entry is the code
    // column, which has no header and is hidden.
    const struct
    {
        const char16_t* header;
        int width;
        int alignment;
    } columns[ColumnCount] = {
        {u"Chọn", 690, grid::AlignCenterCenter},
        {u"Họ và tên", 3615, grid::AlignLeftCenter},
        {u"Ngày sinh", 2040, grid::AlignCenterCenter},
        {u"Giới tính", 1140, grid::AlignCenterCenter},
        {u"", 1140, grid::AlignGeneral},
    };
    for (int c = 0; c < ColumnCount; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(columns[c].header));
        g->setColWidth(c, columns[c].width);
        g->setColAlignment(c, columns[c].alignment);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
    }
    g->setColHidden(ColCode, true);
    g->setColCheckBox(ColTick, true);
    // The minimum width is the sum of the four visible column widths converted to pixels, plus 24
    // pixels; the hidden code column is left out.
    g->setMinimumWidth(grid::twipsToPixels(690 + 3615 + 2040 + 1140) + 24);

    // Hidden tick store: one row per ticked pupil, with the class name in column 0 and the pupil
    // code in column 1. It has no fixed rows, so its rows count from 0.
    vsfTemp->setCols(2);
    vsfTemp->setFixedRows(0);
    vsfTemp->setFixedCols(0);
    vsfTemp->setRows(0);
    vsfTemp->setVisible(false);

    connect(cboDSKhoi, &QComboBox::activated, this, [this](int) { cboDSKhoi_Click(); });
    connect(cboDSlop, &QComboBox::activated, this, [this](int) { cboDSlop_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { cmdHelp_Click(); });
    connect(g, &grid::FlexGrid::DblClick, this,
            [this] { vsfDSHocsinh_DblClick(vsfDSHocsinh->MouseRow(), vsfDSHocsinh->MouseCol()); });
    // Clicks and typing act on the tick boxes only.
    connect(g, &grid::FlexGrid::RowColChange, this, [this] {
        // The header row is left alone.
        if (vsfDSHocsinh->Row() < vsfDSHocsinh->FixedRows())
            return;
        // Whatever cell is clicked, the current cell moves to the tick column. Editing is turned
        // on so the box can change; FillStudentGrid and toggleSelectedTicks turn it off again.
        if (vsfDSHocsinh->Col() != ColTick)
            vsfDSHocsinh->setCol(ColTick);
        vsfDSHocsinh->setEditable(grid::EditKbdMouse);
    });
    // The space bar is seen by the dialog before the control that has the focus.
    installEventFilter(this);
    // Filtering every child as well means the space key is caught whichever widget has the focus;
    // eventFilter keeps one press from toggling more than once.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // The load.
    m_loading = true;
    if (DataFont.isSet())
        ApplyDataFont(this, DataFont.name, DataFont.size);
    // A failure here is reported, but the load goes on with the master list as it stands.
    try {
        registration::CompleteMasterList(YearConnection, SchoolConnection, SchoolDbPath);
    } catch (...) {
        // The master list stays as it was; the pupils it lacks are not listed.
        ShowErrorNumber(CaptureError(), this, u"Form_Load"_s);
    }
    blLoaded = LoadData();
    m_loading = false;
    CentreOnScreen(this);
}

frmChonhs::~frmChonhs() = default;

bool frmChonhs::LoadData()
{
    HourglassCursor busy;
    try {
        // Grade mode needs both grades and grade-class pairs; without either, the picker falls
        // back to the flat list of every class.
        m_grades = registration::ReadGrades(YearConnection, true);
        m_gradeMode = !m_grades.isEmpty();
        if (m_gradeMode) {
            m_gradeClasses = registration::ReadGradeClasses(YearConnection);
            if (m_gradeClasses.isEmpty())
                m_gradeMode = false;
        }
        if (!m_gradeMode)
            m_allClasses = registration::ReadClasses(YearConnection);
        // Pupils are read once. showClass only filters this list in memory, so the grid never goes
        // back to the database.
        m_pupils = registration::ReadPickerPupils(YearConnection, SchoolDbPath);
        if (m_pupils.isEmpty()) {
            ShowMessage(ProductTitle(), u"Bạn chưa nhập danh sách học sinh.<ix><bo Đóng>"_s);
            return false;
        }
        if (m_gradeMode) {
            cboDSKhoi->clear();
            for (const registration::GradeRow& grade : m_grades)
                cboDSKhoi->addItem(ShownText(grade.name));
            cboDSKhoi->setCurrentIndex(0);
            showGrade(0);
        } else {
            cboDSlop->clear();
            m_listedClasses = m_allClasses;
            for (const QString& name : m_allClasses)
                cboDSlop->addItem(ShownText(name));
            // With no classes, nothing is shown and the grid keeps only its header row.
            if (!m_allClasses.isEmpty()) {
                cboDSlop->setCurrentIndex(0);
                showClass(0);
            }
        }
        // The load also counts as failed when showGrade hit an error; m_loadFailed is set only
        // there, and only while m_loading is true.
        return !m_loadFailed;
    } catch (...) {
        ShowErrorTitled(u"frmChonhs- LoadData"_s, CaptureError());
        return false;
    }
}

void frmChonhs::cboDSKhoi_Click()
{
    const int index = cboDSKhoi->currentIndex();
    // Choosing the entry already shown does nothing; otherwise the grid would be refilled from the
    // pupil list.
    if (cboDSKhoi->count() == 0 || index == m_gradeShown)
        return;
    showGrade(index);
}

void frmChonhs::cboDSlop_Click()
{
    const int index = cboDSlop->currentIndex();
    if (cboDSlop->count() == 0 || index == m_classShown)
        return;
    showClass(index);
}

// Out-of-range indexes are ignored. m_classShown is reset to -1, so the first class of the new
// grade always counts as a new choice in cboDSlop_Click.
void frmChonhs::showGrade(int index)
{
    try {
        if (index < 0 || index >= m_grades.size())
            return;
        m_gradeShown = index;
        const QString code = m_grades.at(index).code;
        cboDSlop->clear();
        m_listedClasses.clear();
        m_classShown = -1;
        for (const registration::GradeClassRow& row : m_gradeClasses)
            if (sameText(row.gradeCode, code))
                m_listedClasses << row.className;
        for (const QString& name : m_listedClasses)
            cboDSlop->addItem(ShownText(name));
        if (!m_listedClasses.isEmpty()) {
            cboDSlop->setCurrentIndex(0);
            showClass(0);
        } else {
            // showClass is not called for a grade without classes, so the ticks of the class being
            // left are saved here before the grid is emptied.
            if (!m_currentClass.isEmpty())
                SaveClassTicks(m_currentClass);
            m_currentClass.clear();
            vsfDSHocsinh->setRows(1);
            lblTotal->setText(u"0"_s);
        }
    } catch (...) {
        ShowErrorTitled(u"frmChonhs- cboDSKhoi_Click"_s, CaptureError());
        if (m_loading)
            m_loadFailed = true;
    }
}

void frmChonhs::showClass(int index)
{
    try {
        // Ticks of the class being left are saved first, because FillStudentGrid unticks every row
        // it writes.
        if (!m_currentClass.isEmpty())
            SaveClassTicks(m_currentClass);
        // An index outside the listed classes gives an empty name, so only pupils whose class name
        // is empty would be listed.
        const QString name = index >= 0 && index < m_listedClasses.size() ? m_listedClasses.at(index) : QString();
        QList<PupilRow> pupils;
        for (const PupilRow& pupil : m_pupils)
            if (sameText(pupil.className, name))
                pupils << pupil;
        lblTotal->setText(QString::number(pupils.size()));
        FillStudentGrid(pupils);
        m_currentClass = name;
        m_classShown = index;
        // Runs after m_currentClass is set, because RestoreClassTicks picks vsfTemp rows by that
        // name.
        RestoreClassTicks();
    } catch (...) {
        ShowErrorTitled(u"frmChonhs-cboDSlop_Click"_s, CaptureError());
    }
}

void frmChonhs::FillStudentGrid(const QList<PupilRow>& pupils)
{
    grid::FlexGrid* g = vsfDSHocsinh;
    g->setRedraw(false);
    g->setEditable(grid::EditNone);
    // Shrinking to the header row first drops the old rows, so the rows added next start blank.
    g->setRows(1);
    g->setRows(1 + int(pupils.size()));
    int r = 1;
    for (const PupilRow& pupil : pupils) {
        g->setCellChecked(r, ColTick, grid::Unchecked);
        g->setTextMatrix(r, ColName, ShownText(pupil.name));
        g->setTextMatrix(r, ColBirth, registration::RegistrationDateText(pupil.birthDate));
        g->setTextMatrix(r, ColGender, registration::RegistrationGenderText(pupil.male));
        g->setTextMatrix(r, ColCode, pupil.code);
        ++r;
    }
    g->setRedraw(true);
}

// Replaces the stored ticks of one class. The class's rows are removed bottom-up so that removals
// do not shift rows still to be checked; then each ticked grid row is appended. Example: 10A holds
// codes X and Y; the user unticks Y and ticks Z; afterwards 10A holds X and Z.
void frmChonhs::SaveClassTicks(const QString& className)
{
    for (int r = vsfTemp->Rows() - 1; r >= 0; --r)
        if (vsfTemp->TextMatrix(r, 0) == className)
            vsfTemp->RemoveItem(r);
    for (int r = 1; r < vsfDSHocsinh->Rows(); ++r) {
        if (vsfDSHocsinh->CellChecked(r, ColTick) == grid::Checked) {
            const int row = vsfTemp->Rows();
            vsfTemp->setRows(row + 1);
            vsfTemp->setTextMatrix(row, 0, className);
            vsfTemp->setTextMatrix(row, 1, vsfDSHocsinh->TextMatrix(r, ColCode));
        }
    }
}

void frmChonhs::RestoreClassTicks()
{
    // After a load that did not succeed, nothing is restored; during the load itself it still
    // runs.
    if (!blLoaded && !m_loading)
        return;
    for (int r = 0; r < vsfTemp->Rows(); ++r) {
        if (vsfTemp->TextMatrix(r, 0) != m_currentClass)
            continue;
        // The code is looked up in the hidden code column. A stored code no longer in the grid
        // gives no row of 1 or more and is skipped, which also leaves the header alone.
        const int row = vsfDSHocsinh->FindRow(vsfTemp->TextMatrix(r, 1), ColCode);
        if (row >= 1)
            vsfDSHocsinh->setCellChecked(row, ColTick, grid::Checked);
    }
}

void frmChonhs::toggleSelectedTicks()
{
    // A pending cell edit is finished before the boxes are flipped.
    vsfDSHocsinh->FinishEditing();
    vsfDSHocsinh->setEditable(grid::EditNone);
    // Each selected pupil row flips on its own, so a mixed selection stays mixed but inverted;
    // header rows are skipped.
    for (int r : vsfDSHocsinh->SelectedRowList()) {
        if (r < vsfDSHocsinh->FixedRows())
            continue;
        const bool ticked = vsfDSHocsinh->CellChecked(r, ColTick) == grid::Checked;
        vsfDSHocsinh->setCellChecked(r, ColTick, ticked ? grid::Unchecked : grid::Checked);
    }
}

bool frmChonhs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // One key press passes through several of these filters (the focus widget, its parents and
        // the dialog). The dialog-wide property lets only the first one toggle, and any key
        // release clears it. Auto-repeat and modified presses are ignored, so holding the space
        // bar toggles once.
        auto* key = static_cast<QKeyEvent*>(event);
        // Seen once: by the first watched object the key reaches.
        if (key->key() == Qt::Key_Space && !key->isAutoRepeat() && key->modifiers() == Qt::NoModifier
            && !property("tessarinSpaceSeen").toBool()) {
            setProperty("tessarinSpaceSeen", true);
            toggleSelectedTicks();
        }
    } else if (event->type() == QEvent::KeyRelease) {
        setProperty("tessarinSpaceSeen", false);
    }
    // The event is never consumed here, so the key still reaches its widget.
    return QDialog::eventFilter(watched, event);
}

void frmChonhs::vsfDSHocsinh_DblClick(int row, int col)
{
    // Only the header cell of the tick column acts. It ticks every row and never unticks.
    if (row != 0 || col != ColTick)
        return;
    for (int r = 1; r < vsfDSHocsinh->Rows(); ++r)
        vsfDSHocsinh->setCellChecked(r, ColTick, grid::Checked);
}

void frmChonhs::cmdOk_Click()
{
    try {
        // The shown class's ticks live only in the grid until saved, so they are stored before
        // being read.
        if (!m_currentClass.isEmpty())
            SaveClassTicks(m_currentClass);
        frmReg* reg = Forms::find<frmReg>();
        // The ticked codes found as the store finds them (NOCASE).
        QHash<QString, qsizetype> byCode;
        // The hash is filled from last to first, so where two pupils share a key, the insert of
        // the earlier one replaces the later one and the first pupil of a code wins. Without
        // frmReg both loops do nothing.
        for (qsizetype i = m_pupils.size() - 1; reg && i >= 0; --i)
            byCode.insert(registration::CodeKey(m_pupils.at(i).code), i); // the first one of a code stays
        // Pupils are appended in vsfTemp order, that is, class by class in the order the classes
        // were saved. A code stored under two classes is appended once per entry.
        for (int r = 0; r < vsfTemp->Rows() && reg; ++r) {
            const auto found = byCode.constFind(registration::CodeKey(vsfTemp->TextMatrix(r, 1)));
            if (found != byCode.cend())
                reg->rsPublic << m_pupils.at(*found);
        }
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u"cmdOk_Click"_s);
    }
    // The dialog unloads whether or not the hand-over failed.
    Forms::unload(this);
}

void frmChonhs::cmdCancel_Click()
{
    // Closes without handing anything over.
    Forms::unload(this);
}

void frmChonhs::cmdHelp_Click()
{
    dialogs::ShowHelp(HelpContextPicker, this);
}
