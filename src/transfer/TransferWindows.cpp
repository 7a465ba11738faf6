#include "transfer/TransferWindows.h"

#include "common/MainWindowCommands.h"

using namespace Qt::StringLiterals;
using mainwin::MainWindowCommands;
using mainwin::OpenRequest;

void RegisterTransferWindows()
{
    // Each window of the folder is plugged in here under its class name.
}
