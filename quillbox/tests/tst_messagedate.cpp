// The time a Date field names, in the forms that mail carries.
#include "text/messagedate.h"

#include <QtTest>

class MessageDateTest : public QObject
{
    Q_OBJECT
private slots:
    void dates_data()
    {
        QTest::addColumn<QString>("field");
        // Comparing in UTC cancels the field's own offset, so one expected string covers every
        // zone form.
        QTest::addColumn<QString>("utc");   // ISO 8601, or empty when no time is named
        QTest::newRow("as the header reader gives it, blank first")
            << QStringLiteral(" Tue, 14 Mar 2023 10:12:33 +0100") << QStringLiteral("2023-03-14T09:12:33Z");
        QTest::newRow("comment after the zone")
            << QStringLiteral("Tue, 14 Mar 2023 10:12:33 +0100 (CET)") << QStringLiteral("2023-03-14T09:12:33Z");
        // The -0500 offset puts local time five hours behind UTC, so 10:12:33 is 15:12:33Z.
        QTest::newRow("no day of the week") << QStringLiteral("14 Mar 2023 10:12:33 -0500") << QStringLiteral("2023-03-14T15:12:33Z");
        QTest::newRow("zone name GMT") << QStringLiteral("Tue, 14 Mar 2023 10:12:33 GMT") << QStringLiteral("2023-03-14T10:12:33Z");
        // The zone name is expected to act as -0500, giving the same instant as the numeric row
        // above.
        QTest::newRow("zone name EST") << QStringLiteral("Tue, 14 Mar 2023 10:12:33 EST") << QStringLiteral("2023-03-14T15:12:33Z");
        QTest::newRow("one-digit day, no seconds") << QStringLiteral("Sat, 4 Mar 2023 10:12 +0000") << QStringLiteral("2023-03-04T10:12:00Z");
        // The two-digit year 99 is expected to read as 1999.
        QTest::newRow("two-digit year") << QStringLiteral("Sun, 14 Mar 99 10:12:33 +0000") << QStringLiteral("1999-03-14T10:12:33Z");
        QTest::newRow("lower case") << QStringLiteral("tue, 14 mar 2023 10:12:33 +0000") << QStringLiteral("2023-03-14T10:12:33Z");
        QTest::newRow("no date") << QString() << QString();
        QTest::newRow("not a date") << QStringLiteral("yesterday") << QString();
        // A date that does not exist must give an invalid result rather than roll over into March.
        QTest::newRow("no such day") << QStringLiteral("Tue, 31 Feb 2023 10:12:33 +0100") << QString();
        QTest::newRow("no such hour") << QStringLiteral("Tue, 14 Mar 2023 25:12:33 +0100") << QString();
    }
    void dates()
    {
        QFETCH(QString, field);
        QFETCH(QString, utc);
        const QDateTime read = messageDate(field);
        // Validity must match whether an instant is expected, so both a failed parse and an
        // unexpected success fail the row.
        QCOMPARE(read.isValid(), !utc.isEmpty());
        if (read.isValid())
            QCOMPARE(read.toUTC().toString(Qt::ISODate), utc);
    }
};

// No application object is created, since only parsing runs.
QTEST_APPLESS_MAIN(MessageDateTest)
#include "tst_messagedate.moc"
