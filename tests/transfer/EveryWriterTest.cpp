// Every file the program writes goes through one whole-file writer: the same
// cases, held against each of the six places that write a file.
#include "anonymise/KeyFile.h"
#include "data/DataFixture.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/files/WholeFile.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VPFile.h"
#include "platform/sheet/SheetWriter.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

bool isDatabase(const QString& path)
{
    return contents(path).startsWith("SQLite format 3") && db::isDatabaseFile(path);
}

mode_t modeOf(const QString& path)
{
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

const QString KeyText = u"ABCD-EFGH-IJKL"_s;

// Another process holding an fcntl lock on the file until it is ended: a lock of this
// process would go with any descriptor of the file it closes.
class OtherProcessLock
{
public:
    explicit OtherProcessLock(const QString& path)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
            struct flock shared = {};
            shared.l_type = F_RDLCK;
            shared.l_whence = SEEK_SET;
            const char held = fd >= 0 && ::fcntl(fd, F_SETLK, &shared) == 0 ? '1' : '0';
            (void)!::write(ready[1], &held, 1);
            for (;;)
                ::pause();
        }
        char held = '0';
        if (m_pid > 0 && ::read(ready[0], &held, 1) == 1)
            m_held = held == '1';
        ::close(ready[0]);
        ::close(ready[1]);
    }
    ~OtherProcessLock()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool held() const { return m_held; }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};

// One place that writes a file.
struct Writer
{
    const char* name;
    QString file;       // the target's name
    const char* prefix; // of its temporary files' names
    const char* suffix;
    QString stem;       // the name its temporary files carry, where it is not the target's
    // Saves to the path: nullopt when saved, or the reason the writer gives ("" when it gives none).
    std::function<std::optional<QString>(const QString& path)> save;
    QByteArray expected; // what a save writes; empty: a database
    QByteArray old;      // what the target holds before
    std::function<int(mode_t umask)> newMode; // a new file's permissions; nullptr: it makes none
};

