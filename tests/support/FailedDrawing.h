#pragma once
// A printout whose drawing fails: the tests of the printouts run one of them
// with a drawing that fails once its body has drawn and check that the print
// window keeps nothing of it and that the printout's own failure message was
// shown.
//
//   testsupport::expectFailedDrawingDiscarded(messages(), [] { reports::redraw(ReportCode::RoomLists); },
//                                             u"Lỗi số 5: "_s + testsupport::DrawingFailureShown, u"frmChonNhom-PrintDSPhongthi"_s);
#include "platform/forms/Forms.h"
#include "platform/msgbox/ScriptedMessageHost.h"
#include "platform/print/VP.h"
#include "print/PrintRun.h"
#include "print/frmPrint.h"

#include <QString>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// The description of the failure the drawing meets, and the reason the user
// reads for it (an exception of our own without a reason of its own: error 5).
inline const QString DrawingFailure = QStringLiteral("drawing failed");
inline const QString DrawingFailureShown = QStringLiteral("Giá trị hoặc thao tác không hợp lệ.");

// Runs `print` (the printout drawn into the print window, which shows a
// document already) with a failing drawing: afterwards the print window holds
// no page and the last message shown contains `message`, under a title that
// ends with `title` when one is given. Messages the printout shows before it
// draws are expected by the caller.
inline void expectFailedDrawingDiscarded(msgbox::ScriptedMessageHost& messages, const std::function<void()>& print,
                                         const QString& message, const QString& title = {})
{
    frmPrint* p = Forms::find<frmPrint>();
    ASSERT_NE(p, nullptr);
    ASSERT_GT(p->VP->PageCount(), 0);
    messages.expectMessage(message);
    printrun::FailNextDrawingForTest(DrawingFailure);
    print();
    printrun::FailNextDrawingForTest({});
    EXPECT_EQ(p->VP->PageCount(), 0);
    EXPECT_FALSE(p->VP->IsDocOpen());
    EXPECT_EQ(messages.pendingExpectations(), 0);
    ASSERT_FALSE(messages.shown().isEmpty());
    EXPECT_TRUE(messages.last().expected);
    EXPECT_TRUE(messages.last().title.endsWith(title)) << messages.last().title.toStdString();
}

} // namespace testsupport
