// Finding the last working data in the settings store and opening the school
// database.
#include "data/SchoolData.h"
#include "DataFixture.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

class SchoolDataTest : public testsupport::DataFixture
{
};

TEST_F(SchoolDataTest, FixtureWritesASchoolBesideACopyOfTheSystemDatabase)
{
    const SampleSchoolResult& s = writeSchool({.charset = 1, .pupils = 30});
    ASSERT_TRUE(s.ok);
    EXPECT_TRUE(QFileInfo::exists(s.schoolDbPath));
    EXPECT_TRUE(QFileInfo::exists(s.yearDbPath));
    EXPECT_TRUE(SystemConnection.isOpen());
    EXPECT_EQ(RegistryStore::value(QString::fromUtf8(OwnKey), u"LastWorkingDB"_s).toString(), s.yearDbPath);
    openSchoolConnections(1);
    EXPECT_EQ(SchoolConnection.scalar(u"SELECT sDefault FROM sysVars WHERE sVar = 'VERSION'"_s).toString(), u"5.0"_s);
}

} // namespace
