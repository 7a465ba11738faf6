// Saves the 20,000-row list with the process's address space capped:
//   sheet_save_capped <file> <bytes>
// builds the list, then caps the address space that many bytes above what the
// process has mapped (0: no cap) and saves it over <file>; prints the most
// address space the save added, in bytes. Exit status: 0 refused for want of
// memory or of room, 1 saved, 2 refused otherwise, 3 wrong arguments.
#include "TwentyThousandRows.h"

#include "ProcessStatus.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 3;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long long budget = std::atoll(argv[2]);
    const sheet::SheetWriter writer = TwentyThousandRows();
    const long long before = processStatus("VmSize:");
    if (budget > 0) {
        const rlimit cap{rlim_t(before + budget), rlim_t(before + budget)};
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            return 3;
    }
    const sheet::SheetWriteError error = writer.save(path);
    int code = 2;
    if (error.kind == sheet::SheetWriteError::Kind::None)
        code = 1;
    else if (error.file.cause == files::Cause::OutOfMemory && !error.message().isEmpty())
        code = 0;
    std::printf("%lld\n", processStatus("VmPeak:") - before);
    std::fflush(stdout);
    return code;
}
