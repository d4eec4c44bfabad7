// The notifier against a real notification daemon: dunst on a private session bus and a virtual
// display (run-with-desktop-session.sh). What arrived is read back with dunstctl, and clicking is
// done the way dunst does it.

#include "notify/mailnotifier.h"
#include "support/dunstctl.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int LimitMs = 10000;

QList<NewMessage> found()
{
    return {{1, "a", true, u"Ann Example"_s, u"Lunch on Friday"_s},
            {2, "b", true, u"<b>Boss</b>"_s, u"Tom & Jerry <script>alert(1)</script>"_s},
            {3, "c", false, {}, {}}};
}

using dunst::dunstctl;
using dunst::displayed;
using dunst::field;
using dunst::history;
}

class tst_MailNotifier : public QObject
{
    Q_OBJECT

    // One notification, shown: false when it was not.
    bool announce(MailNotifier &notifier, const QString &key = u"Account2"_s)
    {
        QSignalSpy shown(&notifier, &MailNotifier::shown);
        notifier.announce(key, u"alice@example.org"_s, found());
        return shown.wait(LimitMs) && QTest::qWaitFor([] { return displayed() == 1; }, LimitMs);
    }

private slots:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("needs the private desktop session that run-with-desktop-session.sh starts");
    }

    void init() { dunstctl({u"close-all"_s}); }

    void oneNotificationPerCheck()
    {
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s));
        MailNotifier notifier;
        QSignalSpy notShown(&notifier, &MailNotifier::notShown);
        notifier.announce(u"Account2"_s, u"alice@example.org"_s, {});   // nothing found: nothing said
        QVERIFY(announce(notifier));
        QCOMPARE(displayed(), 1);
        dunstctl({u"close-all"_s});
        const QJsonValue shown = history().at(0);
        QCOMPARE(field(shown, u"appname"_s), u"Quillbox"_s);
        QCOMPARE(field(shown, u"summary"_s), u"3 new messages for alice@example.org"_s);
        // dunst reads markup: what came in mail is escaped, one line each.
        QCOMPARE(field(shown, u"body"_s),
                 u"Ann Example: Lunch on Friday\n&lt;b&gt;Boss&lt;/b&gt;: Tom &amp; Jerry &lt;script&gt;alert(1)"
                 "&lt;/script&gt;\nand 1 more"_s);
        QCOMPARE(field(shown, u"default_action_name"_s), u"default"_s);
        QCOMPARE(notShown.size(), 0);
    }

    // Clicking the notification (its default action), or choosing Open in its menu.
    void clickingOpensTheAccount_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "action";    // dunst's default action on the first notification shown
        QTest::newRow("Open") << "context";    // its menu, where the test's desktop picks "open"
    }

    void clickingOpensTheAccount()
    {
        QFETCH(QString, how);
        MailNotifier notifier;
        QSignalSpy open(&notifier, &MailNotifier::open);
        QVERIFY(announce(notifier, u"Account7"_s));
        dunstctl({how});
        QVERIFY(open.wait(LimitMs));
        QCOMPARE(open.first().first().toString(), u"Account7"_s);
    }

    // Run on a desktop without a notification service: a line says so, and nothing else happens.
    void withoutAServiceALineSaysSo()
    {
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(u"org.freedesktop.Notifications"_s))
            QSKIP("a notification service is on this bus (run with --without-notifications)");
        MailNotifier notifier;
        QSignalSpy notShown(&notifier, &MailNotifier::notShown);
        QSignalSpy shown(&notifier, &MailNotifier::shown);
        notifier.announce(u"Account1"_s, u"alice@example.org"_s, found());
        QVERIFY(notShown.wait(LimitMs));
        QVERIFY2(notShown.first().first().toString().contains(u"no notification service"_s),
                 qPrintable(notShown.first().first().toString()));
        QCOMPARE(shown.size(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_MailNotifier)
#include "tst_mailnotifier.moc"
