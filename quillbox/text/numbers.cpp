#include "text/numbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Rounding a decimal number to the nearest double depends on its first 767 significant digits at
// most (the numbers halfway between two doubles have no more); the rest only says whether the
// number lies above those digits.
constexpr qsizetype significantDigitsKept = 800;
// Beyond this the exponent over- or underflows for any digits kept; keeps the conversion small.
constexpr qint64 exponentLimit = 99999;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The run of digits that starts at `at`; `at` is moved past it.
QStringView digitsAt(QStringView text, qsizetype &at)
{
    const qsizetype start = at;
    while (at < text.size() && isDigit(text[at]))
        ++at;
    return text.sliced(start, at - start);
}

// The value of a run of exponent digits, held at a bound beyond the length of any text, so that
// digits that shift the point cannot bring a held exponent back into range.
qint64 exponentValue(QStringView digits)
{
    constexpr qint64 bound = 1'000'000'000'000;
    qint64 value = 0;
    for (QChar digit : digits)
        value = std::min<qint64>(value * 10 + (digit.unicode() - u'0'), bound);
    return value;
}

// The number written with these digits before and after the point and this exponent, rewritten
// as "0.<significant digits>e<power>" with no more digits than can matter: millions of digits
// convert as fast as a few.
QString significantForm(QStringView whole, QStringView fraction, qint64 exponent)
{
    QString kept;
    qint64 power = exponent;
    bool nonZeroDropped = false;
    const auto take = [&](QChar digit) {
        if (kept.size() < significantDigitsKept)
            kept += digit;
        else
            nonZeroDropped = nonZeroDropped || digit != u'0';
    };
    for (QChar digit : whole) {
        if (kept.isEmpty() && digit == u'0')
            continue;
        ++power;
        take(digit);
    }
    for (QChar digit : fraction) {
        if (kept.isEmpty() && digit == u'0')
            --power;
        else
            take(digit);
    }
    if (kept.isEmpty())
        return u"0"_s;
    // A digit past the kept ones stands for all the dropped ones: enough to round up past a
    // halfway point that the kept digits alone would sit on.
    if (nonZeroDropped)
        kept += u'1';
    return u"0."_s + kept + u'e' + QString::number(std::clamp(power, -exponentLimit, exponentLimit));
}

} // namespace

double leadingNumber(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;

    QString number;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+'))
        number += text[at++];

    const QStringView whole = digitsAt(text, at);
    QStringView fraction;
    if (at < text.size() && text[at] == u'.') {
        ++at;
        fraction = digitsAt(text, at);
    }
    if (whole.isEmpty() && fraction.isEmpty())
        return 0;

    // An exponent counts only when digits follow its letter and optional sign.
    qint64 exponent = 0;
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponentAt = at + 1;
        const bool negative = exponentAt < text.size() && text[exponentAt] == u'-';
        if (exponentAt < text.size() && (text[exponentAt] == u'-' || text[exponentAt] == u'+'))
            ++exponentAt;
        exponent = exponentValue(digitsAt(text, exponentAt));
        if (negative)
            exponent = -exponent;
    }

    number += significantForm(whole, fraction, exponent);

    // Out of range reads as an infinity or as 0, which is what the number comes to.
    bool ok = false;
    return QLocale::c().toDouble(number, &ok);
}

std::optional<qint32> roundToInt32(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    const double below = std::floor(value);
    const double above = below + 1;
    const double distance = value - below;
    double nearest = distance < 0.5 ? below : above;
    if (distance == 0.5)
        nearest = std::fmod(below, 2) == 0 ? below : above;
    if (nearest < std::numeric_limits<qint32>::min() || nearest > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return static_cast<qint32>(nearest);
}

std::optional<quint32> decimalDigits(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const uint value = text.toUInt(&ok);
    return ok ? std::optional<quint32>(value) : std::nullopt;
}
