#pragma once
// The operator administration: the operators of the working exam in three
// lists, one per user level, each with its delete and edit buttons, and one
// button that creates an operator. Creating and editing happen in the
// operator dialog (frmUserCreation), which reads the mode nModi and the
// selected operator from this window and asks it to reload the level's list
// after saving. A deletion renumbers the level's user IDs.
//
// The main window loads it, shows it modally when isLoaded is true and
// unloads it otherwise.
//
// The controls are laid out in frmQTND.ui; the arrays below index them as
// the control arrays they are (VSF_0 is VSF[0], cmdFun1_0 is cmdFun1[0]).
#include "mainwin/Operators.h"
#include "ui_frmQTND.h"

#include <QDialog>
#include <QList>
#include <array>
#include <optional>

class frmQTND : public QDialog, public Ui::frmQTND
{
    Q_OBJECT

public:
    explicit frmQTND(QWidget* parent = nullptr);

    // The operator dialog's mode: 1 create, 2, 3, 4 edit an operator of
    // level 0, 1, 2.
    quint8 nModi = 1;
    bool isLoaded = false;

    // Reloads the level's list from exmUsers (0, 1 or 2). A failure is
    // reported and leaves the list empty.
    void Load_Data(int level);

    // The operators of the level as listed: list row r (from 1) is entry r - 1.
    const QList<operators::OperatorRow>& Operators(int level) const;
    // The operator selected in the level's list; none when the current row
    // is the header row or the list is empty.
    std::optional<operators::OperatorRow> SelectedOperator(int level) const;

    // The buttons of the level's list: index 0 "Xoá", 1 "Sửa".
    void cmdFun_Click(int level, int index);
    // "Tạo &mới", "&Trợ giúp", "Đó&ng".
    void cmdOK_Click(int index);

    std::array<QGroupBox*, 3> Frame{};           // Frame1, Frame2, Frame3
    std::array<grid::FlexGrid*, 3> VSF{};
    std::array<QPushButton*, 2> cmdFun1{};       // level 0: Xoá, Sửa
    std::array<QPushButton*, 2> cmdFun2{};       // level 1
    std::array<QPushButton*, 2> cmdFun3{};       // level 2
    std::array<QPushButton*, 3> cmdOK{};         // Tạo mới, Trợ giúp, Đóng

    void done(int result) override;

private:
    void layOutGrid(grid::FlexGrid* grid);
    void fillList(int level);   // Load_Data without its error report
    void editOperator(int level);
    void deleteOperator(int level);
    void showOperatorDialog();

    std::array<QList<operators::OperatorRow>, 3> m_operators;
};
