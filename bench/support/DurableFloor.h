#pragma once
// The floor of a file written as the program writes every file: the bytes
// in a new file beside it, flushed to disk and renamed over it, the folder
// flushed (db::replaceFile).
#include "platform/db/DurableFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchsupport {

using namespace Qt::StringLiterals;

// False when the file could not be written; throws what db::replaceFile throws.
inline bool WriteDurably(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + u".floor.tmp"_s;
    {
        QFile f(temporary);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
            return false;
    }
    db::replaceFile(temporary, path);
    return true;
}

} // namespace benchsupport
