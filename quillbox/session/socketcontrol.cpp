/*
 * Wraps one QSslSocket for its whole life and turns its signals into the control's own events:
 * DataArrival, Closed, Error and Encrypted. Connect aborts any earlier connection quietly, counts
 * up the connection number and starts a plain or encrypted connect; StartTls upgrades an open
 * plain one. Two flags keep the events in order: `closing` silences everything after a close from
 * this side, and `ended` lets Closed or Error be reported at most once per connection. Socket
 * errors become a Windows Sockets number and a log line through describe, and a failed certificate
 * may be put to certificateCheck, whose answer can come later and is matched to its connection by
 * number.
 */
#include "session/socketcontrol.h"

#include <QSslConfiguration>
#include <QPointer>
#include <QSslSocket>

#include <memory>

#include <utility>

namespace {

// QAbstractSocket folds several system errors into NetworkError; its text tells them apart.
SocketControl::Failure networkFailure(const QString &text)
{
    // The texts are tried in this order, so a text naming several causes takes the first match;
    // anything unrecognised counts as the network being down, with the socket's text kept in the
    // line.
    if (text.contains(QLatin1String("network unreachable"), Qt::CaseInsensitive))
        return {winsock::networkUnreachable, QStringLiteral("Network unreachable")};
    if (text.contains(QLatin1String("host unreachable"), Qt::CaseInsensitive))
        return {winsock::hostUnreachable, QStringLiteral("Host unreachable")};
    if (text.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
        return {winsock::timedOut, QStringLiteral("Connection timed out")};
    if (text.contains(QLatin1String("reset"), Qt::CaseInsensitive))
        return {winsock::connectionReset, QStringLiteral("Connection reset by peer")};
    return {winsock::networkDown, QStringLiteral("Network error: %1").arg(text)};
}

// `text` is the socket's errorString and `host` its peer name, used only when the host was not
// found; errors without a case of their own fall to default and read as the network being down.
SocketControl::Failure describe(QAbstractSocket::SocketError error, const QString &text,
                                const QString &host)
{
    using E = QAbstractSocket::SocketError;
    switch (error) {
    case E::ConnectionRefusedError:
        return {winsock::connectionRefused, QStringLiteral("Connection refused")};
    case E::HostNotFoundError:
        return {winsock::hostNotFound, QStringLiteral("Host not found: %1").arg(host)};
    case E::SocketTimeoutError:
        return {winsock::timedOut, QStringLiteral("Connection timed out")};
    case E::SocketAccessError:
        return {winsock::accessDenied, QStringLiteral("Permission denied: %1").arg(text)};
    case E::SocketResourceError:
        return {winsock::noBufferSpace, QStringLiteral("Out of network resources: %1").arg(text)};
    case E::DatagramTooLargeError:
        return {winsock::messageTooLong, text};
    case E::AddressInUseError:
        return {winsock::addressInUse, QStringLiteral("Address already in use")};
    case E::SocketAddressNotAvailableError:
        return {winsock::addressNotAvailable, QStringLiteral("Address not available: %1").arg(text)};
    case E::UnsupportedSocketOperationError:
        return {winsock::addressFamilyNotSupported, QStringLiteral("Not supported here: %1").arg(text)};
    // NetworkError covers several system errors, so its text decides the number.
    case E::NetworkError:
        return networkFailure(text);
    case E::ProxyConnectionRefusedError:
        return {winsock::connectionRefused, QStringLiteral("Connection refused by the proxy")};
    case E::ProxyNotFoundError:
        return {winsock::hostNotFound, QStringLiteral("Proxy not found")};
    case E::ProxyConnectionTimeoutError:
        return {winsock::timedOut, QStringLiteral("Connection to the proxy timed out")};
    case E::ProxyConnectionClosedError:
        return {winsock::connectionReset, QStringLiteral("The proxy closed the connection")};
    // The secure channel could not be set up, so the connection was given up on this side.
    case E::SslHandshakeFailedError:
        return {winsock::connectionAborted, QStringLiteral("TLS handshake failed: %1").arg(text)};
    case E::SslInternalError:
    case E::SslInvalidUserDataError:
        return {winsock::connectionAborted, QStringLiteral("TLS error: %1").arg(text)};
    default:
        return {winsock::networkDown, QStringLiteral("Network error: %1").arg(text)};
    }
}

QString describeCertificateErrors(const QList<QSslError> &errors)
{
    QStringList problems;
    for (const QSslError &error : errors)
        problems << error.errorString();
    // Each verification error's text is joined with "; ", so two errors give one line naming both.
    return QStringLiteral("TLS certificate verification failed: %1").arg(problems.join(u"; "));
}

} // namespace

SocketControl::SocketControl(QObject *parent)
    : QObject(parent),
      socket(new QSslSocket(this))
{
    // What the session has not read yet stays in the system's buffer, not in ours: a large body
    // then never lies in memory twice.
    socket->setReadBufferSize(256 * 1024);
    // A certificate question may be answered later: the handshake waits for it.
    socket->setPauseMode(QAbstractSocket::PauseOnSslErrors);
    connect(socket, &QSslSocket::readyRead, this, &SocketControl::onReadyRead);
    connect(socket, &QSslSocket::errorOccurred, this, &SocketControl::onErrorOccurred);
    connect(socket, &QSslSocket::disconnected, this, &SocketControl::onDisconnected);
    connect(socket, &QSslSocket::sslErrors, this, &SocketControl::onSslErrors);
    // The certificate is kept on every encryption, but Encrypted is emitted only when a StartTls
    // upgrade finishes; std::exchange clears `upgrading` either way, and nothing is emitted after
    // a close from this side or an end already reported.
    connect(socket, &QSslSocket::encrypted, this, [this] {
        presentedCertificate = socket->peerCertificate();
        if (std::exchange(upgrading, false) && !closing && !ended)
            emit Encrypted();
    });
}

SocketControl::~SocketControl()
{
    // `closing` is set and the socket's signals cut before the abort, so the abort reports nothing
    // into a control that is being destroyed.
    closing = true;
    socket->disconnect(this);
    socket->abort();
}

std::optional<SocketControl::Failure> SocketControl::Connect(const QString &host, quint16 port,
                                                             Security requested)
{
    // These refusals come back at once, before the socket or any state is touched.
    if (host.isEmpty())
        return Failure{winsock::hostNotFound, QStringLiteral("No host name given")};
    if (port == 0)
        return Failure{winsock::addressNotAvailable, QStringLiteral("Port 0 is not a port to connect to")};
    const auto state = socket->state();
    // A connection counts as still being made while the host is looked up, while connecting, or
    // while connected with TLS requested but not yet encrypted; it is refused unless a close from
    // this side is already under way.
    const bool handshaking = (security == Security::ImplicitTls || upgrading)
        && state == QAbstractSocket::ConnectedState && !socket->isEncrypted();
    if (!closing && (state == QAbstractSocket::HostLookupState
                     || state == QAbstractSocket::ConnectingState || handshaking))
        return Failure{winsock::alreadyInProgress, QStringLiteral("A connection is already being made")};

    // `closing` is raised only around the abort, so the handlers ignore whatever the abort emits;
    // then `ended` is cleared for the new connection.
    closing = true;                        // the old connection goes without a word
    socket->abort();
    closing = false;
    ended = false;
    // A certificate answer for the old connection carries the old number and is ignored from now
    // on.
    ++connectionNumber;
    security = requested;
    upgrading = false;
    presentedCertificate.clear();
    // The configuration is built anew on each connect, so authorities set since the last one
    // apply.
    socket->setSslConfiguration(verifyingConfiguration());

    if (security == Security::Plain) {
        socket->connectToHost(host, port);
        return std::nullopt;
    }
    socket->connectToHostEncrypted(host, port);  // verifies the certificate against this host name
    return std::nullopt;
}

std::optional<SocketControl::Failure> SocketControl::StartTls()
{
    // isOpen is already false while closing, so an upgrade is refused after a close from this side
    // too.
    if (!isOpen() || socket->isEncrypted())
        return Failure{winsock::connectionAborted, QStringLiteral("There is no plain connection to upgrade")};
    upgrading = true;
    security = Security::ImplicitTls;   // from now on the connection is open only once encrypted
    socket->startClientEncryption();    // verifies the certificate against the host connected to
    return std::nullopt;
}

QSslConfiguration SocketControl::verifyingConfiguration() const
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The default configuration's authorities are replaced only when some were given; peer
    // verification is required in both cases.
    if (!caCertificates.isEmpty())
        configuration.setCaCertificates(caCertificates);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    return configuration;
}

