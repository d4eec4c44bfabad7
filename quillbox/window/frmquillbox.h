#pragma once

#include "session/pop3session.h"
#include "window/messageentry.h"
#include "window/modquillbox.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QVector>
#include <QWidget>

#include <optional>

class QCheckBox;
class QSslCertificate;
class QSslError;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SecretStore;
class SettingsStore;
class TabStrip;
class TextView;

// The mailbox manager's one window: its controls, the account settings page, the life of a
// connection and the operations on single messages. The conversation with the server itself is
// the session's; the window says what to send, shows the replies and asks the person.
class frmQuillbox : public QWidget
{
    Q_OBJECT
public:
    // Where the connection stands; every control's state follows from it.
    enum class ConnectionState { Disconnected, Connecting, LoggingIn, Listing, Ready, Quitting };

    // Headers asked for ahead of their replies when the server allows pipelining, bounded in
    // commands and in bytes received and not yet read.
    static constexpr qsizetype HeadersInFlight = 64;
    static constexpr qsizetype UnreadBytesLimit = 1024 * 1024;
    // What a list entry, a detail box or a tool tip shows of a header field at most; the whole
    // field stays in the message table and in the retrieved message.
    static constexpr qsizetype ShownFieldLimit = 1000;

    frmQuillbox(modQuillbox &settings, SettingsStore &store, SecretStore &secrets,
                QWidget *parent = nullptr);
    ~frmQuillbox() override;

    void GetINI();
    void PutINI();

    // How long a reply may keep the window waiting without any data arriving.
    void setReplyTimeout(int milliseconds);
    Pop3Session &session() const { return *pop3; }
    const QVector<MessageEntry> &messages() const { return Messages; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // What to do when the server refuses a command: notes for the status log before or after
    // the disconnection, and a message box after it.
    struct Refusal {
        QString noteBeforeQuit;
        QString noteAfterQuit;
        QString boxAfterQuit;
    };
    // Marks a handler that talks to the server; a close asked for meanwhile waits for its end.
    class ServerHandler
    {
    public:
        explicit ServerHandler(frmQuillbox &window) : window(window) { ++window.serverHandlers; }
        ~ServerHandler()
        {
            if (--window.serverHandlers == 0 && window.closeRequested)
                QMetaObject::invokeMethod(&window, &QWidget::close, Qt::QueuedConnection);
        }
        ServerHandler(const ServerHandler &) = delete;
        ServerHandler &operator=(const ServerHandler &) = delete;

    private:
        frmQuillbox &window;
    };

    // Window and pages
    void createControls();
    void Form_Load();
    void tabOutput_Click();
    void appendStatus(const QString &piece);
    void setState(ConnectionState next);
    void updateEnabledState();
    void showProgress(const QString &progress);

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
    void settleOlderPasswords();
    void forgetPassword(const QString &slot);
    bool flushSettings();
    void tellPasswordNotRemembered(const QString &reason);

    // Connection
    void cmdConnect_Click();
    bool Login();
    bool secureConnection();
    bool plainPasswordAllowed();
    bool FetchHeaders();
    void cmdDC_Click();
    void endConnection(bool askWhenQuitFails);
    void Form_Unload();
    std::optional<Pop3Reply> commandStep(const QString &command, Pop3Session::Shape shape,
                                         const Refusal &refusal);
    void endAfterRefusal(const Refusal &refusal);
    bool stopAfterReply(const Pop3Reply &reply);
    void listHeader(const Pop3Reply &reply, MessageEntry &entry);
    void showPendingSubjects();
    bool trustCertificate(const QSslCertificate &certificate, const QList<QSslError> &problems);

    // Message operations
    void ShowBody(qint32 n);
    void lstHeaders_Click();
    void lstHeaders_DblClick();
    void cmdDelete_Click();
    void cmdRset_Click();
    qint32 selectedMessage() const;

    modQuillbox &mod;
    SettingsStore &store;
    SecretStore &secrets;
    Pop3Session *pop3 = nullptr;

    // Window state
    ConnectionState state = ConnectionState::Disconnected;
    QVector<MessageEntry> Messages;
    bool pipelining = false;          // the server takes commands ahead of their replies
    int serverHandlers = 0;           // handlers talking to the server, at most one
    bool closeRequested = false;
    bool passwordWarningShown = false;
    // The passwords that older versions kept (in the clear in the settings file, in one
    // secret-store slot for every account) have been moved or removed in this run.
    bool olderPasswordsSettled = false;

    // Entries fetched but not yet in the list: the list takes them in batches, a few times a
    // second, so that a large mailbox is not held up by drawing the list once per header.
    QList<QListWidgetItem *> pendingEntries;
    QTimer subjectBatchTimer;
    QElapsedTimer sinceProgressShown;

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
};
