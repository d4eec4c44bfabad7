// Loading, editing and saving the account settings; the password only ever in the secret store.
#include "support/memorysecretstore.h"
#include "support/messageboxanswerer.h"

#include "account/accountsettings.h"
#include "stores/settingsstore.h"
#include "platform/tabstrip.h"
#include "platform/textview.h"
#include "app/quillboxapp.h"
#include "window/frmquillbox.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Section names used in the settings file. User holds ID, PersistPW and the older PW key; Server
// holds Address.
const QString User = QStringLiteral("User");
const QString Server = QStringLiteral("Server");
// The secret-store key the tests expect for account "ann" on server "pop.example.org".
// saveTrimsServerAndAccountButNotPassword checks that a save with those values creates exactly
// this key, so other tests compare against it directly.
const QString AnnsSlot = QStringLiteral("ann@pop.example.org:110");
}

// Every test slot builds its own Fixture. Each starts from an empty temporary folder, a new
// settings file and an empty in-memory secret store, so nothing carries over between slots or data
// rows.
class AccountSettingsTest : public QObject
{
    Q_OBJECT

    struct Fixture {
        // Members are built in the order declared. dir must come before iniPath, which calls
        // dir.filePath, and iniPath must come before store, which opens that path.
        QTemporaryDir dir;
        QString iniPath = dir.filePath(QStringLiteral("Quillbox.ini"));
        // Held by pointer so restart and unwritableStoreIsReported can put a new SettingsStore in
        // its place.
        std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(iniPath);
        // The tests read and set its fields directly: secrets (the slots), requests (calls
        // counted), available, answerDelay and answerLimit.
        MemorySecretStore secrets;
        // Empty until open. settings(), box(), button(), settle() and remember() all go through
        // app or window, so they may only be used after open.
        std::unique_ptr<QuillboxApp> app;
        // Points at the window that app hands out, and is cleared in restart together with app.
        frmQuillbox *window = nullptr;
        const modQuillbox &settings() const { return app->accountSettings(); }

        void stored(const QString &section, const QString &key, const QString &value)
        {
            // Each value is flushed at once, so the file on disk already holds it when the app or
            // a later store reads it. A false result from Flush counts as success.
            store->SaveSetting(section, key, value);
            QVERIFY(!store->Flush());
        }
        // Ann's account on pop.example.org, her password remembered or not.
        void storedAccount(const QString &persist)
        {
            // Both the address and the ID are stored, so slot() yields the key for this account
            // and server.
            stored(Server, QStringLiteral("Address"), QStringLiteral("pop.example.org"));
            stored(User, QStringLiteral("ID"), QStringLiteral("ann"));
            stored(User, QStringLiteral("PersistPW"), persist);
        }
        // The secret-store slot of the stored account.
        QString slot() const
        {
            // Reads back what the store holds at the time of the call. In
            // oneConnectReadsTheSecretStoreOnce the address is overwritten first, so the slot is
            // the one for the new address.
            return AccountSettings::passwordSlot(store->GetSetting(User, QStringLiteral("ID"), {}),
                                                 store->GetSetting(Server, QStringLiteral("Address"), {}));
        }
        frmQuillbox &open()
        {
            app = std::make_unique<QuillboxApp>(*store, secrets);
            window = &app->window();
            window->show();
            // The window is made active so key clicks reach its boxes and the focusWidget checks
            // mean something. A window that never becomes active only causes a warning; later
            // assertions show the effect.
            QApplication::setActiveWindow(window);
            if (!QTest::qWaitForWindowActive(window))
                qWarning("window did not become active");
            return *window;
        }
        // A new run of the program: a fresh store on the same file, a fresh window.
        frmQuillbox &restart()
        {
            // The old run is torn down, app and window, before a new store and app are built.
            app.reset();
            window = nullptr;
            // A new SettingsStore on the same path, so the reopened app sees only what the
            // previous run wrote to the file.
            store = std::make_unique<SettingsStore>(iniPath);
            return open();
        }
        // Finds the line edit by object name. findChild returns null for an unknown name, and the
        // callers use it unchecked.
        QLineEdit *box(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name)); }
        // The mailbox waits for nobody: a test waits here, within a time limit, for its steps to end.
        void settle()
        {
            // qWaitFor processes events while polling, so queued mailbox work can run. After 10000
            // ms it gives up with a warning and leaves the following assertions to report the
            // failure.
            if (!QTest::qWaitFor([this] { return !app->mailbox().isBusy(); }, 10000))
                qWarning("the mailbox did not become idle in time");
        }
        QPushButton *button(const char *name) { return window->findChild<QPushButton *>(QLatin1String(name)); }
        QCheckBox *remember() { return window->findChild<QCheckBox *>(QStringLiteral("chkPersistPW")); }
        QByteArray fileText()
        {
            QFile file(iniPath);
            // An empty array when the file cannot be opened, for example before anything was
            // flushed. contains() checks then report false.
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        void type(const char *name, const QString &text)
        {
            // Cleared first because keyClicks types at the cursor and would add to text loaded
            // from the store. The key clicks raise the same edit signals a person's typing does,
            // which is what enables Save.
            box(name)->clear();
            QTest::keyClicks(box(name), text);
        }
    };

