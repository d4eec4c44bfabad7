#pragma once

#include "session/pop3reply.h"
#include "session/socketcontrol.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QStringDecoder>
#include <QTimer>

#include <functional>
#include <optional>

// The conversation with one POP3 server, without any window and without ever waiting. It owns the
// socket, the bytes received and not yet read, and the time limits. Commands go out in order, and
// each reply, once complete, is handed to the one who sent its command; in between, the event loop
// runs freely, so several sessions talk to their servers at once.
//
// The session decides how commands go out: when the server takes commands ahead of their replies
// (RFC 2449 pipelining) they go out together, one write per turn of the event loop; otherwise a
// command is held back until the reply before it is complete.
//
// Every command sent is answered exactly once: with its reply, or with a broken one when the
// connection ends first. Nobody is answered for commands that were withdrawn before they went
// out, nor for those still unanswered when QUIT went out (their replies are read and dropped), nor
// when the receiver named with the command is gone.
class Pop3Session : public QObject
{
    Q_OBJECT
public:
    // How a reply ends and what is kept of it.
    enum class Shape {
        Status,      // one line
        Multiline,   // "+OK", lines, and a line of a single "."; kept as bytes up to a cap
        Text,        // the same, decoded as UTF-8 while it arrives: message bodies
        Bytes,       // a message body kept as received, within the same bounds
    };
    // Which replies go to the status log: every status line, and multi-line replies that are
    // refused, unless only a success is worth a line.
    enum class Logging { Always, SuccessOnly };

    // A command line, without its line end, and how its reply is read. `expectedSize` is the size a
    // body is expected to have, when known.
    struct Command {
        Pop3Command command = Pop3Command::Greeting;
        QString line;
        Shape shape = Shape::Status;
        qint64 expectedSize = -1;
        Logging logging = Logging::Always;
    };
    using ReplyHandler = std::function<void(const Pop3Reply &reply)>;

    // Bounds that keep a hostile or broken server from exhausting memory or holding the program.
    static constexpr qsizetype MultilineCap = 4 * 1024 * 1024;        // kept of a header or list
    static constexpr qsizetype MultilineDrainLimit = 64 * 1024 * 1024; // read past the cap at most
    static constexpr qsizetype TextCeiling = 256 * 1024 * 1024;       // a body of unknown size
    static constexpr qsizetype StatusLineLimit = 64 * 1024;
    static constexpr qint64 MinimumBytesPerSecond = 16 * 1024;        // a long reply's deadline grows by it
    static constexpr int StopGraceMs = 1000;

    explicit Pop3Session(QObject *parent = nullptr);
    ~Pop3Session() override;

    // The socket, for its TLS settings (trusted authorities, the certificate question).
    SocketControl &socket() const { return *tcpIn; }

    // How long a reply may keep its sender waiting without any data arriving. Every reply must
    // also be complete within twice that time plus its size at the minimum rate.
    void setReplyTimeout(int milliseconds);
    int replyTimeout() const { return replyTimeoutMs; }
    // Whether a peer counts as this machine, where a password may go out unencrypted.
    void setLocalPeerPolicy(std::function<bool(const QHostAddress &)> isLocal);

    // Connects to the server named by the Server setting; its greeting is the first reply.
    void open(const QString &server, QObject *receiver, ReplyHandler onGreeting);
    // After "STLS" was accepted: the TLS handshake, with the certificate verified. `done(false)`
    // when it failed; the connection is then closed and the reason logged.
    void startTls(QObject *receiver, std::function<void(bool encrypted)> done);

    // Whether commands may go out ahead of the replies before them: only when the server said so.
    void setPipelining(bool allowed);
    bool pipelining() const { return pipeliningAllowed; }

    // Sends a command after those sent before it.
    void send(const Command &command, QObject *receiver, ReplyHandler onReply);
    // Sends a command before any that are still held back, as the next to go out.
    void sendNext(const Command &command, QObject *receiver, ReplyHandler onReply);
    // The commands of `receiver` still held back never go out; how many there were. With
    // `command`, only the commands of that kind.
    qsizetype withdraw(QObject *receiver, std::optional<Pop3Command> command = std::nullopt);

    // Ends the conversation: "QUIT" goes out at once, after the commands still in flight, whose
    // replies are read and dropped; commands held back never go out. The connection is closed
    // once the farewell is in. The farewell counts as accepted when the server just closes the
    // connection, and is broken when the connection failed or was gone already.
    void quit(QObject *receiver, ReplyHandler onFarewell);

