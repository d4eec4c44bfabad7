/*
 * Plays a scripted POP3 server on a local port for tests. Builder calls append steps: expect a
 * client line, send chunks, close, reset, hold or send endlessly. advance() plays them in order
 * whenever a client line, a connection, a chunk timer or a release lets the script move on. Lines
 * read from the socket are split on CRLF, recorded, and queued in pendingLines for the Expect
 * steps to consume. The first mismatch or unexpected line goes through fail(), which records the
 * error, stops the script and aborts the connection; a newer connection replaces the current one
 * while the step index carries on.
 */
#include "support/scriptedpop3server.h"

#include <QHostAddress>
#include <QScopedValueRollback>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {
// The POP3 line terminator, used both for what is sent and for splitting what the client sends.
const QByteArray lineEnd = QByteArrayLiteral("\r\n");
}

ScriptedPop3Server::ScriptedPop3Server(QObject *parent)
    : QObject(parent), server(new QTcpServer(this))
{
    connect(server, &QTcpServer::newConnection, this, &ScriptedPop3Server::onNewConnection);
}

ScriptedPop3Server::~ScriptedPop3Server() = default;

bool ScriptedPop3Server::listen()
{
    // Port 0 lets the system pick a free port, which port() reads back; only loopback clients can
    // reach it.
    return server->listen(QHostAddress::LocalHost, 0);
}

quint16 ScriptedPop3Server::port() const
{
    return server->serverPort();
}

ScriptedPop3Server &ScriptedPop3Server::expect(const QString &line)
{
    return append({Step::Kind::Expect, line, {}});
}

ScriptedPop3Server &ScriptedPop3Server::send(const QByteArray &bytes, int delayMs)
{
    return sendChunks({{bytes, delayMs}});
}

ScriptedPop3Server &ScriptedPop3Server::sendChunks(const QList<Chunk> &chunks)
{
    return append({Step::Kind::Send, {}, chunks});
}

ScriptedPop3Server &ScriptedPop3Server::sendLine(const QString &line, int delayMs)
{
    // The line goes out as UTF-8 with CRLF appended, and delayMs postpones the whole line.
    return send(line.toUtf8() + lineEnd, delayMs);
}

ScriptedPop3Server &ScriptedPop3Server::closeConnection()
{
    return append({Step::Kind::Close, {}, {}});
}

ScriptedPop3Server &ScriptedPop3Server::resetConnection()
{
    return append({Step::Kind::Reset, {}, {}});
}

ScriptedPop3Server &ScriptedPop3Server::hold()
{
    return append({Step::Kind::Hold, {}, {}});
}

ScriptedPop3Server &ScriptedPop3Server::sendEndlessly(const QByteArray &piece, int delayMs, qint64 limit)
{
    // limit is the number of bytes after which a client that still reads counts as a failure,
    // checked in sendEndlessPiece.
    return append({Step::Kind::Endless, {}, {{piece, delayMs}}, limit});
}

ScriptedPop3Server &ScriptedPop3Server::conversation(const QString &script)
{
    // Each script line is "C:" for what the client must send, "S:" for a line the server sends, or
    // "X" for a close; anything else is recorded as an error without stopping the script.
    const auto lines = QStringView(script).split(u'\n', Qt::SkipEmptyParts);
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // One blank after the colon belongs to the notation; any further ones to the line.
        const auto text = [&] { return line.mid(2).startsWith(u' ') ? line.mid(3) : line.mid(2); };
        if (line.startsWith(u"C:"))
            expect(text().toString());
        else if (line.startsWith(u"S:"))
            sendLine(text().toString());
        else if (line == u"X")
            closeConnection();
        else
            errorList << QStringLiteral("script line not understood: \"%1\"").arg(line);
    }
    return *this;
}

ScriptedPop3Server &ScriptedPop3Server::greeting(const QString &line, const QStringList &capabilities)
{
    sendLine(line);
    // Without capabilities, CAPA is answered with -ERR, as by a server lacking the command;
    // otherwise a multiline +OK list follows.
    if (capabilities.isEmpty())
        return reply(QStringLiteral("CAPA"), QStringLiteral("-ERR Unknown command"));
    return replyMultiline(QStringLiteral("CAPA"), QStringLiteral("+OK"), capabilities);
}

ScriptedPop3Server &ScriptedPop3Server::reply(const QString &command, const QString &statusLine)
{
    return expect(command).sendLine(statusLine);
}

ScriptedPop3Server &ScriptedPop3Server::replyMultiline(const QString &command,
                                                       const QString &statusLine,
                                                       const QStringList &lines)
{
    return expect(command).send(multiline(statusLine, lines));
}

ScriptedPop3Server &ScriptedPop3Server::login(const QString &user, const QString &password)
{
    return reply(QStringLiteral("USER ") + user, QStringLiteral("+OK"))
        .reply(QStringLiteral("PASS ") + password, QStringLiteral("+OK Logged in."));
}

ScriptedPop3Server &ScriptedPop3Server::quit(const QString &farewell)
{
    return reply(QStringLiteral("QUIT"), farewell).closeConnection();
}

