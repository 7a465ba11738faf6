#pragma once
// Pictures of toolbar buttons whose command no picture of the style shows:
// the lock of the exam (a padlock), the search by marks (a magnifying glass),
// mark entry (a pencil), the totals (a sigma), help (a question mark in a
// ring) and printing (a printer). Drawn in the palette's text colour, so they
// follow the style.
#include <QIcon>
#include <QPalette>
#include <QStyle>

class QWidget;

enum class ToolbarPicture { Padlock, Magnifier, Pencil, Sigma, Help, Printer };

QIcon DrawToolbarIcon(ToolbarPicture picture, const QPalette& palette);

// The picture of a toolbar button given by the style's standard picture:
// the style's own, except help, whose picture in some icon themes shows no
// question (a red full-screen sign), drawn here instead.
QIcon ToolbarIcon(QStyle::StandardPixmap picture, const QWidget* widget);
