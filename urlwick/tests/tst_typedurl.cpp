/*
 * Checks typedUrl, which turns what was typed into a URL string. Text with no scheme gets http, an
 * absolute path becomes a file URL, and blanks around the text are dropped.
 */
#include "window/typedurl.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTypedUrl : public QObject
{
    Q_OBJECT
private slots:
    void readAsMeant_data();
    void readAsMeant();
};

void TestTypedUrl::readAsMeant_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("url");

    // The port after a host is not taken for a scheme, so an address with a port still gets http.
    QTest::newRow("address and port") << u"127.0.0.1:8080/index.html"_s
                                      << u"http://127.0.0.1:8080/index.html"_s;
    QTest::newRow("host name") << u"example.com"_s << u"http://example.com"_s;
    QTest::newRow("host name and port") << u"localhost:8080/a"_s << u"http://localhost:8080/a"_s;
    QTest::newRow("IPv6 address") << u"[::1]:8080/a"_s << u"http://[::1]:8080/a"_s;
    QTest::newRow("absolute path") << u"/tmp/doc.txt"_s << u"file:///tmp/doc.txt"_s;
    QTest::newRow("blanks around") << u"  example.com/a "_s << u"http://example.com/a"_s;
    // Named scheme and authority: as typed, for the control to judge.
    QTest::newRow("https") << u"https://example.com/a"_s << u"https://example.com/a"_s;
    // Even a malformed host or an unsupported scheme passes through unchanged.
    QTest::newRow("malformed host") << u"http://exa mple.com/"_s << u"http://exa mple.com/"_s;
    QTest::newRow("other scheme") << u"gopher://example.com/"_s << u"gopher://example.com/"_s;
    QTest::newRow("scheme without authority") << u"data:,hello"_s << u"data:,hello"_s;
    // Empty input gives an empty string, not a URL with only a scheme.
    QTest::newRow("empty") << QString() << QString();
}

void TestTypedUrl::readAsMeant()
{
    QFETCH(QString, typed);
    QFETCH(QString, url);
    QCOMPARE(typedUrl(typed), url);
}

QTEST_GUILESS_MAIN(TestTypedUrl)
#include "tst_typedurl.moc"
