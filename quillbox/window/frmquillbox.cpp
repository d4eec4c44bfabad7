#include "window/frmquillbox.h"

#include "mailbox/messagetable.h"
#include "platform/msgbox.h"
#include "platform/statusline.h"
#include "platform/subjecttable.h"
#include "platform/tabstrip.h"
#include "platform/textview.h"
#include "window/designedlayout.h"
#include "window/messagelistmodel.h"
#include "window/messagesortmodel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QShortcut>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>


namespace {
// Positions and sizes are designed in twips; at 96 dots per inch 15 twips make one pixel.
constexpr int px(int twips) { return twips / 15; }
QRect twipRect(int left, int top, int width, int height)
{
    return {px(left), px(top), px(width), px(height)};
}

// A password box shows "*" for every character, whatever the style would draw.
class AsteriskPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption,
                        const QString &toolTip, const QRect &geometry)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setGeometry(geometry);
    // Enter presses the button that has the focus, as in a dialog.
    button->setAutoDefault(true);
    return button;
}

QLineEdit *makeBox(QWidget *parent, const char *name, const QString &toolTip, const QRect &geometry,
                   bool readOnly)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(toolTip);
    box->setAccessibleName(toolTip);
    box->setGeometry(geometry);
    box->setReadOnly(readOnly);
    return box;
}

TextView *makeLog(QWidget *parent, const char *name, const QString &toolTip)
{
    auto *log = new TextView(parent);
    log->setObjectName(QLatin1String(name));
    log->setToolTip(toolTip);
    log->setAccessibleName(toolTip);
    log->setGeometry(twipRect(0, 0, 8775, 3375));
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return log;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, int rightEdgeTwips,
                  QWidget *buddy)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(buddy);
    // The label sizes itself to its caption; the right edges of the labels line up, and each
    // stands on the line of its box.
    label->adjustSize();
    label->move(qMax(0, px(rightEdgeTwips) - label->width()),
                buddy->y() + (buddy->height() - label->height()) / 2);
    return label;
}
}

frmQuillbox::frmQuillbox(modQuillbox &settings, Accounts &accounts, ViewSettings &view, Mailbox &mailbox,
                         QWidget *parent)
    : QWidget(parent, Qt::Window)
    , mod(settings)
    , accounts(accounts)
    , shownKey(accounts.keys().constFirst())
    , view(view)
    , mailbox(mailbox)
{
    mailbox.setQuestions(this);
    createControls();
    connectMailbox();
    connectingClock.setInterval(1000);
    connect(&connectingClock, &QTimer::timeout, this, [this] {
        ++secondsConnecting;
        showConnecting();
    });
    progressTimer.setSingleShot(true);
    progressTimer.setInterval(100);
    connect(&progressTimer, &QTimer::timeout, this, &frmQuillbox::refreshProgress);
    Form_Initialize();
    {
        const QSignalBlocker loading(chkReadable);
        chkReadable->setChecked(view.readableView());
    }
    Form_Load();
}

frmQuillbox::~frmQuillbox()
{
    mailbox.setQuestions(nullptr);
    mailbox.disconnect(this);
}

