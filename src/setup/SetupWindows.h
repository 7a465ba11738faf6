#pragma once
// The exam's preparation: exam groups, their subjects and timetable,
// registration of the school's pupils and the take-over of a start-of-year
// list. RegisterSetupWindows() plugs the folder's windows into the main
// window's commands; the start-up calls it once.

void RegisterSetupWindows();
