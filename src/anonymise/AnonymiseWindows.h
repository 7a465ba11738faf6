#pragma once
// Paper bags and anonymisation: bag codes, the papers' anonymisation codes, the anonymisation key and its key file, and their printouts. RegisterAnonymiseWindows() plugs the folder's windows into the main
// window's commands; the start-up calls it once.

void RegisterAnonymiseWindows();
