// Every file the program writes goes through one whole-file writer: the same
// cases, held against each of the seven places that write a file.
#include "anonymise/KeyFile.h"
#include "anonymise/KeyPhachFixture.h"
#include "common/Messages.h"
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
#include <QDirIterator>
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
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Lists of names read as names in a failure.
void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '{' << list.join(u", "_s).toStdString() << '}';
}

namespace {

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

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
    // Whether the bytes are what a save writes, where they differ from save to save.
    std::function<bool(const QByteArray& bytes)> holds = nullptr;
    bool makesNew = true; // whether it saves where no file is yet
};

// A key file written by the set-up carries a random secret: only its shape is known.
bool isKeyFile(const QByteArray& bytes)
{
    return bytes.size() == keyfile::FileSize && bytes.startsWith("TSN 2.0000");
}

// Makes `link` a symbolic link whose text is `text`, as it stands.
void symlinkText(const QString& text, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(text).constData(), QFile::encodeName(link).constData()), 0) << errno;
}

class EveryWriterTest : public testsupport::KeyPhachFixture
{
protected:
    void SetUp() override
    {
        KeyPhachFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // the windows' messages are what the writers that show their own reason say
        m_messages = std::make_unique<ScriptedMessageScope>([this](const QString& shown) { m_shown = shown; });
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
            {"key set-up", u"KeyPhach.key"_s, "", ".tmp", u"KeyPhach.key.new"_s,
             [this](const QString& path) -> std::optional<QString> {
                 anonkey::KeySetup setup{.type = 2,
                                         .key = anonkey::GenerateKey(),
                                         .keyFilePath = path,
                                         .currentKey = m_currentKey,
                                         .examName = CurrentExam.ExamName,
                                         .schoolYear = CurrentSchoolYear};
                 try {
                     if (anonkey::SaveKey(YearConnection, ExamCode, setup) != anonkey::SetupOutcome::Saved)
                         return QString();
                 } catch (const db::DbException&) {
                     return QString();
                 }
                 m_currentKey = setup.key;
                 return std::nullopt;
             },
             {}, "old key", plain, isKeyFile},
            {"archive", u"KT01.exm"_s, "", ".tmp", {},
             [this](const QString& path) -> std::optional<QString> {
                 m_shown.clear();
                 if (BackupExamData(YearConnection, path))
                     return std::nullopt;
                 return m_shown;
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
             {}, database, nullptr, nullptr, false},
        };
    }

    void TearDown() override
    {
        files::setSyncFault({});
        m_messages.reset();
        KeyPhachFixture::TearDown();
    }

    // The target holds what the writer writes.
    void expectWritten(const Writer& w, const QString& path)
    {
        if (w.holds) {
            EXPECT_TRUE(w.holds(contents(path)));
        } else if (w.expected.isEmpty()) {
            EXPECT_TRUE(isDatabase(path));
            EXPECT_NE(contents(path), w.old);
        } else {
            EXPECT_TRUE(contents(path) == w.expected);
        }
    }

    // A refusal leaves the target and the folder as they were, and says why where the
    // writer tells.
    void expectRefused(const Writer& w, const QString& target, const std::optional<QString>& reason,
                       files::Cause cause, const QStringList& left = {})
    {
        ASSERT_TRUE(reason.has_value()) << "saved";
        if (!reason->isEmpty()) {
            // the database engine's own words where it filled the disk
            const QString engineFull = ErrorReason(ErrorInfo(0, {}, {}, {}, db::Cause::DiskFull));
            EXPECT_TRUE(reason->contains(files::reasonOf(cause))
                        || (cause == files::Cause::DiskFull && reason->contains(engineFull)))
                << reason->toStdString();
        }
        EXPECT_EQ(entries(m_folder), left.isEmpty() ? QStringList{w.file} : left);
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

    // A save killed once its new file stands under a name in the folder, before it takes
    // the target's place (a file written without a name: once it has one).
    void killedSave(const Writer& w, const QString& path)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            files::setSyncObserver([](const QString& flushed) {
                if (QFileInfo(flushed).isFile())
                    ::raise(SIGKILL);
            });
            w.save(path);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }

