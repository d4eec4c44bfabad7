#pragma once

#include "asyncproperty.h"
#include "hosterror.h"
#include "propertybag.h"

#include <QMultiHash>
#include <QObject>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class SystemTextDecoder;

// The base of a user control: what the control-hosting runtime offers a control (background
// downloads under a property name, the change notice for persisted properties), the callbacks it
// makes into the control, and the calls by which a container creates, loads and saves an instance.
class UserControl : public QObject
{
    Q_OBJECT
public:
    explicit UserControl(QObject *parent = nullptr);
    ~UserControl() override;

    // Container side: an instance is either new or created from its saved properties.
    void initNew();
    [[nodiscard]] std::optional<HostError> load(const PropertyBag &saved);
    void save(PropertyBag &bag);
    // True after a change notice, until the next save.
    bool savedPropertiesOutOfDate() const;

    // How long a download may go without receiving anything before it fails.
    void setTransferTimeout(std::chrono::milliseconds timeout);

signals:
    void propertyChangeNoticed(const QString &propertyName);

protected:
    // Starts a background download of target and returns at once; when it ends, well or badly,
    // UserControl_AsyncReadComplete receives its record under propertyName. Several downloads may
    // be pending under one name; each ends in its own completion.
    [[nodiscard]] std::optional<HostError> AsyncRead(const QString &target,
                                                     const QString &propertyName);
    // Stops every download pending under propertyName; none of them completes.
    [[nodiscard]] std::optional<HostError> CancelAsyncRead(const QString &propertyName);
    // The change notice: the property changed, so the container must save the instance again.
    void PropertyChanged(const QString &propertyName);

private:
    virtual void UserControl_InitProperties() = 0;
    [[nodiscard]] virtual std::optional<HostError>
    UserControl_ReadProperties(const PropertyBag &PropBag) = 0;
    virtual void UserControl_WriteProperties(PropertyBag &PropBag) = 0;
    virtual void UserControl_AsyncReadComplete(AsyncProperty &AsyncProp) = 0;

    void finishDownload(QNetworkReply *reply, const QString &propertyName,
                        SystemTextDecoder &received);
    void discard(QNetworkReply *reply);

    QNetworkAccessManager *network;
    QMultiHash<QString, QNetworkReply *> pendingDownloads;
    std::chrono::milliseconds transferTimeout{std::chrono::seconds(30)};
    bool propertiesOutOfDate = false;
};
