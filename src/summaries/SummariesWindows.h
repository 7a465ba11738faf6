#pragma once
// Mark summaries by room, by group and overall, mark slips and their printouts.
// RegisterSummariesWindows() plugs the folder's windows into the main window's
// commands; the start-up calls it once.

void RegisterSummariesWindows();
