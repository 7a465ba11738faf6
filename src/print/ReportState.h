#pragma once
// Shared state of the printed reports, read by the print window and written
// by the windows that start a report. The main window and the report dialogs
// live above this layer, so the values they set are declared here.
#include "print/ReportCode.h"

#include <QString>
#include <QtGlobal>

// The page set-up of the run: six margins in one unit, the unit, whether the
// page header and footer are printed, their texts, orientation, paper and
// printer. The readers and the writer are in print/PageSetup.h; the margins
// are always held in the unit UnitMeasure names (1 cm, 2 inch, 3 point,
// 4 mm; any other value counts as centimetres).
struct PageSetupRecord
{
    float LeftMargin = 0;
    float RightMargin = 0;
    float TopMargin = 0;
    float BottomMargin = 0;
    float HeaderMargin = 0;      // distance of the page header from the top edge
    float FooterMargin = 0;      // distance of the page footer from the bottom edge
    quint8 UnitMeasure = 0;
    bool PrintHeader = false;    // page header and footer texts are printed
    quint8 Orientation = 0;      // 1 portrait, 2 landscape
    quint8 PaperType = 0;        // paper code 1 to 68 (9 is A4)
    QString HeaderText;          // Unicode; kept for the run, written to the settings, never read back
    QString FooterText;
    QString PrintName;           // the chosen printer
};

inline PageSetupRecord PageSetup;

// The report or chooser mode in use: what the print window draws again after
// a change of page set-up or an export, and what closing it does. Set by the
// main window's report commands and by the report dialogs.
inline ReportCode CurrentReportCode = ReportCode::NoReport;

// Set when the print window loads; a report with a fixed page layout applies
// it through SetReportPageLayout while it is set, which clears it.
inline bool ReportLayoutPending = false;

// Set by the six statistics-report commands before their chooser opens; the
// print window shows its scope button while it is set and clears it.
inline bool ReportScopeEnabled = false;

// The four values above back to their state at program start (tests).
inline void ResetReportState()
{
    PageSetup = PageSetupRecord{};
    CurrentReportCode = ReportCode::NoReport;
    ReportLayoutPending = false;
    ReportScopeEnabled = false;
}
