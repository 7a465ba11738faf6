#include "data/YearData.h"

#include "common/Messages.h"
#include "common/RecordsetHelpers.h"
#include "common/SmallHelpers.h"
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/ExamArchive.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "data/SettingsRows.h"
#include "platform/msgbox/MessageMarkup.h"
#include "platform/settings/RegistryStore.h"

#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The text after the last "/" of a path.
QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString yearCaption()
{
    return ProductTitle() + u" ["_s + fileNameOf(YearDbPath) + u"]"_s;
}

// Opens YearConnection on the file, compacting it once when it will not
// open. False after the failure has been reported.
bool openYearDatabase(const QString& path)
{
    if (OpenJetConnection(path, YearConnection))
        return true;
    if (!CompactDatabase(path)) {
        ShowMessage(ProductTitle(), u"Không <b>mở<nb> được dữ liệu năm học nhà trường!<br>Có thể <b>mở<nb> tệp dữ "
                                    u"liệu <b>đã được<nb> sao lưu!<bo Đồ&ng ý><ie>"_s);
        return false;
    }
    if (!OpenJetConnection(path, YearConnection)) {
        ShowMessage(ProductTitle(), u"Dữ liệu năm học nhà trường bị lỗi, hãy liên hệ với Kalvoro!<bo Đồ&ng ý><ie>"_s);
        return false;
    }
    return true;
}

// The tables of the sibling product's school-year database that the opening
// itself reads (pupils and teachers for the operators) and that every window
// after it needs. A file without them (an empty file, another program's
// database) is no school-year data: nothing is created in it.
bool isSchoolYearDatabase(const db::Connection& connection)
{
    const QStringList tables = {u"mDSHocsinh"_s, u"mDSLophoc"_s, u"mDSMonhoc"_s, u"mDSGiaovien"_s};
    for (const QString& table : tables) {
        if (!TableExists(table, connection))
            return false;
    }
    return true;
}

QString notSchoolYearDataMessage(const QString& path)
{
    return u"<b>Tệp dữ liệu năm học<nb> "_s + msgbox::escapeMarkup(fileNameOf(path))
        + u" <b>không phải là dữ liệu năm học nhà trường<nb> hoặc chưa có dữ liệu.<br>Phần mềm không thể làm "
          u"việc được với tệp dữ liệu này<b>!<nb><bo Đó&ng><ie>"_s;
}

// The data is of a later version than the program: refused, closed, and the
// program's own pointer at it forgotten so that the next start does not open
// it again. The sibling product's values are never touched.
void refuseNewerData()
{
    ShowMessage(ProductTitle(),
                u"<b>Dữ liệu hiện thời có phiên bản lớn hơn phiên bản phần mềm TSN hiện tại<nb>.<br>Bạn phải cài đặt "
                u"lại phần mềm TSN có phiên bản cao hơn, sau đó thực hiện mở lại...<b>!<nb><bo Đó&ng><ie>"_s);
    dataHost().closeData();
    try {
        RegistryStore::removeValue(OwnRegistryKey, u"LastWorkingDB"_s);
        RegistryStore::sync();
    } catch (...) {
        // Forgetting the pointer is a courtesy: the data is refused either way.
    }
}

// The state follows the tables. exmSYSVARS says an exam is loaded while
// exmInfo holds none: every command would stay shut behind the exam guards.
// It says none is loaded while exmInfo holds one (an import of an older copy
// killed before it recorded the exam): backup, lock and a new exam would all
// be refused.
void repairExamDataStatus()
{
    const qint64 exams = YearConnection
                             .scalar(u"SELECT count(*) FROM exmInfo WHERE (ExamCode <> 'sys') AND (ExamCode <> '')"_s)
                             .toLongLong();
    quint8 status = ExamDataStatus;
    if (exams == 0 && ExamDataStatus != 0)
        status = 0;
    else if (exams > 0 && ExamDataStatus == 0)
        status = 1;
    else
        return;
    WriteSetting(YearConnection, SettingsTable::Exam, u"examDataStatus"_s, QString::number(status));
}

} // namespace

bool MoDLNamHoc(QString& year)
{
    std::optional<BusyPointer> busy(std::in_place);

    // Opening the school-year database; errors here are reported.
    try {
        QString schoolYear = year;
        if (schoolYear.isEmpty() && !GetLastOpenState(schoolYear))
            return false;
        const QString path = SchoolYearFilePath(DataDir, GetSchoolFileBaseName(), schoolYear);
        if (!FileExists(path)) {
            if (!year.isEmpty()) {
                ShowMessage(ProductTitle(), u"Dữ liệu của niên khoá <b>"_s + msgbox::escapeMarkup(year)
                                                + u"<nb> không tồn tại.<br>Bạn hãy kiểm tra lại.<ix><bo Đóng>"_s);
            }
            return false;
        }
        if (!openYearDatabase(path))
            return false;
        CurrentSchoolYear = schoolYear;
        YearDbPath = path;
        RemoveBackupLeftovers(QFileInfo(ExamArchivePath(u"_"_s)).path());
        dataHost().setCaption(yearCaption());
    } catch (...) {
        const ErrorInfo error = CaptureError();
        if (YearConnection.isOpen())
            YearConnection.close();
        ShowGlobalError(u"MoDLNamHoc"_s, error);
        return false;
    }

    // From here on a failure closes the data again.
    try {
        if (!isSchoolYearDatabase(YearConnection)) {
            ShowMessage(ProductTitle(), notSchoolYearDataMessage(YearDbPath));
            dataHost().closeData();
            return false;
        }
        switch (PrepareExamTables(YearConnection)) {
        case ExamTablesStatus::Ready:
            break;
        case ExamTablesStatus::NewerData:
            refuseNewerData();
            return false;
        case ExamTablesStatus::Failed:
            // The tables are as they were and the reason has been shown.
            dataHost().closeData();
            return false;
        }
        // The class lookups of the reports; data that cannot take it opens without it.
        AddPupilClassIndex(YearConnection);

        RecordsetPtr count;
        if (!OpenRecordset(u"SELECT count(*) FROM exmInfo"_s, YearConnection, count)) {
            dataHost().closeData();
            return false;
        }
        if (count->value(0).toLongLong() < 1) {
            // No exam in the working tables: empty them and take the
            // school's operators of this school year. Their passwords stay in
            // the school's list until each operator logs in: hashing them all
            // at every opening would cost more than the rest of it.
            ClearExamTables(YearConnection);
            CopyOperatorsFromSchool(YearConnection, SchoolDbPath, CopiedPasswords::KeptBySchool);
        } else {
            LoadCurrentExamInfo(YearConnection);
            dataHost().setCaption(yearCaption() + u"["_s + CurrentExam.ExamCode + u":"_s + CurrentExam.ExamDate
                                  + u"]"_s);
        }
        CloseRecordset(count);
        LoadExamSysVars();
        repairExamDataStatus();
    } catch (...) {
        CaptureError();
        dataHost().closeData();
        return false;
    }

    busy.reset();
    if (dataHost().showLogin())
        return true;
    dataHost().closeData();
    return false;
}
