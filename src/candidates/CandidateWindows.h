#pragma once
// Candidates of the exam: candidate numbers, the division into exam rooms,
// room ranges and seats, the group chooser and the printed room lists, the own
// candidate list. RegisterCandidateWindows() plugs the folder's windows into
// the main window's commands; the start-up calls it once.

void RegisterCandidateWindows();