bool SocketControl::SendData(QByteArrayView bytes)
{
    if (!isOpen())
        return false;
    // A write that does not take every byte reports false.
    if (socket->write(bytes.data(), bytes.size()) != bytes.size())
        return false;
    // Out now rather than on the next turn of the event loop: the reply is awaited at once.
    socket->flush();
    return true;
}

void SocketControl::GetData(QByteArray &buffer)
{
    const qint64 available = socket->bytesAvailable();
    if (available <= 0)
        return;
    // The bytes are read straight into the end of `buffer`, which is then cut back to what read
    // returned, so a failed read (-1) leaves `buffer` as it was.
    const qsizetype start = buffer.size();
    buffer.resize(start + available);
    const qint64 got = socket->read(buffer.data() + start, available);
    buffer.resize(start + qMax<qint64>(got, 0));
}

void SocketControl::Close()
{
    // A second Close does nothing: the orderly disconnect is asked for once.
    if (closing)
        return;
    closing = true;
    // An orderly close: what was sent last (such as "QUIT") still goes out.
    socket->disconnectFromHost();
}

void SocketControl::Abort()
{
    // Unlike Close, Abort goes through even when a close is already under way, cutting short an
    // orderly disconnect still in progress.
    closing = true;
    socket->abort();
}

bool SocketControl::isOpen() const
{
    // With implicit TLS, or after StartTls, the connection counts as open only once encrypted, so
    // SendData refuses to send before the handshake is done.
    return !closing && socket->state() == QAbstractSocket::ConnectedState
        && (security == Security::Plain || socket->isEncrypted());
}

