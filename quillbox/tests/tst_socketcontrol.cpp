/*
 * Tests SocketControl by connecting it to loopback servers: a plain QTcpServer made fresh for each
 * test, TLS servers built from certificates generated once per run, and a ScriptedPop3Server that
 * plays a POP3 script. Recorder subscribes to the control's DataArrival, Closed and Error signals
 * and turns each into a short string, so a test can compare the ordered list of events. Connect
 * returns an empty optional when it takes a request and a Failure when it refuses one at once;
 * later failures arrive as Error signals. Connections complete only while the event loop runs, so
 * tests wait with QTRY macros, qWaitFor or qWait rather than checking right away.
 */
#include "session/socketcontrol.h"
#include "support/scriptedpop3server.h"
#include "support/testcertificates.h"

#include <QtTest>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <map>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Upper bound in milliseconds for each wait on a network event; failedConnection waits 30000
// instead.
constexpr int waitMs = 10000;

// Records the control's events in order, taking the text at every arrival as the window does.
struct Recorder {
    // Each connection has context as its receiver, so destroying the Recorder disconnects all
    // three, and the lambdas never run against a Recorder that is gone.
    explicit Recorder(SocketControl &control)
    {
        QObject::connect(&control, &SocketControl::DataArrival, &context, [this, &control] {
            // GetData drains what has arrived so far, and each block is decoded on its own, as the
            // window does.
            QByteArray bytes;
            control.GetData(bytes);
            const QString block = QString::fromUtf8(bytes);
            text += block;
            // Blocks are kept apart so that scriptedServerDeliversChunksApart can check how the
            // bytes were split between arrivals.
            blocks << block;
            // Only the kind of event is stored, so a test compares short lists such as {"data",
            // "closed"} or {"error N"}.
            events << u"data"_s;
        });
        QObject::connect(&control, &SocketControl::Closed, &context,
                         [this] { events << u"closed"_s; });
        QObject::connect(&control, &SocketControl::Error, &context,
                         [this](int number, const QString &description) {
                             // The number goes into the event list and the description is kept
                             // separately, with each later error overwriting it.
                             events << u"error %1"_s.arg(number);
                             errorDescription = description;
                         });
    }

    // Receiver for the three connections; their lifetime is tied to it.
    QObject context;
    QString text;
    QStringList blocks;
    QStringList events;
    QString errorDescription;
};

// The server's end of the next connection, or null when none comes in time.
QTcpSocket *acceptPeer(QTcpServer &server)
{
    // qWaitFor runs the event loop while it polls, and the server can only register the incoming
    // connection while that loop runs.
    if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, waitMs))
        return nullptr;
    // QTcpServer makes the accepted socket a child of the server, so it is deleted with the server
    // and the caller never frees it.
    return server.nextPendingConnection();
}

// Returns whatever the peer has received once at least size bytes are in or waitMs has passed, so
// the result can be shorter or longer than size.
QByteArray readUntil(QTcpSocket &peer, qsizetype size)
{
    QByteArray bytes;
    // A short result shows in the comparison that follows.
    std::ignore = QTest::qWaitFor([&] {
        // Appends each batch as it comes, so "USER " followed later by "ann\r\n" reaches the 10
        // bytes on the second pass.
        bytes += peer.readAll();
        return bytes.size() >= size;
    }, waitMs);
    return bytes;
}

// A TLS server on 127.0.0.1 that presents the given certificate; its connections become pending
// once their handshake is done.
std::unique_ptr<QSslServer> tlsServer(const CertificateFiles &files)
{
    QFile keyFile(files.keyPath);
    // A key file that cannot be opened gives a null server, which callers catch with QVERIFY.
    if (!keyFile.open(QIODevice::ReadOnly))
        return nullptr;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // value(0) takes the first certificate in the file, or a null certificate when none parses;
    // the isNull check below catches that case.
    configuration.setLocalCertificate(QSslCertificate::fromPath(files.certificatePath).value(0));
    configuration.setPrivateKey(QSslKey(&keyFile, QSsl::Ec));
    // The server does not ask the client for a certificate of its own.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(configuration);
    // Port 0 lets the system choose a free port, which callers read back through serverPort.
    if (configuration.localCertificate().isNull() || configuration.privateKey().isNull()
        || !server->listen(QHostAddress::LocalHost, 0))
        return nullptr;
    return server;
}

