// A key file as the operator may bring it: copied, cut, damaged or made by
// hand. Read as the open/close dialog reads it: the result is the empty text
// or the 14 characters of the key field, each of one byte, and scrambling
// them again gives back the field's bytes.
#include "anonymise/KeyFile.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

const QString& scratchDir()
{
    static QTemporaryDir dir(QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/tessarin-fuzz-XXXXXX"_s
                                                          : QDir::tempPath() + u"/tessarin-fuzz-XXXXXX"_s);
    static const QString path = dir.path();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = scratchDir() + u"/KeyPhach.key"_s;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        file.write(bytes);
    }
    const QString key = keyfile::ReadKeyPhachFile(path);
    if (key != keyfile::KeyFromBytes(bytes.left(keyfile::FileSize)) && bytes.size() >= 10)
        __builtin_trap();
    if (!key.isEmpty()) {
        if (key.size() != keyfile::KeyFieldWidth)
            __builtin_trap();
        for (const QChar c : key)
            if (c.unicode() > 0xFF)
                __builtin_trap();
        const auto again = keyfile::KeyFileBytes(QString(), QString(), key, 0, 0);
        if (!again
            || again->mid(keyfile::KeyFieldOffset, keyfile::KeyFieldWidth)
                != bytes.mid(keyfile::KeyFieldOffset, keyfile::KeyFieldWidth))
            __builtin_trap();
    }
    QFile::remove(path);
    return 0;
}
