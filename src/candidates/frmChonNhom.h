#pragma once
// The group chooser of the reports: the operator picks one exam group, and
// OK acts on it by the report code in force: 1 draws the room lists of the
// group into the print window (PrintDSPhongthi), 24 and 23 open or reload the
// overall mark summary, 100 the group mark summary, 6 loads the group mark
// sheet's preview anew (hiding the chooser only when it was shown); any
// other code does nothing.
//
// After OK the dialog stays loaded, hidden: the print window draws the room
// lists again through it (report code 1), and the summaries read the chosen
// group from it (the name in cboDSNhom, the code in the current record of
// rsDSNhom). The main window loads it, shows it modally when blLoaded is
// true and unloads it otherwise. Laid out in frmChonNhom.ui.
#include "common/RecordsetHelpers.h"
#include "ui_frmChonNhom.h"

#include <QDialog>

class frmChonNhom : public QDialog, public Ui::frmChonNhom
{
    Q_OBJECT

public:
    explicit frmChonNhom(QWidget* parent = nullptr);
    ~frmChonNhom() override;

    // True only when the group list was filled.
    bool blLoaded = false;
    // Every group (manhom, tennhom) in code order; record n is list entry
    // n - 1. After OK its current record is the chosen group.
    RecordsetPtr rsDSNhom;

    // Draws the room lists of the chosen group into the print window; false
    // after a refusal or a failure (then nothing is drawn).
    bool PrintDSPhongthi();

    void cmdOK_Click();
    void done(int result) override;

private:
    bool LoadData();
    // Moves rsDSNhom to the selected group; false when nothing is selected.
    bool positionOnSelection();
};
