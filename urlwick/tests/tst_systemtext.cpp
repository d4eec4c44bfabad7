/*
 * Checks SystemTextDecoder, which turns a document's bytes into text under a declared charset that
 * may be empty. One table of charsets, bytes and expected text drives two tests. The first appends
 * everything at once after a reservation. The second splits the bytes at every point and also
 * feeds them one at a time, so the text may not depend on where pieces end. A third test takes the
 * text twice from one decoder, and only the declared charset may carry over.
 */
#include "host/systemtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSystemText : public QObject
{
    Q_OBJECT
private slots:
    void decodesEveryByteInOrder_data();
    void decodesEveryByteInOrder();
    void sameTextWhereverThePiecesAreCut_data();
    void sameTextWhereverThePiecesAreCut();
    void startsOverAfterTakingTheText_data();
    void startsOverAfterTakingTheText();
};

void TestSystemText::decodesEveryByteInOrder_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    // This builds two expected texts for all 256 byte values. Under declared UTF-8, each byte from
    // 128 up stands alone and becomes one U+FFFD.
    QByteArray everyByte;
    QString everyByteUtf8;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.append(char(byte));
        // On their own, bytes from 128 up belong to no valid UTF-8 sequence.
        everyByteUtf8.append(byte < 128 ? QChar(byte) : QChar::ReplacementCharacter);
    }
    // Windows-1252: printable characters from 0x80 to 0x9f, five of them unassigned and kept as
    // the control characters of their number; Latin-1 everywhere else.
    QString everyByteWindows1252 = QString::fromLatin1(everyByte.first(128)) + u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f\u0090‘’“”•–—˜™š›œ\u009džŸ"_s;
    // From 0xa0 up, Windows-1252 matches Latin-1, so each byte maps to the character of the same
    // number.
    for (int byte = 0xa0; byte < 256; ++byte)
        everyByteWindows1252.append(QChar(byte));

    // An empty charset means that nothing is declared.
    const QByteArray none;
    QTest::newRow("zero bytes") << none << QByteArray() << QString();
    // The length is given because the literal holds a nul. The nul must come through as a
    // character and must not end the text.
    QTest::newRow("nul inside") << none << QByteArray("a\0b", 3) << QString(u"a\0b"_s);

    // Nothing declared: UTF-8 when every byte is valid UTF-8, all of it Windows-1252 otherwise.
    QTest::newRow("undeclared, valid UTF-8") << none << QByteArray("caf\xc3\xa9") << u"café"_s;
    QTest::newRow("undeclared, characters of two, three and four bytes")
            << none << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << u"é€\U0001F600"_s;
    QTest::newRow("undeclared, 0 to 255") << none << everyByte << everyByteWindows1252;
    QTest::newRow("undeclared, Latin-1")
            << none << QByteArray("Caf\xe9 cr\xe8me, \x80 5") << u"Café crème, € 5"_s;
    // A byte that breaks UTF-8 late in the document makes the whole document Windows-1252. The
    // valid sequences before it then come out as one character per byte.
    QTest::newRow("undeclared, UTF-8 then a stray byte: all read again")
            << none << QByteArray("caf\xc3\xa9 \xf0\x9f\x98\x80 \xe9")
            << u"caf\u00c3\u00a9 \u00f0\u0178\u02dc\u20ac \u00e9"_s;
    // A sequence left unfinished, at the end or by an ASCII byte, also makes the bytes invalid
    // UTF-8, so each of its bytes is read as Windows-1252.
    QTest::newRow("undeclared, sequence cut short at the end")
            << none << QByteArray("ab\xe2\x82") << u"ab\u00e2\u201a"_s;
    QTest::newRow("undeclared, sequence cut short by a letter")
            << none << QByteArray("a\xe2\x82z") << u"a\u00e2\u201az"_s;
    QTest::newRow("unknown charset, as undeclared")
            << QByteArray("x-no-such-charset") << QByteArray("Caf\xe9") << u"Café"_s;

    // Declared UTF-8: one U+FFFD for each byte outside a valid sequence.
    const QByteArray utf8 = "utf-8";
    // Once UTF-8 is declared there is no fallback: invalid bytes become U+FFFD and the rest stays
    // UTF-8.
    QTest::newRow("UTF-8, 0 to 255") << utf8 << everyByte << everyByteUtf8;
    QTest::newRow("UTF-8, sequence cut short at the end")
            << utf8 << QByteArray("ab\xe2\x82") << u"ab\ufffd\ufffd"_s;
    QTest::newRow("UTF-8, sequence cut short by a letter")
            << utf8 << QByteArray("a\xe2\x82z") << u"a\ufffd\ufffdz"_s;
    QTest::newRow("UTF-8, stray byte between letters")
            << utf8 << QByteArray("a\x80z") << u"a\ufffdz"_s;
    // The label UTF8, without its hyphen and in upper case, is also taken as UTF-8.
    QTest::newRow("UTF-8 named another way") << QByteArray("UTF8") << QByteArray("\xe9") << u"\ufffd"_s;

    // The labels the web reads as Windows-1252.
    QTest::newRow("ISO-8859-1") << QByteArray("iso-8859-1") << QByteArray("Caf\xe9 cr\xe8me")
                                << u"Café crème"_s;
    QTest::newRow("ISO-8859-1, 0 to 255") << QByteArray("ISO-8859-1") << everyByte << everyByteWindows1252;
    // US-ASCII, like ISO-8859-1, is read as Windows-1252, so bytes from 0x80 to 0x9f become
    // printable characters rather than controls.
    QTest::newRow("US-ASCII with 8-bit bytes") << QByteArray("us-ascii") << QByteArray("\x93x\x94")
                                               << u"“x”"_s;
    QTest::newRow("Windows-1252") << QByteArray("windows-1252") << everyByte << everyByteWindows1252;

    // Other charsets, through Qt.
    QTest::newRow("windows-1251") << QByteArray("windows-1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2")
                                  << u"Привет"_s;
    QTest::newRow("Shift_JIS, characters of one and two bytes")
            << QByteArray("shift_jis") << QByteArray("a\x82\xa0\x93\xfa") << u"aあ日"_s;
    // The length is given because the UTF-16 bytes include nuls.
    QTest::newRow("UTF-16LE") << QByteArray("utf-16le") << QByteArray("A\0\xe9\0", 4) << u"Aé"_s;

    // A byte-order mark names the charset, over any declared, and is not part of the text.
    QTest::newRow("UTF-8 mark") << none << QByteArray("\xef\xbb\xbfx") << u"x"_s;
    QTest::newRow("UTF-8 mark over a declared charset")
            << QByteArray("iso-8859-1") << QByteArray("\xef\xbb\xbf\xc3\xa9") << u"é"_s;
    // After a UTF-8 mark, a stray byte becomes U+FFFD and gives no reason to fall back to
    // Windows-1252.
    QTest::newRow("UTF-8 mark, then a stray byte")
            << none << QByteArray("\xef\xbb\xbf" "a\xe9") << u"a\ufffd"_s;
    // Only the first mark is removed; a second one stays in the text as U+FEFF.
    QTest::newRow("UTF-8 mark, a second one is text")
            << none << QByteArray("\xef\xbb\xbf\xef\xbb\xbfx") << u"\ufeffx"_s;
    QTest::newRow("UTF-16LE mark") << none << QByteArray("\xff\xfe" "A\0\xe9\0", 6) << u"Aé"_s;
    QTest::newRow("UTF-16BE mark over a declared charset")
            << QByteArray("windows-1251") << QByteArray("\xfe\xff\0A\0\xe9", 6) << u"Aé"_s;
    // Two bytes that only begin a mark are no mark. As incomplete UTF-8, they are read as
    // Windows-1252.
    QTest::newRow("the start of a mark only") << none << QByteArray("\xef\xbb") << u"ï»"_s;
}

