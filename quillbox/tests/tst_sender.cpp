// The sender's name and real address read from a From field, and a name that passes for another
// address.
#include "text/messageheader.h"
#include "text/sender.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Each row of readsTheSender feeds one From value to senderOf; each row of comesFromTheTopmostFrom
// feeds a whole reply to readMessageHeader. Both compare the name, the real address and
// spoofedAddress, where an empty QString means none.
class TestSender : public QObject
{
    Q_OBJECT
private slots:
    void readsTheSender_data();
    void readsTheSender();
    void comesFromTheTopmostFrom_data();
    void comesFromTheTopmostFrom();
};

void TestSender::readsTheSender_data()
{
    // The From field's value, unfolded, as it follows the colon.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // spoofed holds the address that the name passes for, and only when that address differs from
    // the real one.
    QTest::addColumn<QString>("spoofed");

    QTest::newRow("name and address") << QByteArray(" Ann <ann@example.org>") << u"Ann"_s << u"ann@example.org"_s
                                      << QString();
    QTest::newRow("address alone") << QByteArray(" ann@example.org") << QString() << u"ann@example.org"_s << QString();
    QTest::newRow("the name in a comment") << QByteArray(" ann@example.org (Ann Example)") << u"Ann Example"_s
                                           << u"ann@example.org"_s << QString();
    QTest::newRow("a quoted name") << QByteArray(R"( "Example, Ann \"the\" Admin" <ann@example.org>)")
                                   << u"Example, Ann \"the\" Admin"_s << u"ann@example.org"_s << QString();

    QTest::newRow("a quoted name that is another address")
        << QByteArray(R"( "support@bank.example" <x@evil.example>)") << u"support@bank.example"_s
        << u"x@evil.example"_s << u"support@bank.example"_s;
    QTest::newRow("an unquoted name that is another address")
        << QByteArray(" support@bank.example <x@evil.example>") << u"support@bank.example"_s << u"x@evil.example"_s
        << u"support@bank.example"_s;
    // A name that equals the real address apart from letter case is not taken for another address,
    // so spoofed stays empty.
    QTest::newRow("the real address in the name, in capitals")
        << QByteArray(" ANN@EXAMPLE.ORG <ann@example.org>") << u"ANN@EXAMPLE.ORG"_s << u"ann@example.org"_s
        << QString();
    // The address inside angle brackets within the quoted name is found among its words and
    // reported without the brackets.
    QTest::newRow("another address among words of the name")
        << QByteArray(R"( "PayPal <service@paypal.example>" <x@evil.example>)")
        << u"PayPal <service@paypal.example>"_s << u"x@evil.example"_s << u"service@paypal.example"_s;
    // The full stop after the address stays in the name but is left out of spoofed.
    QTest::newRow("another address at the end of a sentence")
        << QByteArray(R"( "Write to help@bank.example." <x@evil.example>)") << u"Write to help@bank.example."_s
        << u"x@evil.example"_s << u"help@bank.example"_s;
    // A punycode domain in the name and a Unicode domain in the address count as one address, so
    // nothing is spoofed. The address itself comes back in Unicode.
    QTest::newRow("the real address, in punycode in the name, in Unicode in the address")
        << QByteArray(" \"ann@XN--BCHER-KVA.example\" <ann@b\xC3\xBC" "cher.example>")
        << u"ann@XN--BCHER-KVA.example"_s << u"ann@bücher.example"_s << QString();
    // A full-width at sign in the name still makes an address, and spoofed reports it with a plain
    // @.
    QTest::newRow("a full-width at sign")
        << QByteArray(" \"support\xEF\xBC\xA0" "bank.example\" <x@evil.example>") << u"support＠bank.example"_s
        << u"x@evil.example"_s << u"support@bank.example"_s;
    // The name's address differs from the real one in a single look-alike character, so spoofed is
    // the name's address exactly as it stands.
    QTest::newRow("a look-alike domain in the name")
        << QByteArray(" \"support@p\xD0\xB0ypal.example\" <support@paypal.example>") << u"support@pаypal.example"_s
        << u"support@paypal.example"_s << u"support@pаypal.example"_s;
    // An @ with blanks on both sides makes no address, so nothing counts as spoofed.
    QTest::newRow("a name with an @ that is no address") << QByteArray(" \"Ann @ Example\" <ann@example.org>")
                                                         << u"Ann @ Example"_s << u"ann@example.org"_s << QString();

    QTest::newRow("encoded words joined as the list joins them")
        << QByteArray(" =?UTF-8?B?SsO8cmdlbiA=?= =?UTF-8?B?V2Vpw58=?= <jw@example.org>") << u"Jürgen Weiß"_s
        << u"jw@example.org"_s << QString();
    // An encoded word is decoded even inside quotes, and the quotes are not part of the name.
    QTest::newRow("an encoded word in quotes") << QByteArray(" \"=?ISO-8859-1?Q?Jos=E9?=\" <jose@example.org>")
                                               << u"José"_s << u"jose@example.org"_s << QString();
    // The spoof check runs on the decoded name: the @ is hidden in the raw bytes by the Q
    // encoding.
    QTest::newRow("an encoded word that hides another address")
        << QByteArray(" =?UTF-8?Q?support=40bank.example?= <x@evil.example>") << u"support@bank.example"_s
        << u"x@evil.example"_s << u"support@bank.example"_s;
    // An encoded word that cannot be decoded is kept raw, together with the rest of the name.
    QTest::newRow("a damaged encoded word stands as it is")
        << QByteArray(" =?UTF-8?B?w6k?= ~q <ann@example.org>") << u"=?UTF-8?B?w6k?= ~q"_s << u"ann@example.org"_s
        << QString();
    // The _ba literal keeps the NUL, which a const char* constructor would stop at. The NUL shows
    // in the name as U+2400, and the address before it is still reported as spoofed.
    QTest::newRow("a NUL ends neither the name nor the field")
        << " support@bank.example\0 <evil@x.example>"_ba << u"support@bank.example\u2400"_s << u"evil@x.example"_s
        << u"support@bank.example"_s;
    QTest::newRow("a right-to-left override in the name")
        << QByteArray(" =?UTF-8?Q?Support_=E2=80=AEfdp.exe=E2=80=AC?= <support@bank.example>")
        << u"Support fdp.exe"_s << u"support@bank.example"_s << QString();
    // A raw byte that is not valid UTF-8 is read as Windows-1252, as the row name says.
    QTest::newRow("8-bit Windows-1252 name") << QByteArray(" Jos\xE9 <jose@example.org>") << u"José"_s
                                             << u"jose@example.org"_s << QString();

    QTest::newRow("a Unicode domain") << QByteArray(" Ann <ann@b\xC3\xBC" "cher.example>") << u"Ann"_s
                                      << u"ann@bücher.example"_s << QString();
    // A punycode domain whose letters mix scripts is not turned into Unicode, so the address stays
    // as sent.
    QTest::newRow("a punycode domain of mixed scripts stays punycode")
        << QByteArray(" PayPal <service@xn--pypal-4ve.example>") << u"PayPal"_s
        << u"service@xn--pypal-4ve.example"_s << QString();
    // Commas inside quotes, inside a comment with an escaped parenthesis, and inside angle
    // brackets do not end the first mailbox. The source route before the colon is dropped from the
    // address.
    QTest::newRow("commas in quotes, comments and angle brackets")
        << QByteArray(R"( "Example, Ann" (a, \) b) <@route,@other:ann@example.org>, Bob <bob@example.org>)")
        << u"Example, Ann"_s << u"ann@example.org"_s << QString();
    QTest::newRow("two mailboxes: the first is the sender")
        << QByteArray(" Ann <ann@example.org>, Bob <bob@example.org>") << u"Ann"_s << u"ann@example.org"_s
        << QString();
    // A group's display name is not the sender's name; the group's first member is the sender.
    QTest::newRow("a group: its first member") << QByteArray(" Team: Ann <ann@example.org>, bob@example.org;")
                                               << u"Ann"_s << u"ann@example.org"_s << QString();
    // An empty group, garbage and an empty value all give three empty fields.
    QTest::newRow("an empty group") << QByteArray(" Undisclosed recipients:;") << QString() << QString() << QString();
    QTest::newRow("garbage") << QByteArray(" <<<>>> ,,, @@") << QString() << QString() << QString();
    QTest::newRow("empty") << QByteArray() << QString() << QString() << QString();
}

