// The sender, subject and date read out of a reply to "TOP n 1": which lines count, and how their
// values are unfolded and decoded.
#include "text/messageheader.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// This text differs from every expected value, so a missing field never compares equal to a
// present but empty one (see the "empty values are present" row).
const QString absent = u"(no such field)"_s;

QString shownOrAbsent(const HeaderField &field)
{
    // A field that was not found reads as the absent text, whatever its shown member holds.
    return field.present ? field.shown : absent;
}

// The expected values below keep the blank that follows each colon.
const QByteArray plainHeader = "From: Ann <ann@example.org>\r\nSubject: Hello\r\n"
                               "Date: Mon, 1 Jan 2024 10:00:00 +0000\r\n";
const QString plainFrom = u" Ann <ann@example.org>"_s;
const QString plainSubject = u" Hello"_s;
const QString plainDate = u" Mon, 1 Jan 2024 10:00:00 +0000"_s;

} // namespace

// Each data function feeds rows to the slot of the same name without "_data"; each row builds a
// whole reply and reads it with readMessageHeader.
class TestMessageHeader : public QObject
{
    Q_OBJECT
private slots:
    void findsTheFields_data();
    void findsTheFields();
    void decodesTheValue_data();
    void decodesTheValue();
    void keepsTheFirstCharacters_data();
    void keepsTheFirstCharacters();
};

