#include "usercontrol.h"

#include "downloadurl.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

Result<QByteArray> downloadOutcome(QNetworkReply &reply, std::chrono::milliseconds timeout)
{
    switch (reply.error()) {
    case QNetworkReply::NoError:
        return reply.readAll();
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
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, propertyName] { finishDownload(reply, propertyName); });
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

void UserControl::finishDownload(QNetworkReply *reply, const QString &propertyName)
{
    // The download leaves the table before the completion runs, so a cancel of its name from
    // inside the completion finds nothing left to stop.
    pendingDownloads.remove(propertyName, reply);
    reply->deleteLater();
    AsyncProperty record(propertyName, downloadOutcome(*reply, transferTimeout));
    UserControl_AsyncReadComplete(record);
}

void UserControl::discard(QNetworkReply *reply)
{
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}
