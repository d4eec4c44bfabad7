/*
 * Reads the spam and authentication fields that a server put at the top of a message, taken from a
 * reply to TOP, and turns them into one verdict. topmostFields finds the fields, and valueOf caps,
 * unfolds and trims each one. saysYes and isSpamAction decide whether any filter judged the
 * message spam, and the two score patterns then pick a number from the status or result field.
 * Authentication-Results goes through resultWords, resultInfo and failedCheck, which yield the
 * failed DKIM, SPF and DMARC checks without repeats.
 */
#include "text/spamverdict.h"

#include "text/headerfields.h"
#include "text/oneline.h"

#include <QByteArray>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Of each field no more than this is read. A verdict takes a line or two; rspamd's list of the
// rules that matched, the longest, a few kilobytes.
constexpr qsizetype fieldReadLimit = 64 * 1024;
// Of a domain named in a check no more is kept than a domain name can hold.
constexpr qsizetype domainKept = 255;

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray valueOf(const std::optional<QByteArrayView> &field)
{
    // The cap is applied before unfolding, so the work stays bounded. A missing field gives an
    // empty value, and both saysYes and isSpamAction read an empty value as no.
    return field ? unfolded(field->first(std::min(field->size(), fieldReadLimit))).trimmed() : QByteArray();
}

// The value's first word is "yes", in any case, ended by the value's end, a blank, "," or ";".
bool saysYes(QByteArrayView value)
{
    // "YES; tests=..." counts as yes, but "yesterday" does not, because its fourth byte is "t".
    return value.size() >= 3 && value.first(3).compare("yes", Qt::CaseInsensitive) == 0
           && (value.size() == 3 || isBlank(value[3]) || value[3] == ',' || value[3] == ';');
}

bool isSpamAction(QByteArrayView action)
{
    // An action with any other byte counts as no spam. Blanks are collapsed and case folded, so
    // "No  Action" equals "no action", while "reject" or "add header" means spam.
    const bool readable = !action.isEmpty() && std::all_of(action.begin(), action.end(), [](char c) {
        return isAsciiLetterOrDigit(c) || isBlank(c) || c == '-' || c == '_';
    });
    const QByteArray words = action.toByteArray().simplified().toLower();
    return readable && words != "no action" && words != "greylist";
}

std::optional<double> scoreIn(const QRegularExpression &pattern, const QByteArray &value)
{
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value));
    bool ok = false;
    // With no match, ok stays false, so a field without a score gives nothing rather than 0.
    const double score = match.hasMatch() ? match.capturedView(1).toDouble(&ok) : 0;
    return ok && std::isfinite(score) ? std::optional(score) : std::nullopt;
}

// "Yes, score=7.3 required=5.0 tests=..." ("hits=" before SpamAssassin 3).
std::optional<double> assassinScore(const QByteArray &status)
{
    // The score must stand alone between the start, a blank, "," or ";" and the end or one of
    // these, so "autoscore=9" is not read. For "Yes, score=7.3 required=5.0" the capture is "7.3".
    static const QRegularExpression score(
        QStringLiteral(R"((?:^|[\s,;])(?:score|hits)=(-?\d{1,6}(?:\.\d{1,6})?)(?:$|[\s,;]))"),
        QRegularExpression::CaseInsensitiveOption);
    return scoreIn(score, status);
}

// "default: False [7.30 / 15.00]; ARC_NA(0.00)[]; ..."
std::optional<double> rspamdScore(const QByteArray &result)
{
    // This is anchored at the value's start: a symbol name, True or False, then "[". For "default:
    // False [7.30 / 15.00]" the capture is "7.30".
    static const QRegularExpression score(
        QStringLiteral(R"(^[\w-]+:\s*(?:true|false)\s*\[\s*(-?\d{1,6}(?:\.\d{1,6})?)\s*/)"),
        QRegularExpression::CaseInsensitiveOption);
    return scoreIn(score, result);
}

