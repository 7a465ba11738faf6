#pragma once
// The machine-wide settings store that stands in for the Windows registry.
// Keys are paths such as "Software/Kalvoro/Tessarin" (backslashes are taken as
// slashes); each key holds named values and subkeys. The store is an INI file:
// $TESSARIN_SETTINGS when set, else <config folder>/Tessarin/registry.ini;
// tests and scripts point it elsewhere with setLocation() (an empty path
// returns to the default). Key and value names are matched without regard to
// case; a value written as an empty text exists and reads back empty. The INI
// file has no types: a number read back from the file comes as text.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace RegistryStore {

void setLocation(const QString& iniPath);
QString location();

bool keyExists(const QString& key);            // the key holds a value or a subkey
QStringList valueNames(const QString& key);
QStringList subkeys(const QString& key);
bool hasValue(const QString& key, const QString& name);
QVariant value(const QString& key, const QString& name, const QVariant& defaultValue = QVariant());
void setValue(const QString& key, const QString& name, const QVariant& value);
void removeValue(const QString& key, const QString& name);
void removeKey(const QString& key);            // the key with its values and subkeys
void sync();                                   // writes pending changes to the file

} // namespace RegistryStore
