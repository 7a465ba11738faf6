/*
 * Runs the operator administration window: three FlexGrid lists, one per level, each filled from
 * the school-year connection through operators::LoadOperators and mirrored in m_operators, so that
 * grid row r is entry r - 1. The constructor wires each list's double-click and button pair to
 * cmdFun_Click and the three bottom buttons to cmdOK_Click, then fills every level. Edit and
 * delete first ask operators for access against CurrentUser. Create and edit set nModi and run
 * frmUserCreation modally as this window's child, unloading it afterwards, and finishing the
 * dialog unloads this window from the registry.
 */
#include "mainwin/frmQTND.h"

#include "common/DataFont.h"
#include "common/Messages.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "mainwin/frmUserCreation.h"
#include "platform/forms/Forms.h"
#include "platform/grid/FlexGrid.h"
#include "platform/text/VietTextHelper.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;
using operators::Access;
using operators::OperatorRow;

namespace {

// Shown by the constructor for any failure while filling the lists, including a closed school-year
// connection; the error itself is not passed on.
const QString LoadFailure = u"Lỗi trong <b>Procedure : Form_Load() của frmQTND<nb>!<bo Đồ&ng ý><ie>"_s;

// The deletion question of each list keeps its own spacing.
QString deleteQuestion(int level, const QString& name)
{
    const QString head = u"Bạn có chắc chắn xoá người sử dụng "_s + name;
    // Any level other than 0 or 1 gets the text with no extra spaces.
    switch (level) {
    case 0:
        return head + u" không?<iq><by Có><bn Không> "_s;
    case 1:
        return head + u" không? <iq><by Có><bn Không>"_s;
    default:
        return head + u" không?<iq><by Có><bn Không>"_s;
    }
}

} // namespace

frmQTND::frmQTND(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint)
{
    // setupUi has to run first because the arrays below copy the control pointers it creates;
    // filled earlier they would hold nulls.
    setupUi(this);
    Frame = {Frame1, Frame2, Frame3};
    VSF = {VSF_0, VSF_1, VSF_2};
    cmdFun1 = {cmdFun1_0, cmdFun1_1};
    cmdFun2 = {cmdFun2_0, cmdFun2_1};
    cmdFun3 = {cmdFun3_0, cmdFun3_1};
    cmdOK = {cmdOK_0, cmdOK_1, cmdOK_2};

    // Lets the loop reach a level's button pair by index: level 0 uses cmdFun1, level 1 cmdFun2,
    // level 2 cmdFun3.
    const std::array<QPushButton*, 2>* buttons[3] = {&cmdFun1, &cmdFun2, &cmdFun3};
    for (int level = 0; level < 3; ++level) {
        layOutGrid(VSF[size_t(level)]);
        // A double-click on a list does what its edit button (index 1) does.
        connect(VSF[size_t(level)], &grid::FlexGrid::DblClick, this, [this, level] { cmdFun_Click(level, 1); });
        for (int index = 0; index < 2; ++index)
            connect((*buttons[level])[size_t(index)], &QPushButton::clicked, this,
                    [this, level, index] { cmdFun_Click(level, index); });
    }
    for (int i = 0; i < 3; ++i)
        connect(cmdOK[size_t(i)], &QPushButton::clicked, this, [this, i] { cmdOK_Click(i); });

    // A throw at any level skips the assignment to true, so isLoaded stays false.
    isLoaded = false;
    try {
        // Throwing rather than returning sends a closed connection through the same catch and
        // message as a failed load.
        if (!YearConnection.isOpen())
            throw db::DbException(db::ErrorCode::ObjectClosed, u"The school-year data is not open."_s, u"frmQTND"_s,
                                  u"Chưa mở dữ liệu năm học."_s);
        for (int level = 0; level < operators::LevelCount; ++level)
            fillList(level);
        isLoaded = true;
    } catch (...) {
        ShowQueryError(LoadFailure);
    }
}

void frmQTND::layOutGrid(grid::FlexGrid* grid)
{
    // With one fixed row and one row in all, only the header shows until fillList adds rows.
    grid->setCols(4);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    grid->setRows(1);
    grid->setSelectionMode(grid::SelectByRow);
    grid->setEditable(grid::EditNone);
    if (!DataFont.name.isEmpty())
        grid->setFontName(DataFont.name);
    // Column 0 holds the running number, 1 the decoded name and 2 stays blank; 3 holds the user ID
    // and is hidden by both its zero width and setColHidden.
    const int widths[4] = {600, 1200, 2600, 0};
    const QString headers[4] = {QString(), u"UserName"_s, u"FullName"_s, QString()};
    for (int c = 0; c < 4; ++c) {
        grid->setColWidth(c, widths[c]);
        grid->setTextMatrix(0, c, headers[c]);
        grid->setFixedAlignment(c, grid::AlignLeftCenter);
        grid->setCellFontBold(0, c, true);
        grid->setCellFontSize(0, c, 8);
    }
    grid->setColHidden(3, true);
    grid->setColAlignment(0, grid::AlignCenterCenter);
}

void frmQTND::Load_Data(int level)
{
    if (level < 0 || level >= operators::LevelCount)
        return;
    try {
        fillList(level);
    } catch (...) {
        // Both the cached list and the grid are emptied, so SelectedOperator cannot map a grid row
        // onto stale entries.
        m_operators[size_t(level)].clear();
        VSF[size_t(level)]->setRows(1);
        ShowErrorNumber(CaptureError(), this, u"Load_Data"_s);
    }
}

