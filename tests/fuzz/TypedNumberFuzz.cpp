// A coefficient or limit as typed or pasted into the grade-book transfer's
// number boxes (transfer/GradeBookTransfer): read strictly as a decimal or
// refused. Checks that an accepted text holds only digits, one point at most
// and blanks around it, that a reading within range lies in its range, and
// that typing the input key by key through the boxes' key filter always
// leaves a text that reads as a decimal (or nothing).
#include "transfer/GradeBookTransfer.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;
using namespace gradebook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<double> value = ParseDecimal(typed)) {
        if (!std::isfinite(*value) || *value < 0)
            __builtin_trap();
        for (QChar c : typed.trimmed())
            if (!(c.isDigit() && c.unicode() < 128) && c != u'.')
                __builtin_trap();
    }
    const NumberReading coefficient = ReadCoefficient(typed);
    if (coefficient.reading == Reading::Value && !(coefficient.value > 0 && coefficient.value <= MaxCoefficient))
        __builtin_trap();
    const NumberReading limit = ReadLimit(typed);
    if (limit.reading == Reading::Value && !(limit.value >= 0 && limit.value <= 10))
        __builtin_trap();
    if ((coefficient.reading == Reading::Blank) != typed.trimmed().isEmpty())
        __builtin_trap();

    // Typed key by key into a box of at most 4 characters.
    QString box;
    for (QChar key : typed) {
        switch (FilterTypedKey(box, key)) {
        case KeyAction::Accept:
            if (key == u'\b')
                box.chop(1);
            else if (box.size() < 4)
                box += key;
            break;
        case KeyAction::Drop: break;
        case KeyAction::Replace: box = QString(key); break;
        }
    }
    if (!box.isEmpty() && !ParseDecimal(box))
        __builtin_trap();
    return 0;
}
