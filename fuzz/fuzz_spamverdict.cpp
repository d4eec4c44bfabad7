// The server's verdict: bounded and fit for one line whatever the header, and decided by the
// topmost fields alone, so that nothing written below a receiving server's verdict changes it.
#include "require.h"
#include "showable.h"
#include "text/spamverdict.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Each verdict field, on top as a receiving server writes it.
const QByteArray cleanOnTop = "X-Spam-Flag: NO\r\nX-Spam-Status: No, score=0.1 required=5.0\r\nX-Spam: No\r\n"
                              "X-Rspamd-Action: no action\r\nX-Spamd-Result: default: False [0.10 / 15.00]\r\n"
                              "Authentication-Results: mx.example.org; dkim=pass header.d=example.com\r\n";
const QByteArray spamOnTop = "X-Spam-Flag: YES\r\nX-Spam-Status: Yes, score=7.3 required=5.0\r\nX-Spam: Yes\r\n"
                             "X-Rspamd-Action: reject\r\nX-Spamd-Result: default: True [16.20 / 15.00]\r\n"
                             "Authentication-Results: mx.example.org; dkim=fail header.d=example.com\r\n";

bool wellFormed(const SpamVerdict &verdict)
{
    const QList<FailedCheck> &checks = verdict.failedChecks;
    const bool eachOnce = std::all_of(checks.begin(), checks.end(), [&checks](const FailedCheck &check) {
        return checks.count(check) == 1;
    });
    const bool domainsShowable = std::all_of(checks.begin(), checks.end(), [](const FailedCheck &check) {
        return showableOnOneLine(check.domain) && check.domain.size() <= 255;
    });
    const bool scoreWithVerdict = !verdict.score || (verdict.judgedSpam && std::isfinite(*verdict.score));
    return checks.size() <= SpamVerdict::failedChecksKept && eachOnce && domainsShowable && scoreWithVerdict;
}

bool same(const SpamVerdict &a, const SpamVerdict &b)
{
    return a.judgedSpam == b.judgedSpam && a.score == b.score && a.failedChecks == b.failedChecks;
}

} // namespace

// The input as a reply; then as header lines below a verdict that a receiving server wrote on top.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(data, qsizetype(size));
    const SpamVerdict verdict = serverVerdict(input);
    require(wellFormed(verdict), "a verdict is bounded, each check once, fit for one line");
    require(same(verdict, serverVerdict(input)), "the same reply reads the same twice");

    // A field of its own first, so that the input continues no verdict field.
    const QByteArray below = "X-Fuzz: " + input.toByteArray();
    const SpamVerdict clean = serverVerdict("+OK\r\n" + cleanOnTop + below);
    require(!clean.isAgainst(), "a clean verdict on top stays clean whatever lies below");
    const SpamVerdict spam = serverVerdict("+OK\r\n" + spamOnTop + below);
    require(spam.judgedSpam && spam.score == 7.3 && spam.failedChecks.size() == 1
                && spam.failedChecks.front() == FailedCheck{FailedCheck::Method::Dkim, QStringLiteral("example.com")},
            "a spam verdict on top stays as it is whatever lies below");
    return 0;
}
