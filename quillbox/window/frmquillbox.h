#pragma once

#include "account/accountsettings.h"
#include "account/modquillbox.h"
#include "mailbox/mailbox.h"
#include "mailbox/mailboxquestions.h"

#include <functional>

#include <QTimer>
#include <QWidget>

#include <optional>

class QAction;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class SubjectList;
class TabStrip;
class TextView;

// The mailbox manager's one window: its controls, the Settings page, and a view of the mailbox.
// The conversation with the server is the mailbox's; the window says what the person asked for,
// shows what the mailbox reports, and answers its questions with message boxes. It builds none of
// the parts it shows: the program hands it the account's settings and the mailbox.
class frmQuillbox : public QWidget, private MailboxQuestions
{
    Q_OBJECT
public:
    // What a list entry, a detail box or a tool tip shows of a header field at most; the whole
    // field stays in the message table and in the retrieved message.
    static constexpr qsizetype ShownFieldLimit = 1000;

    frmQuillbox(modQuillbox &settings, AccountSettings &account, Mailbox &mailbox, QWidget *parent = nullptr);
    ~frmQuillbox() override;

    void GetINI();
    void PutINI();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Window and pages
    void createControls();
    void createActions();
    void connectMailbox();
    void Form_Load();
    void tabOutput_Click();
    void appendStatus(const QString &piece);
    void updateEnabledState();
    void showProgress(const QString &progress);
    void refreshProgress();
    void showPage(int position);

    // Account settings
    void Form_Initialize();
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
    void listEntry(qint32 message);
    void showPendingSubjects();

    // Message operations
    void ShowBody(qint32 n);
    void showMessage(qint32 n);
    void lstHeaders_Click();
    void lstHeaders_DblClick();
    void cmdDelete_Click();
    void cmdRset_Click();
    void chkReadable_Click();
    qint32 selectedMessage() const;
    QList<qint32> selectedMessages() const;
    QListWidgetItem *itemOf(qint32 message) const;
    void showMark(qint32 message);

    // Saving
    void withCurrentHeldMessage(const std::function<void(qint32 message, const QByteArray &held)> &save);
    void saveMessage();
    void saveAttachments();

    // The person's answers to the mailbox
    void trustCertificate(const Certificate &certificate, Answer answer) override;
    void sendPasswordUnencrypted(const QString &server, Answer answer) override;
    void closeAnyway(const QString &title, const QString &question, Answer answer) override;
    void tell(const QString &message) override;

    modQuillbox &mod;
    AccountSettings &account;
    Mailbox &mailbox;
    bool closeRequested = false;

    // Entries listed but not yet in the list: the list takes them in batches, a few times a
    // second, so that a large mailbox is not held up by drawing the list once per header.
    QList<QListWidgetItem *> pendingEntries;
    QTimer subjectBatchTimer;
    QString latestProgress;
    QTimer progressTimer;

    // Controls
    QPushButton *cmdConnect = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cmdRset = nullptr;
    QPushButton *cmdDC = nullptr;
    SubjectList *lstHeaders = nullptr;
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
    QString lastFolder;   // where the person last saved something, for the next file dialog
};
