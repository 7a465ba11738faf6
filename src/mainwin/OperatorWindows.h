#pragma once
// Plugs the operator administration (frmQTND), the password change
// (frmChangePW) and the exam-stage dialog (frmExamTimer) into the main
// window's commands. Called once at start-up, before the main window's
// commands run.
void RegisterOperatorWindows();
