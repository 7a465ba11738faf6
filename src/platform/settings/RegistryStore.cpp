/*
 * Keeps one QSettings object over an INI file and makes it behave like a registry whose key and
 * value names are matched without regard to case. Every public call goes through settings(), which
 * reopens the file whenever location() has changed since it was opened. resolveKey() turns a key
 * path into the group path as stored, segment by segment. Reads run inside that group through
 * inKey() and give a default when any segment is missing. Writes reuse the stored spelling of
 * existing segments and names and spell new ones as given.
 */
#include "platform/settings/RegistryStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

using namespace Qt::StringLiterals;

// Key and value names are found without regard to case, as in the registry
// the program was written against: a name that exists keeps its stored
// spelling, a new one is written as given.

namespace RegistryStore {

namespace {

// Process-wide state; openPath records which file the settings object was opened on, so that a
// later setLocation() or environment change is noticed.
struct Store
{
    QString overridePath;
    QString openPath;
    std::unique_ptr<QSettings> settings;
};

Store& store()
{
    static Store s;
    return s;
}

QSettings& settings()
{
    auto& s = store();
    const QString path = location();
    // location() is asked on every call, so a changed path takes effect at the next access; the
    // old file is synced before it is replaced so that its pending writes are not lost.
    if (!s.settings || s.openPath != path) {
        if (s.settings)
            s.settings->sync();
        QDir().mkpath(QFileInfo(path).absolutePath());
        s.settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
        s.openPath = path;
    }
    return *s.settings;
}

// "Software\\Kalvoro//Tessarin" gives ["Software", "Kalvoro", "Tessarin"]; empty parts are
// dropped, so an empty key resolves to the root group.
QStringList segments(const QString& key)
{
    QString k = key;
    k.replace(u'\\', u'/');
    return k.split(u'/', Qt::SkipEmptyParts);
}

QString findName(const QStringList& names, const QString& wanted)
{
    for (const auto& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// The key's group path as stored; `found` tells whether every segment exists.
QString resolveKey(QSettings& s, const QString& key, bool* found)
{
    QStringList resolved;
    bool exists = true;
    int depth = 0;
    for (const auto& part : segments(key)) {
        // Once a segment is missing, later ones are not searched and keep the given spelling: with
        // "Software/Kalvoro" stored, "software/kalvoro/Tessarin" resolves to
        // "Software/Kalvoro/Tessarin" with found false.
        QString match = exists ? findName(s.childGroups(), part) : QString();
        if (match.isEmpty()) {
            exists = false;
            match = part;
        } else {
            s.beginGroup(match);
            ++depth;
        }
        resolved << match;
    }
    // Closes every group opened above, so the settings object is back at its root for the caller.
    while (depth-- > 0)
        s.endGroup();
    if (found)
        *found = exists;
    return resolved.join(u'/');
}

// Runs fn inside the key's group when the key exists.
template<typename Fn>
auto inKey(const QString& key, Fn fn, decltype(fn(std::declval<QSettings&>())) absent)
{
    QSettings& s = settings();
    bool found = false;
    const QString group = resolveKey(s, key, &found);
    // A missing segment gives `absent` without entering any group.
    if (!found)
        return absent;
    s.beginGroup(group);
    auto result = fn(s);
    s.endGroup();
    return result;
}

QString fullName(const QString& group, const QString& name)
{
    return group.isEmpty() ? name : group + u'/' + name;
}

} // namespace

void setLocation(const QString& iniPath)
{
    store().overridePath = iniPath;
}

QString location()
{
    const auto& s = store();
    if (!s.overridePath.isEmpty())
        return s.overridePath;
    const QString fromEnvironment = qEnvironmentVariable("TESSARIN_SETTINGS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + u"/Tessarin/registry.ini"_s;
}

bool keyExists(const QString& key)
{
    return inKey(key, [](QSettings& s) { return !s.childKeys().isEmpty() || !s.childGroups().isEmpty(); },
                 false);
}

QStringList valueNames(const QString& key)
{
    return inKey(key, [](QSettings& s) { return s.childKeys(); }, QStringList());
}

QStringList subkeys(const QString& key)
{
    return inKey(key, [](QSettings& s) { return s.childGroups(); }, QStringList());
}

bool hasValue(const QString& key, const QString& name)
{
    return inKey(key, [&](QSettings& s) { return !findName(s.childKeys(), name).isEmpty(); }, false);
}

QVariant value(const QString& key, const QString& name, const QVariant& defaultValue)
{
    return inKey(key,
                 [&](QSettings& s) {
                     const QString stored = findName(s.childKeys(), name);
                     // A key that exists but lacks the named value also gives the default.
                     return stored.isEmpty() ? defaultValue : s.value(stored);
                 },
                 defaultValue);
}

void setValue(const QString& key, const QString& name, const QVariant& value)
{
    QSettings& s = settings();
    // Missing segments are not created one by one: writing the full path below creates them, while
    // existing ones keep their stored case.
    const QString group = resolveKey(s, key, nullptr);
    s.beginGroup(group);
    QString stored = findName(s.childKeys(), name);
    s.endGroup();
    if (stored.isEmpty())
        stored = name;
    s.setValue(fullName(group, stored), value);
}

void removeValue(const QString& key, const QString& name)
{
    QSettings& s = settings();
    bool found = false;
    const QString group = resolveKey(s, key, &found);
    if (!found)
        return;
    s.beginGroup(group);
    const QString stored = findName(s.childKeys(), name);
    s.endGroup();
    if (!stored.isEmpty())
        s.remove(fullName(group, stored));
}

void removeKey(const QString& key)
{
    QSettings& s = settings();
    bool found = false;
    const QString group = resolveKey(s, key, &found);
    // An empty group is skipped: removing it would clear every key in the file.
    if (found && !group.isEmpty())
        s.remove(group);
}

void sync()
{
    settings().sync();
}

} // namespace RegistryStore
