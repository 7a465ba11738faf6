// Every place that writes a file, under stress from outside: saves killed at
// random moments, and three programs saving the same file side by side.
//
// After each kill the target holds the old or the new file whole; after the
// kills and one more save the folder holds the target and the user's own
// files beside it (decoys named like temporary files of other names), and
// nothing else. Side by side, no save fails, each save that says it is done
// leaves a whole file, and at the end again only the target and the decoys
// remain.
//
// CI runs a short form. The long form is asked for through the environment:
//   TESSARIN_STRESS_KILLS=300 TESSARIN_STRESS_SECONDS=60 test_transfer --gtest_filter='*WriterStress*'
// (TESSARIN_STRESS_SEED changes the random moments; TESSARIN_STRESS_VERBOSE=1
// lists what stands beside the target after each kill.) Each row prints what it
// saw: the phases the kills landed in, what the kills left, what the final
// save left, the saves side by side and the reasons of those that failed.
#include "anonymise/KeyFile.h"
#include "anonymise/KeyPhachFixture.h"
#include "data/ExamArchive.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/files/WholeFile.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VPFile.h"
#include "platform/sheet/SheetWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int fromEnvironment(const char* name, int fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

const int Kills = fromEnvironment("TESSARIN_STRESS_KILLS", 20);
const int Seconds = fromEnvironment("TESSARIN_STRESS_SECONDS", 2);
const int Seed = fromEnvironment("TESSARIN_STRESS_SEED", 1);
const bool Verbose = fromEnvironment("TESSARIN_STRESS_VERBOSE", 0) > 0; // each kill's phase and what stands beside
constexpr int SideBySide = 3;

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList entries(const QString& folder)
{
    QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    list.sort();
    return list;
}

// What a file left beside the target is, by its name and first bytes.
QString kindOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.fileName().endsWith(u"-journal"_s))
        return u"journal"_s;
    if (info.fileName().endsWith(u".ldb"_s))
        return u"lock marker"_s;
    if (info.isSymLink())
        return u"link"_s;
    if (info.isDir())
        return u"folder"_s;
    const QByteArray head = contents(path).left(16);
    if (head.isEmpty())
        return u"empty"_s;
    if (head.startsWith("SQLite format 3"))
        return u"database"_s;
    if (head.startsWith("\x7FTSN"))
        return u"marked"_s;
    if (head.startsWith("%PDF"))
        return u"pdf"_s;
    if (head.startsWith("\xD0\xCF\x11\xE0"))
        return u"workbook"_s;
    if (info.size() == keyfile::FileSize)
        return u"key file"_s;
    return u"other"_s;
}

QString tally(const std::map<QString, int>& counts)
{
    QStringList parts;
    for (const auto& [what, n] : counts)
        parts << u"%1 %2"_s.arg(n).arg(what);
    return parts.isEmpty() ? u"none"_s : parts.join(u", "_s);
}

