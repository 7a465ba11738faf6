#pragma once
// The grade-book transfer dialog: the operator chooses an exam group, ticks
// subjects of it and says where their marks go in the school's grade book
// (mark kind, column, semester, status), optionally restricting them by a
// comparison with a limit; "Thực hiện" runs the transfer (GradeBookTransfer)
// and the dialog stays open for another. Its load reads the groups, their
// subjects and the mark kinds once and refuses (blLoad false, with its
// message) without school-year data, marks, groups, subjects of the groups
// or mark kinds.
//
// Before anything is written the run asks for confirmation, refuses a kind
// without columns and marks that would go above the kind's highest mark
// (unless the cap option is on), and asks before it replaces marks already
// in the grade book; every refusal and a "no" leave the grade book as it was.
// The run is written in one transaction with the dialog's bar following it.
// Laid out in frmExportSoDiem.ui.
#include "transfer/GradeBookTransfer.h"
#include "ui_frmExportSoDiem.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLineEdit;

class frmExportSoDiem : public QDialog, public Ui::frmExportSoDiem
{
    Q_OBJECT

public:
    explicit frmExportSoDiem(QWidget* parent = nullptr);

    bool blLoad = false;        // set last, when LoadData succeeded
    float MaxValueKieuDiem = 0; // the highest mark of the kind of the last run

    bool LoadData();

    void cboDSNhom_Click();
    void cboKieuDiem_Click();
    void cboFilter_Click();
    void cmdHelp_Click();
    void cmdCancel_Click();
    void cmdOK_Click();

    // Whether a check box counts as ticked (its greyed state does).
    static bool Ticked(const QCheckBox* box);

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    // The request of the dialog's choices; false (with its message) when an
    // input is refused.
    bool ReadRequest(gradebook::TransferRequest& request);
    // Leaving a number box: a text that is not a decimal number is refused
    // and the focus goes back to the box.
    void ValidateNumberBox(QLineEdit* box);
    void EndRun();

    QList<QString> m_groupCodes; // group list entry i
    QList<gradebook::GroupSubject> m_subjects;
    QList<QString> m_listedSubjects;    // subject list entry i
    QList<gradebook::MarkKind> m_kinds; // mark-kind list entry i
    bool m_running = false;
};
