#pragma once
// The floor of a file written as the program writes every file: the bytes
// in a new file beside it, flushed to disk and renamed over it, the folder
// flushed (files::replaceFile).
#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace benchsupport {

using namespace Qt::StringLiterals;

// False when the file could not be written or put in place.
inline bool WriteDurably(const QString& path, const QByteArray& bytes)
{
    const QString temporary = path + u".floor.tmp"_s;
    {
        QFile f(temporary);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
            return false;
    }
    return !files::replaceFile(temporary, path).failed();
}

} // namespace benchsupport
