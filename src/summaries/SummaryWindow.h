#pragma once
// What the room summary (frmBaocaoph) and the group summary (frmBaocaonhom)
// are as windows, each laid out in its own .ui file: the mark summary of the
// choice in force in the window's chooser, shown by MarkSummaryView. A child
// window of the main window, maximised, without window buttons (it closes
// through its toolbar: Exit). Choosing again through the chooser (Option)
// reloads it in place (Load_Data); each load shows only figures of the
// current choice. isLoaded tells whether the last load completed; the opener
// shows the window only then. Preview draws what the window shows into the
// print window (MarkSummaryPrint) under the window's report code; the print
// window draws it again from the window as it is then, and not at all once
// it has closed.
#include "print/ReportCode.h"
#include "summaries/MarkSummaryView.h"

#include <QWidget>

#include <optional>

class QAction;

class SummaryWindow : public QWidget
{
    Q_OBJECT

public:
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
    // What sets the two windows apart, besides their chooser.
    struct Kind
    {
        QString title;
        int titleSize = 10;
        marksummary::Scope scope = marksummary::Scope::Group;
        summaryprint::SummaryKind printKind = summaryprint::SummaryKind::Group;
        ReportCode reportCode = ReportCode::NoReport;
    };
    // A choice in the chooser: the group, and the room (-1 for the whole group).
    struct Choice
    {
        QString groupCode;
        QString groupName;
        qint64 room = -1;
    };

    SummaryWindow(QWidget* parent, Kind kind);

    // The window's controls by role, from its .ui class.
    template<class Ui>
    static summaryview::SummaryControls controlsOf(Ui& ui)
    {
        return {
            ui.lblTenTruong, ui.lblNamHoc,
            ui.lblKythi,     ui.lblBaocao,
            ui.lblPhongthi,  ui.lblNhom,
            ui.lblSohs,      {ui.lblSoths_0, ui.lblSoths_1, ui.lblSoths_2, ui.lblSoths_3, ui.lblSoths_4, ui.lblSoths_5},
            ui.VSFBangdiem};
    }

    // The rest of the window's construction, once its .ui is set up: the
    // toolbar, the dressing and the first load.
    void setUp(const summaryview::SummaryControls& controls, QAction* preview, QAction* option, QAction* exit);

    // The choice in force in the window's chooser; none without one.
    virtual std::optional<Choice> currentChoice() const = 0;
    // Shows the window's chooser again.
    virtual void openChooser() = 0;

    void showEvent(QShowEvent* event) override;

private:
    Kind kind_;
    summaryview::SummaryControls controls_;
};
