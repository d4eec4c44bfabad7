#pragma once

// Plain reference readings of numbers, for the targets to check the helpers against. They follow
// the helpers' documented rules by the most direct means, whatever the cost.

#include <QRegularExpression>
#include <QStringView>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

// The number that the text begins with after blanks and tabs, read by the C library's strtod from
// the run of characters that can belong to a decimal number; nothing when no number begins there.
inline std::optional<double> referenceLeadingNumber(QStringView text)
{
    qsizetype at = 0;
    while (at < text.size() && (text[at] == u' ' || text[at] == u'\t'))
        ++at;
    std::string run;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        const bool decimal = (c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E'
                             || c == u'+' || c == u'-';
        if (!decimal)
            break;
        run += char(c);
    }
    char *end = nullptr;
    const double value = std::strtod(run.c_str(), &end);
    if (end == run.c_str())
        return std::nullopt;
    return value;
}

// To the nearest whole number, a half to the even neighbour: the default rounding of rint.
inline std::optional<qint32> referenceRoundToInt32(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    const double nearest = std::nearbyint(value);
    if (nearest < double(std::numeric_limits<qint32>::min()) || nearest > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return qint32(nearest);
}

// RFC 1939 writes its numbers in decimal digits. Leading zeros dropped, the digits that are left
// fit when they are no longer than the largest number allowed, and no greater as text when just as
// long; the C library converts them.
inline std::optional<quint64> referenceDigitsUpTo(QStringView text, std::string_view largest)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("0*([0-9]*)")));
    const QRegularExpressionMatch match = digits.match(text.toString());
    if (text.isEmpty() || !match.hasMatch())
        return std::nullopt;
    const std::string significant = match.captured(1).toStdString();
    if (significant.size() > largest.size() || (significant.size() == largest.size() && significant > largest))
        return std::nullopt;
    return std::strtoull(significant.c_str(), nullptr, 10);
}

inline std::optional<quint32> referenceDecimalDigits(QStringView text)
{
    const std::optional<quint64> value = referenceDigitsUpTo(text, "4294967295");
    return value ? std::optional<quint32>(quint32(*value)) : std::nullopt;
}
