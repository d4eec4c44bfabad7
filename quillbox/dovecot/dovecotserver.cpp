/*
 * Runs a throwaway Dovecot POP3 master inside a QTemporaryDir. The constructor picks which
 * accounts to run as, depending on whether the process is root, and prepareFolders builds the
 * Maildir and the passwd-file user entry. addMessage drops messages into the Maildir at any time.
 * start tries fresh localhost ports, writes the configuration for them and calls launch, which
 * waits for the master's pid file and reads the log to tell a taken port from any other failure.
 * Failures stay in error, which also makes every later start return false.
 */
#include "dovecot/dovecotserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How many sets of fresh ports start() tries while Dovecot keeps reporting its port in use, before
// it gives up.
constexpr int launchAttempts = 5;
// Bounds both waitForStarted and the polling for the pid file in launch().
constexpr int startTimeoutMs = 20000;
// stop() waits this long after terminate and again after kill, so it can block for up to twice
// this. dropSessions also waits this long for doveadm.
constexpr int stopTimeoutMs = 10000;

// Ports that were free a moment ago. Dovecot binds them itself, so another program may take one in
// between; start() then tries again with new ones.
QList<quint16> freePorts(int count)
{
    // The servers stay open until the loop ends, so each listen on port 0 gets a port different
    // from the ones already picked. They all close on return, which frees the ports for Dovecot.
    std::vector<std::unique_ptr<QTcpServer>> holders;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        auto holder = std::make_unique<QTcpServer>();
        // One failure throws away all ports, and start() reports that as no free port.
        if (!holder->listen(QHostAddress::LocalHost, 0))
            return {};
        ports.append(holder->serverPort());
        holders.push_back(std::move(holder));
    }
    return ports;
}

bool writeFile(const QString &filePath, const QByteArray &contents)
{
    QFile file(filePath);
    // Succeeds only if every byte was written and flushed, so a short write counts as a failure.
    // The file closes when it goes out of scope.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(contents) == contents.size()
        && file.flush();
}

QString accountName(uid_t uid)
{
    // Gives an empty name when the uid has no passwd entry.
    const passwd *entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Dovecot's processes that run as other accounts must reach the instance folder through every
// parent folder.
QString firstClosedParent(const QString &folderPath)
{
    QDir dir(folderPath);
    // Walks upward from the parent of folderPath. It returns the first ancestor that cannot be
    // stat'ed or lacks the execute bit for others, and an empty string when every ancestor up to
    // the root is open. For /root/tmp/instance with /root at mode 0700, it returns /root.
    while (dir.cdUp()) {
        struct stat info {};
        if (stat(QFile::encodeName(dir.path()).constData(), &info) != 0 || !(info.st_mode & S_IXOTH))
            return dir.path();
        // Stops once the root itself has been tested.
        if (dir.isRoot())
            break;
    }
    return {};
}

// Where the instance folder goes: the temporary folder, unless Dovecot's other accounts could not
// reach into it (a TMPDIR under /root, say).
QString instanceParent()
{
    const QString temp = QDir::tempPath();
    // Only root runs Dovecot's processes under other accounts, so only then does reachability
    // matter. The probe path stands for the instance folder, which does not exist yet, so its
    // ancestors are the temporary folder and everything above it.
    if (geteuid() == 0 && !firstClosedParent(temp + QStringLiteral("/instance")).isEmpty())
        return QStringLiteral("/tmp");
    return temp;
}

} // namespace

DovecotServer::DovecotServer()
    : folder(instanceParent() + QStringLiteral("/quillbox-dovecot-XXXXXX"))
{
    // QTemporaryDir creates the folder from the XXXXXX template in its constructor. If that fails,
    // only error is set, and start() then refuses.
    if (!folder.isValid()) {
        error = QStringLiteral("Could not create a temporary folder: %1").arg(folder.errorString());
        return;
    }
    // As root, the mail belongs to nobody, and Dovecot's internal and login processes use the
    // dovecot and dovenull accounts. All three accounts must exist.
    if (geteuid() == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody) {
            error = QStringLiteral("There is no \"nobody\" account to own the test mail");
            return;
        }
        mailUser = QStringLiteral("nobody");
        mailUid = nobody->pw_uid;
        mailGid = nobody->pw_gid;
        internalUser = QStringLiteral("dovecot");
        loginUser = QStringLiteral("dovenull");
        for (const QString &account : {internalUser, loginUser}) {
            if (!getpwnam(account.toLocal8Bit().constData())) {
                error = QStringLiteral("There is no \"%1\" account: is dovecot-core installed?").arg(account);
                return;
            }
        }
    } else {
        // Without root, the effective user plays every role.
        mailUid = geteuid();
        mailGid = getegid();
        mailUser = internalUser = loginUser = accountName(mailUid);
    }
    // Its result is not checked here: a failure leaves error set, and start() returns false
    // whenever error is non-empty.
    prepareFolders();
}