// Reloads the certificate from its file so that tests can compare it with what the control saw or
// what the check was offered.
QSslCertificate certificateOf(const CertificateFiles &files)
{
    return QSslCertificate::fromPath(files.certificatePath).value(0);
}

// A loopback port with nobody listening on it.
quint16 closedPort()
{
    // The server frees its port when it is destroyed on return, so the port it reports has nobody
    // listening on it; 0 means listen failed.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}

} // namespace

// QTest runs initTestCase once, then init and cleanup around every test slot; each slot named with
// _data supplies the rows for the slot of the same name.
class TestSocketControl : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exchangesText();
    void peerCloseComesAfterTheDataAndIsNotAnError();
    void peerResetEndsTheConnectionWithOneEvent();
    void failedConnection_data();
    void failedConnection();
    void refusedAtOnce_data();
    void refusedAtOnce();
    void refusedWhileConnecting();
    void closeSendsWhatWasSentAndIsQuietTwice();
    void sendDataNeedsAnOpenConnection();
    void reconnectStartsAfresh();

    void tlsWithTrustedAuthority();
    void tlsRefusedCertificate_data();
    void tlsRefusedCertificate();
    void tlsCertificateAcceptedByTheCheck_data();
    void tlsCertificateAcceptedByTheCheck();

    void scriptedServerPlaysAConversation();
    void scriptedServerDeliversChunksApart();
    void scriptedServerHoldsTheReplyUntilReleased();
    void scriptedServerReportsAMismatch();
    void scriptedServerDotStuffsMultilineReplies();

private:
    // Made in init and dropped in cleanup, so every test gets its own port and no accepted peer
    // lasts into the next test.
    std::unique_ptr<QTcpServer> server;
    // Filled once in initTestCase and shared by all the TLS tests.
    TestCertificates certificates;
    // For 127.0.0.1: issued by the test's authority, self-signed, and expired; and one issued
    // for another host name.
    std::optional<CertificateFiles> trusted, selfSigned, expired, otherHost;
};

void TestSocketControl::initTestCase()
{
    // The authority is made first; trusted, expired and otherHost are issued by it, while
    // selfSigned is not.
    QVERIFY2(certificates.makeAuthority(), qPrintable(certificates.errorString()));
    trusted = certificates.makeServerCertificate(u"127.0.0.1"_s);
    selfSigned = certificates.makeSelfSignedCertificate(u"127.0.0.1"_s);
    expired = certificates.makeServerCertificate(u"127.0.0.1"_s, TestCertificates::Validity::Expired);
    otherHost = certificates.makeServerCertificate(u"mail.example.org"_s);
    // Each make call gives an empty optional on failure; one check covers all four and reports the
    // last error string.
    QVERIFY2(trusted && selfSigned && expired && otherHost, qPrintable(certificates.errorString()));
}

void TestSocketControl::init()
{
    server = std::make_unique<QTcpServer>();
    // Port 0 picks a free port; tests read it through serverPort.
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
}

void TestSocketControl::cleanup()
{
    // Deleting the server also deletes every peer socket it accepted.
    server.reset();
}

void TestSocketControl::exchangesText()
{
    SocketControl control;
    Recorder recorder(control);
    // An empty result only means the request was taken; the connection completes later, so the
    // test then waits for the peer.
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *peer = acceptPeer(*server);
    QVERIFY(peer);

    peer->write("+OK ready\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK ready\r\n"_s, waitMs);
    QVERIFY(control.isOpen());
    QVERIFY(control.SendData("USER ann\r\n"));
    QCOMPARE(readUntil(*peer, 10), QByteArray("USER ann\r\n"));
    // Sending raises no event, so the single arrival is the only entry.
    QCOMPARE(recorder.events, QStringList{u"data"_s});
}




