#include "session/pop3session.h"

#include "text/replyfields.h"
#include "text/serveraddress.h"
#include "text/statusline.h"

#include <utility>

namespace {
const QByteArray LineEnd = QByteArrayLiteral("\r\n");
// A multi-line reply ends with a line of a single "." (RFC 1939); the line end before it may be
// the status line's own.
const QByteArray ClosingLine = QByteArrayLiteral("\r\n.\r\n");
}

Pop3Session::Pop3Session(QObject *parent)
    : QObject(parent)
    , tcpIn(new SocketControl(this))
    , isLocalPeer([](const QHostAddress &peer) { return peer.isLoopback(); })
{
    tcpIn->setObjectName(QStringLiteral("tcpIn"));
    connect(tcpIn, &SocketControl::DataArrival, this, &Pop3Session::onDataArrival);
    connect(tcpIn, &SocketControl::Closed, this, &Pop3Session::onClosed);
    connect(tcpIn, &SocketControl::Error, this, &Pop3Session::onError);
    connect(tcpIn, &SocketControl::Encrypted, this, [this] {
        if (!tlsDone)
            return;
        const auto done = std::exchange(tlsDone, {});
        updateWaiting();
        if (tlsReceiver)
            done(true);
    });
    connect(&clock, &QTimer::timeout, this, &Pop3Session::checkClock);
}

Pop3Session::~Pop3Session()
{
    tcpIn->disconnect(this);
}

void Pop3Session::setReplyTimeout(int milliseconds)
{
    replyTimeoutMs = milliseconds;
}

void Pop3Session::setLocalPeerPolicy(std::function<bool(const QHostAddress &)> isLocal)
{
    isLocalPeer = std::move(isLocal);
}

bool Pop3Session::peerIsLocal() const
{
    return isLocalPeer(tcpIn->peerAddress());
}

// Nothing of a conversation is carried into the next one, and nobody is answered for it.
void Pop3Session::dropConversation()
{
    pending.clear();
    held.clear();
    answered.clear();
    partial = Partial();
    inbox.clear();
    inboxRead = 0;
    outgoing.clear();
    tlsDone = {};
}

void Pop3Session::open(const QString &server, QObject *receiver, ReplyHandler onGreeting)
{
    ++generation;
    dropConversation();
    quitting = false;
    stopping = false;
    clockHeld = false;
    ended = false;
    unasked = false;
    pipeliningAllowed = false;
    failure.clear();
    lastSocketFailure = {};

    pending.enqueue({{}, receiver, std::move(onGreeting)});
    updateWaiting();
    // A connection that cannot even be started fails on the next turn of the event loop, like
    // every other failure, and never inside this call.
    const auto failSoon = [this, connection = generation](int number, const QString &description) {
        QMetaObject::invokeMethod(this, [this, connection, number, description] {
            if (connection == generation)
                failSocket(number, description);
        }, Qt::QueuedConnection);
    };
    const auto address = parseServerAddress(server);
    if (!address) {
        failSoon(winsock::invalidArgument, tr("The server address \"%1\" is not a host name, host:port or "
                                              "[IPv6 address]:port").arg(server));
        return;
    }
    serverName = ::serverKey(server);
    const auto refused = tcpIn->Connect(address->host, address->port,
                                        address->implicitTls ? SocketControl::Security::ImplicitTls
                                                             : SocketControl::Security::Plain);
    if (refused)
        failSoon(refused->number, refused->description);
}

void Pop3Session::startTls(QObject *receiver, std::function<void(bool encrypted)> done)
{
    tlsReceiver = receiver;
    tlsDone = std::move(done);
    updateWaiting();
    if (const auto refused = tcpIn->StartTls()) {
        QMetaObject::invokeMethod(this, [this, connection = generation, failure = *refused] {
            if (connection == generation)
                failSocket(failure.number, failure.description);
        }, Qt::QueuedConnection);
    }
}

void Pop3Session::setPipelining(bool allowed)
{
    pipeliningAllowed = allowed;
}

void Pop3Session::send(const Command &command, QObject *receiver, ReplyHandler onReply)
{
    enqueue({command, receiver, std::move(onReply)}, false);
}

