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
    void startsOverAfterTakingTheText();
};

void TestSystemText::decodesEveryByteInOrder_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");

    QByteArray everyByte;
    QString everyByteText;
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.append(char(byte));
        // On their own, bytes from 128 up belong to no valid UTF-8 sequence.
        everyByteText.append(byte < 128 ? QChar(byte) : QChar::ReplacementCharacter);
    }

    QTest::newRow("zero bytes") << QByteArray() << QString();
    QTest::newRow("0 to 255") << everyByte << everyByteText;
    QTest::newRow("nul inside") << QByteArray("a\0b", 3) << QString(u"a\0b"_s);
    QTest::newRow("multi-byte character") << QByteArray("caf\xc3\xa9") << u"café"_s;
    QTest::newRow("characters of two, three and four bytes")
            << QByteArray("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80") << u"é€\U0001F600"_s;
    QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbfx") << u"\ufeffx"_s;
    QTest::newRow("sequence cut short at the end")
            << QByteArray("ab\xe2\x82") << u"ab\ufffd\ufffd"_s;
    QTest::newRow("sequence cut short by a letter")
            << QByteArray("a\xe2\x82z") << u"a\ufffd\ufffdz"_s;
    QTest::newRow("stray byte between letters") << QByteArray("a\x80z") << u"a\ufffdz"_s;
}

void TestSystemText::decodesEveryByteInOrder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    SystemTextDecoder decoder;
    decoder.reserveFor(bytes.size());
    decoder.append(bytes);
    QCOMPARE(decoder.takeText(), text);
}

// A download arrives in pieces cut wherever the network cut them.
void TestSystemText::sameTextWhereverThePiecesAreCut_data()
{
    decodesEveryByteInOrder_data();
}

void TestSystemText::sameTextWhereverThePiecesAreCut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
        SystemTextDecoder decoder;
        decoder.append(QByteArrayView(bytes).first(cut));
        decoder.append(QByteArrayView(bytes).sliced(cut));
        QCOMPARE(decoder.takeText(), text);
    }

    SystemTextDecoder byteByByte;
    for (const char byte : std::as_const(bytes))
        byteByByte.append(QByteArrayView(&byte, 1));
    QCOMPARE(byteByByte.takeText(), text);
}

void TestSystemText::startsOverAfterTakingTheText()
{
    SystemTextDecoder decoder;
    decoder.append("one \xe2\x82");
    QCOMPARE(decoder.takeText(), u"one \ufffd\ufffd"_s);
    decoder.append("\xacwo");
    QCOMPARE(decoder.takeText(), u"\ufffdwo"_s);
}

QTEST_GUILESS_MAIN(TestSystemText)
#include "tst_systemtext.moc"
