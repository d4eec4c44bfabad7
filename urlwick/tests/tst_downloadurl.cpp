/*
 * Checks downloadUrlFrom against tables of text that it should accept and text that it should
 * refuse. An accepted target must yield a QUrl equal to the expected one. A refused target must
 * yield an error whose number and full description both match exactly, so any change to a
 * message's wording has to be made here as well. Each test method runs once for each row of its
 * _data table.
 */
#include "host/downloadurl.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestDownloadUrl : public QObject
{
    Q_OBJECT
private slots:
    void accepts_data();
    void accepts();
    void refuses_data();
    void refuses();
};

void TestDownloadUrl::accepts_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QUrl>("url");

    QTest::newRow("http") << u"http://example.com/a?b=c"_s << QUrl(u"http://example.com/a?b=c"_s);
    QTest::newRow("https with port") << u"https://127.0.0.1:8443/"_s
                                     << QUrl(u"https://127.0.0.1:8443/"_s);
    // The expected URL is written with its scheme in lowercase.
    QTest::newRow("scheme in capitals") << u"HTTP://example.com/"_s
                                        << QUrl(u"http://example.com/"_s);
    QTest::newRow("file") << u"file:///tmp/doc.txt"_s << QUrl(u"file:///tmp/doc.txt"_s);
    // Leading and trailing blanks are trimmed before the text is parsed.
    QTest::newRow("blanks around") << u"  http://example.com/ "_s << QUrl(u"http://example.com/"_s);
}

void TestDownloadUrl::accepts()
{
    QFETCH(QString, target);
    QFETCH(QUrl, url);
    const Result<QUrl> result = downloadUrlFrom(target);
    QVERIFY(result);
    QCOMPARE(result.value(), url);
}

void TestDownloadUrl::refuses_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<ErrorNumber>("number");
    QTest::addColumn<QString>("description");

    QTest::newRow("empty") << QString() << ErrorNumber::NoUrl << u"No URL was given."_s;
    // Text made only of blanks counts as no URL, the same as an empty string.
    QTest::newRow("blanks") << u"   "_s << ErrorNumber::NoUrl << u"No URL was given."_s;
    // The description quotes the target as given, followed by the parser's own reason after the
    // colon.
    QTest::newRow("bad host")
            << u"http://exa mple.com/"_s << ErrorNumber::MalformedUrl
            << u"The URL \"http://exa mple.com/\" is malformed: Invalid hostname (contains invalid characters)."_s;
    QTest::newRow("unclosed bracket")
            << u"http://[::1/"_s << ErrorNumber::MalformedUrl
            << u"The URL \"http://[::1/\" is malformed: Expected ']' to match '[' in hostname."_s;
    // The text parses, but without a host it is refused with a message of its own.
    QTest::newRow("no host") << u"http:///doc"_s << ErrorNumber::MalformedUrl
                             << u"The URL \"http:///doc\" names no host."_s;
    // Text with no scheme at all gets a message that names the three accepted beginnings.
    QTest::newRow("no scheme")
            << u"example.com"_s << ErrorNumber::UnsupportedScheme
            << u"The URL \"example.com\" has no scheme; begin it with http://, https:// or file://."_s;
    // Any other scheme is named in the message, with http, https and file offered in its place.
    QTest::newRow("ftp")
            << u"ftp://example.com/f"_s << ErrorNumber::UnsupportedScheme
            << u"The URL \"ftp://example.com/f\" uses the scheme \"ftp\", which cannot be fetched; use http, https or file."_s;
    QTest::newRow("data")
            << u"data:,hello"_s << ErrorNumber::UnsupportedScheme
            << u"The URL \"data:,hello\" uses the scheme \"data\", which cannot be fetched; use http, https or file."_s;
}

void TestDownloadUrl::refuses()
{
    QFETCH(QString, target);
    QFETCH(ErrorNumber, number);
    QFETCH(QString, description);
    const Result<QUrl> result = downloadUrlFrom(target);
    // A failed result converts to false, and only then are its error fields read.
    QVERIFY(!result);
    QCOMPARE(result.error().number, number);
    QCOMPARE(result.error().description, description);
}

QTEST_GUILESS_MAIN(TestDownloadUrl)
#include "tst_downloadurl.moc"