class EveryWriterTest : public testsupport::DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_messages = std::make_unique<ScriptedMessageScope>([](const QString&) {});
        writeSchool({.pupils = 20, .seed = 5});
        openSchoolConnections();
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
        m_folder = tempFile(u"out"_s);
        m_other = tempFile(u"elsewhere"_s);
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_other));
        const QByteArray database = contents(SchoolDbPath);

        sheet::SheetWriter book;
        book.setText(0, 0, u"Danh sách học sinh"_s);
        for (int i = 0; i < 400; ++i)
            book.setText(i + 1, 1, u"Nguyễn Văn An %1"_s.arg(i));
        const QByteArray workbook = book.toBytes();
        QByteArray pdf = "%PDF-1.4\n";
        for (int i = 0; i < 3000; ++i)
            pdf += "BT /F1 12 Tf 72 712 Td (Tran Thi Binh) Tj ET\n";
        const QByteArray key = *keyfile::KeyFileBytes(u"Thi học kỳ I"_s, u"2026-2027"_s, KeyText, 1, 2);
        const auto plain = [](mode_t mask) { return int(0666 & ~mask); };

        m_writers = {
            {"sheet", u"ds.xls"_s, ".", "", {},
             [book](const QString& path) -> std::optional<QString> {
                 const sheet::SheetWriteError e = book.save(path);
                 return e.kind == sheet::SheetWriteError::Kind::None ? std::nullopt
                                                                     : std::optional<QString>(e.message());
             },
             workbook, "the old list", plain},
            {"print", u"in.pdf"_s, ".", "", {},
             [pdf](const QString& path) -> std::optional<QString> {
                 const vp::FileError e = vp::writeWholeFile(path, pdf);
                 return e.failed() ? std::optional<QString>(e.reason()) : std::nullopt;
             },
             pdf, "%PDF-1.4 old", plain},
            {"key", u"KeyPhach.key"_s, "", ".tmp", {},
             [](const QString& path) -> std::optional<QString> {
                 if (keyfile::WriteKeyPhachFile(u"Thi học kỳ I"_s, u"2026-2027"_s, KeyText, 1, 2, path))
                     return std::nullopt;
                 return QString();
             },
             key, "old key", plain},
            {"archive", u"KT01.exm"_s, "", ".tmp", {},
             [](const QString& path) -> std::optional<QString> {
                 if (BackupExamData(YearConnection, path))
                     return std::nullopt;
                 return QString();
             },
             {}, "old archive", [](mode_t mask) { return int(0644 & ~mask); }},
            {"database copy", u"copy.brx"_s, "", ".tmp", {},
             [](const QString& path) -> std::optional<QString> {
                 try {
                     db::compactInto(SchoolDbPath, path);
                     return std::nullopt;
                 } catch (const db::DbException& e) {
                     return e.reason();
                 }
             },
             {}, "old copy", [this](mode_t) { return int(modeOf(SchoolDbPath)); }},
            {"school data", u"School.brx"_s, "", ".tmp", u"School.brx.bak"_s,
             [](const QString& path) -> std::optional<QString> {
                 if (CompactDatabase(path))
                     return std::nullopt;
                 return QString();
             },
             {}, database, nullptr},
        };
    }

    void TearDown() override
    {
        files::setSyncFault({});
        m_messages.reset();
        DataFixture::TearDown();
    }

    // The target holds what the writer writes.
    void expectWritten(const Writer& w, const QString& path)
    {
        if (w.expected.isEmpty()) {
            EXPECT_TRUE(isDatabase(path));
            EXPECT_NE(contents(path), w.old);
        } else {
            EXPECT_TRUE(contents(path) == w.expected);
        }
    }

    // A refusal leaves the target and the folder as they were, and says why where the
    // writer tells.
    void expectRefused(const Writer& w, const QString& target, const std::optional<QString>& reason,
                       files::Cause cause)
    {
        ASSERT_TRUE(reason.has_value()) << "saved";
        if (!reason->isEmpty()) {
            EXPECT_TRUE(reason->contains(files::reasonOf(cause))) << reason->toStdString();
        }
        EXPECT_EQ(entries(m_folder), QStringList{w.file});
        if (QFileInfo(target).isFile()) {
            EXPECT_TRUE(contents(target) == w.old);
        }
    }

    QString target(const Writer& w) const { return m_folder + u'/' + w.file; }
    // The name of a temporary file of the writer's beside `folder`'s target, `six` its random part.
    QString temporary(const Writer& w, const QString& folder, const char* six) const
    {
        return folder + u'/' + QString::fromLatin1(w.prefix) + (w.stem.isEmpty() ? w.file : w.stem) + u'.'
            + QString::fromLatin1(six) + QString::fromLatin1(w.suffix);
    }
    void reset()
    {
        QDir(m_folder).removeRecursively();
        QDir(m_other).removeRecursively();
        QDir().mkpath(m_folder);
        QDir().mkpath(m_other);
    }

    std::unique_ptr<ScriptedMessageScope> m_messages;
    QString m_folder;
    QString m_other;
    std::vector<Writer> m_writers;
};

// A link as the target: the file it links to takes the new bytes, the link stays a link and
// neither folder keeps a temporary file.
TEST_F(EveryWriterTest, ALinkStaysALinkAndItsFileTakesTheNewBytes)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        reset();
        const QString linked = m_other + u"/real-"_s + w.file;
        writeFile(linked, w.old);
        ASSERT_TRUE(QFile::link(linked, target(w)));
        EXPECT_FALSE(w.save(target(w)).has_value());
        EXPECT_TRUE(QFileInfo(target(w)).isSymLink());
        EXPECT_EQ(QFileInfo(target(w)).symLinkTarget(), linked);
        expectWritten(w, linked);
        EXPECT_EQ(entries(m_folder), QStringList{w.file});
        EXPECT_EQ(entries(m_other), QStringList{QFileInfo(linked).fileName()});
    }
}

// A file its owner made read-only and a folder of the target's name are refused, each with
// its own reason, and stay as they were.
TEST_F(EveryWriterTest, AReadOnlyFileAndAFolderAreRefusedUnchanged)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        reset();
        writeFile(target(w), w.old);
        ASSERT_EQ(::chmod(QFile::encodeName(target(w)).constData(), 0444), 0);
        expectRefused(w, target(w), w.save(target(w)), files::Cause::NoPermission);
        EXPECT_EQ(modeOf(target(w)), mode_t(0444));

        reset();
        ASSERT_TRUE(QDir().mkpath(target(w)));
        expectRefused(w, target(w), w.save(target(w)), files::Cause::Folder);
        EXPECT_TRUE(QFileInfo(target(w)).isDir());
    }
}

