#pragma once
// Marks: mark entry by candidate number, name or anonymisation code, the
// rounding of typed marks, the totaliser and the search by marks.
// RegisterMarksWindows() plugs the folder's windows into the main window's
// commands; the start-up calls it once.

void RegisterMarksWindows();