private slots:
    void oneConnectReadsTheSecretStoreOnce()
    {
        Fixture f;
        f.storedAccount(QStringLiteral("1"));
        // Replaces the address from storedAccount with one where the connection fails, so Connect
        // ends with an error instead of a session.
        f.stored(Server, QStringLiteral("Address"), QStringLiteral("127.0.0.1:1"));   // nothing listens
        // Inserted after both settings are final, so the slot matches the failing address the app
        // will load.
        f.secrets.secrets.insert(f.slot(), QStringLiteral("pw"));
        f.open();
        // The load inside open already counted its reads. Resetting here leaves only the reads
        // Connect causes, and the test requires exactly one.
        f.secrets.requests = 0;
        QTest::mouseClick(f.button("cmdConnect"), Qt::LeftButton);
        f.settle();
        // An error in the status text shows the connection was really attempted, so the single
        // read served it.
        QVERIFY(f.window->findChild<TextView *>(QStringLiteral("txtStatus"))->toPlainText().contains(QStringLiteral("Error")));
        QCOMPARE(f.secrets.requests, 1);
    }

    void firstStartWithEmptyStore()
    {
        Fixture f;
        f.open();
        QVERIFY(f.box("txtServer")->text().isEmpty());
        QVERIFY(f.box("txtID")->text().isEmpty());
        QVERIFY(f.box("txtPW")->text().isEmpty());
        QCOMPARE(f.remember()->checkState(), Qt::Unchecked);
        // Loading is not an edit: with nothing typed, Save stays disabled.
        QVERIFY(!f.button("cmdSave")->isEnabled());
        QVERIFY(!f.settings().Configured);
    }

    void loadFillsPageAndLeavesSaveDisabled()
    {
        Fixture f;
        f.stored(Server, QStringLiteral("Address"), QStringLiteral("pop.example.org"));
        f.stored(User, QStringLiteral("ID"), QStringLiteral("ann"));
        f.open();
        QCOMPARE(f.box("txtServer")->text(), QStringLiteral("pop.example.org"));
        QCOMPARE(f.box("txtID")->text(), QStringLiteral("ann"));
        QVERIFY(!f.button("cmdSave")->isEnabled());
        QVERIFY(!f.settings().Configured);   // no password yet
    }

    void editsEnableSaveAndSaveDisablesIt_data()
    {
        QTest::addColumn<QString>("edit");
        // Each row names the control to change by its object name. The check-box row takes the
        // click branch below.
        QTest::newRow("server typed") << "txtServer";
        QTest::newRow("account typed") << "txtID";
        QTest::newRow("password typed") << "txtPW";
        QTest::newRow("check box clicked") << "chkPersistPW";
    }

    void editsEnableSaveAndSaveDisablesIt()
    {
        QFETCH(QString, edit);
        Fixture f;
        f.open();
        if (edit == QLatin1String("chkPersistPW"))
            QTest::mouseClick(f.remember(), Qt::LeftButton, {}, QPoint(5, f.remember()->height() / 2));
        else
            QTest::keyClicks(f.box(qPrintable(edit)), QStringLiteral("x"));
        QVERIFY(f.button("cmdSave")->isEnabled());
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        QVERIFY(!f.button("cmdSave")->isEnabled());
        // Every save writes PersistPW. It is "1" in the row where the click checked the box and
        // "0" in the rows that only typed text.
        QCOMPARE(f.store->GetSetting(User, QStringLiteral("PersistPW"), {}),
                 edit == QLatin1String("chkPersistPW") ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void saveTrimsServerAndAccountButNotPassword()
    {
        Fixture f;
        f.open();
        // Spaces around the server, the account and the password show which values are trimmed on
        // save.
        f.type("txtServer", QStringLiteral("  pop.example.org  "));
        f.type("txtID", QStringLiteral(" ann "));
        f.type("txtPW", QStringLiteral(" secret "));
        // Set in code rather than clicked; the typed edits before it have already enabled Save.
        f.remember()->setCheckState(Qt::Checked);
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);

        QCOMPARE(f.store->GetSetting(Server, QStringLiteral("Address"), {}), QStringLiteral("pop.example.org"));
        QCOMPARE(f.store->GetSetting(User, QStringLiteral("ID"), {}), QStringLiteral("ann"));
        // One slot, named by the trimmed account and server.
        QCOMPARE(f.secrets.secrets.keys(), QStringList{AnnsSlot});
        // The password keeps its spaces in the secret store, and after the restart below it keeps
        // them in the box as well.
        QCOMPARE(f.secrets.secrets.value(AnnsSlot), QStringLiteral(" secret "));
        QCOMPARE(f.box("txtServer")->text(), QStringLiteral("  pop.example.org  "));   // until the next load
        QVERIFY(!f.fileText().contains("secret"));

        f.restart();
        // After a new run the box shows the trimmed server. The password is read back from the
        // slot named by the trimmed values, which makes the account configured.
        QCOMPARE(f.box("txtServer")->text(), QStringLiteral("pop.example.org"));
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral(" secret "));
        QVERIFY(f.settings().Configured);
    }

    void rememberedPasswordSetting_data()
    {
        QTest::addColumn<QString>("persist");
        QTest::addColumn<Qt::CheckState>("shown");
        QTest::addColumn<bool>("passwordLoaded");
        // The rows fix how the stored PersistPW text maps to the box and to loading. "1", "1x" and
        // "300" check the box and load the password. "0", empty and "abc" leave it unchecked and
        // load nothing. "2" shows the box partly checked and still loads the password.
        QTest::newRow("1") << "1" << Qt::Checked << true;
        QTest::newRow("0") << "0" << Qt::Unchecked << false;
        QTest::newRow("empty") << "" << Qt::Unchecked << false;
        QTest::newRow("abc") << "abc" << Qt::Unchecked << false;
        QTest::newRow("2 is grayed") << "2" << Qt::PartiallyChecked << true;
        QTest::newRow("number then text") << "1x" << Qt::Checked << true;
        QTest::newRow("too large still remembers") << "300" << Qt::Checked << true;
    }

    void rememberedPasswordSetting()
    {
        QFETCH(QString, persist);
        QFETCH(Qt::CheckState, shown);
        QFETCH(bool, passwordLoaded);
        Fixture f;
        f.stored(User, QStringLiteral("PersistPW"), persist);
        f.secrets.secrets.insert(f.slot(), QStringLiteral("pw"));
        f.open();
        QCOMPARE(f.remember()->checkState(), shown);
        // Only the rows that load the password show it. In the other rows the box stays empty even
        // though the slot holds "pw".
        QCOMPARE(f.box("txtPW")->text(), passwordLoaded ? QStringLiteral("pw") : QString());
    }

    void passwordNotRememberedIsNeverStored()
    {
        Fixture f;
        f.stored(Server, QStringLiteral("Address"), QStringLiteral("pop.example.org"));
        f.stored(User, QStringLiteral("ID"), QStringLiteral("ann"));
        f.open();
        f.type("txtPW", QStringLiteral("typed"));
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        // The box was never checked, so the save writes "0" and nothing goes to the secret store.
        // The file keeps no trace of the typed text either.
        QCOMPARE(f.store->GetSetting(User, QStringLiteral("PersistPW"), {}), QStringLiteral("0"));
        QVERIFY(f.secrets.secrets.isEmpty());
        QVERIFY(!f.fileText().contains("typed"));
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral("typed"));

        // After a restart the box is empty: Connect asks for the password instead of connecting.
        f.restart();
        QVERIFY(f.box("txtPW")->text().isEmpty());
        QTest::mouseClick(f.button("cmdConnect"), Qt::LeftButton);
        // The strip moves to page 3 and focus goes to the password box, the one missing value.
        QCOMPARE(f.window->findChild<TabStrip *>()->SelectedItem(), 3);
        QCOMPARE(QApplication::focusWidget(), f.box("txtPW"));
    }

    void blankPasswordCountsAsPresent()
    {
        Fixture f;
        f.storedAccount(QStringLiteral("1"));
        // Two spaces in the slot still make the account configured, so a password counts as
        // present without being trimmed first.
        f.secrets.secrets.insert(AnnsSlot, QStringLiteral("  "));
        f.open();
        QVERIFY(f.settings().Configured);
    }

    // Connect with edits that were not saved asks first: Yes saves them and connects with them, No
    // connects with the saved settings, Cancel does nothing.
    void connectWithUnsavedEdits_data()
    {
        // Each row gives the answer, the server box text afterwards, the server in the store
        // afterwards and the page the strip ends on.
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<QString>("serverAfter");
        QTest::addColumn<QString>("storedServer");
        QTest::addColumn<int>("page");
        QTest::newRow("No: the saved settings") << QMessageBox::No << "stored.example.org" << "stored.example.org" << 3;
        QTest::newRow("Yes: saved, and used") << QMessageBox::Yes << "edited.example.org" << "edited.example.org" << 3;
        // Cancel leaves the strip on page 1, where the edits were made. Neither the boxes nor the
        // store change.
        QTest::newRow("Cancel: nothing happens") << QMessageBox::Cancel << "edited.example.org" << "stored.example.org" << 1;
    }

    void connectWithUnsavedEdits()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(QString, serverAfter);
        QFETCH(QString, storedServer);
        QFETCH(int, page);
        Fixture f;
        f.stored(Server, QStringLiteral("Address"), QStringLiteral("stored.example.org"));
        f.open();
        f.type("txtServer", QStringLiteral("edited.example.org"));
        f.type("txtID", QStringLiteral("bob"));
        // Created before the click so it answers the question Connect raises. It records each
        // message text in seen and each default button in defaults.
        MessageBoxAnswerer answerer(answer);
        QTest::mouseClick(f.button("cmdConnect"), Qt::LeftButton);
        f.settle();
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY2(answerer.seen.first().contains(QStringLiteral("not saved")), qPrintable(answerer.seen.first()));
        // Yes is the question's default button.
        QCOMPARE(answerer.defaults.value(0), QMessageBox::Yes);

        QCOMPARE(f.box("txtServer")->text(), serverAfter);
        QCOMPARE(f.store->GetSetting(Server, QStringLiteral("Address"), {}), storedServer);
        QCOMPARE(f.window->findChild<TabStrip *>()->SelectedItem(), page);
        if (answer == QMessageBox::No) {
            // The saved settings were loaded again; the account box is the first empty one.
            QVERIFY(f.box("txtID")->text().isEmpty());
            QCOMPARE(f.window->focusWidget(), f.box("txtID"));
            QVERIFY(!f.button("cmdSave")->isEnabled());
        } else if (answer == QMessageBox::Yes) {
            // Yes saved both edits before connecting. With no password stored, focus goes to the
            // password box, as in passwordNotRememberedIsNeverStored.
            QCOMPARE(f.box("txtID")->text(), QStringLiteral("bob"));
            QCOMPARE(f.window->focusWidget(), f.box("txtPW"));   // still no password
        } else {
            QCOMPARE(f.box("txtID")->text(), QStringLiteral("bob"));
            // Cancel keeps the edits unsaved, so Save stays enabled.
            QVERIFY(f.button("cmdSave")->isEnabled());
        }
    }

    // On a first run the account typed and confirmed with Yes is the one Connect uses; a failed
    // connection brings the Status page, with the reason, to the front.
    void firstRunConnectsWithWhatWasTyped()
    {
        Fixture f;
        f.open();
        f.type("txtServer", QStringLiteral("127.0.0.1:1"));   // nothing listens
        f.type("txtID", QStringLiteral("ann"));
        f.type("txtPW", QStringLiteral("pw"));
        // Yes saves the typed server, account and password before Connect uses them.
        MessageBoxAnswerer answerer(QMessageBox::Yes);
        QTest::mouseClick(f.button("cmdConnect"), Qt::LeftButton);
        f.settle();
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(f.store->GetSetting(Server, QStringLiteral("Address"), {}), QStringLiteral("127.0.0.1:1"));
        QVERIFY2(f.window->findChild<TextView *>(QStringLiteral("txtStatus"))->toPlainText().contains(
                     QStringLiteral("TCP/IP Error 10061")),
                 qPrintable(f.window->findChild<TextView *>(QStringLiteral("txtStatus"))->toPlainText()));
        // The failed connection brings page 2 to the front, where txtStatus shows the reason.
        QCOMPARE(f.window->findChild<TabStrip *>()->SelectedItem(), 2);
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral("pw"));   // typed, not remembered, still there
    }

    void savedPasswordFollowsTheChoice_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("remember");
        QTest::addColumn<QStringList>("keptIn");   // what the secret store holds after the save
        // The slot follows the trimmed account and server at save time. A changed server or
        // account moves the password to the new key and drops the old one. Unchecking the box
        // removes the password.
        QTest::newRow("unchanged") << "pop.example.org" << "ann" << true << QStringList{AnnsSlot};
        QTest::newRow("remembering turned off") << "pop.example.org" << "ann" << false << QStringList{};
        QTest::newRow("server changed")
            << "pop2.example.org" << "ann" << true << QStringList{QStringLiteral("ann@pop2.example.org:110")};
        QTest::newRow("account changed")
            << "pop.example.org" << "bob" << true << QStringList{QStringLiteral("bob@pop.example.org:110")};
    }

    void savedPasswordFollowsTheChoice()
    {
        QFETCH(QString, server);
        QFETCH(QString, account);
        QFETCH(bool, remember);
        QFETCH(QStringList, keptIn);
        Fixture f;
        f.storedAccount(QStringLiteral("1"));
        f.secrets.secrets.insert(AnnsSlot, QStringLiteral("secret"));
        f.open();
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral("secret"));
        f.type("txtServer", server);
        f.type("txtID", account);
        f.remember()->setCheckState(remember ? Qt::Checked : Qt::Unchecked);
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);

        // keys() comes in hash order, but each row expects at most one key, so the comparison does
        // not depend on that order.
        QCOMPARE(f.secrets.secrets.keys(), keptIn);
        for (const QString &slot : keptIn)
            QCOMPARE(f.secrets.secrets.value(slot), QStringLiteral("secret"));
    }

    void olderClearPasswordIsSettledAtStart_data()
    {
        QTest::addColumn<QString>("persist");
        QTest::addColumn<bool>("secretStoreAvailable");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<bool>("leftInFile");
        QTest::addColumn<bool>("inSecretStore");
        QTest::addColumn<bool>("told");
        // The rows cover a clear PW key left in the User section. When remembered, it is moved to
        // the secret store and removed from the file. When not remembered, it is dropped without
        // loading. With no secret store, a remembered one stays in the file and loads, and the
        // person is told once.
        QTest::newRow("remembered: moved") << "1" << true << "old-secret" << false << true << false;
        QTest::newRow("not remembered: removed") << "0" << true << "" << false << false << false;
        QTest::newRow("remembered, no secret store: kept in the file, and told")
            << "1" << false << "old-secret" << true << false << true;
        QTest::newRow("not remembered, no secret store: removed")
            << "0" << false << "" << false << false << false;
    }

    void olderClearPasswordIsSettledAtStart()
    {
        QFETCH(QString, persist);
        QFETCH(bool, secretStoreAvailable);
        QFETCH(QString, loaded);
        QFETCH(bool, leftInFile);
        QFETCH(bool, inSecretStore);
        QFETCH(bool, told);
        Fixture f;
        f.storedAccount(persist);
        f.stored(User, QStringLiteral("PW"), QStringLiteral("old-secret"));
        // Confirms the setup really wrote the clear password to the file, so a false leftInFile
        // below proves the start removed it.
        QVERIFY(f.fileText().contains("old-secret"));
        f.secrets.available = secretStoreAvailable;
        // Created before open because the message about the kept password appears during the
        // start.
        MessageBoxAnswerer answerer;
        f.open();

        QCOMPARE(f.box("txtPW")->text(), loaded);
        QCOMPARE(f.fileText().contains("old-secret"), leftInFile);   // the file as the start left it
        // Removing the old key leaves the rest of the account in the file.
        QVERIFY(f.fileText().contains("ann"));
        // QHash::value returns an empty string for a missing slot, so equality with the old
        // password shows both that the slot exists and what it holds.
        QCOMPARE(f.secrets.secrets.value(AnnsSlot) == QLatin1String("old-secret"), inSecretStore);
        if (persist == QLatin1String("0"))
            QCOMPARE(f.secrets.requests, 0);   // a password not to be remembered never goes there
        QCOMPARE(answerer.seen.size(), told ? 1 : 0);
        if (told)
            QVERIFY(answerer.seen.first().contains(QStringLiteral("stays there")));
    }

    // Older versions kept the password in one slot for every account, and later in a slot named
    // after the server setting as typed.
    void slotOfOlderVersionsIsCarriedOverOnce_data()
    {
        QTest::addColumn<QString>("olderSlot");
        QTest::newRow("one slot for every account") << "PW";
        QTest::newRow("named after the setting as typed") << "ann@pop.example.org";
    }

    void slotOfOlderVersionsIsCarriedOverOnce()
    {
        QFETCH(QString, olderSlot);
        Fixture f;
        f.storedAccount(QStringLiteral("1"));
        // Only the older slot holds the password; the account's own slot is empty.
        f.secrets.secrets.insert(olderSlot, QStringLiteral("shared-secret"));
        f.open();
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral("shared-secret"));
        // After the start the older slot is gone, and the password sits only under the account's
        // own slot.
        QCOMPARE(f.secrets.secrets, (QHash<QString, QString>{{AnnsSlot, QStringLiteral("shared-secret")}}));

        // From then on a load asks the secret store once, for the account's own slot.
        f.secrets.requests = 0;
        // GetINI reloads the settings. With the counter reset, it must ask the secret store
        // exactly once, so older slots are no longer probed.
        f.window->GetINI();
        QCOMPARE(f.settings().PW, QStringLiteral("shared-secret"));
        QCOMPARE(f.secrets.requests, 1);
        // A new run adds one more request, making two, and still finds the password.
        f.restart();
        QCOMPARE(f.settings().PW, QStringLiteral("shared-secret"));
        QCOMPARE(f.secrets.requests, 2);
    }

    // The system's store may first ask the person (the keyring's first-use prompt) and answer when
    // they have; one that never answers still ends the wait, at its limit.
    void slowSecretStore_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<int>("answerAfterMs");   // -1: never
        QTest::newRow("load, answers late") << false << 200;
        QTest::newRow("load, never answers") << false << -1;
        QTest::newRow("save, answers late") << true << 200;
        QTest::newRow("save, never answers") << true << -1;
    }

    void slowSecretStore()
    {
        QFETCH(bool, saving);
        QFETCH(int, answerAfterMs);
        // A negative delay means the store never answers; it becomes an empty optional rather than
        // a delay.
        const bool answers = answerAfterMs >= 0;
        const auto answerDelay =
            answers ? std::optional(std::chrono::milliseconds(answerAfterMs)) : std::nullopt;
        Fixture f;
        f.storedAccount(QStringLiteral("1"));
        f.secrets.secrets.insert(AnnsSlot, QStringLiteral("pw"));
        // A one-second limit. The late rows answer after 200 ms, within it, and the message
        // checked below names this limit.
        f.secrets.answerLimit = std::chrono::seconds(1);
        MessageBoxAnswerer answerer;
        // When saving, the delay is set after open so the load answers at once, and the counter is
        // reset so only the save's write counts. When loading, the delay is in place before open.
        if (saving) {
            f.open();
            f.secrets.answerDelay = answerDelay;
            f.type("txtPW", QStringLiteral("new"));
            f.secrets.requests = 0;
            QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        } else {
            f.secrets.answerDelay = answerDelay;
            f.open();
        }
        QCOMPARE(f.secrets.requests, 1);   // the one read or write went to the slow store

        if (answers) {
            const QString expected = saving ? QStringLiteral("new") : QStringLiteral("pw");
            // An answer within the limit raises no message. The slot holds the saved or loaded
            // password, and the box shows it.
            QVERIFY(answerer.seen.isEmpty());
            QCOMPARE(f.secrets.secrets.value(AnnsSlot), expected);
            QCOMPARE(f.box("txtPW")->text(), expected);
        } else {
            // With no answer the wait ends at the limit with one message. The slot keeps "pw"; the
            // box keeps the typed "new" on save and stays empty on load.
            QCOMPARE(answerer.seen.size(), 1);
            QVERIFY2(answerer.seen.first().contains(QStringLiteral("did not answer within 1 s")),
                     qPrintable(answerer.seen.first()));
            QCOMPARE(f.secrets.secrets.value(AnnsSlot), QStringLiteral("pw"));
            QCOMPARE(f.box("txtPW")->text(), saving ? QStringLiteral("new") : QString());
        }
        // In all four rows Save ends disabled.
        QVERIFY(!f.button("cmdSave")->isEnabled());
    }

    void unavailableSecretStoreIsToldOnceAndNothingIsWritten()
    {
        Fixture f;
        f.secrets.available = false;
        f.open();
        // Created after open, so it records only what the saves below cause.
        MessageBoxAnswerer answerer;
        f.type("txtPW", QStringLiteral("secret"));
        f.remember()->setCheckState(Qt::Checked);
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        // The first save with the box checked tells the person once that the password cannot be
        // remembered. The file still gets no password.
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.first().contains(QStringLiteral("cannot be remembered")));
        QVERIFY(!f.fileText().contains("secret"));

        f.type("txtPW", QStringLiteral("secret2"));
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);   // once is enough
        // The typed password still serves this session.
        f.type("txtServer", QStringLiteral("pop.example.org"));
        f.type("txtID", QStringLiteral("ann"));
        // The server and account are saved so the account can count as configured.
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        f.window->GetINI();
        // After the reload the typed password is still held for this run, and with it the account
        // is configured, although the secret store holds nothing.
        QCOMPARE(f.settings().PW, QStringLiteral("secret2"));
        QVERIFY(f.settings().Configured);
    }

    void unwritableStoreIsReported()
    {
        Fixture f;
        // A settings file inside a "folder" that is really a file cannot be written, even by root.
        QFile blocker(f.dir.filePath(QStringLiteral("not-a-folder")));
        // An empty regular file takes the name of the folder the settings file should go in.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.iniPath = f.dir.filePath(QStringLiteral("not-a-folder/Quillbox.ini"));
        // The store is replaced before open, so the app starts with the store whose path cannot be
        // written.
        f.store = std::make_unique<SettingsStore>(f.iniPath);
        f.open();
        MessageBoxAnswerer answerer;
        f.type("txtID", QStringLiteral("ann"));
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        // Exactly one message says the settings could not be saved.
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.first().contains(QStringLiteral("could not be saved")));
        QVERIFY(f.button("cmdSave")->isEnabled());   // the edits are kept for another try
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots. Each test
// with a matching _data function runs once per row that function adds.
QTEST_MAIN(AccountSettingsTest)
#include "tst_accountsettings.moc"
