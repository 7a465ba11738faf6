#pragma once
// The exam day: the group-and-subject chooser, the exam-day records of each room, the exam forms and the exam notices. RegisterExamDayWindows() plugs the folder's windows into the main
// window's commands; the start-up calls it once.

void RegisterExamDayWindows();
