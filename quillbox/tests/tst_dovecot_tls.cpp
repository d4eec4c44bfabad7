// Quillbox against Dovecot over TLS, implicit and by STLS: a verified session, certificates that
// fail verification and are refused before anything is sent, and a certificate trusted on purpose.
#include "dovecot/dovecotserver.h"
#include "support/messageboxanswerer.h"
#include "support/testcertificates.h"
#include "support/testmessage.h"
#include "support/windowsession.h"

#include "session/socketcontrol.h"

#include <QCryptographicHash>
#include <QSslError>
#include <QSslSocket>
#include <QtTest>

#include <map>

using namespace Qt::StringLiterals;

namespace {

constexpr int dovecotTimeoutMs = 10000;

const QList<TestMessage> mailbox{
    {u"Ann Example <ann@example.org>"_s, u"Mon, 1 Jan 2024 10:00:00 +0000"_s, {u"Sent over TLS"_s},
     {u"Nobody on the way can read this."_s}},
    {u"Bob <bob@example.org>"_s, u"Tue, 2 Jan 2024 11:30:00 +0100"_s, {u"Second"_s},
     {u".a line that begins with a dot"_s, u"end"_s}},
};

QStringList listed(const QList<qsizetype> &positions)
{
    QStringList subjects;
    for (qsizetype position : positions)
        subjects << u' ' + mailbox[position].subjectLines.first();
    return subjects;
}

QString retrieved(qsizetype position)
{
    return u"+OK %1 octets\r\n"_s.arg(mailbox[position].octets()) + mailbox[position].sent() + u".\r\n"_s;
}

// A fingerprint written in any of the usual ways, as bare upper-case hex digits.
QString hexDigits(QString text)
{
    return text.remove(u':').remove(u' ').toUpper();
}

QString fingerprint(const CertificateFiles &files)
{
    const QSslCertificate certificate = QSslCertificate::fromPath(files.certificatePath).value(0);
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex().toUpper());
}

enum class Certificate { ForThisHost, ForOtherHost, Expired, SelfSigned };

// Dovecot with the test mailbox and a pop3s listener that presents the given certificate.
struct TlsMailbox {
    DovecotServer server;
    QStringList names;

    explicit TlsMailbox(const CertificateFiles &files)
    {
        server.enableTls(files.certificatePath, files.keyPath);
        for (const TestMessage &message : mailbox)
            names << server.addMessage(message.rfc822());
    }
    // The host is what the certificate is checked against: the test's certificates are issued
    // for 127.0.0.1.
    QString address() const { return u"pop3s://127.0.0.1:%1"_s.arg(server.tlsPort()); }
    QString pinKey() const { return u"127.0.0.1:%1"_s.arg(server.tlsPort()); }
    QString pin(const WindowSession &s) const { return s.store.GetSetting(u"Certificates"_s, pinKey(), {}); }
};

} // namespace

Q_DECLARE_METATYPE(Certificate)

class tst_DovecotTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void sessionWithTrustedAuthority();
    void refusedCertificateSendsNothing_data();
    void refusedCertificateSendsNothing();
    void certificateTrustedOnPurposeIsPinned();
    void stlsUpgrade_data();
    void stlsUpgrade();

private:
    TestCertificates certificates;
    std::map<Certificate, CertificateFiles> files;
};

void tst_DovecotTls::initTestCase()
{
    QVERIFY(QSslSocket::supportsSsl());
    QVERIFY2(certificates.makeAuthority(), qPrintable(certificates.errorString()));
    const std::pair<Certificate, std::optional<CertificateFiles>> made[]{
        {Certificate::ForThisHost, certificates.makeServerCertificate(u"127.0.0.1"_s)},
        {Certificate::ForOtherHost, certificates.makeServerCertificate(u"mail.example.org"_s)},
        {Certificate::Expired,
         certificates.makeServerCertificate(u"127.0.0.1"_s, TestCertificates::Validity::Expired)},
        {Certificate::SelfSigned, certificates.makeSelfSignedCertificate(u"127.0.0.1"_s)},
    };
    for (const auto &[kind, certificate] : made) {
        QVERIFY2(certificate, qPrintable(certificates.errorString()));
        files[kind] = *certificate;
    }
}

