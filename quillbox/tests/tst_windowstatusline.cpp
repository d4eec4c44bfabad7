// The window's status line at its bottom (not a reply's status line): what happens now, what was
// done, the last failure until the next action, words with the locale's digit grouping, and a long
// text that never widens the window.
#include "platform/statusline.h"

#include <QLabel>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Window {
    Window()
    {
        // A small font, lower than the warning sign.
        QFont small = window.font();
        small.setPointSizeF(6);
        window.setFont(small);
        status->setGeometry(0, 0, 400, status->sizeHint().height());
        window.resize(400, 100);
        window.show();
    }
    QLabel *label(const char *name) const { return status->findChild<QLabel *>(QLatin1String(name)); }
    QWidget window;
    StatusLine *status = new StatusLine(&window);
};

} // namespace

class WindowStatusLineTest : public QObject
{
    Q_OBJECT
private slots:
    // Each call replaces what was shown: a failure stays until the next action or result. The line
    // keeps its height, with the warning sign or without.
    void eachCallReplacesWhatWasShown_data()
    {
        QTest::addColumn<QStringList>("calls");   // "kind:text"
        QTest::addColumn<StatusLine::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("activity") << QStringList{u"activity:Connecting"_s} << StatusLine::Kind::Activity << u"Connecting"_s;
        QTest::newRow("a failure after an activity")
            << QStringList{u"activity:Connecting"_s, u"failure:The server refused the password"_s}
            << StatusLine::Kind::Failure << u"The server refused the password"_s;
        QTest::newRow("the next action replaces a failure")
            << QStringList{u"failure:Refused"_s, u"activity:Connecting"_s} << StatusLine::Kind::Activity << u"Connecting"_s;
        QTest::newRow("a result replaces a failure")
            << QStringList{u"failure:Refused"_s, u"done:Saved"_s} << StatusLine::Kind::Done << u"Saved"_s;
        QTest::newRow("cleared") << QStringList{u"failure:Refused"_s, u"clear:"_s} << StatusLine::Kind::Nothing << QString();
    }
    void eachCallReplacesWhatWasShown()
    {
        QFETCH(QStringList, calls);
        QFETCH(StatusLine::Kind, kind);
        QFETCH(QString, text);
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const int heightBefore = w.status->sizeHint().height();
        for (const QString &call : std::as_const(calls)) {
            const QString callKind = call.section(u':', 0, 0);
            const QString callText = call.section(u':', 1);
            if (callKind == u"activity"_s)
                w.status->showActivity(callText);
            else if (callKind == u"done"_s)
                w.status->showDone(callText);
            else if (callKind == u"failure"_s)
                w.status->showFailure(callText);
            else
                w.status->clear();
        }
        QCOMPARE(w.status->kind(), kind);
        QCOMPARE(w.status->sizeHint().height(), heightBefore);
        QCOMPARE(w.status->text(), text);
        QCOMPARE(w.label("statusText")->text(), text);
        QCOMPARE(w.label("statusWarning")->isVisible(), kind == StatusLine::Kind::Failure);
    }

    void wordsForWhatHappensMost_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("listing");
        QTest::newRow("English") << u"en_US"_s << u"Listing: 1,200 of 5,000"_s;
        QTest::newRow("German") << u"de_DE"_s << u"Listing: 1.200 of 5.000"_s;
    }
    void wordsForWhatHappensMost()
    {
        QFETCH(QString, locale);
        QFETCH(QString, listing);
        QLocale::setDefault(QLocale(locale));
        QCOMPARE(StatusLine::listing(1200, 5000), listing);
        QCOMPARE(StatusLine::connectingTo(u"mail.example.org:110"_s), u"Connecting to mail.example.org:110…"_s);
        QCOMPARE(StatusLine::savedTo(u"/home/ann/a.eml"_s), u"Saved to /home/ann/a.eml"_s);
        QLocale::setDefault(QLocale::c());
    }

    // A text longer than the line is shortened in its middle, and whole in the tool tip and for
    // screen readers; the line asks for no more width than without it.
    void longTextIsShortenedNotWidened()
    {
        Window w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        const int minimumWidth = w.status->minimumSizeHint().width();
        const QString path = u"Saved to /home/ann/"_s + QString(300, u'x') + u"/message.eml"_s;
        w.status->showDone(path);
        const QLabel *label = w.label("statusText");
        QVERIFY(label->text().contains(QChar(0x2026)));
        QVERIFY(label->text().endsWith(u"message.eml"_s));
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), path);
        QCOMPARE(label->accessibleName(), path);
        QCOMPARE(w.status->minimumSizeHint().width(), minimumWidth);

        w.status->resize(4000, w.status->height());
        QTRY_COMPARE(label->text(), path);
    }
};

QTEST_MAIN(WindowStatusLineTest)
#include "tst_windowstatusline.moc"