void Pop3Session::sendNext(const Command &command, QObject *receiver, ReplyHandler onReply)
{
    enqueue({command, receiver, std::move(onReply)}, true);
}

void Pop3Session::enqueue(Pending next, bool beforeHeld)
{
    // Nothing goes out on a connection that is gone, and nothing after "QUIT".
    if (ended || quitting) {
        answerLater(next.receiver, std::move(next.onReply));
        return;
    }
    // Data that no command asked for is dropped before a new conversation step.
    const bool nothingInFlight = pending.isEmpty() && held.isEmpty() && answered.isEmpty();
    if (nothingInFlight) {
        inbox.clear();
        inboxRead = 0;
    }
    if (pipeliningAllowed || nothingInFlight)
        write(std::move(next));
    else if (beforeHeld)
        held.prepend(std::move(next));
    else
        held.enqueue(std::move(next));
    updateWaiting();
}

void Pop3Session::write(Pending next)
{
    // Commands go out together on the next turn of the event loop: several pipelined commands
    // cost one write.
    outgoing.append(next.command.line.toUtf8());
    outgoing.append(LineEnd);
    pending.enqueue(std::move(next));
    if (!flushQueued) {
        flushQueued = true;
        QMetaObject::invokeMethod(this, &Pop3Session::flush, Qt::QueuedConnection);
    }
}

// One command at a time: the next goes out once the reply before it is complete.
void Pop3Session::releaseHeld()
{
    if (!ended && !quitting && pending.isEmpty() && answered.isEmpty() && !held.isEmpty())
        write(held.dequeue());
}

qsizetype Pop3Session::withdraw(QObject *receiver, std::optional<Pop3Command> command)
{
    const qsizetype withdrawn = held.removeIf([receiver, command](const Pending &waiting) {
        return waiting.receiver == receiver && (!command || waiting.command.command == *command);
    });
    updateWaiting();
    return withdrawn;
}

void Pop3Session::flush()
{
    flushQueued = false;
    if (outgoing.isEmpty() || ended)
        return;
    const bool sent = tcpIn->SendData(outgoing);
    outgoing.clear();
    if (!sent)
        failSocket(winsock::notConnected, tr("The connection is closed"));
}

void Pop3Session::quit(QObject *receiver, ReplyHandler onFarewell)
{
    if (ended || quitting) {
        answerLater(receiver, std::move(onFarewell));
        return;
    }
    if (stopping)
        sinceStop.start();   // the farewell, too, gets only the short grace
    held.clear();
    for (Pending &inFlight : pending)
        inFlight.drained = true;
    for (Answered &complete : answered)
        complete.sent.drained = true;
    quitting = true;
    write({{Pop3Command::Quit, QStringLiteral("QUIT"), Shape::Status}, receiver, std::move(onFarewell)});
    updateWaiting();
}

void Pop3Session::finishQuit(Pending quit, Pop3Reply farewell)
{
    ended = true;
    tcpIn->Close();   // an orderly close: the server has answered or gone already
    dropConversation();
    updateWaiting();
    if (quit.receiver)
        quit.onReply(farewell);
}

void Pop3Session::stop()
{
    if (stopping || ended)
        return;
    stopping = true;
    sinceStop.start();
    if (isWaiting())
        clock.start(50);
}

void Pop3Session::holdClock(bool held)
{
    clockHeld = held;
    sinceData.start();
    sinceStart.start();
}

void Pop3Session::onDataArrival()
{
    const qsizetype before = inbox.size();
    tcpIn->GetData(inbox);
    if (inbox.size() == before)
        return;
    sinceData.start();
    readReplies();
}

void Pop3Session::onClosed()
{
    const quint64 connection = generation;
    onDataArrival();   // what the server sent before it closed
    if (ended || connection != generation)
        return;
    if (quitting && pending.size() == 1) {
        // Closing without a farewell still ends the conversation as asked.
        Pop3Reply farewell;
        farewell.outcome = Pop3Reply::Outcome::Ok;
        farewell.command = Pop3Command::Quit;
        farewell.commandLine = QStringLiteral("QUIT");
        partial = Partial();
        finishQuit(pending.dequeue(), farewell);
        return;
    }
    failSocket(winsock::connectionReset, pending.isEmpty()
                                    ? tr("The server closed the connection")
                                    : tr("The server closed the connection before its reply was complete"));
}

