#pragma once
// Result statistics: mark bands, results and categories, and the statistics reports.
// RegisterStatisticsWindows() plugs the folder's windows into the main window's
// commands; the start-up calls it once.

void RegisterStatisticsWindows();