void TestSystemText::decodesEveryByteInOrder()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    SystemTextDecoder decoder;
    decoder.declareCharset(charset);
    // reserveFor is called only in this test, so every row is checked with a reservation here and
    // without one in the split test.
    decoder.reserveFor(bytes.size());
    decoder.append(bytes);
    QCOMPARE(decoder.takeText(), text);
}

// A download arrives in pieces cut wherever the network cut them.
void TestSystemText::sameTextWhereverThePiecesAreCut_data()
{
    // These are the same rows, so each must also hold at every split.
    decodesEveryByteInOrder_data();
}

void TestSystemText::sameTextWhereverThePiecesAreCut()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    // cut runs from 0 to the size inclusive, so an empty first or second piece is tried too: 4
    // bytes give 5 splits.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        SystemTextDecoder decoder;
        decoder.declareCharset(charset);
        decoder.append(QByteArrayView(bytes).first(cut));
        decoder.append(QByteArrayView(bytes).sliced(cut));
        QCOMPARE(decoder.takeText(), text);
    }

    // One byte per append makes every multi-byte sequence and every mark arrive split. The decoder
    // must hold partial bytes back and settle them in takeText, as the rows cut short at the end
    // require.
    SystemTextDecoder byteByByte;
    byteByByte.declareCharset(charset);
    for (const char byte : std::as_const(bytes))
        byteByByte.append(QByteArrayView(&byte, 1));
    QCOMPARE(byteByByte.takeText(), text);
}

// Nothing of one document reaches the next: neither bytes held back, nor the charset that its
// bytes or its mark chose. The declared charset stays.
void TestSystemText::startsOverAfterTakingTheText_data()
{
    QTest::addColumn<QByteArray>("charset");
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QString>("firstText");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("secondText");

    // The bytes held back at the end of the first document come out as two U+FFFD when its text is
    // taken. They are not joined with the next byte, which alone becomes one U+FFFD.
    QTest::newRow("UTF-8 cut short") << QByteArray("utf-8") << QByteArray("one \xe2\x82")
                                     << u"one \ufffd\ufffd"_s << QByteArray("\xacwo") << u"\ufffdwo"_s;
    // A fallback to Windows-1252, or a charset chosen by a mark, ends with its document. The next
    // document, valid UTF-8, is read as UTF-8.
    QTest::newRow("Windows-1252 for one document")
            << QByteArray() << QByteArray("caf\xe9") << u"café"_s
            << QByteArray("caf\xc3\xa9") << u"café"_s;
    QTest::newRow("UTF-16 for one document")
            << QByteArray() << QByteArray("\xff\xfe" "A\0", 4) << u"A"_s
            << QByteArray("caf\xc3\xa9") << u"café"_s;
}

void TestSystemText::startsOverAfterTakingTheText()
{
    QFETCH(QByteArray, charset);
    QFETCH(QByteArray, first);
    QFETCH(QString, firstText);
    QFETCH(QByteArray, second);
    QFETCH(QString, secondText);

    SystemTextDecoder decoder;
    decoder.declareCharset(charset);
    decoder.append(first);
    QCOMPARE(decoder.takeText(), firstText);
    decoder.append(second);
    QCOMPARE(decoder.takeText(), secondText);
}

QTEST_GUILESS_MAIN(TestSystemText)
#include "tst_systemtext.moc"
