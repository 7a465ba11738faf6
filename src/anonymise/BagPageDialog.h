#pragma once
// What the two bag printout dialogs share: the anonymisation-code table
// (frmChonNhomInPhach, report code 31) and the marks by bag
// (frmIndiemTuibaithi, report code 34). The user picks an exam group and one
// of its subjects, and prints every bag of the subject or the bags ticked in
// the bag selection list; OK draws the printout into the print window, one
// page per bag (anonymise/BagPages.h).
//
// The main window's command sets the report code, loads the dialog and shows
// it, modal and owned, when isLoaded is true; the load checks for itself
// that the printout may be made now (bagpages::PrintoutAllowedNow) and
// refuses silently otherwise. OK hides the dialog; it stays loaded, with its
// choices, while the print window shows the printout, which draws it again
// through PrintMain and shows the dialog again, modeless, when it closes.
// Đó&ng, Esc and the close box unload it.
//
// The bag selection list belongs to another window. It is reached through
// SetBagSelectionList(): the choice button opens it after the dialog has
// read its bags and papers again, and the list writes the dialog's position
// string, tick string and tick count (strVitri, strTuibt, nTuibt). Until a
// list is plugged in, the choice button does nothing.
#include "anonymise/BagPages.h"
#include "print/ReportCode.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QPushButton;
class QRadioButton;
class BagPageDialog;

// The bag selection list as the printout dialogs use it.
struct BagSelectionList
{
    // Opens the list, modal, for the dialog (offeredBags() says what it
    // offers); the list writes the dialog's strVitri, strTuibt and nTuibt.
    std::function<void(BagPageDialog&)> open;
    // The group and subject codes the list was last filled for; a choice
    // made for another group or subject is refused when printing.
    std::function<QString()> filledGroup;
    std::function<QString()> filledSubject;
};
// Plugs the list in (an empty value takes it out again).
void SetBagSelectionList(BagSelectionList list);
const BagSelectionList& CurrentBagSelectionList();

class BagPageDialog : public QDialog
{
    Q_OBJECT

public:
    ~BagPageDialog() override;

    // True once a load got as far as a subject of a group; set last.
    bool isLoaded = false;

    // The chosen group's and subject's codes (trimmed).
    QString groupCode;
    QString subjectCode;
    // The bags of the group and subject in room order, and their papers
    // to print (as read by LoadTuibt and LoadRows).
    QList<bagpages::BagRow> bags;
    QList<bagpages::PaperRow> papers;

    // The choice written by the bag selection list: one character per bag,
    // '1' offered; one character per offered bag, '1' ticked; the number
    // ticked.
    QString strVitri;
    QString strTuibt;
    int nTuibt = 0;

    bagpages::Printout printout() const { return m_kind; }
    ReportCode reportCode() const;
    // What the selection list offers now: the bags that have a paper to print.
    bagpages::Offer offeredBags() const;

    // Reads the bags of the group and subject; false, with a message, when
    // there are none or they cannot be read.
    bool LoadTuibt();
    // Reads the papers to print; false, without a message, when there are none.
    bool LoadRows();
    // Draws the printout of the chosen group and subject, all bags or the
    // chosen ones, into the print window; false when it drew nothing.
    bool PrintMain();

    // The user's actions.
    void cboNhom_Click();
    void cboMon_Click();
    void cmdChontuibaithi_Click();
    void cmdOk_Click();
    void done(int result) override;

protected:
    // The messages that name the window's own procedures.
    struct Texts
    {
        QString groupLookupNotFound;
        QString subjectLookupNotFound;
        QString nothingAtLoad;   // the subject has no papers to print, at load
        QString nothingOnChoice; // the same, when a subject is chosen
        QString printFailed;
    };

    BagPageDialog(bagpages::Printout kind, Texts texts, QWidget* parent);
    // Called by the window's constructor after setupUi: wires the controls
    // and loads the dialog.
    void setUpControls(QComboBox* group, QComboBox* subject, QRadioButton* all, QRadioButton* only, QPushButton* choose,
                       QPushButton* ok, QPushButton* exit);

private:
    void Form_Load();
    bool LoadGroups();
    bool LookUpGroup();
    bool LoadSubjects();
    bool LookUpSubject();
    // After a subject is chosen: its bags and papers enable OK or not.
    void ShowSubjectState(const QString& nothingMessage);
    void ShowAgain();

    bagpages::Printout m_kind;
    Texts m_texts;
    QList<bagpages::Entry> m_groups;
    QList<bagpages::Entry> m_subjects;

    QComboBox* m_cboNhom = nullptr;
    QComboBox* m_cboMon = nullptr;
    QRadioButton* m_optAll = nullptr;
    QRadioButton* m_optOnly = nullptr;
    QPushButton* m_cmdChontuibaithi = nullptr;
    QPushButton* m_cmdOk = nullptr;
};
