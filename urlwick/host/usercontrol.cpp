#include "usercontrol.h"

#include "contenttype.h"
#include "downloadurl.h"
#include "systemtext.h"

#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <array>
#include <tuple>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// How much a download may hold unread before the network thread waits for this one: without a
// bound it heaps up the document in memory whenever decoding falls behind.
constexpr qint64 unreadLimit = 256 * 1024;

// The host and port that a URL's connection goes to, as one types them: "127.0.0.1:8080",
// "[::1]:443", "example.com:80".
QString hostAndPort(const QUrl &url)
{
    const QString host = url.host();
    const int port = url.port(url.scheme().compare(u"https"_s, Qt::CaseInsensitive) == 0 ? 443 : 80);
    return u"%1:%2"_s.arg(host.contains(u':') ? u'[' + host + u']' : host).arg(port);
}

HostError failureOf(const QNetworkReply &reply, std::chrono::milliseconds timeout)
{
    switch (reply.error()) {
    // Only the transfer time limit aborts a download that is still ours: a cancelled download
    // is disconnected before it is aborted and never gets here.
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        return {ErrorNumber::DownloadTimedOut,
                UserControl::tr("The download of %1 timed out: nothing arrived for %2 seconds.").arg(
                        reply.url().toDisplayString(),
                        QString::number(double(timeout.count()) / 1000))};
    // Qt's text names neither the host nor the port; after a redirect, it is the redirect's.
    case QNetworkReply::ConnectionRefusedError:
        return {ErrorNumber::DownloadFailed,
                UserControl::tr("The download of %1 failed: connection refused by %2. Check the host and port, and that the server is running.")
                        .arg(reply.url().toDisplayString(), hostAndPort(reply.url()))};
    case QNetworkReply::InsecureRedirectError:
        return {ErrorNumber::DownloadFailed,
                UserControl::tr("The download of %1 was stopped: the server redirected it from https to plain http.")
                        .arg(reply.url().toDisplayString())};
    default:
        return {ErrorNumber::DownloadFailed, reply.errorString()};
    }
}

} // namespace

// What has arrived of one download: its text, decoded as the bytes came in the charset its reply
// declares, and how many bytes there were.
struct UserControl::Arrival {
    SystemTextDecoder text;
    qint64 bytes = 0;
};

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

void UserControl::setDocumentSizeLimit(qint64 bytes)
{
    documentSizeLimit = bytes;
}

std::optional<HostError> UserControl::AsyncRead(const QString &target, const QString &propertyName)
{
    const Result<QUrl> url = downloadUrlFrom(target);
    if (!url)
        return url.error();

    QNetworkRequest request(url.value());
    // Qt's own guard against a compressed document that unpacks to far more than was sent stops
    // reading without a reason and fails only at the transfer time limit; the size limit stops
    // such a document at once, and says why.
    request.setDecompressedSafetyCheckThreshold(-1);
    QNetworkReply *reply = network->get(request);
    pendingDownloads.insert(propertyName, reply);
    reply->setReadBufferSize(unreadLimit);
    // The bytes are decoded as they arrive, into text with room for the whole document, so that
    // a large document is never held as bytes and as text at once, nor moved while it grows.
    auto arrival = std::make_shared<Arrival>();
    // The head comes before the document's first byte.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply, propertyName, arrival] {
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > documentSizeLimit) {
            failTooLarge(reply, propertyName, *arrival);
            return;
        }
        arrival->text.declareCharset(charsetParameter(reply->rawHeader("Content-Type")));
        arrival->text.reserveFor(announced);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply, propertyName, arrival] {
        if (receive(reply, propertyName, *arrival))
            emit downloadProgress(propertyName, arrival->bytes);
    });
    // A download ends at its first error, even one that Qt reports before the reply finishes.
    connect(reply, &QNetworkReply::errorOccurred, this, [this, reply, propertyName] {
        completeDownload(reply, propertyName, failureOf(*reply, transferTimeout));
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, propertyName, arrival] {
        if (reply->error() != QNetworkReply::NoError)
            completeDownload(reply, propertyName, failureOf(*reply, transferTimeout));
        else if (receive(reply, propertyName, *arrival))
            completeDownload(reply, propertyName, arrival->text.takeText());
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

// Reads what the reply holds, through one small buffer that stays in the processor's cache. False
// when the document grew past the limit: the download has failed then.
bool UserControl::receive(QNetworkReply *reply, const QString &propertyName, Arrival &arrival)
{
    std::array<char, 64 * 1024> piece;
    qint64 length = 0;
    while ((length = reply->read(piece.data(), qint64(piece.size()))) > 0) {
        if (length > documentSizeLimit - arrival.bytes) {
            failTooLarge(reply, propertyName, arrival);
            return false;
        }
        arrival.bytes += length;
        arrival.text.append(QByteArrayView(piece.data(), length));
    }
    return true;
}

void UserControl::failTooLarge(QNetworkReply *reply, const QString &propertyName, Arrival &arrival)
{
    // Dropped now rather than with the reply: the completion, and whatever the container does in
    // it, runs first.
    std::ignore = arrival.text.takeText();
    // Qt unpacks what the server compressed, and keeps the header that says so.
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const bool compressed = !encoding.isEmpty() && encoding != "identity";
    const QString description = compressed
            ? tr("The download of %1 was stopped: the compressed document unpacks to more than %2, the most that is fetched.")
            : tr("The download of %1 was stopped: the document is larger than %2, the most that is fetched.");
    completeDownload(reply, propertyName,
                     HostError{ErrorNumber::DocumentTooLarge,
                               description.arg(reply->url().toDisplayString(),
                                               QLocale().formattedDataSize(documentSizeLimit, 0))});
}

void UserControl::completeDownload(QNetworkReply *reply, const QString &propertyName,
                                   Result<QString> outcome)
{
    // The download leaves the table before the completion runs, so a cancel of its name from
    // inside the completion finds nothing left to stop.
    pendingDownloads.remove(propertyName, reply);
    discard(reply);
    AsyncProperty record(propertyName, std::move(outcome));
    UserControl_AsyncReadComplete(record);
}

void UserControl::discard(QNetworkReply *reply)
{
    disconnect(reply, nullptr, this, nullptr);
    // A reply that has failed already is not aborted: Qt would report a second error.
    if (reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
    reply->deleteLater();
}
