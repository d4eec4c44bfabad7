// Addresses compared for rules on senders: the case of ASCII letters, IDN, domains and their
// subdomains.
#include "text/mailaddress.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Tests for the helpers that compare addresses: addressDomain, sameAddress, inDomain and
// readableAddress, each with a table of rows.
class TestMailAddress : public QObject
{
    Q_OBJECT
private slots:
    void domainOfAnAddress_data();
    void domainOfAnAddress();
    void sameAddress_data();
    void sameAddress();
    void inDomain_data();
    void inDomain();
    void readableAddress_data();
    void readableAddress();
};

// The domain comes back in lower case, in ASCII-compatible form and without a closing dot; an
// empty QString means no valid domain.
void TestMailAddress::domainOfAnAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("domain");

    QTest::newRow("plain") << u"ann@example.org"_s << u"example.org"_s;
    QTest::newRow("capitals") << u"Ann@Mail.EXAMPLE.org"_s << u"mail.example.org"_s;
    QTest::newRow("Unicode") << u"ann@Bücher.example"_s << u"xn--bcher-kva.example"_s;
    QTest::newRow("punycode in capitals") << u"ann@XN--BCHER-KVA.example"_s << u"xn--bcher-kva.example"_s;
    QTest::newRow("a closing dot") << u"ann@example.org."_s << u"example.org"_s;
    // The quoted local part holds an @ of its own, so only the last @ can split local part from
    // domain.
    QTest::newRow("the last @ counts") << u"\"a@b\"@example.org"_s << u"example.org"_s;
    QTest::newRow("no @") << u"example.org"_s << QString();
    QTest::newRow("nothing after the @") << u"ann@"_s << QString();
    // A blank, an empty label or a label that starts with a hyphen makes the domain invalid rather
    // than trimmed or repaired.
    QTest::newRow("a blank in the domain") << u"ann@exa mple.org"_s << QString();
    QTest::newRow("an empty label") << u"ann@example..org"_s << QString();
    QTest::newRow("a label that starts with a hyphen") << u"ann@-example.org"_s << QString();
}

void TestMailAddress::domainOfAnAddress()
{
    QFETCH(QString, address);
    QTEST(addressDomain(address), "domain");
}

void TestMailAddress::sameAddress_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");

    QTest::newRow("alike") << u"ann@example.org"_s << u"ann@example.org"_s << true;
    // Letter case is ignored in the local part as well as in the domain, but only for ASCII
    // letters.
    QTest::newRow("case of ASCII letters") << u"Ann@EXAMPLE.org"_s << u"ann@example.ORG"_s << true;
    QTest::newRow("Unicode and punycode domain") << u"ann@bücher.example"_s << u"ANN@xn--bcher-kva.example"_s << true;
    QTest::newRow("a closing dot") << u"ann@example.org."_s << u"ann@example.org"_s << true;
    QTest::newRow("other local part") << u"ann@example.org"_s << u"bob@example.org"_s << false;
    QTest::newRow("other domain") << u"support@bank.example"_s << u"support@evil.example"_s << false;
    QTest::newRow("a subdomain is another address") << u"ann@mail.example.org"_s << u"ann@example.org"_s << false;
    // The Kelvin sign would fold to k under full Unicode case folding; here it stays a different
    // character, so the addresses differ.
    QTest::newRow("the Kelvin sign is no K") << u"\u212Aate@example.org"_s << u"kate@example.org"_s << false;
    // The second address has a Cyrillic letter in place of a Latin a, so its domain's ASCII form
    // differs.
    QTest::newRow("a Cyrillic а is no a") << u"ann@pаypal.example"_s << u"ann@paypal.example"_s << false;
    // Address literals are compared as written, after the local part's case is folded.
    QTest::newRow("address literals") << u"ann@[192.0.2.1]"_s << u"ANN@[192.0.2.1]"_s << true;
    QTest::newRow("an address literal and a name") << u"ann@[192.0.2.1]"_s << u"ann@example.org"_s << false;
    // An address without an @, or with nothing after it, matches nothing, not even its own local
    // part.
    QTest::newRow("no @ and an @") << u"ann"_s << u"ann@"_s << false;
}

