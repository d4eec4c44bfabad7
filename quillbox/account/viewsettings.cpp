/*
 * Reads and writes the window's own settings in the [View] section: two choices stored as "1" or
 * "0", and two byte blocks stored as base64 text. Each setter flushes at once and passes on the
 * store's reason for a failure. The getters read the store each time and keep no copy.
 */
#include "account/viewsettings.h"

#include "account/settingsnames.h"
#include "stores/settingsstore.h"

namespace Names = SettingsNames;

namespace {
QByteArray fromSetting(const QString &value)
{
    // Base64 keeps Qt's binary state as plain Latin-1 text in the file; a missing key gives empty
    // text and so empty bytes.
    return QByteArray::fromBase64(value.toLatin1());
}

QString toSetting(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}
}

ViewSettings::ViewSettings(SettingsStore &store)
    : store(store)
{
}

bool ViewSettings::readableView() const
{
    // Only exactly "1" counts as on; a missing key reads as "0".
    return store.GetSetting(Names::View, Names::Readable, QStringLiteral("0")) == QLatin1StringView("1");
}

std::optional<QString> ViewSettings::setReadableView(bool readable)
{
    store.SaveSetting(Names::View, Names::Readable, readable ? QStringLiteral("1") : QStringLiteral("0"));
    return store.Flush();
}

bool ViewSettings::toldAboutTray() const
{
    return store.GetSetting(Names::View, Names::ToldAboutTray, QStringLiteral("0")) == QLatin1StringView("1");
}

std::optional<QString> ViewSettings::setToldAboutTray()
{
    // Only ever written as "1": nothing here sets it back.
    store.SaveSetting(Names::View, Names::ToldAboutTray, QStringLiteral("1"));
    return store.Flush();
}

QByteArray ViewSettings::windowGeometry() const
{
    return fromSetting(store.GetSetting(Names::View, Names::WindowGeometry, {}));
}

QByteArray ViewSettings::listColumns() const
{
    return fromSetting(store.GetSetting(Names::View, Names::ListColumns, {}));
}

std::optional<QString> ViewSettings::remember(const QByteArray &windowGeometry, const QByteArray &listColumns)
{
    // Both values are written before a single flush.
    store.SaveSetting(Names::View, Names::WindowGeometry, toSetting(windowGeometry));
    store.SaveSetting(Names::View, Names::ListColumns, toSetting(listColumns));
    return store.Flush();
}
