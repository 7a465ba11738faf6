#include "data/SchoolData.h"

#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/SchoolSettingsLoader.h"
#include "data/SettingsRows.h"
#include "platform/files/WholeFile.h"
#include "platform/db/LockMarker.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/settings/RegistryStore.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Held while a database of the folder is compacted. The copy has one name for
// every program (the file's name with ".bak"), so two programs compacting the
// same file take turns rather than delete or rename each other's copy. A
// folder that gives no such lock (some network shares) is compacted without
// one, as before.
class CompactionTurn
{
public:
    explicit CompactionTurn(const QString& folder)
        : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~CompactionTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CompactionTurn(const CompactionTurn&) = delete;
    CompactionTurn& operator=(const CompactionTurn&) = delete;

private:
    int m_fd;
};

const QString LastWorkingDbValue = u"LastWorkingDB"_s;
const QString LastWorkingDirValue = u"LastWorkingDir"_s;
const QString SchoolYearValue = u"Nienkhoa"_s;

ConnectionOpener& opener()
{
    static ConnectionOpener current;
    return current;
}

// The version a school database must have at least.
const QList<int> MinimumSchoolVersion = {5, 0};

// "5.0" -> {5, 0}; nullopt for a text that is not dot-separated whole numbers.
std::optional<QList<int>> parseVersion(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    QList<int> numbers;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 6)
            return std::nullopt;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        numbers.append(part.toInt());
    }
    return numbers;
}

// Compares version numbers part by part, a missing part counting as 0.
int compareVersions(const QList<int>& a, const QList<int>& b)
{
    for (qsizetype i = 0; i < qMax(a.size(), b.size()); ++i) {
        const int x = a.value(i, 0);
        const int y = b.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

[[noreturn]] void throwTypeMismatch()
{
    throw db::DbException(13, u"Type mismatch"_s, u"Tessarin"_s);
}

} // namespace

// ---------------------------------------------------------------------------
// Paths

QString FolderOfPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.left(slash);
}

QString SchoolYearFilePath(const QString& folder, const QString& baseName, const QString& schoolYear)
{
    const QString separator = folder.endsWith(u'/') ? QString() : u"/"_s;
    return folder + separator + baseName + schoolYear.left(4) + u".brx"_s;
}

void SetPathsFromYearFile(const QString& yearPath)
{
    if (yearPath.size() < 8)
        throwTypeMismatch();
    const QString digits = yearPath.mid(yearPath.size() - 8, 4);
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            throwTypeMismatch();
    }
    const int firstYear = digits.toInt();
    YearDbPath = yearPath;
    DataDir = FolderOfPath(yearPath);
    SchoolDbPath = yearPath.left(yearPath.size() - 8) + u".brx"_s;
    CurrentSchoolYear = digits + u'-' + QString::number(firstYear + 1);
}

