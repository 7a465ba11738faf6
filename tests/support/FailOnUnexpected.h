#pragma once
// The failure handler of the scripted message host and the scripted dialog
// provider: a message or a dialog that the test did not expect fails it.
//
//   ScriptedMessageScope messages(testsupport::failOnUnexpected);
//   dialogs::ScriptedDialogScope files(testsupport::failOnUnexpected);
#include <QString>
#include <gtest/gtest.h>

namespace testsupport {

inline void failOnUnexpected(const QString& failure)
{
    ADD_FAILURE() << failure.toStdString();
}

} // namespace testsupport
