#pragma once
// The operator dialog: creates an operator of the working exam, or edits the
// password settings of an existing one. It reads its mode from the operator
// administration (frmQTND::nModi: 1 create; 2, 3, 4 edit the operator
// selected in the list of level 0, 1, 2), saves to exmUsers and asks the
// administration to reload the level's list.
//
// A stored password is never shown: when editing, the password boxes start
// empty, and leaving them empty keeps the stored password.
//
// The controls are laid out in frmUserCreation.ui; the arrays below index
// them as the control arrays they are (txtPD_0 is txtPD[0]).
#include "mainwin/Operators.h"
#include "ui_frmUserCreation.h"

#include <QDialog>
#include <array>
#include <optional>

class frmUserCreation : public QDialog, public Ui::frmUserCreation
{
    Q_OBJECT

public:
    explicit frmUserCreation(QWidget* parent = nullptr);

    // Fills the dialog for the mode: create, or edit the operator of the level.
    void LoadUserForEdit(bool create, int level);
    // The checks before saving; shows its own messages.
    bool ValidateUserInput();
    // Writes the operator and reloads the administration's list; false (after
    // the failure message) when nothing could be written.
    bool SaveUser();

    // "&Cập nhật" (0) and "Đó&ng" (1).
    void cmdFun_Click(int index);

    // The mode read when the dialog loaded (1 create, 2..4 edit).
    quint8 Mode() const { return m_mode; }
    // The level of the operator being created or edited.
    int SelectedLevel() const;

    std::array<QLabel*, 4> lblTieude{};        // 0 name, 2 password, 3 confirmation (1 unused)
    std::array<QLineEdit*, 2> txtPD{};
    std::array<QRadioButton*, 3> optMuc{};
    std::array<QPushButton*, 2> cmdFun{};

    void done(int result) override;

private:
    quint8 m_mode = 1;
    std::optional<operators::OperatorRow> m_editing;   // the operator being edited
};