void Pop3Session::onError(int number, const QString &description)
{
    const quint64 connection = generation;
    onDataArrival();
    if (ended || connection != generation)
        return;
    failSocket(number, description);
}

void Pop3Session::readReplies()
{
    // Everything that arrived is read before any reply is handed over, so that whoever takes the
    // last of them knows already whether more came than was asked for.
    while (!pending.isEmpty() && !ended && readFront(pending.head().command))
        completeFront();
    // The read part of the buffer is dropped once it is all read, or once it is large; the
    // buffer itself keeps its room for the next delivery.
    if (inboxRead == inbox.size()) {
        inbox.resize(0);
        inboxRead = 0;
    } else if (inboxRead > 64 * 1024 && inboxRead > inbox.size() / 2) {
        inbox.remove(0, inboxRead);
        inboxRead = 0;
    }
    // What arrives with no command in flight answers none: the replies are out of step with the
    // commands, and every reply taken from here on may belong to another. A refusal that comes
    // alone is the server saying why it is about to close the connection ("-ERR Disconnected for
    // inactivity."): that is logged, and the close follows.
    const QByteArrayView stray(inbox.constData() + inboxRead, bytesUnread());
    const bool partingWords = pending.isEmpty() && !quitting && !ended && stray.startsWith("-ERR")
        && stray.indexOf('\n') == stray.size() - 1;
    if (partingWords)
        emit logged(QString::fromUtf8(stray.first(qMin(stray.size(), StatusLineLimit))));
    const bool outOfStep = pending.isEmpty() && bytesUnread() > 0 && !quitting && !ended && !unasked && !partingWords;
    if (outOfStep)
        unasked = true;
    // They answer nothing, and no reply to a command sent later can be among them.
    if (pending.isEmpty() && !quitting) {
        inbox.resize(0);
        inboxRead = 0;
    }
    const quint64 connection = generation;
    const QPointer<Pop3Session> alive(this);
    deliverAnswered();
    if (!alive || connection != generation)
        return;
    updateWaiting();
    if (outOfStep && !ended)
        emit unaskedDataArrived();
}

// Reads what the buffer holds of the reply at the front; true when that reply is complete.
bool Pop3Session::readFront(const Command &front)
{
    if (!partial.statusRead) {
        // A status line is complete at its line end, however it was split on the way.
        const qsizetype lineEnd = inbox.indexOf('\n', inboxRead);
        if (lineEnd < 0) {
            if (bytesUnread() > StatusLineLimit)
                fail(tr("***Quillbox: The server sent a line longer than %1 KB; the connection "
                        "was closed").arg(StatusLineLimit / 1024));
            return false;
        }
        const QByteArrayView withEnd(inbox.constData() + inboxRead, lineEnd + 1 - inboxRead);
        inboxRead = lineEnd + 1;
        QByteArrayView line = withEnd.chopped(1);
        if (line.endsWith('\r'))
            line.chop(1);
        partial.statusRead = true;
        partial.loggedLine = QString::fromUtf8(withEnd);
        partial.reply.command = front.command;
        partial.reply.commandLine = front.line;
        partial.reply.statusLine = QString::fromUtf8(line);
        const StatusKind kind = statusKind(line);
        partial.reply.outcome = kind == StatusKind::Ok ? Pop3Reply::Outcome::Ok
                                                       : Pop3Reply::Outcome::Refused;
        if (kind == StatusKind::Ok)
            partial.reply.size = statusLineSize(line);
        if (front.shape == Shape::Status || kind == StatusKind::Error)
            return true;
        if (kind == StatusKind::Neither) {
            // Where such a reply would end cannot be known: the conversation cannot go on.
            fail(tr("***Quillbox: The reply to %1 is not a POP3 reply: %2")
                     .arg(front.line, partial.reply.statusLine.left(200)));
            return false;
        }
        startBody(front, withEnd);
    }

    // The closing line may begin in the bytes read before; the tail holds the last four of them.
    const QByteArrayView unread(inbox.constData() + inboxRead, inbox.size() - inboxRead);
    qsizetype end = -1;
    QByteArray seam = partial.tail;
    seam.append(unread.first(qMin<qsizetype>(unread.size(), 4)));
    if (const qsizetype inSeam = seam.indexOf(ClosingLine); inSeam >= 0 && inSeam < partial.tail.size())
        end = inSeam + ClosingLine.size() - partial.tail.size();
    else if (const qsizetype found = unread.indexOf(ClosingLine); found >= 0)
        end = found + ClosingLine.size();
    const QByteArrayView piece = unread.first(end >= 0 ? end : unread.size());
    inboxRead += piece.size();
    keep(front, piece);
    return end >= 0 && !ended;
}

