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

    // The most that a document may hold, in bytes as it arrives (unpacked, when the server sent
    // it compressed). A document that grows past it, or announces a larger size, fails at once,
    // and what had arrived of it is dropped. Its text takes twice as much memory.
    static constexpr qint64 DefaultDocumentSizeLimit = 256 * 1024 * 1024;
    void setDocumentSizeLimit(qint64 bytes);

signals:
    void propertyChangeNoticed(const QString &propertyName);
    // How much of a document has arrived so far, reported whenever more arrives.
    void downloadProgress(const QString &propertyName, qint64 bytesReceived);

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

    struct Arrival;
    [[nodiscard]] bool receive(QNetworkReply *reply, const QString &propertyName, Arrival &arrival);
    void failTooLarge(QNetworkReply *reply, const QString &propertyName, Arrival &arrival);
    void completeDownload(QNetworkReply *reply, const QString &propertyName,
                          Result<QString> outcome);
    void discard(QNetworkReply *reply);

    QNetworkAccessManager *network;
    QMultiHash<QString, QNetworkReply *> pendingDownloads;
    std::chrono::milliseconds transferTimeout{std::chrono::seconds(30)};
    qint64 documentSizeLimit = DefaultDocumentSizeLimit;
    bool propertiesOutOfDate = false;
};