// A new file has the permissions it was made with, less the umask of the moment.
TEST_F(EveryWriterTest, ANewFileHasItsPermissionsUnderEveryUmask)
{
    for (const mode_t mask : {mode_t(022), mode_t(077)}) {
        const mode_t before = ::umask(mask);
        const auto restore = qScopeGuard([before] { ::umask(before); });
        for (const Writer& w : m_writers) {
            if (!w.newMode)
                continue;
            SCOPED_TRACE(w.name);
            SCOPED_TRACE(int(mask));
            reset();
            ASSERT_FALSE(w.save(target(w)).has_value());
            EXPECT_EQ(int(modeOf(target(w))), w.newMode(mask));
            expectWritten(w, target(w));
        }
    }
}

// A disk that fills up (the size limit) and a flush that fails are refusals: the old file
// stays whole and no new file is left.
TEST_F(EveryWriterTest, AFullDiskAndAFailingFlushAreRefusals)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        reset();
        writeFile(target(w), w.old);
        std::optional<QString> reason;
        {
            testsupport::FileSizeLimit limit(40);
            ASSERT_TRUE(limit.active());
            reason = w.save(target(w));
        }
        expectRefused(w, target(w), reason, files::Cause::DiskFull);

        files::setSyncFault([](const QString& path) { return QFileInfo(path).isDir() ? 0 : EIO; });
        reason = w.save(target(w));
        files::setSyncFault({});
        expectRefused(w, target(w), reason, files::Cause::Io);
    }
}

// A writing killed in its middle leaves the old file and its own temporary file; the next
// writing removes that file and nothing else of a like name: files held under either kind
// of lock, a link, the user's hidden copy and a file of the same size all stay.
TEST_F(EveryWriterTest, AKilledWritingsLeftoverGoesWithTheNextAndNothingElse)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        reset();
        writeFile(target(w), w.old);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // killed once the new file is written, before it takes the target's place
            files::setSyncFault([](const QString& path) {
                if (!QFileInfo(path).isDir())
                    ::raise(SIGKILL);
                return 0;
            });
            w.save(target(w));
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        EXPECT_TRUE(contents(target(w)) == w.old);
        QStringList left = entries(m_folder);
        left.removeAll(w.file);
        left.removeIf([](const QString& name) { return name.endsWith(u".ldb"_s); }); // a backup's marker
        ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
        const QString leftover = m_folder + u'/' + left.first();
        const QByteArray leftBytes = contents(leftover);
        ASSERT_FALSE(leftBytes.isEmpty());

        // look-alikes: the leftover's own bytes under a lock of each kind and behind a link,
        // the user's hidden copy of the file, and a file of the same size
        const QString flocked = temporary(w, m_folder, "Flock1");
        const QString fcntled = temporary(w, m_folder, "Fcntl1");
        const QString linked = temporary(w, m_folder, "Link01");
        const QString backup = m_folder + u"/."_s + w.file + u".backup"_s;
        const QString sameSize = temporary(w, m_folder, "Same00");
        writeFile(flocked, leftBytes);
        writeFile(fcntled, leftBytes);
        writeFile(m_other + u"/copy"_s, leftBytes);
        ASSERT_TRUE(QFile::link(m_other + u"/copy"_s, linked));
        writeFile(backup, w.expected.isEmpty() ? contents(SchoolDbPath) : w.expected);
        writeFile(sameSize, QByteArray(leftBytes.size(), 'x'));
        const int flockFd = ::open(QFile::encodeName(flocked).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(flockFd, LOCK_SH), 0);
        const auto unlock = qScopeGuard([&] { ::close(flockFd); });
        const OtherProcessLock fcntlLock(fcntled);
        ASSERT_TRUE(fcntlLock.held());
        const QStringList decoys = entries(m_folder).filter(QRegularExpression(u"Flock1|Fcntl1|Link01|backup|Same00"_s));
        ASSERT_EQ(decoys.size(), 5);

        EXPECT_FALSE(w.save(target(w)).has_value());
        expectWritten(w, target(w));
        QStringList expected = decoys;
        expected << w.file;
        expected.sort();
        EXPECT_EQ(entries(m_folder), expected);
        EXPECT_TRUE(contents(flocked) == leftBytes);
        EXPECT_TRUE(contents(fcntled) == leftBytes);
        EXPECT_TRUE(QFileInfo(linked).isSymLink());
    }
}

} // namespace
