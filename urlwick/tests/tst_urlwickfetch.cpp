/*
 * Drives Urlwick through its fetch interface against a local HTTP fixture, a refused port and a
 * temporary file. FetchURL either fails at once with an error number or returns 0. Each fetch the
 * tests do not cancel then ends in exactly one DocReceived. That event carries the decoded
 * document and the caller's handle, or on failure a description and the handle Failure. Each test
 * gets a fresh control, set up by initNew, with a QSignalSpy on DocReceived.
 */
#include "control/urlwick.h"
#include "support/httpfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Events that must come are awaited for EventWait. QuietWait checks that no further DocReceived
// follows.
constexpr int EventWait = 10000;  // ms; a local download ends long before this
constexpr int QuietWait = 200;    // ms in which nothing more may arrive
// The size limit of the hostile documents: above the 10 MiB from which Qt's own guard against
// compressed documents would step in, far below the real limit.
constexpr qint64 TestSizeLimit = 16 * 1024 * 1024;

// These are all 256 byte values in order. They are not valid UTF-8 and /bytes sends no charset, so
// the expected document is their Windows-1252 reading.
QByteArray everyByte()
{
    QByteArray bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes.append(char(byte));
    return bytes;
}

} // namespace

class TestUrlwickFetch : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fetchesDocument_data();
    void fetchesDocument();
    void failedDownloadEndsInOneFailure_data();
    void failedDownloadEndsInOneFailure();
    void failedStartRaisesToCaller_data();
    void failedStartRaisesToCaller();
    void cancelStopsSlowDocument();
    void twoHandlesEndInTheirOwnEvents();
    void cancelOfUnknownHandleIsQuietAndPumps();

private:
    HttpFixture server;
    // A port on 127.0.0.1 where nothing listens.
    quint16 refusedPort = 0;
    QTemporaryDir files;
    // The control is recreated for each test, so no fetch or setting carries over.
    std::unique_ptr<Urlwick> control;
    // Created after the control and destroyed before it in cleanup.
    std::unique_ptr<QSignalSpy> received;
};

