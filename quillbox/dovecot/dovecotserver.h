#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// A private Dovecot POP3 server for the end-to-end tests and the demo: its own configuration, user,
// Maildir and log
// in a temporary folder, a plain listener on 127.0.0.1 at a free port and, on request, an
// implicit-TLS (pop3s) listener on a second one. The destructor stops it.
//
// Dovecot never touches mail as root. Run as root (as CI does), the mail belongs to "nobody" and
// Dovecot's own processes run as the "dovecot" and "dovenull" accounts that its package creates;
// run as anyone else, everything runs as that user.
class DovecotServer
{
public:
    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer &) = delete;
    DovecotServer &operator=(const DovecotServer &) = delete;

    // Adds an implicit-TLS listener that presents this certificate (PEM files). Call before start().
    void enableTls(const QString &certificatePath, const QString &keyPath);

    // Delivers a message (raw RFC 822 bytes, LF or CRLF line ends) into the Maildir, before or
    // after start(). Messages delivered before the first session are numbered in the order they
    // were added. Returns the message's Maildir name, empty when it could not be written.
    QString addMessage(const QByteArray &rfc822);

    // Starts Dovecot and returns once it listens; errorString() says why when it could not.
    [[nodiscard]] bool start();
    void stop();
    bool isRunning() const;
    // Ends every session of the account from the server's side, as a server that drops the link
    // does; false when Dovecot would not.
    bool dropSessions();
    QString errorString() const { return error; }

    quint16 port() const { return plainPort; }
    quint16 tlsPort() const { return securePort; }
    QString user() const { return QStringLiteral("tester"); }
    QString password() const { return QStringLiteral("s3cret-Pass"); }

    // The Maildir names (as addMessage() returned them) of the messages now in new/ and cur/;
    // after a QUIT that committed deletions, the deleted ones are gone.
    QStringList messageFiles() const;

    // Everything Dovecot has logged so far, e.g. "(no auth attempts ...)" for a session that
    // ended before any login.
    QString logText() const;
    QString logFilePath() const { return path(QStringLiteral("dovecot.log")); }

private:
    enum class Launch { Ready, PortTaken, Failed };

    bool prepareFolders();
    bool writeConfiguration();
    Launch launch();
    QString path(const QString &relative) const;
    bool giveToMailUser(const QString &filePath);

    QTemporaryDir folder;
    std::unique_ptr<QProcess> master;
    QString error;
    QString certificatePath;
    QString keyPath;
    quint16 plainPort = 0;
    quint16 securePort = 0;
    int messagesAdded = 0;

    // Accounts Dovecot runs as (see the class comment).
    QString mailUser;
    uint mailUid = 0;
    uint mailGid = 0;
    QString internalUser;
    QString loginUser;
};
