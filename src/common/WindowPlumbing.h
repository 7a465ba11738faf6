#pragma once
// Plumbing the child windows of the main window share: their load, how
// they show themselves in the main window's frame, the room choice stepped by their
// previous/next buttons, and the heading of the room list windows.
#include <QColor>
#include <QList>
#include <QString>

#include <functional>

#include <utility>

class QComboBox;
class QLabel;
class QWidget;

namespace grid {
class FlexGrid;
}

// A window's load: `load` run once the data font is applied to the window
// at 10 points; true when it returns true. A throw is noted (CaptureError)
// and `failure` shown; false then. The window's load flag takes the result.
bool LoadWindow(QWidget* window, const QString& failure, const std::function<bool()>& load);

// Called from a child window's showEvent: the first time the window shows in
// a frame of the main window, the frame loses its control box (the window
// closes through its own toolbar) and is maximised. A window shown on its
// own is left as it is.
void ShowMaximisedWithoutControlBox(QWidget* window);

// Sizes the window to its content and centres it on the primary screen.
void CentreOnScreen(QWidget* window);

// Moves the box's choice one entry back (step < 0) or on (step > 0); at
// either end it stays.
void StepChoice(QComboBox* box, int step);

// A room list: each entry shows the room as ShownRoom writes it and holds its
// number as the entry's data (Qt::UserRole), which ChosenRoom reads back;
// -1 while nothing is chosen.
void AddRoomEntry(QComboBox* box, qint64 room);
qint64 ChosenRoom(const QComboBox* box);

// The colours of a room list window's heading.
inline const QColor HeadingNavy{0, 0, 128};
inline const QColor HeadingBlue{0, 0, 192};
inline const QColor HeadingMagenta{255, 0, 255};
inline const QColor HeadingBrown{192, 64, 0};

// A room list window's heading: every label of the window navy; the school
// and "Năm học : " with the school year in blue; the title in blue at
// titleSize points; the chosen items (group, subject...) in magenta; the
// candidate count magenta and the caption brown. Texts are given as shown.
struct RoomListLabels
{
    QLabel* school = nullptr;
    QLabel* year = nullptr;
    QLabel* title = nullptr;
    QLabel* count = nullptr;
    QLabel* caption = nullptr;
};
struct RoomListTexts
{
    QString school;
    QString schoolYear;
    QString title;
    int titleSize = 10;
};
void DressRoomListHeading(QWidget* window, const RoomListLabels& labels, const RoomListTexts& texts,
                          const QList<std::pair<QLabel*, QString>>& chosen);

// A grid's header cell as the room list windows draw it: centred, bold
// "Kalvoro Sans Serif" at 10 points in navy.
void DressHeaderCell(grid::FlexGrid* grid, int col);
