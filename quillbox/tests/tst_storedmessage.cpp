// The message as the server holds it, out of a reply to "RETR n": the exact bytes.
#include "text/storedmessage.h"

#include <QtTest>

class StoredMessageTest : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a RETR reply with the bytes expected from it: status and closing lines
    // removed, one dot taken from lines that start with a dot, everything else byte for byte.
    void bytes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("message");

        QTest::newRow("complete reply")
            << QByteArray("+OK 31 octets\r\nFrom: a\r\nSubject: b\r\n\r\nbody\r\n.\r\n")
            << QByteArray("From: a\r\nSubject: b\r\n\r\nbody\r\n");
        // "..", "..." and "..signature" each lose one dot: ".", "..", ".signature".
        QTest::newRow("added dots taken away")
            << QByteArray("+OK\r\n..\r\n...\r\n..signature\r\n.\r\n")
            << QByteArray(".\r\n..\r\n.signature\r\n");
        QTest::newRow("dots elsewhere stay")
            << QByteArray("+OK\r\na.b\r\n .\r\nend.\r\n.\r\n") << QByteArray("a.b\r\n .\r\nend.\r\n");
        QTest::newRow("empty message") << QByteArray("+OK\r\n.\r\n") << QByteArray();
        QTest::newRow("empty lines kept") << QByteArray("+OK\r\n\r\n\r\n.\r\n") << QByteArray("\r\n\r\n");
        QTest::newRow("LF line ends stay LF")
            << QByteArray("+OK\nline\n..x\n.\n") << QByteArray("line\n.x\n");
        // Line ends are not normalised; a bare CR stays inside its line.
        QTest::newRow("mixed line ends and a bare CR stay as they came")
            << QByteArray("+OK\r\na\rb\r\nc\n.\r\n") << QByteArray("a\rb\r\nc\n");
        QTest::newRow("8-bit and NUL bytes")
            << QByteArrayLiteral("+OK\r\nCaf\xe9\0x\r\n.\r\n") << QByteArrayLiteral("Caf\xe9\0x\r\n");
        QTest::newRow("what follows the closing line is no part of it")
            << QByteArray("+OK\r\na\r\n.\r\n+OK next reply\r\n") << QByteArray("a\r\n");
        // A dot followed by CR and X, or by a blank, is a stuffed line, not the end.
        QTest::newRow("a dot with text after it is no closing line")
            << QByteArray("+OK\r\n.\rX\r\n. \r\n.\r\n") << QByteArray("\rX\r\n \r\n");

        // A reply cut short yields what came, with stuffed dots still removed.
        QTest::newRow("cut inside a line") << QByteArray("+OK\r\nfirst\r\nsec") << QByteArray("first\r\nsec");
        QTest::newRow("cut inside a line with an added dot")
            << QByteArray("+OK\r\nfirst\r\n..sec") << QByteArray("first\r\n.sec");
        // A lone dot at the cut end, with or without its CR, is taken as the closing line.
        QTest::newRow("cut after a lone dot") << QByteArray("+OK\r\nfirst\r\n.") << QByteArray("first\r\n");
        QTest::newRow("cut between the closing dot and its LF")
            << QByteArray("+OK\r\nfirst\r\n.\r") << QByteArray("first\r\n");
        QTest::newRow("cut before the closing line") << QByteArray("+OK\r\nfirst\r\n") << QByteArray("first\r\n");
        QTest::newRow("status line alone") << QByteArray("+OK 0 octets\r\n") << QByteArray();

        // An -ERR status, or a first line that only begins with +OK, yields an empty message.
        QTest::newRow("error reply") << QByteArray("-ERR no such message\r\nnot a message\r\n.\r\n")
                                     << QByteArray();
        QTest::newRow("no status line") << QByteArray("+OKAY\r\nx\r\n.\r\n") << QByteArray();
        // A status line without its line end yields nothing yet.
        QTest::newRow("status line cut short") << QByteArray("+OK 12 octets") << QByteArray();
        QTest::newRow("nothing received") << QByteArray() << QByteArray();
    }
    void bytes()
    {
        QFETCH(QByteArray, reply);
        QTEST(storedMessage(reply), "message");
    }
};

QTEST_APPLESS_MAIN(StoredMessageTest)
#include "tst_storedmessage.moc"
