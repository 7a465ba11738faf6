#pragma once
// Shared fixture of the tests of the exam windows: a scripted message host
// that fails the test on any message it was not told to expect, and every
// window but the main window unloaded when the test ends. openExamSchool()
// writes a sample school, opens it on the shared connections and makes the
// exam tables ready.
//
//   class MyTest : public testsupport::ExamWindowFixture
//   {
//       void SetUp() override
//       {
//           ExamWindowFixture::SetUp();
//           ASSERT_NO_FATAL_FAILURE(openExamSchool({.pupils = 12}));
//       }
//   };
#include "data/DataFixture.h"
#include "data/ExamTables.h"
#include "data/SchoolData.h"
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "support/FailOnUnexpected.h"

#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

class ExamWindowFixture : public DataFixture
{
protected:
    void SetUp() override
    {
        DataFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_messages = std::make_unique<ScriptedMessageScope>(testsupport::failOnUnexpected);
    }

    void TearDown() override
    {
        for (QWidget* w : Forms::loaded())
            if (w != Forms::mainWindow())
                Forms::unload(w);
        Forms::deleteUnloaded();
        m_messages.reset();
        DataFixture::TearDown();
    }

    // Writes the sample school, opens SchoolConnection and YearConnection on
    // it (DataCharset its character set) and prepares the exam tables.
    void openExamSchool(const DataSchoolOptions& options)
    {
        writeSchool(options);
        openSchoolConnections(options.charset);
        ASSERT_EQ(PrepareExamTables(YearConnection), ExamTablesStatus::Ready);
    }

    msgbox::ScriptedMessageHost& messages() { return m_messages->host(); }

private:
    std::unique_ptr<ScriptedMessageScope> m_messages;
};

} // namespace testsupport