void tst_DovecotTls::sessionWithTrustedAuthority()
{
    TlsMailbox box(files[Certificate::ForThisHost]);
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    s.mailbox().setCaCertificates(certificates.authorityCertificates());
    MessageBoxAnswerer answerer(QMessageBox::No);

    s.click("cmdConnect");
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(answerer.seen, QStringList());
    QCOMPARE(s.subjects(), listed({0, 1}));
    QVERIFY(s.log().startsWith(u"+OK "_s));
    QCOMPARE(s.log().section(u"\r\n"_s, 1),
             u"+OK\r\n+OK Logged in.\r\n+OK 2 %1\r\n"_s.arg(mailbox[0].octets() + mailbox[1].octets()));
    s.select(1);
    QCOMPARE(s.text("txtBytes"), QString::number(mailbox[1].octets()));

    s.doubleClick(1);
    QCOMPARE(s.text("txtOutput"), retrieved(1));
    s.select(0);
    s.click("cmdDelete");
    s.click("cmdDC");
    QVERIFY(s.disconnected());
    QVERIFY2(s.log().endsWith(u"+OK Logging out, messages deleted.\r\n"_s), qPrintable(s.log()));
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), QStringList{box.names[1]}, dovecotTimeoutMs);

    // Dovecot saw the log-in arrive over TLS.
    const QString log = box.server.logText();
    const qsizetype login = log.indexOf(u"Login: user=<%1>"_s.arg(box.server.user()));
    QVERIFY2(login >= 0 && log.mid(login, log.indexOf(u'\n', login) - login).contains(u", TLS"_s),
             qPrintable(log));
}

void tst_DovecotTls::refusedCertificateSendsNothing_data()
{
    QTest::addColumn<Certificate>("certificate");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<int>("problem");
    QTest::newRow("authority not trusted")
        << Certificate::ForThisHost << false << int(QSslError::UnableToGetLocalIssuerCertificate);
    QTest::newRow("issued for another host") << Certificate::ForOtherHost << true << int(QSslError::HostNameMismatch);
    QTest::newRow("expired") << Certificate::Expired << true << int(QSslError::CertificateExpired);
}

void tst_DovecotTls::refusedCertificateSendsNothing()
{
    QFETCH(Certificate, certificate);
    QFETCH(bool, trustAuthority);
    QFETCH(int, problem);
    const QString described = QSslError(QSslError::SslError(problem)).errorString();
    TlsMailbox box(files[certificate]);
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    if (trustAuthority)
        s.mailbox().setCaCertificates(certificates.authorityCertificates());
    MessageBoxAnswerer answerer(QMessageBox::No);

    s.click("cmdConnect");
    // The question names the problem, the server and the certificate, and No is its default.
    QCOMPARE(answerer.seen.size(), 1);
    const QString question = answerer.seen[0];
    QVERIFY2(question.contains(described), qPrintable(question));
    QVERIFY2(question.contains(box.pinKey()), qPrintable(question));
    QVERIFY2(hexDigits(question).contains(fingerprint(files[certificate])), qPrintable(question));
    QCOMPARE(answerer.icons.value(0), QMessageBox::Warning);
    QCOMPARE(answerer.defaults.value(0), QMessageBox::No);

    // One line in the log, nothing from the server, and nothing kept.
    const QString failure = u"***Quillbox: TCP/IP Error 10053: TLS certificate verification failed: "_s;
    QVERIFY2(s.log().startsWith(failure) && s.log().contains(described) && !s.log().contains(u"\r\n"_s),
             qPrintable(s.log()));
    QVERIFY(s.disconnected());
    QCOMPARE(s.rows(), 0);
    QCOMPARE(box.pin(s), QString());

    // Dovecot saw the connection end in the TLS handshake: no command, USER included, could
    // have reached it.
    QTRY_VERIFY2_WITH_TIMEOUT(box.server.logText().contains(u"TLS handshaking"_s), qPrintable(box.server.logText()),
                              dovecotTimeoutMs);
    QVERIFY2(box.server.logText().contains(u"(no auth attempts"_s), qPrintable(box.server.logText()));
    QVERIFY(!box.server.logText().contains(u"Login: "_s));
    QCOMPARE(box.server.messageFiles(), box.names);
}

void tst_DovecotTls::certificateTrustedOnPurposeIsPinned()
{
    TlsMailbox box(files[Certificate::ForThisHost]);
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    WindowSession s(box.address(), box.server.user(), box.server.password());
    MessageBoxAnswerer answerer(QMessageBox::Yes);

    // Asked once; Yes keeps this certificate for this server, and the session goes on.
    s.click("cmdConnect");
    QCOMPARE(answerer.seen.size(), 1);
    QCOMPARE(hexDigits(box.pin(s)), fingerprint(files[Certificate::ForThisHost]));
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QCOMPARE(s.subjects(), listed({0, 1}));
    s.doubleClick(0);
    QCOMPARE(s.text("txtOutput"), retrieved(0));
    s.select(1);
    s.click("cmdDelete");
    s.click("cmdDC");
    QVERIFY(s.log().endsWith(u"+OK Logging out, messages deleted.\r\n"_s));
    QTRY_COMPARE_WITH_TIMEOUT(box.server.messageFiles(), QStringList{box.names[0]}, dovecotTimeoutMs);

    // Not asked again: on the next Connect, nor after the program is started again.
    for (bool restart : {false, true}) {
        if (restart)
            s.reopen();
        s.click("cmdConnect");
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(s.connected(), qPrintable(s.log()));
        QCOMPARE(s.subjects(), listed({0}));
        s.click("cmdDC");
        QVERIFY(s.disconnected());
    }

    // A pin for another certificate lets this one through no more: asked again, and No refuses.
    const QString otherPin = QStringList(32, u"AB"_s).join(u':');
    s.store.SaveSetting(u"Certificates"_s, box.pinKey(), otherPin);
    answerer.answer = QMessageBox::No;
    s.click("cmdConnect");
    QCOMPARE(answerer.seen.size(), 2);
    QVERIFY2(s.log().startsWith(u"***Quillbox: TCP/IP Error 10053: TLS certificate verification failed: "_s),
             qPrintable(s.log()));
    QVERIFY(s.disconnected());
    QCOMPARE(box.pin(s), otherPin);
}