QByteArray ScriptedPop3Server::multiline(const QString &statusLine, const QStringList &lines)
{
    QByteArray bytes = statusLine.toUtf8() + lineEnd;
    for (const QString &line : lines) {
        // Dot-stuffing: a line starting with "." gets a second one, so ".x" goes out as "..x" and
        // cannot be taken for the "." line that ends the reply.
        if (line.startsWith(u'.'))
            bytes += '.';
        bytes += line.toUtf8() + lineEnd;
    }
    return bytes + "." + lineEnd;
}

void ScriptedPop3Server::release()
{
    // A release counts even before a Hold step is reached; the next Hold then consumes it without
    // waiting.
    ++releases;
    advance();
}

QStringList ScriptedPop3Server::receivedLines() const
{
    return received;
}

QStringList ScriptedPop3Server::errors() const
{
    return errorList;
}

bool ScriptedPop3Server::scriptFinished() const
{
    // Finished means every step played, no client line left to match, and no delayed chunk still
    // to go; a stopped script is never finished.
    return !stopped && current == steps.size() && pendingLines.isEmpty() && !chunkTimerRunning;
}

bool ScriptedPop3Server::isHolding() const
{
    return !stopped && current < steps.size() && steps[current].kind == Step::Kind::Hold
        && releases == 0;
}

bool ScriptedPop3Server::isClientConnected() const
{
    return !connection.isNull();
}

int ScriptedPop3Server::connectionCount() const
{
    return connections;
}

ScriptedPop3Server &ScriptedPop3Server::append(Step step)
{
    steps.append(std::move(step));
    // Appending plays the new step at once when the script was waiting at its end, for example a
    // reply added after the client has already sent its command.
    advance();
    return *this;
}

void ScriptedPop3Server::onNewConnection()
{
    // Each new connection replaces the previous one, which is cut off with its signals to this
    // object detached first, so its disconnect does not touch the new one.
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        if (connection) {
            connection->disconnect(this);
            connection->abort();
            connection->deleteLater();
        }
        connection = socket;
        // closedHere describes the current connection only: a Close step on an old one must not
        // keep Send steps from reaching a new client.
        closedHere = false;
        ++connections;
        // Half a line left from an earlier connection would otherwise be joined to the new
        // client's first line.
        incoming.clear();
        connect(socket, &QTcpSocket::readyRead, this, &ScriptedPop3Server::onReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &ScriptedPop3Server::onDisconnected);
    }
    // onReadyRead also calls advance(), so a greeting waiting in a Send step goes out to the new
    // client.
    onReadyRead();
}

void ScriptedPop3Server::onReadyRead()
{
    if (connection)
        incoming += connection->readAll();
    // Only CRLF-terminated lines are taken, and a partial one waits in incoming: for "USER
    // ann\r\nPA" the loop takes "USER ann" and keeps "PA".
    for (qsizetype end = incoming.indexOf(lineEnd); end >= 0; end = incoming.indexOf(lineEnd)) {
        const QString line = QString::fromUtf8(incoming.left(end));
        incoming.remove(0, end + lineEnd.size());
        received << line;
        emit lineReceived(line);
        // After a failure, lines are still recorded and announced but no longer matched.
        if (stopped)
            continue;
        // A line beyond the last step fails at once; within the script it is queued for the next
        // Expect step.
        if (current == steps.size())
            fail(QStringLiteral("unexpected line after the end of the script: \"%1\"").arg(line));
        else
            pendingLines << line;
    }
    advance();
}

void ScriptedPop3Server::onDisconnected()
{
    if (!connection)
        return;
    // Data that came with the close may not have been read yet.
    if (connection->isReadable())
        incoming += connection->readAll();
    QTcpSocket *gone = connection;
    // Clearing connection first keeps onReadyRead and the steps from using the closing socket,
    // which is deleted only once control is back in the event loop.
    connection = nullptr;
    gone->deleteLater();
    onReadyRead();                        // the lines that came with the close
    // Whatever is left has no CRLF, so the client stopped in the middle of a line.
    if (!incoming.isEmpty()) {
        errorList << QStringLiteral("the client closed the connection in the middle of a line: \"%1\"")
                         .arg(QString::fromUtf8(incoming));
        incoming.clear();
    }
}

void ScriptedPop3Server::advance()
{
    // Closing a connection reports the close at once, which comes back here: the running loop
    // sees whatever the inner call would have handled.
    if (stopped || chunkTimerRunning || advancing)
        return;
    // finished is emitted only when this call moved the script to its end, not every time advance
    // runs on an already finished script.
    const qsizetype startedAt = current;
    {
        // While the flag is set, a nested advance, such as release() from a slot connected to
        // holding, returns at once and leaves its effect to this loop; the rollback clears the
        // flag when playSteps returns.
        const QScopedValueRollback guard(advancing, true);
        playSteps();
    }
    if (!stopped && current == steps.size() && current != startedAt)
        emit finished();
}

