#include "urlwick.h"

#include "host/errorstate.h"
#include "host/eventpump.h"
#include "host/propertyconversion.h"

#include <tuple>

namespace {
// The persisted keys, which are also the names in the change notices.
constexpr QStringView EnabledKey = u"Enabled";
constexpr QStringView BorderStyleKey = u"BorderStyle";
// The handle of the event that reports a failed download.
constexpr QStringView FailureHandle = u"Failure";
} // namespace

bool Urlwick::Enabled() const
{
    return enabled;
}

void Urlwick::setEnabled(bool New_Enabled)
{
    enabled = New_Enabled;
    PropertyChanged(EnabledKey.toString());
}

qint16 Urlwick::BorderStyle() const
{
    return borderStyle;
}

void Urlwick::setBorderStyle(qint16 New_BorderStyle)
{
    borderStyle = New_BorderStyle;
    PropertyChanged(BorderStyleKey.toString());
}

Result<qint32> Urlwick::FetchURL(const QString &URL, const QString &hURL)
{
    if (std::optional<HostError> failure = AsyncRead(URL, hURL))
        return *failure;
    return 0;
}

QVariant Urlwick::CancelURL(const QString &hURL)
{
    // A handle with nothing pending is no error to the caller.
    std::ignore = CancelAsyncRead(hURL);
    EventPump::run();
    return {};
}

void Urlwick::UserControl_InitProperties()
{
    enabled = false;
    borderStyle = 0;
}

std::optional<HostError> Urlwick::UserControl_ReadProperties(const PropertyBag &PropBag)
{
    const Result<bool> savedEnabled = toTruthValue(PropBag.ReadProperty(EnabledKey.toString(), 0));
    if (!savedEnabled)
        return savedEnabled.error();
    enabled = savedEnabled.value();

    const Result<qint16> savedBorderStyle = toInt16(PropBag.ReadProperty(BorderStyleKey.toString(), 0));
    if (!savedBorderStyle)
        return savedBorderStyle.error();
    borderStyle = savedBorderStyle.value();
    return std::nullopt;
}

void Urlwick::UserControl_WriteProperties(PropertyBag &PropBag)
{
    PropBag.WriteProperty(EnabledKey.toString(), enabled, 0);
    PropBag.WriteProperty(BorderStyleKey.toString(), borderStyle, 0);
}

void Urlwick::UserControl_AsyncReadComplete(AsyncProperty &AsyncProp)
{
    ErrorState err;
    // The value is read first: a failed download raises no success event.
    err.trap([&]() -> std::optional<HostError> {
        const Result<QString> document = AsyncProp.Value();
        if (!document)
            return document.error();
        emit DocReceived(document.value(), AsyncProp.PropertyName());
        return std::nullopt;
    });
    if (!err.holdsError())
        return;

    // The finished download has already left the host, so this cancel stops nothing; it does run
    // the event pump, so other handlers may run before the failure is reported. The description
    // is the download's own, kept in this completion's error state.
    std::ignore = CancelURL(AsyncProp.PropertyName());
    emit DocReceived(err.description(), FailureHandle.toString());
}
