// Headers as real mail carries them, through a real POP3 server, Dovecot: what the subject list and
// the sender, date and size boxes show.
#include "dovecot/dovecotserver.h"
#include "support/windowsession.h"

#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// One data row: tag names the QTest row, and rfc822 is what gets delivered. subject, from and date
// are the expected box texts, each with the leading space the window shows. An empty date means
// the message has no Date header.
struct SentMessage {
    const char *tag;
    QByteArray rfc822;   // as it lies in the Maildir, LF line ends
    QString subject;     // what the window shows
    QString from;
    QString date;
};

// The list position doubles as the window row. Shown order must follow the order of addMessage,
// which the fixture test checks.
const QList<SentMessage> mailbox{
    {"look-alike fields before the real ones",
     "DKIM-Signature: v=1; a=rsa-sha256; d=example.org; s=mail;\n"
     "\th=from:to:subject:date:message-id;\n"
     "\tbh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=; b=dGVzdA==\n"
     "Delivered-Date: Tue, 2 Jan 2024 08:00:00 +0000\n"
     "X-Original-From: Relay <relay@example.net>\n"
     "X-Original-Subject: [list] Quarterly figures\n"
     "From: Ann Example <ann@example.org>\n"
     "Subject: Quarterly figures\n"
     "Date: Mon, 1 Jan 2024 10:00:00 +0000\n"
     "\n"
     "Hello.\n",
     u" Quarterly figures"_s, u" Ann Example <ann@example.org>"_s, u" Mon, 1 Jan 2024 10:00:00 +0000"_s},
    {"encoded words, folded fields",
     "From: =?ISO-8859-1?Q?Jos=E9?= <jose@example.org>\n"
     "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?= aus\n"
     " =?UTF-8?B?TcO8bmNoZW4=?=\n"
     "Date: Tue, 2 Jan 2024\n"
     "\t11:30:00 +0100\n"
     "\n"
     "Servus.\n",
     u" Grüße aus München"_s, u" José <jose@example.org>"_s, u" Tue, 2 Jan 2024 11:30:00 +0100"_s},
    {"no date, names in the subject and the body",
     "From: Cy <cy@example.org>\n"
     "Subject: Re: a note from: Dee\n"
     "\n"
     "Date: the body's first line\n",
     u" Re: a note from: Dee"_s, u" Cy <cy@example.org>"_s, QString()},
    {"8-bit UTF-8 subject",
     "From: Dee <dee@example.org>\n"
     "Subject: Caf\xC3\xA9 cr\xC3\xA8me\n"
     "Date: Thu, 4 Jan 2024 12:00:00 +0000\n"
     "\n"
     "Body.\n",
     u" Café crème"_s, u" Dee <dee@example.org>"_s, u" Thu, 4 Jan 2024 12:00:00 +0000"_s},
    {"8-bit Latin-1 subject",
     "From: Eve <eve@example.org>\n"
     "Subject: Caf\xE9 cr\xE8me\n"
     "Date: Fri, 5 Jan 2024 12:00:00 +0000\n"
     "\n"
     "Body.\n",
     u" Café crème"_s, u" Eve <eve@example.org>"_s, u" Fri, 5 Jan 2024 12:00:00 +0000"_s},
    {"adjacent encoded words folded apart, in the subject and the sender's name",
     "From: =?UTF-8?B?SsO8cmdlbiA=?=\n =?UTF-8?B?V2Vpw58=?= <jw@example.org>\n"
     "Subject: Re: =?utf-8?b?WmHFvMOzxYLEhyBnxJnFm2zEhSBqYcW6xYQ=?=\n"
     " =?utf-8?b?0J/RgNC40LLQtdGCINC40Lcg0JzQvtGB0LrQstGL?= (#26)\n"
     "Date: Sat, 6 Jan 2024 09:00:00 +0100\n"
     "\n"
     "Body.\n",
     u" Re: Zażółć gęślą jaźńПривет из Москвы (#26)"_s, u" Jürgen Weiß <jw@example.org>"_s,
     u" Sat, 6 Jan 2024 09:00:00 +0100"_s},
    {"three words, B and Q, several charsets, folded with tabs and blanks, then plain text",
     "From: =?ISO-8859-1?Q?Ren=E9?=\n\t=?UTF-8?Q?_M=C3=BCller?= <rm@example.org>\n"
     "Subject: =?UTF-8?B?R3LDvA==?=\n\t=?UTF-8?B?w59lIGF1cw==?=\n =?UTF-8?Q?_M=C3=BCnchen?=\n"
     " und =?KOI8-R?B?8NLJ18XU?=\n"
     "Date: Sun, 7 Jan 2024 09:00:00 +0100\n"
     "\n"
     "Body.\n",
     u" Grüße aus München und Привет"_s, u" René Müller <rm@example.org>"_s,
     u" Sun, 7 Jan 2024 09:00:00 +0100"_s},
    {"bidi overrides, raw and encoded, and control characters",
     "From: =?UTF-8?Q?Support_=E2=80=AEfdp.exe=E2=80=AC?= <support@bank.example>\n"
     "Subject: Invoice \xE2\x80\xAE" "fdp.exe\xE2\x80\xAC ready \x1B[31m\x07\n"
     "Date: Mon, 8 Jan 2024 09:00:00 +0100\n"
     "\n"
     "Body.\n",
     u" Invoice fdp.exe ready \u241B[31m\u2407"_s, u" Support fdp.exe <support@bank.example>"_s,
     u" Mon, 8 Jan 2024 09:00:00 +0100"_s},
};