void frmQTND::fillList(int level)
{
    auto& list = m_operators[size_t(level)];
    grid::FlexGrid* grid = VSF[size_t(level)];
    list = operators::LoadOperators(YearConnection, level);
    // One extra row for the header: three operators give four rows, numbered 1 to 3 in column 0.
    grid->setRows(int(list.size()) + 1);
    for (int i = 0; i < list.size(); ++i) {
        const OperatorRow& row = list.at(i);
        grid->setTextMatrix(i + 1, 0, QString::number(i + 1));
        grid->setTextMatrix(i + 1, 1, VietTextHelper::decode(row.userName, DataCharset));
        grid->setTextMatrix(i + 1, 2, QString());
        // A null user ID shows as an empty cell.
        grid->setTextMatrix(i + 1, 3, row.userId.isNull() ? QString() : row.userId.toString());
    }
    // Row 1 is made current so the buttons act on the first operator without a click; with an
    // empty list the current row stays on the header, which SelectedOperator treats as none.
    if (!list.isEmpty())
        grid->setRow(1);
}

const QList<OperatorRow>& frmQTND::Operators(int level) const
{
    // A static empty list keeps the returned reference valid for a bad level.
    static const QList<OperatorRow> none;
    if (level < 0 || level >= operators::LevelCount)
        return none;
    return m_operators[size_t(level)];
}

std::optional<OperatorRow> frmQTND::SelectedOperator(int level) const
{
    if (level < 0 || level >= operators::LevelCount)
        return std::nullopt;
    const grid::FlexGrid* grid = VSF[size_t(level)];
    const int row = grid->Row();
    const auto& list = m_operators[size_t(level)];
    // Row 0 is the header; with two operators, row 2 gives entry 1 and row 3 gives none.
    if (row < 1 || row > list.size())
        return std::nullopt;
    return list.at(row - 1);
}

void frmQTND::cmdFun_Click(int level, int index)
{
    if (index == 0)
        deleteOperator(level);
    else
        editOperator(level);
}

void frmQTND::editOperator(int level)
{
    const std::optional<OperatorRow> selected = SelectedOperator(level);
    if (!selected)
        return;
    // Ignored returns without a word, Refused explains; the answer depends on the level, the
    // target's name and CurrentUser.
    switch (operators::EditAccess(level, selected->userName, CurrentUser)) {
    case Access::Ignored:
        return;
    case Access::Refused:
        ShowMessage(ProductTitle(), u"Bạn không được quyền sửa người dùng mức này!<bo Đồng ý><ie>"_s);
        return;
    case Access::Allowed:
        break;
    }
    // Level 0 gives mode 2, level 1 mode 3, level 2 mode 4.
    nModi = quint8(level + 2);
    showOperatorDialog();
}

void frmQTND::deleteOperator(int level)
{
    const std::optional<OperatorRow> selected = SelectedOperator(level);
    if (!selected)
        return;
    switch (operators::DeleteAccess(level, selected->userName, CurrentUser)) {
    case Access::Ignored:
        return;
    case Access::Refused:
        ShowMessage(ProductTitle(), u"Bạn không được quyền xoá người dùng mức này!<bo Đồng ý><ie>"_s);
        return;
    case Access::Allowed:
        break;
    }
    const QString shownName = operators::NameForMessage(selected->userName, DataCharset);
    // Any answer but Yes, closing the box included, cancels.
    if (ShowMessage(ProductTitle(), deleteQuestion(level, shownName)) != msgbox::ResultYes)
        return;
    try {
        // The wait cursor lasts only for the try block, so it is gone before any error message.
        HourglassCursor wait;
        operators::DeleteOperator(YearConnection, selected->userName, level);
    } catch (...) {
        const ErrorInfo error = CaptureError();
        ShowErrorNumber(error, this, u"cmdFun"_s + QString::number(level + 1) + u"_Click"_s);
    }
    // The list is reloaded even after a failed delete, so it shows what the data now holds.
    Load_Data(level);
}

void frmQTND::showOperatorDialog()
{
    frmUserCreation* dialog = Forms::get<frmUserCreation>();
    // The registry may return an instance with another parent; keeping its flags keeps it a
    // dialog.
    if (dialog->parentWidget() != this)
        dialog->setParent(this, dialog->windowFlags());
    // The dialog may be unloaded during exec, so only the guard, which then becomes null, is used
    // afterwards.
    QPointer<frmUserCreation> guard(dialog);
    dialog->exec();
    if (guard && Forms::isLoaded(guard))
        Forms::unload(guard);
}

void frmQTND::cmdOK_Click(int index)
{
    switch (index) {
    case 0:
        nModi = 1;
        showOperatorDialog();
        break;
    case 2:
        // Index 2 is "Đó&ng"; reject ends in done, which unloads the window.
        reject();
        break;
    default:
        // "&Trợ giúp": no help is written for this window.
        break;
    }
}

void frmQTND::done(int result)
{
    // The modal loop ends first; the isLoaded check keeps a repeated done from unloading twice.
    QDialog::done(result);
    if (Forms::isLoaded(this))
        Forms::unload(this);
}
