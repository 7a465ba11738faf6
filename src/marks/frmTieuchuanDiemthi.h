#pragma once
// The mark criteria dialog of the search by marks: a condition on the total
// and conditions on the marks of single subjects, turned into the search
// window's sSQL_TieuchuanDiem and sFILTER_TieuchuanDiem when accepted
// (MarkCriteria::CriteriaFromEntries). Shown modally by the search window's
// criteria button; it stays loaded, hidden, between uses (the user's entries
// survive a cancel) and is unloaded with the search window. It writes
// nothing to the database.
//
// The subject grid: column 0 holds the master box ("Điểm Môn thi :", in the
// first row) that switches the subject conditions on; column 1 a box and the
// subject's name; column 2 the operator; column 3 the value, a number for a
// numerically marked subject and a grade's display text for a
// letter-marked one (typed by the grade's key).
#include "marks/MarkCriteria.h"
#include "ui_frmTieuchuanDiemthi.h"

#include <QDialog>
#include <QList>
#include <QString>

class frmTieuchuanDiemthi : public QDialog, public Ui::frmTieuchuanDiemthi
{
    Q_OBJECT

public:
    explicit frmTieuchuanDiemthi(QWidget* parent = nullptr);
    ~frmTieuchuanDiemthi() override;

    bool isLoaded = false;
    // The group the subject grid was built for; empty for all groups.
    QString sLastManhom;
    // Builds the subject grid for the search window's group (all groups when
    // its group box is unchecked); false, with its message, on an error.
    bool SetupGridDiemMonthi();

    // The entries as they stand.
    markcriteria::CriteriaEntries entries() const;

    void cmdChapnhan_Click();
    void cmdHuylenh_Click();

    // The grid's columns.
    enum Column { ColMaster = 0, ColSubject = 1, ColOperator = 2, ColValue = 3 };

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void beforeEdit(int row, int col, bool& cancel);
    void afterEdit(int row, int col);
    void keyPressEdit(int row, int col, int& key);
    void keyPress(int& key);
    int kindOfRow(int row) const;

    QList<markcriteria::CriteriaSubject> m_subjects; // row i shows subject i
};
