#include "session/pop3session.h"

#include "text/replyfields.h"
#include "text/serveraddress.h"
#include "text/statusline.h"

#include <QEventLoop>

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

// Nothing of a conversation is carried into the next one.
void Pop3Session::dropConversation()
{
    pending.clear();
    answered.clear();
    partial = Partial();
    inbox.clear();
    inboxRead = 0;
    outgoing.clear();
}

Pop3Reply Pop3Session::open(const QString &server)
{
    dropConversation();
    quitting = false;
    stopping = false;
    clockHeld = false;
    ended = false;
    unasked = false;
    failure.clear();

    const auto address = parseServerAddress(server);
    if (!address) {
        failSocket(winsock::invalidArgument, tr("The server address \"%1\" is not a host name, host:port or "
                                       "[IPv6 address]:port").arg(server));
        return next();
    }
    serverName = ::serverKey(server);
    pending.enqueue({});   // the greeting
    const auto refused = tcpIn->Connect(address->host, address->port,
                                        address->implicitTls ? SocketControl::Security::ImplicitTls
                                                             : SocketControl::Security::Plain);
    if (refused)
        failSocket(refused->number, refused->description);
    return next();
}

bool Pop3Session::startTls()
{
    if (const auto refused = tcpIn->StartTls()) {
        failSocket(refused->number, refused->description);
        return false;
    }
    bool encrypted = false;
    const auto connection = connect(tcpIn, &SocketControl::Encrypted, this, [this, &encrypted] {
        encrypted = true;
        wake();
    });
    waitUntil([&] { return encrypted || ended; });
    disconnect(connection);
    return encrypted && !ended;
}

