// The mailbox's questions to the person, as message boxes, answered at once.
#include "window/frmquillbox.h"

#include "platform/msgbox.h"

void frmQuillbox::trustCertificate(const Certificate &certificate, Answer answer)
{
    // The details shown come already gathered in the Certificate; this method only lays them out,
    // so the fingerprint the person reads is the one handed in.
    const QString question =
        tr("The certificate of the server %1 could not be verified:\n%2\n\n"
           "Certificate issued to: %3\nIssued by: %4\nSHA-256 fingerprint:\n%5\n\n"
           "Trust this certificate for this server from now on? Answer Yes only if you know "
           "that this is the server's own certificate.")
            .arg(certificate.server, certificate.problems.join(u'\n'), certificate.issuedTo,
                 certificate.issuedBy, certificate.fingerprint);
    // Only an explicit Yes trusts the certificate; every other answer passes false.
    answer(MsgBox(this, question, MsgBoxStyle::YesNoWarningNoDefault) == MsgBoxAnswer::Yes);
}

void frmQuillbox::sendPasswordUnencrypted(const QString &server, Answer answer)
{
    answer(MsgBox(this,
                  tr("The server %1 offers no encryption. Your password would travel over the network "
                     "unencrypted, readable by anyone on the way.\n\nSend the password anyway, to this "
                     "server from now on?")
                      .arg(server),
                  MsgBoxStyle::YesNoWarningNoDefault)
           == MsgBoxAnswer::Yes);
}

void frmQuillbox::closeAnyway(const QString &title, const QString &question, Answer answer)
{
    // The test is against No, so any answer other than No lets the close go ahead, the reverse of
    // the two questions above.
    answer(MsgBox(this, question, MsgBoxStyle::YesNoWarningYesDefault, title) != MsgBoxAnswer::No);
}

void frmQuillbox::tell(const QString &message)
{
    // Nothing is asked here, so no answer goes back.
    MsgBox(this, message);
}
