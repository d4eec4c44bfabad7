#include "control/urlwick.h"
#include "support/httpfixture.h"
#include "window/frmurlwick.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int EventWait = 10000;  // ms
// A button pressed by its access key shows itself pressed for a moment before it clicks.
constexpr int AccessKeyClickDelay = 250;  // ms
}

class TestFrmUrlwick : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void startsIdle();
    void keysPressTheButtons_data();
    void keysPressTheButtons();
    void documentDeliveredWhileGoIsPumping();
    void urlWithoutSchemeIsFetched();
    void failedFetchShowsFailure_data();
    void failedFetchShowsFailure();
    void failedStartIsReportedAndIdle();
    void cancelUsesTheHandleNowInTheBox();
    void titleTellsWhatTheControlsDoNot_data();
    void titleTellsWhatTheControlsDoNot();
    void lowWindowSnapsAndIsLaidOut();
    void widthChangesOnlyTheDocumentBox();
    void closingWithAFetchPendingEndsIt();

private:
    template <typename Control>
    Control *control(const char *name) const
    {
        return window->findChild<Control *>(QString::fromLatin1(name));
    }
    bool isIdle() const;
    void startSlowFetch();

    HttpFixture server;
    QTemporaryDir files;
    std::unique_ptr<frmUrlwick> window;
};

void TestFrmUrlwick::initTestCase()
{
    QVERIFY(server.listen());
    server.serve("/slow", {200, "slowly, then all at once", {}, 6});
    server.serve("/page", {200, "a served page", {}, {}});
    // 4 MiB of unknown size, for a size limit of 1 MiB.
    server.serve("/endless", {200, QByteArray(64 * 1024, 'x'), {}, {}, 64});
    QVERIFY(files.isValid());
    QFile file(files.filePath(u"page.txt"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a local page");
}

void TestFrmUrlwick::init()
{
    window = std::make_unique<frmUrlwick>();
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void TestFrmUrlwick::cleanup()
{
    window.reset();
}

bool TestFrmUrlwick::isIdle() const
{
    return control<QPushButton>("cmdGo")->isEnabled()
            && !control<QPushButton>("cmdCancel")->isEnabled();
}

void TestFrmUrlwick::startSlowFetch()
{
    const qsizetype requestsBefore = server.requestedPaths().count("/slow");
    control<QLineEdit>("txtURL")->setText(server.url(u"/slow"_s).toString());
    control<QPushButton>("cmdGo")->click();
    QVERIFY(!isIdle());
    QTRY_COMPARE_WITH_TIMEOUT(server.requestedPaths().count("/slow"), requestsBefore + 1, EventWait);
}

// Lefts, widths and heights as designed, in twips; the layout moves only tops and the box.
// Labels keep their right edges.
void TestFrmUrlwick::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");  // left, width and height; top is the layout's

    QTest::newRow("cmdCancel") << u"cmdCancel"_s << u"&Cancel"_s << QRect(2280, 0, 1215, 495);
    QTest::newRow("txtHurl") << u"txtHurl"_s << u"yada yada"_s << QRect(7200, 0, 1695, 375);
    QTest::newRow("txtURL") << u"txtURL"_s << u"https://example.com/"_s << QRect(1440, 0, 4575, 375);
    QTest::newRow("cmdGo") << u"cmdGo"_s << u"&Go"_s << QRect(840, 0, 1215, 495);
    QTest::newRow("lblHurlIn") << u"lblHurlIn"_s << u"hURL (in):"_s << QRect(6360, 0, 855, 255);
    QTest::newRow("lblHurlOut") << u"lblHurlOut"_s << u"hURL (out):"_s << QRect(6360, 0, 855, 255);
    QTest::newRow("lblURL") << u"lblURL"_s << u"Location URL:"_s << QRect(120, 0, 1215, 255);
    QTest::newRow("lblHurl") << u"lblHurl"_s << QString() << QRect(7200, 0, 1695, 375);
}

void TestFrmUrlwick::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);

    QWidget *widget = window->findChild<QWidget *>(name);
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QVERIFY(!widget->accessibleName().isEmpty());
    QCOMPARE((widget->x() + widget->width()) * 15, twips.x() + twips.width());
    QCOMPARE(widget->height() * 15, twips.height());
    // A label whose caption is wider than designed widens to the left, so all of it shows.
    if (auto *label = qobject_cast<QLabel *>(widget); label && !caption.isEmpty()) {
        QVERIFY(label->width() * 15 >= twips.width());
        QVERIFY(label->width() >= label->sizeHint().width());
    } else {
        QCOMPARE(widget->x() * 15, twips.x());
        QCOMPARE(widget->width() * 15, twips.width());
    }
    QCOMPARE(widget->property("text").toString(), caption);
}

