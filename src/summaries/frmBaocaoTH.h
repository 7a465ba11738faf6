#pragma once
// The overall mark summary of the exam group chosen in the group chooser
// (frmChonNhom): the group's rooms as rows, its subjects as columns, each
// cell the mean mark of the room's candidates who sat the subject, with the
// room, subject and group totals (OverallSummary). A child window of the
// main window, maximised and without a control box; it reads and writes
// nothing else.
//
// The chooser stays loaded, hidden, while the window is open: every
// Load_Data reads its current choice, and its OK under report code 24 or 23
// reloads the open window in place. The window keeps working with the group
// it read last when the chooser has been closed.
//
// The print window copies the shown labels and grid (lblBaocao, lblNhom,
// lblPhongthi, lblSohs, VSFBangdiem) through its summary printout.
#include "ui_frmBaocaoTH.h"

#include <QString>
#include <QWidget>

class frmBaocaoTH : public QWidget, public Ui::frmBaocaoTH
{
    Q_OBJECT

public:
    explicit frmBaocaoTH(QWidget* parent = nullptr);
    ~frmBaocaoTH() override;

    // What the last Load_Data did.
    enum class LoadOutcome {
        Shown,         // the summary of the chosen group is shown
        NothingToShow, // its message said why; the grid is empty
        Failed,        // no group to read, or the read failed (reported)
    };

    // True when the window loaded and read the chosen group, also when the
    // group had nothing to show; false when that read failed, so that the
    // opener does not show a window that could not read its data.
    bool isLoaded = false;

    // Rebuilds the group's label, the room count and the grid for the group
    // chosen now. Every figure of the previous choice is cleared first, so a
    // load that stops shows nothing of the group before.
    LoadOutcome Load_Data();

    // Keys "Preview", "Option", "Exit"; any other key does nothing.
    void Toolbar1_ButtonClick(const QString& key);

    // Hands the shown summary to the print window; false when nothing was
    // drawn.
    bool PrintSummary();

    // The group the window works with (read last from the chooser).
    QString groupCode() const { return m_groupCode; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void writeHeadings();
    void clearFigures();
    bool readChoice();

    QString m_groupCode;
    QString m_groupName;
};
