// What a message holds: which part is its text, how the text is decoded, which parts are
// attachments, and their names and exact bytes for saving.
#include "message/messagecontent.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Declaring the metatype lets MessageText::Kind be used as a QTest data column and compared with
// QTEST.
Q_DECLARE_METATYPE(MessageText::Kind)

namespace {

// A corpus message with CR LF line ends, as a POP3 server sends a message kept with LF.
QByteArray corpusMessage(const QString &name)
{
    // Reads from the compiled-in resource under :/mail/. A file that cannot be opened gives an
    // empty array, so the attachment counts fail instead of the test crashing.
    QFile file(u":/mail/"_s + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The corpus file must use LF alone, since any CR LF already in it would become CR CR LF.
    return file.readAll().replace("\n", "\r\n");
}

QByteArray leaf(const QByteArray &headers, const QByteArray &body)
{
    // The first CR LF ends the last header line and the second is the blank line before the body.
    // This means headers must not already end in CR LF.
    return headers + "\r\n\r\n" + body;
}

QByteArray multipart(const QByteArray &subtype, const QList<QByteArray> &parts)
{
    // The counter lives for the whole run, so each call gets a new boundary: b1, b2 and so on.
    // Nested parts therefore never share their parent's boundary. Arguments are built first, so in
    // multipart("alternative", {plainOne, multipart("related", …)}) the inner part gets the
    // smaller number.
    static int boundaries = 0;
    const QByteArray boundary = "b" + QByteArray::number(++boundaries);
    QByteArray text = "Content-Type: multipart/" + subtype + "; boundary=" + boundary + "\r\n\r\n";
    for (const QByteArray &part : parts)
        text += "--" + boundary + "\r\n" + part + "\r\n";
    return text + "--" + boundary + "--\r\n";
}

QByteArray message(const QByteArray &body)
{
    // Puts sender and MIME-Version lines in front, so the body's own Content-Type line becomes the
    // last header line.
    return "From: a@example.org\r\nMIME-Version: 1.0\r\n" + body;
}

const QByteArray plainOne = leaf("Content-Type: text/plain", "one");
const QByteArray plainTwo = leaf("Content-Type: text/plain", "two");
const QByteArray html = leaf("Content-Type: text/html", "<p>web</p>");
const QByteArray png = leaf("Content-Type: image/png\r\nContent-Transfer-Encoding: base64", "iVBORw0KGgo=");

// Keeps the order in which readMessageContent lists attachments, so the rows check order as well
// as types.
QStringList typesOf(const QList<Attachment> &attachments)
{
    QStringList types;
    for (const Attachment &attachment : attachments)
        types.append(attachment.mimeType);
    return types;
}

} // namespace

class MessageContentTest : public QObject
{
    Q_OBJECT
private slots:
    void choosesTheText_data();
    void choosesTheText();
    void decodesTheText_data();
    void decodesTheText();
    void readsTheHeader_data();
    void readsTheHeader();
    void attachmentsForSaving_data();
    void attachmentsForSaving();
};

void MessageContentTest::choosesTheText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<MessageText::Kind>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("attachments");   // their types