void frmQuillbox::createControls()
{
    setObjectName(QStringLiteral("frmQuillbox"));
    setWindowTitle(QStringLiteral("Quillbox"));
    resize(px(9330), px(6720));
    // The layout is drawn for a small dialog font of 8 points.
    QFont dialogFont = font();
    dialogFont.setPointSizeF(8);
    setFont(dialogFont);

    cmdConnect = makeButton(this, "cmdConnect", tr("Connect"), tr("Connects and fetches headers"),
                            twipRect(120, 120, 1215, 495));
    cmdConnect->setDefault(true);
    cmdDelete = makeButton(this, "cmdDelete", tr("Delete"), tr("Deletes selected message"),
                           twipRect(120, 765, 1215, 495));
    cmdRset = makeButton(this, "cmdRset", tr("Reset"), tr("Resets (cancels) deletions"),
                         twipRect(120, 1395, 1215, 495));
    cmdDC = makeButton(this, "cmdDC", tr("Disconnect"),
                       tr("Disconnects from server, commits all deletions"),
                       twipRect(120, 2040, 1215, 495));
    cmdDelete->setEnabled(false);
    cmdRset->setEnabled(false);
    cmdDC->setEnabled(false);

    createList();

    txtFrom = makeBox(this, "txtFrom", tr("Name of sender"), twipRect(1440, 2040, 3255, 495), true);
    txtDate = makeBox(this, "txtDate", tr("Date sent"), twipRect(4800, 2040, 2775, 495), true);
    txtBytes = makeBox(this, "txtBytes", tr("Number of bytes"), twipRect(7680, 2040, 1575, 495), true);

    tabOutput = new TabStrip(this);
    tabOutput->setObjectName(QStringLiteral("tabOutput"));
    tabOutput->setAccessibleName(tr("Pages"));
    tabOutput->setGeometry(twipRect(120, 2640, 9135, 3975));
    tabOutput->addTab(tr("Text"), tr("Message text"));
    tabOutput->addTab(tr("Status"), tr("Server status"));
    tabOutput->addTab(tr("Settings"), tr("User and server configuration"));

    // The pages lie over the tab strip, all visible and enabled; the one in front is the one
    // seen. Covered pages keep their places in the tab order and their access keys.
    for (int i = 0; i < 3; ++i) {
        fraHolder[i] = new QFrame(this);
        fraHolder[i]->setObjectName(QStringLiteral("fraHolder(%1)").arg(i));
        fraHolder[i]->setGeometry(twipRect(240, 3120, 8775, 3375));
        fraHolder[i]->setFrameShape(QFrame::NoFrame);
        fraHolder[i]->setAutoFillBackground(true);
    }
    txtOutput = makeLog(fraHolder[0], "txtOutput", tr("Message body text"));
    txtStatus = makeLog(fraHolder[1], "txtStatus", tr("Server status messages"));

    fraTab0 = new QFrame(fraHolder[2]);
    fraTab0->setObjectName(QStringLiteral("fraTab(0)"));
    fraTab0->setGeometry(twipRect(1680, 0, 5175, 2895));
    fraTab0->setFrameShape(QFrame::Box);
    fraTab0->setFrameShadow(QFrame::Plain);

    txtServer = makeBox(fraTab0, "txtServer", tr("Address of your POP server"),
                        twipRect(1080, 360, 3975, 375), false);
    txtID = makeBox(fraTab0, "txtID", tr("Your email account name"),
                    twipRect(1080, 1080, 3975, 375), false);
    txtPW = makeBox(fraTab0, "txtPW", tr("Your email account password"),
                    twipRect(1080, 1800, 3975, 375), false);
    txtPW->setEchoMode(QLineEdit::Password);
    txtPW->setAttribute(Qt::WA_InputMethodEnabled, false);
    auto *asterisks = new AsteriskPasswordStyle;
    asterisks->setParent(txtPW);
    txtPW->setStyle(asterisks);
    const int labelsRightEdge = 900;   // 180 twips left of the boxes
    lblServer = makeLabel(fraTab0, "lblServer", tr("&Server: "), labelsRightEdge, txtServer);
    lblID = makeLabel(fraTab0, "lblID", tr("&ID: "), labelsRightEdge, txtID);
    lblPW = makeLabel(fraTab0, "lblPW", tr("&Password: "), labelsRightEdge, txtPW);

    chkPersistPW = new QCheckBox(tr("Remember Password?"), fraTab0);
    chkPersistPW->setObjectName(QStringLiteral("chkPersistPW"));
    chkPersistPW->setToolTip(tr("If checked, you won't have to re-enter password"));
    chkPersistPW->setGeometry(twipRect(240, 2400, 2175, 375));
    chkPersistPW->resize(qMax(chkPersistPW->width(), chkPersistPW->sizeHint().width()),
                         chkPersistPW->height());
    cmdSave = makeButton(fraTab0, "cmdSave", tr("Sa&ve"), tr("Saves the server, account and password settings"),
                         twipRect(3240, 2280, 1215, 495));
    cmdSave->setEnabled(false);

    // Beside the account's frame, what marks mail by rule.
    cmdRules = makeButton(fraHolder[2], "cmdRules", tr("Ru&les..."), tr("Lists the rules on senders, to remove them"),
                          twipRect(6960, 120, 1215, 375));
    chkMarkSpam = new QCheckBox(tr("Mar&k spam"), fraHolder[2]);
    chkMarkSpam->setObjectName(QStringLiteral("chkMarkSpam"));
    chkMarkSpam->setToolTip(tr("Marks every message the server judged spam as soon as it is listed; nothing is "
                               "deleted before Disconnect"));
    chkMarkSpam->setGeometry(twipRect(6960, 600, 1755, 375));
    createAccountControls();

    // The Text page's one switch sits where the layout has room: at the right end of the row of
    // tabs, clear of the tabs themselves.
    chkReadable = new QCheckBox(tr("&Readable"), this);
    chkReadable->setObjectName(QStringLiteral("chkReadable"));
    chkReadable->setToolTip(tr("Shows the message decoded, with its attachments listed, instead of as the "
                               "server sent it"));
    chkReadable->adjustSize();
    chkReadable->move(px(9135) - chkReadable->width(), px(2640) + (px(480) - chkReadable->height()) / 2);
    chkReadable->raise();

    // Tab order: Connect, Disconnect, Delete, Reset, the list, Date, From, Bytes, the tabs, the
    // two text pages with the Text page's switch, then the settings.
    const QList<QWidget *> order = {cmdConnect, cmdDC,       cmdDelete, cmdRset,   lstHeaders,
                                    txtDate,    txtFrom,     txtBytes,  tabOutput, txtOutput,
                                    chkReadable, txtStatus,  txtServer, txtID,     txtPW,
                                    chkPersistPW, cmdSave,   cboAccount, cmdAccountNew, cmdAccountRemove,
                                    chkWatch,   spnMinutes,  cmdCheckNow, cmdRules, chkMarkSpam};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    // What assistive technology announces for each control: what it is, without access-key marks;
    // the tool tip, where there is one, describes it further. The boxes and the text views are
    // named by their tool tips.
    const std::pair<QWidget *, QString> accessibleNames[] = {
        {cmdConnect, tr("Connect")},
        {cmdDelete, tr("Delete")},
        {cmdRset, tr("Reset")},
        {cmdDC, tr("Disconnect")},
        {lstHeaders, tr("Subjects of the messages on the server")},
        {fraHolder[0], tr("Message text page")},
        {fraHolder[1], tr("Server status page")},
        {fraHolder[2], tr("Settings page")},
        {fraTab0, tr("Account settings")},
        {lblServer, tr("Server")},
        {lblID, tr("ID")},
        {lblPW, tr("Password")},
        {chkPersistPW, tr("Remember password")},
        {chkReadable, tr("Readable view")},
        {cmdSave, tr("Save")},
        {cmdRules, tr("Rules")},
        {cboAccount, tr("Account")},
        {cmdAccountNew, tr("New account")},
        {cmdAccountRemove, tr("Remove account")},
        {chkWatch, tr("Check for new mail every")},
        {spnMinutes, tr("Minutes between checks")},
        {cmdCheckNow, tr("Check now")},
        {chkMarkSpam, tr("Mark server spam")},
    };
    for (const auto &[control, name] : accessibleNames) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(control->toolTip());
    }

    connect(tabOutput, &TabStrip::Click, this, &frmQuillbox::tabOutput_Click);
    connect(txtServer, &QLineEdit::textChanged, this, &frmQuillbox::txtServer_Change);
    connect(txtID, &QLineEdit::textChanged, this, &frmQuillbox::txtID_Change);
    connect(txtPW, &QLineEdit::textChanged, this, &frmQuillbox::txtPW_Change);
    connect(chkPersistPW, &QCheckBox::stateChanged, this, &frmQuillbox::chkPersistPW_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmQuillbox::cmdSave_Click);
    connect(cmdConnect, &QPushButton::clicked, this, &frmQuillbox::cmdConnect_Click);
    connect(cmdDC, &QPushButton::clicked, this, &frmQuillbox::cmdDC_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmQuillbox::cmdDelete_Click);
    connect(cmdRset, &QPushButton::clicked, this, &frmQuillbox::cmdRset_Click);
    connect(chkReadable, &QCheckBox::toggled, this, &frmQuillbox::chkReadable_Click);
    connect(cmdRules, &QPushButton::clicked, this, &frmQuillbox::cmdRules_Click);
    connect(chkMarkSpam, &QCheckBox::toggled, this, &frmQuillbox::chkMarkSpam_Click);
    createActions();
    createAccessKeys();

    // Below the designed layout, the status line; the window grows by its height.
    statusLine = new StatusLine(this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    layout = new DesignedLayout(this, statusLine);
    setMinimumSize(layout->designedWindowSize());
    resize(layout->designedWindowSize());

    cmdConnect->setFocus();
}

