// The readable view of a message: header block, text, attachments, on a small corpus; and HTML
// that would load files and network addresses loads nothing.
#include "message/htmlpieces.h"
#include "message/htmltext.h"
#include "message/messagecontent.h"
#include "message/readableview.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Reads a message from the test's resources under :/mail/. A file that cannot be opened yields an
// empty array, so its row fails by comparison and the run goes on.
QByteArray corpusFile(const QString &name)
{
    QFile file(u":/mail/"_s + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// As a POP3 server sends a message kept with LF line ends.
QByteArray corpusMessage(const QString &name)
{
    // Every LF becomes CRLF, including one that already follows a CR, so corpus files must be
    // stored with LF line ends only.
    return corpusFile(name).replace("\n", "\r\n");
}

// Expected view of latin1-qp.eml for both line-end forms: the header block, a blank line, then the
// decoded body, joined with LF.
const QString latin1View = u"From: Renée Dupont <renee@example.org>\n"
                           u"To: Bob <bob@example.org>\n"
                           u"Cc: \"Smith, Carol\" <carol@example.org>\n"
                           u"Date: Tue, 2 Jan 2024 09:30:00 +0100\n"
                           u"Subject: Réunion à 9h\n"
                           u"\n"
                           u"Bonjour,\n"
                           u"\n"
                           u"La réunion commence à 9h. Café et croissants sont prêts.\n"
                           u".signature: Renée"_s;

// Wraps an HTML body in a minimal CRLF message with a Subject and a UTF-8 text/html type.
QByteArray htmlMessage(const QByteArray &subject, const QByteArray &html)
{
    return "Subject: " + subject + "\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html;
}

// Ends every view whose text passed MaximumTextBytes; each row puts a line end before it.
const QString textCutNote = u"[The text goes on: the readable view shows its first 1 MiB only. Turn Readable off to "
                            u"see the whole message as it came.]"_s;

} // namespace

class ReadableViewTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void view_data();
    void view();
    void htmlLoadsNothing();
    void htmlAsksNoProgramWideProvider();
};

void ReadableViewTest::initTestCase()
{
    QLocale::setDefault(QLocale::c());   // sizes in one form wherever the test runs
}

