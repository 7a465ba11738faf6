#include "summaries/SummariesWindows.h"

#include "common/MainWindowCommands.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterSummariesWindows()
{
    // Each window of the folder is plugged in here under its class name.
}
