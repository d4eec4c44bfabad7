// The window as first shown, its pages and focus rules, access keys and the default button.
#include "support/memorysecretstore.h"

#include "stores/settingsstore.h"
#include "platform/tabstrip.h"
#include "platform/textview.h"
#include "app/quillboxapp.h"
#include "window/frmquillbox.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each slot builds its own Fixture, so every test starts with a new temporary settings file, empty
// in-memory secrets and a newly opened window, and no state carries from one test to the next.
class MainWindowTest : public QObject
{
    Q_OBJECT

    struct Fixture {
        QTemporaryDir dir;
        SettingsStore store{dir.filePath(QStringLiteral("Quillbox.ini"))};
        MemorySecretStore secrets;
        std::unique_ptr<QuillboxApp> app;
        // Null until open() runs. After that it points into app and stays valid only while app
        // lives.
        frmQuillbox *window = nullptr;

        // Builds the application over this fixture's store and secrets, then shows its window and
        // waits for it to become active. The focus checks and key clicks in the tests need an
        // active window. A failed activation only warns, so such a failure shows up later as a
        // wrong focus widget.
        frmQuillbox &open()
        {
            app = std::make_unique<QuillboxApp>(store, secrets);
            window = &app->window();
            window->show();
            window->activateWindow();
            QApplication::setActiveWindow(window);
            if (!QTest::qWaitForWindowActive(window))
                qWarning("window did not become active");
            return *window;
        }
        // findChild searches all descendants and returns null when no child has this name and
        // type. Callers that dereference the result at once rely on the name existing.
        template<typename T> T *control(const char *name)
        {
            return window->findChild<T *>(QLatin1String(name));
        }
        // The page whose frame is in front: the one the user sees at the middle of the pages.
        int pageInFront()
        {
            // childAt returns the topmost visible child at (300, 300) in window coordinates, and
            // this is how a covered page is told apart from the one in front. Since every page
            // stays visible, isVisible cannot do that. For example, if the Status frame is on top,
            // top is a widget inside fraHolder(1), isAncestorOf matches at i = 1, and the result
            // is 1. The result is -1 when the point hits none of frames 0 to 2.
            QWidget *top = window->childAt(QPoint(300, 300));
            for (int i = 0; i < 3; ++i) {
                auto *page = control<QFrame>(qPrintable(QStringLiteral("fraHolder(%1)").arg(i)));
                if (page == top || page->isAncestorOf(top))
                    return i;
            }
            return -1;
        }
    };

private slots:
    void firstShown()
    {
        Fixture f;
        frmQuillbox &w = f.open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Quillbox"));
        // The designed layout, with the status line below it; that is also the smallest size, and
        // the window may grow and be maximised.
        auto *statusLine = f.control<QWidget>("statusLine");
        QVERIFY(statusLine && statusLine->isVisible());
        // The window is 622 wide and 448 plus the status line tall. For example, a 22-pixel status
        // line gives 622×470, with the line starting at y = 448 directly under the layout.
        QCOMPARE(w.size(), QSize(622, 448 + statusLine->height()));
        QCOMPARE(statusLine->geometry(), QRect(0, 448, 622, statusLine->height()));
        // A minimum equal to the first size keeps the window from shrinking below the layout. A
        // maximum strictly larger in both directions shows that it may grow.
        QCOMPARE(w.minimumSize(), w.size());
        QVERIFY(w.maximumSize().width() > 622 && w.maximumSize().height() > 448 + statusLine->height());

        // Only Connect starts enabled. Save turns on once a settings box is edited, as
        // altVPressesSaveOnlyWhileEnabled shows.
        QVERIFY(f.control<QPushButton>("cmdConnect")->isEnabled());
        QVERIFY(!f.control<QPushButton>("cmdDelete")->isEnabled());
        QVERIFY(!f.control<QPushButton>("cmdRset")->isEnabled());
        QVERIFY(!f.control<QPushButton>("cmdDC")->isEnabled());
        QVERIFY(!f.control<QPushButton>("cmdSave")->isEnabled());
        QVERIFY(f.control<QAbstractItemView>("lstHeaders")->isEnabled());
        QCOMPARE(f.control<QAbstractItemView>("lstHeaders")->model()->rowCount(), 0);
        QVERIFY(f.control<QLineEdit>("txtFrom")->text().isEmpty());
        QVERIFY(f.control<TextView>("txtOutput")->toPlainText().isEmpty());
        // Items are numbered from 1 and item n brings up page n-1, so item 1 here pairs with page
        // 0 below.
        QCOMPARE(f.control<TabStrip>("tabOutput")->SelectedItem(), 1);
        QCOMPARE(f.pageInFront(), 0);
        // Focus settles after activation is processed, so it is polled for up to 5000 ms instead
        // of read once.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  f.control<QWidget>("cmdConnect"), 5000);

        // Every page stays visible and enabled; the settings are only covered.
        for (int i = 0; i < 3; ++i) {
            auto *page = f.control<QFrame>(qPrintable(QStringLiteral("fraHolder(%1)").arg(i)));
            QVERIFY(page->isVisible() && page->isEnabled());
        }
        // The password box hides what is typed.
        QCOMPARE(f.control<QLineEdit>("txtPW")->echoMode(), QLineEdit::Password);
    }

