#pragma once

// Plain reference readings of numbers, for the targets to check the helpers against. They follow
// the helpers' documented rules by the most direct means, whatever the cost.

#include <QStringView>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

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

inline std::optional<quint32> referenceDecimalDigits(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    quint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<quint32>::max())
            return std::nullopt;
    }
    return quint32(value);
}
