#pragma once
// A fresh temporary folder per test, removed when the test ends.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TempDir
{
public:
    TempDir() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace testsupport