// The peer writes and closes at once; the control must report the data before the close, raise no
// error, and end up not open.
void TestSocketControl::peerCloseComesAfterTheDataAndIsNotAnError()
{
    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *peer = acceptPeer(*server);
    QVERIFY(peer);

    peer->write("+OK bye\r\n");
    peer->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events.size(), 2, waitMs);
    QCOMPARE(recorder.events, (QStringList{u"data"_s, u"closed"_s}));
    QCOMPARE(recorder.text, u"+OK bye\r\n"_s);
    QVERIFY(!control.isOpen());
}

// The system reports a reset as an ordinary end of the stream, so either event may come; what
// matters is that the connection ends with exactly one.
void TestSocketControl::peerResetEndsTheConnectionWithOneEvent()
{
    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *peer = acceptPeer(*server);
    QVERIFY(peer);
    QTRY_VERIFY_WITH_TIMEOUT(control.isOpen(), waitMs);

    // Linger on with a zero timeout makes closing the socket send a reset instead of an orderly
    // shutdown.
    const linger abortive{1, 0};
    QCOMPARE(::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                          sizeof abortive), 0);
    peer->abort();
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.isEmpty(), waitMs);
    // The extra wait gives a second event the chance to arrive, so that the size check can catch a
    // duplicate.
    QTest::qWait(100);
    QCOMPARE(recorder.events.size(), 1);
    QVERIFY2(recorder.events.first() == u"closed"_s || recorder.events.first() == u"error 10054"_s,
             qPrintable(recorder.events.first()));
    QVERIFY(!control.isOpen());
}

void TestSocketControl::failedConnection_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<int>("number");

    // The number column is the error code that the control is expected to report for the row.
    QTest::newRow("nobody listening") << u"127.0.0.1"_s << closedPort() << 10061;
    // Names under the reserved .invalid suffix never resolve, so the lookup fails.
    QTest::newRow("unknown host") << u"no-such-host.quillbox.invalid"_s << quint16(110) << 11001;
}

void TestSocketControl::failedConnection()
{
    QFETCH(QString, host);
    QFETCH(quint16, port);
    QFETCH(int, number);
    // closedPort returns 0 when it could not listen, and port 0 would take the path that
    // refusedAtOnce tests instead.
    QVERIFY(port != 0);

    SocketControl control;
    Recorder recorder(control);
    // These failures are not known when Connect returns: it takes the request, and Error follows
    // later.
    QVERIFY(!control.Connect(host, port));
    // A longer wait than waitMs leaves time for the name lookup of the unknown host to fail.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.isEmpty(), 30000);
    QCOMPARE(recorder.events, QStringList{u"error %1"_s.arg(number)});
    QVERIFY(!recorder.errorDescription.isEmpty());
    QVERIFY(!control.isOpen());
    // Closing after a failed connection must stay silent; the short wait and the size check show
    // that no second event follows.
    control.Close();
    QTest::qWait(50);
    QCOMPARE(recorder.events.size(), 1);
}

void TestSocketControl::refusedAtOnce_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<int>("number");

    // An empty host or port 0 is refused inside Connect itself, which returns a Failure carrying
    // the number and a description.
    QTest::newRow("no host") << QString() << quint16(110) << 11001;
    QTest::newRow("port 0") << u"127.0.0.1"_s << quint16(0) << 10049;
}

void TestSocketControl::refusedAtOnce()
{
    QFETCH(QString, host);
    QFETCH(quint16, port);
    QFETCH(int, number);

    SocketControl control;
    Recorder recorder(control);
    const std::optional<SocketControl::Failure> failure = control.Connect(host, port);
    QVERIFY(failure);
    QCOMPARE(failure->number, number);
    QVERIFY(!failure->description.isEmpty());
    // The wait shows that a refusal made at once is not also reported through an Error signal.
    QTest::qWait(50);
    QVERIFY(recorder.events.isEmpty());
}

