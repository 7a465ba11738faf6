// Reads a workbook with the process's address space capped:
//   sheet_read_capped <file> <bytes> [digest]
// caps the address space that many bytes above what the process has mapped
// when it starts (0: no cap), reads the file as the import does and prints the
// most address space the read added, in bytes; with "digest", the cap is
// lifted after the read and a second line gives a digest of what was read
// (every sheet's name, flag, size and cells), to be compared with an uncapped
// read. Exit status: 0 refused for want of memory, with the message that says
// so, 1 read, 2 refused otherwise (as damaged among them), 3 wrong arguments.
#include "platform/files/FileError.h"
#include "platform/sheet/SheetReader.h"

#include <QCryptographicHash>

#include "ProcessStatus.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray digest(const QList<sheet::Sheet>& sheets)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto number = [&](qint64 n) { hash.addData(QByteArray(QByteArray::number(n) + ' ')); };
    number(sheets.size());
    for (const sheet::Sheet& s : sheets) {
        hash.addData(QByteArray(s.name().toUtf8() + '\0'));
        number(s.isHidden());
        number(s.rowCount());
        number(s.columnCount());
        for (int row = 0; row < s.rowCount(); ++row) {
            for (int column = 0; column < s.columnCount(); ++column) {
                const sheet::SheetCell c = s.cell(row, column);
                number(int(c.type));
                hash.addData(QByteArray(c.plainText().toUtf8() + '\0'));
            }
        }
    }
    return hash.result().toHex();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && !(argc == 4 && std::strcmp(argv[3], "digest") == 0))
        return 3;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long long budget = std::atoll(argv[2]);
    const long long before = processStatus("VmSize:");
    rlimit cap{};
    if (getrlimit(RLIMIT_AS, &cap) != 0)
        return 3;
    const rlim_t hard = cap.rlim_max;
    if (budget > 0) {
        cap.rlim_cur = rlim_t(before + budget);
        if (setrlimit(RLIMIT_AS, &cap) != 0)
            return 3;
    }
    int code = 2;
    {
        const sheet::WorkbookReadResult read = sheet::ReadWorkbookFile(path);
        if (read.ok())
            code = 1;
        else if (read.error.kind == sheet::SheetReadError::Kind::OutOfMemory
                 && read.error.message().contains(files::reasonOf(files::Cause::OutOfMemory))
                 && !read.error.message().contains(QStringLiteral("bị hỏng")))
            code = 0;
        std::printf("%lld\n", processStatus("VmPeak:") - before);
        if (argc == 4 && code == 1) {
            cap.rlim_cur = hard;
            if (setrlimit(RLIMIT_AS, &cap) != 0)
                return 3;
            std::printf("%s\n", digest(read.sheets).constData());
        }
    }
    std::fflush(stdout);
    return code;
}
