// Number reading against strtod, rint, and digits read by a regular expression and compared as text.
#include "referencenumbers.h"
#include "require.h"
#include "text/numbers.h"

#include <QString>

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));

    const double value = leadingNumber(text);
    // Compared as values: a negative number too small for a double reads as 0, where strtod gives
    // -0; no use of the number can tell them apart.
    require(value == referenceLeadingNumber(text).value_or(0.0),
            "leadingNumber reads what strtod reads, or 0 where no number begins");
    require(roundToInt32(value) == referenceRoundToInt32(value), "roundToInt32 rounds a read number like rint");

    // Every double, not-a-number and the infinities among them, from the input's first eight bytes.
    if (size >= sizeof(double)) {
        double any = 0;
        std::memcpy(&any, data, sizeof any);
        require(roundToInt32(any) == referenceRoundToInt32(any), "roundToInt32 rounds any double like rint");
    }

    require(decimalDigits(text) == referenceDecimalDigits(text), "decimalDigits reads the digits that fit 32 bits");
    return 0;
}