// The list of messages: a table over the mailbox's own, sorted as the person chooses by a click on
// a column's header.
void frmQuillbox::createList()
{
    lstHeaders = new SubjectTable(this);
    lstHeaders->setObjectName(QStringLiteral("lstHeaders"));
    lstHeaders->setToolTip(tr("List of subjects -- double-click to retrieve body"));
    lstHeaders->setGeometry(twipRect(1440, 0, 7815, 1845));
    messageList = new MessageListModel(&mailbox.table(), this);
    messageList->setPalette(lstHeaders->palette());
    sortedMessages = new MessageSortModel(messageList, this);
    lstHeaders->setModel(sortedMessages);
    connect(lstHeaders->selectionModel(), &QItemSelectionModel::currentChanged, this, &frmQuillbox::lstHeaders_Click);
    connect(lstHeaders->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &frmQuillbox::updateEnabledState);
    connect(lstHeaders, &QAbstractItemView::activated, this, &frmQuillbox::lstHeaders_DblClick);
}

// Access keys for the buttons and tabs whose captions name none: the captions stay as they are,
// and assistive technology announces the keys with the controls. Ctrl+Tab and Ctrl+Shift+Tab go
// from tab to tab.
void frmQuillbox::createAccessKeys()
{
    cmdConnect->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));
    cmdDelete->setShortcut(QKeySequence(Qt::ALT | Qt::Key_D));
    cmdRset->setShortcut(QKeySequence(Qt::ALT | Qt::Key_E));
    cmdDC->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    const std::pair<QKeySequence, int> pages[] = {{QKeySequence(Qt::ALT | Qt::Key_T), 1},
                                                  {QKeySequence(Qt::ALT | Qt::Key_U), 2},
                                                  {QKeySequence(Qt::ALT | Qt::Key_G), 3}};
    for (const auto &[keys, position] : pages)
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [this, position] { showPage(position); });
    const auto step = [this](int by) { showPage((tabOutput->SelectedItem() - 1 + by + 3) % 3 + 1); };
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this,
            [step] { step(1); });
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), this), &QShortcut::activated, this,
            [step] { step(-1); });
}

