/*
 * Builds certificates for TLS tests by running the openssl command inside a temporary folder that
 * the object owns. makeAuthority writes an extensions file, then runs req and x509 to make a
 * certificate authority signed by its own key. makeServerCertificate and makeSelfSignedCertificate
 * both go through makeCertificate, which numbers each certificate so that no two share a file
 * name. A step that fails stores a message in error and returns false or nullopt, which
 * errorString() then reports. The authority has to be made before any certificate it issues,
 * because its key and certificate are read by their bare file names from the folder.
 */
#include "support/testcertificates.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>

namespace {

// The limit for each openssl run, used both for the normal wait and for the wait after kill().
constexpr int opensslTimeoutMs = 30000;
// The lifetime in days of every certificate made here, the authority's included; only an expired
// server certificate uses -1 instead.
constexpr int validDays = 30;

// EC keys: quick to make, and every TLS stack involved accepts them.
QStringList newKeyArguments()
{
    // prime256v1 selects the P-256 curve, and -nodes leaves the new private key unencrypted, so
    // openssl never asks for a passphrase.
    return {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
            QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
}

} // namespace

TestCertificates::TestCertificates()
{
    // A folder that could not be made is only reported here; makeAuthority and makeCertificate
    // check it again and give up at once, so this message stays in error.
    if (!folder.isValid())
        error = QStringLiteral("Could not create a temporary folder: %1").arg(folder.errorString());
}

bool TestCertificates::runOpenssl(const QStringList &arguments)
{
    QProcess openssl;
    // Running inside the folder lets the arguments name files such as authority.key without a
    // path.
    openssl.setWorkingDirectory(folder.path());
    // Merging stderr into stdout lets readAll() below collect openssl's complaints for the error
    // message.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // waitForFinished also returns false when openssl cannot be started at all, for example when
    // it is not on the PATH; errorString() then says why.
    if (!openssl.waitForFinished(opensslTimeoutMs)) {
        error = QStringLiteral("openssl %1 did not finish: %2").arg(arguments.value(0), openssl.errorString());
        // Killing the process and waiting again reaps a hung openssl before the QProcess is
        // destroyed.
        openssl.kill();
        openssl.waitForFinished(opensslTimeoutMs);
        return false;
    }
    // A crash and a nonzero exit code both count as failure; the message carries the whole command
    // line and openssl's merged output.
    if (openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        error = QStringLiteral("openssl %1 failed: %2")
                    .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(openssl.readAll()));
        return false;
    }
    return true;
}

bool TestCertificates::writeExtensions(const QString &filePath, const QString &extensions)
{
    QFile file(filePath);
    // Truncate makes a second write replace the earlier contents, so no old lines are left at the
    // end of the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(extensions.toUtf8()) < 0) {
        error = QStringLiteral("Could not write %1").arg(filePath);
        return false;
    }
    return true;
}

bool TestCertificates::makeAuthority()
{
    if (!folder.isValid())
        return false;
    const QString extensions = folder.filePath(QStringLiteral("authority.ext"));
    // The three steps are chained with &&, so the first failure skips the rest and leaves
    // haveAuthority false, with its message in error. CA:TRUE and keyCertSign let this certificate
    // sign others, and -signkey signs it with its own key.
    haveAuthority = writeExtensions(extensions, QStringLiteral("basicConstraints = critical, CA:TRUE\n"
                                                               "keyUsage = critical, keyCertSign, cRLSign\n"
                                                               "subjectKeyIdentifier = hash\n"))
        && runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newKeyArguments()
                      + QStringList{QStringLiteral("-keyout"), QStringLiteral("authority.key"), QStringLiteral("-out"),
                                    QStringLiteral("authority.csr"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=Quillbox Test Authority")})
        && runOpenssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                       QStringLiteral("authority.csr"), QStringLiteral("-signkey"), QStringLiteral("authority.key"),
                       QStringLiteral("-days"), QString::number(validDays), QStringLiteral("-extfile"), extensions,
                       QStringLiteral("-out"), QStringLiteral("authority.crt")});
    return haveAuthority;
}

