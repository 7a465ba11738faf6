#pragma once
// The target-room dialog of the per-room candidate list: the operator picks
// another room of the group, and "Đồng ý" moves the candidates selected in
// the list's grid there (CandidateMoves: after the room's last seat, the
// source room renumbered, all in one transaction), then renumbers and
// reloads the list through frmDieuchinhDSHSthi::ChangeSTTtoVSF. Choosing
// the room the list shows, or having no list open, closes the dialog
// without a change. A failed move says so and leaves the dialog open with
// nothing moved.
//
// The group is the list's (or, with no list open, the one chosen in
// frmChonNhomthi). The opener shows the dialog only when isLoaded is true:
// a group without rooms or a failed read is refused with its message.
// Laid out in frmChonPhongthi.ui.
#include "ui_frmChonPhongthi.h"

#include <QDialog>
#include <QString>

class frmDieuchinhDSHSthi;

class frmChonPhongthi : public QDialog, public Ui::frmChonPhongthi
{
    Q_OBJECT

public:
    explicit frmChonPhongthi(QWidget* parent = nullptr);

    bool isLoaded = false; // set last, when the room list was filled

    void cmdChon_Click();
    void cmdHuy_Click();
    void done(int result) override;

private:
    void load();
    // Moves the list's selected candidates to the chosen room; false (with
    // its message) when the move failed.
    bool moveFrom(frmDieuchinhDSHSthi* list);
};