void TestSocketControl::refusedWhileConnecting()
{
    SocketControl control;
    Recorder recorder(control);
    // A name needs a lookup first, so the request is still under way when Connect returns.
    QVERIFY(!control.Connect(u"localhost"_s, server->serverPort()));
    // A second Connect while the first is still resolving is refused at once with a Failure.
    const std::optional<SocketControl::Failure> failure =
        control.Connect(u"localhost"_s, server->serverPort());
    QVERIFY(failure);
    QCOMPARE(failure->number, 10037);

    // Once closed from this side, a new request is accepted.
    control.Close();
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(control.isOpen(), waitMs);
}

void TestSocketControl::closeSendsWhatWasSentAndIsQuietTwice()
{
    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *peer = acceptPeer(*server);
    QVERIFY(peer);
    QTRY_VERIFY_WITH_TIMEOUT(control.isOpen(), waitMs);

    // Close comes right after SendData, yet the peer still receives "QUIT\r\n", so Close must send
    // what was queued before closing.
    QVERIFY(control.SendData("QUIT\r\n"));
    control.Close();
    // A second Close on a closed connection does nothing and raises no event.
    control.Close();
    QVERIFY(!control.isOpen());
    QCOMPARE(readUntil(*peer, 6), QByteArray("QUIT\r\n"));
    // The peer sees the connection end.
    QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, waitMs);

    // Nothing that the peer does afterwards reaches the program.
    peer->write("+OK late\r\n");
    QTest::qWait(100);
    QVERIFY(recorder.events.isEmpty());
}

void TestSocketControl::sendDataNeedsAnOpenConnection()
{
    SocketControl control;
    Recorder recorder(control);
    // SendData returns false before any Connect.
    QVERIFY(!control.SendData("STAT\r\n"));
    control.Close();                           // nothing to close: quiet

    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *peer = acceptPeer(*server);
    QVERIFY(peer);
    QTRY_VERIFY_WITH_TIMEOUT(control.isOpen(), waitMs);
    peer->disconnectFromHost();
    // The peer closed the connection, so Closed is reported and SendData is refused afterwards.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList{u"closed"_s}, waitMs);
    QVERIFY(!control.SendData("QUIT\r\n"));

    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *second = acceptPeer(*server);
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(control.isOpen(), waitMs);
    // Closing from this side raises no Closed event: the list still holds only the one from the
    // first connection.
    control.Close();
    QVERIFY(!control.SendData("QUIT\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QAbstractSocket::UnconnectedState, waitMs);
    // The peer got nothing, which shows that SendData after Close sent no bytes.
    QCOMPARE(second->readAll(), QByteArray());
    QCOMPARE(recorder.events, QStringList{u"closed"_s});
}

void TestSocketControl::reconnectStartsAfresh()
{
    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *first = acceptPeer(*server);
    QVERIFY(first);
    first->write("+OK caf\xC3");               // ends in the middle of a character
    first->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{u"data"_s, u"closed"_s}), waitMs);
    // Both sides decode the same unfinished bytes, so the comparison holds whatever the decoder
    // does with the trailing byte.
    QCOMPARE(recorder.text, QString::fromUtf8("+OK caf\xC3"));

    // If the control kept the unfinished byte from the first connection, it would be put in front
    // of the second connection's first block and the comparison below would fail.
    recorder.text.clear();
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *second = acceptPeer(*server);
    QVERIFY(second);
    second->write("+OK ready\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK ready\r\n"_s, waitMs);
}

