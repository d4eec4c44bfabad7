#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QTcpServer;
class QTcpSocket;

// A POP3 server that plays a script written by the test, on 127.0.0.1 at a free port. The script
// reads like a "C:"/"S:" conversation: lines the client must send, bytes to send back (in the
// chunks and with the delays the test chooses), closing or resetting the connection, and holding
// a reply back until the test releases it. Every line the client sends is recorded; a line that
// differs from the script is recorded as an error and ends the connection, so that the client
// never waits on a script that has gone astray.
//
// One connection is served at a time; a new connection takes over where the script stands, so a
// script can span a reconnection.
class ScriptedPop3Server : public QObject
{
    Q_OBJECT
public:
    struct Chunk {
        QByteArray bytes;
        int delayMs = 0;           // waited before this chunk goes out
    };

    explicit ScriptedPop3Server(QObject *parent = nullptr);
    ~ScriptedPop3Server() override;

    // Starts listening on 127.0.0.1 at a port chosen by the system.
    [[nodiscard]] bool listen();
    quint16 port() const;

    // The script, built step by step; each call returns the server so that calls can be chained.
    ScriptedPop3Server &expect(const QString &line);                  // a client line, without CR LF
    ScriptedPop3Server &send(const QByteArray &bytes, int delayMs = 0);
    ScriptedPop3Server &sendChunks(const QList<Chunk> &chunks);
    ScriptedPop3Server &sendLine(const QString &line, int delayMs = 0); // line + CR LF
    ScriptedPop3Server &closeConnection();                             // orderly close (FIN)
    ScriptedPop3Server &resetConnection();                             // abortive close (RST)
    ScriptedPop3Server &hold();                                        // wait for release()
    // A reply that never ends: `piece` again and again, every `delayMs`, for as long as the client
    // stays connected; the step is over when the client has gone. A client that still reads after
    // `limit` bytes has not protected itself: that is recorded as an error.
    ScriptedPop3Server &sendEndlessly(const QByteArray &piece, int delayMs, qint64 limit);

    // A conversation in the "C:"/"S:" form, one step a line: "C: STAT" expects a client line,
    // "S: +OK 2 320" sends a line with CR LF, "X" closes the connection. Lines may be indented.
    ScriptedPop3Server &conversation(const QString &script);

    // Common exchanges.
    // The greeting and the client's "CAPA": refused when no capabilities are given.
    ScriptedPop3Server &greeting(const QString &line = QStringLiteral("+OK POP3 server ready"),
                                 const QStringList &capabilities = {});
    ScriptedPop3Server &reply(const QString &command, const QString &statusLine);
    ScriptedPop3Server &replyMultiline(const QString &command, const QString &statusLine,
                                       const QStringList &lines);
    ScriptedPop3Server &login(const QString &user, const QString &password);
    ScriptedPop3Server &quit(const QString &farewell = QStringLiteral("+OK Bye"));

    // A multi-line reply: the status line, each line dot-stuffed, and the closing ".", every line
    // ending in CR LF.
    static QByteArray multiline(const QString &statusLine, const QStringList &lines);

    // Lets the script go on past the hold() it stands at (or the next one it reaches).
    void release();

    QStringList receivedLines() const;
    QStringList errors() const;
    bool scriptFinished() const;        // every step played and no line left unanswered
    bool isHolding() const;             // the script stands at a hold() not yet released
    bool isClientConnected() const;
    int connectionCount() const;

signals:
    void lineReceived(const QString &line);
    void holding();
    void finished();

private:
    struct Step {
        enum class Kind { Expect, Send, Close, Reset, Hold, Endless };
        Kind kind;
        QString line;
        QList<Chunk> chunks;
        qint64 limit = 0;              // Endless: bytes sent at most
    };

    ScriptedPop3Server &append(Step step);
    void onNewConnection();
    void onReadyRead();
    void onDisconnected();
    void advance();
    void playSteps();
    void sendNextChunk();
    void sendEndlessPiece();
    void fail(const QString &error);

    QTcpServer *server = nullptr;
    QPointer<QTcpSocket> connection;
    bool closedHere = false;           // this side has closed the connection
    QList<Step> steps;
    qsizetype current = 0;             // the step being played
    qsizetype nextChunk = 0;           // within a Send step
    int endlessOn = 0;                 // the connection an Endless step sends on; 0 before it starts
    qint64 endlessSent = 0;
    bool chunkTimerRunning = false;
    int releases = 0;
    bool stopped = false;              // a mismatch has ended the script
    bool announcedHold = false;
    bool advancing = false;
    QByteArray incoming;
    QStringList pendingLines;          // received and not yet matched against the script
    QStringList received;
    QStringList errorList;
    int connections = 0;
};
