/*
 * Holds the run's shared data font and applies only its set parts to a given font.
 */
#include "common/DataFont.h"

FontSpec DataFont;

QFont FontSpec::applyTo(QFont base) const
{
    if (!name.isEmpty())
        base.setFamily(name);
    if (size > 0)
        base.setPointSizeF(size);
    return base;
}

void ReleaseDataFont()
{
    DataFont = FontSpec{};
}
