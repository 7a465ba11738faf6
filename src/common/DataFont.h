#pragma once
// The school's data font: the font of data controls and grids, loaded with
// the school settings (DISPLAYFONT, DISPLAYFONTSIZE). Shared state of the run.
#include <QFont>
#include <QString>

struct FontSpec
{
    QString name;
    qreal size = 0;   // points; 0 while not loaded

    bool isSet() const { return !name.isEmpty() && size > 0; }
    // The font with the name and size applied to `base` (each only when set).
    QFont applyTo(QFont base) const;
};

extern FontSpec DataFont;

// Forgets the data font (when the main window closes).
void ReleaseDataFont();
