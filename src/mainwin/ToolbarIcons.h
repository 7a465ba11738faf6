#pragma once
// Pictures of the main window's toolbar buttons whose command no picture of
// the style shows: the lock of the exam (a padlock), the search by marks (a
// magnifying glass), mark entry (a pencil) and the totals (a sigma). Drawn
// in the palette's text colour, so they follow the style.
#include <QIcon>
#include <QPalette>

enum class ToolbarPicture { Padlock, Magnifier, Pencil, Sigma };

QIcon DrawToolbarIcon(ToolbarPicture picture, const QPalette& palette);
