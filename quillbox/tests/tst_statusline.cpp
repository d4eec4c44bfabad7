// Reading the first line of a reply, and the capabilities a server offers.
#include "text/capabilities.h"
#include "text/statusline.h"

#include <QtTest>

// Registers StatusKind with Qt's meta-type system so it can be a QTest column and be read back
// with QFETCH.
Q_DECLARE_METATYPE(StatusKind)

class StatusLineTest : public QObject
{
    Q_OBJECT
private slots:
    // A status line starts at its first byte with "+OK" or "-ERR" in capitals, followed by the end
    // or a space; a tab, a glued word, lower case or a leading blank gives Neither.
    void statusKinds_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<StatusKind>("kind");
        QTest::newRow("ok with text") << QByteArray("+OK ready") << StatusKind::Ok;
        QTest::newRow("ok alone") << QByteArray("+OK") << StatusKind::Ok;
        QTest::newRow("error with text") << QByteArray("-ERR no") << StatusKind::Error;
        QTest::newRow("error alone") << QByteArray("-ERR") << StatusKind::Error;
        QTest::newRow("ok glued to a word") << QByteArray("+OKAY_not_a_status_line") << StatusKind::Neither;
        QTest::newRow("lower case") << QByteArray("+ok hello") << StatusKind::Neither;
        QTest::newRow("short error") << QByteArray("-ER ror") << StatusKind::Neither;
        QTest::newRow("error glued") << QByteArray("-ERROR") << StatusKind::Neither;
        QTest::newRow("tab after ok") << QByteArray("+OK\tx") << StatusKind::Neither;
        QTest::newRow("empty") << QByteArray() << StatusKind::Neither;
        QTest::newRow("leading blank") << QByteArray(" +OK") << StatusKind::Neither;
    }
    void statusKinds()
    {
        QFETCH(QByteArray, line);
        QFETCH(StatusKind, kind);
        QCOMPARE(statusKind(line), kind);
    }

    // A capability counts only as the first word of a line between the status line and the lone
    // "." closing the list.
    void capabilities_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("stls");
        QTest::addColumn<bool>("pipelining");
        QTest::addColumn<bool>("uidl");
        QTest::newRow("dovecot with ssl")
            << QByteArray("+OK\r\nCAPA\r\nTOP\r\nUIDL\r\nRESP-CODES\r\nPIPELINING\r\nAUTH-RESP-CODE\r\n"
                          "STLS\r\nUSER\r\nSASL PLAIN LOGIN\r\n.\r\n")
            << true << true << true;
        // Names match in any case and words after them are ignored, so "stls x" still offers STLS.
        QTest::newRow("any case, arguments ignored")
            << QByteArray("+OK Capability list follows\r\nstls x\r\nPipeLining\r\nuidl\r\n.\r\n") << true << true << true;
        // Bare LF line ends are read like CR LF.
        QTest::newRow("bare line ends") << QByteArray("+OK\nSTLS\n.\n") << true << false << false;
        // STLS inside X-STLS, or as an argument of SASL, does not count.
        QTest::newRow("names inside other names do not count")
            << QByteArray("+OK\r\nX-STLS\r\nSASL STLS PIPELINING UIDL\r\nX-UIDL\r\n.\r\n") << false << false << false;
        // Lines after the closing "." belong to no list.
        QTest::newRow("after the closing line nothing counts")
            << QByteArray("+OK\r\nTOP\r\n.\r\nSTLS\r\nUIDL\r\n") << false << false << false;
        QTest::newRow("empty list") << QByteArray("+OK\r\n.\r\n") << false << false << false;
    }
    void capabilities()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, stls);
        QFETCH(bool, pipelining);
        QFETCH(bool, uidl);
        const Capabilities offered = parseCapabilities(reply);
        QCOMPARE(offered.stls, stls);
        QCOMPARE(offered.pipelining, pipelining);
        QCOMPARE(offered.uidl, uidl);
    }
};

QTEST_APPLESS_MAIN(StatusLineTest)
#include "tst_statusline.moc"
