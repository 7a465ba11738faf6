#pragma once
// Paper sizes by their Windows paper codes 1 to 68 (the DEVMODE paper-size
// codes), with the names and sizes those codes are published with. Codes 48
// and 49 are reserved: they have no name and no size.
#include <QSizeF>
#include <QString>

namespace vp {

inline constexpr int FirstPaperCode = 1;
inline constexpr int LastPaperCode = 68;
inline constexpr int DefaultPaperCode = 9;   // A4

// True for a code that names a paper (1 to 68 but 48 and 49).
bool isPaperCode(int code);
// The published name ("A4 210 x 297 mm"); empty for 0, 48, 49 and unknown codes.
QString paperName(int code);
// Width and height in twips, in the orientation the name gives them;
// an empty size for a code that names no paper.
QSizeF paperSize(int code);

} // namespace vp