void TestFrmUrlwick::startsIdle()
{
    QCOMPARE(window->windowTitle(), u"Urlwick"_s);
    QVERIFY(isIdle());
    QCOMPARE(QApplication::focusWidget(), control<QPushButton>("cmdGo"));
    QVERIFY(control<QLabel>("lblHurl")->text().isEmpty());

    const frmUrlwick unshown;
    QCOMPARE(unshown.findChild<QWidget *>(u"txtDoc"_s)->geometry(),
             QRect(120 / 15, 120 / 15, 5055 / 15, 4215 / 15));

    // The first Resize moved the box from 120, 120 to 0, 0 and sized it to the client area,
    // down to the upper row (the offscreen platform draws no title bar).
    auto *txtDoc = control<QPlainTextEdit>("txtDoc");
    QCOMPARE(txtDoc->pos(), QPoint(0, 0));
    QCOMPARE(txtDoc->width(), window->width());
    QCOMPARE(txtDoc->height(), control<QLineEdit>("txtURL")->y());
    QVERIFY(txtDoc->isVisible());

    QVERIFY(!txtDoc->accessibleName().isEmpty());

    // Tab goes through the boxes and buttons in their tab order; the labels take no focus.
    control<QPushButton>("cmdCancel")->setEnabled(true);
    QStringList chain;
    QWidget *widget = control<QPushButton>("cmdGo");
    for (int step = 0; step < 100 && chain.size() < 5; ++step) {
        widget = widget->nextInFocusChain();
        if (widget->focusPolicy() & Qt::TabFocus)
            chain << widget->objectName();
    }
    QCOMPARE(chain, QStringList({u"txtDoc"_s, u"txtURL"_s, u"txtHurl"_s, u"cmdCancel"_s, u"cmdGo"_s}));

    // The control is created from saved properties that hold neither key.
    QObject *urlwick = window->findChild<QObject *>(u"Urlwick1"_s);
    QVERIFY(urlwick);
    QCOMPARE(urlwick->property("Enabled").toBool(), false);
    QCOMPARE(urlwick->property("BorderStyle").toInt(), 0);
}

void TestFrmUrlwick::keysPressTheButtons_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QKeySequence>("firstKey");
    QTest::addColumn<bool>("idleAfterFirst");
    QTest::addColumn<QKeySequence>("secondKey");
    QTest::addColumn<bool>("idleAfterSecond");

    const QKeySequence enter(Qt::Key_Return);
    const QKeySequence keypadEnter(Qt::Key_Enter);
    const QKeySequence escape(Qt::Key_Escape);
    const QKeySequence altG(Qt::ALT | Qt::Key_G);
    const QKeySequence altC(Qt::ALT | Qt::Key_C);

    QTest::newRow("Esc while Idle does nothing, Enter fetches")
            << u"txtURL"_s << escape << true << enter << false;
    QTest::newRow("Enter on Go, Esc cancels") << u"cmdGo"_s << enter << false << escape << true;
    QTest::newRow("keypad Enter in the handle box")
            << u"txtHurl"_s << keypadEnter << false << escape << true;
    QTest::newRow("Enter in the document box") << u"txtDoc"_s << enter << false << altC << true;
    // On a button: in a text box Alt and a letter that no enabled control takes types the letter.
    QTest::newRow("Alt+C while Idle does nothing, Alt+G fetches")
            << u"cmdGo"_s << altC << true << altG << false;
}

