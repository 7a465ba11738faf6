#pragma once
// The group-and-subject chooser: the operator picks an exam group and one of
// its subjects, for the exam-day records (frmTTChitietThi, purpose 1) or for
// mark entry (purpose 3, the window "frmNhapDSBD", reached by name through
// MainWindowCommands). The main window's command loads it, sets
// NhomMonthiPurpose after the load and shows it modally when isLoaded is
// true. After a confirmation the chooser stays loaded, hidden: the working
// window shows it again for another choice, and confirming again reloads the
// open working window in place. Laid out in frmNhomMonthi.ui.
//
// The choice is handed over (p_MaNhom, p_MaMon, p_TenNhom, p_TenMon, kept
// across unloading) only once the working window has loaded it: a reload
// that fails keeps the previous choice, in the window and here. The records
// window's failure is said by the chooser, left on screen; mark entry reads
// pendingChoice(), shows its own messages and calls AcceptChoice() when it
// loaded. "Chọn" refuses a group whose subjects are not listed. The lists
// and queries are in ExamDayRecords.
#include "examday/ExamDayRecords.h"
#include "ui_frmNhomMonthi.h"

#include <QDialog>
#include <QList>
#include <QString>

// What the chooser opens: 1 the exam-day records, 3 mark entry. Set by the
// chooser's opener from the main window's command, after the load.
inline int NhomMonthiPurpose = 0;

class frmNhomMonthi : public QDialog, public Ui::frmNhomMonthi
{
    Q_OBJECT

public:
    explicit frmNhomMonthi(QWidget* parent = nullptr);
    ~frmNhomMonthi() override;

    bool isLoaded = false; // set last: a group with subjects is shown

    // The choice handed over at the last successful confirmation (stored
    // texts); they outlive the window.
    static inline QString p_MaNhom;
    static inline QString p_MaMon;
    static inline QString p_TenNhom;
    static inline QString p_TenMon;

    // Fills the group list and selects its first group; false after its
    // message.
    bool KTComboNhomthi();
    // Fills the subject list of the selected group; false after its message
    // (while loading, the first following group with subjects is taken
    // instead; after loading, the list goes back to the remembered group).
    bool KTComboMonThi();

    // The group and subject the lists show; false when nothing is selected or
    // the subject list does not belong to the selected group.
    bool selectedChoice(examday::Choice& choice) const;
    // The choice being confirmed: read by the records window while it loads
    // or reloads for it.
    const examday::Choice& pendingChoice() const { return m_pending; }
    // The choice handed over last.
    static examday::Choice handedOver();
    // Hands the pending choice over: called by mark entry once it loaded or
    // reloaded for it.
    void AcceptChoice() { handOver(); }

    // The name of the mark-entry window.
    static QString MarkEntryWindowName();

    // The status detail sheets of the selected group and subject, blank or
    // with the stored records.
    void PrintDetail(bool IncludeData);

    void cboNhomThi_Click();
    void cmdChon_Click();
    void cmdHuy_Click();
    void done(int result) override;

private:
    void load();
    bool fillSubjects(int groupIndex, const QList<examday::Subject>& subjects);
    void handOver();
    static QWidget* loadedMarkEntry();

    QList<examday::Group> m_groups;     // entry i is group i
    QList<examday::Subject> m_subjects; // of the group m_subjectsOf
    int m_subjectsOf = -1;
    int LastGroupIndex = 0; // the group of the last confirmation (at first, the one shown at load)
    examday::Choice m_pending;
    bool m_filling = false;
};

// The chooser's hand-off and purpose at their start values (tests).
void ResetNhomMonthiState();
