// Loading, editing and saving the account settings; the password only ever in the secret store.
#include "support/memorysecretstore.h"
#include "support/messageboxanswerer.h"

#include "platform/settingsstore.h"
#include "platform/tabstrip.h"
#include "window/frmquillbox.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString User = QStringLiteral("User");
const QString Server = QStringLiteral("Server");
}

class AccountSettingsTest : public QObject
{
    Q_OBJECT

    struct Fixture {
        QTemporaryDir dir;
        QString iniPath = dir.filePath(QStringLiteral("Quillbox.ini"));
        std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(iniPath);
        MemorySecretStore secrets;
        modQuillbox settings;
        std::unique_ptr<frmQuillbox> window;

        void stored(const QString &section, const QString &key, const QString &value)
        {
            store->SaveSetting(section, key, value);
            QVERIFY(!store->Flush());
        }
        frmQuillbox &open()
        {
            window = std::make_unique<frmQuillbox>(settings, *store, secrets);
            window->show();
            QApplication::setActiveWindow(window.get());
            if (!QTest::qWaitForWindowActive(window.get()))
                qWarning("window did not become active");
            return *window;
        }
        // A new run of the program: a fresh store on the same file, a fresh window.
        frmQuillbox &restart()
        {
            window.reset();
            store = std::make_unique<SettingsStore>(iniPath);
            settings = modQuillbox();
            return open();
        }
        QLineEdit *box(const char *name) { return window->findChild<QLineEdit *>(QLatin1String(name)); }
        QPushButton *button(const char *name) { return window->findChild<QPushButton *>(QLatin1String(name)); }
        QCheckBox *remember() { return window->findChild<QCheckBox *>(QStringLiteral("chkPersistPW")); }
        QByteArray fileText()
        {
            QFile file(iniPath);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }
        void type(const char *name, const QString &text)
        {
            box(name)->clear();
            QTest::keyClicks(box(name), text);
        }
    };

private slots:
    void firstStartWithEmptyStore()
    {
        Fixture f;
        f.open();
        QVERIFY(f.box("txtServer")->text().isEmpty());
        QVERIFY(f.box("txtID")->text().isEmpty());
        QVERIFY(f.box("txtPW")->text().isEmpty());
        QCOMPARE(f.remember()->checkState(), Qt::Unchecked);
        QVERIFY(!f.button("cmdSave")->isEnabled());
        QVERIFY(!f.settings.Configured);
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
        QVERIFY(!f.settings.Configured);   // no password yet
    }

    void editsEnableSaveAndSaveDisablesIt_data()
    {
        QTest::addColumn<QString>("edit");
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
        QCOMPARE(f.store->GetSetting(User, QStringLiteral("PersistPW"), {}),
                 edit == QLatin1String("chkPersistPW") ? QStringLiteral("1") : QStringLiteral("0"));
    }

    void saveTrimsServerAndAccountButNotPassword()
    {
        Fixture f;
        f.open();
        f.type("txtServer", QStringLiteral("  pop.example.org  "));
        f.type("txtID", QStringLiteral(" ann "));
        f.type("txtPW", QStringLiteral(" secret "));
        f.remember()->setCheckState(Qt::Checked);
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);

        QCOMPARE(f.store->GetSetting(Server, QStringLiteral("Address"), {}), QStringLiteral("pop.example.org"));
        QCOMPARE(f.store->GetSetting(User, QStringLiteral("ID"), {}), QStringLiteral("ann"));
        QCOMPARE(f.secrets.secrets.value(QStringLiteral("PW")), QStringLiteral(" secret "));
        QCOMPARE(f.box("txtServer")->text(), QStringLiteral("  pop.example.org  "));   // until the next load
        QVERIFY(!f.fileText().contains("secret"));