    using Kind = MessageText::Kind;
    // Without MIME headers, the whole body is plain text, and its trailing CR LF is kept.
    QTest::newRow("no MIME at all") << QByteArray("Subject: s\r\n\r\nhello\r\n") << Kind::Plain
                                    << u"hello\r\n"_s << QStringList();
    QTest::newRow("alternative: plain wherever it stands")
        << message(multipart("alternative", {html, plainOne})) << Kind::Plain << u"one"_s << QStringList();
    QTest::newRow("alternative: HTML without plain")
        << message(multipart("alternative", {png, html})) << Kind::Html << u"<p>web</p>"_s << QStringList();
    // Plain wins over HTML wherever it stands in an alternative. Parts related to the HTML that is
    // not chosen are neither shown nor listed.
    QTest::newRow("alternative: the pictures of the HTML not chosen are dropped")
        << message(multipart("alternative", {plainOne, multipart("related", {html, png})})) << Kind::Plain
        << u"one"_s << QStringList();
    QTest::newRow("alternative: HTML with its pictures")
        << message(multipart("alternative", {leaf("Content-Type: text/enriched", "x"),
                                             multipart("related", {html, png})}))
        << Kind::Html << u"<p>web</p>"_s << QStringList{u"image/png"_s};
    QTest::newRow("mixed: the first text; later ones are attachments")
        << message(multipart("mixed", {plainOne, png, plainTwo})) << Kind::Plain << u"one"_s
        << QStringList{u"image/png"_s, u"text/plain"_s};
    QTest::newRow("mixed: a text marked as attachment is none")
        << message(multipart("mixed", {leaf("Content-Type: text/plain\r\nContent-Disposition: attachment", "notes"),
                                       html}))
        << Kind::Html << u"<p>web</p>"_s << QStringList{u"text/plain"_s};
    // The inner alternative picks its plain part, the second text, and it is listed as one
    // attachment. The HTML beside it is not listed.
    QTest::newRow("mixed: an alternative after the text adds its choice as an attachment")
        << message(multipart("mixed", {plainOne, multipart("alternative", {plainTwo, html})})) << Kind::Plain
        << u"one"_s << QStringList{u"text/plain"_s};
    QTest::newRow("signed: text and signature")
        << message(multipart("signed", {plainOne, leaf("Content-Type: application/pgp-signature", "sig")}))
        << Kind::Plain << u"one"_s << QStringList{u"application/pgp-signature"_s};
    QTest::newRow("only an attachment")
        << message(leaf("Content-Type: Application/PDF", "%PDF")) << Kind::None << QString()
        << QStringList{u"application/pdf"_s};
    QTest::newRow("a text type that is neither plain nor HTML")
        << message(leaf("Content-Type: text/calendar", "BEGIN:VCALENDAR")) << Kind::None << QString()
        << QStringList{u"text/calendar"_s};
    // A header with no blank line or body still counts as a plain message with empty text. Empty
    // input gives None, yet choosesTheText still expects it to be a message.
    QTest::newRow("header only") << QByteArray("Subject: s\r\n") << Kind::Plain << QString() << QStringList();
    QTest::newRow("nothing") << QByteArray() << Kind::None << QString() << QStringList();
}

void MessageContentTest::choosesTheText()
{
    QFETCH(QByteArray, message);
    const MessageContent content = readMessageContent(message);
    QVERIFY(content.isMessage);
    QTEST(content.text.kind, "kind");
    QTEST(content.text.text, "text");
    QTEST(typesOf(content.attachments), "attachments");
}