void TestFrmUrlwick::keysPressTheButtons()
{
    QFETCH(QString, focus);
    QFETCH(QKeySequence, firstKey);
    QFETCH(bool, idleAfterFirst);
    QFETCH(QKeySequence, secondKey);
    QFETCH(bool, idleAfterSecond);

    control<QLineEdit>("txtURL")->setText(server.url(u"/slow"_s).toString());
    QWidget *focused = window->findChild<QWidget *>(focus);
    focused->setFocus();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), focused, EventWait);

    QTest::keySequence(QApplication::focusWidget(), firstKey);
    QTest::qWait(AccessKeyClickDelay);
    QCOMPARE(isIdle(), idleAfterFirst);
    QTest::keySequence(QApplication::focusWidget(), secondKey);
    QTest::qWait(AccessKeyClickDelay);
    QCOMPARE(isIdle(), idleAfterSecond);
    QVERIFY(control<QPlainTextEdit>("txtDoc")->toPlainText().isEmpty());
}

// A document that the host has at once arrives in the pump at the end of cmdGo_Click: when the
// click returns, the window already shows it and is Idle, with no further event processing.
void TestFrmUrlwick::documentDeliveredWhileGoIsPumping()
{
    control<QLineEdit>("txtURL")->setText(
            QUrl::fromLocalFile(files.filePath(u"page.txt"_s)).toString());
    control<QLineEdit>("txtHurl")->setText(u"local"_s);
    control<QPushButton>("cmdGo")->click();
    QCOMPARE(control<QPlainTextEdit>("txtDoc")->toPlainText(), u"a local page"_s);
    QCOMPARE(control<QLabel>("lblHurl")->text(), u"local"_s);
    QVERIFY(isIdle());
}

// "127.0.0.1:8080/index.html" is read as http; the box keeps what was typed.
void TestFrmUrlwick::urlWithoutSchemeIsFetched()
{
    const QString typed = server.url(u"/page"_s).toString(QUrl::RemoveScheme).mid(2);
    QVERIFY(typed.startsWith(u"127.0.0.1:"_s));
    control<QLineEdit>("txtURL")->setText(typed);
    control<QPushButton>("cmdGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(control<QPlainTextEdit>("txtDoc")->toPlainText(), u"a served page"_s,
                              EventWait);
    QCOMPARE(control<QLabel>("lblHurl")->text(), u"yada yada"_s);
    QCOMPARE(control<QLineEdit>("txtURL")->text(), typed);
    QVERIFY(isIdle());
}

void TestFrmUrlwick::failedFetchShowsFailure_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("descriptionPart");

    QTest::newRow("missing document") << u"/missing"_s << u"Not Found"_s;
    QTest::newRow("document past the size limit") << u"/endless"_s << u"larger than 1 MiB"_s;
}

void TestFrmUrlwick::failedFetchShowsFailure()
{
    QFETCH(QString, path);
    QFETCH(QString, descriptionPart);

    window->findChild<Urlwick *>(u"Urlwick1"_s)->setDocumentSizeLimit(1024 * 1024);
    control<QLineEdit>("txtURL")->setText(server.url(path).toString());
    control<QPushButton>("cmdGo")->click();
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>("lblHurl")->text(), u"Failure"_s, EventWait);
    QVERIFY(control<QPlainTextEdit>("txtDoc")->toPlainText().contains(descriptionPart));
    QVERIFY(isIdle());
    QCOMPARE(window->windowTitle(), u"Urlwick"_s);
}

void TestFrmUrlwick::failedStartIsReportedAndIdle()
{
    auto *txtDoc = control<QPlainTextEdit>("txtDoc");
    txtDoc->setPlainText(u"left from before"_s);
    control<QLineEdit>("txtURL")->setText(u"gopher://example.com/"_s);
    control<QPushButton>("cmdGo")->click();

    QVERIFY(isIdle());
    QVERIFY(txtDoc->toPlainText().isEmpty());
    auto *box = window->findChild<QMessageBox *>(u"startFailure"_s);
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), u"Urlwick"_s);
    QVERIFY(box->text().contains(u"gopher"_s));
    box->close();
}