void TestMailAddress::sameAddress()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    // Each row is checked both ways round, so the comparison must also be symmetric.
    QTEST(::sameAddress(first, second), "same");
    QTEST(::sameAddress(second, first), "same");
}

// A row is within the domain when the address's domain equals the rule or ends in a dot followed
// by the rule.
void TestMailAddress::inDomain_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<bool>("within");

    QTest::newRow("the domain itself") << u"ann@example.com"_s << u"example.com"_s << true;
    QTest::newRow("a subdomain") << u"ann@a.example.com"_s << u"example.com"_s << true;
    QTest::newRow("a deeper subdomain") << u"ann@x.a.example.com"_s << u"example.com"_s << true;
    // badexample.com ends with the rule's text but not at a label boundary, so it is outside.
    QTest::newRow("a name that ends in the domain") << u"ann@badexample.com"_s << u"example.com"_s << false;
    QTest::newRow("the parent domain") << u"ann@example.com"_s << u"a.example.com"_s << false;
    QTest::newRow("another top-level domain") << u"ann@example.com.evil.example"_s << u"example.com"_s << false;
    QTest::newRow("case") << u"ann@A.Example.COM"_s << u"EXAMPLE.com"_s << true;
    // Rule and address are both brought to ASCII form before comparing, so either may be written
    // in Unicode or in punycode.
    QTest::newRow("Unicode rule, punycode address") << u"ann@mail.xn--bcher-kva.example"_s << u"bücher.example"_s
                                                    << true;
    QTest::newRow("punycode rule, Unicode address") << u"ann@Bücher.example"_s << u"xn--bcher-kva.example"_s << true;
    QTest::newRow("a closing dot on the rule") << u"ann@a.example.com"_s << u"example.com."_s << true;
    // An empty rule, an invalid rule, an address without a domain and an address literal all give
    // false rather than a match.
    QTest::newRow("an empty rule") << u"ann@example.com"_s << QString() << false;
    QTest::newRow("a rule that is no domain") << u"ann@example.com"_s << u"exa mple.com"_s << false;
    QTest::newRow("an address without a domain") << u"ann"_s << u"example.com"_s << false;
    QTest::newRow("an address literal") << u"ann@[192.0.2.1]"_s << u"192.0.2.1"_s << false;
}

void TestMailAddress::inDomain()
{
    QFETCH(QString, address);
    QFETCH(QString, domain);
    QTEST(::inDomain(address, domain), "within");
}

// Punycode is shown as Unicode only when a label keeps to one script; mixed labels are shown in
// punycode, even when written in Unicode.
void TestMailAddress::readableAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("readable");

    // ASCII domains are not lower-cased for display, unlike in addressDomain.
    QTest::newRow("ASCII keeps its case") << u"Ann@Example.ORG"_s << u"Ann@Example.ORG"_s;
    QTest::newRow("punycode of one script") << u"ann@xn--bcher-kva.example"_s << u"ann@bücher.example"_s;
    QTest::newRow("Cyrillic alone") << u"ann@xn--e1afmkfd.xn--p1ai"_s << u"ann@пример.рф"_s;
    // Han, Hiragana and Katakana in one label count as one accepted mix and are shown as written.
    QTest::newRow("Japanese: Han, Hiragana and Katakana") << u"ann@日本語のドメイン.example"_s
                                                          << u"ann@日本語のドメイン.example"_s;
    QTest::newRow("Latin with a Cyrillic а stays punycode") << u"ann@xn--pypal-4ve.example"_s
                                                            << u"ann@xn--pypal-4ve.example"_s;
    QTest::newRow("written mixed, shown as punycode") << u"ann@pаypal.example"_s << u"ann@xn--pypal-4ve.example"_s;
    QTest::newRow("Latin with Greek") << u"ann@αpple.example"_s << u"ann@xn--pple-zld.example"_s;
    // An address literal and an address without an @ come back unchanged.
    QTest::newRow("an address literal") << u"ann@[192.0.2.1]"_s << u"ann@[192.0.2.1]"_s;
    QTest::newRow("no @") << u"ann"_s << u"ann"_s;
}

void TestMailAddress::readableAddress()
{
    QFETCH(QString, address);
    QTEST(::readableAddress(address), "readable");
}

QTEST_APPLESS_MAIN(TestMailAddress)
#include "tst_mailaddress.moc"