void MessageContentTest::decodesTheText_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unknownCharset");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<bool>("isMessage");

    // Wraps a single leaf as a whole message. Every row below except the last goes through it.
    const auto textPart = [](const QByteArray &headers, const QByteArray &body) {
        return message(leaf(headers, body));
    };
    QTest::newRow("quoted-printable Latin-1")
        << textPart("Content-Type: text/plain; charset=ISO-8859-1\r\nContent-Transfer-Encoding: quoted-printable",
                    "Caf=E9 cr=\r\n=E8me")
        << u"Café crème"_s << QString() << false << true;
    QTest::newRow("base64 UTF-8 over folded lines")
        << textPart("Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: base64",
                    "R3LDvMOfZSwg\r\n5pel5pys")
        << u"Grüße, 日本"_s << QString() << false << true;
    QTest::newRow("KOI8-R, 8bit") << textPart("Content-Type: text/plain; charset=koi8-r", "\xf0\xd2\xc9\xd7\xc5\xd4")
                                  << u"Привет"_s << QString() << false << true;
    // From this row and the next, text with no charset is read as UTF-8 when it is valid UTF-8 and
    // as Windows-1252 otherwise.
    QTest::newRow("no charset, UTF-8 bytes") << textPart("Content-Type: text/plain", "Caf\xc3\xa9")
                                             << u"Café"_s << QString() << false << true;
    QTest::newRow("no charset, Windows-1252 bytes") << textPart("Content-Type: text/plain", "\x93q\x94 \x80")
                                                    << u"“q” €"_s << QString() << false << true;
    // This row and the next show that a declared charset the bytes do not fit is not trusted. Both
    // come out as "Café".
    QTest::newRow("8-bit bytes labelled US-ASCII") << textPart("Content-Type: text/plain; charset=us-ascii", "Caf\xe9")
                                                   << u"Café"_s << QString() << false << true;
    QTest::newRow("Latin-1 labelled UTF-8") << textPart("Content-Type: text/plain; charset=UTF-8", "Caf\xe9")
                                            << u"Café"_s << QString() << false << true;
    // An unknown charset name is reported in unknownCharset while the text is still decoded. This
    // row's bytes come out as UTF-8, and the next row's as a single-byte charset.
    QTest::newRow("a charset nobody knows")
        << textPart("Content-Type: text/plain; charset=x-klingon", "Gr\xc3\xbc\xc3\x9f" "e")
        << u"Grüße"_s << u"x-klingon"_s << false << true;
    QTest::newRow("GMime's stand-in for the locale's charset is unknown too")
        << textPart("Content-Type: text/plain; charset=x-unknown", "Caf\xe9") << u"Café"_s << u"x-unknown"_s
        << false << true;
    // Characters outside the base64 alphabet are skipped, the rest is decoded, and damagedEncoding
    // is set.
    QTest::newRow("damaged base64: what could be read")
        << textPart("Content-Type: text/plain\r\nContent-Transfer-Encoding: base64", "SGVsbG8g!!!d29y\r\nbGQ=")
        << u"Hello world"_s << QString() << true << true;
    QTest::newRow("a NUL ends the text")
        << textPart("Content-Type: text/plain; charset=utf-8", QByteArrayLiteral("shown\0hidden"))
        << u"shown"_s << QString() << false << true;
    // Input with no header is not a message, and all of it becomes plain text, line ends included.
    QTest::newRow("bytes without a header")
        << QByteArray("just some text\r\nCaf\xe9\r\n") << u"just some text\r\nCafé\r\n"_s << QString() << false
        << false;
}

void MessageContentTest::decodesTheText()
{
    QFETCH(QByteArray, message);
    const MessageContent content = readMessageContent(message);
    // Every row, including the headerless one, must produce plain text.
    QCOMPARE(content.text.kind, MessageText::Kind::Plain);
    QTEST(content.text.text, "text");
    QTEST(content.text.unknownCharset, "unknownCharset");
    QTEST(content.text.damagedEncoding, "damaged");
    QTEST(content.isMessage, "isMessage");
}

void MessageContentTest::readsTheHeader_data()
{
    QTest::addColumn<QByteArray>("header");
    // The list order matches the numeric values of the header name enum, 0 to 4, as used in
    // readsTheHeader.
    QTest::addColumn<QStringList>("values");   // From, To, Cc, Date, Subject; "-" for none

    QTest::newRow("all five, in their order whatever the message's")
        << QByteArray("Subject: s\r\nCc: c@x\r\nDate: d\r\nTo: t@x\r\nFrom: f@x\r\n")
        << QStringList{u"f@x"_s, u"t@x"_s, u"c@x"_s, u"d"_s, u"s"_s};
    QTest::newRow("only those present") << QByteArray("From: f@x\r\nSubject: s\r\n")
                                        << QStringList{u"f@x"_s, u"-"_s, u"-"_s, u"-"_s, u"s"_s};
    QTest::newRow("encoded words and folds")
        << QByteArray("From: =?ISO-8859-1?Q?Jos=E9?= <jose@x>\r\nSubject: =?UTF-8?B?w5xiZXI=?=\r\n sicht\r\n")
        << QStringList{u"José <jose@x>"_s, u"-"_s, u"-"_s, u"-"_s, u"Über sicht"_s};
    QTest::newRow("a decoded comma in a name is quoted, not a second address")
        << QByteArray("To: =?UTF-8?Q?Doe=2C_J?= <j@x>, b@x\r\n")
        << QStringList{u"-"_s, u"\"Doe, J\" <j@x>, b@x"_s, u"-"_s, u"-"_s, u"-"_s};
    QTest::newRow("a group without addresses as it stands")
        << QByteArray("To: undisclosed-recipients:;\r\n")
        << QStringList{u"-"_s, u"undisclosed-recipients: ;"_s, u"-"_s, u"-"_s, u"-"_s};
    QTest::newRow("empty and 8-bit values")
        << QByteArray("Subject:\r\nDate: Caf\xe9\r\n")
        << QStringList{u"-"_s, u"-"_s, u"-"_s, u"Café"_s, QString()};
}