// Every path is served for the whole run. The fourth field is where a response stalls until finish
// is called. The fifth repeats the body, so /endless sends 64 KiB 1024 times.
void TestUrlwickFetch::initTestCase()
{
    QVERIFY(server.listen());
    QVERIFY(files.isValid());

    server.serve("/bytes", {200, everyByte(), {}, {}});
    server.serve("/empty", {200, {}, {}, {}});
    server.serve("/moved", {302, {}, {{"Location", "/text"}}, {}});
    server.serve("/text", {200, "here it is", {}, {}});
    // The same Latin-1 bytes with their charset, and without any.
    const QByteArray latin1 = "Caf\xe9 cr\xe8me, \x80 5";
    server.serve("/latin1", {200, latin1, {{"Content-Type", "text/plain; charset=iso-8859-1"}}, {}});
    server.serve("/8bit", {200, latin1, {}, {}});
    server.serve("/cyrillic", {200, "\xcf\xf0\xe8\xe2\xe5\xf2",
                               {{"Content-Type", "text/plain; Charset=\"WINDOWS-1251\""}}, {}});
    server.serve("/unknown-charset", {200, "caf\xc3\xa9",
                                      {{"Content-Type", "text/plain; charset=x-no-such-charset"}}, {}});
    // The stall falls inside the "é": its two bytes travel apart.
    server.serve("/slow", {200, "first caf\xc3\xa9, second half", {}, 10});
    // This stalls before its first byte, so nothing of it arrives until the test calls finish.
    server.serve("/second", {200, "second document", {}, 0});
    // Hostile documents: 64 MiB without a size, 16 MiB and a byte with one, 64 MiB unpacked from
    // 64 KiB of gzip, and damaged gzip from a server that then holds the connection open.
    server.serve("/endless", {200, QByteArray(64 * 1024, 'x'), {}, {}, 1024});
    server.serve("/too-large", {200, QByteArray(TestSizeLimit + 1, 'x'), {}, {}});
    server.serve("/bomb", {200, gzippedZeros(64 * 1024 * 1024), {{"Content-Encoding", "gzip"}}, {}});
    // Half of the damaged body is sent before the stall, and the connection stays open. The
    // failure therefore has to come from decompression, not from the transfer ending.
    const QByteArray damaged = "\x1f\x8b\x08\x00" + QByteArray(64 * 1024, 'x');
    server.serve("/damaged", {200, damaged, {{"Content-Encoding", "gzip"}}, damaged.size() / 2});

    // Listening on localhost without a port picks a free one. Closing at once leaves a port with
    // no listener for the refused-connection row.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    refusedPort = closed.serverPort();
    closed.close();

    QFile file(files.filePath(u"local.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("from a file\n");
}

// Each test starts with a control set up by initNew and an empty spy.
void TestUrlwickFetch::init()
{
    control = std::make_unique<Urlwick>();
    control->initNew();
    received = std::make_unique<QSignalSpy>(control.get(), &Urlwick::DocReceived);
}

void TestUrlwickFetch::cleanup()
{
    received.reset();
    control.reset();
}

// The expected text for /bytes comes from Qt's own Windows-1252 decoder rather than from a
// literal.
void TestUrlwickFetch::fetchesDocument_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("document");

    // Not valid UTF-8, and no charset given: read as Windows-1252.
    QStringDecoder windows1252("windows-1252");
    QTest::newRow("bytes 0 to 255") << server.url(u"/bytes"_s).toString()
                                    << QString(windows1252.decode(everyByte()));
    QTest::newRow("zero bytes") << server.url(u"/empty"_s).toString() << QString();
    QTest::newRow("redirect followed") << server.url(u"/moved"_s).toString() << u"here it is"_s;
    QTest::newRow("Latin-1 with its charset")
            << server.url(u"/latin1"_s).toString() << u"Café crème, € 5"_s;
    QTest::newRow("8-bit without a charset")
            << server.url(u"/8bit"_s).toString() << u"Café crème, € 5"_s;
    QTest::newRow("charset quoted, in another case")
            << server.url(u"/cyrillic"_s).toString() << u"Привет"_s;
    QTest::newRow("charset unknown, valid UTF-8")
            << server.url(u"/unknown-charset"_s).toString() << u"café"_s;
    QTest::newRow("file URL") << QUrl::fromLocalFile(files.filePath(u"local.txt"_s)).toString()
                              << u"from a file\n"_s;
}

void TestUrlwickFetch::fetchesDocument()
{
    QFETCH(QString, url);
    QFETCH(QString, document);

    const QString handle = u"my handle"_s;
    const Result<qint32> fetched = control->FetchURL(url, handle);
    QVERIFY(fetched);
    QCOMPARE(fetched.value(), 0);

    // The first wait takes the single event. The second must time out, so a fetch that ends in two
    // events fails.
    QVERIFY(received->wait(EventWait));
    QCOMPARE(received->first().at(0).toString(), document);
    QCOMPARE(received->first().at(1).toString(), handle);
    QVERIFY(!received->wait(QuietWait));
}

// timeoutMs sets the transfer timeout. 30000 keeps it out of the way, while 300 lets the stalled
// /slow fail by timeout well inside EventWait.
void TestUrlwickFetch::failedDownloadEndsInOneFailure_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("descriptionPart");
    QTest::addColumn<int>("timeoutMs");

    QTest::newRow("404") << server.url(u"/missing"_s).toString() << u"Not Found"_s << 30000;
    QTest::newRow("refused port") << u"http://127.0.0.1:%1/page"_s.arg(refusedPort)
                                  << u"connection refused by 127.0.0.1:%1"_s.arg(refusedPort) << 30000;
    QTest::newRow("unknown host") << u"http://no-such-host.invalid/"_s << u"no-such-host.invalid"_s
                                  << 30000;
    QTest::newRow("missing file")
            << QUrl::fromLocalFile(files.filePath(u"absent.txt"_s)).toString()
            << u"No such file"_s << 30000;
    QTest::newRow("stalled past the time limit")
            << server.url(u"/slow"_s).toString() << u"timed out"_s << 300;
    // These fail well within EventWait, long before their time limit.
    QTest::newRow("no size, past the size limit")
            << server.url(u"/endless"_s).toString()
            << u"the document is larger than 16 MiB"_s << 30000;
    QTest::newRow("announced size past the size limit")
            << server.url(u"/too-large"_s).toString()
            << u"the document is larger than 16 MiB"_s << 30000;
    QTest::newRow("gzip unpacking past the size limit")
            << server.url(u"/bomb"_s).toString()
            << u"the compressed document unpacks to more than 16 MiB"_s << 30000;
    QTest::newRow("damaged gzip") << server.url(u"/damaged"_s).toString()
                                  << u"Decompression failed"_s << 30000;
}

