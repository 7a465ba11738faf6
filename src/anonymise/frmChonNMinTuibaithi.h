#pragma once
// The dialog of the two bag printouts: the bag lock-code table (report code
// 32) and the bag list (33), which the main window's commands open after
// setting the code. The operator chooses an exam group and either all its
// subjects or some of them (through the selection list frmDSTuibt, which
// offers the subjects that have bags); OK draws the printout of the code
// into the print window, one subject to a page (BagPrintouts.h).
//
// The load checks for itself that the printout may be made now (stage,
// bags and codes, the operator's level) and refuses silently otherwise; it
// sets isLoaded last, and the opener shows the dialog only when it is true.
// While isLoaded is false the group list, the options, the subject choice
// and OK do nothing. OK hides the dialog: it stays loaded with its choice
// while the print window shows the printout, which draws it again through
// PrintMain and shows the dialog again, modeless, when it closes. Huỷ lệnh,
// Esc and the close box unload it. Laid out in frmChonNMinTuibaithi.ui.
#include "anonymise/BagPrintouts.h"
#include "ui_frmChonNMinTuibaithi.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <vector>

class frmChonNMinTuibaithi : public QDialog, public Ui::frmChonNMinTuibaithi
{
    Q_OBJECT

public:
    explicit frmChonNMinTuibaithi(QWidget* parent = nullptr);

    // The code of the chosen group; empty while none is found.
    QString maNhom;
    // The subjects of the chosen group (the rows the subject choice follows)
    // and its bags, as last read.
    std::vector<bagprintouts::Subject> rsMamon;
    std::vector<bagprintouts::Bag> rsTbt;
    // The subject choice, written by the selection list: how many ticked,
    // one tick per offered subject, one position per row of rsMamon.
    int nMon = 0;
    QString strMon;
    QString strVitri;
    // The load ran to its end; set last.
    bool isLoaded = false;

    // Reads the chosen group's subjects into rsMamon; false (with its
    // message) when it has none or they cannot be read.
    bool DSMonhoc();
    // Draws the printout of the report code for the subjects chosen into the
    // print window; false when it refused or failed (with its message).
    bool PrintMain();

    void cboNhom_Click();
    void cmdChonmon_Click();
    void cmdOk_Click();
    void done(int result) override;

private:
    bool LoadGroups();
    bool LmaNhom();
    bool LoadBagTable();
    QStringList subjectCodes() const;
    // The subject choice made for the rows now in rsMamon, or a refusal.
    std::optional<std::vector<int>> chosenSubjectRows();

    std::vector<bagprintouts::Group> m_groups;
    // The subjects (by code, in row order) the last choice was made over.
    QStringList m_choiceSubjects;
};
