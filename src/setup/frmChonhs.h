#pragma once
// The pupil picker: a modal dialog in which the user walks through grade
// levels and classes, ticks single pupils in any number of classes and
// confirms; OK hands the ticked pupils to the registration window (frmReg)
// by appending them to its rsPublic. Which of them are registered is the
// registration window's business.
//
// Before it lists anything the picker completes the school database's master
// pupil list with the code and name of every school-year pupil it lacks, so
// that every attending pupil can be picked.
//
// The registration window loads it, shows it modally when blLoaded is true
// and unloads it otherwise.
#include "setup/Registration.h"
#include "ui_frmChonhs.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class frmChonhs : public QDialog, public Ui::frmChonhs
{
    Q_OBJECT

public:
    explicit frmChonhs(QWidget* parent = nullptr);
    ~frmChonhs() override;

    bool blLoaded = false;

    // Grid columns.
    enum Column { ColTick = 0, ColName = 1, ColBirth = 2, ColGender = 3, ColCode = 4, ColumnCount = 5 };

    // The user's choice in the lists (the entry now current); the entry shown
    // already does nothing.
    void cboDSKhoi_Click();
    void cboDSlop_Click();
    void cmdOk_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();
    // A double-click on the pupil grid at (row, col): the "Chọn" header ticks
    // every pupil of the class shown.
    void vsfDSHocsinh_DblClick(int row, int col);
    // The space bar anywhere in the dialog: the box of every selected row
    // toggles.
    void toggleSelectedTicks();

    // The name of the class shown (as stored), empty when none.
    const QString& currentClass() const { return m_currentClass; }
    bool gradeMode() const { return m_gradeMode; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool LoadData();
    void showGrade(int index);
    void showClass(int index);
    void SaveClassTicks(const QString& className);
    void FillStudentGrid(const QList<registration::PupilRow>& pupils);
    void RestoreClassTicks();

    QList<registration::GradeRow> m_grades;
    QList<registration::GradeClassRow> m_gradeClasses;
    QStringList m_allClasses;
    QStringList m_listedClasses; // stored names of the entries of cboDSlop
    QList<registration::PupilRow> m_pupils;
    bool m_gradeMode = false;
    bool m_loadFailed = false;
    bool m_loading = false;
    QString m_currentClass;
    int m_gradeShown = -1; // entries whose contents are shown
    int m_classShown = -1;
};