bool SocketControl::isEncrypted() const
{
    return socket->isEncrypted();
}

QHostAddress SocketControl::peerAddress() const
{
    return socket->peerAddress();
}

void SocketControl::setCaCertificates(const QList<QSslCertificate> &certificates)
{
    caCertificates = certificates;
}

QSslCertificate SocketControl::peerCertificate() const
{
    return presentedCertificate;
}

void SocketControl::setCertificateCheck(CertificateCheck check)
{
    certificateCheck = std::move(check);
}

void SocketControl::onReadyRead()
{
    if (!closing)
        emit DataArrival(socket->bytesAvailable());
}

void SocketControl::onErrorOccurred(QAbstractSocket::SocketError error)
{
    // After a close from this side or an end already reported, further errors are ignored.
    if (closing || ended)
        return;
    // The peer's orderly close is an event of its own, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // `ended` is set so that the disconnected signal following the peer's close does not
        // report Closed a second time.
        ended = true;
        emit Closed();
        return;
    }
    reportError(describe(error, socket->errorString(), socket->peerName()));
}

void SocketControl::onDisconnected()
{
    if (closing || ended)
        return;
    ended = true;
    emit Closed();
}

void SocketControl::onSslErrors(const QList<QSslError> &errors)
{
    if (closing || ended)
        return;
    presentedCertificate = socket->peerCertificate();
    // Without a check, every verification failure ends the connection with the errors' texts.
    if (!certificateCheck) {
        reportError({winsock::connectionAborted, describeCertificateErrors(errors)});
        return;
    }
    // The handshake pauses after this signal unless the errors were ignored inside it, and goes
    // on with resume() once they are.
    const quint64 askedFor = connectionNumber;
    // Tells the answer whether it came during this slot: then ignoring the errors is enough for
    // the handshake to go on; answered later, the handshake has paused and needs resume().
    auto insideSignal = std::make_shared<bool>(true);
    certificateCheck(presentedCertificate, errors,
                     [this, guard = QPointer<SocketControl>(this), askedFor, errors, insideSignal](bool trusted) {
                         if (!guard || closing || ended || askedFor != connectionNumber)
                             return;   // the answer belongs to a connection that is gone
                         if (!trusted) {
                             reportError({winsock::connectionAborted, describeCertificateErrors(errors)});
                             return;
                         }
                         socket->ignoreSslErrors(errors);
                         if (!*insideSignal)
                             socket->resume();
                     });
    *insideSignal = false;
}

// Ends the connection before reporting, so that nothing more arrives from it.
void SocketControl::reportError(const Failure &failure)
{
    // `ended` is set before the abort so that the disconnected signal the abort may raise is
    // ignored and Error is the only event reported.
    ended = true;
    socket->abort();
    emit Error(failure.number, failure.description);
}
