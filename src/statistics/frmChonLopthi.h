#pragma once
// The class chooser of the class reports: exam results of a class (report
// code 26, kind 1), mark list of a class (27, kind 2) and attendance of a
// class (51, whatever the kind). Its load lists every class whose pupils are
// candidates of the exam; OK checks the choice (a class of the two mark
// reports must have sat a subject marked with numbers; the attendance report
// needs an exam of the year's pupils), keeps it, hides the dialog and asks for
// the report of the code to be drawn (statistics::DrawChosenReport). The
// dialog stays loaded, hidden, while the print window shows the report, which
// is drawn again from choice(); the scope button shows it again with that
// choice selected. Close hides it while the print window is loaded and unloads
// it otherwise; the close box unloads it. Unloading it sets the report code to
// 0, so that the print window no longer draws the report again. Laid out in
// frmChonLopthi.ui.
#include "statistics/ReportChoices.h"
#include "ui_frmChonLopthi.h"

#include <QDialog>

class frmChonLopthi : public QDialog, public Ui::frmChonLopthi
{
    Q_OBJECT

public:
    explicit frmChonLopthi(QWidget* parent = nullptr);

    // True only when the class list was filled.
    bool isLoaded = false;
    // The report kind: 1 exam results of a class, 2 mark list of a class. Set
    // by the commands and the scope button before the dialog is loaded or
    // shown; the attendance command leaves it as it was.
    static inline int p_ReportInfor = 0;

    // The last confirmed choice; unset until OK has kept one.
    const statistics::ClassChoice& choice() const { return m_choice; }
    // The classes offered, as stored, in the order of cboLopthi.
    const QStringList& classes() const { return m_classes; }

    void cmdChon_Click();
    void cmdDong_Click();
    void ShowAgain();

    void reject() override; // Esc: as Close

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool load();

    QStringList m_classes;
    statistics::ClassChoice m_choice;
};
