// HTML from a mail before Qt's reader sees it: rewritten in pieces with bounded nesting; and what
// the readable view writes after a link so that a person sees where it goes.
#include "message/htmlpieces.h"
#include "message/linktarget.h"

#include <QUrl>
#include <QtTest>

using namespace Qt::StringLiterals;

// Each _data slot fills a table of named rows, and QtTest then runs the slot of the same name
// without the suffix once per row, reading the row's columns with QFETCH and comparing against one
// with QTEST.
class HtmlTextTest : public QObject
{
    Q_OBJECT
private slots:
    void pieces_data();
    void pieces();
    void linkNotes_data();
    void linkNotes();
};

// Each row pairs raw mail HTML with the list of pieces forEachHtmlPiece is expected to hand to its
// callback, in order.
void HtmlTextTest::pieces_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QStringList>("pieces");

    // A run of HtmlPieceCharacters letters, as long as one piece's size, so the last three rows
    // can place text exactly at, or past, the size where a cut may fall.
    const QString h(HtmlPieceCharacters, u'a');
    QTest::newRow("text and tags") << u"<p>Hello <b>world</b></p>"_s << QStringList{u"<p>Hello <b>world</b></p>"_s};
    QTest::newRow("names in lower case") << u"<P>a</P>"_s << QStringList{u"<p>a</p>"_s};
    // Only href survives on the link and colspan and style on the cell, and every kept value is
    // quoted anew: the single quote inside 'a"b' becomes &quot;. The cell, row and table left open
    // are closed at the end of the piece.
    QTest::newRow("only the attributes kept, quoted anew")
        << u"<A HREF=x.html title=\"t\" onclick='evil()'>a</a><table><tr><td colspan=2 style='color:red' "
           u"class=c background=\"http://x/\">b</table><a style=x href='a\"b'>c</a><p href=y>d</p>"_s
        << QStringList{u"<a href=\"x.html\">a</a><table><tr><td colspan=\"2\" style=\"color:red\">b</td></tr></table>"
                       u"<a style=\"x\" href=\"a&quot;b\">c</a><p>d</p>"_s};
    // Void elements come out self-closed, and the image keeps none of its attributes.
    QTest::newRow("elements without content") << u"<br>x<img src=\"http://127.0.0.1:9/t.png\"><hr/><link>y"_s
                                              << QStringList{u"<br/>x<img/><hr/><link/>y"_s};
    // The "</p>" inside the script's string does not end it; "</SCRIPT >", in capitals and with a
    // blank, does. Everything between is dropped with the tags.
    QTest::newRow("scripts, styles and titles with their content")
        << u"<title>T</title><style>p { color: red }</style>a<script>if (a<b) x = \"</p>\";</SCRIPT >b"_s
        << QStringList{u"ab"_s};
    QTest::newRow("a script to the end") << u"a<script>b<p>c"_s << QStringList{u"a"_s};
    QTest::newRow("comments and declarations") << u"<!DOCTYPE html><!-- <b> -->a<?xml x?><!-- open"_s
                                               << QStringList{u"a"_s};
    // A less-than sign that starts no tag is kept as text, escaped.
    QTest::newRow("a lone less-than sign") << u"a < b <3 </ c"_s << QStringList{u"a &lt; b &lt;3 &lt;/ c"_s};
    QTest::newRow("a tag cut short at the end") << u"a<p class=\"x"_s << QStringList{u"a"_s};
    QTest::newRow("a less-than sign at the end") << u"a<"_s << QStringList{u"a"_s};
    // The end tag of div also closes the b opened inside it, so nesting stays balanced.
    QTest::newRow("an end tag closes what opened after it") << u"<div><b>x</div>y"_s
                                                             << QStringList{u"<div><b>x</b></div>y"_s};
    QTest::newRow("end tags of nothing open") << u"x</b></div></br>"_s << QStringList{u"x"_s};
    // A new li, td, tr or p ends an open one of its kind, and the enclosing list or table end
    // closes the rest; the last p stays open.
    QTest::newRow("list items and cells end each other")
        << u"<ul><li>a<li>b</ul><table><tr><td>c<td>d<tr><th>e</table><p>f<p>g"_s
        << QStringList{u"<ul><li>a</li><li>b</li></ul><table><tr><td>c</td><td>d</td></tr><tr><th>e</th></tr></table>"
                       u"<p>f</p><p>g"_s};
    QTest::newRow("an element closed at once") << u"<div/>x<b />y"_s << QStringList{u"<div></div>x<b></b>y"_s};
    // Six opening tags past MaximumHtmlDepth are dropped together with the six end tags that would
    // match them, while the br and text inside are still written.
    QTest::newRow("nesting past the limit")
        << u"<i>"_s.repeated(MaximumHtmlDepth + 6) + u"x<br>"_s + u"</i>"_s.repeated(MaximumHtmlDepth + 6) + u"y"_s
        << QStringList{u"<i>"_s.repeated(MaximumHtmlDepth) + u"x<br/>"_s + u"</i>"_s.repeated(MaximumHtmlDepth) + u"y"_s};
    // The text fills the first piece, so it is cut before the next cell; the end tags of what is
    // open close the first piece, and the second starts by reopening table and tr.
    QTest::newRow("a piece ends before a block, and the next reopens what is open")
        << u"<table><tr><td>"_s + h + u"<td>b</table>"_s
        << QStringList{u"<table><tr><td>"_s + h + u"</td>"_s, u"<table><tr><td>b</td></tr></table>"_s};
    // With no block element to cut before, the cut comes only at twice the size; the second piece
    // reopens b and takes its end tag.
    QTest::newRow("without a block, at twice the size")
        << u"<b>"_s + h + h + u"</b>x"_s << QStringList{u"<b>"_s + h + h, u"<b></b>x"_s};
    // Plain text with no tags is never cut, even at three times the size.
    QTest::newRow("text alone stays whole") << h + h + h << QStringList{h + h + h};
}

