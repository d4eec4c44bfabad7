#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class SettingsStore;

// How the person left the window: whether it shows messages readable, its size and place, and the
// widths and order of the list's columns, as Qt's own saveGeometry() and QHeaderView::saveState()
// give them; kept in the settings file under [View] so that the next start looks the same.
class ViewSettings
{
public:
    explicit ViewSettings(SettingsStore &store);

    bool readableView() const;
    // The reason when the settings file could not be written.
    [[nodiscard]] std::optional<QString> setReadableView(bool readable);
    // Whether the person has been told that Quillbox stays in the tray when its window closes.
    bool toldAboutTray() const;
    [[nodiscard]] std::optional<QString> setToldAboutTray();

    QByteArray windowGeometry() const;
    QByteArray listColumns() const;
    // The reason when the settings file could not be written.
    [[nodiscard]] std::optional<QString> remember(const QByteArray &windowGeometry, const QByteArray &listColumns);

private:
    SettingsStore &store;
};
