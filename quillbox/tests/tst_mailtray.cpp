// The tray icon as a desktop's panel sees it: a StatusNotifierItem on a private session bus, with a
// StatusNotifierWatcher of the test's own (support/statusnotifierwatcher.cpp) standing in for the
// panel, on a virtual display (run-with-desktop-session.sh). Its tool tip is read and its menu
// clicked over D-Bus, with busctl.
#include "platform/mailtray.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QProcess>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
constexpr int LimitMs = 10000;

// A call on the session bus through busctl, answered as JSON. The event loop runs while it waits,
// since this program answers the calls about its own tray icon.
std::optional<QJsonValue> busctl(const QStringList &arguments)
{
    QProcess process;
    process.start(u"busctl"_s, QStringList{u"--address="_s + qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                                           u"--json=short"_s, u"--"_s} + arguments);
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, LimitMs)) {
        process.kill();
        process.waitForFinished(LimitMs);
        return std::nullopt;
    }
    if (process.exitCode() != 0)
        return std::nullopt;
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object().value(u"data"_s);
}

// Every label of a com.canonical.dbusmenu layout, with its item's id.
void collectLabels(const QJsonArray &item, QHash<QString, int> &ids)
{
    const QString label = item.at(1).toObject().value(u"label"_s).toObject().value(u"data"_s).toString();
    if (!label.isEmpty())
        ids.insert(label, item.at(0).toInt());
    for (const QJsonValue &child : item.at(2).toArray())
        collectLabels(child.toObject().value(u"data"_s).toArray(), ids);
}
}

class tst_MailTray : public QObject
{
    Q_OBJECT

    QProcess panel;   // the StatusNotifierWatcher
    QString item;     // the tray icon's service on the bus

    QString toolTip()
    {
        const auto value = busctl({u"get-property"_s, item, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s,
                                   u"ToolTip"_s});
        return value ? value->toArray().at(2).toString() : QString();
    }
    QHash<QString, int> menuEntries()
    {
        QHash<QString, int> ids;
        const auto path = busctl({u"get-property"_s, item, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s,
                                  u"Menu"_s});
        if (!path)
            return ids;
        const auto layout = busctl({u"call"_s, item, path->toString(), u"com.canonical.dbusmenu"_s, u"GetLayout"_s,
                                    u"iias"_s, u"0"_s, u"-1"_s, u"0"_s});
        if (layout)
            collectLabels(layout->toArray().at(1).toArray(), ids);
        return ids;
    }
    bool click(int id)
    {
        return busctl({u"call"_s, item, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"Event"_s, u"isvu"_s,
                       QString::number(id), u"clicked"_s, u"s"_s, QString(), u"0"_s})
            .has_value();
    }

private slots:
    // The panel is there before Qt first asks whether there is a tray.
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || qEnvironmentVariableIsEmpty("DISPLAY"))
            QFAIL("needs the private desktop session that run-with-desktop-session.sh starts");
        panel.start(QStringLiteral(STATUS_NOTIFIER_WATCHER));
        QVERIFY(QTest::qWaitFor([this] { return panel.canReadLine() || panel.state() == QProcess::NotRunning; }, LimitMs));
        QCOMPARE(panel.readLine().trimmed(), QByteArray("ready"));
    }

    void cleanupTestCase()
    {
        panel.kill();
        panel.waitForFinished(LimitMs);
    }

    void theTrayShowsTheNewMailAndItsMenuAnswers()
    {
        QVERIFY(MailTray::isAvailable());
        QPixmap picture(32, 32);
        picture.fill(Qt::darkBlue);
        MailTray tray{QIcon(picture)};
        QSignalSpy checkNow(&tray, &MailTray::checkNowRequested);
        QSignalSpy openAccount(&tray, &MailTray::openAccountRequested);
        QSignalSpy open(&tray, &MailTray::openRequested);
        QSignalSpy quit(&tray, &MailTray::quitRequested);

        // Shown only while something is watched: then it registers with the panel.
        QVERIFY(!panel.canReadLine());
        tray.setWatching(true);
        QVERIFY(QTest::qWaitFor([this] { return panel.canReadLine(); }, LimitMs));
        const QByteArray line = panel.readLine().trimmed();
        QVERIFY2(line.startsWith("item "), line.constData());
        item = QString::fromUtf8(line.mid(5));
        QCOMPARE(toolTip(), u"Quillbox\nNo new mail"_s);

        tray.setNewMail(u"Account1"_s, u"alice@example.org"_s, 1);
        tray.setNewMail(u"Account2"_s, u"bob@example.org"_s, 3);
        QTRY_COMPARE_WITH_TIMEOUT(toolTip(), u"Quillbox\nalice@example.org: 1 new message\nbob@example.org: 3 new messages"_s,
                                  LimitMs);
        tray.setNewMail(u"Account1"_s, u"alice@example.org"_s, 0);
        QTRY_COMPARE_WITH_TIMEOUT(toolTip(), u"Quillbox\nbob@example.org: 3 new messages"_s, LimitMs);

        const QHash<QString, int> entries = menuEntries();
        QCOMPARE(QSet<QString>(entries.keyBegin(), entries.keyEnd()),
                 (QSet<QString>{u"Check now"_s, u"bob@example.org: 3 new messages"_s, u"Open Quillbox"_s, u"Quit"_s}));
        QVERIFY(click(entries.value(u"bob@example.org: 3 new messages"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(openAccount.size(), 1, LimitMs);
        QCOMPARE(openAccount.first().first().toString(), u"Account2"_s);
        QVERIFY(click(entries.value(u"Check now"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(checkNow.size(), 1, LimitMs);
        QVERIFY(click(entries.value(u"Open Quillbox"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(open.size(), 1, LimitMs);
        QVERIFY(click(entries.value(u"Quit"_s)));
        QTRY_COMPARE_WITH_TIMEOUT(quit.size(), 1, LimitMs);

        // Nothing watched: the icon goes from the panel.
        tray.setWatching(false);
        QTRY_VERIFY_WITH_TIMEOUT(!busctl({u"get-property"_s, item, u"/StatusNotifierItem"_s,
                                          u"org.kde.StatusNotifierItem"_s, u"ToolTip"_s}),
                                 LimitMs);
    }
};

// A tray needs a real windowing system: the offscreen platform has none.
int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    tst_MailTray test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mailtray.moc"