// --- Authentication-Results (RFC 8601) -------------------------------------------------------

// The value cut at each ";" outside quoted strings, each piece cut into words at the blanks
// outside quoted strings. Comments go (each leaves a blank), and so do blanks around "=" and "/",
// so "dkim = fail" reads as "dkim=fail".
QList<QList<QByteArray>> resultWords(QByteArrayView value)
{
    // The list starts with one empty piece so that pieces.back() is always valid, even for an
    // empty value.
    QList<QList<QByteArray>> pieces{{}};
    QByteArray word;
    const auto endWord = [&] {
        if (!word.isEmpty())
            pieces.back().append(std::exchange(word, {}));
    };
    int commentDepth = 0;
    bool quoted = false;
    bool joining = false;   // after "=" or "/": blanks go
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (commentDepth > 0) {
            // Inside a comment a backslash skips the next byte, so an escaped ")" does not close
            // it, and nested parentheses are counted.
            if (c == '\\')
                ++i;
            else
                commentDepth += c == '(' ? 1 : c == ')' ? -1 : 0;
        } else if (quoted) {
            // A quoted string keeps its quotes and escapes in the word. After an escape c is the
            // backslash, so an escaped quote does not end the string.
            word += c;
            if (c == '\\' && i + 1 < value.size())
                word += value[++i];
            quoted = c != '"';
        } else if (c == '(') {
            commentDepth = 1;
            // While joining, a comment does not end the word: "dkim= (x) fail" still reads as
            // "dkim=fail".
            if (!joining)
                endWord();
        } else if (isBlank(c)) {
            if (!joining)
                endWord();
        } else if (c == ';') {
            endWord();
            pieces.append(QList<QByteArray>());
            joining = false;
        } else if ((c == '=' || c == '/') && word.isEmpty() && !pieces.back().isEmpty()) {
            // This also joins "dkim = fail". At a piece's start there is no earlier word, so a
            // leading "=" falls through and starts a new word.
            word = pieces.back().takeLast();   // "dkim =fail"
            word += c;
            joining = true;
        } else {
            word += c;
            quoted = c == '"';
            joining = c == '=' || c == '/';
        }
    }
    endWord();
    return pieces;
}

QByteArray unquoted(const QByteArray &text)
{
    // A text that is not wrapped in quotes is returned as it is. "\"a\\\"b\"" becomes a"b, and a
    // backslash just before the closing quote is kept.
    if (text.size() < 2 || !text.startsWith('"') || !text.endsWith('"'))
        return text;
    QByteArray plain;
    for (qsizetype i = 1; i + 1 < text.size(); ++i)
        plain += text[i] == '\\' && i + 2 < text.size() ? text[++i] : text[i];
    return plain;
}

QByteArray domainOf(const QByteArray &address)
{
    return address.sliced(address.lastIndexOf('@') + 1);
}

struct ResultInfo {
    QByteArray method;   // lower case, without a version
    QByteArray result;   // lower case
    QHash<QByteArray, QByteArray> properties;   // "header.d" (lower case) to its value, unquoted
};

// "method[/version]=result ptype.property=value ..."; nothing for a piece of another shape, such as
// the server's name that comes first.
std::optional<ResultInfo> resultInfo(const QList<QByteArray> &words)
{
    // The server's name has no "=", so it is dropped here. "dkim/1=FAIL" gives the method "dkim"
    // and the result "fail".
    if (words.isEmpty() || words.front().startsWith('"'))
        return std::nullopt;
    const QByteArray &methodAndResult = words.front();
    const qsizetype equals = methodAndResult.indexOf('=');
    if (equals <= 0)
        return std::nullopt;
    ResultInfo info;
    info.method = methodAndResult.first(equals).split('/').front().toLower();
    info.result = methodAndResult.sliced(equals + 1).toLower();
    for (qsizetype i = 1; i < words.size(); ++i) {
        const qsizetype at = words[i].indexOf('=');
        // Words without "=" are ignored, and a property named twice keeps its last value.
        if (at > 0)
            info.properties.insert(words[i].first(at).toLower(), unquoted(words[i].sliced(at + 1)));
    }
    return info;
}

