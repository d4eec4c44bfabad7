// Trusting a server whose certificate the system cannot verify (a self-signed one, say): only
// on purpose, for that exact certificate and that server.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"
#include "platform/settingsstore.h"

#include <QCryptographicHash>
#include <QSslCertificate>
#include <QSslError>

namespace {
const QString PinnedSection = QStringLiteral("Certificates");

QString fingerprint(const QSslCertificate &certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}
}

// Asked before anything is sent on a connection whose certificate failed verification.
bool frmQuillbox::trustCertificate(const QSslCertificate &certificate, const QList<QSslError> &problems)
{
    const QString server = pop3->serverKey();
    if (certificate.isNull())
        return false;
    const QString presented = fingerprint(certificate);
    if (store.GetSetting(PinnedSection, server, QString()) == presented)
        return true;

    QStringList described;
    for (const QSslError &problem : problems)
        described << problem.errorString();
    const QString question =
        tr("The certificate of the server %1 could not be verified:\n%2\n\n"
           "Certificate issued to: %3\nIssued by: %4\nSHA-256 fingerprint:\n%5\n\n"
           "Trust this certificate for this server from now on? Answer Yes only if you know "
           "that this is the server's own certificate.")
            .arg(server, described.join(u'\n'),
                 certificate.subjectInfo(QSslCertificate::CommonName).join(u", "),
                 certificate.issuerInfo(QSslCertificate::CommonName).join(u", "), presented);
    // The person's time to think does not count against the server's reply time.
    pop3->holdClock(true);
    const MsgBoxAnswer answer = MsgBox(this, question, MsgBoxStyle::YesNoWarningNoDefault);
    pop3->holdClock(false);
    if (answer != MsgBoxAnswer::Yes)
        return false;

    store.SaveSetting(PinnedSection, server, presented);
    if (const auto problem = store.Flush())
        MsgBox(this, tr("The certificate is trusted for this connection only: %1").arg(*problem));
    return true;
}
