#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

#include <optional>

// The per-user settings store: string values addressed by section and key, read with a default
// and written by create-or-replace. One INI file per user; tests hand in a file of their own.
class SettingsStore
{
public:
    // The user's own store ("Quillbox.ini" in the user's configuration folder).
    SettingsStore();
    explicit SettingsStore(const QString &filePath);

    QString GetSetting(const QString &section, const QString &key, const QString &defaultValue) const;
    void SaveSetting(const QString &section, const QString &key, const QString &value);
    void DeleteSetting(const QString &section, const QString &key);
    // A section with every key in it, groups within it included.
    void DeleteSection(const QString &section);
    // The sections of the file; and the keys of one section, with the groups within it as
    // "group/key".
    QStringList Sections() const;
    QStringList Keys(const QString &section);

    // Writes what was saved to the file; the reason when it could not be written.
    [[nodiscard]] std::optional<QString> Flush();

    QString fileName() const;

private:
    QSettings settings;
};
