#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QUrl>

#include <memory>
#include <optional>
#include <utility>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for the download tests, plain or over TLS. Each path answers
// with a response set by the test (unknown paths with 404); a response may stop partway through
// its body and hold the connection open, to play a slow server, until the test finishes it, or
// send its body over and over as a document of unknown size, as fast as the client takes it.
class HttpFixture : public QObject
{
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        // A Content-Type among them replaces the default, application/octet-stream.
        QList<std::pair<QByteArray, QByteArray>> headers;
        // Send the head and only this many bytes of the body, then wait for finish().
        std::optional<qsizetype> stallAfter;
        // Send the body this many times over, with no Content-Length.
        qsizetype repeats = 0;
    };

    explicit HttpFixture(QObject *parent = nullptr);

    // Listens on 127.0.0.1 on a free port; with a TLS configuration, it serves https.
    [[nodiscard]] bool listen(const std::optional<QSslConfiguration> &tls = std::nullopt);
    QUrl url(const QString &path) const;

    void serve(const QByteArray &path, const Response &response);
    // Sends the rest of every stalled response for path and closes its connections.
    void finish(const QByteArray &path);

    QList<QByteArray> requestedPaths() const { return requested; }
    int closedConnections() const { return closedCount; }

private:
    void accept();
    void readRequest(QTcpSocket *socket);
    void sendRepeatedly(QTcpSocket *socket, const QByteArray &body, qsizetype times);

    std::unique_ptr<QTcpServer> server;
    QHash<QByteArray, Response> responses;
    QHash<QTcpSocket *, QByteArray> received;
    QList<std::pair<QTcpSocket *, QByteArray>> stalled;  // socket and the path it asked for
    QList<QByteArray> requested;
    int closedCount = 0;
};

// The gzip encoding of this many zero bytes: a document that unpacks to about a thousand times
// what is sent. Made in pieces, so that the zeros are never held at once.
QByteArray gzippedZeros(qint64 count);
