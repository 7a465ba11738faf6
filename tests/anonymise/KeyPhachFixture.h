#pragma once
// Fixture of the anonymisation-key tests: a small sample school whose
// school-year tables hold one exam with paper bags and codes, loaded at the
// stage "Tiến hành thi" for an administrator (its code holds a quote, so
// every statement must bind it); a stand-in main window counting the menu
// refreshes; a scripted message host that fails on any message not expected.
#include "anonymise/AnonymisationKey.h"
#include "data/CurrentExam.h"
#include "data/ExamArchive.h"
#include "data/ExamWindowFixture.h"

#include <QDir>
#include <QFile>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace testsupport {

class KeyPhachFixture : public ExamWindowFixture
{
protected:
    static inline const QString ExamCode = QStringLiteral("HK'1");

    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 5}));
        m_host = std::make_unique<ScopedDataHost>(&host);
        ASSERT_TRUE(ClearExamTables(YearConnection));
        YearConnection.execute(QStringLiteral("INSERT INTO exmInfo (ExamCode, ExamName, ExamDate, ExamStatus, "
                                              "ExamDataType, MarkInputType, KeyPhach, VersionDB, Nienkhoa) "
                                              "VALUES (?, 'Thi học kỳ I', '2026-12-20', 3, 0, 3, 1, '2.0', ?)"),
                               {ExamCode, CurrentSchoolYear});
        ASSERT_TRUE(LoadCurrentExamInfo(YearConnection));
        ExamDataStatus = 1;
        CurrentUserLevel = 0;
    }

    void TearDown() override
    {
        m_host.reset();
        ExamWindowFixture::TearDown();
    }

    QVariant info(const QString& column)
    {
        return YearConnection.scalar(
            QStringLiteral("SELECT ") + column + QStringLiteral(" FROM exmInfo WHERE ExamCode = ?"), {ExamCode});
    }

    anonkey::StoredKey stored() { return anonkey::ReadStoredKey(YearConnection, ExamCode); }

    // The columns a key set-up writes, as the row holds them (Nulls kept).
    QVariantList keyColumns()
    {
        return {info(QStringLiteral("KeyPhachType")), info(QStringLiteral("KeyPhachPassword1")),
                info(QStringLiteral("KeyPhachPassword2")), info(QStringLiteral("KeyPhachFileName"))};
    }

    // Stores a key of the type through the set-up (a hard key's file in the
    // data folder) and returns it.
    QString setUpKey(quint8 type, const QString& currentKey = QString())
    {
        anonkey::KeySetup setup;
        setup.type = type;
        setup.key = anonkey::GenerateKey();
        setup.keyFilePath = keyFilePath();
        setup.currentKey = currentKey;
        setup.examName = CurrentExam.ExamName;
        setup.schoolYear = CurrentSchoolYear;
        EXPECT_EQ(anonkey::SaveKey(YearConnection, ExamCode, setup), anonkey::SetupOutcome::Saved);
        return setup.key;
    }

    QString keyFilePath() const { return anonkey::KeyFilePath(dataDir(), QStringLiteral("KeyPhach")); }

    static QByteArray fileBytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The permissions of the file the path names (links followed); -1 when none.
    static int modeOf(const QString& path)
    {
        struct stat st = {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }
    static void setMode(const QString& path, int mode)
    {
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0) << path.toStdString();
    }

    // Files the key's writings leave in a folder: a waiting file or a temporary.
    static QStringList writingsLeftIn(const QString& folder)
    {
        return QDir(folder).entryList({QStringLiteral("*.new"), QStringLiteral("*.tmp")},
                                      QDir::AllEntries | QDir::Hidden);
    }

    FakeDataHost host;

private:
    std::unique_ptr<ScopedDataHost> m_host;
};

} // namespace testsupport