void TestSocketControl::tlsWithTrustedAuthority()
{
    const auto tls = tlsServer(*trusted);
    QVERIFY(tls);
    SocketControl control;
    Recorder recorder(control);
    int questions = 0;
    // The check counts its calls and refuses; a certificate issued by a trusted authority must
    // never reach it, so questions stays 0.
    control.setCertificateCheck([&](const QSslCertificate &, const QList<QSslError> &, auto answer) {
        ++questions;
        answer(false);
    });
    control.setCaCertificates(certificates.authorityCertificates());
    // ImplicitTls starts the handshake as soon as the TCP connection is made; calls without the
    // third argument speak plain text.
    QVERIFY(!control.Connect(u"127.0.0.1"_s, tls->serverPort(), SocketControl::Security::ImplicitTls));

    // QSslServer queues a connection only after its handshake is done, so getting a peer shows the
    // handshake succeeded.
    QTcpSocket *peer = acceptPeer(*tls);
    QVERIFY(peer);
    peer->write("+OK secure\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK secure\r\n"_s, waitMs);
    QVERIFY(control.isOpen());
    QVERIFY(control.SendData("USER ann\r\n"));
    QCOMPARE(readUntil(*peer, 10), QByteArray("USER ann\r\n"));
    // After the handshake the control reports the certificate that the server presented.
    QCOMPARE(control.peerCertificate(), certificateOf(*trusted));
    QCOMPARE(questions, 0);

    // The same control then speaks plain text to a plain server.
    control.Close();
    recorder.text.clear();
    QVERIFY(!control.Connect(u"127.0.0.1"_s, server->serverPort()));
    QTcpSocket *plainPeer = acceptPeer(*server);
    QVERIFY(plainPeer);
    plainPeer->write("+OK plain\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK plain\r\n"_s, waitMs);
    QVERIFY(control.SendData("STAT\r\n"));
    QCOMPARE(readUntil(*plainPeer, 6), QByteArray("STAT\r\n"));
}

void TestSocketControl::tlsRefusedCertificate_data()
{
    // Names a key in the files map built by the test.
    QTest::addColumn<QString>("certificate");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<bool>("withCheck");
    // A piece of text that the error description must contain, in any letter case.
    QTest::addColumn<QString>("problem");

    QTest::newRow("self-signed, nobody asked") << u"selfSigned"_s << false << false << u"self-signed"_s;
    QTest::newRow("self-signed, the check says no") << u"selfSigned"_s << false << true << u"self-signed"_s;
    QTest::newRow("issued for another host") << u"otherHost"_s << true << false << u"host name"_s;
    QTest::newRow("expired") << u"expired"_s << true << false << u"expired"_s;
    // The certificate is valid, but its authority is not trusted in this row, so the issuer cannot
    // be checked.
    QTest::newRow("unknown authority") << u"trusted"_s << false << false << u"issuer"_s;
}

void TestSocketControl::tlsRefusedCertificate()
{
    QFETCH(QString, certificate);
    QFETCH(bool, trustAuthority);
    QFETCH(bool, withCheck);
    QFETCH(QString, problem);
    // Built inside the test because the optionals are only filled in initTestCase; at throws on a
    // name that is not in the map.
    const std::map<QString, CertificateFiles> files{{u"selfSigned"_s, *selfSigned},
                                                    {u"otherHost"_s, *otherHost},
                                                    {u"expired"_s, *expired},
                                                    {u"trusted"_s, *trusted}};
    const CertificateFiles &presented = files.at(certificate);

    const auto tls = tlsServer(presented);
    QVERIFY(tls);
    SocketControl control;
    Recorder recorder(control);
    if (trustAuthority)
        control.setCaCertificates(certificates.authorityCertificates());
    QList<QSslCertificate> asked;
    if (withCheck) {
        control.setCertificateCheck([&](const QSslCertificate &offered, const QList<QSslError> &, auto answer) {
            asked << offered;
            answer(false);
        });
    }
    QVERIFY(!control.Connect(u"127.0.0.1"_s, tls->serverPort(), SocketControl::Security::ImplicitTls));

    QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.isEmpty(), waitMs);
    // Each kind of refusal ends in one error with the same number; only the description tells them
    // apart.
    QCOMPARE(recorder.events, QStringList{u"error 10053"_s});
    QVERIFY2(recorder.errorDescription.startsWith(u"TLS certificate verification failed: "_s),
             qPrintable(recorder.errorDescription));
    QVERIFY2(recorder.errorDescription.contains(problem, Qt::CaseInsensitive),
             qPrintable(recorder.errorDescription));
    QVERIFY(!control.isOpen());
    QVERIFY(!control.SendData("USER ann\r\n"));
    // When installed, the check is asked exactly once, with the presented certificate, and its
    // refusal stands; without it nobody is asked.
    QCOMPARE(asked, withCheck ? QList{certificateOf(presented)} : QList<QSslCertificate>());
    // The certificate that was refused is still available from the control after the failure.
    QCOMPARE(control.peerCertificate(), certificateOf(presented));
    QTest::qWait(100);
    // The handshake never completed on the server side, so no connection became pending there.
    QVERIFY(!tls->hasPendingConnections());
    QCOMPARE(recorder.events.size(), 1);
}