DovecotServer::~DovecotServer()
{
    stop();
}

QString DovecotServer::path(const QString &relative) const
{
    return folder.filePath(relative);
}

bool DovecotServer::giveToMailUser(const QString &filePath)
{
    // Without root, the files already belong to the effective user, so there is nothing to hand
    // over.
    if (geteuid() != 0)
        return true;
    if (chown(QFile::encodeName(filePath).constData(), mailUid, mailGid) != 0) {
        error = QStringLiteral("Could not hand %1 to %2").arg(filePath, mailUser);
        return false;
    }
    return true;
}

bool DovecotServer::prepareFolders()
{
    if (geteuid() == 0) {
        // The check runs against the real folder, which may sit under /tmp after instanceParent's
        // fallback. A closed ancestor means Dovecot's mail processes could not reach the Maildir.
        const QString closed = firstClosedParent(folder.path());
        if (!closed.isEmpty()) {
            error = QStringLiteral("%1 is closed to other accounts, so Dovecot's mail processes cannot "
                                   "reach %2")
                        .arg(closed, folder.path());
            return false;
        }
    }
    // QTemporaryDir makes the folder private; Dovecot's other accounts need to pass through it.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                             | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
                                             | QFile::ExeOther);
    QDir root(folder.path());
    for (const QString &sub : {QStringLiteral("home/Maildir/new"), QStringLiteral("home/Maildir/cur"),
                               QStringLiteral("home/Maildir/tmp")}) {
        // mkpath also creates home and home/Maildir, and it counts an existing folder as success.
        if (!root.mkpath(sub)) {
            error = QStringLiteral("Could not create %1").arg(path(sub));
            return false;
        }
    }
    // Parents are listed before their children. As root, each folder goes to the mail account so
    // that the mail processes running as it can write the Maildir.
    for (const QString &owned : {QStringLiteral("home"), QStringLiteral("home/Maildir"),
                                 QStringLiteral("home/Maildir/new"), QStringLiteral("home/Maildir/cur"),
                                 QStringLiteral("home/Maildir/tmp")}) {
        if (!giveToMailUser(path(owned)))
            return false;
    }
    // Builds the passwd-file layout user:{PLAIN}password:uid:gid::home::, with the gecos, shell
    // and extra fields left empty. With uid and gid 1000, the middle reads :1000:1000:.
    const QString account = QStringLiteral("%1:{PLAIN}%2:%3:%4::%5::\n")
                                .arg(user(), password())
                                .arg(mailUid)
                                .arg(mailGid)
                                .arg(path(QStringLiteral("home")));
    if (!writeFile(path(QStringLiteral("users")), account.toUtf8())) {
        error = QStringLiteral("Could not write the user file");
        return false;
    }
    return true;
}

void DovecotServer::enableTls(const QString &certificate, const QString &key)
{
    // These values are only stored. writeConfiguration reads them at the next start(), and a
    // non-empty certificate path turns TLS on and makes start() ask for a second port.
    certificatePath = certificate;
    keyPath = key;
}

QString DovecotServer::addMessage(const QByteArray &rfc822)
{
    // Returns empty without advancing messagesAdded when the temporary folder was never created.
    if (!folder.isValid())
        return {};
    // Dovecot numbers new messages by the time stamp at the front of their names; a count there
    // keeps them in the order they were added.
    ++messagesAdded;
    // The first message becomes 1000000001.quillbox1 and the second 1000000002.quillbox2. The
    // leading number keeps ten digits up to message 8999999999, so the names sort in the order
    // they were added.
    const QString name = QStringLiteral("%1.quillbox%2").arg(1000000000 + messagesAdded).arg(messagesAdded);
    // Written in tmp/ and moved to new/, as Maildir asks, so Dovecot never sees half a message.
    const QString draft = path(QStringLiteral("home/Maildir/tmp/") + name);
    // The counter has already advanced, so any later call gets a new name even after this one
    // fails.
    if (!writeFile(draft, rfc822) || !giveToMailUser(draft)
        || !QFile::rename(draft, path(QStringLiteral("home/Maildir/new/") + name)))
        return {};
    return name;
}

