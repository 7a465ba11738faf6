#include "platform/print/VPFile.h"

#include "platform/db/DbError.h"
#include "platform/db/DurableFile.h"

#include <QFileInfo>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace vp {

QString FileError::reason() const
{
    switch (kind) {
    case Kind::None: return {};
    case Kind::NoContent: return u"Không tạo được nội dung của tệp từ tài liệu đang xem."_s;
    case Kind::NoFormat: return u"Chưa chọn kiểu tệp cần ghi."_s;
    case Kind::CannotCreate: return u"Không tạo được tệp: thư mục này không có hoặc bạn không được quyền ghi vào đó."_s;
    case Kind::CannotWrite:
        return u"Không ghi được trọn vẹn tệp, có thể ổ đĩa đã đầy. Tệp cũ (nếu có) vẫn được giữ nguyên."_s;
    case Kind::CannotReplace:
        return u"Không ghi đè được tệp: tệp đang mở trong ứng dụng khác, là một thư mục hoặc bạn không được "
               u"quyền ghi. Tệp cũ vẫn được giữ nguyên."_s;
    }
    return {};
}

FileError writeWholeFile(const QString& path, const QByteArray& data)
{
    using Kind = FileError::Kind;
    const QFileInfo target(path);
    QTemporaryFile temp(target.absolutePath() + u"/."_s + target.fileName() + u".XXXXXX"_s);
    if (!temp.open())
        return {Kind::CannotCreate, temp.errorString()};
    // A short write or a failed flush (a full disk) leaves the file unfinished.
    if (temp.write(data) != data.size() || !temp.flush())
        return {Kind::CannotWrite, temp.errorString()};
    db::givePermissionsOf(path, temp);
    temp.close();
    if (temp.error() != QFileDevice::NoError)
        return {Kind::CannotWrite, temp.errorString()};
    try {
        db::replaceFile(temp.fileName(), path);
    } catch (const db::DbException& e) {
        // The file that could not be flushed to disk was not written whole.
        const bool unwritten = e.cause() == db::Cause::DiskFull || e.cause() == db::Cause::Io;
        return {unwritten ? Kind::CannotWrite : Kind::CannotReplace, e.description()};
    }
    temp.setAutoRemove(false);
    return {};
}

} // namespace vp
