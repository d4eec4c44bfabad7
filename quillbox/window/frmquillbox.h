#pragma once

#include "account/account.h"
#include "account/accounts.h"
#include "account/modquillbox.h"
#include "account/senderrules.h"
#include "account/viewsettings.h"
#include "mailbox/mailbox.h"
#include "mailbox/mailboxquestions.h"

#include <functional>

#include <QTimer>
#include <QWidget>

#include <optional>

class DesignedLayout;
class MessageListModel;
class MessageSortModel;
class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QSpinBox;
class QLabel;
class QLineEdit;
class QModelIndex;
class QPushButton;
class StatusLine;
class SubjectTable;
class TabStrip;
class TextView;

// The mailbox manager's one window: its controls, the Settings page, and a view of the mailbox.
// The conversation with the server is the mailbox's; the window says what the person asked for,
// shows what the mailbox reports, and answers its questions with message boxes. It builds none of
// the parts it shows: the program hands it the account's settings, the mailbox and where the
// window's own look is kept. The list of messages is a view over the mailbox's table
// (MessageListModel), sorted as the person chooses (MessageSortModel); where the controls go as the
// window grows is DesignedLayout's; what is happening now is on the StatusLine.
class frmQuillbox : public QWidget, private MailboxQuestions
{
    Q_OBJECT
public:
    frmQuillbox(modQuillbox &settings, Accounts &accounts, ViewSettings &view, Mailbox &mailbox,
                QWidget *parent = nullptr);
    ~frmQuillbox() override;

    void GetINI();
    void PutINI();

    // The account the Settings page shows, and Connect uses.
    QString shownAccount() const { return shownKey; }
    // The rules of the account shown; the program hands them over whenever the account changes.
    void setRules(SenderRules *accountRules);
    // Brings the window up on an account, with the messages of these unique ids chosen once they
    // are listed: connected to it first when nothing else is.
    void openAccount(const QString &key, const QList<QByteArray> &uniqueIds);
    // While something is watched and the desktop has a tray, closing the window leaves Quillbox
    // running there.
    void setStaysInTray(bool stays) { staysInTray = stays; }
    // Closes the window and ends the program, whatever is watched.
    void quit();

signals:
    void accountShown(const QString &key);
    void accountsChanged();
    void checkNowRequested();
    void hiddenToTray();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Window and pages
    void createControls();
    void createList();
    void createActions();
    void createAccessKeys();
    void connectMailbox();
    void restoreView();
    void rememberView();
    void Form_Load();
    void tabOutput_Click();
    void appendStatus(const QString &piece);
    void updateEnabledState();
    void showProgress(const QString &progress);
    void refreshProgress();
    void showPage(int position);
    void showFailure();
    void showConnecting();

    // Account settings and the accounts
    void Form_Initialize();
    void createAccountControls();
    void fillAccounts();
    void showAccount(const QString &key);
    void cboAccount_Click();
    void cmdAccountNew_Click();
    void cmdAccountRemove_Click();
    bool settingsMayBeLeft();
    bool EnsureSettings();
    void txtServer_Change();
    void txtID_Change();
    void txtPW_Change();
    void chkPersistPW_Click();
    void cmdSave_Click();
    void markSettingsDirty();
    bool settingsEdited() const;
    void showNotices(const QStringList &notices);

    // Connection
    void cmdConnect_Click();
    void cmdDC_Click();
    bool Form_Unload();
    void onOpened(Mailbox::Opened opened);
    void onStateChanged(Mailbox::State state);

    // Message operations
    void ShowBody(qint32 n);
    void showMessage(qint32 n);
    void lstHeaders_Click();
    void lstHeaders_DblClick();
    void showDetails(qint32 message);
    void cmdDelete_Click();
    void cmdRset_Click();
    void chkReadable_Click();
    qint32 selectedMessage() const;
    QList<qint32> selectedMessages() const;
    void chooseFirstMessage();
    void chooseMessages(const QList<QByteArray> &uniqueIds);

    // Triage: marking by sender and by the server's verdict, and the rules
    void createTriageActions();
    QStringList chosenSenders() const;
    void addRuleForChosen(SenderRules::Kind kind);
    void markFromChosenSenders();
    void markServerSpam();
    void markWhere(const std::function<bool(const MessageEntry &)> &wanted);
    void cmdRules_Click();
    void chkMarkSpam_Click();
    void showMarkedByRule(qint32 fromBlocked, qint32 judgedSpam);

    // Saving
    void withCurrentHeldMessage(const std::function<void(qint32 message, const QByteArray &held)> &save);
    void saveMessage();
    void saveAttachments();
    void saveInto(const QString &folder, const QByteArray &held);

    // The person's answers to the mailbox
    void trustCertificate(const Certificate &certificate, Answer answer) override;
    void sendPasswordUnencrypted(const QString &server, Answer answer) override;
    void closeAnyway(const QString &title, const QString &question, Answer answer) override;
    void tell(const QString &message) override;

    modQuillbox &mod;
    Accounts &accounts;
    QString shownKey;
    Account shown;            // as last loaded or saved
    ViewSettings &view;
    SenderRules *rules = nullptr;
    Mailbox &mailbox;
    bool closeRequested = false;
    bool quitRequested = false;
    bool staysInTray = false;
    QList<QByteArray> messagesToChoose;   // chosen once they are listed
    QString markedByRule;   // what the rules marked as the listing ended, for the line that ends it

    MessageListModel *messageList = nullptr;
    MessageSortModel *sortedMessages = nullptr;
    DesignedLayout *layout = nullptr;
    QString latestProgress;
    QTimer progressTimer;
    QTimer connectingClock;   // counts the seconds a connection has been waited for
    int secondsConnecting = 0;
    bool focusConnectWhenEnabled = false;   // the connection has ended with the focus on its controls
    bool viewRestored = false;

    // Controls
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRset = nullptr;
    QPushButton *cmdDC = nullptr;
    SubjectTable *lstHeaders = nullptr;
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
    QCheckBox *chkReadable = nullptr;
    QAction *saveMessageAction = nullptr;
    QAction *saveAttachmentsAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *actBlockSender = nullptr;
    QAction *actBlockDomain = nullptr;
    QAction *actTrustSender = nullptr;
    QAction *actMarkSender = nullptr;
    QAction *actMarkServerSpam = nullptr;
    QPushButton *cmdRules = nullptr;
    QCheckBox *chkMarkSpam = nullptr;
    QLabel *lblAccount = nullptr;
    QComboBox *cboAccount = nullptr;
    QPushButton *cmdAccountNew = nullptr;
    QPushButton *cmdAccountRemove = nullptr;
    QCheckBox *chkWatch = nullptr;
    QSpinBox *spnMinutes = nullptr;
    QLabel *lblMinutes = nullptr;
    QPushButton *cmdCheckNow = nullptr;
    StatusLine *statusLine = nullptr;
    QString lastFolder;   // where the person last saved something, for the next file dialog
};
