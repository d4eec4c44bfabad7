#pragma once

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QList>
#include <QString>

#include <optional>

// What the receiving server said against a message, read from the header that the reply to
// "TOP n 1" holds (headerfields.h). Of each field only the topmost counts: receiving servers write
// their verdict on top, and a field lower down may be the sender's forgery. Only verdicts against a
// message are reported: a clean verdict, or one that cannot be read, gives no verdict, so that a
// clean verdict a sender forged hides nothing. The words people read are the caller's to write;
// this gives the facts.

// A check of the sender that failed, from the topmost Authentication-Results field (RFC 8601).
struct FailedCheck {
    enum class Method { Dkim, Spf, Dmarc };
    Method method = Method::Dkim;
    // The domain the check was made for, as the server names it: header.d (else the domain of
    // header.i) for DKIM, the domain of smtp.mailfrom (else smtp.helo) for SPF, header.from for
    // DMARC. For one line (oneline.h); empty when the server names none.
    QString domain;

    friend bool operator==(const FailedCheck &, const FailedCheck &) = default;
};

// The name a method goes by everywhere: "DKIM", "SPF", "DMARC".
QLatin1StringView methodName(FailedCheck::Method method);

struct SpamVerdict {
    // At most this many failed checks are kept; a header may list any number.
    static constexpr qsizetype failedChecksKept = 8;

    // The server judged the message spam: "X-Spam-Flag: YES", "X-Spam-Status: Yes, ...",
    // "X-Spam: Yes" (the first word "yes", in any case, as in "Yes, score=..."), or an X-Rspamd-Action other than
    // "no action" and "greylist" (rspamd's reject, soft reject, rewrite subject, add header, or an
    // action its configuration names, made of letters, digits, blanks, "-" and "_").
    bool judgedSpam = false;
    // The server's score, when it judged the message spam and wrote one: SpamAssassin's "score="
    // (or the older "hits=") in X-Spam-Status, rspamd's "[7.30 / 15.00]" in X-Spamd-Result; the
    // score of the program that judged comes first.
    std::optional<double> score;
    // Each DKIM, SPF or DMARC check whose result is "fail", once each, in the field's order. A
    // failed check is shown, but makes the message spam only when the spam fields say so.
    QList<FailedCheck> failedChecks;

    // Whether the server said anything against the message.
    bool isAgainst() const { return judgedSpam || !failedChecks.isEmpty(); }
};

SpamVerdict serverVerdict(QByteArrayView topReply);
