/*
 * Tests a key and value store addressed by key paths and value names, kept in an INI file whose
 * location can be set. The fixture points each test at its own temporary file. Each test writes
 * with setValue, sometimes flushes with sync, then checks the lookups: names matched without
 * regard to case, an empty value against a missing one, a key that exists only through its
 * subkeys, and removals. The last test checks the order in which the file's location is chosen.
 */
#include "platform/settings/RegistryStore.h"

#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Written with backslashes, while SiblingKey and the lookups use slashes. The subkeys check in the
// case test shows that backslash also splits the path.
const QString OwnKey = u"Software\\Kalvoro\\Tessarin"_s;
const QString SiblingKey = u"Software/Kalvoro/Brevant"_s;

class RegistryStoreTest : public ::testing::Test
{
protected:
    // A fresh file for each test, so no values carry over from one test to the next.
    void SetUp() override { RegistryStore::setLocation(dir.file(u"registry.ini"_s)); }
    // An empty location drops the override, so later code falls back to the environment variable
    // or the config folder.
    void TearDown() override { RegistryStore::setLocation(QString()); }

    testsupport::TempDir dir;
};

} // namespace

TEST_F(RegistryStoreTest, ValuesSurviveInTheFile)
{
    const QString path = u"/home/thầy giáo/Dữ liệu/TrườngA2008.brx"_s;
    RegistryStore::setValue(OwnKey, u"LastWorkingDB"_s, path);
    RegistryStore::setValue(OwnKey, u"LastWorkingDir"_s, u"/home/thầy giáo/Dữ liệu"_s);
    RegistryStore::sync();
    ASSERT_TRUE(QFile::exists(dir.file(u"registry.ini"_s)));

    // a second store on the same file reads what the first wrote
    RegistryStore::setLocation(dir.file(u"other.ini"_s));
    // The values live in the file, not in shared memory: another file does not see OwnKey.
    EXPECT_FALSE(RegistryStore::keyExists(OwnKey));
    RegistryStore::setLocation(dir.file(u"registry.ini"_s));
    EXPECT_EQ(RegistryStore::value(OwnKey, u"LastWorkingDB"_s).toString(), path);
    EXPECT_EQ(RegistryStore::valueNames(OwnKey),
              (QStringList{u"LastWorkingDB"_s, u"LastWorkingDir"_s}));
}

TEST_F(RegistryStoreTest, NamesAreFoundWithoutRegardToCase)
{
    RegistryStore::setValue(OwnKey, u"LastWorkingDB"_s, u"a.brx"_s);
    EXPECT_TRUE(RegistryStore::keyExists(u"software/KALVORO/tessarin"_s));
    EXPECT_TRUE(RegistryStore::hasValue(u"SOFTWARE/kalvoro/Tessarin"_s, u"lastworkingdb"_s));

    RegistryStore::setValue(u"software/kalvoro/TESSARIN"_s, u"LASTWORKINGDB"_s, u"b.brx"_s);
    // Writing the name in other case overwrites the value and keeps the first spelling. It does
    // not add a second name.
    EXPECT_EQ(RegistryStore::valueNames(OwnKey), QStringList{u"LastWorkingDB"_s});
    EXPECT_EQ(RegistryStore::subkeys(u"Software/Kalvoro"_s), QStringList{u"Tessarin"_s});
    EXPECT_EQ(RegistryStore::value(OwnKey, u"LastWorkingDB"_s).toString(), u"b.brx"_s);

    RegistryStore::removeValue(OwnKey, u"lastWORKINGdb"_s);
    EXPECT_FALSE(RegistryStore::hasValue(OwnKey, u"LastWorkingDB"_s));
}

TEST_F(RegistryStoreTest, EmptyValueIsPresentAndMissingValueGivesTheDefault)
{
    RegistryStore::setValue(SiblingKey + u"/TruongA"_s, u"Nienkhoa"_s, QString(u""_s));
    RegistryStore::sync();
    EXPECT_TRUE(RegistryStore::hasValue(SiblingKey + u"/TruongA"_s, u"Nienkhoa"_s));
    // A stored empty string counts as present, so the default "x" is not returned.
    const QVariant empty = RegistryStore::value(SiblingKey + u"/TruongA"_s, u"Nienkhoa"_s, u"x"_s);
    EXPECT_TRUE(empty.toString().isEmpty());

    EXPECT_FALSE(RegistryStore::hasValue(SiblingKey, u"LastWorkingDB"_s));
    EXPECT_EQ(RegistryStore::value(SiblingKey, u"LastWorkingDB"_s, u"x"_s).toString(), u"x"_s);
    // With no default given, a missing value comes back as an invalid QVariant.
    EXPECT_FALSE(RegistryStore::value(u"No/Such/Key"_s, u"v"_s).isValid());
}

TEST_F(RegistryStoreTest, KeysExistThroughValuesOrSubkeys)
{
    RegistryStore::setValue(SiblingKey + u"/TruongA"_s, u"Nienkhoa"_s, u"2008-2009"_s);
    EXPECT_TRUE(RegistryStore::keyExists(SiblingKey));          // holds only a subkey
    EXPECT_TRUE(RegistryStore::valueNames(SiblingKey).isEmpty());
    EXPECT_EQ(RegistryStore::subkeys(SiblingKey), QStringList{u"TruongA"_s});
    EXPECT_FALSE(RegistryStore::keyExists(OwnKey));

    RegistryStore::removeValue(SiblingKey + u"/TruongA"_s, u"Nienkhoa"_s);
    // Removing a key's only value leaves the key with no values or subkeys, so it stops existing.
    EXPECT_FALSE(RegistryStore::keyExists(SiblingKey + u"/TruongA"_s));

    RegistryStore::setValue(SiblingKey + u"/TruongB"_s, u"Nienkhoa"_s, u"2009-2010"_s);
    RegistryStore::setValue(SiblingKey, u"LastWorkingDB"_s, u"TruongB.brx"_s);
    // The match ignores case. Removing the key also takes its TruongB subkey, which leaves Kalvoro
    // with no subkeys.
    RegistryStore::removeKey(u"software/kalvoro/brevant"_s);
    EXPECT_FALSE(RegistryStore::keyExists(SiblingKey));
    EXPECT_TRUE(RegistryStore::subkeys(u"Software/Kalvoro"_s).isEmpty());
}

TEST(RegistryStoreLocation, OverrideThenEnvironmentThenConfigFolder)
{
    testsupport::TempDir dir;
    // Saved so the test can put the variable back at the end, but only when it held a value.
    const QByteArray saved = qgetenv("TESSARIN_SETTINGS");
    qputenv("TESSARIN_SETTINGS", dir.file(u"env.ini"_s).toUtf8());
    RegistryStore::setLocation(dir.file(u"own.ini"_s));
    EXPECT_EQ(RegistryStore::location(), dir.file(u"own.ini"_s));
    RegistryStore::setLocation(QString());
    // With no override, the environment variable decides the location.
    EXPECT_EQ(RegistryStore::location(), dir.file(u"env.ini"_s));
    qunsetenv("TESSARIN_SETTINGS");
    EXPECT_TRUE(RegistryStore::location().endsWith(u"/Tessarin/registry.ini"_s));
    if (!saved.isEmpty())
        qputenv("TESSARIN_SETTINGS", saved);
}
