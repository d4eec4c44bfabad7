/*
 * Checks parseServerAddress on text typed for a POP3 server: a host, an optional port, or a
 * pop3/pop3s URL. Accepted rows give the host without brackets or scheme, the port, and whether
 * TLS starts at once. Rejected rows must give no value at all. When no port is written, the port
 * is 110, or 995 for pop3s. TLS follows the pop3s scheme at any port, or a bare port of 995 with
 * no scheme; the pop3 scheme stays plain even at 995.
 */
#include "text/serveraddress.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestServerAddress : public QObject
{
    Q_OBJECT
private slots:
    void accepted_data();
    void accepted();
    void rejected_data();
    void rejected();
};

void TestServerAddress::accepted_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("implicitTls");

    QTest::newRow("host") << u"mail.example.org"_s << u"mail.example.org"_s << 110 << false;
    QTest::newRow("host and port") << u"mail.example.org:1110"_s << u"mail.example.org"_s << 1110 << false;
    QTest::newRow("IPv4 and port") << u"127.0.0.1:2110"_s << u"127.0.0.1"_s << 2110 << false;
    // The port "0110" is read as decimal 110, not as octal.
    QTest::newRow("port with leading zero") << u"host:0110"_s << u"host"_s << 110 << false;
    QTest::newRow("highest port") << u"host:65535"_s << u"host"_s << 65535 << false;
    QTest::newRow("bare port 995 is TLS") << u"mail.example.org:995"_s << u"mail.example.org"_s << 995 << true;
    QTest::newRow("bracketed IPv6 and port") << u"[::1]:2110"_s << u"::1"_s << 2110 << false;
    QTest::newRow("bracketed IPv6 alone") << u"[2001:db8::5]"_s << u"2001:db8::5"_s << 110 << false;
    QTest::newRow("bracketed IPv6 at 995") << u"[::1]:995"_s << u"::1"_s << 995 << true;
    // Unbracketed IPv6 is taken whole as the host; its colons never split off a port, so the port
    // stays 110.
    QTest::newRow("bare IPv6") << u"2001:db8::5"_s << u"2001:db8::5"_s << 110 << false;
    QTest::newRow("bare IPv6 loopback") << u"::1"_s << u"::1"_s << 110 << false;
    QTest::newRow("pop3 URL") << u"pop3://mail.example.org"_s << u"mail.example.org"_s << 110 << false;
    QTest::newRow("pop3 URL with port") << u"pop3://mail.example.org:2110"_s << u"mail.example.org"_s << 2110 << false;
    QTest::newRow("pop3 URL at 995 stays plain") << u"pop3://host:995"_s << u"host"_s << 995 << false;
    QTest::newRow("pop3s URL") << u"pop3s://mail.example.org"_s << u"mail.example.org"_s << 995 << true;
    QTest::newRow("pop3s URL with port") << u"pop3s://127.0.0.1:2995"_s << u"127.0.0.1"_s << 2995 << true;
    QTest::newRow("pop3s URL at 110 is still TLS") << u"pop3s://host:110"_s << u"host"_s << 110 << true;
    QTest::newRow("pop3s URL with IPv6") << u"pop3s://[::1]:2995"_s << u"::1"_s << 2995 << true;
    // The scheme is matched without regard to ASCII case.
    QTest::newRow("scheme in capitals") << u"POP3S://host"_s << u"host"_s << 995 << true;
    QTest::newRow("URL with a closing slash") << u"pop3://host:2110/"_s << u"host"_s << 2110 << false;
    QTest::newRow("surrounding blanks") << u"  host:2110 \t"_s << u"host"_s << 2110 << false;
    QTest::newRow("surrounding blanks around a URL") << u" pop3s://host "_s << u"host"_s << 995 << true;

    // Host names as RFC 1123 writes them, IPv4 and IPv6 addresses.
    const QString label63 = QString(63, u'a');
    // Four labels of 63 joined by dots make 255 characters; first(253) leaves three labels of 63
    // and a last label of 61, exactly 253.
    const QString name253 = QStringList(4, label63).join(u'.').first(253);
    // A closing root dot is kept in the host.
    QTest::newRow("a closing dot") << u"pop.example.org.:110"_s << u"pop.example.org."_s << 110 << false;
    QTest::newRow("labels that begin with digits, hyphens inside")
        << u"1und1.mail-01.example"_s << u"1und1.mail-01.example"_s << 110 << false;
    QTest::newRow("a label of 63") << label63 + u".example"_s << label63 + u".example"_s << 110 << false;
    QTest::newRow("a name of 253") << name253 << name253 << 110 << false;
    // A Unicode host name is accepted and returned unchanged, and the bare port 995 turns on TLS.
    QTest::newRow("a name in Unicode") << u"pop.bücher.example:995"_s << u"pop.bücher.example"_s << 995 << true;
    QTest::newRow("the highest IPv4 address") << u"255.255.255.255"_s << u"255.255.255.255"_s << 110 << false;
    QTest::newRow("IPv6 ending in IPv4") << u"[::ffff:192.0.2.1]:2110"_s << u"::ffff:192.0.2.1"_s << 2110 << false;
    // Seven groups and a gap make a valid IPv6 address even with the gap at the end.
    QTest::newRow("IPv6, seven groups and a gap") << u"1:2:3:4:5:6:7::"_s << u"1:2:3:4:5:6:7::"_s << 110 << false;
    QTest::newRow("IPv6, eight groups in capitals") << u"[2001:DB8:0:0:0:0:0:A]"_s << u"2001:DB8:0:0:0:0:0:A"_s << 110
                                                    << false;
    QTest::newRow("IPv6, the gap alone") << u"[::]"_s << u"::"_s << 110 << false;
}

