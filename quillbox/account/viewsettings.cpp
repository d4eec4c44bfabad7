#include "account/viewsettings.h"

#include "account/settingsnames.h"
#include "stores/settingsstore.h"

namespace Names = SettingsNames;

namespace {
QByteArray fromSetting(const QString &value)
{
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
    store.SaveSetting(Names::View, Names::WindowGeometry, toSetting(windowGeometry));
    store.SaveSetting(Names::View, Names::ListColumns, toSetting(listColumns));
    return store.Flush();
}
