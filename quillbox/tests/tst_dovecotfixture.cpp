// The Dovecot fixture itself: it serves the messages it was given, commits deletions, logs what the
// end-to-end tests rely on, and its TLS listener presents the test's certificates.
#include "dovecot/dovecotserver.h"
#include "support/testcertificates.h"

#include <QDeadlineTimer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Shared bound for every blocking wait in this file: connecting, each line read, the TLS handshake
// and the QTRY polls. A Dovecot that stays silent fails the step after ten seconds instead of
// hanging the run.
constexpr int waitMs = 10000;

// A minimal message with LF line ends and the subject repeated in the body. For example, "first"
// yields a "Subject: first" header, which is the line the TOP checks look for among the returned
// headers.
QByteArray message(const QByteArray &subject)
{
    return "From: Sender <sender@example.org>\nTo: tester@example.org\nSubject: " + subject
        + "\nDate: Mon, 1 Jan 2024 10:00:00 +0000\n\nBody of " + subject + "\n";
}

// The next line the server sent, without its CR LF; empty when none came in time.
QByteArray readLine(QTcpSocket &socket)
{
    // One deadline covers the whole line, not each read. If a line arrives in several chunks, the
    // chunks share the ten seconds, and waitForReadyRead is given only what is left.
    const QDeadlineTimer deadline(waitMs);
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
    // chopped(2) drops the CR LF that POP3 puts on every line. On a timeout the function instead
    // returns a null QByteArray, which readLines treats as the end.
    return socket.readLine().chopped(2);
}

// Sends one command and returns only the first line of the reply. After a multi-line reply such as
// TOP, the caller must drain the rest with readLines. Otherwise the next exchange would read a
// leftover line of the previous reply.
QByteArray exchange(QTcpSocket &socket, const QByteArray &command)
{
    socket.write(command + "\r\n");
    return readLine(socket);
}

// Everything up to the "." line of a multi-line reply.
QByteArrayList readLines(QTcpSocket &socket)
{
    QByteArrayList lines;
    // Stops at the lone "." terminator or at a null line after a timeout, so a reply that never
    // ends returns what came instead of blocking. Lines are kept exactly as sent, with no
    // dot-unstuffing.
    for (QByteArray line = readLine(socket); !line.isNull() && line != "."; line = readLine(socket))
        lines.append(line);
    return lines;
}

bool connectTo(QTcpSocket &socket, quint16 port)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The greeting has to be read here. Otherwise the first exchange would receive the greeting in
    // place of its own reply.
    return socket.waitForConnected(waitMs) && readLine(socket).startsWith("+OK");
}

bool logIn(QTcpSocket &socket, const DovecotServer &server)
{
    // USER only needs a +OK, but PASS must match Dovecot's exact text. Because && short-circuits,
    // PASS is never sent when USER is refused.
    return exchange(socket, "USER " + server.user().toUtf8()).startsWith("+OK")
        && exchange(socket, "PASS " + server.password().toUtf8()) == "+OK Logged in.";
}

// Needs the Q_DECLARE_METATYPE below so that QTest::addColumn and QFETCH can carry it as a data
// column.
enum class Certificate { FromAuthority, ForOtherHost, Expired, SelfSigned };

} // namespace

Q_DECLARE_METATYPE(Certificate)

class tst_DovecotFixture : public QObject
{
    Q_OBJECT

private slots:
    void servesMessagesInTheOrderAdded();
    void deletionIsCommittedOnQuit();
    void sessionWithoutLoginIsLogged();
    void tlsListenerPresentsTheGivenCertificate_data();
    void tlsListenerPresentsTheGivenCertificate();
};

void tst_DovecotFixture::servesMessagesInTheOrderAdded()
{
    DovecotServer server;
    server.addMessage(message("first"));
    server.addMessage(message("second"));
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.port() != 0);
    // Without enableTls the fixture opens only its plain listener, and tlsPort reports 0.
    QCOMPARE(server.tlsPort(), quint16(0));

    QTcpSocket socket;
    QVERIFY(connectTo(socket, server.port()));
    QVERIFY(logIn(socket, server));
    QVERIFY(exchange(socket, "STAT").startsWith("+OK 2 "));
    QCOMPARE(exchange(socket, "TOP 1 0"), "+OK");
    QVERIFY(readLines(socket).contains("Subject: first"));
    QCOMPARE(exchange(socket, "TOP 2 0"), "+OK");
    QVERIFY(readLines(socket).contains("Subject: second"));
    QCOMPARE(exchange(socket, "QUIT"), "+OK Logging out.");

    // Delivered while the server runs: the next session sees it.
    QVERIFY(!server.addMessage(message("third")).isEmpty());
    // A fresh session is needed to see the third message, which was added while the server ran.
    // STAT now counts 3.
    QTcpSocket again;
    QVERIFY(connectTo(again, server.port()));
    QVERIFY(logIn(again, server));
    QVERIFY(exchange(again, "STAT").startsWith("+OK 3 "));
    QCOMPARE(exchange(again, "QUIT"), "+OK Logging out.");

    server.stop();
    QVERIFY(!server.isRunning());
    QTcpSocket refused;
    refused.connectToHost(QHostAddress::LocalHost, server.port());
    // Once stopped, nothing listens on the old port any more, so the connection must fail.
    QVERIFY(!refused.waitForConnected(waitMs));
}

