/*
 * Converts saved QVariants to bool and qint16. Each failure is a HostError whose translated text
 * quotes the saved value: TypeMismatch when it is not a number, Overflow when it is outside
 * qint16.
 */
#include "propertyconversion.h"

#include <QCoreApplication>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The context of this file's texts in the translations.
struct PropertyConversion {
    Q_DECLARE_TR_FUNCTIONS(PropertyConversion)
};

HostError typeMismatch(const QVariant &value)
{
    return {ErrorNumber::TypeMismatch,
            PropertyConversion::tr("The saved value \"%1\" is not a number.").arg(value.toString())};
}

} // namespace

Result<bool> toTruthValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Only a string is checked for the words, after trimming, so " false " matches, while "yes"
    // falls through and fails as not a number.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(u"True"_s, Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(u"False"_s, Qt::CaseInsensitive) == 0)
            return false;
    }
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber)
        return typeMismatch(value);
    return number != 0;
}

Result<qint16> toInt16(const QVariant &value)
{
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (!isNumber)
        return typeMismatch(value);
    // nearbyint rounds half to even in the default rounding mode.
    const double rounded = std::nearbyint(number);
    // For example, 2.5 rounds to 2 and 3.5 to 4, while 32767.5 rounds to 32768 and overflows;
    // isfinite rejects infinity and NaN, which the range comparisons alone would let through.
    if (!std::isfinite(rounded) || rounded < std::numeric_limits<qint16>::min()
        || rounded > std::numeric_limits<qint16>::max()) {
        return HostError{ErrorNumber::Overflow,
                         PropertyConversion::tr("The saved value %1 is outside the range -32768 to 32767.").arg(
                             value.toString())};
    }
    return static_cast<qint16>(rounded);
}
