#pragma once
// Values shared by the flex grid, its model and the windows that use it.
// The numbers are part of the interface: windows store and compare them
// (a tick box "state 1", alignment "code 4", sort "order 7").
#include <QColor>
#include <QString>
#include <QVariant>

namespace grid {

// Lengths the windows give are in twips; the screen has 15 twips per pixel.
inline constexpr int TwipsPerPixel = 15;
inline int twipsToPixels(int twips) { return twips <= 0 ? 0 : (twips + TwipsPerPixel / 2) / TwipsPerPixel; }
inline int pixelsToTwips(int pixels) { return pixels * TwipsPerPixel; }

// Colours are often written as &HBBGGRR numbers (blue, green, red bytes).
inline QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Tick box of a cell.
enum CheckState : int { NoCheckbox = 0, Checked = 1, Unchecked = 2 };

// Cell and column alignment; General puts numbers right and other text left.
enum Alignment : int {
    AlignLeftTop = 0, AlignLeftCenter = 1, AlignLeftBottom = 2,
    AlignCenterTop = 3, AlignCenterCenter = 4, AlignCenterBottom = 5,
    AlignRightTop = 6, AlignRightCenter = 7, AlignRightBottom = 8,
    AlignGeneral = 9
};

// Row sort orders. Generic puts blank cells first, then numbers by value,
// then other texts without regard to case. Numeric reads the leading number
// of a text (an empty or non-numeric text counts 0). String orders compare
// the texts as they are, NoCase ones without regard to case.
enum SortOrder : int {
    SortNone = 0,
    SortGenericAscending = 1, SortGenericDescending = 2,
    SortNumericAscending = 3, SortNumericDescending = 4,
    SortStringNoCaseAscending = 5, SortStringNoCaseDescending = 6,
    SortStringAscending = 7, SortStringDescending = 8
};

struct SortKey
{
    int col = 0;
    SortOrder order = SortGenericAscending;
};

// Who may start a cell edit: nobody (code still can, through EditCell), the
// keyboard (typing, F2, space on a tick box), or keyboard and mouse (also a
// double click, and a click on a tick box).
enum EditableMode : int { EditNone = 0, EditKbd = 1, EditKbdMouse = 2 };

// What Tab and Shift+Tab do in the grid: move the focus to the window's next
// or previous control, or move the cursor to the next or previous cell that
// may be edited (an open edit ends first).
enum TabBehaviorMode : int { TabControls = 0, TabCells = 1 };

// Free: a range of cells; ByRow: one range of whole rows; ListBox: whole rows,
// several at a time (click, Ctrl+click, Shift+click).
enum SelectionMode : int { SelectFree = 0, SelectByRow = 1, SelectListBox = 3 };

// Merging of equal neighbouring cells in the rows and columns marked with
// MergeRow / MergeCol: nowhere, everywhere, or only among fixed cells.
enum MergeMode : int { MergeNever = 0, MergeFree = 1, MergeFixedOnly = 2 };

enum HighlightMode : int { HighlightNever = 0, HighlightAlways = 1, HighlightWithFocus = 2 };

enum ClearWhere : int { ClearEverywhere = 0, ClearScrollable = 1, ClearFixed = 2, ClearSelection = 3 };
enum ClearWhat : int { ClearEverything = 0, ClearText = 1, ClearFormatting = 2 };

// Properties reachable through FlexGrid::Cell / setCell over a range.
enum CellProperty : int {
    PropText, PropTextDisplay, PropAlignment, PropBackColor, PropForeColor,
    PropFontName, PropFontSize, PropFontBold, PropFontItalic, PropFontUnderline,
    PropChecked
};

struct CellRange
{
    int row1 = -1, col1 = -1, row2 = -1, col2 = -1;
    bool isValid() const { return row1 >= 0 && col1 >= 0; }
    int rowCount() const { return row2 - row1 + 1; }
    int colCount() const { return col2 - col1 + 1; }
    bool contains(int r, int c) const { return r >= row1 && r <= row2 && c >= col1 && c <= col2; }
    bool operator==(const CellRange&) const = default;
};

} // namespace grid