// Dovecot with TLS offers STLS on its plain listener: the window upgrades before the log-in, with
// the certificate checked as on pop3s.
void tst_DovecotTls::stlsUpgrade_data()
{
    QTest::addColumn<Certificate>("certificate");
    QTest::addColumn<bool>("trustAuthority");
    QTest::addColumn<QMessageBox::StandardButton>("answer");   // to the certificate question
    QTest::newRow("authority trusted") << Certificate::ForThisHost << true << QMessageBox::No;
    QTest::newRow("self-signed, refused") << Certificate::SelfSigned << false << QMessageBox::No;
    QTest::newRow("self-signed, trusted on purpose") << Certificate::SelfSigned << false << QMessageBox::Yes;
}

void tst_DovecotTls::stlsUpgrade()
{
    QFETCH(Certificate, certificate);
    QFETCH(bool, trustAuthority);
    QFETCH(QMessageBox::StandardButton, answer);
    TlsMailbox box(files[certificate]);
    QVERIFY2(box.server.start(), qPrintable(box.server.errorString()));
    const QString plainServer = u"127.0.0.1:%1"_s.arg(box.server.port());
    WindowSession s(plainServer, box.server.user(), box.server.password());
    if (trustAuthority)
        s.mailbox().setCaCertificates(certificates.authorityCertificates());
    MessageBoxAnswerer answerer(answer);

    s.click("cmdConnect");
    // The upgrade was asked for, and accepted, right after the capabilities.
    QVERIFY2(s.log().startsWith(u"+OK Dovecot (Debian) ready.\r\n+OK Begin TLS negotiation now.\r\n"_s),
             qPrintable(s.log()));
    QCOMPARE(answerer.seen.size(), trustAuthority ? 0 : 1);
    const QString pin = s.store.GetSetting(u"Certificates"_s, plainServer, {});
    const bool accepted = trustAuthority || answer == QMessageBox::Yes;
    if (!accepted) {
        // One line for the refusal, and the connection gone: no USER, no PASS.
        const QString failure = u"***Quillbox: TCP/IP Error 10053: TLS certificate verification failed: "_s;
        QVERIFY2(s.log().section(u"\r\n"_s, 2).startsWith(failure), qPrintable(s.log()));
        QVERIFY(!s.log().section(u"\r\n"_s, 2).contains(u'\n'));
        QVERIFY(s.disconnected());
        QVERIFY(!s.mailbox().isConnected());
        QCOMPARE(pin, QString());
        // Dovecot saw the connection end in the handshake, with no user named.
        QTRY_VERIFY2_WITH_TIMEOUT(box.server.logText().contains(u"(no auth attempts"_s),
                                  qPrintable(box.server.logText()), dovecotTimeoutMs);
        const QString log = box.server.logText();
        const QString ended = log.mid(log.indexOf(u"(no auth attempts"_s)).section(u'\n', 0, 0);
        QVERIFY2(ended.contains(u"user=<>"_s) && ended.contains(u"TLS handshaking"_s), qPrintable(log));
        QVERIFY(!log.contains(u"Login: "_s));
        return;
    }
    QVERIFY2(s.connected(), qPrintable(s.log()));
    QVERIFY(s.mailbox().isEncrypted());
    QCOMPARE(s.subjects(), listed({0, 1}));
    QCOMPARE(hexDigits(pin), trustAuthority ? QString() : fingerprint(files[certificate]));
    s.click("cmdDC");
    QVERIFY(s.log().endsWith(u"+OK Logging out.\r\n"_s));
    // Dovecot saw the log-in arrive over TLS.
    QTRY_VERIFY_WITH_TIMEOUT(box.server.logText().contains(u"Login: user=<%1>"_s.arg(box.server.user())),
                             dovecotTimeoutMs);
    const QString log = box.server.logText();
    const qsizetype login = log.indexOf(u"Login: user=<%1>"_s.arg(box.server.user()));
    QVERIFY2(log.mid(login, log.indexOf(u'\n', login) - login).contains(u", TLS"_s), qPrintable(log));

    // A pinned certificate is not asked about again.
    s.click("cmdConnect");
    QCOMPARE(answerer.seen.size(), trustAuthority ? 0 : 1);
    QVERIFY2(s.connected(), qPrintable(s.log()));
    s.click("cmdDC");
    QVERIFY(s.disconnected());
}

QTEST_MAIN(tst_DovecotTls)
#include "tst_dovecot_tls.moc"
