// The life of a connection: log in, count the messages, list every header, and end with QUIT.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"
#include "platform/settingsstore.h"
#include "platform/textview.h"
#include "text/messageheader.h"
#include "text/elide.h"
#include "text/replyfields.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {
using Shape = Pop3Session::Shape;
const QString PlainPasswordSection = QStringLiteral("PlainPassword");
const QString Allowed = QStringLiteral("allowed");
}

void frmQuillbox::cmdConnect_Click()
{
    if (serverHandlers > 0 || state != ConnectionState::Disconnected)
        return;
    ServerHandler handler(*this);
    lstHeaders->clear();
    txtOutput->clear();
    txtStatus->clear();
    txtFrom->clear();
    txtDate->clear();
    txtBytes->clear();
    Messages = QVector<MessageEntry>(1);
    cmdSave->setEnabled(false);
    // One load of the settings; the connection uses what it loaded.
    if (!EnsureSettings())
        return;
    if (!Login())
        return;
    if (!FetchHeaders())
        return;
    setState(ConnectionState::Ready);
}

bool frmQuillbox::Login()
{
    setState(ConnectionState::Connecting);
    const Pop3Reply greeting = pop3->open(mod.Server);
    if (stopAfterReply(greeting))
        return false;
    // The greeting and the account name: a refusal is noted before the disconnection.
    const Refusal beforePassword{QStringLiteral("Quillbox: Login failure!"), {}, {}};
    if (!greeting.ok()) {
        endAfterRefusal(beforePassword);
        return false;
    }
    setState(ConnectionState::LoggingIn);
    if (!secureConnection())
        return false;
    if (!commandStep(QStringLiteral("USER ") + mod.ID, Shape::Status, beforePassword))
        return false;
    return commandStep(QStringLiteral("PASS ") + mod.PW, Shape::Status,
                       {{}, QStringLiteral("***Quillbox: Login failure!"), {}})
        .has_value();
}

// Before the password goes out: TLS when the server offers it (RFC 2595), and a password in the
// clear only to this machine or with the person's consent.
bool frmQuillbox::secureConnection()
{
    auto offered = pop3->capabilities();
    if (offered && !pop3->stopRequested() && !pop3->isEncrypted() && offered->stls) {
        const Pop3Reply stls = pop3->exchange(QStringLiteral("STLS"), Shape::Status);
        if (stls.ok()) {
            if (!pop3->startTls()) {
                setState(ConnectionState::Disconnected);
                return false;
            }
            // What was offered over the plain connection no longer counts.
            offered = pop3->capabilities();
        } else if (!stls.broken()) {
            offered->stls = false;
        }
    }
    if (!offered) {
        setState(ConnectionState::Disconnected);
        return false;
    }
    // Disconnect pressed meanwhile: nothing goes out but QUIT, and nobody is asked anything.
    if (pop3->stopRequested()) {
        endConnection(false);
        return false;
    }
    pipelining = offered->pipelining;
    if (pop3->isEncrypted() || pop3->peerIsLocal() || plainPasswordAllowed())
        return true;
    appendStatus(tr("***Quillbox: The password was not sent: %1 offers no encryption")
                     .arg(pop3->serverKey()));
    endConnection(false);
    return false;
}

// Asked once per server; a Yes is remembered like a trusted certificate, a No asks again next time.
bool frmQuillbox::plainPasswordAllowed()
{
    const QString server = pop3->serverKey();
    if (store.GetSetting(PlainPasswordSection, server, QString()) == Allowed)
        return true;
    const MsgBoxAnswer answer = MsgBox(
        this,
        tr("The server %1 offers no encryption. Your password would travel over the network "
           "unencrypted, readable by anyone on the way.\n\nSend the password anyway, to this "
           "server from now on?")
            .arg(server),
        MsgBoxStyle::YesNoWarningNoDefault);
    if (answer != MsgBoxAnswer::Yes)
        return false;
    store.SaveSetting(PlainPasswordSection, server, Allowed);
    if (const auto problem = store.Flush())
        MsgBox(this, tr("The answer is kept for this connection only: %1").arg(*problem));
    return true;
}

bool frmQuillbox::FetchHeaders()
{
    setState(ConnectionState::Listing);
    const auto stat = commandStep(QStringLiteral("STAT"), Shape::Status,
                                  {{}, {}, QStringLiteral("STAT failure!")});
    if (!stat)
        return false;
    const qint32 count = messageCount(stat->statusLine + QStringLiteral("\r\n"));
    if (count == 0) {
        cmdDC_Click();
        return false;
    }

    // The replies come strictly in order, whether one command or many are in flight.
    const qsizetype inFlight = pipelining ? HeadersInFlight : 1;
    // Many servers leave the size out of their answer to TOP; when the first accepted TOP brings
    // none, one LIST gives every size.
    std::optional<QHash<qint32, qint32>> listedSizes;
    bool sizesChecked = false;
    bool sizesAsked = false;
    qint32 asked = 0;
    qint32 listed = 0;
    Messages.reserve(qMin<qsizetype>(count, 100000) + 1);
    sinceProgressShown.start();
    // Bounded: every turn takes one reply, and no more are asked for than there are messages
    // plus one LIST.
    while (listed < count || (sizesAsked && !listedSizes)) {
        // The window is refilled once half of it has been answered, so that the commands go out
        // in batches.
        if (pop3->commandsInFlight() <= inFlight / 2) {
            while (asked < count && pop3->commandsInFlight() < inFlight
                   && pop3->bytesUnread() < UnreadBytesLimit)
                pop3->send(QStringLiteral("TOP %1 1").arg(++asked), Shape::Multiline);
        }
        const Pop3Reply reply = pop3->next();
        if (stopAfterReply(reply))
            return false;
        if (reply.command == QLatin1String("LIST")) {
            listedSizes = listSizes(QString::fromLatin1(reply.bytes));
            for (qint32 earlier = 1; earlier <= listed; ++earlier)
                Messages[earlier].Bytes = listedSizes->value(earlier, 0);
            continue;
        }

        const qint32 n = ++listed;
        Messages.resize(qsizetype(n) + 1);
        MessageEntry &entry = Messages[n];
        listHeader(reply, entry);
        const std::optional<qint32> size = statusLineSize(reply.statusLine);
        if (!sizesChecked && reply.ok()) {
            sizesChecked = true;
            if (!size) {
                pop3->send(QStringLiteral("LIST"), Shape::Multiline);
                sizesAsked = true;
            }
        }
        entry.Bytes = listedSizes ? listedSizes->value(n, 0) : size.value_or(0);
        if (!subjectBatchTimer.isActive())
            subjectBatchTimer.start();
        if (sinceProgressShown.elapsed() >= 100)
            showProgress(tr("%1 of %2").arg(n).arg(count));
    }

    showPendingSubjects();
    showProgress({});
    lstHeaders->setCurrentRow(0);
    return true;
}