void tst_DovecotFixture::deletionIsCommittedOnQuit()
{
    DovecotServer server;
    const QStringList names{server.addMessage(message("keep 1")), server.addMessage(message("delete")),
                            server.addMessage(message("keep 3"))};
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QCOMPARE(server.messageFiles(), names);

    QTcpSocket socket;
    QVERIFY(connectTo(socket, server.port()));
    QVERIFY(logIn(socket, server));
    QCOMPARE(exchange(socket, "DELE 2"), "+OK Marked to be deleted.");
    // DELE only marks the message, so all three files are still there until QUIT commits the
    // deletion.
    QCOMPARE(server.messageFiles(), names);   // nothing goes before QUIT
    QCOMPARE(exchange(socket, "QUIT"), "+OK Logging out, messages deleted.");
    // Polled for up to waitMs instead of checked once. Only the middle file may disappear, and the
    // other two keep their names.
    QTRY_COMPARE_WITH_TIMEOUT(server.messageFiles(), (QStringList{names[0], names[2]}), waitMs);
}

void tst_DovecotFixture::sessionWithoutLoginIsLogged()
{
    DovecotServer server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QTcpSocket socket;
    QVERIFY(connectTo(socket, server.port()));
    // Before a log-in, Dovecot's QUIT reply has no trailing period, unlike the "+OK Logging out."
    // seen after a log-in.
    QCOMPARE(exchange(socket, "QUIT"), "+OK Logging out");
    // The TLS end-to-end tests search the log for this same phrase to prove that a session ended
    // without logging in.
    QTRY_VERIFY_WITH_TIMEOUT(server.logText().contains(QLatin1String("(no auth attempts")), waitMs);
}

void tst_DovecotFixture::tlsListenerPresentsTheGivenCertificate_data()
{
    QTest::addColumn<Certificate>("certificate");
    QTest::addColumn<bool>("trustIt");   // trust the authority, or the self-signed certificate itself
    QTest::addColumn<int>("expectedError");

    QTest::newRow("issued by a trusted authority") << Certificate::FromAuthority << true << int(QSslError::NoError);
    QTest::newRow("authority not trusted")
        << Certificate::FromAuthority << false << int(QSslError::UnableToGetLocalIssuerCertificate);
    QTest::newRow("issued for another host") << Certificate::ForOtherHost << true << int(QSslError::HostNameMismatch);
    QTest::newRow("expired") << Certificate::Expired << true << int(QSslError::CertificateExpired);
    QTest::newRow("self-signed, trusted") << Certificate::SelfSigned << true << int(QSslError::NoError);
    QTest::newRow("self-signed, not trusted")
        << Certificate::SelfSigned << false << int(QSslError::SelfSignedCertificate);
}

void tst_DovecotFixture::tlsListenerPresentsTheGivenCertificate()
{
    QFETCH(Certificate, certificate);
    QFETCH(bool, trustIt);
    QFETCH(int, expectedError);
    QVERIFY(QSslSocket::supportsSsl());

    TestCertificates certificates;
    QVERIFY2(certificates.makeAuthority(), qPrintable(certificates.errorString()));
    std::optional<CertificateFiles> files;
    switch (certificate) {
    case Certificate::FromAuthority:
        // Certificates here name "localhost", and that is the name the socket verifies against on
        // connect. The ForOtherHost row therefore mismatches.
        files = certificates.makeServerCertificate(QStringLiteral("localhost"));
        break;
    case Certificate::ForOtherHost:
        files = certificates.makeServerCertificate(QStringLiteral("mail.example.org"));
        break;
    case Certificate::Expired:
        files = certificates.makeServerCertificate(QStringLiteral("localhost"), TestCertificates::Validity::Expired);
        break;
    case Certificate::SelfSigned:
        files = certificates.makeSelfSignedCertificate(QStringLiteral("localhost"));
        break;
    }
    QVERIFY2(files, qPrintable(certificates.errorString()));

    DovecotServer server;
    server.enableTls(files->certificatePath, files->keyPath);
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    QVERIFY(server.tlsPort() != 0);
    QVERIFY(server.tlsPort() != server.port());

    QSslSocket socket;
    QSslConfiguration configuration = socket.sslConfiguration();
    // With trustIt false the CA list is emptied, so no root can vouch for the certificate. A
    // trusted self-signed certificate is trusted by listing the certificate itself as a CA.
    if (!trustIt)
        configuration.setCaCertificates({});
    else if (certificate == Certificate::SelfSigned)
        configuration.setCaCertificates(QSslCertificate::fromPath(files->certificatePath));
    else
        configuration.setCaCertificates(certificates.authorityCertificates());
    socket.setSslConfiguration(configuration);
    // Connects to the IP address but passes "localhost" as the peer name, so the host-name check
    // uses that name.
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.tlsPort(), QStringLiteral("localhost"));

    if (expectedError == QSslError::NoError) {
        QVERIFY2(socket.waitForEncrypted(waitMs), qPrintable(socket.errorString()));
        // The greeting is read only after the handshake completes, so it arrives over TLS.
        QCOMPARE(readLine(socket), "+OK Dovecot (Debian) ready.");
        QVERIFY(logIn(socket, server));
        QCOMPARE(exchange(socket, "QUIT"), "+OK Logging out.");
    } else {
        // Each failing row must stop the handshake. The expected error only has to appear among
        // the reported errors, because several can be reported together. The joined list is
        // printed on failure.
        QVERIFY(!socket.waitForEncrypted(waitMs));
        QStringList errors;
        bool found = false;
        for (const QSslError &error : socket.sslHandshakeErrors()) {
            errors.append(error.errorString());
            found = found || error.error() == expectedError;
        }
        QVERIFY2(found, qPrintable(errors.join(QLatin1String("; "))));
    }
}

QTEST_GUILESS_MAIN(tst_DovecotFixture)
#include "tst_dovecotfixture.moc"
