#pragma once
// Small helpers shared by the windows: rounding marks, counting characters,
// reading a room number from a caption, testing for files, reading the
// system's date order, reading typed dates, giving a window's data controls
// the data font, dressing caption labels, and dressing and wiring a window's
// toolbar buttons. IsFormLoaded (platform/forms) and BrowseForFolder
// (platform/dialogs) are reached through this header too.
#include "common/ToolbarPictures.h"
#include "platform/db/DbError.h"
#include "platform/dialogs/Shell.h"
#include "platform/forms/Forms.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStyle>

#include <functional>
#include <initializer_list>
#include <optional>

class QAction;
class QColor;
class QLabel;
class QWidget;

// The largest integer not above value × 10^digits + 0.51, divided by
// 10^digits: what lies beyond the kept digits rounds up from 0.49 of the last
// kept unit. (7.25, 1) → 7.3, (6.49, 0) → 7, (6.48, 0) → 6, (8.335, 2) → 8.34.
// value × 10^digits is first snapped to the whole number it lies within a
// relative 1e-10 of, so that binary representation error (8.3349 × 100 is
// 833.48999…) does not move a mark across a rounding boundary.
double RoundToDecimals(double value, qint16 digits);

// How many characters of the text equal the one-character text ch (case
// sensitive); 0 when ch is not exactly one character.
int CountChar(const QString& text, const QString& ch);

// False for an empty path; otherwise true when a file exists at the path or,
// with folder true, a file or a folder. A path the system rejects (a NUL
// character, a name too long, a loop of links, no permission to look) shows
// "Tên tệp hay thư mục bị sai!<bo Đó&ng><ii>" and gives false.
bool FileExists(const QString& path, bool folder = false);

// Whether the system's short date format writes the month before the day:
// 13 November 2002 is written in the format, and the result is true when
// "11" first occurs before "13" first occurs, a missing "11" counting as
// occurring first (so a format that spells the month out gives true) and a
// text holding neither giving false.
bool IsMonthFirstDateFormat();
bool IsMonthFirstDateFormat(const QString& shortDateFormat, const QLocale& locale = QLocale::c());
// Where the system's short date format comes from (the system locale by
// default; nullptr restores it).
void SetShortDateFormatProvider(std::function<QString()> provider);

// A date as typed into a date cell, read day first: "d/m/y" is day d of month
// m; when the second number cannot be a month (above 12) and the first can,
// the two are swapped (05/13/2000 is 13 May 2000). A missing year is
// `currentYear`; one or two digits are a year of 2000–2029 (0–29) or
// 1930–1999 (30–99); three or four digits are the year itself (100–9999).
// The parts are parted by "/", "-" or "." (05-03-2008 and 5.3.08 read as
// 05/03/2008), the same mark throughout (5/3-2008 is no date). Only digits,
// that mark and blanks around the numbers are read. Returns the date as
// dd/MM/yyyy, an empty text for an empty (or blank) input, and nothing for a
// text that is not a real date (31/02/2000, 0/5/2000, 5/6/7/8, 5/x/2000).
std::optional<QString> NormaliseTypedDate(const QString& text, int currentYear);

// Gives every text box (QLineEdit, QTextEdit, QPlainTextEdit), list box
// (QListView, QListWidget), combo box and spin or date box (QAbstractSpinBox)
// of the window the font name and size, and every grid (QTableView and
// subclasses) the name and size of DataFont. Other controls, the insides of
// these controls, and separate windows owned by the window are left alone.
// A name that is empty or a size not above 0 is not applied.
void ApplyDataFont(QWidget* window, const QString& fontName, qreal size);

// The hourglass cursor over the whole program while the object lives.
struct HourglassCursor
{
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// A toolbar button of a window: its action and its picture, the style's or
// one drawn (ToolbarPictures).
struct ToolbarButton
{
    ToolbarButton(QAction* a, QStyle::StandardPixmap picture)
        : action(a),
          icon(picture)
    {
    }
    ToolbarButton(QAction* a, ToolbarPicture picture)
        : action(a),
          drawn(picture)
    {
    }

    QAction* action;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    std::optional<ToolbarPicture> drawn{};
};
// Gives each button its picture (a style's picture through ToolbarIcon) and,
// when it is triggered, calls onClick with the button's key, the action's
// text as laid out.
void SetUpToolbarButtons(QWidget* window, std::initializer_list<ToolbarButton> buttons,
                         const std::function<void(const QString&)>& onClick);

// A caption label of a list window: bold "Kalvoro Sans Serif" at `size`
// points, written in `color`.
void DressLabel(QLabel* label, const QColor& color, int size = 10);
