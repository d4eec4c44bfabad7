#pragma once

#include "account/modquillbox.h"
#include "account/seenids.h"
#include "mailbox/mailboxjob.h"
#include "mailbox/newmessage.h"
#include "mailbox/unattendedquestions.h"

// A check for new mail in the background, on a connection of its own: the log-in, "UIDL" right
// behind the password, "TOP n 0" for the messages not seen before, then "QUIT". It deletes
// nothing and asks nobody anything (UnattendedQuestions): where the person would be asked (a
// certificate the system cannot verify, a password that would go out in the clear) or no
// password is remembered, it stops, and the account needs attention.
//
// A server that refuses "UIDL" is asked for "LIST": its messages are then known by their sizes
// (newbysize.h). The first check of a mailbox, with nothing known of it, takes every message there
// as seen, reads no header and announces nothing. A log-in refused with "[IN-USE]" (RFC 2449: the
// window, or another program, holds the mailbox) is no failure: the check is simply over.
class CheckJob : public MailboxJob
{
    Q_OBJECT
public:
    // Headers read in one check at most; further new messages are announced by their count only.
    static constexpr int HeadersRead = 20;

    enum class Verdict {
        Checked,          // newMessages() and seenNow() say what it found
        InUse,            // the server holds the mailbox for another session: try again later
        NeedsAttention,   // attention() and reason() say why
        Failed,           // reason() says why: try again later
    };
    Q_ENUM(Verdict)
    enum class Attention { None, NoPassword, Certificate, PasswordInTheClear, LoginRefused };
    Q_ENUM(Attention)

    // `seen` is what the checks before had of this mailbox.
    CheckJob(Connection &connection, const modQuillbox &account, SeenMessages seen, QObject *parent = nullptr);
    void start() override;

    Verdict verdict() const { return how; }
    Attention attention() const { return why; }
    QString reason() const { return explanation; }
    // Nothing was known of the mailbox before: what is there now is taken as seen.
    bool firstCheck() const { return first; }
    // The messages not announced before, in the server's order; the first HeadersRead with their
    // header read.
    const QList<NewMessage> &newMessages() const { return found; }
    // What the next check is to know: the messages on the server now, and those announced.
    const SeenMessages &seenNow() const { return now; }
    bool seenChanged() const { return how == Verdict::Checked && now != before; }

private:
    void loggedIn(Result result);
    void askForIds();
    void onIds(const Pop3Reply &reply);
    void onSizes(const Pop3Reply &reply);
    void announce(const QList<qint32> &numbers, const QList<QByteArray> &ids);
    void onHeader(qsizetype index, const Pop3Reply &reply);
    void end(Verdict verdict, const QString &reason = {}, Attention attention = Attention::None);

    modQuillbox account;
    SeenMessages before;
    SeenMessages now;
    UnattendedQuestions unattended;
    QList<NewMessage> found;
    qsizetype headersAwaited = 0;
    bool idsAsked = false;
    bool first = false;
    Verdict how = Verdict::Failed;
    Attention why = Attention::None;
    QString explanation;
    QString lastLogged;
};
