// A birth date as typed into a list's date cell: read day first into
// dd/MM/yyyy or refused. Checks that what comes out is a real date in that
// form, that reading it again gives it back, and that blank input is empty.
#include "common/SmallHelpers.h"

#include <QDate>
#include <QString>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString typed = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const int currentYear : {2026, 100, 9999}) {
        const std::optional<QString> held = NormaliseTypedDate(typed, currentYear);
        if (!held)
            continue;
        if (held->isEmpty()) {
            if (!typed.trimmed().isEmpty())
                __builtin_trap();
            continue;
        }
        if (held->size() != 10 || !QDate::fromString(*held, u"dd/MM/yyyy"_s).isValid())
            __builtin_trap();
        if (NormaliseTypedDate(*held, currentYear) != held)
            __builtin_trap();
    }
    return 0;
}
