// make-db <out.brx> <file.sql>...
//
// Builds a database file from SQL scripts: runs each script, in the order
// given, into a new file beside the output and moves it into place only when
// every script succeeded, so that a failed build never leaves a half-made
// database under the output's name.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/files/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

// Writes one line to standard error, prefixed with the tool's name and converted to the local
// 8-bit encoding by qPrintable.
void printError(const QString& text)
{
    std::fprintf(stderr, "make-db: %s\n", qPrintable(text));
}

// Reads the whole script as UTF-8 into sql. If the file does not open, it prints the path with the
// system's reason and leaves sql untouched.
bool readScript(const QString& path, QString& sql)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        printError(path % u": "_s % file.errorString());
        return false;
    }
    sql = QString::fromUtf8(file.readAll());
    return true;
}

// Succeeds when the file is absent or was deleted. It fails only when the file exists and cannot
// be removed.
bool removeIfPresent(const QString& path)
{
    if (QFileInfo::exists(path) && !QFile::remove(path)) {
        printError(u"cannot remove "_s % path);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: make-db <out.brx> <file.sql>...\n");
        return 2;
    }

    // Made absolute so that the folder created below, and the .new file beside the output, do not
    // depend on the working directory.
    const QString output = QFileInfo(args.first()).absoluteFilePath();
    const QStringList scripts = args.mid(1);
    const QString building = output + u".new"_s;

    if (!QDir().mkpath(QFileInfo(output).absolutePath())) {
        printError(u"cannot create the folder of "_s % output);
        return 1;
    }
    // A file left by an earlier failed run is removed first, so that opening in Create mode starts
    // from an empty database.
    if (!removeIfPresent(building))
        return 1;

    QString current;
    try {
        db::Connection connection = db::Connection::open(building, db::Connection::OpenMode::Create);
        for (const QString& script : scripts) {
            current = script;
            QString sql;
            if (!readScript(script, sql)) {
                connection.close();
                QFile::remove(building);
                return 1;
            }
            // Each script runs in its own transaction, and commit is reached only when
            // executeScript returns without throwing.
            db::Transaction transaction(connection);
            connection.executeScript(sql);
            transaction.commit();
        }
        // Cleared so that a failure while closing is reported against the .new file rather than
        // against the last script.
        current.clear();
        connection.close();
    } catch (const db::DbException& e) {
        printError((current.isEmpty() ? building : current) % u": "_s % e.description());
        QFile::remove(building);
        return 1;
    } catch (const std::exception& e) {
        printError((current.isEmpty() ? building : current) % u": "_s % QString::fromLocal8Bit(e.what()));
        QFile::remove(building);
        return 1;
    }

    // Reached only after every script committed and the connection closed. If the move fails, the
    // .new file is deleted too.
    if (const files::FileError e = files::replaceFile(building, output); e.failed()) {
        printError(e.detail);
        QFile::remove(building);
        return 1;
    }
    return 0;
}
