/*
 * Turns an errno value into a Cause, and each Cause into the one Vietnamese sentence the user
 * reads. fromErrno fills a FileError from the number, the step and a detail for the developer.
 * reason() adds whether the old file was kept or, for a file already placed, points the user at
 * the disk instead.
 */
#include "platform/files/FileError.h"

#include <cerrno>

using namespace Qt::StringLiterals;

namespace files {

QString reasonOf(Cause cause)
{
    switch (cause) {
    case Cause::None: return {};
    case Cause::Folder: return u"Tên tệp đã chọn là tên của một thư mục, không ghi thành tệp được."_s;
    case Cause::DiskFull: return u"Không ghi được trọn vẹn tệp, có thể ổ đĩa đã đầy."_s;
    case Cause::NoPermission:
        return u"Bạn không được quyền ghi vào tệp này hoặc vào thư mục chứa nó (tệp hoặc ổ đĩa chỉ cho phép đọc)."_s;
    case Cause::FolderMissing: return u"Thư mục chứa tệp không có (đã bị xoá, đổi tên hoặc chưa được nối vào máy)."_s;
    case Cause::Io:
        return u"Không đọc hoặc ghi được tệp trên ổ đĩa. Bạn hãy kiểm tra ổ đĩa (hoặc đường mạng) rồi thực hiện lại."_s;
    case Cause::OutOfMemory:
        return u"Máy tính không đủ bộ nhớ để thực hiện việc này. Bạn hãy đóng bớt các chương trình khác rồi thực "
               u"hiện lại."_s;
    case Cause::LinkLoop:
        return u"Tên tệp đã chọn là một liên kết (link) dẫn vòng lại chính nó, không ghi thành tệp được."_s;
    case Cause::NotAFile:
        return u"Tên tệp đã chọn không phải là một tệp thông thường (có thể là một ống dẫn hoặc một thiết bị), "
               u"không ghi thành tệp được."_s;
    case Cause::NameTooLong: return u"Tên tệp hoặc đường dẫn tới tệp quá dài, không ghi thành tệp được."_s;
    }
    return {};
}

QString FileError::reason() const
{
    // Cause::None gives the empty text, whatever the other fields hold.
    if (!failed())
        return {};
    // In place, only its folder not flushed: nothing is to be done again, the
    // disk is what to look at.
    if (placed)
        return u"Tệp mới đã được ghi nhưng có thể chưa được lưu hẳn xuống ổ đĩa. Bạn hãy kiểm tra ổ đĩa (hoặc "
               u"đường mạng)."_s;
    // Every failure not yet placed ends by saying that the old file, if any, is unchanged.
    return reasonOf(cause) + u" Tệp cũ (nếu có) vẫn được giữ nguyên."_s;
}

Cause FileError::causeOf(int error)
{
    switch (error) {
    case EISDIR: return Cause::Folder;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return Cause::DiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    // A busy file or a running program's file counts as one the user may not write.
    case EBUSY: return Cause::NoPermission;
    case ENOENT:
    case ENOTDIR: return Cause::FolderMissing;
    case ENOMEM: return Cause::OutOfMemory;
    case ELOOP: return Cause::LinkLoop;
    case ENXIO:
    case ENODEV: return Cause::NotAFile;
    case ENAMETOOLONG: return Cause::NameTooLong;
    // Any number not listed, EIO among them, counts as a disk or network fault (Io).
    default: return Cause::Io;
    }
}

FileError FileError::fromErrno(int error, Step step, const QString& detail)
{
    // placed is left false here.
    FileError e;
    e.cause = causeOf(error);
    e.step = step;
    e.number = error;
    e.detail = detail;
    return e;
}

} // namespace files