void TestUrlwickFetch::failedDownloadEndsInOneFailure()
{
    QFETCH(QString, url);
    QFETCH(QString, descriptionPart);
    QFETCH(int, timeoutMs);

    // Qt has nothing to warn about, whatever the server does.
    QTest::failOnWarning(QRegularExpression(u"."_s));
    control->setTransferTimeout(std::chrono::milliseconds(timeoutMs));
    // The 16 MiB limit is what the size rows expect to find in their descriptions.
    control->setDocumentSizeLimit(TestSizeLimit);
    QVERIFY(control->FetchURL(url, u"h1"_s));
    QVERIFY(received->wait(EventWait));
    const QString description = received->first().at(0).toString();
    QVERIFY2(description.contains(descriptionPart), qPrintable(description));
    // A failed download reports through the same event: the description takes the document's place
    // and Failure takes the handle's.
    QCOMPARE(received->first().at(1).toString(), u"Failure"_s);
    QVERIFY(!received->wait(QuietWait));
}

// These fail inside FetchURL itself, with an error number and a description, and no DocReceived
// follows.
void TestUrlwickFetch::failedStartRaisesToCaller_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<ErrorNumber>("number");

    QTest::newRow("empty") << QString() << ErrorNumber::NoUrl;
    QTest::newRow("malformed") << u"http://exa mple.com/"_s << ErrorNumber::MalformedUrl;
    QTest::newRow("unsupported scheme") << u"gopher://example.com/"_s << ErrorNumber::UnsupportedScheme;
}

void TestUrlwickFetch::failedStartRaisesToCaller()
{
    QFETCH(QString, url);
    QFETCH(ErrorNumber, number);

    const Result<qint32> fetched = control->FetchURL(url, u"h1"_s);
    QVERIFY(!fetched);
    QCOMPARE(fetched.error().number, number);
    QVERIFY(!fetched.error().description.isEmpty());
    QVERIFY(!received->wait(QuietWait));
}

// The test waits until the request reaches the server, so the cancel has a connection to close. It
// releases the stall afterwards to show that nothing is delivered late.
void TestUrlwickFetch::cancelStopsSlowDocument()
{
    const int closedBefore = server.closedConnections();
    const qsizetype requestsBefore = server.requestedPaths().count("/slow");
    QVERIFY(control->FetchURL(server.url(u"/slow"_s).toString(), u"slow one"_s));
    QTRY_COMPARE_WITH_TIMEOUT(server.requestedPaths().count("/slow"), requestsBefore + 1, EventWait);

    QCOMPARE(control->CancelURL(u"slow one"_s), QVariant());
    QTRY_COMPARE_WITH_TIMEOUT(server.closedConnections(), closedBefore + 1, EventWait);
    server.finish("/slow");
    QVERIFY(!received->wait(QuietWait));
}

// Both wait on the server; the one the server finishes first is delivered first.
void TestUrlwickFetch::twoHandlesEndInTheirOwnEvents()
{
    // All requested paths are counted, so two new entries show that both fetches reached the
    // server before either is finished.
    const qsizetype requestsBefore = server.requestedPaths().size();
    QVERIFY(control->FetchURL(server.url(u"/slow"_s).toString(), u"A"_s));
    QVERIFY(control->FetchURL(server.url(u"/second"_s).toString(), u"B"_s));
    QTRY_COMPARE_WITH_TIMEOUT(server.requestedPaths().size(), requestsBefore + 2, EventWait);

    server.finish("/second");
    QVERIFY(received->wait(EventWait));
    QCOMPARE(received->last(), QVariantList({u"second document"_s, u"B"_s}));
    server.finish("/slow");
    QVERIFY(received->wait(EventWait));
    // The é of /slow, split by its stall, comes through whole.
    QCOMPARE(received->last(), QVariantList({u"first café, second half"_s, u"A"_s}));
    QVERIFY(!received->wait(QuietWait));
    QCOMPARE(received->count(), 2);
}

// The zero-delay timer is queued before CancelURL. The flag is checked straight after the call
// with no wait, so CancelURL must process pending events itself, even for a handle it never saw.
void TestUrlwickFetch::cancelOfUnknownHandleIsQuietAndPumps()
{
    bool pendingEventRan = false;
    QTimer::singleShot(0, this, [&] { pendingEventRan = true; });

    QCOMPARE(control->CancelURL(u"never fetched"_s), QVariant());
    QVERIFY(pendingEventRan);
    QVERIFY(!received->wait(QuietWait));
}

QTEST_GUILESS_MAIN(TestUrlwickFetch)
#include "tst_urlwickfetch.moc"
