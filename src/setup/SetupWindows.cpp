#include "setup/SetupWindows.h"

#include "common/MainWindowCommands.h"

void RegisterSetupWindows()
{
    // Each window of the folder is plugged in here under its class name.
}
