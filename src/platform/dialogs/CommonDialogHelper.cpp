/*
 * Runs the helper's dialogs through the current dialog provider, keeping the chosen path, and
 * opens help with the set file or the application's help file.
 */
#include "platform/dialogs/CommonDialogHelper.h"

#include "platform/dialogs/Help.h"

bool CommonDialogHelper::ShowOpen()
{
    m_fileName = dialogs::provider()->openFile(m_request);
    return !m_fileName.isEmpty();
}

bool CommonDialogHelper::ShowSave()
{
    m_fileName = dialogs::provider()->saveFile(m_request);
    return !m_fileName.isEmpty();
}

bool CommonDialogHelper::ShowHelp()
{
    const QString file = m_helpFile.isEmpty() ? dialogs::ApplicationHelpFile() : m_helpFile;
    // Any command other than HelpContext opens the contents, as context 0.
    const int context = m_helpCommand == dialogs::HelpContext ? m_helpContext : 0;
    return dialogs::OpenHelpFile(file, context, m_request.owner);
}