bool DovecotServer::writeConfiguration()
{
    // TLS is on exactly when enableTls was given a certificate path.
    const bool tls = !certificatePath.isEmpty();
    // The %u placeholders pass through to Dovecot, because QString::arg replaces only numbered
    // placeholders. The first arg call fills %1 and %2, and the second fills %3 to %7, with %7
    // filled in both places. The instance name carries the folder's unique name, so each instance
    // differs.
    QString conf = QStringLiteral(
                       "base_dir = %1\n"
                       "state_dir = %2\n"
                       "instance_name = quillbox-test-%3\n"
                       "log_path = %4\n"
                       "protocols = pop3\n"
                       "listen = 127.0.0.1\n"
                       "disable_plaintext_auth = no\n"
                       "auth_mechanisms = plain\n"
                       "auth_verbose = yes\n"
                       "first_valid_uid = 1\n"
                       "first_valid_gid = 1\n"
                       "default_internal_user = %5\n"
                       "default_login_user = %6\n"
                       "mail_location = maildir:~/Maildir\n"
                       "passdb {\n"
                       "  driver = passwd-file\n"
                       "  args = scheme=PLAIN username_format=%u %7\n"
                       "}\n"
                       "userdb {\n"
                       "  driver = passwd-file\n"
                       "  args = username_format=%u %7\n"
                       "}\n")
                       .arg(path(QStringLiteral("run")), path(QStringLiteral("state")))
                       .arg(QFileInfo(folder.path()).fileName(), path(QStringLiteral("dovecot.log")),
                            internalUser, loginUser, path(QStringLiteral("users")));
    if (tls) {
        // ssl is global in Dovecot 2.3: the plain listener then also offers STLS.
        conf += QStringLiteral("ssl = yes\nssl_cert = <%1\nssl_key = <%2\n").arg(certificatePath, keyPath);
    } else {
        conf += QStringLiteral("ssl = no\n");
    }
    // securePort is 0 whenever TLS is off, because start() then asks for one port only. The
    // service block opened here is closed by one of the two branches below.
    conf += QStringLiteral("service pop3-login {\n"
                           "  inet_listener pop3 {\n"
                           "    address = 127.0.0.1\n"
                           "    port = %1\n"
                           "  }\n"
                           "  inet_listener pop3s {\n"
                           "    address = 127.0.0.1\n"
                           "    port = %2\n"
                           "    ssl = %3\n"
                           "  }\n")
                .arg(plainPort)
                .arg(securePort)   // 0 switches the listener off
                .arg(tls ? QStringLiteral("yes") : QStringLiteral("no"));
    if (geteuid() != 0) {
        // Without root there is no chroot, and sockets can only go to our own group.
        const group *own = getgrgid(getegid());
        // Falls back to the numeric gid when the group has no name.
        conf += QStringLiteral("  chroot =\n}\nservice anvil {\n  chroot =\n}\ndefault_internal_group = %1\n")
                    .arg(own ? QString::fromLocal8Bit(own->gr_name) : QString::number(getegid()));
    } else {
        conf += QStringLiteral("}\n");
    }
    if (!writeFile(path(QStringLiteral("dovecot.conf")), conf.toUtf8())) {
        error = QStringLiteral("Could not write the Dovecot configuration");
        return false;
    }
    return true;
}

bool DovecotServer::start()
{
    // A failure from the constructor or from an earlier start stays in error, so the server can no
    // longer be started.
    if (!error.isEmpty())
        return false;
    // A second start on a running server keeps its current ports.
    if (isRunning())
        return true;
    for (int attempt = 0; attempt < launchAttempts; ++attempt) {
        // Each attempt gets fresh ports. With one port, ports.value(1) gives 0 and leaves the
        // pop3s listener off.
        const QList<quint16> ports = freePorts(certificatePath.isEmpty() ? 1 : 2);
        if (ports.isEmpty()) {
            error = QStringLiteral("No free port on 127.0.0.1");
            return false;
        }
        plainPort = ports.value(0);
        securePort = ports.value(1);
        // The configuration is rewritten on every attempt because it carries the ports.
        if (!writeConfiguration())
            return false;
        // Only PortTaken loops again. After launchAttempts of them in a row, the loop falls
        // through to the error below.
        switch (launch()) {
        case Launch::Ready:
            return true;
        case Launch::PortTaken:
            continue;
        case Launch::Failed:
            return false;
        }
    }
    error = QStringLiteral("Dovecot found its port taken %1 times in a row").arg(launchAttempts);
    return false;
}

