// Text from a message shown on one line: nothing the sender wrote can hide, cut or reorder it.
#include "text/oneline.h"

#include <QtTest>

class OneLineTest : public QObject
{
    Q_OBJECT
private slots:
    void fields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QStringLiteral("Lunch on Friday") << QStringLiteral("Lunch on Friday");
        QTest::newRow("other scripts stay") << QStringLiteral("Grüße, 日本語, שלום") << QStringLiteral("Grüße, 日本語, שלום");
        // The length 38 keeps the NUL and the text after it; fromUtf16 without a length would stop
        // at the NUL.
        QTest::newRow("a NUL is shown, not an end")
            << QString::fromUtf16(u"support@bank.example\0 <evil@x.example>", 38)
            << QStringLiteral("support@bank.example\u2400 <evil@x.example>");
        // The override and its end are removed, so "fdp.exe" shows in the order it is stored
        // rather than reversed.
        QTest::newRow("right-to-left override and its end")
            << QStringLiteral("Invoice \u202Efdp.exe\u202C ready") << QStringLiteral("Invoice fdp.exe ready");
        QTest::newRow("isolates and embeddings")
            << QStringLiteral("a\u2066b\u2067c\u2068d\u2069e\u202Af\u202Bg\u202Dh") << QStringLiteral("abcdefgh");
        // Escape and bell become their Control Pictures symbols, so an escape sequence cannot act
        // on the terminal or the line.
        QTest::newRow("escape and bell") << QStringLiteral("\x1b[31mred\a") << QStringLiteral("\u241B[31mred\u2407");
        QTest::newRow("line ends") << QStringLiteral("one\r\ntwo") << QStringLiteral("one\u240D\u240Atwo");
        // Tab and the line and paragraph separators become a plain space, while CR and LF in the
        // row above become symbols.
        QTest::newRow("tab and separators") << QStringLiteral("a\tb\u2028c\u2029d") << QStringLiteral("a b c d");
        // DEL becomes its control picture; U+0085 becomes the replacement character.
        QTest::newRow("delete and a C1 control") << QStringLiteral("x\x7fy\u0085z") << QStringLiteral("x\u2421y\uFFFDz");
        QTest::newRow("marks that only hint a direction stay") << QStringLiteral("a\u200Eb\u200Fc") << QStringLiteral("a\u200Eb\u200Fc");
        QTest::newRow("empty") << QString() << QString();
    }
    void fields()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(oneLineField(text), shown);
    }
};

QTEST_APPLESS_MAIN(OneLineTest)
#include "tst_oneline.moc"
