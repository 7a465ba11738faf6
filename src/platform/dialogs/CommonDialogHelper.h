#pragma once
// The file and help dialogs, one helper object per use, set up the way the
// program's windows describe them:
//
//   CommonDialogHelper dlg;
//   dlg.SetOwner(this);
//   dlg.SetFilter(u"Tệp (*.key)|*.key"_s);
//   dlg.SetFilterIndex(1);
//   dlg.SetInitDir(dataDir);
//   dlg.SetTitle(u"Chon tep luu khoa phach cung"_s);
//   if (dlg.ShowOpen()) path = dlg.FileName();
//
// The dialogs go through dialogs::provider() (DialogProvider.h), so tests can
// script them. The flags and the further dialog option that the windows set
// are accepted and have no effect; a save dialog does not ask before it
// overwrites unless SetConfirmOverwrite(true) is called (the windows that need
// it ask their own question).
#include "platform/dialogs/DialogProvider.h"

#include <QString>

class CommonDialogHelper
{
public:
    void SetOwner(QWidget* owner) { m_request.owner = owner; }
    // "Description|pattern" pairs, or NUL-separated pairs.
    void SetFilter(const QString& filterText) { m_request.filters = dialogs::parseFilterText(filterText); }
    void SetFilterIndex(int index) { m_request.filterIndex = index; }
    void SetInitDir(const QString& folder) { m_request.initialDir = folder; }
    void SetTitle(const QString& title) { m_request.title = title; }
    void SetDefaultExt(const QString& extension) { m_request.defaultExtension = extension; }
    void SetConfirmOverwrite(bool confirm) { m_request.confirmOverwrite = confirm; }
    void SetFlags(int) {}
    void SetExtraOption(bool) {}

    // Show the dialog; true when a file was chosen. FileName() holds the
    // chosen path, empty after a cancel.
    bool ShowOpen();
    bool ShowSave();
    QString FileName() const { return m_fileName; }

    // Help: the file (the application's help file when none is set), the
    // command (dialogs::HelpContents or dialogs::HelpContext) and the
    // context number; ShowHelp() opens it.
    void SetHelpFile(const QString& helpFile) { m_helpFile = helpFile; }
    void SetHelpCommand(int command) { m_helpCommand = command; }
    void SetHelpContext(int contextNumber) { m_helpContext = contextNumber; }
    bool ShowHelp();

    const dialogs::FileDialogRequest& request() const { return m_request; }

private:
    dialogs::FileDialogRequest m_request;
    QString m_fileName;
    QString m_helpFile;
    int m_helpCommand = 11;
    int m_helpContext = 0;
};
