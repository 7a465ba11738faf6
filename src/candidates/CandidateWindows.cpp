#include "candidates/CandidateWindows.h"

#include "common/MainWindowCommands.h"

void RegisterCandidateWindows()
{
    // Each window of the folder is plugged in here under its class name.
}
