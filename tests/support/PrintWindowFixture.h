#pragma once
// Fixture of the tests of windows that print (ExamWindowFixture): the report
// state and the print window's redraw registrations at their start values
// before and after each test. openEmptyExam() opens the sample school for
// the exam with the data font the printouts are checked in and the listed
// exam tables emptied, for the test to fill.
//
//   class MyTest : public testsupport::PrintWindowFixture
//   {
//       void SetUp() override
//       {
//           PrintWindowFixture::SetUp();
//           ASSERT_FALSE(HasFatalFailure());
//           ASSERT_NO_FATAL_FAILURE(openEmptyExam({.pupils = 12}, {"exmDangKyThi", "exmDSnhom"}));
//       }
//   };
#include "common/DataFont.h"
#include "data/ExamWindowFixture.h"
#include "print/ReportRegistry.h"
#include "print/ReportState.h"

#include <initializer_list>

namespace testsupport {

class PrintWindowFixture : public ExamWindowFixture
{
protected:
    void SetUp() override
    {
        ExamWindowFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ResetReportState();
        reports::clearRegistrations();
    }

    void TearDown() override
    {
        reports::clearRegistrations();
        ResetReportState();
        ExamWindowFixture::TearDown();
    }

    // The sample school opened for the exam (openExamSchool), the data font
    // "Times New Roman" at 11 points, and the tables emptied in the order
    // given.
    void openEmptyExam(const DataSchoolOptions& options, std::initializer_list<const char*> emptied)
    {
        ASSERT_NO_FATAL_FAILURE(openExamSchool(options));
        DataFont = FontSpec{QStringLiteral("Times New Roman"), 11};
        for (const char* table : emptied)
            YearConnection.execute(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    }
};

} // namespace testsupport
