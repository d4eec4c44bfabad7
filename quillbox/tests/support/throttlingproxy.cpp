/*
 * Relays one TCP connection at a time between a local client and the server port. The client's
 * bytes go straight through, while a 20 ms timer lets the server's bytes out in slices of at most
 * bytesPerTick. onNewConnection drops any earlier pair of sockets, connects to the server and
 * starts the timer. On each tick, passOn forwards one slice; once the server side has closed and
 * nothing is left to pass on, it closes the client.
 */
#include "support/throttlingproxy.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

ThrottlingProxy::ThrottlingProxy(quint16 serverPort, qint64 bytesPerTick, QObject *parent)
    : QObject(parent)
    , serverPort(serverPort)
    , bytesPerTick(bytesPerTick)
    , listener(new QTcpServer(this))
{
    connect(listener, &QTcpServer::newConnection, this, &ThrottlingProxy::onNewConnection);
    tick.setInterval(20);
    connect(&tick, &QTimer::timeout, this, &ThrottlingProxy::passOn);
}

ThrottlingProxy::~ThrottlingProxy() = default;

bool ThrottlingProxy::listen()
{
    return listener->listen(QHostAddress::LocalHost, 0);
}

quint16 ThrottlingProxy::port() const
{
    return listener->serverPort();
}

void ThrottlingProxy::onNewConnection()
{
    while (QTcpSocket *next = listener->nextPendingConnection()) {
        for (QTcpSocket *last : {client, server}) {
            if (last) {
                last->disconnect(this);
                last->abort();
                last->deleteLater();
            }
        }
        client = next;
        server = new QTcpSocket(this);
        // What waits here unsent is bounded: past it TCP holds the server back.
        server->setReadBufferSize(4 * bytesPerTick);
        connect(client, &QTcpSocket::readyRead, server, [this] { server->write(client->readAll()); });
        connect(client, &QTcpSocket::disconnected, server, [this] { server->disconnectFromHost(); });
        server->connectToHost(QHostAddress::LocalHost, serverPort);
    }
    tick.start();
}

void ThrottlingProxy::passOn()
{
    // Nothing is done until a client is connected; the timer keeps ticking either way.
    if (!client || !server || client->state() != QAbstractSocket::ConnectedState)
        return;
    // The server's bytes are passed on before its close is, so the client receives everything
    // before its own side closes.
    if (server->bytesAvailable() > 0) {
        client->write(server->read(bytesPerTick));
        return;
    }
    if (server->state() == QAbstractSocket::UnconnectedState)
        client->disconnectFromHost();
}
