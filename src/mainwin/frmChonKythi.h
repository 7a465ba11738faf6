#pragma once
// The exam-opening dialog: makes an archived exam the working exam of the
// open school year, either an exam of the school year's list (its archive in
// the year's exam folder) or any other archive file chosen on disk. The work
// itself is OpenArchivedExam (ExamPeriods.h).
//
// The main window opens it modally while no exam is loaded, shows it only
// when isLoaded is true, and refreshes its menus once it has gone.
#include "mainwin/ExamList.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class frmChonKythi : public QDialog
{
    Q_OBJECT

public:
    explicit frmChonKythi(QWidget* parent = nullptr);

    bool isLoaded = false;

    QCheckBox* chkExmFile = nullptr;
    QLabel* lblFileName = nullptr;
    QComboBox* cboChonKythi = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton* cmdSelectFile = nullptr;
    QGroupBox* fraTTKythi = nullptr;
    QLabel* lblNgayBDThi = nullptr;
    QLineEdit* mskNgayBDThi = nullptr;
    QLabel* lblNotes = nullptr;
    QPlainTextEdit* txtNotes = nullptr;
    QPushButton* cmdChon = nullptr;
    QPushButton* cmdDong = nullptr;

    void cboChonKythi_Click(int index);
    void chkExmFile_Click();
    void cmdSelectFile_Click();
    void cmdChon_Click();

    // The archive that accepting opens now: the chosen file, or the archive
    // of the exam chosen in the list (empty when there is none).
    QString ChosenArchive() const;

    void done(int result) override;

private:
    void buildWindow();
    void load();
    void showDateAndNotes(const QVariant& date, const QVariant& notes);

    QList<ListedExam> m_exams;   // the school year's exams, in list order
};
