#pragma once

#include <QObject>
#include <QTimer>

class QTcpServer;
class QTcpSocket;

// A slow link in front of a server on this machine: it listens on 127.0.0.1 at a free port and
// passes each connection on to the server's port, what the client sends at once, what the server
// sends at most `bytesPerTick` every 20 ms, so that a large reply is still arriving seconds later.
// A side that closes closes the other, once what it sent has gone through.
class ThrottlingProxy : public QObject
{
public:
    ThrottlingProxy(quint16 serverPort, qint64 bytesPerTick, QObject *parent = nullptr);
    ~ThrottlingProxy() override;

    [[nodiscard]] bool listen();
    quint16 port() const;

private:
    void onNewConnection();
    void passOn();

    quint16 serverPort;
    qint64 bytesPerTick;
    QTcpServer *listener = nullptr;
    QTcpSocket *client = nullptr;   // one connection at a time: a new one ends the last
    QTcpSocket *server = nullptr;
    QTimer tick;
};
