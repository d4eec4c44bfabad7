#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

struct CertificateFiles {
    QString certificatePath;
    QString keyPath;
};

// Certificates for TLS tests, made with the openssl command in a temporary folder: a certificate
// authority of the test's own, server certificates it issues, and self-signed ones.
class TestCertificates
{
public:
    enum class Validity { Current, Expired };

    TestCertificates();

    [[nodiscard]] bool makeAuthority();
    QString authorityCertificatePath() const;
    // The authority's certificate, to trust in a QSslConfiguration.
    QList<QSslCertificate> authorityCertificates() const;

    // A server certificate for hostName (a DNS name or an IP address) issued by the authority;
    // makeAuthority() first.
    [[nodiscard]] std::optional<CertificateFiles> makeServerCertificate(const QString &hostName,
                                                                       Validity validity = Validity::Current);
    [[nodiscard]] std::optional<CertificateFiles> makeSelfSignedCertificate(const QString &hostName);

    QString errorString() const { return error; }

private:
    std::optional<CertificateFiles> makeCertificate(const QString &hostName, bool issuedByAuthority,
                                                    Validity validity);
    bool writeExtensions(const QString &filePath, const QString &extensions);
    bool runOpenssl(const QStringList &arguments);

    QTemporaryDir folder;
    QString error;
    bool haveAuthority = false;
    int issued = 0;
};