void sleepMicroseconds(long us)
{
    timespec t{us / 1000000, (us % 1000000) * 1000};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// The file descriptor a child tells its parent how far its save went: 'S' as
// it begins, 'F' at each flush the writer makes, 'D' when it is done.
int progressFd = -1;

void tell(char what)
{
    if (progressFd >= 0)
        (void)!::write(progressFd, &what, 1);
}

// One place that writes a file.
struct StressWriter
{
    QString file; // the target's name in the folder
    // Saves the target (what it writes changes with the round): nullopt
    // when saved, or the reason shown.
    std::function<std::optional<QString>(const QString& target, int round)> save;
    // Whether the target holds a whole file of this writer, the old or the new.
    std::function<bool(const QString& target)> whole;
    // Checked once nobody saves: whether the saved state as a whole is one the
    // program opens (the key set-up: the database's file secret and the file).
    std::function<bool(const QString& target)> opens = nullptr;
    QByteArray initial = {}; // what the target holds before the first save; empty: nothing
};

class WriterStressTest : public testsupport::KeyPhachFixture, public ::testing::WithParamInterface<const char*>
{
protected:
    static inline const QString Key = u"ABCD-EFGH-JKLM"_s;

    void SetUp() override
    {
        KeyPhachFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // no message is scripted: the messages a failing save shows are its reasons
        m_shown = std::make_unique<ScriptedMessageScope>([](const QString&) {});
        m_folder = tempFile(u"out"_s);
        m_results = tempFile(u"results"_s);
        ASSERT_TRUE(QDir().mkpath(m_folder));
        ASSERT_TRUE(QDir().mkpath(m_results));
        m_database = contents(SchoolDbPath);
        ASSERT_FALSE(m_database.isEmpty());
        buildWriters();
    }

    void TearDown() override
    {
        files::setSyncObserver({});
        m_shown.reset();
        KeyPhachFixture::TearDown();
    }

    QString target(const StressWriter& w) const { return m_folder + u'/' + w.file; }

    // The last message shown, as the reason of a save that only says it failed.
    QString lastMessage() const
    {
        const auto& shown = m_shown->host().shown();
        return shown.isEmpty() ? u"(no message)"_s : shown.constLast().parsed().plainText();
    }

    static std::optional<QString> reasonOf(bool saved, const QString& reason)
    {
        return saved ? std::nullopt : std::optional<QString>(reason);
    }

    static bool isWholeDatabase(const QString& path) { return db::isDatabaseFile(path); }

    void buildWriters()
    {
        // two of each kind of content, so that the old and the new file differ
        const auto book = [](const QString& title) {
            sheet::SheetWriter b;
            b.setText(0, 0, title);
            for (int i = 0; i < 2000; ++i)
                b.setText(i + 1, 1, u"Nguyễn Văn An %1"_s.arg(i));
            return b;
        };
        const std::vector<sheet::SheetWriter> books{book(u"Danh sách học sinh"_s), book(u"Danh sách dự thi"_s)};
        std::vector<QByteArray> workbooks;
        for (const auto& b : books)
            workbooks.push_back(b.toBytes());
        std::vector<QByteArray> pdfs;
        for (const char* name : {"Tran Thi Binh", "Le Van Cuong"}) {
            QByteArray pdf = "%PDF-1.4\n";
            for (int i = 0; i < 20000; ++i)
                pdf += QByteArray("BT /F1 12 Tf 72 712 Td (") + name + ") Tj ET\n";
            pdfs.push_back(pdf);
        }
        std::vector<QString> keyTexts{u"ABCD-EFGH-IJKL"_s, u"MNPQ-RSTU-VWXY"_s};
        std::vector<QByteArray> keyFiles;
        for (const QString& k : keyTexts)
            keyFiles.push_back(*keyfile::KeyFileBytes(u"Thi học kỳ I"_s, u"2026-2027"_s, k, 1, 2));
        const auto oneOf = [](std::vector<QByteArray> wholeFiles) {
            return [wholeFiles](const QString& path) {
                const QByteArray bytes = contents(path);
                return std::find(wholeFiles.begin(), wholeFiles.end(), bytes) != wholeFiles.end();
            };
        };

        m_writers["sheet"] = {u"ds.xls"_s,
                              [books](const QString& path, int round) {
                                  const sheet::SheetWriteError e = books[size_t(round % 2)].save(path);
                                  return reasonOf(e.kind == sheet::SheetWriteError::Kind::None, e.message());
                              },
                              oneOf(workbooks)};
        m_writers["print"] = {u"in.pdf"_s,
                              [pdfs](const QString& path, int round) {
                                  const vp::FileError e = vp::writeWholeFile(path, pdfs[size_t(round % 2)]);
                                  return reasonOf(!e.failed(), e.reason());
                              },
                              oneOf(pdfs)};
        m_writers["key file"] = {u"KeyPhach.key"_s,
                                 [keyTexts](const QString& path, int round) {
                                     const bool saved = keyfile::WriteKeyPhachFile(
                                         u"Thi học kỳ I"_s, u"2026-2027"_s, keyTexts[size_t(round % 2)], 1, 2,
                                         path);
                                     return reasonOf(saved, u"(the key file was not written)"_s);
                                 },
                                 oneOf(keyFiles)};
        m_writers["key set-up"] = {
            u"Khoa.key"_s,
            [](const QString& path, int) -> std::optional<QString> {
                anonkey::KeySetup setup;
                setup.type = 2;
                setup.key = Key;
                setup.currentKey = Key;
                setup.keyFilePath = path;
                setup.examName = CurrentExam.ExamName;
                setup.schoolYear = CurrentSchoolYear;
                try {
                    const anonkey::SetupOutcome outcome = anonkey::SaveKey(YearConnection, ExamCode, setup);
                    return reasonOf(outcome == anonkey::SetupOutcome::Saved, u"outcome %1"_s.arg(int(outcome)));
                } catch (const db::DbException& e) {
                    return e.reason().isEmpty() ? e.description() : e.reason();
                }
            },
            [](const QString& path) { return anonkey::IsKeyShape(keyfile::ReadKeyPhachFile(path).trimmed()); },
            // the database's file secret is the file's, or the waiting file's that the next
            // reading puts in place
            [this](const QString& path) {
                const QString hash = YearConnection
                                         .scalar(u"SELECT KeyPhachPassword2 FROM exmInfo WHERE ExamCode = ?"_s,
                                                 {ExamCode})
                                         .toString()
                                         .trimmed();
                return VerifyPassword(hash, keyfile::ReadKeyPhachFile(path))
                    || VerifyPassword(hash, keyfile::ReadKeyPhachFile(keyfile::WaitingPath(path)));
            }};
        m_writers["archive"] = {u"KT01.exm"_s,
                                [this](const QString& path, int) {
                                    const bool saved = BackupExamData(YearConnection, path);
                                    return reasonOf(saved, saved ? QString() : lastMessage());
                                },
                                isWholeDatabase};
        m_writers["database copy"] = {u"copy.brx"_s,
                                      [](const QString& path, int) -> std::optional<QString> {
                                          try {
                                              db::compactInto(SchoolDbPath, path);
                                              return std::nullopt;
                                          } catch (const db::DbException& e) {
                                              return e.reason().isEmpty() ? e.description() : e.reason();
                                          }
                                      },
                                      isWholeDatabase};
        m_writers["school data"] = {u"Truong.brx"_s,
                                    [this](const QString& path, int) {
                                        const bool saved = CompactDatabase(path);
                                        return reasonOf(saved, saved ? QString() : lastMessage());
                                    },
                                    isWholeDatabase, nullptr, m_database};
    }

    // The user's own files beside the target, named like temporary files of other names.
    std::map<QString, QByteArray> decoys() const
    {
        return {
            {u"School.brx.Ab12Cd.tmp"_s, m_database},
            {u"notes.abc123.tmp"_s, QByteArray()},
            {u".ds.xls.backup"_s, m_workbook},
        };
    }

    // A fresh folder with the decoys and the target as one save made it.
    void prepare(StressWriter& w)
    {
        QDir(m_folder).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(m_folder));
        if (m_workbook.isEmpty()) {
            sheet::SheetWriter b;
            b.setText(0, 0, u"Bản sao của tôi"_s);
            m_workbook = b.toBytes();
        }
        for (const auto& [name, bytes] : decoys())
            ASSERT_TRUE(writeFile(m_folder + u'/' + name, bytes));
        if (!w.initial.isEmpty()) {
            ASSERT_TRUE(writeFile(target(w), w.initial));
        }
        const std::optional<QString> reason = w.save(target(w), 0);
        ASSERT_FALSE(reason.has_value()) << reason->toStdString();
        ASSERT_TRUE(w.whole(target(w)));
    }

    // What stands beside the target besides the decoys, and the decoys that are gone or changed.
    struct Beside
    {
        QStringList left;
        QStringList decoysLost;
    };
    Beside beside(const StressWriter& w) const
    {
        Beside b;
        const auto own = decoys();
        for (const QString& name : entries(m_folder)) {
            if (name != w.file && !own.count(name))
                b.left << name;
        }
        for (const auto& [name, bytes] : own) {
            if (!QFileInfo::exists(m_folder + u'/' + name) || contents(m_folder + u'/' + name) != bytes)
                b.decoysLost << name;
        }
        return b;
    }

    // Makes a forked child another program of its own: the parent's SQLite
    // connections are never used nor closed here (their handles are kept, so
    // that nothing of them is released) and the child opens its own; the
    // random numbers (the temporary files' names) do not repeat the parent's
    // nor another child's: the shared generator, which cannot be seeded
    // again, is moved on by a random count of draws, as if each program had
    // seeded its own.
    static void becomeAnotherProgram()
    {
        std::vector<quint32> draws(1 << 16);
        for (quint32 skip = QRandomGenerator::system()->bounded(1u << 22); skip > 0;) {
            const quint32 n = std::min<quint32>(skip, quint32(draws.size()));
            QRandomGenerator::global()->fillRange(draws.data(), n);
            skip -= n;
        }
        static auto* kept = new std::vector<db::Connection>{YearConnection, SchoolConnection, SystemConnection};
        (void)kept;
        YearConnection = db::Connection::open(YearDbPath);
        SchoolConnection = db::Connection::open(SchoolDbPath);
        SystemConnection = db::Connection::open(systemPathInChild());
    }
    static QString& systemPathInChild()
    {
        static QString path;
        return path;
    }

    std::unique_ptr<ScriptedMessageScope> m_shown;
    QString m_folder;
    QString m_results;
    QByteArray m_database;
    QByteArray m_workbook;
    std::map<std::string, StressWriter> m_writers;
};

