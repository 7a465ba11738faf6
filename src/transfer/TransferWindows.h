#pragma once
// Hand-over of results: the candidate-list export, the grade-book and start-of-year transfers and the admission conditions.
// RegisterTransferWindows() plugs the folder's windows into the main window's
// commands; the start-up calls it once.

void RegisterTransferWindows();
