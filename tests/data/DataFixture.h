#pragma once
// Shared fixture of the data tests: a temporary folder holding a program
// folder with a copy of the built System.brx and, on request, a sample school
// in a data folder beside it. The settings store (the registry stand-in)
// points at a file of its own inside the folder, AppPath at the program
// folder, SystemConnection at the copied System.brx; every shared value of
// the data layer starts empty and every connection is closed again when the
// test ends.
//
//   class MyTest : public testsupport::DataFixture {};
//   TEST_F(MyTest, Something)
//   {
//       const SampleSchoolResult& s = writeSchool({.charset = 1});
//       openSchoolConnections();      // SchoolConnection and YearConnection, paths set
//       ...
//   }
#include "data/CurrentExam.h"
#include "data/DataHost.h"
#include "data/PasswordHash.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/settings/RegistryStore.h"
#include "sample-school/SampleSchool.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <functional>
#include <gtest/gtest.h>

#ifndef TESSARIN_BINARY_DIR
#error "the data tests are built with TESSARIN_BINARY_DIR"
#endif

namespace testsupport {

struct DataSchoolOptions
{
    int charset = 3;                                   // 1 TCVN3, 2 VNI, 3 Unicode, 4 VISCII
    int pupils = 60;
    int year = 2026;                                   // school year 2026-2027
    QString name = QStringLiteral("Truong");           // base name of the school file
    QString folder = QStringLiteral("data");           // data folder, inside the temporary folder
    quint32 seed = 1;
    bool pointRegistry = true;                         // own key's LastWorkingDB names the year file
    int startOfYearPerGrade = 0;                       // admitted pupils a grade in the start-of-year list
};

// Path of the System.brx the build made.
inline QString builtSystemDatabase()
{
    return QString::fromUtf8(TESSARIN_BINARY_DIR "/bin/System.brx");
}

// Every shared value of the data layer back to its state at program start,
// through the reset of each module that owns some.
inline void resetDataState()
{
    ResetSchoolDataState();
    ResetCurrentExamState();
    ResetSchoolSettingsState();
}

// A stand-in for the main window: answers the login as told, records the
// caption, the closes and the logins, and keeps count of the busy pointer.
class FakeDataHost : public DataHost
{
public:
    bool acceptLogin = true;
    int logins = 0;
    int closes = 0;
    int menuUpdates = 0;
    int busyDepth = 0;             // back to 0 when every busy pointer was restored
    int busyDepthAtLogin = -1;     // busy pointers on while the login was shown
    QString caption;
    std::function<void()> onLogin; // runs while the login is shown

    bool showLogin() override
    {
        ++logins;
        busyDepthAtLogin = busyDepth;
        if (onLogin)
            onLogin();
        return acceptLogin;
    }
    void closeData() override
    {
        ++closes;
        DataHost::closeData();
    }
    void setCaption(const QString& text) override { caption = text; }
    void updateMenuState() override { ++menuUpdates; }
    void setBusy(bool busy) override { busyDepth += busy ? 1 : -1; }
};

class DataFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetDataState();
        // Operators' hashes of the program's form, quick to make and check.
        SetPasswordHashCost(PasswordHashCost::Minimal);
        m_previousRegistry = RegistryStore::location();
        RegistryStore::setLocation(m_dir.file(QStringLiteral("registry.ini")));

        m_appDir = m_dir.file(QStringLiteral("app"));
        ASSERT_TRUE(QDir().mkpath(m_appDir));
        AppPath = m_appDir;
        ASSERT_TRUE(QFile::copy(builtSystemDatabase(), systemDbPath()))
            << "System.brx not built at " << builtSystemDatabase().toStdString();
        QFile::setPermissions(systemDbPath(), QFile::ReadOwner | QFile::WriteOwner);
        SystemConnection = db::Connection::open(systemDbPath());
    }

    void TearDown() override
    {
        resetDataState();
        RegistryStore::setLocation(m_previousRegistry);
    }

    // Writes the sample school into <temp>/<folder>; the own registry key
    // points at its year file unless told otherwise. Paths are not set: the
    // code under test finds them (or call useSchoolPaths()).
    const SampleSchoolResult& writeSchool(const DataSchoolOptions& options = {})
    {
        SampleSchoolOptions sample;
        sample.dir = m_dir.file(options.folder);
        sample.name = options.name;
        sample.year = options.year;
        sample.pupils = options.pupils;
        sample.charset = options.charset;
        sample.seed = options.seed;
        sample.systemPath = m_appDir;
        sample.overwrite = true;
        sample.startOfYearPerGrade = options.startOfYearPerGrade;
        if (options.pointRegistry)
            sample.settingsFile = RegistryStore::location();
        m_school = writeSampleSchool(sample);
        EXPECT_TRUE(m_school.ok) << m_school.error.toStdString();
        m_dataDir = sample.dir;
        return m_school;
    }

    // Sets DataDir, SchoolDbPath, YearDbPath and CurrentSchoolYear to the
    // sample school written last.
    void useSchoolPaths()
    {
        DataDir = m_dataDir;
        SchoolDbPath = m_school.schoolDbPath;
        YearDbPath = m_school.yearDbPath;
        CurrentSchoolYear = m_school.schoolYear;
    }

    // Opens SchoolConnection and YearConnection on the sample school written
    // last, directly (no registry, no exam tables, no login), and sets the
    // paths and DataCharset.
    void openSchoolConnections(int charset = 3)
    {
        useSchoolPaths();
        SchoolConnection = db::Connection::open(SchoolDbPath);
        YearConnection = db::Connection::open(YearDbPath);
        DataCharset = charset;
    }

    QString systemDbPath() const { return m_appDir + QStringLiteral("/System.brx"); }
    QString appDir() const { return m_appDir; }
    QString dataDir() const { return m_dataDir; }
    QString tempFile(const QString& name) const { return m_dir.file(name); }
    const SampleSchoolResult& school() const { return m_school; }

private:
    TempDir m_dir;
    QString m_appDir;
    QString m_dataDir;
    QString m_previousRegistry;
    SampleSchoolResult m_school;
};

} // namespace testsupport
