// What a failure shows the user: the window's own message with the reason
// beneath it in Vietnamese, for the engine's failures met on real files (a
// second writer holding the file, a read-only file, a full file, a damaged
// or missing one, a broken key) and for the refusals the program throws
// itself; no English description reaches the box.
#include "common/Messages.h"
#include "platform/db/Connection.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Reason texts; a box shows the window's message, then "<br>", then one of these.
const QString Busy = u"Một bản khác của chương trình (trên máy này hoặc trên máy khác) đang ghi vào dữ liệu này. "
                     u"Bạn hãy đợi giây lát rồi thực hiện lại."_s;
const QString DiskFull = u"Ổ đĩa chứa dữ liệu đã đầy, không ghi thêm được. Bạn hãy giải phóng chỗ trống trên ổ đĩa "
                         u"rồi thực hiện lại."_s;
const QString ReadOnly = u"Tệp dữ liệu hoặc thư mục chứa nó chỉ cho phép đọc, không ghi được. Bạn hãy kiểm tra quyền "
                         u"ghi rồi thực hiện lại."_s;
const QString Io = u"Không đọc hoặc ghi được tệp dữ liệu trên ổ đĩa. Bạn hãy kiểm tra ổ đĩa (hoặc đường mạng) rồi "
                   u"thực hiện lại."_s;
const QString Corrupt = u"Tệp dữ liệu bị hỏng hoặc không phải là tệp dữ liệu của chương trình."_s;
const QString CannotOpen = u"Không mở được tệp dữ liệu: tệp không có hoặc không truy cập được."_s;
// The window's own message handed to ShowQueryError; every box from shown() begins with it.
const QString Failure = u"Lỗi khi <b>ghi dữ liệu<nb>!<bo Đó&ng><ie>"_s;

// English words of the engine's and the program's own descriptions.
bool looksEnglish(const QString& text)
{
    // Whole words, case-insensitive. It is used both ways: a box must match none of them, and the
    // engine's description must match at least one, so the list has to cover words of the engine's
    // own texts such as "database is locked" or "disk I/O error".
    static const QRegularExpression words(
        u"\\b(the|is|no|not|was|database|locked|file|disk|full|readonly|read-only|constraint|failed|missing|"
        u"again|mark|paper|bag|error|unable|open)\\b"_s,
        QRegularExpression::CaseInsensitiveOption);
    return words.match(text).hasMatch();
}

class ErrorReasonTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        // The previous test's last error is cleared, so LastError() reflects only this test's
        // steps.
        ClearLastError();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(u"year.brx"_s);
        db::Connection c = db::Connection::open(path, db::Connection::OpenMode::Create);
        // The one row with k = 1 is what the broken-key case collides with.
        c.execute(u"CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT NOT NULL)"_s);
        c.execute(u"INSERT INTO t VALUES (1, 'a')"_s);
        c.close();
    }

    // Runs the step inside a catch block as a window does and returns the
    // text of the one box it shows.
    QString shown(const std::function<void()>& step)
    {
        ScriptedMessageScope messages{testsupport::failOnUnexpected};
        messages->expectMessage(Failure);
        try {
            step();
            // Reached only when the step returns normally.
            ADD_FAILURE() << "the step did not fail";
        } catch (...) {
            ShowQueryError(Failure);
        }
        // An empty string, not a crash, comes back when no box was shown, so the comparison fails
        // instead.
        return messages->shown().isEmpty() ? QString() : messages->last().text;
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

TEST_F(ErrorReasonTest, EngineFailuresOnRealFilesShowTheirReasonInVietnamese)
{
    struct Case
    {
        const char* name;
        std::function<void(ErrorReasonTest&)> step;
        db::Cause cause;
        QString reason;
    };
    const QList<Case> cases = {
        {"another copy holds the file past the wait",
         [](ErrorReasonTest& t) {
             // holder keeps an uncommitted write open; mine waits only 50 ms, so beginning its own
             // transaction is the step that fails with Busy.
             db::Connection holder = db::Connection::open(t.path);
             db::Transaction holding(holder);
             holder.execute(u"UPDATE t SET v = 'b'"_s);
             db::Connection mine = db::Connection::open(t.path);
             mine.execute(u"PRAGMA busy_timeout = 50"_s);
             db::Transaction write(mine);
         },
         db::Cause::Busy, Busy},
        {"a file opened for reading only",
         [](ErrorReasonTest& t) {
             db::Connection c = db::Connection::open(t.path, db::Connection::OpenMode::ReadOnly);
             c.execute(u"UPDATE t SET v = 'b'"_s);
         },
         db::Cause::ReadOnly, ReadOnly},
        {"a file at its size limit",
         [](ErrorReasonTest& t) {
             db::Connection c = db::Connection::open(t.path);
             // With the file capped at two pages, rows of 500 characters soon fill it, and the
             // engine's full-file error maps to DiskFull.
             c.execute(u"PRAGMA max_page_count = 2"_s);
             for (int i = 2; i < 200; ++i)
                 c.execute(u"INSERT INTO t VALUES (?, ?)"_s, {i, QString(500, u'x')});
         },
         db::Cause::DiskFull, DiskFull},
        {"a damaged file",
         [](ErrorReasonTest& t) {
             QFile f(t.dir.filePath(u"damaged.brx"_s));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 4096 bytes of 'z' carry no database header, so opening reports Corrupt.
             f.write(QByteArray(4096, 'z'));
             f.close();
             // Opened without OpenMode::Create, the missing file is not made and the open fails.
             db::Connection::open(f.fileName());
         },
         db::Cause::Corrupt, Corrupt},
        {"a missing file", [](ErrorReasonTest& t) { db::Connection::open(t.dir.filePath(u"gone.brx"_s)); },
         db::Cause::CannotOpen, CannotOpen},
        {"a broken key",
         [](ErrorReasonTest& t) {
             db::Connection c = db::Connection::open(t.path);
             // k = 1 already exists; the cause stays None, yet the reason still names the broken
             // constraint.
             c.execute(u"INSERT INTO t VALUES (1, 'again')"_s);
         },
         db::Cause::None, u"Dữ liệu vi phạm ràng buộc của cơ sở dữ liệu (trùng khoá hoặc thiếu dữ liệu liên quan)."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = shown([&] { c.step(*this); });
        EXPECT_EQ(text, Failure + u"<br>"_s + c.reason);
        EXPECT_EQ(LastError().cause, c.cause);
        // Tags are stripped first so they are not tested as words.
        EXPECT_FALSE(looksEnglish(msgbox::parseMarkup(text).plainText())) << text.toStdString();
        EXPECT_TRUE(looksEnglish(LastError().description)) << LastError().description.toStdString();
    }
}

TEST_F(ErrorReasonTest, EveryErrorHasAVietnameseReason)
{
    struct Case
    {
        const char* name;
        ErrorInfo error;
        QString reason;
    };
    const QList<Case> cases = {
        {"a refusal of our own names its reason",
         {qint32(db::ErrorCode::NotAllowed), u"Marks went missing; run the totals again."_s, u"Tessarin.MarkTotals"_s,
          u"Có học sinh đã thi nay không còn điểm."_s, db::Cause::Changed},
         u"Có học sinh đã thi nay không còn điểm."_s},
        {"a second writer without a reason of its own",
         {qint32(db::ErrorCode::NotAllowed), u"The bags changed."_s, {}, {}, db::Cause::Changed},
         u"Trong lúc bạn làm việc, một bản khác của chương trình đã ghi vào dữ liệu này; chưa có gì được ghi. Bạn hãy "
         u"lấy lại danh sách rồi thực hiện lại."_s},
        {"busy", {db::ErrorCode::Busy, u"database is locked"_s, {}, {}, db::Cause::Busy}, Busy},
        {"an I/O error", {db::ErrorCode::GeneralFailure, u"disk I/O error"_s, {}, {}, db::Cause::Io}, Io},
        {"a full disk",
         {db::ErrorCode::GeneralFailure, u"database or disk is full"_s, {}, {}, db::Cause::DiskFull},
         DiskFull},
        {"Type mismatch", {13, u"Type mismatch"_s, {}}, u"Dữ liệu không đúng kiểu."_s},
        {"Invalid use of Null", {94, u"Invalid use of Null"_s, {}}, u"Thiếu dữ liệu ở chỗ phải có giá trị."_s},
        {"no such table",
         {db::ErrorCode::NoSuchTable, u"no such table: exmDiem"_s, {}},
         u"Tệp dữ liệu thiếu bảng cần dùng."_s},
        {"a number of no known kind", {12345, u"Something odd"_s, {}}, u"Lỗi không xác định."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ErrorReason(c.error), c.reason);
        EXPECT_FALSE(looksEnglish(ErrorReason(c.error)));
    }

    // The numbered report and the plain box of a failed read say the reason
    // too, and a reason quoting data adds no mark-up.
    ScriptedMessageScope messages{testsupport::failOnUnexpected};
    // Two boxes are expected: the numbered report, then the plain box of the failed read.
    messages->expectMessage().expectPlain();
    const ErrorInfo quoting{qint32(db::ErrorCode::RowNotFound), u"The candidate <b> left."_s, u"StoreRooms"_s,
                            u"Học sinh <b> không còn trong nhóm thi."_s, db::Cause::Changed};
    ShowErrorNumber(quoting, nullptr, QString());
    EXPECT_EQ(messages->last().parsed().plainText(),
              u"Lỗi số "_s + QString::number(quoting.number) + u": Học sinh <b> không còn trong nhóm thi."_s);
    SetLastError(quoting);
    ShowQueryError();
    // Without a window message the plain box shows the reason, a line break, then the source.
    EXPECT_EQ(messages->last().text, u"Học sinh <b> không còn trong nhóm thi.\nStoreRooms"_s);
}