    void controlsAreNamedForAssistiveTools()
    {
        Fixture f;
        f.open();
        for (const char *name : {"cmdConnect", "cmdDelete", "cmdRset", "cmdDC", "lstHeaders",
                                 "txtFrom", "txtDate", "txtBytes", "txtOutput", "txtStatus",
                                 "txtServer", "txtID", "txtPW", "chkPersistPW", "cmdSave"}) {
            QWidget *control = f.control<QWidget>(name);
            // Using the name as the failure message shows which control is missing, and the check
            // stops before a null is dereferenced.
            QVERIFY2(control, name);
            // The test accepts either an accessible name or the widget's text property. For a
            // widget without a text property, property() gives an invalid QVariant whose string is
            // empty, so such a control passes only with an accessible name.
            const QString accessible = control->accessibleName().isEmpty()
                ? control->property("text").toString()
                : control->accessibleName();
            QVERIFY2(!accessible.isEmpty(), name);
        }
    }

    void tabOrder()
    {
        Fixture f;
        f.open();
        // Disabled buttons are skipped; the rest come in the designed order, the Text page's switch
        // after its body box.
        const QStringList expected = {QStringLiteral("lstHeaders"), QStringLiteral("txtDate"),
                                      QStringLiteral("txtFrom"),    QStringLiteral("txtBytes"),
                                      QStringLiteral("tabOutput"),
                                      QStringLiteral("txtOutput"),  QStringLiteral("chkReadable"),
                                      QStringLiteral("txtStatus"),
                                      QStringLiteral("txtServer"),  QStringLiteral("txtID"),
                                      QStringLiteral("txtPW"),      QStringLiteral("chkPersistPW")};
        QWidget *current = f.control<QWidget>("cmdConnect");
        for (const QString &name : expected) {
            // This walks the focus chain from Connect and skips each widget that is disabled or
            // does not accept Tab focus. Delete, Reset, Disconnect and Save are disabled at first,
            // so none of them appears in the expected list.
            QWidget *next = current->nextInFocusChain();
            while (!(next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)))
                next = next->nextInFocusChain();
            // Comparing object names makes a failure show which widget broke the order.
            QCOMPARE(next->objectName(), name);
            current = next;
        }
    }

    void selectingTabsBringsUpPages()
    {
        Fixture f;
        f.open();
        auto *tabs = f.control<TabStrip>("tabOutput");
        auto *connect = f.control<QPushButton>("cmdConnect");
        // Focus is put on Connect first, so any move caused by selecting a tab is visible.
        connect->setFocus();
        tabs->SelectItem(2);
        QCOMPARE(f.pageInFront(), 1);
        QCOMPARE(QApplication::focusWidget(), connect);   // Status and Text leave the focus alone
        tabs->SelectItem(1);
        QCOMPARE(f.pageInFront(), 0);
        QCOMPARE(QApplication::focusWidget(), connect);
        // The Settings item is left until last because, unlike Status and Text, it moves the focus
        // (see the next test).
        tabs->SelectItem(3);
        QCOMPARE(f.pageInFront(), 2);
    }

    // From these rows the rule is: focus goes to the first empty box in the order server, ID,
    // password, and to the server box when none is empty. Only truly empty text counts, so
    // whitespace counts as filled. For example, "s", "", "" finds ID as the first empty box, and
    // "s", "ann", " " has no empty box and falls back to the server.
    void settingsTabFocusesFirstEmptyBox_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("focused");
        QTest::newRow("all filled") << "pop.example.org" << "ann" << "pw" << "txtServer";
        QTest::newRow("account empty") << "pop.example.org" << "" << "pw" << "txtID";
        QTest::newRow("password empty") << "pop.example.org" << "ann" << "" << "txtPW";
        QTest::newRow("all empty") << "" << "" << "" << "txtServer";
        QTest::newRow("account and password empty") << "s" << "" << "" << "txtID";
        QTest::newRow("blank server counts as filled") << "   " << "" << "pw" << "txtID";
        QTest::newRow("blank password counts as filled") << "s" << "ann" << " " << "txtServer";
    }

    void settingsTabFocusesFirstEmptyBox()
    {
        QFETCH(QString, server);
        QFETCH(QString, id);
        QFETCH(QString, password);
        QFETCH(QString, focused);
        Fixture f;
        f.open();
        f.control<QLineEdit>("txtServer")->setText(server);
        f.control<QLineEdit>("txtID")->setText(id);
        f.control<QLineEdit>("txtPW")->setText(password);
        // Focus is moved away from the boxes first, so the result reflects the page's choice and
        // not a leftover focus.
        f.control<QWidget>("cmdConnect")->setFocus();
        f.control<TabStrip>("tabOutput")->SelectItem(3);
        QCOMPARE(f.pageInFront(), 2);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    }

    void accessKeysReachCoveredSettings_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focused");
        QTest::newRow("Alt+S") << int(Qt::Key_S) << "txtServer";
        QTest::newRow("Alt+I") << int(Qt::Key_I) << "txtID";
        QTest::newRow("Alt+P") << int(Qt::Key_P) << "txtPW";
    }

    void accessKeysReachCoveredSettings()
    {
        QFETCH(int, key);
        QFETCH(QString, focused);
        Fixture f;
        f.open();
        QCOMPARE(f.pageInFront(), 0);
        // The key is sent to whatever has focus, which is Connect after open(). The access key is
        // resolved through the window and not by the receiving widget.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget()->objectName(), focused);
        QCOMPARE(f.pageInFront(), 0);   // reaching a box does not bring its page up
    }

    // The switch between the reply as received and the readable view sits in the row of tabs, clear
    // of them, and Alt+R turns it.
    void readableSwitchSitsBesideTheTabs()
    {
        Fixture f;
        f.open();
        auto *tabs = f.control<TabStrip>("tabOutput");
        auto *readable = f.control<QCheckBox>("chkReadable");
        const QRect switchRect = readable->geometry();
        QVERIFY(!readable->isChecked());
        // tabRect is in the strip's own coordinates, so tabs->x() is added to compare it with the
        // switch's geometry. This assumes the switch and the strip share a parent.
        QVERIFY(switchRect.left() > tabs->x() + tabs->tabRect(tabs->count() - 1).right());
        QVERIFY(switchRect.right() <= tabs->geometry().right());
        // The switch must lie within the strip's row and above the top of page 0's frame.
        QVERIFY(switchRect.top() >= tabs->y() && switchRect.bottom() < f.control<QFrame>("fraHolder(0)")->y());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_R, Qt::AltModifier);
        QTRY_VERIFY(readable->isChecked());   // an access key presses a button as a click would, briefly
        QCOMPARE(f.pageInFront(), 0);
    }

    void altVPressesSaveOnlyWhileEnabled()
    {
        Fixture f;
        f.open();
        auto *save = f.control<QPushButton>("cmdSave");
        QSignalSpy saved(save, &QPushButton::clicked);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        // With Save disabled, the 300 ms wait gives a delayed, animated press time to fire if it
        // were going to, so a count of 0 means it was really refused.
        QTest::qWait(300);
        QCOMPARE(saved.count(), 0);
        // Editing the ID box is what enables Save.
        f.control<QLineEdit>("txtID")->setText(QStringLiteral("ann"));
        QVERIFY(save->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(saved.count(), 1, 2000);   // an access key animates the press
        // The click wrote the ID box into the settings file under group User, key ID, and the test
        // reads it back straight from the fixture's store.
        QCOMPARE(f.store.GetSetting(QStringLiteral("User"), QStringLiteral("ID"), {}),
                 QStringLiteral("ann"));
    }

    // Each row puts focus on a different kind of widget: a line edit, a list and a text log. In
    // every case Return must reach Connect as the window's default button.
    void enterPressesConnectOnlyWhileEnabled_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::newRow("server box") << "txtServer";
        QTest::newRow("subject list") << "lstHeaders";
        QTest::newRow("status log") << "txtStatus";
    }

    void enterPressesConnectOnlyWhileEnabled()
    {
        QFETCH(QString, focus);
        Fixture f;
        f.open();
        auto *connect = f.control<QPushButton>("cmdConnect");
        QSignalSpy pressed(connect, &QPushButton::clicked);
        QWidget *box = f.control<QWidget>(qPrintable(focus));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(pressed.count(), 1);   // incomplete settings: it only brings up the page
        // Keypad Enter carries KeypadModifier. Once Connect is disabled, neither key presses it,
        // so the count stays at 1.
        connect->setEnabled(false);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(pressed.count(), 1);
    }

    // While an enabled push button has focus, Return presses that button and not the default
    // Connect. The ID box is filled first only so that Save is enabled.
    void enterOnAnotherButtonPressesThatButton()
    {
        Fixture f;
        f.open();
        auto *connect = f.control<QPushButton>("cmdConnect");
        auto *save = f.control<QPushButton>("cmdSave");
        f.control<QLineEdit>("txtID")->setText(QStringLiteral("ann"));
        QSignalSpy connectPressed(connect, &QPushButton::clicked);
        QSignalSpy savePressed(save, &QPushButton::clicked);
        save->setFocus();
        QTest::keyClick(save, Qt::Key_Return);
        QCOMPARE(savePressed.count(), 1);
        QCOMPARE(connectPressed.count(), 0);
    }
};

// QTEST_MAIN creates the QApplication that these widget tests need.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