// The saves killed at random moments, one after the other, then one save.
TEST_P(WriterStressTest, KilledSavesLeaveTheOldOrNewFileAndNothingAfterTheNextSave)
{
    StressWriter& w = m_writers.at(GetParam());
    systemPathInChild() = systemDbPath();
    ASSERT_NO_FATAL_FAILURE(prepare(w));

    // How long a save takes and how many flushes it makes, to spread the kills over it.
    int flushes = 0;
    files::setSyncObserver([&flushes](const QString&) { ++flushes; });
    long window = 0;
    for (int i = 1; i <= 2; ++i) {
        const auto start = std::chrono::steady_clock::now();
        ASSERT_FALSE(w.save(target(w), i).has_value());
        window = std::max<long>(window, long(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - start)
                                              .count()));
    }
    files::setSyncObserver({});
    flushes = std::max(1, flushes / 2);
    window = window * 5 / 4 + 500;

    std::mt19937 random(unsigned(Seed) * 7919u + unsigned(qHash(QByteArray(GetParam()))));
    std::map<QString, int> phases;   // where the kills landed
    std::map<QString, int> leftNow;  // kinds of what each kill left at once
    int killsLeaving = 0;
    QStringList notWhole;
    QStringList known = beside(w).left;
    for (int kill = 0; kill < Kills; ++kill) {
        int progress[2];
        ASSERT_EQ(::pipe(progress), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(progress[0]);
            progressFd = progress[1];
            becomeAnotherProgram();
            files::setSyncObserver([](const QString&) { tell('F'); });
            tell('S');
            w.save(target(w), kill + 3);
            tell('D');
            for (;;)
                ::pause();
        }
        ::close(progress[1]);
        QByteArray told; // what the child told before it was killed
        char got = 0;
        const auto next = [&] {
            if (::read(progress[0], &got, 1) != 1)
                return false;
            told += got;
            return true;
        };
        next();
        if (kill % 3 == 2) {
            // around a flush: once the k-th flush began, a moment later
            const int k = 1 + int(random() % unsigned(flushes));
            for (int seen = 0; seen < k && next() && got == 'F';)
                ++seen;
            sleepMicroseconds(long(random() % 2000));
        } else {
            sleepMicroseconds(long(random() % unsigned(window)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::fcntl(progress[0], F_SETFL, O_NONBLOCK);
        while (next()) {
        }
        ::close(progress[0]);
        // before its first flush (making and writing the file), from the start
        // of its k-th flush on (of the file, of the folder after the rename), or done
        const QString phase = !told.startsWith('S') ? u"before it began"_s
            : told.contains('D')                    ? u"after it was done"_s
            : told.contains('F')                    ? u"from flush %1/%2"_s.arg(told.count('F')).arg(flushes)
                                                    : u"while writing"_s;
        ++phases[phase];

        if (!w.whole(target(w)) || (w.opens && !w.opens(target(w))))
            notWhole << u"kill %1 (%2)"_s.arg(kill).arg(phase);
        QStringList now = beside(w).left;
        if (Verbose)
            std::printf("[stress] %s kill %d %s: %s\n", GetParam(), kill, qPrintable(phase),
                        qPrintable(now.join(u' ')));
        bool left = false;
        for (const QString& name : now) {
            if (!known.contains(name)) {
                ++leftNow[kindOf(m_folder + u'/' + name)];
                left = true;
            }
        }
        killsLeaving += left ? 1 : 0;
        known = now;
    }

    const std::optional<QString> reason = w.save(target(w), 1);
    EXPECT_FALSE(reason.has_value()) << reason->toStdString();
    EXPECT_TRUE(w.whole(target(w)));
    if (w.opens) {
        EXPECT_TRUE(w.opens(target(w)));
    }
    const Beside end = beside(w);
    std::map<QString, int> leftAtEnd;
    for (const QString& name : end.left)
        ++leftAtEnd[kindOf(m_folder + u'/' + name)];
    std::printf("[stress] %s: %d kills (%s); %d left a file at once (%s); target not whole after %lld; "
                "after one more save beside the target: %s; decoys lost: %s\n",
                GetParam(), Kills, qPrintable(tally(phases)), killsLeaving, qPrintable(tally(leftNow)),
                static_cast<long long>(notWhole.size()), qPrintable(tally(leftAtEnd)),
                end.decoysLost.isEmpty() ? "none" : qPrintable(end.decoysLost.join(u", "_s)));
    std::fflush(stdout);

    EXPECT_TRUE(notWhole.isEmpty()) << notWhole.join(u", "_s).toStdString();
    EXPECT_TRUE(end.left.isEmpty()) << end.left.join(u' ').toStdString();
    EXPECT_TRUE(end.decoysLost.isEmpty()) << end.decoysLost.join(u' ').toStdString();
}

// Three programs save the same target over and over at the same time.
TEST_P(WriterStressTest, SavesSideBySideAllSucceedWholeAndLeaveNothing)
{
    StressWriter& w = m_writers.at(GetParam());
    systemPathInChild() = systemDbPath();
    ASSERT_NO_FATAL_FAILURE(prepare(w));

    std::vector<pid_t> children;
    for (int c = 0; c < SideBySide; ++c) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int saves = 0;
            int broken = 0;
            std::map<QString, int> failures;
            try {
                becomeAnotherProgram();
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
                for (int round = c; std::chrono::steady_clock::now() < end; round += SideBySide) {
                    const std::optional<QString> reason = w.save(target(w), round);
                    if (reason) {
                        ++failures[reason->simplified()];
                    } else {
                        ++saves;
                        broken += w.whole(target(w)) ? 0 : 1;
                    }
                }
            } catch (const std::exception& e) {
                ++failures[u"thrown: "_s + QString::fromLocal8Bit(e.what())];
            }
            QFile out(m_results + u"/%1.txt"_s.arg(c));
            if (out.open(QIODevice::WriteOnly)) {
                out.write(QByteArray::number(saves) + ' ' + QByteArray::number(broken) + '\n');
                for (const auto& [reason, n] : failures)
                    out.write(QByteArray::number(n) + '\t' + reason.toUtf8() + '\n');
                out.close();
            }
            ::_exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    int saves = 0;
    int broken = 0;
    int failed = 0;
    std::map<QString, int> reasons;
    for (int c = 0; c < SideBySide; ++c) {
        const QList<QByteArray> lines = contents(m_results + u"/%1.txt"_s.arg(c)).split('\n');
        ASSERT_FALSE(lines.isEmpty());
        const QList<QByteArray> counts = lines.first().split(' ');
        ASSERT_EQ(counts.size(), 2) << c;
        saves += counts[0].toInt();
        broken += counts[1].toInt();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype tab = lines[i].indexOf('\t');
            if (tab < 0)
                continue;
            const int n = lines[i].left(tab).toInt();
            failed += n;
            reasons[QString::fromUtf8(lines[i].mid(tab + 1))] += n;
        }
    }
    EXPECT_TRUE(w.whole(target(w)));
    if (w.opens) {
        // as the next program to read the key finds it
        anonkey::ReadStoredKey(YearConnection, ExamCode);
        EXPECT_TRUE(w.opens(target(w)));
    }
    const Beside end = beside(w);
    std::map<QString, int> leftAtEnd;
    for (const QString& name : end.left)
        ++leftAtEnd[kindOf(m_folder + u'/' + name)];
    std::printf("[stress] %s side by side: %d processes x %d s: %d saves done, %d failed (%s); %d not whole; "
                "beside the target: %s; decoys lost: %s\n",
                GetParam(), SideBySide, Seconds, saves, failed, qPrintable(tally(reasons)), broken,
                qPrintable(tally(leftAtEnd)),
                end.decoysLost.isEmpty() ? "none" : qPrintable(end.decoysLost.join(u", "_s)));
    std::fflush(stdout);

    EXPECT_GT(saves, 0);
    EXPECT_EQ(failed, 0) << tally(reasons).toStdString();
    EXPECT_EQ(broken, 0);
    EXPECT_TRUE(end.left.isEmpty()) << end.left.join(u' ').toStdString();
    EXPECT_TRUE(end.decoysLost.isEmpty()) << end.decoysLost.join(u' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, WriterStressTest,
                         ::testing::Values("sheet", "print", "key file", "key set-up", "archive", "database copy",
                                           "school data"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name;
                             for (const char* c = info.param; *c; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             }
                             return name;
                         });

} // namespace
