#pragma once

#include <QAbstractSocket>
#include <QObject>
#include <QSslCertificate>
#include <QSslError>
#include <QStringDecoder>
#include <QStringEncoder>

#include <functional>
#include <optional>

class QSslSocket;

// The window's event-driven TCP client (`tcpIn`). It connects, sends and receives text, and reports
// what happens through three events: data waiting, the peer's close, and errors numbered like
// Windows Sockets errors so that the status log reads the same on every system.
class SocketControl : public QObject
{
    Q_OBJECT
public:
    enum class Security { Plain, ImplicitTls };

    struct Failure {
        int number = 0;
        QString description;
    };

    explicit SocketControl(QObject *parent = nullptr);
    ~SocketControl() override;

    // Starts connecting and returns at once, dropping any earlier connection quietly. A request
    // that cannot even be started (no host, port 0, an earlier request still connecting) is
    // refused here; everything that fails later arrives as Error.
    [[nodiscard]] std::optional<Failure> Connect(const QString &host, quint16 port,
                                                 Security security = Security::Plain);

    // Sends the text encoded with the system's 8-bit codec. Returns false, and sends nothing,
    // when there is no open connection.
    bool SendData(const QString &text);

    // Takes every byte received so far, as text. A multi-byte character split between two
    // deliveries comes out whole with the later one.
    QString GetData();

    // Closes the connection from this side; does nothing when there is none.
    void Close();

    bool isOpen() const;

    // Trusted certificate authorities for TLS; the system's by default.
    void setCaCertificates(const QList<QSslCertificate> &certificates);

    // The certificate the server presented on the current or last TLS connection.
    QSslCertificate peerCertificate() const;

    // Asked when the server's certificate fails verification, before anything is sent. Returns
    // true to go on with this exact certificate; when unset, verification failures end the
    // connection with Error.
    using CertificateCheck = std::function<bool(const QSslCertificate &, const QList<QSslError> &)>;
    void setCertificateCheck(CertificateCheck check);

signals:
    void DataArrival(qint64 bytesTotal);
    void Closed();                               // the peer closed the connection
    void Error(int number, const QString &description);

private:
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onSslErrors(const QList<QSslError> &errors);
    void reportError(const Failure &failure);

    // One socket for the control's whole life: it is aborted and reused, never deleted while one
    // of its own signals may be on the stack (a certificate question runs a nested event loop).
    QSslSocket *socket = nullptr;
    Security security = Security::Plain;
    QStringDecoder decoder;
    QStringEncoder encoder;
    QList<QSslCertificate> caCertificates;
    CertificateCheck certificateCheck;
    QSslCertificate presentedCertificate;
    quint64 connectionNumber = 0;                // tells a question's answer which connection it is for
    bool closing = false;                        // closed from this side: no more events
    bool ended = false;                          // Closed or Error has been reported
};
