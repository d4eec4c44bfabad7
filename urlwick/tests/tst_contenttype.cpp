/*
 * Checks charsetParameter against a table of Content-Type header values, each row paired with the
 * charset expected from it, or an empty array where none should be found. QtTest runs
 * findsTheCharset once for each row that findsTheCharset_data adds, and QFETCH takes the two
 * columns by the names given to addColumn.
 */
#include "host/contenttype.h"

#include <QTest>

class TestContentType : public QObject
{
    Q_OBJECT
private slots:
    void findsTheCharset_data();
    void findsTheCharset();
};

void TestContentType::findsTheCharset_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("charset");

    QTest::newRow("plain") << QByteArray("text/plain; charset=iso-8859-1") << QByteArray("iso-8859-1");
    QTest::newRow("no header") << QByteArray() << QByteArray();
    QTest::newRow("no parameters") << QByteArray("text/plain") << QByteArray();
    QTest::newRow("other parameters only")
            << QByteArray("text/plain; format=flowed; delsp=yes") << QByteArray();
    // The surrounding quotes are dropped from a quoted value.
    QTest::newRow("quoted") << QByteArray("text/html; charset=\"utf-8\"") << QByteArray("utf-8");
    // The parameter name is matched in any case, but the value comes back exactly as written.
    QTest::newRow("name in another case, value as given")
            << QByteArray("text/plain; CharSet=UTF-8") << QByteArray("UTF-8");
    QTest::newRow("blanks around") << QByteArray("text/plain ;\tcharset = koi8-r ; format=flowed")
                                   << QByteArray("koi8-r");
    QTest::newRow("after other parameters")
            << QByteArray("text/plain; format=flowed; charset=windows-1251") << QByteArray("windows-1251");
    // The semicolon and the look-alike text sit inside a quoted value, so they neither split the
    // parameters nor count as a charset.
    QTest::newRow("semicolon and look-alike inside a quoted value")
            << QByteArray("multipart/mixed; boundary=\"a;charset=x\"; charset=us-ascii")
            << QByteArray("us-ascii");
    // Only a whole parameter name counts, so xcharset is skipped.
    QTest::newRow("look-alike name") << QByteArray("text/plain; xcharset=utf-16; charset=utf-8")
                                     << QByteArray("utf-8");
    // A backslash inside quotes stands for the character after it, so the result is utf-8.
    QTest::newRow("escape inside quotes") << QByteArray("text/plain; charset=\"utf\\-8\"")
                                          << QByteArray("utf-8");
    QTest::newRow("quoted value unterminated") << QByteArray("text/plain; charset=\"utf-8")
                                               << QByteArray("utf-8");
    QTest::newRow("name without a value") << QByteArray("text/plain; flowed; charset=latin1")
                                          << QByteArray("latin1");
    // An empty value gives the same empty result as no charset at all.
    QTest::newRow("empty value") << QByteArray("text/plain; charset=") << QByteArray();
    // When charset appears twice, the first one is kept.
    QTest::newRow("the first of two") << QByteArray("text/plain; charset=utf-8; charset=latin1")
                                      << QByteArray("utf-8");
    // The first part is the media type, so a parameter with nothing before it is not read as one.
    QTest::newRow("not in the media type") << QByteArray("charset=utf-8") << QByteArray();
}

void TestContentType::findsTheCharset()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, charset);

    QCOMPARE(charsetParameter(contentType), charset);
}

QTEST_GUILESS_MAIN(TestContentType)
#include "tst_contenttype.moc"
