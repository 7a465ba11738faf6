// Test entry point shared by every test executable: a QApplication exists for
// the whole run (widgets need one), the C locale is pinned so that numbers and
// dates format the same on every machine.
//
// CTest runs each test in a process of its own, many at a time. Each process
// gets a private folder for what would otherwise be shared between them: the
// settings store (TESSARIN_SETTINGS) and the runtime folder of lock files
// (XDG_RUNTIME_DIR), unless the environment already names them.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir processDir;
    if (processDir.isValid()) {
        if (qEnvironmentVariableIsEmpty("TESSARIN_SETTINGS"))
            qputenv("TESSARIN_SETTINGS", QFile::encodeName(processDir.filePath(QStringLiteral("registry.ini"))));
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = processDir.filePath(QStringLiteral("runtime"));
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        }
    }

    QLocale::setDefault(QLocale::c());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