QString GetSchoolFileBaseName()
{
    if (SchoolDbPath.isEmpty())
        return QString();
    QString name = SchoolDbPath.mid(SchoolDbPath.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    return name;
}

// ---------------------------------------------------------------------------
// Connections

void SetConnectionOpener(ConnectionOpener newOpener)
{
    opener() = std::move(newOpener);
}

bool OpenJetConnection(const QString& path, db::Connection& connection)
{
    try {
        if (connection.isOpen())
            connection.close();
        connection = opener() ? opener()(path) : db::Connection::open(path);
        if (connection.isOpen()) {
            // An exam's records and marks lie room by room and subject by
            // subject, as they were saved, while many reads go by pupil: with
            // SQLite's own 2 MB a read of a large exam would fetch the same
            // pages from the file again and again. The cache only grows with
            // the pages read. (Archives and other files read once keep the
            // small cache: filling a large one costs more than it saves.)
            connection.execute(u"PRAGMA cache_size = -65536"_s); // KiB
            return true;
        }
    } catch (const db::DbException&) {
        // A file that does not open gives false; the caller says so.
    }
    connection = db::Connection();
    return false;
}

bool CompactDatabase(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        ShowMessage(ProductTitle(), u"Tên tệp "_s + msgbox::escapeMarkup(path) + u" không đúng!<bo Đồng ý><ie>"_s);
        return false;
    }
    // beside the file itself, where the path is a link, so that the copy can take its place
    const QString copy = files::finalPath(path) + u".bak"_s;
    const CompactionTurn turn(QFileInfo(copy).absolutePath());
    const bool markerFound = QFile::exists(db::LockMarker::markerPath(path));
    try {
        if (QFile::exists(copy) && !QFile::remove(copy))
            throw db::DbException(db::ErrorCode::GeneralFailure, u"The old copy cannot be deleted."_s, QString(),
                                  u"Không xoá được bản sao cũ của tệp dữ liệu."_s, db::Cause::ReadOnly);
        // A marker whose program still runs means the file is in use: it is
        // neither removed nor compacted under that program.
        if (markerFound && !db::LockMarker::removeStale(path))
            return true;
        // a file that the copy could not replace is not copied first
        if (const files::FileError e = files::checkReplaceable(path); e.failed())
            throw db::fileException(e, u"CompactDatabase"_s);
        db::compactInto(path, copy);
        // The copy replaces the original in one step: there is no moment
        // without a database file, and a failure leaves the original.
        if (const files::FileError e = files::replaceFile(copy, path); e.failed()) {
            QFile::remove(copy);
            throw db::fileException(e, u"CompactDatabase"_s);
        }
        return true;
    } catch (const db::DbException& e) {
        // A file damaged beyond a whole copy is left as it was: the caller
        // opens it once more, and that fails with its message that the data
        // is damaged.
        if (markerFound || e.cause() == db::Cause::Corrupt)
            return true;
        ShowMessage(ProductTitle(),
                    WithErrorReason(u"Lỗi trong khi tối ưu dữ liệu, có thể do:<br>  -Tên tệp cần tối ưu đặt thuộc "
                                    u"tính read only<br>  - Không đủ dung lượng ổ đĩa.<br>  - Không được quyền ghi lên "
                                    u"ổ đĩa,....<br>Không thể tiếp tục tối ưu dữ liệu được!<bo Đồng ý><ie>"_s,
                                    CaptureError()));
        return false;
    }
}

void CloseDataConnections()
{
    if (YearConnection.isOpen()) {
        ExamDataStatus = 0;
        YearConnection.close();
    }
    if (SchoolConnection.isOpen())
        SchoolConnection.close();
}

void CloseAllConnections()
{
    CloseDataConnections();
    if (SystemConnection.isOpen())
        SystemConnection.close();
}

// ---------------------------------------------------------------------------
// Settings store

bool GetLastOpenState(QString& year)
{
    try {
        const QString baseName = GetSchoolFileBaseName();
        const QString key = SiblingRegistryKey + u'/' + baseName;
        if (baseName.isEmpty() || !RegistryStore::keyExists(key)) {
            year.clear();
            return false;
        }
        if (!RegistryStore::hasValue(key, SchoolYearValue))
            return false;
        year = RegistryStore::value(key, SchoolYearValue).toString();
        return !year.isEmpty();
    } catch (...) {
        ShowGlobalError(u"GetLastOpenState"_s, CaptureError());
        return false;
    }
}

