/*
 * Builds the registration window and keeps its grid and m_batch in step. The constructor lays out
 * a ten-column grid, connects the combo box, option buttons, buttons and toolbar actions to their
 * handlers, reads groups, classes and grades from YearConnection, and loads the first group.
 * loadGroup replaces both the grid rows and the batch with one group's stored registrations.
 * cmdApply_Click and optHocsinh_Click add candidates through registerRows, which extends the grid
 * and the batch together, and cmdDelete_Click removes from both. m_changed marks unsaved edits:
 * loadGroup and the Close action ask before dropping them, and SaveData clears the flag only after
 * the batch saves.
 */
#include "setup/frmReg.h"

#include "common/DataFont.h"
#include "common/LegacyRuntime.h"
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
#include "setup/frmChonhs.h"

#include <QApplication>
#include <QDate>
#include <QListWidgetItem>
#include <QStyle>

using namespace Qt::StringLiterals;
using registration::PupilRow;

namespace {

// Help context passed to dialogs::ShowHelp by the Help toolbar action.
constexpr int HelpContextRegistration = 7;

} // namespace

frmReg::frmReg(QWidget* parent)
    : QWidget(parent)
{
    setupUi(this);
    // Closing does not delete the window; its lifetime is left to the Forms::unload calls.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The grid of the group's registrations.
    grid::FlexGrid* g = vsfDangky;
    g->setCols(ColumnCount);
    // Row 0 holds the headers and column 0 (ColNo) the fixed row numbers. A single row means the
    // grid shows no pupils until a group loads.
    g->setFixedRows(1);
    g->setFixedCols(1);
    g->setRows(1);
    // List-box selection lets the user select several rows, which cmdDelete_Click reads through
    // SelectedRowList.
    g->setSelectionMode(grid::SelectListBox);
    g->setEditable(grid::EditNone);
    g->setAllowUserResizing(true);
    // Entry c configures grid column c, so the order must match the Column enum. The hidden
    // columns carry the sort key, stored class, pupil code and added flag that sorting and
    // deleting read.
    const struct
    {
        const char16_t* header;
        int width;
        bool hidden;
        int alignment;
    } columns[ColumnCount] = {
        {u"STT", 840, false, grid::AlignCenterCenter},        {u"Stt", 960, true, grid::AlignGeneral},
        {u"Tên lớp", 1260, false, grid::AlignCenterCenter},   {u"hotenindex", 960, true, grid::AlignGeneral},
        {u"Tenlop", 960, true, grid::AlignGeneral},           {u"Họ và tên", 3000, false, grid::AlignGeneral},
        {u"Ngày sinh", 1380, false, grid::AlignCenterCenter}, {u"Giới tính", 1230, false, grid::AlignCenterCenter},
        {u"mahocsinh", 960, true, grid::AlignGeneral},        {u"thay doi", 960, true, grid::AlignGeneral},
    };
    for (int c = 0; c < ColumnCount; ++c) {
        g->setTextMatrix(0, c, QString::fromUtf16(columns[c].header));
        g->setColWidth(c, columns[c].width);
        g->setColHidden(c, columns[c].hidden);
        g->setColAlignment(c, columns[c].alignment);
        g->setFixedAlignment(c, grid::AlignCenterCenter);
    }

    // Buttons with a picture and no caption.
    cmdApply->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    cmdDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    tbrSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    tbrKHOI->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    tbrLOP->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    tbrHOCSINH->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    tbrHelp->setIcon(ToolbarIcon(QStyle::SP_DialogHelpButton, this));
    tbrClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    connect(cboNhom, &QComboBox::activated, this, [this](int) { cboNhom_Click(); });
    connect(optKhoi, &QRadioButton::clicked, this, [this] { optKhoi_Click(); });
    connect(optlop, &QRadioButton::clicked, this, [this] { optlop_Click(); });
    connect(optHocsinh, &QRadioButton::clicked, this, [this] { optHocsinh_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    // The mouse row and column are read when the signal fires, giving the header cell that
    // vsfDangky_DblClick tests.
    connect(g, &grid::FlexGrid::DblClick, this,
            [this] { vsfDangky_DblClick(vsfDangky->MouseRow(), vsfDangky->MouseCol()); });
    for (QAction* action : {tbrSave, tbrKHOI, tbrLOP, tbrHOCSINH, tbrHelp, tbrClose}) {
        // mid(3) strips the three-letter "tbr" prefix, so tbrSave yields "Save", which
        // Toolbar1_ButtonClick matches after toUpper.
        const QString key = action->objectName().mid(3);
        connect(action, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }

    // The load.
    blLoaded = false;
    m_changed = false;
    // Each early return leaves blLoaded false.
    if (!YearConnection.isOpen()) {
        ShowMessage(ProductTitle(), u"Chưa có dữ liệu kỳ thi nào được mở.<ix><bo Đóng>"_s);
        return;
    }
    HourglassCursor busy;
    try {
        if (DataFont.isSet())
            ApplyDataFont(this, DataFont.name, DataFont.size);
        m_groups = registration::ReadGroups(YearConnection);
        if (m_groups.isEmpty()) {
            ShowMessage(ProductTitle(), u"Bạn chưa nhập danh sách nhóm dự thi.<ix><bo Đóng>"_s);
            return;
        }
        cboNhom->clear();
        for (const registration::GroupRow& group : m_groups)
            cboNhom->addItem(ShownText(group.name));
        m_classes = registration::ReadClasses(YearConnection);
        if (m_classes.isEmpty()) {
            ShowMessage(ProductTitle(), u"Bạn chưa nhập danh sách lớp!<ix><bo Đóng>"_s);
            return;
        }
        m_grades = registration::ReadGrades(YearConnection);
        // The grade levels are the tick list the window starts with.
        optKhoi->setChecked(true);
        optKhoi_Click();
        // A first group that cannot be read leaves the window unloaded
        // rather than showing a grid that belongs to no group.
        if (!loadGroup(0))
            return;
        blLoaded = true;
    } catch (...) {
        // A failure anywhere in the load is reported and leaves blLoaded false.
        ShowErrorNumber(CaptureError(), nullptr, QString());
    }
}

frmReg::~frmReg() = default;

void frmReg::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ShowMaximisedWithoutControlBox(this);
}

QString frmReg::currentGroupCode() const
{
    // Empty while no group is loaded (m_groupIndex -1 after a failed load); cmdApply_Click and
    // optHocsinh_Click then register nothing.
    return m_groupIndex >= 0 && m_groupIndex < m_groups.size() ? m_groups.at(m_groupIndex).code : QString();
}

void frmReg::cboNhom_Click()
{
    const int index = cboNhom->currentIndex();
    if (index < 0 || index == m_groupIndex)
        return; // the group shown already: neither asks nor reloads
    loadGroup(index);
}

bool frmReg::loadGroup(int index)
{
    if (index < 0 || index >= m_groups.size())
        return false;
    // Answering No clears the flag, so the old group's edits are lost when m_batch is replaced
    // below.
    if (m_changed) {
        const qint16 answer
            = ShowMessage(ProductTitle(),
                          u"Dữ liệu đã bị thay đổi.<br>Bạn có muốn ghi lại các thay đổi đã thực hiện không."
                          u"<iq><by Có><bn Không>"_s);
        if (answer == msgbox::ResultYes) {
            // A save that fails keeps the changes and the group they belong to.
            if (!SaveData()) {
                // The combo box has already moved to the entry the user activated, so it is put
                // back on the group that stays loaded.
                cboNhom->setCurrentIndex(m_groupIndex);
                return false;
            }
        } else {
            m_changed = false;
        }
    }
    HourglassCursor busy;
    const QString code = m_groups.at(index).code;
    try {
        // The rows and the batch are read into locals first; the members and the combo box change
        // only after both reads succeed.
        QList<PupilRow> rows = registration::ReadGroupRegistrations(YearConnection, code);
        registration::RegistrationBatch batch;
        batch.load(YearConnection, code);
        m_batch = std::move(batch);
        m_groupIndex = index;
        cboNhom->setCurrentIndex(index);
        // With existingRows 0 the grid is rebuilt, and every row is marked "0" in ColAdded as
        // already stored.
        FillRegistrationGrid(rows, 0);
        return true;
    } catch (...) {
        const ErrorInfo error = CaptureError();
        // Nothing of the group that failed is shown, and nothing of the one before.
        m_batch.clear();
        m_changed = false;
        m_groupIndex = -1;
        vsfDangky->setRows(1);
        ShowErrorTitled(ProductTitle(), error);
        // While the constructor runs (blLoaded false) there is no retry, because the constructor
        // itself stops. Later, a failing group other than the first falls back to group 0. The
        // fallback cannot recurse further, since index 0 fails with false. m_changed is already
        // cleared, so it asks nothing.
        if (blLoaded && index != 0) {
            cboNhom->setCurrentIndex(0);
            return loadGroup(0);
        }
        return false;
    }
}

// With existingRows 0 the grid's rows are replaced; otherwise the new rows are appended after the
// existing ones. Example: 5 pupils shown (Rows() 6) and 3 added give Rows() 9, with rows 6 to 8
// written and flagged "1" in ColAdded.
void frmReg::FillRegistrationGrid(const QList<PupilRow>& rows, int existingRows)
{
    grid::FlexGrid* g = vsfDangky;
    g->setRedraw(false);
    // Shrinking to the header row first drops the previous rows before the grid grows to the new
    // count.
    if (existingRows == 0)
        g->setRows(1);
    g->setRows(1 + existingRows + int(rows.size()));
    int r = 1 + existingRows;
    for (const PupilRow& row : rows) {
        // The visible class is trimmed, and ColStoredClass keeps the name exactly as read.
        g->setTextMatrix(r, ColClass, ShownText(row.className.trimmed()));
        g->setTextMatrix(r, ColSortKey, row.sortKey);
        g->setTextMatrix(r, ColStoredClass, ShownText(row.className));
        g->setTextMatrix(r, ColName, ShownText(row.name));
        g->setTextMatrix(r, ColBirth, registration::RegistrationDateText(row.birthDate));
        g->setTextMatrix(r, ColGender, registration::RegistrationGenderText(row.male));
        g->setTextMatrix(r, ColCode, row.code);
        g->setTextMatrix(r, ColAdded, existingRows == 0 ? u"0"_s : u"1"_s);
        ++r;
    }
    // Every row is renumbered, not only the new ones.
    renumber(true);
    g->setRedraw(true);
}

// ColNo always follows the current row order. ColFillNo is rewritten only when fillColumnToo is
// true (after a fill), so sorts and deletions leave it as it was.
void frmReg::renumber(bool fillColumnToo)
{
    for (int r = 1; r < vsfDangky->Rows(); ++r) {
        vsfDangky->setTextMatrix(r, ColNo, QString::number(r));
        if (fillColumnToo)
            vsfDangky->setTextMatrix(r, ColFillNo, QString::number(r));
    }
}

// Items appear in the order of m_grades or m_classes, and cmdApply_Click relies on that to map a
// ticked item i back to its code or class.
void frmReg::fillTickList(bool grades)
{
    HourglassCursor busy;
    lstDS->clear();
    const QStringList names = [this, grades] {
        QStringList list;
        if (grades) {
            for (const registration::GradeRow& grade : m_grades)
                list << grade.name;
        } else {
            list = m_classes;
        }
        return list;
    }();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(ShownText(name), lstDS);
        // Every item starts unticked, so refilling drops earlier ticks.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void frmReg::optKhoi_Click()
{
    try {
        fillTickList(true);
    } catch (...) {
        ShowErrorTitled(u"frmReg - optKhoi_Click"_s, CaptureError());
    }
}

void frmReg::optlop_Click()
{
    try {
        fillTickList(false);
    } catch (...) {
        ShowErrorTitled(u"frmReg - optLop_Click"_s, CaptureError());
    }
}

void frmReg::registerRows(const QList<PupilRow>& rows)
{
    if (rows.isEmpty())
        return;
    // The flag is set only when there is something to add. The grid and m_batch then receive the
    // same rows in the same order.
    m_changed = true;
    FillRegistrationGrid(rows, vsfDangky->Rows() - 1);
    for (const PupilRow& row : rows)
        m_batch.add(row);
}

void frmReg::cmdApply_Click()
{
    const QString group = currentGroupCode();
    if (group.isEmpty())
        return;
    HourglassCursor busy;
    try {
        // The ticked grade levels (their codes) or classes (as stored).
        QStringList chosen;
        const bool grades = optKhoi->isChecked();
        // Neither grades nor classes are chosen, for example while the pupil option is checked, so
        // nothing is applied.
        if (!grades && !optlop->isChecked())
            return;
        for (int i = 0; i < lstDS->count(); ++i) {
            if (lstDS->item(i)->checkState() != Qt::Checked)
                continue;
            // The bound checks skip a ticked item that has no matching entry. Grades contribute
            // their codes, and classes their stored names.
            if (grades && i < m_grades.size())
                chosen << m_grades.at(i).code;
            else if (!grades && i < m_classes.size())
                chosen << m_classes.at(i);
        }
        if (chosen.isEmpty())
            return;
        const QList<PupilRow> candidates = grades
            ? registration::CandidatesOfGrades(YearConnection, SchoolDbPath, group, chosen)
            : registration::CandidatesOfClasses(YearConnection, SchoolDbPath, group, chosen);
        registerRows(registration::WithoutRegistered(candidates, m_batch));
    } catch (...) {
        ShowErrorTitled(u"frmReg- cmdApply_Click"_s, CaptureError());
    }
}

void frmReg::optHocsinh_Click()
{
    // Emptied first, so only pupils handed over in this session of the picker are registered.
    rsPublic.clear();
    frmChonhs* picker = Forms::get<frmChonhs>();
    // A picker that failed to load is unloaded at once, without being shown.
    if (!picker->blLoaded) {
        Forms::unload(picker);
    } else {
        picker->exec();
        if (Forms::isLoaded(picker))
            Forms::unload(picker);
        const QString group = currentGroupCode();
        if (!group.isEmpty() && !rsPublic.isEmpty()) {
            try {
                // Unlike cmdApply_Click, this filter is also given the pupils of the other groups.
                const QSet<QString> others = registration::PupilsOfOtherGroups(YearConnection, group);
                registerRows(registration::WithoutRegistered(rsPublic, m_batch, others));
            } catch (...) {
                ShowErrorNumber(CaptureError(), this, u"optHocsinh_Click"_s);
            }
        }
    }
    // The grade list comes back whatever the picker returned.
    optKhoi->setChecked(true);
    optKhoi_Click();
}

void frmReg::cmdDelete_Click()
{
    QList<int> rows;
    // The header row is never deleted even if it is reported as selected.
    for (int r : vsfDangky->SelectedRowList())
        if (r >= vsfDangky->FixedRows())
            rows << r;
    if (rows.isEmpty())
        return;
    if (ShowMessage(ProductTitle(), u"Bạn có chắc chắn xoá các học sinh đã chọn không?<iq><by Xoá><bn Không>"_s)
        != msgbox::ResultYes)
        return;
    m_changed = true;
    HourglassCursor busy;
    // Rows are removed from the highest index down so earlier removals do not shift rows still to
    // be removed. Example: with rows 2 and 5, removing 5 first leaves 2 in place. Removing 2 first
    // would move the old row 5 to 4.
    std::sort(rows.begin(), rows.end());
    vsfDangky->setRedraw(false);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        // The pupil code is read before the row is gone and is used to take the pupil out of the
        // batch.
        m_batch.remove(vsfDangky->TextMatrix(*it, ColCode));
        vsfDangky->RemoveItem(*it);
    }
    renumber(false);
    vsfDangky->setRedraw(true);
}

void frmReg::vsfDangky_DblClick(int row, int col)
{
    grid::FlexGrid* g = vsfDangky;
    // Only a double-click on a header, with at least one pupil row, sorts.
    if (g->Rows() <= g->FixedRows() || row != 0)
        return;
    if (col == ColClass) {
        // Rows are sorted by class, then by name key, and equal class cells are merged so each
        // class shows once per run.
        g->Sort({{ColClass, grid::SortGenericAscending}, {ColSortKey, grid::SortGenericAscending}});
        renumber(false);
        g->setMergeCells(grid::MergeFree);
        g->setMergeCol(ColClass, true);
    } else if (col == ColName) {
        // Rows are sorted by name key, then stored class; class merging is switched off so each
        // row shows its class again.
        g->Sort({{ColSortKey, grid::SortGenericAscending}, {ColStoredClass, grid::SortGenericAscending}});
        renumber(false);
        g->setMergeCol(ColClass, false);
    }
}

bool frmReg::SaveData()
{
    // With nothing changed, no save is made and the call counts as success.
    if (!m_changed)
        return true;
    try {
        HourglassCursor busy;
        m_batch.save(YearConnection);
        // Cleared only after save returns, so a thrown failure keeps the changes marked.
        m_changed = false;
        return true;
    } catch (...) {
        ShowErrorNumber(CaptureError(), this, u" SaveData"_s);
        return false;
    }
}

void frmReg::Toolbar1_ButtonClick(const QString& key)
{
    const QString k = key.toUpper();
    if (k == u"SAVE"_s) {
        SaveData();
    } else if (k == u"KHOI"_s) {
        optKhoi->setChecked(true);
        optKhoi_Click();
    } else if (k == u"LOP"_s) {
        optlop->setChecked(true);
        optlop_Click();
    } else if (k == u"HOCSINH"_s) {
        optHocsinh->setChecked(true);
        optHocsinh_Click();
    } else if (k == u"HELP"_s) {
        dialogs::ShowHelp(HelpContextRegistration, this);
    } else if (k == u"CLOSE"_s) {
        // The conditions short-circuit. Without changes the window unloads. With "No" it unloads
        // and drops the changes. With "Yes" it unloads only if SaveData succeeds.
        if (m_changed
            && ShowMessage(ProductTitle(),
                           u"Bạn có muốn ghi lại những thay đổi đã thực hiện không?<iq><by Có><bn Không>"_s)
                == msgbox::ResultYes
            && !SaveData())
            return; // a failed save keeps the changes and the window
        Forms::unload(this);
    }
}