QString TestCertificates::authorityCertificatePath() const
{
    // Empty until makeAuthority has succeeded, so callers can test for an empty path.
    return haveAuthority ? folder.filePath(QStringLiteral("authority.crt")) : QString();
}

QList<QSslCertificate> TestCertificates::authorityCertificates() const
{
    return haveAuthority ? QSslCertificate::fromPath(authorityCertificatePath()) : QList<QSslCertificate>();
}

std::optional<CertificateFiles> TestCertificates::makeServerCertificate(const QString &hostName, Validity validity)
{
    // The order of calls is checked here, so the caller gets a message that names it rather than
    // an openssl failure.
    if (!haveAuthority) {
        error = QStringLiteral("makeServerCertificate() needs makeAuthority() first");
        return std::nullopt;
    }
    return makeCertificate(hostName, true, validity);
}

std::optional<CertificateFiles> TestCertificates::makeSelfSignedCertificate(const QString &hostName)
{
    return makeCertificate(hostName, false, Validity::Current);
}

std::optional<CertificateFiles> TestCertificates::makeCertificate(const QString &hostName, bool issuedByAuthority,
                                                                  Validity validity)
{
    if (!folder.isValid())
        return std::nullopt;
    // issued counts every attempt, failed ones too, so the base names run server1, server2 and so
    // on and never reuse a file; a failed attempt leaves a gap in the numbers.
    ++issued;
    const QString base = QStringLiteral("server%1").arg(issued);
    const CertificateFiles files{folder.filePath(base + QStringLiteral(".crt")),
                                 folder.filePath(base + QStringLiteral(".key"))};
    const QString extensionsPath = folder.filePath(base + QStringLiteral(".ext"));
    const bool isAddress = !QHostAddress(hostName).isNull();
    const QString extensions = QStringLiteral("basicConstraints = CA:FALSE\n"
                                              "keyUsage = critical, digitalSignature, keyEncipherment\n"
                                              "extendedKeyUsage = serverAuth\n"
                                              "subjectAltName = %1:%2\n")
                                   .arg(isAddress ? QStringLiteral("IP") : QStringLiteral("DNS"), hostName);
    // A negative lifetime puts the end of validity a day before its start: expired from birth.
    const int days = validity == Validity::Expired ? -1 : validDays;

    // The part of the signing command that both kinds share; its -in file is the request that the
    // req step below writes.
    QStringList sign{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), base + QStringLiteral(".csr"),
                     QStringLiteral("-days"), QString::number(days), QStringLiteral("-extfile"), extensionsPath,
                     QStringLiteral("-out"), files.certificatePath};
    // An issued certificate is signed with the authority's key and gets serial 1000 + issued, so
    // the third attempt gives 1003. A self-signed certificate is signed with the key that was just
    // made for it.
    if (issuedByAuthority) {
        sign += {QStringLiteral("-CA"), QStringLiteral("authority.crt"), QStringLiteral("-CAkey"),
                 QStringLiteral("authority.key"), QStringLiteral("-set_serial"), QString::number(1000 + issued)};
    } else {
        sign += {QStringLiteral("-signkey"), files.keyPath};
    }

    // First the extensions file, then the key and request, then the signature. Each step needs the
    // one before it, and the first failure returns nullopt with its message in error.
    if (writeExtensions(extensionsPath, extensions)
        && runOpenssl(QStringList{QStringLiteral("req"), QStringLiteral("-new")} + newKeyArguments()
                      + QStringList{QStringLiteral("-keyout"), files.keyPath, QStringLiteral("-out"),
                                    base + QStringLiteral(".csr"), QStringLiteral("-subj"),
                                    QStringLiteral("/CN=") + hostName})
        && runOpenssl(sign))
        return files;
    return std::nullopt;
}
