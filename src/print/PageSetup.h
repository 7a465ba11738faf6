#pragma once
// The page set-up kept in the school settings (rows of sysVars in the school
// database) and its readers and writer: the readers fill PageSetup
// (print/ReportState.h) from the rows, each refusing a missing, Null,
// non-numeric or out-of-range value in favour of its default; the writer
// takes the page set-up dialog's values into PageSetup and the rows.
//
// This program never inserts these rows: it reads them when they exist and
// updates them when they exist. UnitMeasure and PrintHeader are read only;
// HeaderText and FooterText are written only.
#include "print/ReportState.h"

#include <QString>
#include <QStringList>
#include <array>

class VPDocument;

namespace pagesetup {

// A unit of measure of the six margins.
struct Unit
{
    quint8 code;             // 1 cm, 2 inch, 3 point, 4 mm
    double twipsPerUnit;     // 567, 1440, 20, 56.7
    float marginDefault;     // left, right, top and bottom
    float headerDefault;     // header and footer
    QString label;           // shown in the page set-up dialog
    QString suffix;          // measurement unit given to the print control
    int spinMaximum;         // the dialog's spin bars count tenths (whole points) up to this
};

// The unit of a code; any code outside 2 to 4 is the centimetre.
const Unit& unit(int code);

// Margins in points are whole numbers: a value rounded to the nearest whole
// number, a half going to the even neighbour (2.5 gives 2, 3.5 gives 4).
float roundForUnit(double value, int unitCode);

// The text of a number as margins and settings are written: a decimal point,
// no trailing zeros, the shortest text that reads back as the same
// single-precision value (2.5, 25, 1, 0.1).
QString numberText(float value);

// A setting's value as a number: the trimmed text must be a number (a Null
// or an empty text is not); nothing otherwise.
bool readNumber(const QVariant& value, double* number);

// The paper names by paper code 0 to 68: entry 0 and the reserved codes 48
// and 49 are empty.
QStringList PaperNames();

// What the page set-up dialog hands to SavePrintSettings.
struct Choice
{
    std::array<QString, 6> margins;   // left, right, top, bottom, header, footer, as typed
    bool printHeader = true;
    QString headerText;
    QString footerText;
    bool portrait = true;
    int paperCode = 0;                 // 0: no paper chosen (no printer); the record keeps its own
};

} // namespace pagesetup

// ---- Readers ------------------------------------------------------------
// Each reads its rows on SchoolConnection. A failure to run the query shows
// its message (title Tessarin) and gives the defaults; a missing or refused
// value silently gives the default.

// The unit code 1 to 4 (default 1).
quint8 GetDefaultUnitMeasure();
// Whether the page header and footer are printed (default true).
bool GetDefaultPrintHeader();
// The six margins of PageSetup, in PageSetup.UnitMeasure, each checked
// against the page height the control reports now (its paper and
// orientation).
void GetDefaultMargins(const VPDocument& control);
// PaperType (default 9), Orientation (default 1) and PrintName of PageSetup.
void GetDefaultPaperSetup();

// ---- Writer -------------------------------------------------------------
// Takes the dialog's values into PageSetup and updates the rows that exist
// (margins, orientation, paper, header and footer texts, and the printer
// name when PageSetup holds one). Each step stands alone: one that fails is
// skipped and the next runs; no message is shown.
void SavePrintSettings(const pagesetup::Choice& choice);
