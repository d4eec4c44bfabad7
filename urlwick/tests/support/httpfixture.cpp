#include "httpfixture.h"

#include <QSslServer>
#include <QTcpSocket>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

QByteArray head(const HttpFixture::Response &response)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
            + reasonPhrase(response.status) + "\r\n";
    if (response.repeats == 0)
        text += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    // Bytes of no declared kind and charset, unless the test gives a Content-Type of its own.
    const bool typed = std::any_of(response.headers.begin(), response.headers.end(),
                                   [](const auto &header) { return header.first == "Content-Type"; });
    if (!typed)
        text += "Content-Type: application/octet-stream\r\n";
    text += "Connection: close\r\n";
    for (const auto &[name, value] : response.headers)
        text += name + ": " + value + "\r\n";
    return text + "\r\n";
}

} // namespace

HttpFixture::HttpFixture(QObject *parent) : QObject(parent) {}

bool HttpFixture::listen(const std::optional<QSslConfiguration> &tls)
{
    if (tls) {
        auto tlsServer = std::make_unique<QSslServer>();
        tlsServer->setSslConfiguration(*tls);
        server = std::move(tlsServer);
    } else {
        server = std::make_unique<QTcpServer>();
    }
    // A TLS connection is pending only once its handshake is done.
    connect(server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpFixture::accept);
    return server->listen(QHostAddress::LocalHost, 0);
}

QUrl HttpFixture::url(const QString &path) const
{
    const bool tls = qobject_cast<QSslServer *>(server.get()) != nullptr;
    return QUrl(u"%1://127.0.0.1:%2%3"_s.arg(tls ? u"https"_s : u"http"_s)
                        .arg(server->serverPort())
                        .arg(path));
}

void HttpFixture::serve(const QByteArray &path, const Response &response)
{
    responses.insert(path, response);
}

void HttpFixture::finish(const QByteArray &path)
{
    for (auto it = stalled.begin(); it != stalled.end();) {
        if (it->second != path) {
            ++it;
            continue;
        }
        const Response &response = responses[path];
        it->first->write(response.body.mid(response.stallAfter.value_or(0)));
        it->first->disconnectFromHost();
        it = stalled.erase(it);
    }
}

void HttpFixture::accept()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            ++closedCount;
            received.remove(socket);
            stalled.removeIf([socket](const auto &entry) { return entry.first == socket; });
            socket->deleteLater();
        });
    }
}

void HttpFixture::readRequest(QTcpSocket *socket)
{
    QByteArray &buffer = received[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n"))
        return;

    // "GET /path HTTP/1.1": the path is the second word of the first line.
    const QByteArray path = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
    buffer.clear();
    requested << path;

    const Response response = responses.value(path, Response{404, "no such document", {}, {}});
    socket->write(head(response));
    if (response.repeats > 0) {
        sendRepeatedly(socket, response.body, response.repeats);
        return;
    }
    if (response.stallAfter) {
        socket->write(response.body.left(*response.stallAfter));
        stalled.append({socket, path});
        return;
    }
    socket->write(response.body);
    socket->disconnectFromHost();
}

// Kept a few bodies ahead of the client: the server holds little however long the document.
void HttpFixture::sendRepeatedly(QTcpSocket *socket, const QByteArray &body, qsizetype times)
{
    auto left = std::make_shared<qsizetype>(times);
    const auto topUp = [socket, body, left] {
        while (*left > 0 && socket->bytesToWrite() < 4 * body.size()) {
            socket->write(body);
            --*left;
        }
        if (*left == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, this, topUp);
    topUp();
}

QByteArray gzippedZeros(qint64 count)
{
    z_stream stream{};
    // 15 bits of window, and 16 more for the gzip wrapper around the deflate data.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    std::array<Bytef, 64 * 1024> zeros{};
    std::array<Bytef, 64 * 1024> packed;
    QByteArray gzip;
    qint64 left = count;
    int status = Z_OK;
    // Each turn takes one piece of zeros, so there are as many turns as pieces.
    while (status == Z_OK) {
        const auto piece = uInt(std::min<qint64>(left, qint64(zeros.size())));
        left -= piece;
        stream.next_in = zeros.data();
        stream.avail_in = piece;
        // Until the piece is taken and its output written; the last piece ends the stream.
        do {
            stream.next_out = packed.data();
            stream.avail_out = uInt(packed.size());
            status = deflate(&stream, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            gzip.append(reinterpret_cast<const char *>(packed.data()),
                        qsizetype(packed.size() - stream.avail_out));
        } while (stream.avail_out == 0 && status == Z_OK);
        if (status == Z_BUF_ERROR)  // the output ended with the last call: nothing left to write
            status = Z_OK;
    }
    deflateEnd(&stream);
    return status == Z_STREAM_END ? gzip : QByteArray();
}