        f.restart();
        QCOMPARE(f.box("txtServer")->text(), QStringLiteral("pop.example.org"));
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral(" secret "));
        QVERIFY(f.settings.Configured);
    }

    void rememberedPasswordSetting_data()
    {
        QTest::addColumn<QString>("persist");
        QTest::addColumn<Qt::CheckState>("shown");
        QTest::addColumn<bool>("passwordLoaded");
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
        f.secrets.secrets.insert(QStringLiteral("PW"), QStringLiteral("pw"));
        f.open();
        QCOMPARE(f.remember()->checkState(), shown);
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
        QCOMPARE(f.store->GetSetting(User, QStringLiteral("PersistPW"), {}), QStringLiteral("0"));
        QVERIFY(f.secrets.secrets.isEmpty());
        QVERIFY(!f.fileText().contains("typed"));
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral("typed"));

        // After a restart the box is empty: Connect asks for the password instead of connecting.
        f.restart();
        QVERIFY(f.box("txtPW")->text().isEmpty());
        QTest::mouseClick(f.button("cmdConnect"), Qt::LeftButton);
        QCOMPARE(f.window->findChild<TabStrip *>()->SelectedItem(), 3);
        QCOMPARE(QApplication::focusWidget(), f.box("txtPW"));
    }

    void blankPasswordCountsAsPresent()
    {
        Fixture f;
        f.stored(Server, QStringLiteral("Address"), QStringLiteral("pop.example.org"));
        f.stored(User, QStringLiteral("ID"), QStringLiteral("ann"));
        f.stored(User, QStringLiteral("PersistPW"), QStringLiteral("1"));
        f.secrets.secrets.insert(QStringLiteral("PW"), QStringLiteral("  "));
        f.open();
        QVERIFY(f.settings.Configured);
    }

    void connectRevertsUnsavedEdits()
    {
        Fixture f;
        f.stored(Server, QStringLiteral("Address"), QStringLiteral("stored.example.org"));
        f.open();
        f.type("txtServer", QStringLiteral("edited.example.org"));
        f.type("txtID", QStringLiteral("bob"));
        QTest::mouseClick(f.button("cmdConnect"), Qt::LeftButton);
        QCOMPARE(f.box("txtServer")->text(), QStringLiteral("stored.example.org"));
        QVERIFY(f.box("txtID")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), f.box("txtID"));
        QVERIFY(!f.button("cmdSave")->isEnabled());
    }

    void olderClearTextPasswordIsReadThenMoved()
    {
        Fixture f;
        f.stored(User, QStringLiteral("PersistPW"), QStringLiteral("1"));
        f.stored(User, QStringLiteral("PW"), QStringLiteral("old-secret"));
        f.open();
        QCOMPARE(f.box("txtPW")->text(), QStringLiteral("old-secret"));
        f.type("txtID", QStringLiteral("ann"));
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        QVERIFY(!f.fileText().contains("old-secret"));
        QCOMPARE(f.secrets.secrets.value(QStringLiteral("PW")), QStringLiteral("old-secret"));
    }

    void unavailableSecretStoreIsToldOnceAndNothingIsWritten()
    {
        Fixture f;
        f.secrets.available = false;
        f.open();
        MessageBoxAnswerer answerer;
        f.type("txtPW", QStringLiteral("secret"));
        f.remember()->setCheckState(Qt::Checked);
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.first().contains(QStringLiteral("cannot be remembered")));
        QVERIFY(!f.fileText().contains("secret"));

        f.type("txtPW", QStringLiteral("secret2"));
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);   // once is enough
        // The typed password still serves this session.
        f.type("txtServer", QStringLiteral("pop.example.org"));
        f.type("txtID", QStringLiteral("ann"));
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        f.window->GetINI();
        QCOMPARE(f.settings.PW, QStringLiteral("secret2"));
        QVERIFY(f.settings.Configured);
    }

    void unwritableStoreIsReported()
    {
        Fixture f;
        // A settings file inside a "folder" that is really a file cannot be written, even by root.
        QFile blocker(f.dir.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        f.iniPath = f.dir.filePath(QStringLiteral("not-a-folder/Quillbox.ini"));
        f.store = std::make_unique<SettingsStore>(f.iniPath);
        f.open();
        MessageBoxAnswerer answerer;
        f.type("txtID", QStringLiteral("ann"));
        QTest::mouseClick(f.button("cmdSave"), Qt::LeftButton);
        QCOMPARE(answerer.seen.size(), 1);
        QVERIFY(answerer.seen.first().contains(QStringLiteral("could not be saved")));
        QVERIFY(f.button("cmdSave")->isEnabled());   // the edits are kept for another try
    }
};

QTEST_MAIN(AccountSettingsTest)
#include "tst_accountsettings.moc"