// What can be done with the chosen messages besides the buttons: saving, from the keyboard and
// from the context menus of the list and the body box, and Delete from the list's own key.
void frmQuillbox::createActions()
{
    saveMessageAction = new QAction(tr("&Save Message..."), this);
    saveMessageAction->setShortcut(QKeySequence::Save);
    connect(saveMessageAction, &QAction::triggered, this, &frmQuillbox::saveMessage);
    saveAttachmentsAction = new QAction(tr("Save A&ttachments..."), this);
    saveAttachmentsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    connect(saveAttachmentsAction, &QAction::triggered, this, &frmQuillbox::saveAttachments);
    deleteAction = new QAction(tr("&Delete"), this);
    deleteAction->setShortcut(QKeySequence::Delete);
    deleteAction->setShortcutContext(Qt::WidgetShortcut);
    connect(deleteAction, &QAction::triggered, this, &frmQuillbox::cmdDelete_Click);
    for (QAction *action : {saveMessageAction, saveAttachmentsAction, deleteAction})
        action->setEnabled(false);

    addActions({saveMessageAction, saveAttachmentsAction});
    lstHeaders->setContextMenuPolicy(Qt::ActionsContextMenu);
    lstHeaders->addActions({saveMessageAction, saveAttachmentsAction, deleteAction});
    txtOutput->addActions({saveMessageAction, saveAttachmentsAction});
    createTriageActions();
}