void TestMessageHeader::findsTheFields_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("date");

    // The status line carries text, and the body after the empty line is ignored.
    QTest::newRow("plain header")
        << "+OK 320 octets\r\n" + plainHeader + "\r\nfirst line\r\n.\r\n"
        << plainFrom << plainSubject << plainDate;
    // Lines may end in a bare LF; the continuation " two" is joined to the subject with its blank.
    QTest::newRow("bare LF line ends, a folded subject")
        << QByteArray("+OK\nFrom: a\nSubject: one\n two\nDate: d\n\nbody\n.\n")
        << u" a"_s << u" one two"_s << u" d"_s;
    // Field names match whatever their case.
    QTest::newRow("names in any case")
        << QByteArray("+OK\r\nFROM: a\r\nsubject: b\r\nDaTe: c\r\n\r\n.\r\n")
        << u" a"_s << u" b"_s << u" c"_s;
    // The names in the h= list lie on continuation lines of another field's value, so they must
    // not be taken as From, Subject or Date.
    QTest::newRow("DKIM list of signed fields, folded with tabs")
        << "+OK\r\nDKIM-Signature: v=1; a=rsa-sha256; d=example.org; s=mail;\r\n"
           "\th=from:to:subject:date:message-id;\r\n\tbh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=;\r\n"
           "\tb=dGVzdA==\r\n" + plainHeader + "\r\n.\r\n"
        << plainFrom << plainSubject << plainDate;
    // Even on the field's first line, a name inside a value is no field, so Date stays absent.
    QTest::newRow("DKIM list of signed fields on its first line, no Date field")
        << QByteArray("+OK\r\nDKIM-Signature: h=from:subject:date; b=x\r\nFrom: f\r\nSubject: s\r\n\r\n.\r\n")
        << u" f"_s << u" s"_s << absent;
    // Only a whole field name matches; Delivered-Date and X-Original-From do not count as Date or
    // From.
    QTest::newRow("fields whose names end in a wanted name come first")
        << QByteArray("+OK\r\nDelivered-Date: d1\r\nX-Original-Subject: s1\r\nX-Original-From: f1\r\n"
                      "Resent-From: r\r\nFrom: f\r\nDate: d2\r\nSubject: s\r\n\r\n.\r\n")
        << u" f"_s << u" s"_s << u" d2"_s;
    // A name followed by a colon inside a value starts no field.
    QTest::newRow("names inside a subject")
        << QByteArray("+OK\r\nSubject: Re: a note from: Bob, date: today\r\n\r\n.\r\n")
        << absent << u" Re: a note from: Bob, date: today"_s << absent;
    // Lines that begin with a blank or a tab continue X-Note, so the names on them are not fields.
    QTest::newRow("names on continuation lines")
        << QByteArray("+OK\r\nX-Note: see\r\n subject: here\r\n\tfrom: there\r\nSubject: real\r\n\r\n.\r\n")
        << absent << u" real"_s << absent;
    // The empty line ends the header, so the Subject line after it belongs to the body.
    QTest::newRow("missing fields are not taken from the body")
        << QByteArray("+OK\r\nFrom: a\r\n\r\nSubject: the body's first line\r\n.\r\n")
        << u" a"_s << absent << absent;
    // The second Subject differs only in case and is ignored; the first one counts.
    QTest::newRow("the first of two lines counts")
        << QByteArray("+OK\r\nSubject: one\r\nsubject: two\r\n\r\n.\r\n") << absent << u" one"_s << absent;
    // The first line of the reply is always skipped, even when it holds a field name.
    QTest::newRow("the status line is no header line")
        << QByteArray("+OK from: the server\r\nSubject: s\r\n\r\n.\r\n") << absent << u" s"_s << absent;
    // An empty value and a value of blanks both read as present and empty, because trailing white
    // space is dropped.
    QTest::newRow("empty values are present")
        << QByteArray("+OK\r\nSubject:\r\nFrom:   \r\n\r\n.\r\n") << QString() << QString() << absent;
    // Without an empty line, the closing "." line ends the header.
    QTest::newRow("no empty line, the closing line follows")
        << QByteArray("+OK\r\nFrom: a\r\nSubject: b\r\n.\r\n") << u" a"_s << u" b"_s << absent;
    // A last line with no line end still gives its value.
    QTest::newRow("reply cut short inside a line")
        << QByteArray("+OK\r\nFrom: a\r\nSubject: unfinish") << u" a"_s << u" unfinish"_s << absent;
    QTest::newRow("status line alone, cut short")
        << QByteArray("+OK 12 octets") << absent << absent << absent;
    QTest::newRow("nothing received") << QByteArray() << absent << absent << absent;
    // This date runs past 300 characters and is all ASCII, so toLatin1 below keeps it byte for
    // byte.
    const QString longDate = u" Mon, 1 Jan 2024 10:00:00 +0000 ("_s + QString(300, u'x') + u')';
    // The date is expected back whole, while From (Q, Latin-1) and Subject (B, UTF-8) are decoded.
    QTest::newRow("every field is decoded, the date whatever its size")
        << "+OK\r\nFrom: =?ISO-8859-1?Q?Jos=E9?= <jose@example.org>\r\n"
           "Subject: =?UTF-8?B?w5xiZXJzaWNodA==?=\r\nDate:" + longDate.toLatin1() + "\r\n\r\n.\r\n"
        << u" José <jose@example.org>"_s << u" Übersicht"_s << longDate;
    // Encoded words are joined across folds in every field, including one inside the date's
    // parenthesised comment.
    QTest::newRow("a sender's name, a subject and a date in words folded apart")
        << QByteArray("+OK\r\nFrom: =?UTF-8?B?SsO8cmdlbiA=?=\r\n =?UTF-8?B?V2Vpw58=?= <jw@example.org>\r\n"
                      "Subject: =?utf-8?b?WmHFvMOzxYLEhyBnxJnFm2zEhSBqYcW6xYQ=?=\r\n"
                      " =?utf-8?b?0J/RgNC40LLQtdGCINC40Lcg0JzQvtGB0LrQstGL?=\r\n"
                      "Date: Mon, 1 Jan 2024 10:00:00 +0100 (=?UTF-8?Q?Mitteleurop=C3=A4ische?=\r\n"
                      " =?UTF-8?Q?_Zeit?=)\r\n\r\n.\r\n")
        << u" Jürgen Weiß <jw@example.org>"_s << u" Zażółć gęślą jaźńПривет из Москвы"_s
        << u" Mon, 1 Jan 2024 10:00:00 +0100 (Mitteleuropäische Zeit)"_s;
    // The _ba literal keeps the embedded NUL because it takes the literal's length; expected: each
    // NUL, raw or from =00, shows as U+2400 and truncates nothing.
    QTest::newRow("a NUL in the sender ends neither the sender nor the header")
        << "+OK\r\nFrom: support@bank.example\0 <evil@x.example>\r\nSubject: s\r\n"
           "Date: =?UTF-8?Q?d=00?=\r\n\r\n.\r\n"_ba
        << u" support@bank.example\u2400 <evil@x.example>"_s << u" s"_s << u" d\u2400"_s;
}

