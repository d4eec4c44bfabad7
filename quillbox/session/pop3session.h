#pragma once

#include "session/socketcontrol.h"
#include "session/pop3reply.h"

#include <QElapsedTimer>
#include <QObject>
#include <QQueue>
#include <QStringDecoder>
#include <QTimer>

#include <functional>
#include <optional>

class QEventLoop;

// The conversation with one POP3 server, without any window. It owns the socket, the bytes
// received and not yet read, the time limits and the wait. Commands go out in order and their
// replies come back in order, so a caller that sends one command and waits for its reply reads
// like the protocol, and the listing can keep several commands in flight (RFC 2449 pipelining).
//
// A wait runs the event loop: the socket's events and the person's clicks are handled inside it.
// Every wait ends: on the reply, on a broken connection, after a quiet time without data, after
// an overall deadline, or shortly after stop().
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

    // How long a reply may keep the caller waiting without any data arriving. Every reply must
    // also be complete within twice that time plus its size at the minimum rate.
    void setReplyTimeout(int milliseconds);
    int replyTimeout() const { return replyTimeoutMs; }
    // Whether a peer counts as this machine, where a password may go out unencrypted.
    void setLocalPeerPolicy(std::function<bool(const QHostAddress &)> isLocal);

    // Connects to the server named by the Server setting and waits for its greeting.
    Pop3Reply open(const QString &server);
    // After "STLS" was accepted: the TLS handshake, with the certificate verified. False when it
    // failed; the connection is then closed and the reason logged.
    bool startTls();

    // Which replies go to the status log: every status line, and multi-line replies that are
    // refused, unless only a success is worth a line.
    enum class Logging { Always, SuccessOnly };
    // Sends a command line (the commands themselves are in pop3commands.h); its reply is read by
    // next() after the replies to the commands before it. `expectedSize` is the size a body is
    // expected to have, when known.
    void send(Pop3Command command, const QString &line, Shape shape, qint64 expectedSize = -1,
              Logging logging = Logging::Always);
    // Waits for the reply to the oldest command sent and not yet answered.
    Pop3Reply next();
    Pop3Reply exchange(Pop3Command command, const QString &line, Shape shape, qint64 expectedSize = -1,
                       Logging logging = Logging::Always);
    // Ends the conversation: "QUIT" goes out after the commands still in flight, whose replies are
    // read and dropped, and the connection is closed once the farewell is in. The reply to QUIT
    // counts as accepted when the server just closes the connection.
    Pop3Reply quit();

    // Stop: a wait in progress ends with its reply if that comes within a short grace, else the
    // connection is dropped at once. The caller sees stopRequested() and ends the conversation.
    void stop();
    bool stopRequested() const { return stopping; }
    // While the person answers a question, the time limits stand still.
    void holdClock(bool held);
    // Ends the conversation at once, with `reason` in the status log and without a QUIT.
    void drop(const QString &reason);
    // Bytes came that no command in flight asked for (unaskedDataArrived said when).
    bool receivedUnasked() const { return unasked; }

    QString serverKey() const { return serverName; }   // "host:port", for remembered answers
    bool isConnected() const { return tcpIn->isOpen(); }
    bool isEncrypted() const { return tcpIn->isEncrypted(); }
    bool peerIsLocal() const;
    bool isWaiting() const { return activeWait != nullptr; }
    qsizetype commandsInFlight() const { return pending.size(); }
    qsizetype bytesUnread() const { return inbox.size() - inboxRead; }

signals:
    // A piece for the status log: a status line with its line end, or a failure line.
    void logged(const QString &piece);
    // Bytes received of the body being read, against its expected size (-1 when unknown).
    void progress(qint64 received, qint64 expected);
    void waitingChanged(bool waiting);
    // The connection can no longer be used (after the reason was logged).
    void connectionEnded();
    // Bytes came that no command in flight asked for: the replies are out of step with the commands.
    void unaskedDataArrived();

private:
    struct Pending {
        Pop3Command command = Pop3Command::Greeting;
        QString line;
        Shape shape = Shape::Status;
        qint64 expectedSize = -1;
        Logging logging = Logging::Always;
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
    // A complete reply, and its line for the status log (its status line or that it was cut;
    // empty for none), logged when the reply is taken: a reply read only to reach the farewell is
    // dropped in silence, whenever it came.
    struct Answered {
        Pop3Reply reply;
        QString logLine;
    };

    void onDataArrival();
    void onClosed();
    void onError(int number, const QString &description);
    void dropConversation();
    void flush();
    void readReplies();
    bool readFront(const Pending &front);
    void startBody(const Pending &front, QByteArrayView statusLine);
    void keep(const Pending &front, QByteArrayView piece);
    void appendText(QByteArrayView piece);
    void complete();
    void fail(const QString &line);
    void failSocket(int number, const QString &description);
    void wake();
    void waitUntil(const std::function<bool()> &done);
    void checkClock();

    SocketControl *tcpIn = nullptr;
    QString serverName;
    std::function<bool(const QHostAddress &)> isLocalPeer;

    QQueue<Pending> pending;      // sent, reply not yet complete
    QQueue<Answered> answered;    // complete, not yet taken by next()
    Partial partial;
    QByteArray outgoing;          // commands not yet written
    bool flushQueued = false;
    QByteArray inbox;             // received and not yet read into a reply
    qsizetype inboxRead = 0;
    bool ended = true;            // no connection, or it failed, closed or was dropped
    bool quitting = false;
    bool stopping = false;
    bool clockHeld = false;
    QString failure;              // why the conversation ended, as logged
    bool unasked = false;         // bytes came that no command asked for

    QEventLoop *activeWait = nullptr;
    int replyTimeoutMs = 60000;
    QTimer clock;                 // wakes a wait to look at the time limits
    QElapsedTimer sinceData;      // quiet time
    QElapsedTimer sinceStart;     // the reply's whole time
    QElapsedTimer sinceStop;
};