void Pop3Session::send(Pop3Command command, const QString &line, Shape shape, qint64 expectedSize,
                       Logging logging)
{
    // Data that no command asked for is dropped before a new conversation step.
    if (pending.isEmpty() && answered.isEmpty()) {
        inbox.clear();
        inboxRead = 0;
    }
    // Nothing goes out on a connection that is gone, and nothing after "QUIT".
    if (ended || quitting)
        return;
    pending.enqueue({command, line, shape, expectedSize, logging});
    // Commands go out together, when the caller starts to wait or at the latest on the next turn
    // of the event loop: several pipelined commands cost one write.
    outgoing.append(line.toUtf8());
    outgoing.append(LineEnd);
    if (!flushQueued) {
        flushQueued = true;
        QMetaObject::invokeMethod(this, &Pop3Session::flush, Qt::QueuedConnection);
    }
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

Pop3Reply Pop3Session::next()
{
    flush();
    if (answered.isEmpty() && !pending.isEmpty())
        waitUntil([this] { return !answered.isEmpty() || ended; });
    if (answered.isEmpty()) {
        Pop3Reply broken;
        broken.reason = failure;
        return broken;
    }
    Answered taken = answered.dequeue();
    const bool drained = quitting && taken.reply.command != Pop3Command::Quit;
    if (!drained && !taken.logLine.isEmpty())
        emit logged(taken.logLine);
    return std::move(taken.reply);
}

Pop3Reply Pop3Session::exchange(Pop3Command command, const QString &line, Shape shape, qint64 expectedSize,
                                Logging logging)
{
    send(command, line, shape, expectedSize, logging);
    return next();
}

Pop3Reply Pop3Session::quit()
{
    if (stopping)
        sinceStop.start();   // the farewell, too, gets only the short grace
    send(Pop3Command::Quit, QStringLiteral("QUIT"), Shape::Status);
    quitting = true;
    // The replies still in flight come first; they are read and dropped. Each turn takes one
    // reply off the queues or ends the conversation.
    Pop3Reply farewell;
    while (!pending.isEmpty() || !answered.isEmpty()) {
        farewell = next();
        if (farewell.broken())
            break;
    }
    if (!ended) {
        ended = true;
        tcpIn->Close();   // an orderly close: the server has answered or gone already
    }
    return farewell;
}

void Pop3Session::stop()
{
    if (stopping || ended)
        return;
    stopping = true;
    sinceStop.start();
    if (activeWait)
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
    onDataArrival();   // what the server sent before it closed
    if (ended)
        return;
    if (quitting && (pending.isEmpty() || (pending.size() == 1 && pending.head().command == Pop3Command::Quit))) {
        if (!pending.isEmpty()) {
            // Closing without a farewell still ends the conversation as asked.
            partial = Partial();
            partial.reply.outcome = Pop3Reply::Outcome::Ok;
            partial.reply.command = Pop3Command::Quit;
            complete();
        }
        ended = true;
        wake();
        return;
    }
    failSocket(winsock::connectionReset, pending.isEmpty()
                                    ? tr("The server closed the connection")
                                    : tr("The server closed the connection before its reply was complete"));
}

void Pop3Session::onError(int number, const QString &description)
{
    onDataArrival();
    // After the farewell, the way the server goes is no failure.
    if (quitting && pending.isEmpty() && !ended) {
        ended = true;
        wake();
        return;
    }
    failSocket(number, description);
}

void Pop3Session::readReplies()
{
    bool completed = false;
    while (!pending.isEmpty() && !ended && readFront(pending.head())) {
        complete();
        completed = true;
    }
    // The read part of the buffer is dropped once it is all read, or once it is large; the
    // buffer itself keeps its room for the next delivery.
    if (inboxRead == inbox.size()) {
        inbox.resize(0);
        inboxRead = 0;
    } else if (inboxRead > 64 * 1024 && inboxRead > inbox.size() / 2) {
        inbox.remove(0, inboxRead);
        inboxRead = 0;
    }
    if (completed)
        wake();
    // What arrives with no command in flight answers none: the replies are out of step with the
    // commands, and every reply taken from here on may belong to another.
    if (pending.isEmpty() && bytesUnread() > 0 && !quitting && !ended && !unasked) {
        unasked = true;
        emit unaskedDataArrived();
    }
}

void Pop3Session::drop(const QString &reason)
{
    fail(reason);
}

// Reads what the buffer holds of the reply at the front; true when that reply is complete.
bool Pop3Session::readFront(const Pending &front)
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

void Pop3Session::startBody(const Pending &front, QByteArrayView statusLine)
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

void Pop3Session::keep(const Pending &front, QByteArrayView piece)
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

void Pop3Session::complete()
{
    const Pending front = pending.dequeue();
    const bool logIt = front.shape == Shape::Status
        || (partial.reply.outcome != Pop3Reply::Outcome::Ok && front.logging == Logging::Always);
    QString logLine = logIt ? partial.loggedLine : QString();
    if (partial.reply.cut)
        logLine = tr("***Quillbox: The reply to %1 is longer than %2 MB; only its beginning is kept")
                      .arg(front.line).arg(MultilineCap / (1024 * 1024));
    partial.reply.textExact = !partial.decoder.hasError();
    answered.enqueue({std::move(partial.reply), logLine});
    partial = Partial();
}

void Pop3Session::fail(const QString &line)
{
    if (ended)
        return;
    ended = true;
    failure = line;
    tcpIn->Abort();
    dropConversation();
    emit logged(line);
    wake();
    emit connectionEnded();
}

void Pop3Session::failSocket(int number, const QString &description)
{
    fail(QStringLiteral("***Quillbox: TCP/IP Error %1: %2").arg(number).arg(description));
}

void Pop3Session::wake()
{
    if (activeWait)
        activeWait->quit();
}

void Pop3Session::waitUntil(const std::function<bool()> &done)
{
    // The test comes first: a reply that is already complete needs no turn of the event loop.
    if (done() || activeWait)
        return;
    QEventLoop loop;
    activeWait = &loop;
    sinceData.start();
    sinceStart.start();
    clock.start(stopping ? 50 : qBound(20, replyTimeoutMs / 4, 1000));
    emit waitingChanged(true);
    while (!done())
        loop.exec();
    clock.stop();
    activeWait = nullptr;
    emit waitingChanged(false);
}

void Pop3Session::checkClock()
{
    if (!activeWait)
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