// Cancel takes the handle now in the box; the fetch that Go started is not stopped and still
// ends in DocReceived with the handle it was sent with.
void TestFrmUrlwick::cancelUsesTheHandleNowInTheBox()
{
    startSlowFetch();
    control<QLineEdit>("txtHurl")->setText(u"edited"_s);
    control<QPushButton>("cmdCancel")->click();
    QVERIFY(isIdle());

    server.finish("/slow");
    QTRY_COMPARE_WITH_TIMEOUT(control<QLabel>("lblHurl")->text(), u"yada yada"_s, EventWait);
    QCOMPARE(control<QPlainTextEdit>("txtDoc")->toPlainText(), u"slowly, then all at once"_s);
}

// A fetch that takes a while shows in the title how much has arrived, and a Cancel says so there;
// the controls show only what they always show.
void TestFrmUrlwick::titleTellsWhatTheControlsDoNot_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("idle");

    QTest::newRow("slow fetch shows its progress") << false << u"Urlwick - 6 bytes received"_s << false;
    QTest::newRow("cancel is confirmed")
            << true << u"Urlwick - fetch of \"yada yada\" cancelled"_s << true;
}

void TestFrmUrlwick::titleTellsWhatTheControlsDoNot()
{
    QFETCH(bool, cancel);
    QFETCH(QString, title);
    QFETCH(bool, idle);

    startSlowFetch();
    if (cancel)
        control<QPushButton>("cmdCancel")->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), title, EventWait);
    QCOMPARE(isIdle(), idle);
    QVERIFY(control<QPlainTextEdit>("txtDoc")->toPlainText().isEmpty());
    QVERIFY(control<QLabel>("lblHurl")->text().isEmpty());

    // The next document, or the next Go, brings the plain title back.
    if (cancel) {
        control<QLineEdit>("txtURL")->setText(server.url(u"/page"_s).toString());
        control<QPushButton>("cmdGo")->click();
    } else {
        server.finish("/slow");
    }
    QTRY_VERIFY_WITH_TIMEOUT(!control<QPlainTextEdit>("txtDoc")->toPlainText().isEmpty(), EventWait);
    QCOMPARE(window->windowTitle(), u"Urlwick"_s);
}

void TestFrmUrlwick::lowWindowSnapsAndIsLaidOut()
{
    // 1500 twips is under the limit; the window grows to the least whole pixel height above
    // 2000 twips (134 pixels, 2010 twips) and is laid out from there.
    window->resize(window->width(), 100);
    QTRY_COMPARE_WITH_TIMEOUT(window->frameGeometry().height(), 134, EventWait);
    const int outerTwips = window->frameGeometry().height() * 15;
    QTRY_COMPARE_WITH_TIMEOUT(control<QPlainTextEdit>("txtDoc")->height(),
                              qRound((outerTwips - 1350) / 15.0), EventWait);
    for (const char *name : {"lblURL", "txtURL", "lblHurlOut", "txtHurl"})
        QCOMPARE(control<QWidget>(name)->y(), qRound((outerTwips - 1350) / 15.0));
    for (const char *name : {"cmdGo", "cmdCancel", "lblHurlIn", "lblHurl"})
        QCOMPARE(control<QWidget>(name)->y(), qRound((outerTwips - 950) / 15.0));
}

void TestFrmUrlwick::widthChangesOnlyTheDocumentBox()
{
    QHash<QWidget *, QRect> before;
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        before.insert(child, child->geometry());

    window->resize(900, window->height());
    QTRY_COMPARE_WITH_TIMEOUT(control<QPlainTextEdit>("txtDoc")->width(), 900, EventWait);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.key()->objectName() != u"txtDoc"_s)
            QCOMPARE(it.key()->geometry(), it.value());
    }
}

void TestFrmUrlwick::closingWithAFetchPendingEndsIt()
{
    const int closedBefore = server.closedConnections();
    startSlowFetch();
    window->close();
    window.reset();
    QTRY_COMPARE_WITH_TIMEOUT(server.closedConnections(), closedBefore + 1, EventWait);
}

QTEST_MAIN(TestFrmUrlwick)
#include "tst_frmurlwick.moc"
