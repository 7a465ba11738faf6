#pragma once
// The mark summary of one exam room of a group, chosen in frmChonNhomph:
// every candidate's marks with bonus, deduction and total, and six lines of
// exam-day statistics (MarkSummary). A child window of the main window,
// maximised, without window buttons (it closes through its toolbar: Exit).
// Choosing again through the chooser (Option) reloads it in place
// (Load_Data); each load shows only figures of the current choice.
// isLoaded tells whether the last load completed; the opener shows the
// window only then. Preview draws what the window shows into the print
// window (MarkSummaryPrint) under report code 22; the print window draws it
// again from the window as it is then, and not at all once it has closed.
// Laid out in frmBaocaoph.ui.
#include "summaries/MarkSummaryView.h"
#include "ui_frmBaocaoph.h"

#include <QWidget>

class frmBaocaoph : public QWidget, public Ui::frmBaocaoph
{
    Q_OBJECT

public:
    explicit frmBaocaoph(QWidget* parent = nullptr);

    bool isLoaded = false;
    // lblSoths(0) to (5).
    std::array<QLabel*, 6> lblSoths{};

    // Rebuilds the window for the choice in force in its chooser; false
    // when the load stopped (after its message) or there is no choice.
    bool Load_Data();
    // Draws the window's content into the print window.
    bool PrintDiemPhong();
    // Keys: "Preview", "Option", "Exit"; any other does nothing.
    void Toolbar1_ButtonClick(const QString& key);

protected:
    void showEvent(QShowEvent* event) override;

private:
    summaryview::SummaryControls controls() const;
};