// Plays every step that can be played now; returns when the script waits for a client line, a
// connection, a delayed chunk or a release.
void ScriptedPop3Server::playSteps()
{
    // A step that must wait returns without incrementing current, so the next advance resumes at
    // the same step.
    while (current < steps.size()) {
        const Step &step = steps[current];
        switch (step.kind) {
        case Step::Kind::Expect: {
            if (pendingLines.isEmpty())
                return;
            const QString line = pendingLines.takeFirst();
            // A mismatch fails the whole script, reporting the step numbered from 1.
            if (line != step.line) {
                fail(QStringLiteral("step %1: expected \"%2\", received \"%3\"")
                         .arg(current + 1).arg(step.line, line));
                return;
            }
            break;
        }
        case Step::Kind::Send:
            if (nextChunk < step.chunks.size()) {
                // The reply waits for a client, and one this side has closed is none.
                if ((!connection || closedHere) && nextChunk == 0)
                    return;
                // Chunks without a delay go out at once: a long script is not held up by a turn
                // of the event loop for each reply.
                if (connection && step.chunks[nextChunk].delayMs == 0) {
                    connection->write(step.chunks[nextChunk].bytes);
                    ++nextChunk;
                    continue;
                }
                // A delayed chunk, or one whose client left mid-reply, goes to a timer;
                // chunkTimerRunning keeps advance() from playing on until the timer fires.
                chunkTimerRunning = true;
                QTimer::singleShot(step.chunks[nextChunk].delayMs, this, [this] {
                    chunkTimerRunning = false;
                    sendNextChunk();
                });
                return;
            }
            // Reset for the next Send step once every chunk of this one is written.
            nextChunk = 0;
            break;
        case Step::Kind::Close:
        case Step::Kind::Reset:
            if (!connection) {
                if (connections == 0)
                    return;                       // nothing to close before a client comes
                break;                            // the client has gone already
            }
            if (step.kind == Step::Kind::Reset) {
                // A zero linger time makes the close send RST instead of FIN.
                const linger abortive{1, 0};
                ::setsockopt(int(connection->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                             sizeof abortive);
                connection->abort();
            } else {
                // disconnectFromHost first writes what is still buffered, so a reply sent just
                // before the close still reaches the client.
                connection->disconnectFromHost();
            }
            // Later Send steps then wait for a new client instead of writing to this closing one.
            closedHere = true;
            break;
        case Step::Kind::Endless:
            // endlessOn tells which connection, by count, the endless reply belongs to; when that
            // client goes or another replaces it, the step ends and its counters reset.
            if (endlessOn == 0) {
                if (!connection)
                    return;                       // the reply waits for a client
                endlessOn = connections;
            }
            if (connection && connections == endlessOn) {
                chunkTimerRunning = true;
                QTimer::singleShot(step.chunks[0].delayMs, this, [this] {
                    chunkTimerRunning = false;
                    sendEndlessPiece();
                });
                return;
            }
            endlessOn = 0;                        // the client has gone
            endlessSent = 0;
            break;
        case Step::Kind::Hold:
            // holding is emitted once per Hold step, not on every advance while it waits.
            if (releases == 0 && !announcedHold) {
                announcedHold = true;
                emit holding();               // which may release it at once
            }
            if (releases == 0)
                return;
            --releases;
            announcedHold = false;
            break;
        }
        ++current;
    }
    // Client lines for which the script has no step left are an error.
    if (!pendingLines.isEmpty())
        fail(QStringLiteral("unexpected line after the end of the script: \"%1\"")
                 .arg(pendingLines.first()));
}

void ScriptedPop3Server::sendNextChunk()
{
    if (stopped)
        return;
    // A client that disconnects in the middle of a reply fails the script.
    if (!connection) {
        fail(QStringLiteral("step %1: the client closed the connection before the reply was sent")
                 .arg(current + 1));
        return;
    }
    connection->write(steps[current].chunks[nextChunk].bytes);
    connection->flush();
    ++nextChunk;
    advance();
}

void ScriptedPop3Server::sendEndlessPiece()
{
    if (stopped)
        return;
    const Step &step = steps[current];
    // Only as fast as the client reads: the test's memory stays small however long this runs.
    if (connection && connections == endlessOn && connection->bytesToWrite() < 1024 * 1024) {
        // Reaching the limit means the client never gave up on the reply: with 1000-byte pieces
        // and a limit of 10000, ten pieces go out and the eleventh attempt fails.
        if (endlessSent >= step.limit) {
            fail(QStringLiteral("step %1: the client still reads after %2 bytes of a reply that never ends")
                     .arg(current + 1).arg(endlessSent));
            return;
        }
        connection->write(step.chunks[0].bytes);
        connection->flush();
        endlessSent += step.chunks[0].bytes.size();
    }
    // When more than 1 MiB is still buffered nothing is written, and advance() just re-arms the
    // timer for another try.
    advance();
}

void ScriptedPop3Server::fail(const QString &error)
{
    errorList << error;
    // stopped makes every later advance, chunk timer and endless piece return at once, and keeps
    // the script from counting as finished.
    stopped = true;
    pendingLines.clear();
    // Aborting ends the conversation for the client, so it sees the connection drop instead of
    // waiting for a reply.
    if (connection)
        connection->abort();
}