bool MoDLTruoc()
{
    BusyPointer busy;
    try {
        QString key = OwnRegistryKey;
        RegistrySource = 1;
        if (!RegistryStore::keyExists(key)) {
            key = SiblingRegistryKey;
            RegistrySource = 2;
            if (!RegistryStore::keyExists(key)) {
                RegistrySource = 0;
                return false;
            }
        }
        // The own key without the value does not fall back to the sibling's key.
        if (!RegistryStore::hasValue(key, LastWorkingDbValue))
            return false;
        const QString lastPath = RegistryStore::value(key, LastWorkingDbValue).toString();
        // An empty value names no data: as good as a missing one.
        if (lastPath.isEmpty())
            return false;
        if (!FileExists(lastPath))
            return false;

        if (RegistrySource == 1) {
            SetPathsFromYearFile(lastPath);
            return true;
        }
        SchoolDbPath = lastPath;
        DataDir = FolderOfPath(lastPath);
        QString year;
        if (!GetLastOpenState(year))
            return false;
        CurrentSchoolYear = year;
        YearDbPath = SchoolYearFilePath(DataDir, GetSchoolFileBaseName(), CurrentSchoolYear);
        return true;
    } catch (...) {
        ShowGlobalError(u"MoDLTruoc"_s, CaptureError());
        return false;
    }
}

void SaveLastWorkingDir(const QString& folder)
{
    RegistryStore::setValue(OwnRegistryKey, LastWorkingDirValue, folder);
    RegistryStore::setValue(OwnRegistryKey, LastWorkingDbValue, YearDbPath);
    RegistryStore::sync();
}

// ---------------------------------------------------------------------------
// School database

QString GetSchoolVersion()
{
    try {
        const std::optional<QVariant> value = ReadSetting(SchoolConnection, SettingsTable::School, u"VERSION"_s);
        return value && !value->isNull() ? value->toString().trimmed() : QString();
    } catch (const db::DbException&) {
        ReportBatchOpenFailure(CaptureError(), false);
        // This report has always named the error of reading the recordset
        // that failed to open: "object closed".
        ShowMessage(ProductTitle(), u"Error "_s + QString::number(db::ErrorCode::ObjectClosed)
                                        + u"Global Module - Get Version Function.<br>Lỗi trong khi lấy phiên "
                                          u"bản.<bo Đồ&ng ý><ie>"_s);
        return QString();
    }
}

bool ReOpenData()
{
    BusyPointer busy;
    try {
        if (!OpenJetConnection(SchoolDbPath, SchoolConnection)) {
            if (!CompactDatabase(SchoolDbPath)) {
                ShowMessage(ProductTitle(), u"Không <b>mở<nb> được dữ liệu trường!<br>Có thể <b>mở<nb> tệp dữ liệu "
                                            u"<b>đã được<nb> sao lưu!<bo Đồ&ng ý><ie>"_s);
                return false;
            }
            if (!OpenJetConnection(SchoolDbPath, SchoolConnection)) {
                ShowMessage(ProductTitle(), u"Dữ liệu trường bị lỗi, hãy liên hệ với Kalvoro!<bo Đồ&ng ý><ie>"_s);
                return false;
            }
        }

        // The format is checked before anything is recorded: a refused
        // database leaves the settings store and its own settings untouched.
        const QString version = GetSchoolVersion();
        const std::optional<QList<int>> number = parseVersion(version);
        if (!number) {
            ShowMessage(ProductTitle(), u"Dữ liệu có <b>định dạng<nb> không đúng!<bo Đó&ng><ie>"_s);
            SchoolConnection.close();
            SchoolConnection = db::Connection();
            return false;
        }
        if (compareVersions(*number, MinimumSchoolVersion) < 0) {
            ShowMessage(ProductTitle(),
                        u"Bạn đang mở dữ liệu <b>Brevant "_s + msgbox::escapeMarkup(version)
                            + u"<nb>!<br>Cần phải <b><i>chuyển<ni><nb>  dữ liệu sang định dạng <b><i>Brevant "
                              u"2.0<ni><nb>!<br>Hãy sử dụng chương trình <b>Brevant<nb> để chuyển đổi sang Version "
                              u"5.0?<bo Đó&ng><ix>"_s);
            return false;
        }

        SaveLastWorkingDir(DataDir);
        SetCurrentFilePath(SchoolDbPath);
        return LoadSchoolSettings();
    } catch (...) {
        ShowGlobalError(u"ReOpenData"_s, CaptureError());
        return false;
    }
}
