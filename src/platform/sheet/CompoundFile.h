#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace sheet {

// A small reader of the compound document container of .xls files: finds a
// stream of the root storage by name and returns its bytes. Every offset and
// chain is checked against the file; a broken container gives nullopt.
class CompoundFile
{
public:
    static bool hasSignature(const QByteArray& file);
    // The stream called `name` (compared case-insensitively), or nullopt when
    // the container is broken (`*broken` set) or holds no such stream.
    static std::optional<QByteArray> stream(const QByteArray& file, const QString& name, bool* broken = nullptr);
};

} // namespace sheet
