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

#include <QFile>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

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

    FakeDataHost host;

private:
    std::unique_ptr<ScopedDataHost> m_host;
};

} // namespace testsupport