    // Stop: the reply awaited comes if it comes within a short grace, else the connection is
    // dropped. Whoever reads the reply sees stopRequested() and ends the conversation.
    void stop();
    bool stopRequested() const { return stopping; }
    // While the person answers a question, the time limits stand still.
    void holdClock(bool held);
    // Ends the conversation at once, with `reason` in the status log and without a QUIT.
    void drop(const QString &reason);
    // Bytes came that no command in flight asked for (unaskedDataArrived said when).
    bool receivedUnasked() const { return unasked; }
    // How the last connection failed on the network: the socket's error and its description; no
    // number for a failure of the conversation itself (a reply too long, no POP3 reply).
    SocketControl::Failure socketFailure() const { return lastSocketFailure; }

    QString serverKey() const { return serverName; }   // "host:port", for remembered answers
    bool isConnected() const { return tcpIn->isOpen(); }
    bool isEncrypted() const { return tcpIn->isEncrypted(); }
    bool peerIsLocal() const;
    // A reply, a connection or a TLS handshake is awaited.
    bool isWaiting() const { return !pending.isEmpty() || !held.isEmpty() || !answered.isEmpty() || tlsDone; }
    qsizetype bytesUnread() const { return inbox.size() - inboxRead; }

signals:
    // A piece for the status log: a status line with its line end, or a failure line.
    void logged(const QString &piece);
    // Bytes received of the body being read, against its expected size (-1 when unknown).
    void progress(qint64 received, qint64 expected);
    void waitingChanged(bool waiting);
    // The connection can no longer be used: the reason is logged, and the commands still unanswered
    // are answered as broken right after. Not after a QUIT.
    void connectionEnded();
    // Bytes came that no command in flight asked for: the replies are out of step with the commands.
    void unaskedDataArrived();

private:
    struct Pending {
        Command command;
        QPointer<QObject> receiver;
        ReplyHandler onReply;
        bool drained = false;        // sent before QUIT: its reply is read and dropped
    };
    // The reply at the front of the queue while it is being read.
    struct Partial {
        bool statusRead = false;
        QString loggedLine;          // the status line with its line end, as the log shows it
        Pop3Reply reply;
        QByteArray tail;             // the last bytes read, to find a closing line split between reads
        qint64 received = 0;         // bytes of the reply so far
        qint64 expected = -1;        // the body's announced size
        qint64 limit = 0;            // past this the reply is cut (Multiline) or refused (a body)
        QStringDecoder decoder{QStringConverter::Utf8};
    };
    // A complete reply, not yet handed over, and its line for the status log (its status line or
    // that it was cut; empty for none).
    struct Answered {
        Pending sent;
        Pop3Reply reply;
        QString logLine;
    };

    void enqueue(Pending pending, bool beforeHeld);
    void write(Pending pending);
    void releaseHeld();
    void onDataArrival();
    void onClosed();
    void onError(int number, const QString &description);
    void finishQuit(Pending quit, Pop3Reply farewell);
    void dropConversation();
    void flush();
    void readReplies();
    bool readFront(const Command &front);
    void startBody(const Command &front, QByteArrayView statusLine);
    void keep(const Command &front, QByteArrayView piece);
    void appendText(QByteArrayView piece);
    void completeFront();
    void deliverAnswered();
    void fail(const QString &line);
    void failSocket(int number, const QString &description);
    void answerLater(QObject *receiver, ReplyHandler handler);
    void updateWaiting();
    void checkClock();
    Pop3Reply brokenReply() const;

    SocketControl *tcpIn = nullptr;
    QString serverName;
    std::function<bool(const QHostAddress &)> isLocalPeer;

    QQueue<Pending> pending;      // sent, reply not yet complete
    QQueue<Pending> held;         // not yet sent: the server takes one command at a time
    QQueue<Answered> answered;    // complete, not yet handed over
    Partial partial;
    QByteArray outgoing;          // commands not yet written
    bool flushQueued = false;
    QByteArray inbox;             // received and not yet read into a reply
    qsizetype inboxRead = 0;
    bool pipeliningAllowed = false;
    bool ended = true;            // no connection, or it failed, closed or was dropped
    bool quitting = false;
    bool stopping = false;
    bool clockHeld = false;
    QString failure;              // why the conversation ended, as logged
    SocketControl::Failure lastSocketFailure;
    bool unasked = false;         // bytes came that no command asked for
    quint64 generation = 0;       // counts connections, so that a reply is never read into the next
    QPointer<QObject> tlsReceiver;
    std::function<void(bool)> tlsDone;

    bool waiting = false;         // as last reported by waitingChanged
    int replyTimeoutMs = 60000;
    QTimer clock;                 // looks at the time limits while something is awaited
    QElapsedTimer sinceData;      // quiet time
    QElapsedTimer sinceStart;     // the reply's whole time
    QElapsedTimer sinceStop;
};