    std::unique_ptr<ScriptedMessageScope> m_messages;
    QString m_shown;      // the last message a window showed
    QString m_currentKey; // the key the set-up stored last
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
        EXPECT_EQ(modeOf(target(w)), 0444);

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
        ASSERT_NO_FATAL_FAILURE(killedSave(w, target(w)));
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
        writeFile(backup, w.expected.isEmpty() ? leftBytes : w.expected);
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

// A link whose text climbs ".." after a linked folder is followed as the system follows it:
// out/sub -> ../elsewhere/deep and out/<file> -> sub/../real-<file> name elsewhere/real-<file>,
// which takes the new bytes; no out/real-<file> is made.
TEST_F(EveryWriterTest, ALinkClimbingPastALinkedFolderIsFollowedAsTheSystemFollowsIt)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        reset();
        ASSERT_TRUE(QDir().mkpath(m_other + u"/deep"_s));
        const QString real = u"real-"_s + w.file;
        writeFile(m_other + u'/' + real, w.old);
        ASSERT_NO_FATAL_FAILURE(symlinkText(u"../elsewhere/deep"_s, m_folder + u"/sub"_s));
        ASSERT_NO_FATAL_FAILURE(symlinkText(u"sub/../"_s + real, target(w)));
        ASSERT_EQ(files::finalPath(target(w)), QDir(m_other).canonicalPath() + u'/' + real);

        EXPECT_FALSE(w.save(target(w)).has_value());
        expectWritten(w, m_other + u'/' + real);
        EXPECT_TRUE(QFileInfo(target(w)).isSymLink());
        EXPECT_EQ(entries(m_folder), sorted({u"sub"_s, w.file}));
        EXPECT_EQ(entries(m_other), sorted({u"deep"_s, real}));
        EXPECT_TRUE(entries(m_other + u"/deep"_s).isEmpty());
    }
}

// A link to a missing file makes that file, in the folder the system makes it in (through a
// linked folder); the link stays.
TEST_F(EveryWriterTest, ADanglingLinkMakesTheFileItNames)
{
    for (const Writer& w : m_writers) {
        if (!w.makesNew)
            continue;
        SCOPED_TRACE(w.name);
        reset();
        ASSERT_TRUE(QDir().mkpath(m_other + u"/deep"_s));
        ASSERT_NO_FATAL_FAILURE(symlinkText(u"../elsewhere/deep"_s, m_folder + u"/sub"_s));
        ASSERT_NO_FATAL_FAILURE(symlinkText(u"sub/new-"_s + w.file, target(w)));

        EXPECT_FALSE(w.save(target(w)).has_value());
        expectWritten(w, m_other + u"/deep/new-"_s + w.file);
        EXPECT_TRUE(QFileInfo(target(w)).isSymLink());
        EXPECT_EQ(entries(m_folder), sorted({u"sub"_s, w.file}));
        EXPECT_EQ(entries(m_other + u"/deep"_s), QStringList{u"new-"_s + w.file});
    }
}

// Each cause has its own Vietnamese reason, and every writer refuses, with that reason where
// it shows the file's own: a link to itself, a loop of two links, a pipe (FIFO), a missing
// folder and a name longer than the system allows. Nothing is made and nothing changes.
TEST_F(EveryWriterTest, EachCauseIsRefusedWithItsOwnReason)
{
    using files::Cause;
    const Cause causes[] = {Cause::Folder, Cause::DiskFull, Cause::NoPermission, Cause::FolderMissing, Cause::Io,
                            Cause::OutOfMemory, Cause::LinkLoop, Cause::NotAFile, Cause::NameTooLong};
    QStringList reasons;
    for (const Cause cause : causes) {
        const QString reason = files::reasonOf(cause);
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_FALSE(reasons.contains(reason)) << reason.toStdString();
        reasons << reason;
    }

    struct Case
    {
        const char* name;
        Cause cause;
    };
    const Case cases[] = {{"link to itself", Cause::LinkLoop},
                          {"loop of two links", Cause::LinkLoop},
                          {"pipe", Cause::NotAFile},
                          {"missing folder", Cause::FolderMissing},
                          {"name of 256 bytes", Cause::NameTooLong}};
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            reset();
            QString path = target(w);
            QStringList left{w.file};
            const QString name = QString::fromLatin1(c.name);
            if (name == u"link to itself"_s) {
                ASSERT_NO_FATAL_FAILURE(symlinkText(w.file, path));
            } else if (name == u"loop of two links"_s) {
                ASSERT_NO_FATAL_FAILURE(symlinkText(u"other"_s, path));
                ASSERT_NO_FATAL_FAILURE(symlinkText(w.file, m_folder + u"/other"_s));
                left = sorted({u"other"_s, w.file});
            } else if (name == u"pipe"_s) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            } else if (name == u"missing folder"_s) {
                path = m_folder + u"/gone/"_s + w.file;
                left = QStringList{};
            } else {
                path = m_folder + u'/' + QString(252, u'n') + u".xls"_s;
                left = QStringList{};
            }
            const std::optional<QString> reason = w.save(path);
            ASSERT_TRUE(reason.has_value()) << "saved";
            if (!reason->isEmpty()) {
                EXPECT_TRUE(reason->contains(files::reasonOf(c.cause))) << reason->toStdString();
            }
            EXPECT_EQ(entries(m_folder), left);
        }
    }
}

