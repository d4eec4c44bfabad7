// The server's verdict on a message, read from the header its reply to "TOP" holds: the spam fields
// that SpamAssassin and rspamd write, and the failed checks of Authentication-Results.
#include "text/spamverdict.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The failed checks as one text each, "DKIM example.com".
QStringList checksOf(const SpamVerdict &verdict)
{
    QStringList checks;
    for (const FailedCheck &check : verdict.failedChecks)
        checks << (methodName(check.method) + u' ' + check.domain).trimmed();
    return checks;
}

// A Received field of three lines continued with tabs; rows place it between verdict fields so
// that some sit above it and others below, and one row repeats it 20,000 times.
const QByteArray received = "Received: from mx1.example.net (mx1.example.net [192.0.2.7])\r\n"
                            "\tby mx.example.org (Postfix) with ESMTPS id 4Tq1x2Y3zZ\r\n"
                            "\tfor <ann@example.org>; Mon, 1 Jan 2024 10:00:00 +0000 (UTC)\r\n";
// The message's own fields close the header of every row; none of them is a verdict, so rows
// expecting nothing rest on them being ignored.
const QByteArray message = "From: Shop <offers@shop.example>\r\nTo: ann@example.org\r\nSubject: Deals\r\n"
                           "Date: Mon, 1 Jan 2024 09:59:58 +0000\r\n";

// SpamAssassin, as spamd or amavis write it on a message they judged spam, and on a clean one.
const QByteArray assassinSpam = "X-Spam-Flag: YES\r\nX-Spam-Level: *******\r\n"
                                "X-Spam-Status: Yes, score=7.3 required=5.0 tests=BAYES_99,HTML_MESSAGE,\r\n"
                                "\tRDNS_NONE,URIBL_BLOCKED autolearn=no autolearn_force=no version=3.4.6\r\n";
// A clean SpamAssassin verdict with a score of -0.1; the rows expect a score only alongside a spam
// verdict, so nothing is reported from it.
const QByteArray assassinClean = "X-Spam-Flag: NO\r\nX-Spam-Level: \r\n"
                                 "X-Spam-Status: No, score=-0.1 required=5.0 tests=DKIM_SIGNED,DKIM_VALID,\r\n"
                                 "\tSPF_PASS autolearn=ham autolearn_force=no version=3.4.6\r\n";
// rspamd, through its milter.
const QByteArray rspamdSpam = "X-Spamd-Result: default: False [7.30 / 15.00];\r\n"
                              "\tBAYES_SPAM(5.10)[99.99%];\r\n\tR_SPF_FAIL(1.00)[-all];\r\n"
                              "\tMIME_GOOD(-0.10)[text/plain];\r\n\tFROM_HAS_DN(0.00)[]\r\n"
                              "X-Rspamd-Server: mx\r\nX-Rspamd-Queue-Id: 4Tq1x2Y3zZ\r\n"
                              "X-Rspamd-Action: add header\r\nX-Spam: Yes\r\n";
// rspamd's clean verdict: a score of -0.60 and the action "no action", expected to yield neither
// spam nor a score.
const QByteArray rspamdClean = "X-Spamd-Result: default: False [-0.60 / 15.00];\r\n"
                               "\tMIME_GOOD(-0.10)[text/plain];\r\n\tR_DKIM_ALLOW(-0.20)[example.com:s=s1]\r\n"
                               "X-Rspamd-Action: no action\r\n";
// Authentication-Results as receiving servers write them.
const QByteArray allFailed = "Authentication-Results: mx.example.org;\r\n"
                             "\tdkim=fail (signature verification failed) header.d=example.com\r\n"
                             "\theader.s=s1 header.b=AbCdEf12;\r\n"
                             "\tspf=fail (mx.example.org: domain of bounce@mail.example.com does not designate\r\n"
                             "\t192.0.2.7 as permitted sender) smtp.mailfrom=bounce@mail.example.com;\r\n"
                             "\tdmarc=fail (p=REJECT sp=REJECT dis=NONE) header.from=example.com\r\n";
