#pragma once
// The anonymisation-code window: the papers of an exam group and subject
// whose room has a bag, bag by bag (custom codes: subject code, bag index,
// position) or all at once (automatic codes: the running position), their
// codes made and stored. The logic lives in PaperCodes; the window keeps the
// listed papers (with their pupil codes) and the bags itself, so each code
// goes to the candidate it was made for and a bag's index is its place among
// the group's bags of the subject by room.
//
// A modal dialog; the opener shows it only when isLoaded is true: the load
// lists the first bag of the first group's first subject and refuses (with
// the failing step's message) when the group, subject or bag list cannot be
// filled, and silently when coding may not run now
// (paperbags::CodingAllowedNow). Changing the group, subject, bag or mode, or
// closing, with unsaved codes asks whether to save them.
#include "anonymise/PaperCodes.h"
#include "ui_frmNhapPhachBT.h"

#include <QDialog>

class frmNhapPhachBT : public QDialog, public Ui::frmNhapPhachBT
{
    Q_OBJECT

public:
    explicit frmNhapPhachBT(QWidget* parent = nullptr);

    bool isLoaded = false;

    bool LoadGroups();
    bool LmaNhom();
    bool LoadSubjects();
    bool LayMaM();
    bool LoadBags();
    bool DSTSThiDPTD();
    bool DSTSThiDPTC();
    void cmdNhapphach_Click();
    void AskSavePhach();

    void CboNhom_Click();
    void CboMon_Click();
    void cboTuibaithi_Click();
    void optDPTudong_Click();
    void optDPTuychon_Click();
    void CmdUpdate_Click();
    void CmdHelp_Click();

    // What the window holds: the chosen group and subject, the bags of the
    // subject, the listed papers and the codes the grid shows for them.
    QString groupCode() const { return m_groupCode; }
    QString subjectCode() const { return m_subjectCode; }
    const QList<papercodes::Paper>& papers() const { return m_papers; }
    const QStringList& codes() const { return m_codes; }
    bool unsaved() const { return m_unsaved; }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void setUpGrid();
    void cutGrid();
    bool showPapers(const QList<papercodes::Paper>& papers, const QString& emptyMessage);
    void setModeControls(bool custom);
    // The subject shown is listed in the current mode: LayMaM, then the
    // subject's papers or its bag list.
    void listSubject();

    QString m_groupCode;
    QString m_subjectCode;
    QList<papercodes::Bag> m_bags;
    bool m_bagsFailed = false; // the last bag list could not be read
    QList<papercodes::Paper> m_papers;
    QStringList m_codes;
    std::optional<papercodes::SubjectPapers> m_listing; // the subject's listing shown, in automatic mode
    bool m_unsaved = false;
    bool m_filling = false;
};
