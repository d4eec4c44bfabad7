#pragma once

#include <QStringView>

#include <optional>

// The value of the number that a text begins with, after any leading blanks: digits with an
// optional sign, decimal point and exponent, read as far as they go. A text that does not begin
// with a number reads as 0.
double leadingNumber(QStringView text);

// The whole number nearest to value, a half going to the even neighbour; nothing when it does
// not fit a signed 32-bit integer (or is not a number at all).
std::optional<qint32> roundToInt32(double value);

// A whole number written in decimal digits alone, no sign, no blanks, as in a port or a line of a
// reply to "LIST"; nothing for any other text or a number beyond 32 bits.
std::optional<quint32> decimalDigits(QStringView text);