void Pop3Session::startBody(const Command &front, QByteArrayView statusLine)
{
    partial.tail = LineEnd;
    if (front.shape == Shape::Multiline) {
        partial.limit = MultilineCap;
        partial.reply.bytes = statusLine.toByteArray();
        partial.received = statusLine.size();
        return;
    }
    // A body may be as large as announced, with room for the dots and line ends added on the
    // way; without a size, up to a generous ceiling.
    const qint64 announced = partial.reply.size.value_or(-1);
    partial.expected = announced > 0 ? announced : front.expectedSize;
    partial.limit = partial.expected > 0 ? qMin<qint64>(2 * partial.expected + 1024 * 1024, TextCeiling)
                                         : TextCeiling;
    // Room for the announced size and the last delivery, so that the body never moves.
    const qint64 room = partial.expected > 0 ? qMin<qint64>(partial.expected + 256 * 1024, TextCeiling) : 0;
    if (front.shape == Shape::Bytes) {
        partial.reply.bytes.reserve(room);
        partial.reply.bytes.append(statusLine);
    } else {
        partial.reply.text.reserve(room);
        appendText(statusLine);
    }
    partial.received = statusLine.size();
}

void Pop3Session::keep(const Command &front, QByteArrayView piece)
{
    partial.received += piece.size();
    partial.tail.append(piece.last(qMin<qsizetype>(piece.size(), 4)));
    partial.tail = partial.tail.right(4);
    if (front.shape == Shape::Text || front.shape == Shape::Bytes) {
        if (partial.received > partial.limit) {
            fail(tr("***Quillbox: The reply to %1 is larger than %2 bytes; the connection was closed")
                     .arg(front.line).arg(partial.limit));
            return;
        }
        if (front.shape == Shape::Text)
            appendText(piece);
        else
            partial.reply.bytes.append(piece);
        emit progress(partial.received, partial.expected);
        return;
    }
    QByteArray &bytes = partial.reply.bytes;
    const qsizetype room = qMax<qsizetype>(0, partial.limit - bytes.size());
    bytes.append(piece.first(qMin(room, piece.size())));
    if (piece.size() <= room)
        return;
    partial.reply.cut = true;
    if (partial.received > MultilineDrainLimit)
        fail(tr("***Quillbox: The reply to %1 does not end; the connection was closed").arg(front.line));
}

void Pop3Session::appendText(QByteArrayView piece)
{
    QString &text = partial.reply.text;
    const qsizetype before = text.size();
    text.resize(before + partial.decoder.requiredSpace(piece.size()));
    QChar *end = partial.decoder.appendToBuffer(text.data() + before, piece);
    text.truncate(end - text.constData());
}

// The reply at the front is complete.
void Pop3Session::completeFront()
{
    Answered done{pending.dequeue(), std::move(partial.reply), {}};
    done.reply.textExact = !partial.decoder.hasError();
    const Command &command = done.sent.command;
    const bool logIt = command.shape == Shape::Status
        || (done.reply.outcome != Pop3Reply::Outcome::Ok && command.logging == Logging::Always);
    if (logIt)
        done.logLine = partial.loggedLine;
    if (done.reply.cut)
        done.logLine = tr("***Quillbox: The reply to %1 is longer than %2 MB; only its beginning is kept")
                           .arg(command.line).arg(MultilineCap / (1024 * 1024));
    partial = Partial();
    sinceStart.start();   // the next reply's whole time
    answered.enqueue(std::move(done));
}

