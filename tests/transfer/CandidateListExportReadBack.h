#pragma once
// Reading an exported workbook back through python3-xlrd (Debian's; the
// tests skip when it is missing), with the reader script of the sheet tests.
#include "platform/sheet/SheetWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace testsupport {

inline QString pythonWithXlrd()
{
    using namespace Qt::StringLiterals;
    for (const QString& python : {u"/usr/bin/python3"_s, QStandardPaths::findExecutable(u"python3"_s)}) {
        if (python.isEmpty() || !QFile::exists(python))
            continue;
        QProcess p;
        p.start(python, {u"-c"_s, u"import xlrd"_s});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

// The script's JSON: sheets, default_font, cells [{row, column, text, font}], header, footer.
inline QJsonObject readWithXlrd(const QString& python, const QString& path, QString* failure)
{
    QProcess p;
    p.start(python, {QStringLiteral(TESSARIN_SOURCE_DIR "/tests/platform/sheet/data/read-with-xlrd.py"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        *failure = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline sheet::SheetFont xlrdFont(const QJsonValue& v)
{
    using namespace Qt::StringLiterals;
    const QJsonObject f = v.toObject();
    return {f[u"name"].toString(), f[u"points"].toInt(), f[u"bold"].toBool()};
}

} // namespace testsupport
