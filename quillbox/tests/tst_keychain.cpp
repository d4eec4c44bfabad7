// The real road of a remembered password: through the system's secret store, never into the
// settings file. Run inside a private D-Bus session with a Secret Service of its own.
#include "platform/keychainsecretstore.h"
#include "platform/settingsstore.h"
#include "window/frmquillbox.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class KeychainTest : public QObject
{
    Q_OBJECT

private slots:
    void rememberedPasswordRoundTripsThroughTheSecretStore()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QFAIL("needs the private D-Bus session that run-with-secret-service.sh starts");
        QTemporaryDir dir;
        const QString iniPath = dir.filePath(QStringLiteral("Quillbox.ini"));
        const QString password = QStringLiteral(" s3cret-%1 ").arg(QCoreApplication::applicationPid());
        KeychainSecretStore secrets(QStringLiteral("Quillbox-test"));

        {
            SettingsStore store(iniPath);
            modQuillbox settings;
            frmQuillbox window(settings, store, secrets);
            window.findChild<QLineEdit *>(QStringLiteral("txtServer"))->setText(QStringLiteral("pop.example.org"));
            window.findChild<QLineEdit *>(QStringLiteral("txtID"))->setText(QStringLiteral("ann"));
            window.findChild<QLineEdit *>(QStringLiteral("txtPW"))->setText(password);
            window.findChild<QCheckBox *>(QStringLiteral("chkPersistPW"))->setCheckState(Qt::Checked);
            window.findChild<QPushButton *>(QStringLiteral("cmdSave"))->click();
        }

        const SecretStore::ReadResult stored = secrets.readSecret(QStringLiteral("PW"));
        QCOMPARE(stored.status, SecretStore::Status::Found);
        QCOMPARE(stored.secret, password);

        QFile file(iniPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("ann"));
        QVERIFY2(!text.contains(password.trimmed().toUtf8()), text.constData());

        // The next run loads it back from the secret store.
        SettingsStore store(iniPath);
        modQuillbox settings;
        frmQuillbox window(settings, store, secrets);
        QCOMPARE(window.findChild<QLineEdit *>(QStringLiteral("txtPW"))->text(), password);
        QVERIFY(settings.Configured);
    }
};

QTEST_MAIN(KeychainTest)
#include "tst_keychain.moc"
