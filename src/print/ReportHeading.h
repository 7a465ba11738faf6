#pragma once
// The standard heading of a report: a borderless table of two rows and two
// columns, each column half the printable width, all cells centred:
//
//   SỞ GD&ĐT <province>     | <exam name>
//   <school>                | NĂM HỌC: <school year>
//
// The labels are printed in capitals; the province, school and exam names
// and the school year as they are stored, decoded from the data character
// set. The heading font follows the data character set (HeadingFontName);
// the left column is filled at 12 points, the right one at 10, and the
// control is left at 10 points with no table border.
#include <QString>

class VPDocument;

// ".VNTimeH" for TCVN3 (1), the data font for VNI and Unicode (2, 3),
// "SVNtimes new roman H" for VISCII (4); an empty name for any other code
// (the control's font stays).
QString HeadingFontName(int charset);

// Draws the heading at the current position of the document the caller has
// started.
void DrawStandardHeading(VPDocument& control);