void HtmlTextTest::pieces()
{
    QFETCH(QString, html);
    QStringList pieces;
    // The callback appends each piece in the order it is given, so the comparison checks order as
    // well as content.
    forEachHtmlPiece(html, [&pieces](const QString &piece) { pieces.append(piece); });
    QTEST(pieces, "pieces");
}

// The note column is what linkTargetNote should return for the link text and href; an empty
// QString means no note at all.
void HtmlTextTest::linkNotes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("note");

    // The expected sentence when the text names one host or address and the link reaches another;
    // nowhere is for targets that reach no host, such as javascript: and data:.
    const auto warning = [](const QString &shown, const QString &reached) {
        return u" [The link text shows %1, but the link leads to %2.]"_s.arg(shown, reached);
    };
    const auto nowhere = [](const QString &shown) {
        return u" [The link text shows %1, but the link does not lead there.]"_s.arg(shown);
    };

    // A plain note is a blank, then the href in angle brackets.
    QTest::newRow("a page") << u"See all deals"_s << u"https://deals.example/offer?id=7"_s
                            << u" <https://deals.example/offer?id=7>"_s;
    QTest::newRow("a mail address") << u"Write to us"_s << u"mailto:help@shop.example"_s
                                    << u" <mailto:help@shop.example>"_s;
    // Text that already shows the target needs no note, even when the two differ by a closing
    // slash or by letter case.
    QTest::newRow("the text is the target") << u"https://shop.example/"_s << u"https://shop.example"_s << QString();
    QTest::newRow("the text is the mail address") << u"Help@Shop.example"_s << u"mailto:help@shop.example"_s
                                                  << QString();
    // A script or an anchor inside the mail gets no note when the text names no host.
    QTest::newRow("a script") << u"Click"_s << u"javascript:alert(1)"_s << QString();
    QTest::newRow("a place in the mail") << u"Top"_s << u"#top"_s << QString();
    // The shown target is cut to MaximumShownTargetLength - 1 characters, and an ellipsis brings
    // it back to MaximumShownTargetLength.
    QTest::newRow("a long target is cut")
        << u"More"_s << u"https://deals.example/"_s + QString(200, u'x')
        << u" <"_s + (u"https://deals.example/"_s + QString(200, u'x')).first(MaximumShownTargetLength - 1) + u"…>"_s;
    // The right-to-left override character is shown as its UTF-8 bytes, percent-encoded.
    QTest::newRow("hidden characters show encoded") << u"Photo"_s << u"https://t.example/\u202Egpj.exe"_s
                                                    << u" <https://t.example/%E2%80%AEgpj.exe>"_s;

    QTest::newRow("a host name that leads elsewhere")
        << u"www.bank.example"_s << u"https://evil.example/login"_s
        << u" <https://evil.example/login>"_s + warning(u"www.bank.example"_s, u"evil.example"_s);
    // The text is trimmed and its host taken from it, so the warning shows bank.example; that name
    // turning up in the href's path does not count.
    QTest::newRow("a web address that leads elsewhere")
        << u" https://bank.example/login "_s << u"https://evil.example/bank.example/login"_s
        << u" <https://evil.example/bank.example/login>"_s + warning(u"bank.example"_s, u"evil.example"_s);
    // The text equals the href, so there is no target note, only the warning: the part before the
    // @ is what the reader sees, the part after is the host reached.
    QTest::newRow("the host read first is the one shown")
        << u"https://bank.example@evil.example/"_s << u"https://bank.example@evil.example/"_s
        << warning(u"bank.example"_s, u"evil.example"_s);
    // A matching ending without a dot boundary is still another host.
    QTest::newRow("a host that only ends the same") << u"bank.example"_s << u"https://evilbank.example/"_s
                                                    << u" <https://evilbank.example/>"_s
                                                           + warning(u"bank.example"_s, u"evilbank.example"_s);
    // The expected host is worked out with QUIT::toAce, so the row needs no hand-written punycode;
    // the note shows that form both as the target and in the warning.
    const QString lookalike = QString::fromLatin1(QUrl::toAce(u"www.b\u0430nk.example"_s));
    QTest::newRow("a host that only looks the same")
        << u"www.bank.example"_s << u"https://www.b\u0430nk.example/"_s
        << u" <https://"_s + lookalike + u"/>"_s + warning(u"www.bank.example"_s, lookalike);
    // A subdomain of the shown host draws no warning.
    QTest::newRow("a host under the one shown") << u"bank.example"_s << u"https://login.bank.example/x"_s
                                                << u" <https://login.bank.example/x>"_s;
    // A leading www and letter case are ignored on both sides.
    QTest::newRow("www on either side, any case") << u"WWW.Bank.Example"_s << u"https://bank.example/"_s
                                                  << u" <https://bank.example/>"_s;
    QTest::newRow("an international host") << u"bücher.example"_s << u"https://b\u00FCcher.example/"_s
                                           << u" <https://xn--bcher-kva.example/>"_s;
    QTest::newRow("a mail address that writes elsewhere")
        << u"support@bank.example"_s << u"mailto:x@evil.example"_s
        << u" <mailto:x@evil.example>"_s + warning(u"support@bank.example"_s, u"x@evil.example"_s);
    QTest::newRow("a host name that writes elsewhere")
        << u"bank.example"_s << u"mailto:x@evil.example"_s
        << u" <mailto:x@evil.example>"_s + warning(u"bank.example"_s, u"x@evil.example"_s);
    QTest::newRow("a script behind a host name") << u"www.bank.example"_s << u"javascript:steal()"_s
                                                 << nowhere(u"www.bank.example"_s);
    QTest::newRow("data behind a web address") << u"https://bank.example/login"_s << u"data:text/html,<b>x</b>"_s
                                               << nowhere(u"bank.example"_s);
    // A name ending in a file extension, words around an address and a number like 1.5 draw no
    // warning, only the target note.
    QTest::newRow("a file name is no host") << u"report.pdf"_s << u"https://files.example/docs/report.pdf"_s
                                            << u" <https://files.example/docs/report.pdf>"_s;
    QTest::newRow("words around an address") << u"Visit www.bank.example today"_s << u"https://bank.example/"_s
                                             << u" <https://bank.example/>"_s;
    QTest::newRow("numbers are no host") << u"1.5"_s << u"https://a.example/"_s << u" <https://a.example/>"_s;
}

void HtmlTextTest::linkNotes()
{
    QFETCH(QString, text);
    QFETCH(QString, href);
    // linkTargetNote runs once per row with that row's text and href.
    QTEST(linkTargetNote(text, href), "note");
}

// Starts the tests with no application object, since nothing here needs one; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_APPLESS_MAIN(HtmlTextTest)
#include "tst_htmltext.moc"