void TestMessageHeader::findsTheFields()
{
    QFETCH(QByteArray, reply);
    // The whole reply is passed in, status line and closing line included.
    const MessageHeader header = readMessageHeader(reply);
    QTEST(shownOrAbsent(header.from), "from");
    QTEST(shownOrAbsent(header.subject), "subject");
    QTEST(shownOrAbsent(header.date), "date");
}

void TestMessageHeader::decodesTheValue_data()
{
    // What follows "Subject:" up to the end of its last line.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shown");
    // raw is the value unfolded but not decoded, with the same control character handling as
    // shown.
    QTest::addColumn<QString>("raw");

    QTest::newRow("plain") << QByteArray(" Hello") << u" Hello"_s << u" Hello"_s;
    QTest::newRow("no blank after the colon") << QByteArray("Hello") << u"Hello"_s << u"Hello"_s;
    // Expected: the tab becomes a blank and is kept along with the two blanks after it, while the
    // two trailing blanks go.
    QTest::newRow("leading white space kept (a tab shows as a blank), trailing dropped")
        << QByteArray("\t  spaced  out  ") << u"   spaced  out"_s << u"   spaced  out"_s;
    QTest::newRow("folded with a blank")
        << QByteArray(" first part\r\n second part") << u" first part second part"_s
        << u" first part second part"_s;
    QTest::newRow("folded with a tab")
        << QByteArray(" first part\r\n\tsecond part") << u" first part second part"_s
        << u" first part second part"_s;
    // Nothing stands before the fold, so only the continuation's blank remains.
    QTest::newRow("value begins on the next line") << QByteArray("\r\n Hello") << u" Hello"_s << u" Hello"_s;
    // The value is present yet empty, since trailing blanks are dropped.
    QTest::newRow("only blanks") << QByteArray("   ") << QString() << QString();

    QTest::newRow("Q, UTF-8") << QByteArray(" =?UTF-8?Q?Caf=C3=A9_au_lait?=")
                              << u" Café au lait"_s << u" =?UTF-8?Q?Caf=C3=A9_au_lait?="_s;
    QTest::newRow("B, UTF-8, lower case") << QByteArray(" =?utf-8?b?w5xiZXJzaWNodA==?=")
                                          << u" Übersicht"_s << u" =?utf-8?b?w5xiZXJzaWNodA==?="_s;
    QTest::newRow("Q, Latin-1") << QByteArray(" =?ISO-8859-1?Q?Caf=E9?=") << u" Café"_s
                                << u" =?ISO-8859-1?Q?Caf=E9?="_s;
    QTest::newRow("B, Latin-1") << QByteArray(" =?iso-8859-1?B?Q2Fm6Q==?=") << u" Café"_s
                                << u" =?iso-8859-1?B?Q2Fm6Q==?="_s;
    QTest::newRow("B, KOI8-R") << QByteArray(" =?KOI8-R?B?8NLJ18XU?=") << u" Привет"_s
                               << u" =?KOI8-R?B?8NLJ18XU?="_s;
    // The language tag after '*' is ignored when decoding.
    QTest::newRow("charset with a language") << QByteArray(" =?UTF-8*en?Q?hi?=") << u" hi"_s
                                             << u" =?UTF-8*en?Q?hi?="_s;
    // The blank between adjacent encoded words disappears from shown but stays as one blank in
    // raw.
    QTest::newRow("adjacent words are joined")
        << QByteArray(" =?UTF-8?Q?Gr=C3=BC?= =?UTF-8?Q?=C3=9Fe?=") << u" Grüße"_s
        << u" =?UTF-8?Q?Gr=C3=BC?= =?UTF-8?Q?=C3=9Fe?="_s;
    // In raw, a fold of CRLF and tab becomes a single blank.
    QTest::newRow("adjacent words across a fold")
        << QByteArray(" =?UTF-8?Q?Gr=C3=BC?=\r\n\t=?UTF-8?Q?=C3=9Fe?=") << u" Grüße"_s
        << u" =?UTF-8?Q?Gr=C3=BC?= =?UTF-8?Q?=C3=9Fe?="_s;
    // Mail programs cut a long text into encoded words and fold between them. The white space
    // between two adjacent words goes, a fold included (RFC 2047 section 6.2); a padded B word
    // ends its own text only.
    const QByteArray polish = "=?utf-8?b?WmHFvMOzxYLEhyBnxJnFm2zEhSBqYcW6xYQ=?=";
    const QByteArray russian = "=?utf-8?b?0J/RgNC40LLQtdGCINC40Lcg0JzQvtGB0LrQstGL?=";
    // The plain text " Re: " and " (#26)" stays around the decoded words, and the fold becomes one
    // blank in raw.
    QTest::newRow("B, two words across a fold with a blank, the first padded")
        << " Re: " + polish + "\r\n " + russian + " (#26)"
        << u" Re: Zażółć gęślą jaźńПривет из Москвы (#26)"_s
        << u" Re: "_s + QString::fromLatin1(polish + ' ' + russian) + u" (#26)"_s;
    QTest::newRow("B, two words across a fold with a tab")
        << " " + polish + "\r\n\t" + russian << u" Zażółć gęślą jaźńПривет из Москвы"_s
        << u' ' + QString::fromLatin1(polish + ' ' + russian);
    QTest::newRow("B, three words, two of them padded")
        << QByteArray(" =?UTF-8?B?R3LDvA==?=\r\n =?UTF-8?B?w59lIGF1cw==?=\r\n =?UTF-8?B?IE3DvG5jaGVu?=")
        << u" Grüße aus München"_s
        << u" =?UTF-8?B?R3LDvA==?= =?UTF-8?B?w59lIGF1cw==?= =?UTF-8?B?IE3DvG5jaGVu?="_s;
    // "=C3" ends one word and "=BC" begins the next, so the bytes of adjacent words must be joined
    // before charset decoding for "ü" to come out whole.
    QTest::newRow("Q, three words across folds, a character cut between two")
        << QByteArray(" =?UTF-8?Q?Gr=C3?=\r\n =?UTF-8?Q?=BC=C3=9Fe_aus?=\r\n\t=?UTF-8?Q?_M=C3=BCnchen?=")
        << u" Grüße aus München"_s
        << u" =?UTF-8?Q?Gr=C3?= =?UTF-8?Q?=BC=C3=9Fe_aus?= =?UTF-8?Q?_M=C3=BCnchen?="_s;
    // The padding of the first B word does not stop its last byte from joining the next word's
    // byte.
    QTest::newRow("a character cut between two padded B words")
        << QByteArray(" =?UTF-8?B?Y2Fmww==?=\r\n =?UTF-8?B?qQ==?=") << u" café"_s
        << u" =?UTF-8?B?Y2Fmww==?= =?UTF-8?B?qQ==?="_s;
    // Charset names are compared regardless of case when deciding which words join.
    QTest::newRow("B and Q words of one charset, its name in two cases")
        << QByteArray(" =?UTF-8?B?R3LDvA==?=\r\n =?utf-8?Q?=C3=9Fe?=") << u" Grüße"_s
        << u" =?UTF-8?B?R3LDvA==?= =?utf-8?Q?=C3=9Fe?="_s;
    // Each charset decodes its own word, yet the blanks between the words still go.
    QTest::newRow("words in several charsets across folds")
        << QByteArray(" =?ISO-8859-1?Q?Caf=E9?=\r\n =?KOI8-R?B?8NLJ18XU?=\r\n\t=?UTF-8?B?V2Vpw58=?=")
        << u" CaféПриветWeiß"_s << u" =?ISO-8859-1?Q?Caf=E9?= =?KOI8-R?B?8NLJ18XU?= =?UTF-8?B?V2Vpw58=?="_s;
    // A blank that separates an encoded word from plain text is kept in both texts.
    QTest::newRow("a fold between a word and plain text keeps its blank")
        << QByteArray(" =?UTF-8?B?R3LDvMOfZQ==?=\r\n aus Wien") << u" Grüße aus Wien"_s
        << u" =?UTF-8?B?R3LDvMOfZQ==?= aus Wien"_s;
    QTest::newRow("a fold between plain text and a word keeps its tab, shown as a blank")
        << QByteArray(" Re:\r\n\t=?UTF-8?B?R3LDvMOfZQ==?=") << u" Re: Grüße"_s
        << u" Re: =?UTF-8?B?R3LDvMOfZQ==?="_s;
    QTest::newRow("a character split over two words")
        << QByteArray(" =?UTF-8?Q?caf=C3?= =?UTF-8?Q?=A9?=") << u" café"_s
        << u" =?UTF-8?Q?caf=C3?= =?UTF-8?Q?=A9?="_s;
    QTest::newRow("plain words between encoded words keep their blanks")
        << QByteArray(" =?UTF-8?Q?a?= and =?UTF-8?Q?b?=") << u" a and b"_s
        << u" =?UTF-8?Q?a?= and =?UTF-8?Q?b?="_s;

    // Each word is malformed in one respect: a B text of three characters, characters outside
    // Base64, a truncated =XX escape, an unknown encoding letter, no closing "?=", or an unknown
    // charset.
    const QList<QByteArray> broken{"=?UTF-8?B?w6k?=", "=?UTF-8?B?!!!?=", "=?UTF-8?Q?caf=E?=",
                                   "=?UTF-8?X?abc?=", "=?UTF-8?Q?abc", "=?x-nonsense?Q?abc?=",
                                   "=?x-unknown?Q?abc?="};
    for (const QByteArray &word : broken) {
        // Such a word is left as it stands in both shown and raw, and the following " tail" is
        // untouched.
        QTest::addRow("stands as it is: %s", word.constData())
            << " " + word + " tail" << u' ' + QString::fromLatin1(word) + u" tail"_s
            << u' ' + QString::fromLatin1(word) + u" tail"_s;
    }
    // The good word decodes while the broken one does not count as a word, so the blank between
    // them stays.
    QTest::newRow("a broken word beside a good one")
        << QByteArray(" =?UTF-8?Q?ok?= =?UTF-8?B?w6k?=") << u" ok =?UTF-8?B?w6k?="_s
        << u" =?UTF-8?Q?ok?= =?UTF-8?B?w6k?="_s;

    // Both texts go to one-line places: control characters show as symbols, bidi controls go, and
    // a NUL ends nothing, whether it stands in the header or an encoded word carries it.
    QTest::newRow("NUL") << " a\0b tail"_ba << u" a\u2400b tail"_s << u" a\u2400b tail"_s;
    // raw keeps the word encoded, so only shown has the U+2400 that the decoded NUL becomes.
    QTest::newRow("NUL in a B word") << QByteArray(" =?UTF-8?B?YQBi?= tail") << u" a\u2400b tail"_s
                                     << u" =?UTF-8?B?YQBi?= tail"_s;
    // The Latin-1 byte after the word is converted in both texts, while the word is decoded only
    // in shown.
    QTest::newRow("NUL in a Q word, 8-bit text after it")
        << QByteArray(" =?UTF-8?Q?a=00b?= Caf\xE9") << u" a\u2400b Café"_s
        << u" =?UTF-8?Q?a=00b?= Café"_s;
    // The literal is split after \xAE because a \x escape would otherwise swallow the hex digits
    // "fd"; the override and its closing control are removed from both texts.
    QTest::newRow("right-to-left override")
        << QByteArray(" Invoice \xE2\x80\xAE" "fdp.exe\xE2\x80\xAC ready") << u" Invoice fdp.exe ready"_s
        << u" Invoice fdp.exe ready"_s;
    QTest::newRow("right-to-left override in a B word")
        << QByteArray(" =?UTF-8?B?SW52b2ljZSDigK5mZHAuZXhl4oCsIHJlYWR5?=") << u" Invoice fdp.exe ready"_s
        << u" =?UTF-8?B?SW52b2ljZSDigK5mZHAuZXhl4oCsIHJlYWR5?="_s;
    // Isolate controls from a decoded word are dropped as well.
    QTest::newRow("isolates in a Q word") << QByteArray(" =?UTF-8?Q?a=E2=81=A7b=E2=81=A9c?=") << u" abc"_s
                                          << u" =?UTF-8?Q?a=E2=81=A7b=E2=81=A9c?="_s;
    // ESC (0x1B) and BEL (0x07) become U+241B and U+2407, that is U+2400 plus the code.
    QTest::newRow("ESC and BEL") << QByteArray(" \x1B[31mred\x07") << u" \u241B[31mred\u2407"_s
                                 << u" \u241B[31mred\u2407"_s;
    QTest::newRow("ESC and BEL in a Q word") << QByteArray(" =?UTF-8?Q?=1B[31mred=07?=")
                                             << u" \u241B[31mred\u2407"_s << u" =?UTF-8?Q?=1B[31mred=07?="_s;
    // A CR with no LF after it ends no line and shows as U+240D.
    QTest::newRow("a CR that ends no line") << QByteArray(" one\rtwo") << u" one\u240Dtwo"_s
                                            << u" one\u240Dtwo"_s;

    QTest::newRow("8-bit UTF-8") << QByteArray(" Caf\xC3\xA9") << u" Café"_s << u" Café"_s;
    QTest::newRow("8-bit Latin-1") << QByteArray(" Caf\xE9") << u" Café"_s << u" Café"_s;
    // Bytes that are not UTF-8 read as Windows-1252 here, so 0x93 and 0x94 give curly quotes and
    // 0x80 gives the euro sign.
    QTest::newRow("8-bit Windows-1252") << QByteArray(" \x93quoted\x94 \x80") << u" “quoted” €"_s
                                        << u" “quoted” €"_s;
    QTest::newRow("8-bit beside an encoded word")
        << QByteArray(" Caf\xE9 =?UTF-8?Q?=C3=A9?=") << u" Café é"_s << u" Café =?UTF-8?Q?=C3=A9?="_s;
}

