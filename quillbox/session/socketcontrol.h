#pragma once

#include <QAbstractSocket>
#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>

#include <functional>
#include <optional>

class QSslSocket;

// Windows Sockets error numbers, so that the status log reads the same on every system.
namespace winsock {
constexpr int accessDenied = 10013;
constexpr int invalidArgument = 10022;
constexpr int alreadyInProgress = 10037;
constexpr int messageTooLong = 10040;
constexpr int addressFamilyNotSupported = 10047;
constexpr int addressInUse = 10048;
constexpr int addressNotAvailable = 10049;
constexpr int networkDown = 10050;
constexpr int networkUnreachable = 10051;
constexpr int connectionAborted = 10053;
constexpr int connectionReset = 10054;
constexpr int noBufferSpace = 10055;
constexpr int notConnected = 10057;
constexpr int timedOut = 10060;
constexpr int connectionRefused = 10061;
constexpr int hostUnreachable = 10065;
constexpr int hostNotFound = 11001;
} // namespace winsock

// The session's event-driven TCP client (`tcpIn`). It connects, sends and receives bytes, and
// reports what happens through events: data waiting, the peer's close, a finished TLS upgrade, and
// errors numbered like Windows Sockets errors so that the status log reads the same on every system.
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

    // Upgrades the open plain connection to TLS (after the server agreed to "STLS"), verifying the
    // certificate against the host name as on an implicit TLS connection. Encrypted follows, or
    // Error.
    [[nodiscard]] std::optional<Failure> StartTls();

    // Sends the bytes. Returns false, and sends nothing, when there is no open connection.
    bool SendData(QByteArrayView bytes);

    // Moves every byte received so far to the end of `buffer`.
    void GetData(QByteArray &buffer);

    // Closes the connection from this side; does nothing when there is none.
    void Close();
    // Drops the connection at once, without waiting for anything to go out or come in.
    void Abort();

    bool isOpen() const;
    bool isEncrypted() const;
    QHostAddress peerAddress() const;

    // Trusted certificate authorities for TLS; the system's by default.
    void setCaCertificates(const QList<QSslCertificate> &certificates);

    // The certificate the server presented on the current or last TLS connection.
    QSslCertificate peerCertificate() const;

    // Asked when the server's certificate fails verification, before anything is sent. The
    // handshake stands still until `answer` is called, at once or later: true goes on with this
    // exact certificate, false ends the connection with Error. An answer for a connection that
    // has gone meanwhile is ignored. When unset, verification failures end the connection.
    using CertificateAnswer = std::function<void(bool trusted)>;
    using CertificateCheck =
        std::function<void(const QSslCertificate &, const QList<QSslError> &, CertificateAnswer answer)>;
    void setCertificateCheck(CertificateCheck check);

signals:
    void DataArrival(qint64 bytesTotal);
    void Closed();                               // the peer closed the connection
    void Error(int number, const QString &description);
    void Encrypted();                            // a TLS upgrade has finished

private:
    void onReadyRead();
    void onErrorOccurred(QAbstractSocket::SocketError error);
    void onDisconnected();
    void onSslErrors(const QList<QSslError> &errors);
    void reportError(const Failure &failure);
    QSslConfiguration verifyingConfiguration() const;

    // One socket for the control's whole life: it is aborted and reused, never deleted while one
    // of its own signals may be on the stack (a certificate question may be answered inside one).
    QSslSocket *socket = nullptr;
    Security security = Security::Plain;
    bool upgrading = false;                      // StartTls has begun and not yet finished
    QList<QSslCertificate> caCertificates;
    CertificateCheck certificateCheck;
    QSslCertificate presentedCertificate;
    quint64 connectionNumber = 0;                // tells a question's answer which connection it is for
    bool closing = false;                        // closed from this side: no more events
    bool ended = false;                          // Closed or Error has been reported
};
