// The real road of a remembered password: through the system's secret store, never into the
// settings file. Run inside a private D-Bus session with a Secret Service of its own.
#include "stores/keychainsecretstore.h"
#include "stores/settingsstore.h"
#include "app/quillboxapp.h"
#include "window/frmquillbox.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Drives the full application against one Secret Service collection and a temporary settings
// directory, both kept for the life of the object and so shared by the two tests.
class KeychainTest : public QObject
{
    Q_OBJECT

    const QString password = QStringLiteral(" s3cret-%1 ").arg(QCoreApplication::applicationPid());
    // Both tests read and write through this one store, so a slot left by one is still there for
    // the other.
    KeychainSecretStore secrets{QStringLiteral("Quillbox-test")};
    QTemporaryDir dir;

    // Settings files live in the temporary directory, which is removed together with its contents
    // when the test object is destroyed.
    QString iniPath(const char *name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        // Without a session bus the secret store cannot be reached, so the whole run stops here
        // rather than failing test by test.
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("needs the private D-Bus session that run-with-secret-service.sh starts");
    }

    void rememberedPasswordRoundTripsThroughTheSecretStore()
    {
        const QString ini = iniPath("roundtrip.ini");
        // The slot key is the user, the server and the port; the server was entered without one,
        // and 110 appears in its place.
        const QString slot = QStringLiteral("ann@pop.example.org:110");
        {
            SettingsStore store(ini);
            QuillboxApp quillbox(store, secrets);
            frmQuillbox &window = quillbox.window();
            window.findChild<QLineEdit *>(QStringLiteral("txtServer"))->setText(QStringLiteral("pop.example.org"));
            window.findChild<QLineEdit *>(QStringLiteral("txtID"))->setText(QStringLiteral("ann"));
            window.findChild<QLineEdit *>(QStringLiteral("txtPW"))->setText(password);
            window.findChild<QCheckBox *>(QStringLiteral("chkPersistPW"))->setCheckState(Qt::Checked);
            // Save with remembering checked is the step that sends the password to the secret
            // store.
            window.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        }

        const SecretStore::ReadResult stored = secrets.readSecret(slot);
        QCOMPARE(stored.status, SecretStore::Status::Found);
        QCOMPARE(stored.secret, password);

        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("ann"));
        // The blanks around the password are trimmed off for the search, so a copy stored without
        // them would still be found; on failure the file's text is printed.
        QVERIFY2(!text.contains(password.trimmed().toUtf8()), text.constData());

        // The next run loads it back from the secret store; turning remembering off forgets it.
        SettingsStore store(ini);
        QuillboxApp quillbox(store, secrets);
        frmQuillbox &window = quillbox.window();
        const modQuillbox &settings = quillbox.accountSettings();
        // The reloaded password must keep its blanks exactly.
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txtPW"))->text(), password);
        QVERIFY(settings.Configured);
        window.findChild<QCheckBox *>(QStringLiteral("chkPersistPW"))->setCheckState(Qt::Unchecked);
        window.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        // Saving with remembering off removes the slot, so a read now reports Missing rather than
        // an empty secret.
        QCOMPARE(secrets.readSecret(slot).status, SecretStore::Status::Missing);
    }

    void sharedSlotOfOlderVersionsIsCarriedOver()
    {
        const QString ini = iniPath("older.ini");
        // writeSecret and Flush return a value that is false on success, hence the negation.
        QVERIFY(!secrets.writeSecret(QStringLiteral("PW"), password));
        SettingsStore store(ini);
        store.SaveSetting(QStringLiteral("Server"), QStringLiteral("Address"),
                          QStringLiteral("pop.example.net"));
        store.SaveSetting(QStringLiteral("User"), QStringLiteral("ID"), QStringLiteral("bob"));
        store.SaveSetting(QStringLiteral("User"), QStringLiteral("PersistPW"), QStringLiteral("1"));
        QVERIFY(!store.Flush());

        QuillboxApp quillbox(store, secrets);
        // Starting the app is enough to move the secret: it is loaded from the shared PW slot,
        // written under the account's own key, and removed from PW.
        QCOMPARE(quillbox.accountSettings().PW, password);
        const SecretStore::ReadResult moved = secrets.readSecret(QStringLiteral("bob@pop.example.net:110"));
        QCOMPARE(moved.status, SecretStore::Status::Found);
        QCOMPARE(moved.secret, password);
        QCOMPARE(secrets.readSecret(QStringLiteral("PW")).status, SecretStore::Status::Missing);
    }
};

QTEST_MAIN(KeychainTest)
#include "tst_keychain.moc"