// Every check passes here, so placed on top it must hide allFailed further down, as in the forged
// rows below.
const QByteArray allPassed = "Authentication-Results: mx.example.org;\r\n"
                             "\tdkim=pass header.i=@example.com header.s=s1 header.b=AbCdEf12;\r\n"
                             "\tspf=pass (mx.example.org: domain of bounce@example.com designates 192.0.2.7 as\r\n"
                             "\tpermitted sender) smtp.mailfrom=bounce@example.com;\r\n"
                             "\tdmarc=pass (p=REJECT sp=REJECT dis=NONE) header.from=example.com\r\n";

} // namespace

// QtTest runs readsTheVerdict once for each row that readsTheVerdict_data adds, fetching the row's
// columns by name.
class TestSpamVerdict : public QObject
{
    Q_OBJECT
private slots:
    void readsTheVerdict_data();
    void readsTheVerdict();
};

void TestSpamVerdict::readsTheVerdict_data()
{
    // The header, as the receiving servers left it, top first.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("judgedSpam");
    QTest::addColumn<QString>("score");   // empty: none
    QTest::addColumn<QStringList>("failed");

    // The score is compared as QString::number of the parsed double, so "7.3"; trailing zeros
    // vanish, as 16.20 gives "16.2" and 9.00 gives "9" further down.
    QTest::newRow("SpamAssassin: spam") << assassinSpam + received + message << true << u"7.3"_s << QStringList();
    QTest::newRow("SpamAssassin: clean") << assassinClean + received + message << false << QString() << QStringList();
    // Field name and "yes" match in any case; score=12.0 shows up as "12".
    QTest::newRow("SpamAssassin: the status alone, in lower case")
        << "x-spam-status: yes, score=12.0 required=5.0 tests=BAYES_99\r\n" + message << true << u"12"_s
        << QStringList();
    // A flag without a status gives spam but no score.
    QTest::newRow("SpamAssassin: the flag alone") << "X-Spam-Flag: yes\r\n" + message << true << QString()
                                                  << QStringList();
    // The older "hits=" key supplies the score just as "score=" does.
    QTest::newRow("SpamAssassin before version 3: hits")
        << "X-Spam-Status: Yes, hits=8.1 required=5.0 tests=FORGED_RCVD_HELO\r\n" + message << true << u"8.1"_s
        << QStringList();
    // A score below zero is kept with its sign.
    QTest::newRow("SpamAssassin: a negative score")
        << "X-Spam-Flag: YES\r\nX-Spam-Status: Yes, score=-1.5 required=-2.0\r\n" + message << true << u"-1.5"_s
        << QStringList();

    // rspamd's score is the first number in the brackets of X-Spamd-Result, 7.30 of "[7.30 /
    // 15.00]"; the "False" before it does not decide the verdict, as the rewrite-subject row also
    // shows.
    QTest::newRow("rspamd: add header") << rspamdSpam + received + message << true << u"7.3"_s << QStringList();
    QTest::newRow("rspamd: reject")
        << "X-Spamd-Result: default: True [16.20 / 15.00];\r\n\tBAYES_SPAM(5.10)[99.99%]\r\nX-Rspamd-Action: reject\r\n"
               + message
        << true << u"16.2"_s << QStringList();
    // Action and result match in any case, and the two fields may come in either order.
    QTest::newRow("rspamd: rewrite subject, in capitals")
        << "X-Rspamd-Action: Rewrite Subject\r\nX-Spamd-Result: DEFAULT: FALSE [9.00 / 15.00]\r\n" + message << true
        << u"9"_s << QStringList();
    // An action other than "no action" and "greylist" is read as spam; with no X-Spamd-Result
    // there is no score.
    QTest::newRow("rspamd: an action of the server's own")
        << "X-Rspamd-Action: quarantine\r\n" + message << true << QString() << QStringList();
    QTest::newRow("rspamd: no action") << rspamdClean + received + message << false << QString() << QStringList();
    // Greylist counts as not spam, and its 4.50 score is then not reported.
    QTest::newRow("rspamd: greylist")
        << "X-Spamd-Result: default: False [4.50 / 15.00]\r\nX-Rspamd-Action: greylist\r\n" + message << false
        << QString() << QStringList();
    QTest::newRow("X-Spam: Yes alone") << "X-Spam: Yes\r\n" + message << true << QString() << QStringList();
    QTest::newRow("X-Spam: No") << "X-Spam: No\r\n" + message << false << QString() << QStringList();

    // With a spam verdict on top, the clean SpamAssassin and rspamd verdicts below the Received
    // field change nothing; the score stays the top one's 7.3.
    QTest::newRow("a clean verdict forged below a spam verdict")
        << assassinSpam + received + assassinClean + rspamdClean + message << true << u"7.3"_s << QStringList();
    // The mirror case: clean fields and an all-passing Authentication-Results on top outweigh the
    // spam verdicts and failed checks below, so neither spam nor failures are reported.
    QTest::newRow("a spam verdict forged below a clean verdict")
        << assassinClean + rspamdClean + "X-Spam: No\r\n" + allPassed + received + assassinSpam + rspamdSpam + allFailed
               + message
        << false << QString() << QStringList();
    // With no verdict above the Received field, fields below it are still read and the flag gives
    // spam; no field holds a score.
    QTest::newRow("a spam verdict forged below, no verdict on top")
        << received + "X-Spam-Flag: YES\r\nX-Rspamd-Action: reject\r\n" + message << true << QString() << QStringList();

    const QStringList threeFailed{u"DKIM example.com"_s, u"SPF mail.example.com"_s, u"DMARC example.com"_s};
    // Failed checks alone leave judgedSpam false, though isAgainst turns true in readsTheVerdict.
    QTest::newRow("Authentication-Results: three checks failed, not spam")
        << allFailed + received + message << false << QString() << threeFailed;
    QTest::newRow("Authentication-Results: all passed") << allPassed + received + message << false << QString()
                                                        << QStringList();
    QTest::newRow("spam and failed checks") << assassinSpam + allFailed + message << true << u"7.3"_s << threeFailed;
    // Only the topmost Authentication-Results counts: the passes above hide the failures below the
    // Received field.
    QTest::newRow("Authentication-Results: the topmost counts, a failure below")
        << allPassed + received + allFailed + message << false << QString() << QStringList();
    QTest::newRow("Authentication-Results: the topmost counts, a pass below")
        << allFailed + received + allPassed + message << false << QString() << threeFailed;
    // Without a server's name the first clause "spf=fail" is still read as a check; dkim=none is
    // no failure, and compauth=fail is not among the expected checks.
    QTest::newRow("Authentication-Results without the server's name")
        << "Authentication-Results: spf=fail (sender IP is 192.0.2.7)\r\n smtp.mailfrom=example.com; dkim=none\r\n"
           " (message not signed) header.d=none;dmarc=fail action=none\r\n header.from=example.com;compauth=fail\r\n"
           " reason=001\r\n" + message
        << false << QString() << QStringList{u"SPF example.com"_s, u"DMARC example.com"_s};
    // A comment holding quotes, and a quoted reason holding ";" and "header.from=forged.example",
    // must neither split the clause nor supply the domain: DMARC takes example.com from outside
    // the quotes.
    QTest::newRow("Authentication-Results: quoted reasons with ; and (")
        << "Authentication-Results: mx.example.org;\r\n\tdkim=fail (\"headers rsa verify failed\") header.d=example.com"
           " header.s=s1 header.b=AbCd;\r\n"
           "\tdmarc=fail reason=\"SPF not aligned (relaxed); header.from=forged.example\""
           " header.from=example.com (policy=reject)\r\n" + message
        << false << QString() << QStringList{u"DKIM example.com"_s, u"DMARC example.com"_s};
    // The server's name may carry a version ("mx.example.org 1"), a method one too ("dkim/1"), and
    // "=" may have blanks around it; header.i=@news.example.com yields news.example.com, and
    // smtp.helo supplies SPF's domain.
    QTest::newRow("Authentication-Results: the domain of header.i, a version, blanks around =")
        << "Authentication-Results: mx.example.org 1; dkim/1 = fail header.i=@news.example.com;\r\n"
           " spf = fail smtp.helo=mta.example.net\r\n" + message
        << false << QString() << QStringList{u"DKIM news.example.com"_s, u"SPF mta.example.net"_s};
    // Each signature counts on its own: the pass for esp.example does not cancel the failure for
    // example.com.
    QTest::newRow("Authentication-Results: one of two signatures failed")
        << "Authentication-Results: mx.example.org; dkim=pass header.d=esp.example; dkim=fail header.d=example.com\r\n"
               + message
        << false << QString() << QStringList{u"DKIM example.com"_s};
    QTest::newRow("Authentication-Results: a failure without a domain")
        << "Authentication-Results: mx.example.org; spf=fail; dkim=fail\r\n" + message << false << QString()
        << QStringList{u"SPF"_s, u"DKIM"_s};
    // The method matches in any case and is shown as "DKIM", while the domain keeps the capitals
    // it came with.
    QTest::newRow("Authentication-Results: in capitals")
        << "AUTHENTICATION-RESULTS: MX.EXAMPLE.ORG; DKIM=FAIL HEADER.D=EXAMPLE.COM\r\n" + message << false << QString()
        << QStringList{u"DKIM EXAMPLE.COM"_s};
    QTest::newRow("Authentication-Results: none") << "Authentication-Results: mx.example.org; none\r\n" + message
                                                  << false << QString() << QStringList();
    // Only "fail" counts: softfail and permerror are left out.
    QTest::newRow("Authentication-Results: softfail and permerror are no failure")
        << "Authentication-Results: mx.example.org; spf=softfail smtp.mailfrom=a@example.com; dkim=permerror\r\n"
               + message
        << false << QString() << QStringList();

    // "Yes" must be a whole word: YESSIR, Yesterday and yes-ish give no verdict.
    QTest::newRow("garbage: words that begin with yes")
        << "X-Spam-Flag: YESSIR\r\nX-Spam-Status: Yesterday, score=9.0\r\nX-Spam: yes-ish\r\n" + message << false
        << QString() << QStringList();
    // A status of Yes still judges spam when its score does not parse; the bracket text "[lots /
    // of]" gives no score either.
    QTest::newRow("garbage: a score that is no number")
        << "X-Spam-Status: Yes, score=abc required=5.0\r\nX-Spamd-Result: default: True [lots / of]\r\n" + message
        << true << QString() << QStringList();
    // 1e400 overflows a double, and the row expects no score at all.
    QTest::newRow("garbage: a score too large")
        << "X-Spam-Status: Yes, score=1e400 required=5.0\r\n" + message << true << QString() << QStringList();
    // An action of control characters gives no spam verdict, and the reject below it is not
    // reached.
    QTest::newRow("garbage: an action of control characters")
        << "X-Rspamd-Action: \x01\x02\r\nX-Rspamd-Action: reject\r\n" + message << false << QString() << QStringList();
    QTest::newRow("garbage: an empty action") << "X-Rspamd-Action:\r\n" + message << false << QString()
                                              << QStringList();
    // Stray separators, an empty result, a quoted clause and one inside an unclosed comment give
    // no failures.
    QTest::newRow("garbage: Authentication-Results of stray signs")
        << "Authentication-Results: ;;;===;dkim=;=fail;\"dkim=fail\";(dkim=fail\r\n" + message << false << QString()
        << QStringList();
    // The check survives an unclosed quote, which stays part of the domain.
    QTest::newRow("garbage: an unclosed quote") << "Authentication-Results: mx; dkim=fail header.d=\"example.com\r\n"
                                                       + message
                                                << false << QString() << QStringList{u"DKIM \"example.com"_s};
    // The ESC byte is expected as U+241B, its sign in Unicode's Control Pictures block, so the
    // domain stays on one line; the closed quotes are removed.
    QTest::newRow("a domain with control characters shown on one line")
        << "Authentication-Results: mx; dmarc=fail header.from=\"exa\x1Bmple.com\"\r\n" + message << false
        << QString() << QStringList{u"DMARC exa\u241Bmple.com"_s};

    // A header of megabytes is read once, and of a field no more than a verdict needs.
    QTest::newRow("huge: the verdict above four megabytes of fields")
        << assassinSpam + received.repeated(20'000) + assassinClean + message << true << u"7.3"_s << QStringList();
    // "BAYES_99,\r\n\t" is 12 bytes, so 400,000 copies make a status of 4.8 million bytes on
    // continuation lines; the score before them must still come out as 7.3.
    QTest::newRow("huge: a status of four megabytes")
        << "X-Spam-Status: Yes, score=7.3 required=5.0 tests=" + QByteArray("BAYES_99,\r\n\t").repeated(400'000)
               + "\r\n" + message
        << true << u"7.3"_s << QStringList();
    QByteArray manyFailures = "Authentication-Results: mx.example.org";
    QStringList keptFailures;
    for (int i = 0; i < 100'000; ++i) {
        // i % 20 cycles the domains d0.example to d19.example, each failing 5,000 times.
        const QByteArray domain = "d" + QByteArray::number(i % 20) + ".example";
        manyFailures += ";\r\n\tdkim=fail header.d=" + domain;
        // The expected list mirrors the rule under test: each domain once, in order of first
        // failure, and at most SpamVerdict::failedChecksKept of them.
        if (keptFailures.size() < SpamVerdict::failedChecksKept && !keptFailures.contains(u"DKIM "_s + domain))
            keptFailures << u"DKIM "_s + QString::fromLatin1(domain);
    }
    QTest::newRow("huge: Authentication-Results of a hundred thousand failures")
        << manyFailures + "\r\n" + message << false << QString() << keptFailures;

    QTest::newRow("no verdict at all") << received + message << false << QString() << QStringList();
    // A name at the start of a continuation line belongs to the field above, X-Note, so neither
    // the flag nor the results count.
    QTest::newRow("names on continuation lines")
        << "X-Note: see\r\n X-Spam-Flag: YES\r\n\tAuthentication-Results: mx; dkim=fail\r\n" + message << false
        << QString() << QStringList();
    // Names must match whole: X-Spam-Flag-Old, X-Spam-Report and X-Spamx are ignored.
    QTest::newRow("look-alike names") << "X-Spam-Flag-Old: YES\r\nX-Spam-Report: Yes\r\nX-Spamx: Yes\r\n" + message
                                      << false << QString() << QStringList();
}

void TestSpamVerdict::readsTheVerdict()
{
    QFETCH(QByteArray, header);
    QFETCH(bool, judgedSpam);
    QFETCH(QStringList, failed);
    // The body may say anything: it is no header.
    const QByteArray body = "X-Spam-Flag: YES\r\nAuthentication-Results: mx; dkim=fail\r\n";
    // Framed like a reply to TOP: status line, header, the blank line ending it, the body with its
    // own verdict fields, and the closing dot line.
    const SpamVerdict verdict = serverVerdict("+OK 2048 octets\r\n" + header + "\r\n" + body + ".\r\n");
    QCOMPARE(verdict.judgedSpam, judgedSpam);
    // An empty string stands for no score, matching the row's empty column.
    QTEST(verdict.score ? QString::number(*verdict.score) : QString(), "score");
    QCOMPARE(checksOf(verdict), failed);
    // isAgainst is expected true when spam was judged or at least one check failed.
    QCOMPARE(verdict.isAgainst(), judgedSpam || !failed.isEmpty());
}

// No application object is created: the cases only parse bytes.
QTEST_APPLESS_MAIN(TestSpamVerdict)
#include "tst_spamverdict.moc"