void frmQuillbox::cmdDC_Click()
{
    // Pressed while a reply is awaited: a Stop. The handler that waits ends the connection.
    if (pop3->isWaiting()) {
        pop3->stop();
        return;
    }
    if (state == ConnectionState::Disconnected)
        return;
    ServerHandler handler(*this);
    endConnection(false);
}

// "QUIT", and the window as after any disconnection. When the QUIT after a refusal fails too,
// the person decides whether to give the connection up.
void frmQuillbox::endConnection(bool askWhenQuitFails)
{
    const ConnectionState before = state;
    setState(ConnectionState::Quitting);
    const Pop3Reply farewell = pop3->quit();
    if (farewell.broken() && askWhenQuitFails && !pop3->stopRequested()) {
        const MsgBoxAnswer answer = MsgBox(this, QStringLiteral("Attempt to close connection anyway?"),
                                           MsgBoxStyle::YesNoWarningYesDefault,
                                           QStringLiteral("QUIT failure!"));
        if (answer == MsgBoxAnswer::No) {
            setState(before);
            return;
        }
    }
    setState(ConnectionState::Disconnected);
}

// One command and its reply. A refused command ends the connection, with the refusal's notes
// before or after the QUIT; a broken connection leaves the window disconnected. The reply is
// returned only when it was accepted and no Stop is pending.
std::optional<Pop3Reply> frmQuillbox::commandStep(const QString &command, Pop3Session::Shape shape,
                                                  const Refusal &refusal)
{
    const Pop3Reply reply = pop3->exchange(command, shape);
    if (stopAfterReply(reply))
        return std::nullopt;
    if (reply.ok())
        return reply;
    endAfterRefusal(refusal);
    return std::nullopt;
}

void frmQuillbox::endAfterRefusal(const Refusal &refusal)
{
    if (!refusal.noteBeforeQuit.isEmpty())
        appendStatus(refusal.noteBeforeQuit);
    endConnection(true);
    if (!refusal.noteAfterQuit.isEmpty())
        appendStatus(refusal.noteAfterQuit);
    if (!refusal.boxAfterQuit.isEmpty())
        MsgBox(this, refusal.boxAfterQuit);
}

// After a reply: whether the conversation ends here. A broken connection has ended already (the
// session logged why); a Stop ends it with QUIT.
bool frmQuillbox::stopAfterReply(const Pop3Reply &reply)
{
    if (reply.broken()) {
        setState(ConnectionState::Disconnected);
        return true;
    }
    if (!pop3->stopRequested())
        return false;
    endConnection(false);
    return true;
}

// The entry's fields from a reply to "TOP", and its line in the list: the subject, or what
// stands in for it, with the fields as received in the tool tip.
void frmQuillbox::listHeader(const Pop3Reply &reply, MessageEntry &entry)
{
    const MessageHeader header = readMessageHeader(reply.bytes);
    entry.From = header.from.shown;
    entry.Subject = header.subject.shown;
    entry.Date = header.date.shown;

    // A stand-in lines up with the subjects, which keep the blank after their colon.
    QString shown = elided(entry.Subject, ShownFieldLimit);
    if (!reply.ok())
        shown = u' ' + tr("(header not available: %1)").arg(elided(reply.statusLine, ShownFieldLimit));
    else if (!header.subject.present)
        shown = u' ' + tr("(no subject)");
    auto *item = new QListWidgetItem(shown);
    QStringList received;
    const auto addRaw = [&received](const char *name, const HeaderField &field) {
        if (field.present)
            received << QLatin1String(name) + elided(field.raw, ShownFieldLimit);
    };
    addRaw("From:", header.from);
    addRaw("Subject:", header.subject);
    addRaw("Date:", header.date);
    item->setToolTip(received.join(u'\n'));
    pendingEntries.append(item);
}

void frmQuillbox::showPendingSubjects()
{
    subjectBatchTimer.stop();
    for (QListWidgetItem *item : std::as_const(pendingEntries))
        lstHeaders->addItem(item);
    pendingEntries.clear();
}

void frmQuillbox::Form_Unload()
{
    if (state == ConnectionState::Disconnected)
        return;
    // Closing never waits long: the farewell gets only the short grace of a Stop.
    pop3->stop();
    ServerHandler handler(*this);
    endConnection(false);
}
