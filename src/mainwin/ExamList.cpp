/*
 * Reads the list of exams and deletes or opens their archives. A deletion moves the archive aside
 * before its exmList row is removed and moves it back if that fails, so the file and the row go
 * together. Opening an archive to view it is read-only, and every refusal closes what was opened
 * and tells the user.
 */
#include "mainwin/ExamList.h"

#include "common/Messages.h"
#include "common/ShownValues.h"
#include "data/ExamArchive.h"
#include "mainwin/ExamPeriods.h"
#include "platform/db/LockMarker.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/text/VietTextHelper.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QVariant& stored, int charset)
{
    // A Null column is shown as an empty string; any other value is decoded from the data
    // character set.
    return stored.isNull() ? QString() : VietTextHelper::decode(stored.toString(), charset);
}

QString cannotDeleteMessage(const QString& code)
{
    return u"<b>Không thể xóa được tệp dữ liệu kỳ thi "_s + msgbox::escapeMarkup(code)
        + u"<nb>.<br>Có thể do tệp đang mở hoặc bạn không được quyền xóa<b>!<nb><bo Đó&ng><ie>"_s;
}

void deleteRow(const db::Connection& yearConnection, const QString& storedCode)
{
    db::Connection year(yearConnection);
    db::Transaction transaction(year);
    year.execute(u"DELETE FROM exmList WHERE ExamCode = ?"_s, {storedCode});
    transaction.commit();
}

// A free name beside the archive to hold it while its row is deleted.
QString asideName(const QString& path)
{
    // For example, when "p.deleting" already exists, the loop tries "p.deleting1", then
    // "p.deleting2", and so on until it finds a name that is free.
    QString aside = path + u".deleting"_s;
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + u".deleting"_s + QString::number(n);
    return aside;
}

} // namespace

QList<ListedExam> ReadExamList(const db::Connection& yearConnection, int charset)
{
    QList<ListedExam> exams;
    // Ordering by rowid lists the exams in the order their rows were inserted.
    db::Statement list(yearConnection,
                       u"SELECT ExamCode, ExamName, ExamDate, Notes FROM exmList ORDER BY rowid"_s);
    while (list.step()) {
        ListedExam e;
        // storedCode keeps the raw stored form, because deletion and archive lookup need it rather
        // than the decoded text.
        e.storedCode = list.value(0).toString();
        e.code = shown(list.value(0), charset);
        e.name = shown(list.value(1), charset);
        e.date = ShownDate(list.value(2), NotADate::ShownEmpty);
        e.notes = shown(list.value(3), charset);
        exams << e;
    }
    return exams;
}

QString ArchiveInUseMessage(const QString& shownCode)
{
    return u"<b>Tệp dữ liệu của kỳ thi "_s + msgbox::escapeMarkup(shownCode)
        + u" đang bị mở<nb>.<br>Bạn hãy đóng những ứng dụng có thể trước khi tiếp tục<b>!<nb><bo Đó&ng><ie>"_s;
}

QString ArchiveWasMissingMessage(const QString& shownCode)
{
    return u"<b>Tệp dữ liệu của kỳ thi "_s + msgbox::escapeMarkup(shownCode)
        + u" không tồn tại<nb>.<br>Kỳ thi chỉ được xóa khỏi danh sách các kỳ thi<b>!<nb><bo Đó&ng><ii>"_s;
}

ExamDeletion DeleteListedExam(const db::Connection& yearConnection, const QString& storedCode,
                              const QString& shownCode)
{
    const QString path = ExamArchivePath(storedCode);
    const QFileInfo archive(path);
    // Without an archive only the row is removed. A stale lock marker for the path is also
    // cleared, and the user is told.
    if (!archive.exists()) {
        deleteRow(yearConnection, storedCode);
        db::LockMarker::removeStale(path);
        ShowMessage(ProductTitle(), ArchiveWasMissingMessage(shownCode));
        return ExamDeletion::WasMissing;
    }
    if (IsArchiveInUse(path)) {
        ShowMessage(ProductTitle(), ArchiveInUseMessage(shownCode));
        return ExamDeletion::InUse;
    }

    // The archive goes aside first, so that it can come back when the row
    // cannot be deleted: the exam is deleted whole or not at all.
    const QString aside = asideName(path);
    // A path that exists but is not a regular file is refused in the same way as a failed rename.
    if (!archive.isFile() || !QFile::rename(path, aside)) {
        ShowMessage(ProductTitle(), cannotDeleteMessage(shownCode));
        return ExamDeletion::NotDeleted;
    }
    try {
        deleteRow(yearConnection, storedCode);
    } catch (...) {
        // Puts the archive back before the database error is rethrown to the caller.
        QFile::rename(aside, path);
        throw;
    }
    // The archive is removed only after the row delete has committed; the stale lock marker is
    // then cleared.
    QFile::remove(aside);
    db::LockMarker::removeStale(path);
    return ExamDeletion::Deleted;
}

bool OpenArchivedExamInfo(const QString& storedCode, const QString& shownCode, db::Connection& archive,
                          RecordsetPtr& rsInfo)
{
    // Every refusal path leaves the outputs in the same state: the connection closed and reset,
    // rsInfo empty, the message shown, and false returned.
    const auto refuse = [&](const QString& message) {
        if (archive.isOpen())
            archive.close();
        archive = db::Connection();
        rsInfo.reset();
        ShowMessage(ProductTitle(), message);
        return false;
    };
    const QString viewFailed = u"Lỗi trong khi <b>View thông tin của kỳ thi "_s + msgbox::escapeMarkup(shownCode)
        + u"<nb>!<bo Đồ&ng ý><ie>"_s;
    try {
        const QString path = ExamArchivePath(storedCode);
        if (!QFileInfo(path).isFile())
            return refuse(u"<b>Tệp dữ liệu của kỳ thi "_s + msgbox::escapeMarkup(shownCode)
                          + u" không tồn tại<nb>.<br>Không thể xem thông tin chi tiết của kỳ thi này<b>!<nb>"
                            u"<bo Đó&ng><ie>"_s);
        if (IsArchiveInUse(path))
            return refuse(ArchiveInUseMessage(shownCode));
        try {
            // Closes a connection left open by an earlier view before the new archive is opened.
            if (archive.isOpen())
                archive.close();
            // Viewing never writes: the archive is opened read only.
            archive = db::Connection::open(path, db::Connection::OpenMode::ReadOnly);
        } catch (...) {
            CaptureError();
            return refuse(u"<b>Tệp dữ liệu của kỳ thi "_s + msgbox::escapeMarkup(shownCode)
                          + u" có thể bị lỗi<nb>.<br>Không thể xem thông tin chi tiết của kỳ thi này<b>!<nb>"
                            u"<bo Đó&ng><ie>"_s);
        }
        if (!OpenRecordset(u"SELECT * FROM exmInfo WHERE ExamCode = ?"_s, archive, rsInfo, {storedCode}))
            return refuse(viewFailed);
        return true;
    } catch (...) {
        CaptureError();
        return refuse(viewFailed);
    }
}