// The person may answer the question at once or after a while: the handshake waits for it.
void TestSocketControl::tlsCertificateAcceptedByTheCheck_data()
{
    // -1 means the callback answers before it returns; a positive value delays the answer by that
    // many milliseconds through a timer.
    QTest::addColumn<int>("answerAfterMs");
    QTest::newRow("answered at once") << -1;
    QTest::newRow("answered later") << 300;
}

void TestSocketControl::tlsCertificateAcceptedByTheCheck()
{
    QFETCH(int, answerAfterMs);
    const auto tls = tlsServer(*selfSigned);
    QVERIFY(tls);
    SocketControl control;
    Recorder recorder(control);
    QList<QSslError::SslError> problems;
    control.setCertificateCheck([&](const QSslCertificate &offered, const QList<QSslError> &errors, auto answer) {
        for (const QSslError &error : errors)
            problems << error.error();
        // Only the self-signed test certificate is trusted, matched by comparing it with the
        // certificate loaded from its file.
        const bool trusted = offered == certificateOf(*selfSigned);
        if (answerAfterMs < 0)
            answer(trusted);
        else
            QTimer::singleShot(answerAfterMs, &control, [answer, trusted] { answer(trusted); });
    });
    QVERIFY(!control.Connect(u"127.0.0.1"_s, tls->serverPort(), SocketControl::Security::ImplicitTls));

    QTcpSocket *peer = acceptPeer(*tls);
    QVERIFY(peer);
    peer->write("+OK pinned\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK pinned\r\n"_s, waitMs);
    // The errors handed to the check include the self-signed problem that it overrides.
    QVERIFY(problems.contains(QSslError::SelfSignedCertificate));
    QVERIFY(control.SendData("QUIT\r\n"));
    QCOMPARE(readUntil(*peer, 6), QByteArray("QUIT\r\n"));
    peer->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.events, (QStringList{u"data"_s, u"closed"_s}), waitMs);
}

void TestSocketControl::scriptedServerPlaysAConversation()
{
    ScriptedPop3Server pop3;
    QVERIFY(pop3.listen());
    // The script is set before the client connects; lines marked S: are sent by the server and
    // lines marked C: are what it expects from the client.
    pop3.conversation(uR"(
        S: +OK ready
        C: USER ann
        S: +OK
        C: QUIT
        S: +OK bye
        X
    )"_s);

    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, pop3.port()));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK ready\r\n"_s, waitMs);
    QVERIFY(control.SendData("USER ann\r\n"));
    // The text builds up over the whole conversation, so each wait compares the transcript so far.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK ready\r\n+OK\r\n"_s, waitMs);
    QVERIFY(control.SendData("QUIT\r\n"));
    // After its last reply the server ends the connection, which shows up as Closed.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains(u"closed"_s), waitMs);

    QCOMPARE(recorder.text, u"+OK ready\r\n+OK\r\n+OK bye\r\n"_s);
    // The lines are recorded without their line endings.
    QCOMPARE(pop3.receivedLines(), (QStringList{u"USER ann"_s, u"QUIT"_s}));
    QCOMPARE(pop3.errors(), QStringList());
    QVERIFY(pop3.scriptFinished());
}

