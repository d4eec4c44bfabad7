#include "usercontrol.h"

#include "downloadurl.h"
#include "systemtext.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How much a download may hold unread before the network thread waits for this one: without a
// bound it heaps up the document in memory whenever decoding falls behind.
constexpr qint64 unreadLimit = 256 * 1024;

// Reads through one small buffer that stays in the processor's cache, rather than into a new
// array for every delivery.
void receive(QNetworkReply &reply, SystemTextDecoder &received)
{
    std::array<char, 64 * 1024> piece;
    qint64 length = 0;
    while ((length = reply.read(piece.data(), qint64(piece.size()))) > 0)
        received.append(QByteArrayView(piece.data(), length));
}

Result<QString> downloadOutcome(QNetworkReply &reply, SystemTextDecoder &received,
                                std::chrono::milliseconds timeout)
{
    switch (reply.error()) {
    case QNetworkReply::NoError:
        receive(reply, received);
        return received.takeText();
    // Only the transfer time limit aborts a download that is still ours: a cancelled download
    // is disconnected before it is aborted and never gets here.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return HostError{ErrorNumber::DownloadTimedOut,
                         UserControl::tr("The download of %1 timed out: nothing arrived for %2 seconds.").arg(
                                 reply.url().toDisplayString(),
                                 QString::number(double(timeout.count()) / 1000))};
    case QNetworkReply::InsecureRedirectError:
        return HostError{ErrorNumber::DownloadFailed,
                         UserControl::tr("The download of %1 was stopped: the server redirected it from https to plain http.")
                                 .arg(reply.url().toDisplayString())};
    default:
        return HostError{ErrorNumber::DownloadFailed, reply.errorString()};
    }
}

} // namespace

UserControl::UserControl(QObject *parent)
    : QObject(parent), network(new QNetworkAccessManager(this))
{
    // Certificates are verified (the default); a redirect from https to http is refused.
    network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    network->setTransferTimeout(int(transferTimeout.count()));
}

UserControl::~UserControl()
{
    // Downloads still pending end with the instance, without a completion.
    for (QNetworkReply *reply : std::as_const(pendingDownloads))
        discard(reply);
}

void UserControl::initNew()
{
    UserControl_InitProperties();
    propertiesOutOfDate = false;
}

std::optional<HostError> UserControl::load(const PropertyBag &saved)
{
    std::optional<HostError> failure = UserControl_ReadProperties(saved);
    propertiesOutOfDate = false;
    return failure;
}

void UserControl::save(PropertyBag &bag)
{
    UserControl_WriteProperties(bag);
    propertiesOutOfDate = false;
}

bool UserControl::savedPropertiesOutOfDate() const
{
    return propertiesOutOfDate;
}

void UserControl::setTransferTimeout(std::chrono::milliseconds timeout)
{
    transferTimeout = timeout;
    network->setTransferTimeout(int(timeout.count()));
}

std::optional<HostError> UserControl::AsyncRead(const QString &target, const QString &propertyName)
{
    const Result<QUrl> url = downloadUrlFrom(target);
    if (!url)
        return url.error();

    QNetworkReply *reply = network->get(QNetworkRequest(url.value()));
    pendingDownloads.insert(propertyName, reply);
    reply->setReadBufferSize(unreadLimit);
    // The bytes are decoded as they arrive, into text with room for the whole document, so that
    // a large document is never held as bytes and as text at once, nor moved while it grows.
    auto received = std::make_shared<SystemTextDecoder>();
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, received] {
        received->reserveFor(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
    });
    connect(reply, &QNetworkReply::readyRead, this,
            [reply, received] { receive(*reply, *received); });
    connect(reply, &QNetworkReply::finished, this, [this, reply, propertyName, received] {
        finishDownload(reply, propertyName, *received);
    });
    return std::nullopt;
}

std::optional<HostError> UserControl::CancelAsyncRead(const QString &propertyName)
{
    const QList<QNetworkReply *> replies = pendingDownloads.values(propertyName);
    if (replies.isEmpty()) {
        return HostError{ErrorNumber::NoPendingDownload,
                         tr("No download is pending under the name \"%1\".").arg(propertyName)};
    }
    pendingDownloads.remove(propertyName);
    for (QNetworkReply *reply : replies)
        discard(reply);
    return std::nullopt;
}

void UserControl::PropertyChanged(const QString &propertyName)
{
    propertiesOutOfDate = true;
    emit propertyChangeNoticed(propertyName);
}

void UserControl::finishDownload(QNetworkReply *reply, const QString &propertyName,
                                 SystemTextDecoder &received)
{
    // The download leaves the table before the completion runs, so a cancel of its name from
    // inside the completion finds nothing left to stop.
    pendingDownloads.remove(propertyName, reply);
    reply->deleteLater();
    AsyncProperty record(propertyName, downloadOutcome(*reply, received, transferTimeout));
    UserControl_AsyncReadComplete(record);
}

void UserControl::discard(QNetworkReply *reply)
{
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}
