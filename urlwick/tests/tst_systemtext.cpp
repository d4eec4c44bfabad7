#include "host/systemtext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestSystemText : public QObject
{
    Q_OBJECT
private slots:
    void decodesEveryByteInOrder_data();
    void decodesEveryByteInOrder();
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
    QTest::newRow("byte-order mark kept") << QByteArray("\xef\xbb\xbfx") << u"\ufeffx"_s;
    QTest::newRow("sequence cut short at the end")
            << QByteArray("ab\xe2\x82") << u"ab\ufffd\ufffd"_s;
    QTest::newRow("stray byte between letters") << QByteArray("a\x80z") << u"a\ufffdz"_s;
}

void TestSystemText::decodesEveryByteInOrder()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(textFromSystemCodePage(bytes), text);
}

QTEST_GUILESS_MAIN(TestSystemText)
#include "tst_systemtext.moc"
