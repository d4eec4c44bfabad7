/*
 * Keeps string settings in one QSettings INI file, each value addressed as "section/key" so that a
 * section is a QSettings group. Keys enters that group for a moment, and Flush writes to disk and
 * turns the resulting status into a reason the person can read.
 */
#include "stores/settingsstore.h"

namespace {
// QSettings treats '/' as a group separator, so section "Mail" and key "Port" give "Mail/Port",
// stored under the [Mail] group.
QString keyPath(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}
}

SettingsStore::SettingsStore()
    : settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillbox"),
               QStringLiteral("Quillbox"))
{
}

SettingsStore::SettingsStore(const QString &filePath)
    : settings(filePath, QSettings::IniFormat)
{
}

QString SettingsStore::GetSetting(const QString &section, const QString &key,
                                  const QString &defaultValue) const
{
    return settings.value(keyPath(section, key), defaultValue).toString();
}

void SettingsStore::SaveSetting(const QString &section, const QString &key, const QString &value)
{
    settings.setValue(keyPath(section, key), value);
}

void SettingsStore::DeleteSetting(const QString &section, const QString &key)
{
    settings.remove(keyPath(section, key));
}

void SettingsStore::DeleteSection(const QString &section)
{
    settings.remove(section);
}

QStringList SettingsStore::Sections() const
{
    return settings.childGroups();
}

QStringList SettingsStore::Keys(const QString &section)
{
    // beginGroup makes allKeys relative to the section, so nested keys come back as "group/key";
    // endGroup must follow, or every later call on this store would stay inside the section.
    settings.beginGroup(section);
    const QStringList keys = settings.allKeys();
    settings.endGroup();
    return keys;
}

std::optional<QString> SettingsStore::Flush()
{
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        return std::nullopt;
    case QSettings::AccessError:
        return QStringLiteral("The settings file %1 cannot be written.").arg(settings.fileName());
    case QSettings::FormatError:
        return QStringLiteral("The settings file %1 is damaged.").arg(settings.fileName());
    }
    return std::nullopt;
}

QString SettingsStore::fileName() const
{
    return settings.fileName();
}
