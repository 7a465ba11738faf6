/*
 * Turns the result of the shared whole-file writer into the print control's own FileError and its
 * Vietnamese reason. writeWholeFile passes the bytes and the control's temporary-file kind to
 * files::writeWhole; of() maps the failed step to a kind and keeps the writer's error, which
 * reason() then prefers.
 */
#include "platform/print/VPFile.h"

#include "platform/files/WholeFile.h"

using namespace Qt::StringLiterals;

namespace vp {

namespace {

// A file of the control's own being written: it begins with this mark until it is whole.
const files::TemporaryKind PrintFile{".", "", "\x7FTSNvp\x7F\x7F"};

// Only the three file kinds have a usual cause; every other kind gets Cause::None.
files::Cause usualCause(FileError::Kind kind)
{
    switch (kind) {
    case FileError::Kind::CannotCreate: return files::Cause::NoPermission;
    case FileError::Kind::CannotWrite: return files::Cause::DiskFull;
    case FileError::Kind::CannotReplace: return files::Cause::NoPermission;
    default: return files::Cause::None;
    }
}

} // namespace

QString FileError::reason() const
{
    switch (kind) {
    case Kind::None: return {};
    case Kind::NoContent: return u"Không tạo được nội dung của tệp từ tài liệu đang xem."_s;
    case Kind::NoFormat: return u"Chưa chọn kiểu tệp cần ghi."_s;
    case Kind::CannotCreate:
    case Kind::CannotWrite:
    case Kind::CannotReplace: break;
    }
    // A kept writer error gives its own reason; a file kind built without one borrows the generic
    // reason of its kind's usual cause.
    if (file.failed())
        return file.reason();
    files::FileError e;
    e.cause = usualCause(kind);
    return e.reason();
}

FileError FileError::of(const files::FileError& error)
{
    using Step = files::FileError::Step;
    if (!error.failed())
        return {};
    // Any failed step other than Create or Place counts as a failed write.
    const Kind kind = error.step == Step::Create ? Kind::CannotCreate
        : error.step == Step::Place              ? Kind::CannotReplace
                                                 : Kind::CannotWrite;
    return {kind, error.detail, error};
}

FileError writeWholeFile(const QString& path, const QByteArray& data)
{
    return FileError::of(files::writeWhole(path, data, PrintFile));
}

} // namespace vp