DovecotServer::Launch DovecotServer::launch()
{
    const QString pidFile = path(QStringLiteral("run/master.pid"));
    // Removed so that any file read below was written by this master; the pid comparison covers
    // the rest.
    QFile::remove(pidFile);
    master = std::make_unique<QProcess>();
    master->setProgram(QStringLiteral("dovecot"));
    // -F keeps the master in the foreground, so its process id is ours to stop.
    master->setArguments({QStringLiteral("-F"), QStringLiteral("-c"), path(QStringLiteral("dovecot.conf"))});
    master->setStandardOutputFile(path(QStringLiteral("dovecot.out")));
    master->setStandardErrorFile(path(QStringLiteral("dovecot.out")), QIODevice::Append);
    // A test that crashes must not leave its server behind.
    master->setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
    master->start();
    // On failure the QProcess is dropped, so isRunning and stop see no master.
    if (!master->waitForStarted(startTimeoutMs)) {
        error = QStringLiteral("Could not run dovecot (is dovecot-core installed?): %1").arg(master->errorString());
        master.reset();
        return Launch::Failed;
    }
    const QByteArray ourPid = QByteArray::number(master->processId());
    // The master writes its pid file only after every listener is bound; starting fails before
    // that when a port is taken.
    const QDeadlineTimer deadline(startTimeoutMs);
    // Each pass waits up to 50 ms in waitForFinished. A pid file holding our child's pid means the
    // server is ready, and an exited master is judged by its log.
    while (!deadline.hasExpired()) {
        QFile pid(pidFile);
        if (pid.open(QIODevice::ReadOnly) && pid.readAll().trimmed() == ourPid)
            return Launch::Ready;
        if (master->waitForFinished(50) || master->state() == QProcess::NotRunning) {
            const QString said = logText();
            master.reset();
            // Only the bind error in the log counts as a taken port. Any other exit is a failure,
            // reported with both the log and the captured output.
            if (said.contains(QLatin1String("Address already in use")))
                return Launch::PortTaken;
            QFile out(path(QStringLiteral("dovecot.out")));
            out.open(QIODevice::ReadOnly);
            error = QStringLiteral("Dovecot stopped while starting:\n%1%2")
                        .arg(said, QString::fromLocal8Bit(out.readAll()));
            return Launch::Failed;
        }
    }
    error = QStringLiteral("Dovecot did not start listening within %1 ms").arg(startTimeoutMs);
    // The master is still running here, so stop() terminates it before the failure is returned.
    stop();
    return Launch::Failed;
}

void DovecotServer::stop()
{
    if (!master)
        return;
    // SIGTERM comes first, so Dovecot can shut down its own children. kill is used only when the
    // master has not exited within stopTimeoutMs.
    master->terminate();
    if (!master->waitForFinished(stopTimeoutMs)) {
        master->kill();
        master->waitForFinished(stopTimeoutMs);
    }
    master.reset();
}

bool DovecotServer::dropSessions()
{
    QProcess kick;
    // doveadm is given this instance's configuration, so it addresses this server's settings.
    kick.start(QStringLiteral("doveadm"), {QStringLiteral("-c"), path(QStringLiteral("dovecot.conf")),
                                            QStringLiteral("kick"), user()});
    // True only for a normal exit with status 0 within the timeout. If doveadm cannot be started,
    // waitForFinished returns false.
    return kick.waitForFinished(stopTimeoutMs) && kick.exitStatus() == QProcess::NormalExit && kick.exitCode() == 0;
}

bool DovecotServer::isRunning() const
{
    // False after stop(), after a failed launch, and after the master exits on its own.
    return master && master->state() == QProcess::Running;
}

QStringList DovecotServer::messageFiles() const
{
    QStringList names;
    for (const QString &sub : {QStringLiteral("home/Maildir/new"), QStringLiteral("home/Maildir/cur")}) {
        for (const QString &file : QDir(path(sub)).entryList(QDir::Files)) {
            // In cur/ Dovecot appends the flags after a colon.
            names.append(file.section(QLatin1Char(':'), 0, 0));
        }
    }
    // Sorting makes the list line up with the names addMessage returned, in the order they were
    // added.
    names.sort();
    return names;
}

QString DovecotServer::logText() const
{
    QFile log(path(QStringLiteral("dovecot.log")));
    // Empty until Dovecot has created its log.
    if (!log.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(log.readAll());
}