std::optional<FailedCheck> failedCheck(const ResultInfo &info)
{
    // Only "fail" counts; "softfail", "none" and "temperror" give nothing.
    if (info.result != "fail")
        return std::nullopt;
    const auto property = [&info](const char *name) { return info.properties.value(name); };
    FailedCheck check;
    QByteArray domain;
    if (info.method == "dkim") {
        check.method = FailedCheck::Method::Dkim;
        // A missing property reads as empty, so a check may carry an empty domain.
        domain = info.properties.contains("header.d") ? property("header.d") : domainOf(property("header.i"));
    } else if (info.method == "spf") {
        check.method = FailedCheck::Method::Spf;
        domain = info.properties.contains("smtp.mailfrom") ? domainOf(property("smtp.mailfrom"))
                                                            : property("smtp.helo");
    } else if (info.method == "dmarc") {
        check.method = FailedCheck::Method::Dmarc;
        domain = property("header.from");
    } else {
        return std::nullopt;
    }
    // The domain is made safe for one line before it is cut to at most 255 UTF-16 units.
    check.domain = oneLineField(QString::fromUtf8(domain)).left(domainKept);
    return check;
}

QList<FailedCheck> failedChecks(const QByteArray &authenticationResults)
{
    QList<FailedCheck> failed;
    for (const QList<QByteArray> &words : resultWords(authenticationResults)) {
        const std::optional<ResultInfo> info = resultInfo(words);
        const std::optional<FailedCheck> check = info ? failedCheck(*info) : std::nullopt;
        // A check equal to one already kept is skipped. The count is tested after each append, so
        // the list stops at failedChecksKept.
        if (check && !failed.contains(*check))
            failed.append(*check);
        if (failed.size() == SpamVerdict::failedChecksKept)
            break;
    }
    return failed;
}

} // namespace

QLatin1StringView methodName(FailedCheck::Method method)
{
    switch (method) {
    case FailedCheck::Method::Dkim:
        return QLatin1StringView("DKIM");
    case FailedCheck::Method::Spf:
        return QLatin1StringView("SPF");
    case FailedCheck::Method::Dmarc:
        return QLatin1StringView("DMARC");
    }
    // Reached only for a value outside the three enumerators, which gets an empty name.
    return {};
}

SpamVerdict serverVerdict(QByteArrayView topReply)
{
    // The indexes below follow this order of names.
    const QList<std::optional<QByteArrayView>> fields =
        topmostFields(topReply, {"X-Spam-Flag", "X-Spam-Status", "X-Spam", "X-Rspamd-Action", "X-Spamd-Result",
                                 "Authentication-Results"});
    const QByteArray flag = valueOf(fields[0]);
    const QByteArray status = valueOf(fields[1]);
    const QByteArray spam = valueOf(fields[2]);
    const QByteArray action = valueOf(fields[3]);
    const QByteArray result = valueOf(fields[4]);

    SpamVerdict verdict;
    const bool byAssassin = saysYes(flag) || saysYes(status);
    verdict.judgedSpam = byAssassin || saysYes(spam) || isSpamAction(action);
    if (verdict.judgedSpam) {
        const std::optional<double> assassin = assassinScore(status);
        const std::optional<double> rspamd = rspamdScore(result);
        // The score comes from the filter that judged first. If X-Spam-Flag says yes but the
        // status has no score, the rspamd score is used.
        verdict.score = byAssassin ? (assassin ? assassin : rspamd) : (rspamd ? rspamd : assassin);
    }
    // Failed checks are read whether or not the message was judged spam.
    verdict.failedChecks = failedChecks(valueOf(fields[5]));
    return verdict;
}