// A name of 250 bytes (82 three-byte letters and an extension), valid for the system: saved,
// saved again, and what a save killed half-way left under its shortened temporary name goes
// with the next save.
TEST_F(EveryWriterTest, ANameOfTwoHundredFiftyBytesIsSavedAndItsLeftoversKnown)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        reset();
        const QString name = QString(82, QChar(0x1EC3)) + u'.' + QFileInfo(w.file).suffix().left(3);
        ASSERT_EQ(QFile::encodeName(name).size(), 250);
        const QString path = m_folder + u'/' + name;
        writeFile(path, w.old);
        EXPECT_FALSE(w.save(path).has_value());
        expectWritten(w, path);
        EXPECT_EQ(entries(m_folder), QStringList{name});

        ASSERT_NO_FATAL_FAILURE(killedSave(w, path));
        EXPECT_GT(entries(m_folder).size(), 1);
        EXPECT_FALSE(w.save(path).has_value());
        expectWritten(w, path);
        EXPECT_EQ(entries(m_folder), QStringList{name});
    }
}

// Files of other names that look like temporary files stay, whoever saves, the archive's
// clean-up of the exam folder included: a database of the user's, an empty note, a key
// writing's live temporary file.
TEST_F(EveryWriterTest, FilesOfOtherNamesStayWhateverSaves)
{
    for (const Writer& w : m_writers) {
        SCOPED_TRACE(w.name);
        reset();
        writeFile(target(w), w.old);
        const QString userDatabase = m_folder + u"/School.brx.Ab12Cd.tmp"_s;
        const QString note = m_folder + u"/notes.abc123.tmp"_s;
        const QString liveKey = m_folder + u"/Other.key.Xy12Ab.tmp"_s;
        writeFile(userDatabase, contents(SchoolDbPath));
        writeFile(note, {});
        writeFile(liveKey, *keyfile::KeyFileBytes(u"Thi"_s, u"2026-2027"_s, KeyText, 1, 2));
        const int held = ::open(QFile::encodeName(liveKey).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const auto unlock = qScopeGuard([held] { ::close(held); });
        const QStringList before = entries(m_folder);

        EXPECT_FALSE(w.save(target(w)).has_value());
        RemoveBackupLeftovers(m_folder);
        EXPECT_EQ(entries(m_folder), before);
        EXPECT_TRUE(isDatabase(userDatabase));
        EXPECT_TRUE(QFileInfo(note).isFile());
    }
}

// Another user's file (0644) in a folder anyone may write (0777, and 1777 with the sticky
// bit) is not replaced by a save of this user: refused, the file as it was and still the
// other user's. Run as root, the saves run in a child that has become the user nobody.
TEST_F(EveryWriterTest, AnotherUsersFileInASharedFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a file of another user needs root";
    constexpr uid_t Nobody = 65534;
    // the child reaches and writes everything here but the other user's file
    const QString root = QFileInfo(m_folder).absolutePath();
    for (QString up = root; up != u"/"_s; up = QFileInfo(up).absolutePath()) {
        struct stat st = {};
        ASSERT_EQ(::stat(QFile::encodeName(up).constData(), &st), 0);
        if (up != root && !(st.st_mode & S_IXOTH))
            GTEST_SKIP() << "the test folder cannot be reached by another user";
    }
    const auto open = [](const QString& path, bool folder) {
        ::chmod(QFile::encodeName(path).constData(), folder ? 0777 : 0666);
    };
    open(root, true);
    for (QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QFileInfo entry = it.nextFileInfo();
        if (!entry.isSymLink())
            open(entry.filePath(), entry.isDir());
    }

    for (const mode_t folderMode : {mode_t(0777), mode_t(01777)}) {
        for (const Writer& w : m_writers) {
            SCOPED_TRACE(w.name);
            SCOPED_TRACE(int(folderMode));
            reset();
            ASSERT_EQ(::chmod(QFile::encodeName(m_folder).constData(), folderMode), 0);
            writeFile(target(w), w.old);
            ASSERT_EQ(::chmod(QFile::encodeName(target(w)).constData(), 0644), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)
                    ::_exit(4);
                const std::optional<QString> reason = w.save(target(w));
                ::_exit(!reason ? 1
                        : reason->isEmpty() || reason->contains(files::reasonOf(files::Cause::NoPermission)) ? 0
                                                                                                             : 2);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0) << "1: saved, 2: another reason, 4: no other user";
            EXPECT_TRUE(contents(target(w)) == w.old);
            struct stat st = {};
            ASSERT_EQ(::stat(QFile::encodeName(target(w)).constData(), &st), 0);
            EXPECT_EQ(st.st_uid, uid_t(0));
            EXPECT_EQ(entries(m_folder), QStringList{w.file});
        }
    }
}

} // namespace