void TestMessageHeader::decodesTheValue()
{
    QFETCH(QByteArray, value);
    // The Date line after the value makes a subject that swallowed the next line fail at the check
    // below.
    const MessageHeader header =
        readMessageHeader("+OK\r\nSubject:" + value + "\r\nDate: d\r\n\r\nbody\r\n.\r\n");
    QCOMPARE(shownOrAbsent(header.date), u" d"_s);   // the subject's value ended where it should
    QTEST(shownOrAbsent(header.subject), "shown");
    QTEST(header.subject.raw, "raw");
}

void TestMessageHeader::keepsTheFirstCharacters_data()
{
    // What follows "Subject:" up to the end of its last line.
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("cut");
    // The bound counts UTF-16 units of the value, its leading blank included.
    constexpr qsizetype limit = HeaderField::keptLimit;
    const auto x = [](qsizetype count) { return QString(count, u'x'); };

    // A blank plus limit-1 x is exactly limit units, so nothing is cut.
    QTest::newRow("exactly at the bound")
        << " " + QByteArray(limit - 1, 'x') << u' ' + x(limit - 1) << u' ' + x(limit - 1) << false;
    // At limit+1 units, both texts keep limit units and cut is set.
    QTest::newRow("one past the bound") << " " + QByteArray(limit, 'x') << u' ' + x(limit - 1) << u' ' + x(limit - 1)
                                        << true;
    // Two bytes per é, yet each é counts as one unit: limit é plus the blank gives the blank and
    // limit-1 é.
    QTest::newRow("characters of two UTF-8 bytes count once")
        << " " + QByteArray("\xC3\xA9").repeated(limit) << u' ' + QString(limit - 1, u'é')
        << u' ' + QString(limit - 1, u'é') << true;
    const QString face = u"\U0001F600"_s;
    // A blank, limit-2 x and a pair make limit+1 units; the pair is dropped whole rather than
    // halved, leaving limit-1 units.
    QTest::newRow("a surrogate pair at the bound is not split")
        << " " + QByteArray(limit - 2, 'x') + face.toUtf8() << u' ' + x(limit - 2) << u' ' + x(limit - 2) << true;
    // A blank, limit-3 x and a pair make exactly limit units, so the pair stays.
    QTest::newRow("a surrogate pair just inside the bound")
        << " " + QByteArray(limit - 3, 'x') + face.toUtf8() << u' ' + x(limit - 3) + face
        << u' ' + x(limit - 3) + face << false;
    const QByteArray longWord = " =?UTF-8?Q?" + QByteArray(limit, 'a') + "?=";
    // raw keeps the first limit bytes of the undecoded word, while shown keeps limit decoded
    // units.
    QTest::newRow("an encoded word cut") << longWord << u' ' + QString(limit - 1, u'a')
                                         << QString::fromLatin1(longWord.first(limit)) << true;

    // Japanese as mail programs send it: words of ten characters each, folded apart.
    const QString tenCharacters = u"日本語の長い件名です"_s;
    QByteArray words;
    for (int i = 0; i < 300; ++i)
        words += " =?UTF-8?B?" + tenCharacters.toUtf8().toBase64() + "?=\r\n";
    // This drops the last CRLF, so the value does not end in a fold.
    words.chop(2);
    const QString decoded = tenCharacters.repeated(300);
    QTest::newRow("words of many characters past the bound")
        << words << u' ' + decoded.first(limit - 1)
        << QString::fromLatin1(QByteArray(words).replace("\r\n", "").first(limit)) << true;

    // "word " times 800000 is four million bytes; all of it is ASCII, so shown and raw are the
    // same first limit bytes.
    const QByteArray megabytes = " " + QByteArray("word ").repeated(800'000);
    QTest::newRow("four megabytes") << megabytes << QString::fromLatin1(megabytes.first(limit))
                                    << QString::fromLatin1(megabytes.first(limit)) << true;
    // Where the part read of a long field ends, a character is not cut: the text stays UTF-8.
    QTest::newRow("far past the bound, 8-bit UTF-8 without blanks")
        << " " + QByteArray("\xC3\xA9").repeated(100'000) << u' ' + QString(limit - 1, u'é')
        << u' ' + QString(limit - 1, u'é') << true;
    // A field may read as less than the bound and still be longer than what was read.
    const QByteArray emptyWords = QByteArray(" =?UTF-8?Q?" "?=").repeated(5000) + " tail";
    // The blanks between adjacent empty words go, so only the leading blank is shown; " tail" lies
    // past the part read, yet cut is set.
    QTest::newRow("empty encoded words past the part read")
        << emptyWords << u" "_s << QString::fromLatin1(emptyWords.first(limit)) << true;
}

void TestMessageHeader::keepsTheFirstCharacters()
{
    QFETCH(QByteArray, value);
    const MessageHeader header =
        readMessageHeader("+OK\r\nSubject:" + value + "\r\nDate: d\r\n\r\nbody\r\n.\r\n");
    QCOMPARE(shownOrAbsent(header.date), u" d"_s);   // the subject's value ended where it should
    // A cut field still counts as present.
    QVERIFY(header.subject.present);
    QTEST(header.subject.shown, "shown");
    QTEST(header.subject.raw, "raw");
    QTEST(header.subject.cut, "cut");
    // The cut is kept per field, so the short date is not marked.
    QCOMPARE(header.date.cut, false);
}

QTEST_APPLESS_MAIN(TestMessageHeader)
#include "tst_messageheader.moc"