// The complete replies, each to the status log and then to the one who asked. A reply read only
// to reach the farewell is dropped in silence.
void Pop3Session::deliverAnswered()
{
    const quint64 connection = generation;
    const QPointer<Pop3Session> alive(this);
    while (!answered.isEmpty() && !ended) {
        Answered next = answered.dequeue();
        if (next.sent.command.command == Pop3Command::Quit) {
            if (!next.logLine.isEmpty())
                emit logged(next.logLine);
            finishQuit(std::move(next.sent), std::move(next.reply));
            return;
        }
        if (next.sent.drained)
            continue;
        if (!next.logLine.isEmpty())
            emit logged(next.logLine);
        if (next.sent.receiver)
            next.sent.onReply(next.reply);
        // Whoever took the reply may have ended this connection, or even opened the next one.
        if (!alive || connection != generation)
            return;
        releaseHeld();
    }
}

void Pop3Session::drop(const QString &reason)
{
    fail(reason);
}

void Pop3Session::fail(const QString &line)
{
    if (ended)
        return;
    ended = true;
    failure = line;
    tcpIn->Abort();
    // Everyone still waiting is answered, in order, with a broken reply.
    QQueue<Pending> unanswered;
    for (Answered &complete : answered)
        unanswered.enqueue(std::move(complete.sent));
    unanswered.append(std::exchange(pending, {}));
    unanswered.append(std::exchange(held, {}));
    const auto tls = std::exchange(tlsDone, {});
    const QPointer<QObject> tlsFor = tlsReceiver;
    dropConversation();
    updateWaiting();
    emit logged(line);
    const quint64 connection = generation;
    const QPointer<Pop3Session> alive(this);
    emit connectionEnded();
    const Pop3Reply broken = brokenReply();
    if (!alive || connection != generation)
        return;
    if (tls && tlsFor)
        tls(false);
    for (const Pending &waiting : std::as_const(unanswered)) {
        if (!alive)
            return;
        if (!waiting.drained && waiting.receiver)
            waiting.onReply(broken);
    }
}

void Pop3Session::failSocket(int number, const QString &description)
{
    if (!ended)
        lastSocketFailure = {number, description};
    fail(QStringLiteral("***Quillbox: TCP/IP Error %1: %2").arg(number).arg(description));
}

Pop3Reply Pop3Session::brokenReply() const
{
    Pop3Reply broken;
    broken.reason = failure.isEmpty() ? tr("The connection is closed") : failure;
    return broken;
}

// A command for a connection that is gone is answered as broken, never inside the call that sent it.
void Pop3Session::answerLater(QObject *receiver, ReplyHandler handler)
{
    QMetaObject::invokeMethod(this, [receiver = QPointer<QObject>(receiver), handler = std::move(handler),
                                     broken = brokenReply()] {
        if (receiver)
            handler(broken);
    }, Qt::QueuedConnection);
}

void Pop3Session::updateWaiting()
{
    const bool now = isWaiting();
    if (now && !clock.isActive()) {
        sinceData.start();
        sinceStart.start();
        clock.start(stopping ? 50 : qBound(20, replyTimeoutMs / 4, 1000));
    } else if (!now) {
        clock.stop();
    }
    if (now != waiting) {
        waiting = now;
        emit waitingChanged(now);
    }
}

void Pop3Session::checkClock()
{
    if (!isWaiting() || ended)
        return;
    if (stopping && sinceStop.elapsed() >= StopGraceMs) {
        fail(tr("***Quillbox: Stopped: the connection was closed without waiting for the server"));
        return;
    }
    if (clockHeld)
        return;
    if (sinceData.elapsed() >= replyTimeoutMs) {
        failSocket(winsock::timedOut, tr("No reply from the server within %1 seconds").arg(replyTimeoutMs / 1000.0));
        return;
    }
    // A server that sends a byte now and then never falls quiet; the whole reply has a deadline.
    const qint64 allowedMs = 2LL * replyTimeoutMs + partial.received * 1000 / MinimumBytesPerSecond;
    if (sinceStart.elapsed() >= allowedMs)
        failSocket(winsock::timedOut, tr("The server's reply was not complete within %1 seconds").arg(allowedMs / 1000.0));
}
