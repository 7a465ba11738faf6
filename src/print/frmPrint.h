#pragma once
// frmPrint: the one print-preview window. Every report is drawn into its
// print control VP by the window that owns the report; the print window
// zooms, pages, prints, opens the page set-up dialog on one of its tabs,
// exports the report to RTF and, after a change of page set-up or for the
// export, draws the report again through the routine registered under
// CurrentReportCode (print/ReportRegistry.h).
//
// A report routine draws into it through the print run (print/PrintRun.h),
// which loads the window (and shows it) when it is not loaded, applies the
// page set-up, starts, draws and ends the document, shows page 1 and writes
// the page read-out, and discards the document when drawing fails:
//
//   printrun::PrintRun print{printrun::Readout::Tight, printrun::ErrorNumberFailure(this, u"PrintMain"_s)};
//   print.prepare = [](frmPrint& p) {          // only a fixed layout
//       SetReportPageLayout(ReportLayoutPending, *p.VP, 1, 1.5f, 1.5f);
//   };
//   printrun::Print(print, [&](frmPrint& p) {
//       p.PrintHeaderText();                   // or a heading of its own
//       ... content; anything thrown here discards the document ...
//   });
//
// The window closes through its Exit button or when the main window closes
// its child windows; what else closing does depends on the report code
// (reports::closingActionFor).
//
// The window is laid out in frmPrint.ui.
#include "ui_frmPrint.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class VPDocument;

class frmPrint : public QWidget, public Ui::frmPrint
{
    Q_OBJECT
public:
    frmPrint();
    ~frmPrint() override;

    // ---- Controls (frmPrint.ui) -----------------------------------------
    // VP: the print control reports draw into; txtPage: the page read-out,
    // written by the reports after drawing; cbZoom: 25% to 200%, item data
    // the percent; cmdTop, cmdPrev, cmdNext, cmdBottom: the page buttons;
    // Toolbar1: the buttons by key, PHAMVI (scope), its separator
    // "sepPHAMVI", Print, Margin, Hd, Sizes, Export, Exit; each action's
    // objectName is its key.
    QAction* button(const QString& key) const;

    // ---- Public routines -----------------------------------------------
    // Applies the page set-up to the control before a report starts its
    // document; after an export request sends that document to the RTF file
    // too. For report codes outside 25 to 30 it hides the scope button,
    // clears ReportScopeEnabled and gives the window its caption back.
    void Before_Print(VPDocument& control);
    // The standard heading at the current position (print/ReportHeading.h).
    void PrintHeaderText();
    // Draws the current report again through the routine registered under
    // CurrentReportCode; a code without one, or whose owner is not loaded,
    // leaves the preview empty.
    void Set_Info();
    // Asks for an RTF file and writes the report into it.
    void Export2Word();
    // Prints the document after the printer dialog.
    void Print_Doc();
    // Runs the toolbar button with that key.
    void ToolbarButtonClick(const QString& key);

    // ---- State ---------------------------------------------------------
    bool bIsExport = false;              // an RTF export is pending for the next Before_Print
    QString ExportFileName;
    QString SavedCaption;                // the caption as the window loaded
    bool ZoomReady = false;              // zoom choices reach the control only while true
    // The failure message of the printout drawn last, as its print run
    // handed it over (printrun::Print; empty when the run's could not be
    // kept). Print_Doc shows it when the printout's file cannot be written,
    // with the reason beneath, as the printout shows its other failures.
    std::function<void()> PrintoutFailed;

    // Writes "Tr: <page shown>/<pages>" into txtPage (printrun::PageReadoutText).
    void ShowPageReadout();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void wireUi();
    void loadWindow();
    void cbZoom_Click();
    void VP_ZoomStep();
    void showPage(int page);
    void openPageSetup(int tab);

    QAction* m_scope = nullptr;
    QAction* m_scopeSeparator = nullptr;
};