void ReadableViewTest::view_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("view");

    QTest::newRow("quoted-printable Latin-1") << corpusMessage(u"latin1-qp.eml"_s) << latin1View;
    // The same file without the CRLF conversion must give the same view.
    QTest::newRow("the same with LF line ends") << corpusFile(u"latin1-qp.eml"_s) << latin1View;
    QTest::newRow("base64 UTF-8") << corpusMessage(u"utf8-base64.eml"_s)
                                  << u"From: Kenji <kenji@example.jp>\n"
                                     u"To: Jürgen <juergen@example.de>\n"
                                     u"Date: Wed, 3 Jan 2024 12:00:00 +0900\n"
                                     u"Subject: 日本語の件名\n"
                                     u"\n"
                                     u"Grüße aus Köln — 日本語のテキスト\n"
                                     u"Zweite Zeile"_s;
    QTest::newRow("alternative: the plain part") << corpusMessage(u"alternative.eml"_s)
                                                 << u"From: News <news@example.org>\n"
                                                    u"To: reader@example.org\n"
                                                    u"Date: Thu, 4 Jan 2024 08:00:00 +0000\n"
                                                    u"Subject: Two ways to say it\n"
                                                    u"\n"
                                                    u"The plain version, naïvely."_s;
    QTest::newRow("HTML only, with scripts, styles and a remote picture")
        << corpusMessage(u"html-only.eml"_s)
        << u"From: Shop <offers@shop.example>\n"
           u"To: reader@example.org\n"
           u"Date: Fri, 5 Jan 2024 10:00:00 +0000\n"
           u"Subject: Offers\n"
           u"\n"
           u"Prices from €10 – this week only.\n"
           u"First\n"
           u"Second\n"
           u"Unsubscribe here"_s;
    // The hostile name keeps its ../ parts, and its bell shows as the symbol ␇. A part with no
    // name is listed as "(no name)", and a forwarded message is listed by its subject.
    QTest::newRow("mixed, with attachments and a hostile file name")
        << corpusMessage(u"mixed-attachments.eml"_s)
        << u"From: Ann <ann@example.org>\n"
           u"To: Bob <bob@example.org>\n"
           u"Date: Sat, 6 Jan 2024 11:00:00 +0000\n"
           u"Subject: Files\n"
           u"\n"
           u"Here are the files.\n"
           u"\n"
           u"Attachments:\n"
           u"  report.pdf (application/pdf, 17 bytes)\n"
           u"  ../../fdp.exe\u2407 (application/octet-stream, 4 bytes)\n"
           u"  Ärger.txt (text/plain, 10 bytes)\n"
           u"  (no name) (image/png, 8 bytes)\n"
           u"  Forwarded message \"Minutes\" (message/rfc822, 109 bytes)"_s;
    QTest::newRow("no MIME, 8-bit text") << corpusMessage(u"not-mime.eml"_s)
                                         << u"From: old@example.org\n"
                                            u"To: you@example.org\n"
                                            u"Date: Sun, 7 Jan 2024 07:00:00 +0000\n"
                                            u"Subject: Café menu\n"
                                            u"\n"
                                            u"Café au lait, “fresh”."_s;
    // An unknown charset gets a note, and the text is decoded by the fallback the note names.
    QTest::newRow("a charset nobody knows")
        << corpusMessage(u"unknown-charset.eml"_s)
        << u"From: a@example.org\n"
           u"Subject: Greetings\n"
           u"\n"
           u"[The text is in the character set \"x-klingon\", which this system does not know. It is shown as "
           u"UTF-8, or as Windows-1252 where it is not valid UTF-8.]\n"
           u"Grüße!"_s;
    QTest::newRow("damaged base64") << corpusMessage(u"broken-base64.eml"_s)
                                    << u"From: a@example.org\n"
                                       u"Subject: Damaged\n"
                                       u"\n"
                                       u"[The text's base64 encoding is damaged. What could be read of it is shown.]\n"
                                       u"Hello world"_s;
    // The damaged picture is still listed, with the size of what could be decoded and a note. The
    // 15 bytes of the forwarded message are "From: a@b", two CRLFs and "hi", since the CRLF before
    // the boundary belongs to the boundary. With no subject, the forwarded message is named
    // without quotes.
    QTest::newRow("a damaged attachment and a forwarded message without subject")
        << QByteArray("Subject: s\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n"
                      "--b\r\nContent-Type: text/plain\r\n\r\ntext\r\n"
                      "--b\r\nContent-Type: image/png; name=x.png\r\nContent-Transfer-Encoding: base64\r\n\r\n"
                      "iVBO!!Rw0KGgo=\r\n"
                      "--b\r\nContent-Type: message/rfc822\r\n\r\nFrom: a@b\r\n\r\nhi\r\n"
                      "--b--\r\n")
        << u"Subject: s\n\ntext\n\nAttachments:\n"
           u"  x.png (image/png, 8 bytes, encoding damaged)\n"
           u"  Forwarded message (message/rfc822, 15 bytes)"_s;
    // Text with no header is shown whole after a note, and the lone byte 0xE9, not valid UTF-8,
    // comes out as é.
    QTest::newRow("no mail message") << QByteArray("just some text\r\nCaf\xe9\r\n")
                                     << u"[This is not a mail message: it has no header. It is shown as plain "
                                        u"text.]\n"
                                        u"just some text\n"
                                        u"Café"_s;
    // =E2=80=AE is U+202E in UTF-8 and _ stands for a space. The escape becomes its symbol and the
    // override is dropped, so the value reads "red txt.exe".
    QTest::newRow("header values on one line, nothing hidden")
        << QByteArray("Subject: =?UTF-8?Q?a=1B[31mred=E2=80=AE_txt.exe?=\r\n\r\nx\r\n")
        << u"Subject: a\u241B[31mred txt.exe\n\nx"_s;
    // A header with no blank line and no body still gets its block, then "(no text)".
    QTest::newRow("header only") << QByteArray("Subject: s\r\n") << u"Subject: s\n\n(no text)"_s;

    // The bytes as the server sent them: raw 8-bit header values read as UTF-8 where they are
    // valid UTF-8 (To), else as Windows-1252 (From, Subject); the body in its declared charset.
    QTest::newRow("Latin-1, 8-bit, header and body") << corpusMessage(u"latin1-8bit.eml"_s)
                                                     << u"From: Jürgen <juergen@example.de>\n"
                                                        u"To: Zoë <zoe@example.org>\n"
                                                        u"Date: Mon, 8 Jan 2024 09:00:00 +0100\n"
                                                        u"Subject: Grüße – bis bald\n"
                                                        u"\n"
                                                        u"Schöne Grüße aus Köln."_s;

    // Nesting past MaximumHtmlDepth is flattened before Qt's reader sees it: the text of every
    // level stays, the levels past the 64th in the 64th's paragraph.
    static_assert(MaximumHtmlDepth == 64);
    // Only the deepest blockquote holds text, and with "after" it makes two lines.
    QTest::newRow("HTML nested 20,000 levels deep")
        << htmlMessage("Deep", QByteArray("<blockquote>").repeated(20'000) + "deep" +
                                   QByteArray("</blockquote>").repeated(20'000) + "<p>after</p>")
        << u"Subject: Deep\n\ndeep\nafter"_s;
    // Levels 1 to 63 each end their own line. The 64th and the 19,936 levels past it share one
    // paragraph, so 20,000 − 63 "level " words run on one line up to "deep".
    QTest::newRow("text at each of 20,000 levels")
        << htmlMessage("Deep", QByteArray("<div>level ").repeated(20'000) + "deep" +
                                   QByteArray("</div>").repeated(20'000) + "<p>after</p>")
        << u"Subject: Deep\n\n"_s + u"level\n"_s.repeated(63) + u"level "_s.repeated(20'000 - 63) + u"deep\nafter"_s;

    // The text is read up to MaximumTextBytes, and the view says where it stops.
    static_assert(MaximumTextBytes == 1024 * 1024);
    // The link starts 10 bytes before the bound, so the cut falls inside its href.
    const QByteArray link = "<a href=\"https://never.example/\">never shown</a>";
    // "<p>" takes 3 bytes and the letters MaximumTextBytes − 13, so the bound leaves the first 10
    // bytes of the link. Neither the link nor its text appears, only the letters and the note.
    QTest::newRow("HTML past the bound, cut inside a tag")
        << htmlMessage("Long", "<p>" + QByteArray(MaximumTextBytes - 3 - 10, 'a') + link + "</p>")
        << u"Subject: Long\n\n"_s + QString(MaximumTextBytes - 3 - 10, u'a') + u'\n' + textCutNote;
    // 10 bytes past the bound: exactly MaximumTextBytes of them are shown, then the note.
    QTest::newRow("plain text past the bound")
        << "Subject: Long\r\n\r\n" + QByteArray(MaximumTextBytes + 10, 'b')
        << u"Subject: Long\n\n"_s + QString(MaximumTextBytes, u'b') + u'\n' + textCutNote;
    // The first byte of "é" is the last one read: it goes, and the rest is still UTF-8.
    QTest::newRow("a character cut at the bound")
        << "Subject: Long\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nGr\xc3\xbc\xc3\x9f" "e " +
               QByteArray(MaximumTextBytes - 9, 'b') + "\xc3\xa9tc."
        << u"Subject: Long\n\nGrüße "_s + QString(MaximumTextBytes - 9, u'b') + u'\n' + textCutNote;
    // Text exactly as long as the bound is not cut and gets no note.
    QTest::newRow("exactly as long as the bound") << "Subject: Full\r\n\r\n" + QByteArray(MaximumTextBytes, 'c')
                                                  << u"Subject: Full\n\n"_s + QString(MaximumTextBytes, u'c');

    // Where each link leads; a warning where its text shows another address.
    QTest::newRow("links show where they go")
        << htmlMessage("Links", "<p><a href=\"https://deals.example/offer?id=7\">See all <b>deals</b></a></p>\r\n"
                                "<p><a href=\"https://evil.example/login\">www.bank.example</a></p>\r\n"
                                "<p><a href='https://login.bank.example/'>bank.example</a></p>\r\n"
                                "<p><a href=\"javascript:alert(1)\">Click</a> <a href=\"#top\">Top</a></p>\r\n"
                                "<p><a href=\"data:text/html,hi\">https://bank.example/login</a></p>\r\n"
                                "<p><a href=\"mailto:help@shop.example\">Write to us</a></p>\r\n"
                                "<p><a href=\"https://shop.example/\">https://shop.example/</a></p>\r\n"
                                "<p><a href=\"https://files.example/report.pdf\">report.pdf</a></p>\r\n"
                                "<p><a href=\"https://track.example/c?u=1\"><img src=\"logo.png\"></a></p>\r\n"
                                "<p><a href=\"https://t.example/&#x202E;gpj.exe\">Photo</a></p>")
        << u"Subject: Links\n\n"
           u"See all deals <https://deals.example/offer?id=7>\n"
           u"www.bank.example <https://evil.example/login> [The link text shows www.bank.example, but the link "
           u"leads to evil.example.]\n"
           u"bank.example <https://login.bank.example/>\n"
           u"Click Top\n"
           u"https://bank.example/login [The link text shows bank.example, but the link does not lead there.]\n"
           u"Write to us <mailto:help@shop.example>\n"
           u"https://shop.example/\n"
           u"report.pdf <https://files.example/report.pdf>\n"
           u" <https://track.example/c?u=1>\n"
           u"Photo <https://t.example/%E2%80%AEgpj.exe>"_s;
    // An empty message gives only "(no text)", with no header block.
    QTest::newRow("nothing") << QByteArray() << u"(no text)"_s;
}

void ReadableViewTest::view()
{
    QFETCH(QByteArray, message);
    QTEST(readableView(message), "view");
}

// A picture and a style sheet in files the test made, and a picture and a style sheet at a
// loopback server that counts its visitors: a document that may load reads the files, the
// readable view and the offline document read nothing.
void ReadableViewTest::htmlLoadsNothing()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString styleSheet = folder.filePath(u"keep-blanks.css"_s);
    const QString picture = folder.filePath(u"tall.png"_s);
    {
        // The style sheet keeps runs of blanks, so a document that reads it shows four spaces
        // where HTML would collapse them to one.
        QFile file(styleSheet);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("p { white-space: pre }");
    }
    // A picture 400 pixels tall makes the layout at least that high when it is loaded, which the
    // checks below compare against.
    QImage tall(20, 400, QImage::Format_RGB32);
    tall.fill(Qt::red);
    QVERIFY(tall.save(picture));

    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Counted in newConnection. nextPendingConnection hands the socket over, and it is deleted at
    // once.
    int visits = 0;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        ++visits;
        delete server.nextPendingConnection();
    });
    const QString remote = u"http://127.0.0.1:%1"_s.arg(server.serverPort());
    QTcpSocket probe;   // the count works
    probe.connectToHost(QHostAddress::LocalHost, server.serverPort());
    // Polls the event loop for up to 5 seconds until the probe is counted. visits then starts at
    // 1, and any later load would make it 2.
    QTRY_COMPARE_WITH_TIMEOUT(visits, 1, 5000);

    // %1 and %2 are file URLs and %3 is the loopback server. arg with several strings fills all of
    // them in one pass, so a % in a path cannot be taken for a later placeholder.
    const QString html = u"<html><head>"
                         u"<link rel=\"stylesheet\" type=\"text/css\" href=\"%1\">"
                         u"<link rel=\"stylesheet\" type=\"text/css\" href=\"%3/style.css\">"
                         u"</head><body><p>kept    apart</p>"
                         u"<img src=\"%2\"><img src=\"%3/pixel.png\"></body></html>"_s
                             .arg(QUrl::fromLocalFile(styleSheet).toString(), QUrl::fromLocalFile(picture).toString(),
                                  remote);

    // A plain QTextDocument must load both files, or the checks on the views below would show
    // nothing.
    QTextDocument loading;
    loading.setHtml(html);
    QVERIFY2(loading.toPlainText().contains(u"kept    apart"_s), "the style sheet is read by a plain document");
    QVERIFY2(loading.documentLayout()->documentSize().height() >= 400, "the picture is read by a plain document");

    const QByteArray message = "Subject: s\r\nContent-Type: text/html; charset=utf-8\r\n\r\n" + html.toUtf8();
    // The blanks collapse and no picture height appears: the view read neither file.
    QCOMPARE(readableView(message), u"Subject: s\n\nkept apart"_s);

    OfflineTextDocument offline;
    offline.setHtml(html);
    // Each img is left as an object replacement character U+FFFC with no picture behind it, so the
    // layout stays under 400 pixels.
    QCOMPARE(offline.toPlainText(), u"kept apart\uFFFC\uFFFC"_s);
    QVERIFY(offline.documentLayout()->documentSize().height() < 400);

    QTest::qWait(200);   // time for a connection, had one been started
    // Still only the probe's visit: nothing asked the server for the remote style sheet or
    // picture.
    QCOMPARE(visits, 1);
}

// A resource provider set for the whole program is asked for what a document cannot load itself;
// the offline document never asks it.
void ReadableViewTest::htmlAsksNoProgramWideProvider()
{
    QStringList asked;
    QTextDocument::setDefaultResourceProvider([&](const QUrl &url) {
        // Records each URL asked for and answers with an empty QVariant.
        asked.append(url.toString());
        return QVariant();
    });
    // The provider is program-wide, and the guard clears it even when a check fails, so later
    // tests do not inherit it.
    const auto restore = qScopeGuard([] { QTextDocument::setDefaultResourceProvider({}); });
    const QString html = u"<p>text</p><img src=\"http://127.0.0.1:9/pixel.png\">"_s;

    QTextDocument plain;
    plain.setHtml(html);
    // documentSize lays the document out, so the picture has been asked for before the check.
    plain.documentLayout()->documentSize();
    QVERIFY2(!asked.isEmpty(), "a plain document asks the program-wide provider");

    // Cleared so that only the readable view and the offline document are measured.
    asked.clear();
    // The message has no Subject, so the view has no header block and holds just the text.
    QCOMPARE(readableView("Content-Type: text/html\r\n\r\n" + html.toUtf8()), u"text"_s);
    OfflineTextDocument offline;
    offline.setHtml(html);
    offline.documentLayout()->documentSize();
    QCOMPARE(asked, QStringList());
}

QTEST_MAIN(ReadableViewTest)
#include "tst_readableview.moc"
