#include "text/numbers.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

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
    number += whole.isEmpty() ? QStringView(u"0") : whole;
    number += u'.';
    number += fraction.isEmpty() ? QStringView(u"0") : fraction;

    // An exponent counts only when digits follow its letter and optional sign.
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        qsizetype exponentAt = at + 1;
        QChar sign = u'+';
        if (exponentAt < text.size() && (text[exponentAt] == u'-' || text[exponentAt] == u'+'))
            sign = text[exponentAt++];
        QStringView exponent = digitsAt(text, exponentAt);
        while (exponent.size() > 1 && exponent.front() == u'0')
            exponent = exponent.sliced(1);
        // Beyond five digits every exponent over- or underflows alike; keep the conversion small.
        if (exponent.size() > 5)
            exponent = u"99999";
        if (!exponent.isEmpty()) {
            number += u'e';
            number += sign;
            number += exponent;
        }
    }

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