// The size as POP3 counts it: every line ending in CR LF.
qsizetype octets(const QByteArray &rfc822)
{
    // Each LF becomes CR LF on the wire, adding one octet per line. For example, "a\nb\n" is 4
    // bytes with 2 LFs, which gives 6 octets.
    return rfc822.size() + rfc822.count('\n');
}

} // namespace

class tst_DovecotHeaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void shownAsSent_data();
    void shownAsSent();

private:
    // One server and one connected window are shared by every data row. Rows only change the
    // selection and never reconnect.
    DovecotServer server;
    // Held by pointer so it can be built only after the server has started and its port is known,
    // and destroyed explicitly in cleanupTestCase.
    std::unique_ptr<WindowSession> session;
};

void tst_DovecotHeaders::initTestCase()
{
    // addMessage returns the stored file name, and an empty name means delivery failed.
    for (const SentMessage &message : mailbox)
        QVERIFY(!server.addMessage(message.rfc822).isEmpty());
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    // No scheme on the address: the window connects to the plain listener without TLS.
    session = std::make_unique<WindowSession>(u"127.0.0.1:%1"_s.arg(server.port()), server.user(),
                                              server.password());
    session->click("cmdConnect");
    QVERIFY2(session->connected(), qPrintable(session->log()));
    // Every message must be listed before any row is checked, so that each position has a row.
    QCOMPARE(session->rows(), mailbox.size());
}

void tst_DovecotHeaders::cleanupTestCase()
{
    session.reset();   // closing the window ends the connection
}

void tst_DovecotHeaders::shownAsSent_data()
{
    QTest::addColumn<int>("position");
    // One row per message, named by its tag, so a failure names the header case that broke.
    for (int position = 0; position < mailbox.size(); ++position)
        QTest::newRow(mailbox[position].tag) << position;
}

void tst_DovecotHeaders::shownAsSent()
{
    QFETCH(int, position);
    const SentMessage &sent = mailbox[position];
    session->select(position);
    // Confirms the selection took effect first, so a stale selection is not reported as a text
    // mismatch.
    QCOMPARE(session->currentRow(), position);

    QCOMPARE(session->rowText(position), sent.subject);
    QCOMPARE(session->text("txtFrom"), sent.from);
    QCOMPARE(session->text("txtDate"), sent.date);
    // The size box must equal the POP3 octet count computed from the bytes as delivered.
    QCOMPARE(session->text("txtBytes"), QString::number(octets(sent.rfc822)));
}

QTEST_MAIN(tst_DovecotHeaders)
#include "tst_dovecotheaders.moc"
