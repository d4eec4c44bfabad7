/*
 * Runs the Urlwick control against two local HTTP fixtures and checks the DocReceived event that
 * each fetch ends in. One fixture serves over TLS with a certificate and key read from the support
 * directory, and the other serves plain. initTestCase starts both servers and registers their
 * paths once, while init and cleanup give each test a fresh control. fetch turns one FetchURL call
 * into the event's document and handle, or an empty list when the start fails or no event arrives
 * in time.
 */
#include "control/urlwick.h"
#include "support/httpfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QSslKey>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Bounds each wait for DocReceived.
constexpr int EventWait = 10000;  // ms

QByteArray supportFile(const char *name)
{
    QFile file(QStringLiteral(URLWICK_TEST_SUPPORT_DIR) + u'/' + QString::fromLatin1(name));
    // An unreadable file gives an empty array, which leaves the certificate or key null and fails
    // initTestCase.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// https downloads: the server's certificate and host name are verified, and a redirect from
// https to http is refused. The server's certificate is trusted only by the tests that say so.
class TestUrlwickTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void untrustedCertificateFails();
    void trustedServer_data();
    void trustedServer();

private:
    QStringList fetch(const QString &url);

    QSslCertificate certificate;
    HttpFixture secure;
    HttpFixture plain;
    std::unique_ptr<Urlwick> control;
};

void TestUrlwickTls::initTestCase()
{
    certificate = QSslCertificate(supportFile("loopback-cert.pem"));
    const QSslKey key(supportFile("loopback-key.pem"), QSsl::Rsa);
    QVERIFY(!certificate.isNull());
    QVERIFY(!key.isNull());

    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);  // the server asks no certificate of clients
    QVERIFY(secure.listen(tls));
    QVERIFY(plain.listen());

    plain.serve("/text", {200, "plain text", {}, {}});
    secure.serve("/doc", {200, "secure document", {}, {}});
    // The Location here is an absolute http URL on the plain server, while /to-secure sends a
    // relative one resolved against the https server.
    secure.serve("/to-plain", {302, {}, {{"Location", plain.url(u"/text"_s).toEncoded()}}, {}});
    secure.serve("/to-secure", {302, {}, {{"Location", "/doc"}}, {}});
}

void TestUrlwickTls::init()
{
    control = std::make_unique<Urlwick>();
    control->initNew();
}

void TestUrlwickTls::cleanup()
{
    control.reset();
}

QStringList TestUrlwickTls::fetch(const QString &url)
{
    QSignalSpy received(control.get(), &Urlwick::DocReceived);
    // The spy exists before the call, so an event emitted during FetchURL itself is still caught.
    if (!control->FetchURL(url, u"tls"_s) || !received.wait(EventWait))
        return {};
    // Argument 0 is the document and argument 1 the handle; on failure the handle reads "Failure"
    // and the document carries the error text.
    return {received.first().at(0).toString(), received.first().at(1).toString()};
}

void TestUrlwickTls::untrustedCertificateFails()
{
    const QStringList event = fetch(secure.url(u"/doc"_s).toString());
    // This relies on running before trustedServer: Qt runs slots in declaration order, and
    // trustedServer changes the process-wide default configuration for good.
    QCOMPARE(event.value(1), u"Failure"_s);
    QVERIFY2(event.value(0).contains(u"certificate"_s), qPrintable(event.value(0)));
}

void TestUrlwickTls::trustedServer_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("handle");

    QTest::newRow("verified") << u"/doc"_s << u"127.0.0.1"_s << u"secure document"_s << u"tls"_s;
    QTest::newRow("redirect within https")
            << u"/to-secure"_s << u"127.0.0.1"_s << u"secure document"_s << u"tls"_s;
    QTest::newRow("redirect to http refused")
            << u"/to-plain"_s << u"127.0.0.1"_s << u"redirected it from https to plain http"_s << u"Failure"_s;
    QTest::newRow("other host name")
            << u"/doc"_s << u"localhost"_s << u"host name did not match"_s << u"Failure"_s;
}

void TestUrlwickTls::trustedServer()
{
    QFETCH(QString, path);
    QFETCH(QString, host);
    QFETCH(QString, document);
    QFETCH(QString, handle);

    QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    trusting.addCaCertificate(certificate);
    // The default configuration stays changed for the rest of the process, not just this row.
    QSslConfiguration::setDefaultConfiguration(trusting);

    QUrl url = secure.url(path);
    url.setHost(host);
    const qsizetype plainRequests = plain.requestedPaths().size();
    const QStringList event = fetch(url.toString());
    QCOMPARE(event.value(1), handle);
    QVERIFY2(event.value(0).contains(document), qPrintable(event.value(0)));
    // Counting the plain server's requests shows that the refused redirect never reached it,
    // beyond the event saying it failed.
    QCOMPARE(plain.requestedPaths().size(), plainRequests);
}

QTEST_GUILESS_MAIN(TestUrlwickTls)
#include "tst_urlwicktls.moc"