void TestServerAddress::accepted()
{
    QFETCH(QString, text);
    const std::optional<ServerAddress> address = parseServerAddress(text);
    // QVERIFY ends the row before address is dereferenced when parsing fails.
    QVERIFY(address);
    QTEST(address->host, "host");
    // The port is cast to int so that its type matches the int column, which QTEST requires.
    QTEST(int(address->port), "port");
    QTEST(address->implicitTls, "implicitTls");
}

void TestServerAddress::rejected_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << u"   "_s;
    QTest::newRow("port without host") << u":110"_s;
    QTest::newRow("host with empty port") << u"host:"_s;
    QTest::newRow("port 0") << u"host:0"_s;
    QTest::newRow("port too high") << u"host:65536"_s;
    // A port past the range of any integer type must be rejected, not wrapped into range.
    QTest::newRow("port far too high") << u"host:99999999999999999999"_s;
    QTest::newRow("negative port") << u"host:-110"_s;
    // Signed forms are refused even though a general number parser would accept them.
    QTest::newRow("signed port") << u"host:+110"_s;
    QTest::newRow("port with letters") << u"host:pop3"_s;
    QTest::newRow("port with trailing blank inside") << u"host:110 x"_s;
    QTest::newRow("blank inside the host") << u"mail example.org"_s;
    QTest::newRow("empty brackets") << u"[]:110"_s;
    QTest::newRow("unclosed bracket") << u"[::1:110"_s;
    QTest::newRow("text after the bracket") << u"[::1]110"_s;
    QTest::newRow("bracketed with bad port") << u"[::1]:0"_s;
    QTest::newRow("unknown scheme") << u"imap://host"_s;
    QTest::newRow("web scheme") << u"https://host"_s;
    // Unicode case folding maps U+017F to s, so the scheme must match by ASCII case only.
    QTest::newRow("a long s is no s") << u"pop3\u017F://host"_s;
    QTest::newRow("URL without host") << u"pop3://"_s;
    QTest::newRow("URL with port only") << u"pop3s://:995"_s;
    QTest::newRow("URL with bad port") << u"pop3://host:70000"_s;
    QTest::newRow("URL with a path") << u"pop3://host/inbox"_s;
    QTest::newRow("URL with a user") << u"pop3://user@host"_s;

    QTest::newRow("an underscore") << u"mail_server.example"_s;
    QTest::newRow("a label that begins with a hyphen") << u"-pop.example.org"_s;
    QTest::newRow("a label that ends with a hyphen") << u"pop-.example.org:110"_s;
    QTest::newRow("an empty label") << u"pop..example.org"_s;
    QTest::newRow("a dot alone") << u"."_s;
    QTest::newRow("two closing dots") << u"pop.example.org.."_s;
    QTest::newRow("a label of 64") << QString(64, u'a') + u".example"_s;
    // Cutting at 254 leaves labels that are all valid (the last has 62), so only the total length
    // rejects this name.
    QTest::newRow("a name of 254") << QStringList(4, QString(63, u'a')).join(u'.').first(254);
    QTest::newRow("punctuation") << u"pop!.example.org"_s;
    QTest::newRow("an underscore beside Unicode") << u"pop.bücher_x.example"_s;
    QTest::newRow("an empty label beside Unicode") << u"pop..bücher.example"_s;
    QTest::newRow("an IPv4 number past 255") << u"192.0.2.256"_s;
    QTest::newRow("an IPv4 number with a leading zero") << u"010.0.0.1:110"_s;
    QTest::newRow("three numbers") << u"192.0.2"_s;
    // A lone number is neither an IPv4 address nor a host name.
    QTest::newRow("digits alone") << u"4294967295"_s;
    QTest::newRow("an IPv4 address with a closing dot") << u"192.0.2.1."_s;
    // A name whose last label is all digits is refused, so a dotted number with too few parts
    // cannot pass as a name.
    QTest::newRow("a name whose last label is a number") << u"pop.example.123"_s;
    // Brackets are only for IPv6: a host name or an IPv4 address inside them is refused.
    QTest::newRow("a name in brackets") << u"[pop.example.org]:110"_s;
    QTest::newRow("an IPv4 address in brackets") << u"[192.0.2.1]"_s;
    QTest::newRow("IPv6 with two gaps") << u"1::2::3"_s;
    QTest::newRow("IPv6 with nine groups") << u"1:2:3:4:5:6:7:8:9"_s;
    // Eight groups leave no room for a gap, so adding :: makes the address invalid.
    QTest::newRow("IPv6 with eight groups and a gap") << u"[1:2:3:4::5:6:7:8]"_s;
    QTest::newRow("IPv6 with a group of five digits") << u"[00001::]"_s;
    QTest::newRow("IPv6 with IPv4 in the middle") << u"[::192.0.2.1:1]"_s;
    // An IPv6 zone after % is refused even inside brackets.
    QTest::newRow("IPv6 with a zone") << u"[fe80::1%eth0]:110"_s;
    QTest::newRow("IPv6 with a colon at the end") << u"1:2:3:4:5:6:7:8:"_s;
}

void TestServerAddress::rejected()
{
    QFETCH(QString, text);
    QCOMPARE(parseServerAddress(text).has_value(), false);
}

QTEST_APPLESS_MAIN(TestServerAddress)
#include "tst_serveraddress.moc"
