#pragma once
// The exam-opening dialog: makes an archived exam the working exam of the
// open school year, either an exam of the school year's list (its archive in
// the year's exam folder) or any other archive file chosen on disk. The work
// itself is OpenArchivedExam (ExamPeriods.h); when the logged-in operator
// is not one of the exam's, the login asked for again is shown while the
// dialog is out of sight.
//
// The main window opens it modally while no exam is loaded, shows it only
// when isLoaded is true, and refreshes its menus once it has gone.
//
// The controls are laid out in frmChonKythi.ui.
#include "mainwin/ExamList.h"
#include "ui_frmChonKythi.h"

#include <QDialog>
#include <QList>

class frmChonKythi : public QDialog, public Ui::frmChonKythi
{
    Q_OBJECT

public:
    explicit frmChonKythi(QWidget* parent = nullptr);

    bool isLoaded = false;

    void cboChonKythi_Click(int index);
    void chkExmFile_Click();
    void cmdSelectFile_Click();
    void cmdChon_Click();

    // The archive that accepting opens now: the chosen file, or the archive
    // of the exam chosen in the list (empty when there is none).
    QString ChosenArchive() const;

    void done(int result) override;

private:
    void load();
    void showDateAndNotes(const QVariant& date, const QVariant& notes);

    QList<ListedExam> m_exams;   // the school year's exams, in list order
};
