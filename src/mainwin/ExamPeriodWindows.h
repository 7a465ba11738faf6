#pragma once
// Plugs the school-data and exam-period commands and their windows into the
// main window's commands (MainWindowCommands): the exam list (frmDSKythi),
// the exam-opening dialog (frmChonKythi), the exam-information dialog
// (frmTTKythiHienthoi), and the command work of "mnuMoCSDLtruong",
// "mnuBackupDulieu" and "mnuKhoasoKythi". Called once at start-up, after the
// main window exists; calling it again replaces the same openers.
#include <QString>

void RegisterExamPeriodWindows();

// Writes the archive (BackupAndVerify) with the backup waiting window shown by
// the progress window, then unloads the waiting window (the program's
// ArchiveWriter); true when the archive was written and read back whole.
bool WriteArchiveWithWaitingWindow(const QString& archivePath);
