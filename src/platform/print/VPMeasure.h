#pragma once
// Measurement texts of the print control: "2.5cm", "1in", "72pt", "25mm",
// "1440tw" or a bare number of twips ("1440"). Blanks around the number and
// the unit are allowed, the unit is case-blind, and a decimal comma reads as a
// point.
#include <QString>

namespace vp {

// Reads a measurement text; true and *twips set when the text is one.
bool parseMeasure(const QString& text, double* twips);

} // namespace vp
