#pragma once
// The exam list: every exam recorded in the open school year (exmList), the
// settings of any one of them shown read-only straight from its archive
// file, and deletion of exams with their archives.
//
// The main window opens it modally while no exam is loaded; it shows it only
// when isLoaded is true (a school year without exams is refused with a
// message).
//
// The controls are laid out in frmDSKythi.ui; the delete button "&Xóa kỳ
// thi" is cmdChapnhan.
#include "common/RecordsetHelpers.h"
#include "mainwin/ExamList.h"
#include "platform/db/Connection.h"
#include "ui_frmDSKythi.h"

#include <QDialog>
#include <QList>

class frmDSKythi : public QDialog, public Ui::frmDSKythi
{
    Q_OBJECT

public:
    explicit frmDSKythi(QWidget* parent = nullptr);
    ~frmDSKythi() override;

    bool isLoaded = false;
    // The exmInfo row of the exam being viewed, read from its archive; open
    // only while the information dialog shows it.
    RecordsetPtr rsInfo;

    // Fills the grid from exmList; true when the list holds at least one exam.
    bool KTvsfGrid();
    // Opens the exam's archive and reads its exmInfo row into rsInfo; true
    // when rsInfo is open. The code is the code as stored.
    bool SelectedExamInfo(const QString& examCode);

    // The delete button and the Delete key: deletes the selected exams with
    // their archives, top down, after one question; stops at the first exam
    // whose archive cannot be deleted.
    void DeleteSelectedExams();
    // The information button: the one selected exam's settings.
    void cmdTTKythi_Click();
    // A double click: the exam of the row, whatever is selected.
    void ShowExamOfRow(int row);

    // The stored code of an exam row of the grid.
    QString ExamCodeOfRow(int row) const;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void load();
    void showExamInfo(int row);
    void releaseArchive();

    db::Connection ExamFileConnection;
    bool isListEmpty = false;
};
