#pragma once
// Shared fixture of the print tests: a small sample school in a temporary
// folder with SchoolConnection and YearConnection open on it, the shared
// state of the reports at its program-start values, the scripted message
// host (a message no test expects fails the test) and no registrations.
// Every window still loaded is unloaded when the test ends.
#include "common/DataFont.h"
#include "data/CurrentExam.h"
#include "data/SchoolData.h"
#include "data/SchoolSettings.h"
#include "platform/db/Connection.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VP.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"
#include "print/frmPrint.h"
#include "sample-school/SampleSchool.h"
#include "support/FailOnUnexpected.h"
#include "support/TempDir.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace printtest {

class PrintFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetReportState();
        reports::clearRegistrations();
        ResetSchoolSettingsState();
        ResetCurrentExamState();
        DataFont = FontSpec{QStringLiteral("Times New Roman"), 11};
        CurrentSchoolYear = QStringLiteral("2026-2027");

        SampleSchoolOptions options;
        options.dir = tmp.path();
        options.pupils = 40;
        const SampleSchoolResult school = writeSampleSchool(options);
        ASSERT_TRUE(school.ok) << school.error.toStdString();
        SchoolConnection = db::Connection::open(school.schoolDbPath);
        YearConnection = db::Connection::open(school.yearDbPath);
        DataDir = tmp.path();
    }

    void TearDown() override
    {
        Forms::unloadChildForms();
        Forms::deleteUnloaded();
        reports::clearRegistrations();
        ResetSchoolDataState();
    }

    // A settings row of the school: a value (Null for an invalid QVariant),
    // or no row at all.
    void setSetting(const QString& key, const QVariant& value)
    {
        SchoolConnection.execute(QStringLiteral("DELETE FROM sysVars WHERE sVar = ?"), {key});
        SchoolConnection.execute(QStringLiteral("INSERT INTO sysVars (sVar, sEditable, sDefault) VALUES (?, -1, ?)"),
                                 {key, value});
    }
    void removeSetting(const QString& key)
    {
        SchoolConnection.execute(QStringLiteral("DELETE FROM sysVars WHERE sVar = ?"), {key});
    }
    QVariant setting(const QString& key)
    {
        return SchoolConnection.scalar(QStringLiteral("SELECT sDefault FROM sysVars WHERE sVar = ?"), {key});
    }

    testsupport::TempDir tmp;
    ScriptedMessageScope messages{testsupport::failOnUnexpected};
};

// A small report as the report windows draw one: page set-up, document,
// heading, `pages` pages of text, the page read-out.
inline void drawSmallReport(int pages = 1, const QString& title = QStringLiteral("Bao cao thu"))
{
    frmPrint* p = Forms::get<frmPrint>();
    p->Before_Print(*p->VP);
    p->VP->StartDoc();
    p->PrintHeaderText();
    for (int i = 1; i <= pages; ++i) {
        if (i > 1)
            p->VP->NewPage();
        p->VP->Paragraph(title + QStringLiteral(" trang ") + QString::number(i));
    }
    p->VP->EndDoc();
    p->VP->setPreviewPage(1);
    p->txtPage->setText(QStringLiteral("Tr : 1/") + QString::number(p->VP->PageCount()));
}

} // namespace printtest
