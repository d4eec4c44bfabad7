#pragma once

#include "window/messageentry.h"
#include "window/modquillbox.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QSslCertificate;
class QSslError;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class SecretStore;
class SettingsStore;
class SocketControl;
class TabStrip;
class TextView;

// The mailbox manager's one window: its controls, the account settings page, the command channel
// to the POP3 server, the life of a connection and the operations on single messages.
class frmQuillbox : public QWidget
{
    Q_OBJECT
public:
    enum class ReplyKind : quint8 { ReplyStatus = 1, ReplyMultiline = 2, ReplyClosed = 4 };

    frmQuillbox(modQuillbox &settings, SettingsStore &store, SecretStore &secrets,
                QWidget *parent = nullptr);
    ~frmQuillbox() override;

    void GetINI();
    void PutINI();

    // How long a reply may keep the window waiting without any data arriving.
    void setReplyTimeout(int milliseconds);
    SocketControl &socket() const { return *tcpIn; }
    const QVector<MessageEntry> &messages() const { return Messages; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Window and pages
    void createControls();
    void Form_Load();
    void tabOutput_Click();
    void appendStatus(const QString &piece);

    // Account settings
    void Form_Initialize();
    bool EnsureSettings();
    void txtServer_Change();
    void txtID_Change();
    void txtPW_Change();
    void chkPersistPW_Click();
    void cmdSave_Click();
    void markSettingsDirty();
    QString rememberedPassword();
    QString moveOlderPassword(const QString &slot);
    QString passwordWithoutSecretStore(const QString &reason);
    void dropClearPassword();
    void forgetPassword(const QString &slot);
    bool flushSettings();
    void tellPasswordNotRemembered(const QString &reason);

    // Command channel
    void SendCommand(const QString &text);
    void ClearReply();
    void WaitReply(ReplyKind kind, QString &reply);
    void tcpIn_DataArrival();
    void tcpIn_Close();
    void tcpIn_Error(int number, const QString &description);
    bool exchangeBroken() const;

    // Connection
    void cmdConnect_Click();
    bool Login();
    bool FetchHeaders();
    bool fetchListSizes();
    void cmdDC_Click();
    void Form_Unload();
    void showDisconnected();
    void showPendingSubjects();
    bool trustCertificate(const QString &server, const QSslCertificate &certificate,
                          const QList<QSslError> &problems);
    bool stopAfterReply();

    // Message operations
    void ShowBody(qint32 n);
    void lstHeaders_Click();
    void lstHeaders_DblClick();
    void cmdDelete_Click();
    void cmdRset_Click();

    modQuillbox &mod;
    SettingsStore &store;
    SecretStore &secrets;

    // Window state
    bool SocketClosed = false;
    bool SettingsDirty = false;
    QVector<MessageEntry> Messages;
    bool SocketError = false;
    QString Reply;
    QString ReplyHead;
    QString LastChunk;
    QString ReplyBuffer;
    QString ReplyTail;

    // Keeping commands from overlapping: while a reply is awaited, actions that would send a
    // command do nothing; Disconnect and closing the window are remembered and acted on once the
    // reply in flight is in.
    int waitDepth = 0;
    bool disconnectRequested = false;
    bool closeRequested = false;
    bool passwordWarningShown = false;
    // The passwords that older versions kept (in the clear in the settings file, in one
    // secret-store slot for every account) have been moved or removed in this run.
    bool olderPasswordsSettled = false;
    // The time limit of a wait counts from the last data received. The timer is not restarted
    // for every block or command: when it fires, it looks at how long it has really been quiet.
    QTimer replyTimer;
    QElapsedTimer sinceLastData;
    int replyTimeoutMs = 60000;
    void replyTimerFired();

    // Subjects fetched but not yet in the list: the list takes them in batches, a few times a
    // second, so that a large mailbox is not held up by drawing the list once per header.
    QStringList pendingSubjects;
    QTimer subjectBatchTimer;

    // Controls
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRset = nullptr;
    QPushButton *cmdDC = nullptr;
    QListWidget *lstHeaders = nullptr;
    QLineEdit *txtFrom = nullptr;
    QLineEdit *txtDate = nullptr;
    QLineEdit *txtBytes = nullptr;
    TabStrip *tabOutput = nullptr;
    QFrame *fraHolder[3] = {};
    TextView *txtOutput = nullptr;
    TextView *txtStatus = nullptr;
    QFrame *fraTab0 = nullptr;
    QLabel *lblServer = nullptr;
    QLineEdit *txtServer = nullptr;
    QLabel *lblID = nullptr;
    QLineEdit *txtID = nullptr;
    QLabel *lblPW = nullptr;
    QLineEdit *txtPW = nullptr;
    QCheckBox *chkPersistPW = nullptr;
    QPushButton *cmdSave = nullptr;
    SocketControl *tcpIn = nullptr;
};