void frmQuillbox::connectMailbox()
{
    connect(&mailbox, &Mailbox::logged, this, &frmQuillbox::appendStatus);
    connect(&mailbox, &Mailbox::stateChanged, this, &frmQuillbox::onStateChanged);
    connect(&mailbox, &Mailbox::opened, this, &frmQuillbox::onOpened);
    connect(&mailbox, &Mailbox::markedByRule, this, &frmQuillbox::showMarkedByRule);
    connect(&mailbox, &Mailbox::cleared, messageList, &MessageListModel::reset);
    connect(&mailbox, &Mailbox::listingRestarted, messageList, &MessageListModel::reset);
    connect(&mailbox, &Mailbox::entryListed, messageList, &MessageListModel::entryListed);
    connect(&mailbox, &Mailbox::entriesResized, messageList, &MessageListModel::entriesResized);
    connect(&mailbox, &Mailbox::entryChanged, this, [this](qint32 message) {
        messageList->entryChanged(message);
        updateEnabledState();
    });
    connect(&mailbox, &Mailbox::listingProgress, this, [this](qint32 listed, qint32 count) {
        showProgress(tr("%1 of %2").arg(listed).arg(count));
        statusLine->showActivity(StatusLine::listing(listed, count));
    });
    connect(&mailbox, &Mailbox::bodyProgress, this, [this](qint32 message, qint64 received, qint64 expected) {
        const QLocale locale;
        showProgress(tr("message %1: %2 of %3")
                         .arg(message)
                         .arg(locale.formattedDataSize(received),
                              expected > 0 ? locale.formattedDataSize(expected) : tr("unknown size")));
    });
    connect(&mailbox, &Mailbox::waitingChanged, this, [this](bool waiting) {
        if (waiting)
            setCursor(Qt::BusyCursor);
        else
            unsetCursor();
        updateEnabledState();
    });
    connect(&mailbox, &Mailbox::idle, this, [this] {
        showProgress({});
        updateEnabledState();
    });
    // A close asked for while the mailbox had something to finish happens once it has.
    connect(&mailbox, &Mailbox::closed, this, [this] {
        if (closeRequested)
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    });
}

void frmQuillbox::Form_Load()
{
    fraHolder[0]->raise();
}

// The one place that enables and disables the controls. Until the first Connect they stand as
// laid out.
void frmQuillbox::updateEnabledState()
{
    const Mailbox::State state = mailbox.state();
    const bool disconnected = state == Mailbox::State::Disconnected && !mailbox.isBusy();
    // Single-message commands wait until the listing is done and no other step is under way.
    const bool ready = mailbox.isReady();
    const qint32 selected = selectedMessage();

    cmdConnect->setEnabled(disconnected);
    // Disconnect is a Stop as well: usable from the moment Connect is pressed.
    cmdDC->setEnabled(!disconnected);
    const QList<qint32> chosen = selectedMessages();
    const bool anyUnmarked = std::any_of(chosen.cbegin(), chosen.cend(),
                                         [this](qint32 n) { return !mailbox.messages()[n].Deleted; });
    cmdDelete->setEnabled(ready && anyUnmarked);
    deleteAction->setEnabled(cmdDelete->isEnabled());
    for (QAction *byRule : {actBlockSender, actBlockDomain, actTrustSender, actMarkSender})
        byRule->setEnabled(ready && !chosen.isEmpty());
    actMarkServerSpam->setEnabled(ready);
    cmdRset->setEnabled(ready && mailbox.anyMarked());
    // Another account is chosen, added or removed only while none is connected.
    for (QWidget *accountControl : {static_cast<QWidget *>(cboAccount), static_cast<QWidget *>(cmdAccountNew),
                                    static_cast<QWidget *>(cmdAccountRemove)})
        accountControl->setEnabled(disconnected);
    // A message kept whole can be saved after the connection has ended; another is retrieved first.
    const bool canSave = selected > 0 && (ready || (!mailbox.isBusy() && mailbox.table().isRetrieved(selected)));
    saveMessageAction->setEnabled(canSave);
    saveAttachmentsAction->setEnabled(canSave);
    const bool listUsable = state == Mailbox::State::Listing || state == Mailbox::State::Ready;
    // The list's focus would go on to the read-only boxes; it goes to Connect, the next step.
    if (!listUsable && lstHeaders->hasFocus())
        focusConnectWhenEnabled = true;
    lstHeaders->setEnabled(listUsable);
    if (disconnected && std::exchange(focusConnectWhenEnabled, false))
        cmdConnect->setFocus();
}

