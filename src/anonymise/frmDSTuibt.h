#pragma once
// The bag and subject selection list: a small modal list of check boxes in
// which the user ticks which bags, or which subjects, a bag printout covers
// when its dialog prints "some" of them. One list serves every bag printout;
// what it offers, its caption and its messages follow the report code in
// force (CurrentReportCode):
//
//   31, 34   bags of a group and subject: "Túi bài thi <code>"
//   32, 33   subjects of a group:         "Môn <name>"
//
// The calling dialog hands it the rows of its own list, in that list's
// order, each with whether it has something to print (only those are
// offered), and where the choice goes: its position string, tick string and
// tick count (PositionalChoice.h). Each opening is a new fill:
//
//   std::vector<frmDSTuibt::Row> rows = ...;   // one per row of the caller's list
//   frmDSTuibt* list = Forms::get<frmDSTuibt>();
//   list->fill(groupCode, subjectCode, rows, {&strVitri, &strMon, &nMon});
//   list->exec();                              // modal, no owner
//
// The fill writes the position string at once; Chọn writes the tick string
// and count (refusing an empty choice), Hủy (also Esc) empties the tick
// string, the close box leaves both as they were. Closing unloads the list.
// strManhom and strMamon say for which group (and, for a bag list, subject)
// the list was last filled and outlive it, so that a dialog can tell a
// choice made for another group. Laid out in frmDSTuibt.ui.
#include "ui_frmDSTuibt.h"

#include <QDialog>
#include <QString>

#include <vector>

class frmDSTuibt : public QDialog, public Ui::frmDSTuibt
{
    Q_OBJECT

public:
    // One row of the caller's list: its label as shown (a bag code or a
    // subject name) and whether it is offered.
    struct Row
    {
        QString label;
        bool offered = false;
    };
    // The caller's members the choice is written into.
    struct Target
    {
        QString* position = nullptr;
        QString* ticks = nullptr;
        int* count = nullptr;
    };

    explicit frmDSTuibt(QWidget* parent = nullptr);

    // The group for which the list was last filled, and the subject of the
    // last bag list (31, 34); a subject list leaves strMamon as it was.
    static inline QString strManhom;
    static inline QString strMamon;

    // Fills the list under the report code in force: true when at least one
    // row is offered. Without one it shows its message and the list does
    // nothing but close. Under a code it does not serve it stays empty.
    bool fill(const QString& groupCode, const QString& subjectCode, const std::vector<Row>& rows, Target target);
    // The last fill ran without a failure.
    bool isLoaded() const { return m_loaded; }

    void cmdChon_Click();
    void cmdHuy_Click();
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_loaded = false;
    Target m_target;
};

// strManhom and strMamon back to their start values (tests).
void ResetSelectionListState();
