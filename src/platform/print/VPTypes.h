#pragma once
// The numeric codes of the print control. Reports pass these numbers as they
// are (TextAlign 7, TableBorder 7, TableCell setting 12, ...); the names are
// for our own code. docs/print-control.md gives the meaning of every code.

namespace vp {

// Lengths are twips: 1/1440 inch.
inline constexpr double TwipsPerInch = 1440.0;
inline constexpr double TwipsPerCm = 1440.0 / 2.54;
inline constexpr double TwipsPerMm = 144.0 / 2.54;
inline constexpr double TwipsPerPoint = 20.0;

// Text alignment (TextAlign) and cell alignment (TableCell 19 and 31):
// horizontal position and vertical position in one code.
enum Align : int {
    AlignLeftTop = 0,
    AlignCenterTop = 1,
    AlignRightTop = 2,
    AlignLeftBottom = 3,
    AlignCenterBottom = 4,
    AlignRightBottom = 5,
    AlignLeftMiddle = 6,
    AlignCenterMiddle = 7,
    AlignRightMiddle = 8,
};

// Table border (TableBorder): bits that may be combined.
enum Border : int {
    BorderNone = 0,
    BorderBox = 1,      // the outer box
    BorderColumns = 2,  // lines between columns
    BorderRows = 4,     // lines between rows
    BorderAll = 7,
};

// Edges of one cell (TableCell 33); -1 lets the table border decide.
enum CellEdge : int {
    EdgesFromTable = -1,
    EdgeNone = 0,
    EdgeLeft = 1,
    EdgeTop = 2,
    EdgeRight = 4,
    EdgeBottom = 8,
    EdgeAll = 15,
};

// Settings of TableCell(setting, row1, col1, row2, col2).
enum TableSetting : int {
    TableRows = 1,
    TableCols = 2,
    RowHeight = 7,
    RowIsHeader = 12,
    ColWidth = 13,
    ColSpan = 17,
    CellText = 18,
    CellAlign = 19,
    CellFontName = 23,
    CellFontSize = 24,
    CellFontBold = 25,
    CellFontItalic = 26,
    CellFontUnderline = 27,
    CellTextColor = 28,
    CellBackColor = 29,
    ColAlign = 31,
    CellEdges = 33,
    RowSpan = 41,
};

// Where a table stands between the margins (TableAlign).
enum TableAlign : int {
    TableFollowsText = -1,
    TableAtLeft = 0,
    TableCentred = 1,
    TableAtRight = 2,
};

enum Orientation : int { Portrait = 0, Landscape = 1 };

// ExportFormat: what EndDoc writes into ExportFile.
enum ExportFormat : int { ExportNone = 0, ExportRtf = 4, ExportPdf = 6 };

// Preview zoom modes.
enum ZoomMode : int { ZoomPercent = 0, ZoomPageWidth = 1, ZoomWholePage = 2 };

} // namespace vp
