#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace sheet {

// A small reader and writer of the compound document container of .xls files.
// The reader finds a stream of the root storage by name and returns its bytes;
// every offset and chain is checked against the file, each chain and the root's
// tree of entries walked once, and a broken container gives nullopt. The writer makes a container of one stream.
class CompoundFile
{
public:
    static bool hasSignature(const QByteArray& file);
    // The stream called `name` (compared case-insensitively), or nullopt when
    // the container is broken (`*broken` set) or holds no such stream.
    static std::optional<QByteArray> stream(const QByteArray& file, const QString& name, bool* broken = nullptr);
    // The same without a copy where the stream lies in the file in one run of
    // whole sectors: a view of the file's own bytes, valid only while `file`
    // is, unchanged. Elsewhere the stream is gathered into `*gathered` and the
    // view is of that; then the file is no longer needed.
    static std::optional<QByteArrayView> streamInPlace(const QByteArray& file, const QString& name,
                                                       QByteArray* gathered, bool* broken = nullptr);
    // A container (version 3, 512-byte sectors) whose root storage holds the one stream
    // `name` (at most 31 characters). A stream shorter than 4,096 bytes is padded with
    // zeros to that size, so that it lies in whole sectors and needs no mini stream.
    static QByteArray withStream(const QString& name, const QByteArray& stream);
    // The same in place: `file` holds HeaderSize bytes of zeros and then the stream; the
    // header is filled in and the rest of the container appended.
    static constexpr qsizetype HeaderSize = 512;
    static void finishAroundStream(QByteArray& file, const QString& name);
    // The same around a stream of `streamSize` bytes written elsewhere, for writing it straight
    // to a file: the header, then the stream, then afterStream (the stream's padding to whole
    // sectors, at least 4,096 bytes, and the rest of the container).
    static QByteArray headerAroundStream(qsizetype streamSize);
    static QByteArray afterStream(const QString& name, qsizetype streamSize);
};

} // namespace sheet