void TestSender::readsTheSender()
{
    QFETCH(QByteArray, value);
    const Sender sender = senderOf(value);
    // QTEST compares each field with the column of that name in the current row.
    QTEST(sender.name, "name");
    QTEST(sender.address, "address");
    QTEST(sender.spoofedAddress, "spoofed");
}

void TestSender::comesFromTheTopmostFrom_data()
{
    // Each reply is a full POP3 reply, from its status line to the closing dot. The sender must
    // come from the header alone.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("spoofed");

    // The topmost From is folded over two lines and is unfolded before it is read. The second From
    // below it is ignored, so the spoof in the first one is reported.
    QTest::newRow("folded, a second From below")
        << QByteArray("+OK\r\nReceived: by mx.example.org\r\nFrom: \"support@bank.example\"\r\n <x@evil.example>\r\n"
                      "From: Bank <support@bank.example>\r\nSubject: s\r\n\r\n.\r\n")
        << u"support@bank.example"_s << u"x@evil.example"_s << u"support@bank.example"_s;
    // The only From here comes after the blank line, in the body, so no sender is found.
    QTest::newRow("no From") << QByteArray("+OK\r\nSubject: s\r\n\r\nFrom: ann@example.org\r\n.\r\n") << QString()
                             << QString() << QString();
    // A name one byte past HeaderField::keptLimit is cut to keptLimit bytes, and the address after
    // it is still read.
    const QByteArray longName(HeaderField::keptLimit + 1, 'x');
    QTest::newRow("a name past the bound")
        << "+OK\r\nFrom: \"" + longName + "\" <ann@example.org>\r\n\r\n.\r\n"
        << QString::fromLatin1(longName.first(HeaderField::keptLimit)) << u"ann@example.org"_s << QString();
    // This row expects every field to be empty when the From holds a 4000-byte name.
    QTest::newRow("a mailbox too long to read")
        << "+OK\r\nFrom: \"" + QByteArray(4000, 'x') + "\" <ann@example.org>\r\n\r\n.\r\n" << QString() << QString()
        << QString();
}

void TestSender::comesFromTheTopmostFrom()
{
    QFETCH(QByteArray, reply);
    const MessageHeader header = readMessageHeader(reply);
    QTEST(header.sender.name, "name");
    QTEST(header.sender.address, "address");
    QTEST(header.sender.spoofedAddress, "spoofed");
}

QTEST_APPLESS_MAIN(TestSender)
#include "tst_sender.moc"