void MessageContentTest::readsTheHeader()
{
    QFETCH(QByteArray, header);
    QFETCH(QStringList, values);
    // A blank line and a body are appended, and checking the text proves that the header parse
    // stopped at that blank line.
    const MessageContent content = readMessageContent(header + "\r\nbody\r\n");
    QCOMPARE(content.text.text, u"body\r\n"_s);   // the header ended where it should
    // Starts with all five values as "-". Each found field overwrites its slot by enum value, so
    // the enum must stay within 0 to 4. A repeated field would leave its last value.
    QStringList found(5, u"-"_s);
    for (const HeaderValue &field : content.header)
        found[int(field.name)] = field.value;
    QCOMPARE(found, values);
}

void MessageContentTest::attachmentsForSaving_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("forwardedSubject");

    // The bytes must come back exactly, including the NUL and the 0xff at the end.
    QTest::newRow("base64, binary") << 0 << u"report.pdf"_s << u"application/pdf"_s
                                    << QByteArrayLiteral("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n\0\xff") << QString();
    QTest::newRow("RFC 2231 name, hostile as the sender made it")
        << 1 << u"../../\u202Efdp.exe\a"_s << u"application/octet-stream"_s << QByteArrayLiteral("MZ\x90\0")
        << QString();
    QTest::newRow("RFC 2047 name in Content-Type, quoted-printable")
        << 2 << u"Ärger.txt"_s << u"text/plain"_s << QByteArray("\xc3\x84rger = 1") << QString();
    // With no name, the name is a null QString.
    QTest::newRow("no name") << 3 << QString() << u"image/png"_s << QByteArray("\x89PNG\r\n\x1a\n") << QString();
    QTest::newRow("forwarded message")
        << 4 << QString() << u"message/rfc822"_s
        << QByteArray("From: Carol <carol@example.org>\r\nSubject: Minutes\r\n"
                      "Date: Mon, 1 Jan 2024 17:00:00 +0000\r\n\r\nThe minutes.\r\n.end")
        << u"Minutes"_s;
}

// Parses the corpus twice: once keeping every attachment's bytes, and once with
// AttachmentBytes::Counted. Each row checks one of the five attachments by index.
void MessageContentTest::attachmentsForSaving()
{
    QFETCH(int, index);
    const MessageContent content = readMessageContent(corpusMessage(u"mixed-attachments.eml"_s));
    QCOMPARE(content.text.text, u"Here are the files."_s);
    QCOMPARE(content.attachments.size(), 5);
    const Attachment &attachment = content.attachments[index];
    QTEST(attachment.name, "name");
    QTEST(attachment.mimeType, "type");
    QTEST(attachment.content, "bytes");
    QTEST(attachment.forwardedSubject, "forwardedSubject");
    // Only message/rfc822 attachments are flagged as forwarded messages.
    QCOMPARE(attachment.isForwardedMessage, attachment.mimeType == u"message/rfc822"_s);
    QVERIFY(!attachment.damagedEncoding);
    // When bytes are kept, size equals the length of the decoded content and not of the encoded
    // text.
    QCOMPARE(attachment.size, attachment.content.size());

    // Only counted, for the readable view: the same size, and no bytes kept.
    const MessageContent counted = readMessageContent(corpusMessage(u"mixed-attachments.eml"_s), AttachmentBytes::Counted);
    QCOMPARE(counted.attachments.size(), 5);
    QCOMPARE(counted.attachments[index].size, attachment.content.size());
    QVERIFY(counted.attachments[index].content.isEmpty());
    QCOMPARE(counted.attachments[index].name, attachment.name);
}

// Only parsing is tested, so no QApplication is created.
QTEST_APPLESS_MAIN(MessageContentTest)
#include "tst_messagecontent.moc"