void TestSocketControl::scriptedServerDeliversChunksApart()
{
    ScriptedPop3Server pop3;
    QVERIFY(pop3.listen());
    // The two chunks must reach the control apart, so blocks holds two entries rather than one
    // merged string.
    pop3.sendChunks({{"+O", 0}, {"K POP3 ready\r\n", 200}});

    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, pop3.port()));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK POP3 ready\r\n"_s, waitMs);
    QCOMPARE(recorder.blocks, (QStringList{u"+O"_s, u"K POP3 ready\r\n"_s}));
    QVERIFY(pop3.scriptFinished());
}

void TestSocketControl::scriptedServerHoldsTheReplyUntilReleased()
{
    ScriptedPop3Server pop3;
    QVERIFY(pop3.listen());
    // hold pauses the script once STAT has been received, and release lets it send the final
    // reply.
    pop3.sendLine(u"+OK POP3 server ready"_s).expect(u"STAT"_s).hold().sendLine(u"+OK 2 320"_s);

    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, pop3.port()));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.text.isEmpty(), waitMs);
    // The greeting is cleared so that only text sent after STAT is checked.
    recorder.text.clear();
    QVERIFY(control.SendData("STAT\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(pop3.isHolding(), waitMs);
    QCOMPARE(pop3.receivedLines(), QStringList{u"STAT"_s});
    // The wait shows that nothing arrives while the server is holding.
    QTest::qWait(100);
    QCOMPARE(recorder.text, QString());
    QVERIFY(!pop3.scriptFinished());

    pop3.release();
    QTRY_COMPARE_WITH_TIMEOUT(recorder.text, u"+OK 2 320\r\n"_s, waitMs);
    QVERIFY(pop3.scriptFinished());
}

void TestSocketControl::scriptedServerReportsAMismatch()
{
    ScriptedPop3Server pop3;
    QVERIFY(pop3.listen());
    // The login step expects the user ann, but the client sends bob instead.
    pop3.sendLine(u"+OK POP3 server ready"_s).login(u"ann"_s, u"secret"_s).quit();

    SocketControl control;
    Recorder recorder(control);
    QVERIFY(!control.Connect(u"127.0.0.1"_s, pop3.port()));
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.text.isEmpty(), waitMs);
    QVERIFY(control.SendData("USER bob\r\n"));

    // The server gives up on the script and ends the connection rather than leave the client
    // waiting for a reply that will never come.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.events.size() > 1, waitMs);
    QCOMPARE(pop3.receivedLines(), QStringList{u"USER bob"_s});
    QCOMPARE(pop3.errors().size(), 1);
    // The error names both the line the script expected and the line it received.
    QVERIFY2(pop3.errors().first().contains(u"USER ann"_s) && pop3.errors().first().contains(u"USER bob"_s),
             qPrintable(pop3.errors().first()));
    QVERIFY(!pop3.scriptFinished());
}

void TestSocketControl::scriptedServerDotStuffsMultilineReplies()
{
    // multiline ends each line with CRLF, adds a dot in front of any line that starts with one,
    // and closes the reply with a lone dot: ".hidden" becomes "..hidden" and "..two" becomes
    // "...two", while "end." and the empty line stay as they are.
    const QByteArray reply = ScriptedPop3Server::multiline(
        u"+OK 42 octets"_s, {u"Subject: dots"_s, u""_s, u".hidden"_s, u"..two"_s, u"end."_s});
    QCOMPARE(reply, QByteArray("+OK 42 octets\r\nSubject: dots\r\n\r\n..hidden\r\n...two\r\nend.\r\n.\r\n"));
}

// Runs the tests under a QCoreApplication with no GUI; the moc include supplies the meta-object
// code for the Q_OBJECT class declared in this file.
QTEST_GUILESS_MAIN(TestSocketControl)
#include "tst_socketcontrol.moc"
