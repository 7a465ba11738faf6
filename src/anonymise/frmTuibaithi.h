#pragma once
// The bag-coding window: the bags of one exam group and subject (one per
// room in which a candidate of the group sat it, with the paper count), their
// codes made from the group symbol, the subject code and a running number,
// and the save. The logic lives in PaperBags; the window keeps the listed
// bags itself and hands them to the save, so the codes go to the rooms they
// were made for.
//
// A modal dialog; the opener shows it only when isLoaded is true: the load
// lists the first group's first subject and refuses (with the failing step's
// message) when that is not possible, and silently when coding may not run
// now (paperbags::CodingAllowedNow). Closing with unsaved codes asks whether
// to save them. Enter in the length box moves on to the first order option
// and never presses the default button.
#include "anonymise/PaperBags.h"
#include "ui_frmTuibaithi.h"

#include <QDialog>

class frmTuibaithi : public QDialog, public Ui::frmTuibaithi
{
    Q_OBJECT

public:
    explicit frmTuibaithi(QWidget* parent = nullptr);

    bool isLoaded = false;

    bool LoadGroups();
    bool LmaNhom();
    bool LoadSubjects();
    bool LayMaM();
    bool DSPhongthi();
    void Mahoatbt();
    void AskSaveBagCodes();

    void CboNhom_Click();
    void CboMon_Click();
    void Check1_Click();
    void TxtDodai_Change();
    void CmdMahoa_Click();
    void CmdUpdate_Click();
    void CmdHelp_Click();

    // What the window holds: the chosen group, its symbol and subject, the
    // bags listed, and whether they are new (nothing stored yet).
    QString groupCode() const { return m_groupCode; }
    QString groupSymbol() const { return m_symbol; }
    QString subjectCode() const { return m_subjectCode; }
    const paperbags::Listing& listing() const { return m_listing; }
    bool bagsListed() const { return m_bagsListed; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpGrid();
    void cutGrid();
    void showBags();
    // The subject shown is listed: LayMaM then DSPhongthi.
    bool listSubject();

    QString m_groupCode;
    QString m_symbol;
    QString m_subjectCode;
    paperbags::Listing m_listing;
    bool m_bagsListed = false;
    bool m_listFailed = false; // the last listing could not be read
    bool m_filling = false;
};