// The window title tells how far a long step has come; empty when none is running. It shows the
// first figure at once and then the latest at most ten times a second, also while a slow reply is
// awaited and no new figure comes.
void frmQuillbox::showProgress(const QString &progress)
{
    latestProgress = progress;
    if (progress.isEmpty()) {
        progressTimer.stop();
        setWindowTitle(QStringLiteral("Quillbox"));
        return;
    }
    if (!progressTimer.isActive())
        refreshProgress();
}

void frmQuillbox::refreshProgress()
{
    if (latestProgress.isEmpty())
        return;
    const QString title = QStringLiteral("Quillbox - %1").arg(latestProgress);
    if (windowTitle() != title)
        setWindowTitle(title);
    progressTimer.start();
}

// Brings up a page as the person would: its tab selected, its frame in front.
void frmQuillbox::showPage(int position)
{
    tabOutput->SelectItem(position);
    tabOutput_Click();
}

void frmQuillbox::tabOutput_Click()
{
    fraHolder[tabOutput->SelectedItem() - 1]->raise();
    if (tabOutput->SelectedItem() != 3)
        return;
    // The last move wins: the focus ends in the first empty box, server before account before
    // password. Blanks count as filled.
    txtServer->setFocus();
    if (txtPW->text().isEmpty())
        txtPW->setFocus();
    if (txtID->text().isEmpty())
        txtID->setFocus();
    if (txtServer->text().isEmpty())
        txtServer->setFocus();
}

// Every writer of the status log adds its piece right after the current text: no separator, no
// line break. The server's replies bring their own line ends.
void frmQuillbox::appendStatus(const QString &piece)
{
    txtStatus->append(piece);
}

// Enter presses Connect, the window's default button, unless a button with the focus took it.
void frmQuillbox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter in the minutes box ends the number, as in a dialog; it connects nothing.
    if (enter && focusWidget() == spnMinutes) {
        event->accept();
        return;
    }
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (cmdConnect->isEnabled())
            cmdConnect->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmQuillbox::closeEvent(QCloseEvent *event)
{
    // While the mailbox still has something to finish (a reply under way, the farewell, marks to
    // carry out) the window stays: it closes as soon as the mailbox is done.
    if (!Form_Unload()) {
        closeRequested = true;
        event->ignore();
        return;
    }
    rememberView();
    closeRequested = false;
    if (quitRequested)
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    // While something is watched, Quillbox goes on in the tray; the first time, it says so.
    if (staysInTray && !quitRequested) {
        event->ignore();
        hide();
        if (!view.toldAboutTray()) {
            MsgBox(nullptr, tr("Quillbox goes on checking for new mail in the tray. Choose Quit from its menu to end "
                               "it."));
            if (const std::optional<QString> problem = view.setToldAboutTray())
                qWarning("The settings could not be written: %s", qPrintable(*problem));
        }
        emit hiddenToTray();
        return;
    }
    event->accept();
}

void frmQuillbox::quit()
{
    quitRequested = true;
    if (isHidden()) {
        // Hidden in the tray, the window has given up its connection already.
        if (Form_Unload()) {
            QCoreApplication::quit();
            return;
        }
        closeRequested = true;
        return;
    }
    close();
}

void frmQuillbox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!std::exchange(viewRestored, true))
        restoreView();
}

// The window as the person left it: its size and place, and the list's columns.
void frmQuillbox::restoreView()
{
    if (const QByteArray geometry = view.windowGeometry(); !geometry.isEmpty())
        restoreGeometry(geometry);
    if (const QByteArray columns = view.listColumns(); !columns.isEmpty())
        lstHeaders->header()->restoreState(columns);
    // The person's order is kept only for the columns: a list starts in the server's order.
    lstHeaders->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

void frmQuillbox::rememberView()
{
    if (const std::optional<QString> problem = view.remember(saveGeometry(), lstHeaders->header()->saveState()))
        qWarning("The window's size and columns could not be kept: %s", qPrintable(*problem));
}
