/*
 * Checks two number helpers with data-driven rows, each data function feeding the test slot of the
 * same name. leadingNumber reads the decimal number at the start of a text after spaces and tabs.
 * Its rows pin where reading stops, that 0 comes back where no number starts, and that long digit
 * strings still round to the nearest double. roundToInt32 rounds half to even and gives no value
 * where the result leaves qint32 or the input is infinite or not a number.
 */
#include "text/numbers.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

class TestNumbers : public QObject
{
    Q_OBJECT
private slots:
    void leadingNumber_data();
    void leadingNumber();
    void outOfRangeReadsAsInfinityOrZero();
    void roundToInt32_data();
    void roundToInt32();
};

void TestNumbers::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("digits") << u"1234"_s << 1234.0;
    QTest::newRow("digits then a word") << u"1234 octets"_s << 1234.0;
    QTest::newRow("digits then a line end") << u"3\r\nFrom: x"_s << 3.0;
    QTest::newRow("leading blanks") << u"   42"_s << 42.0;
    QTest::newRow("leading tab") << u"\t42"_s << 42.0;
    QTest::newRow("minus sign") << u"-7"_s << -7.0;
    QTest::newRow("plus sign") << u"+7"_s << 7.0;
    QTest::newRow("blanks then sign") << u"  -7 x"_s << -7.0;
    QTest::newRow("decimal point") << u"2.5"_s << 2.5;
    QTest::newRow("fraction alone") << u".5"_s << 0.5;
    QTest::newRow("point without fraction") << u"7."_s << 7.0;
    // Reading stops at the first character that cannot continue the number, and what was read
    // before it stands.
    QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
    QTest::newRow("exponent") << u"1.5e3"_s << 1500.0;
    QTest::newRow("capital exponent") << u"2E2"_s << 200.0;
    QTest::newRow("exponent with plus") << u"2e+2"_s << 200.0;
    QTest::newRow("negative exponent") << u"25e-1"_s << 2.5;
    QTest::newRow("exponent with leading zeros") << u"1e0003"_s << 1000.0;
    // An e with no exponent digits after it is left out of the number, so 12e reads as 12 rather
    // than failing.
    QTest::newRow("letter without exponent digits") << u"12e"_s << 12.0;
    QTest::newRow("exponent sign without digits") << u"12e-x"_s << 12.0;
    // The result is a double, so digits past what 32 bits can hold are kept.
    QTest::newRow("digits beyond 32 bits") << u"99999999999"_s << 99999999999.0;
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blanks only") << u"   "_s << 0.0;
    QTest::newRow("word") << u"octets"_s << 0.0;
    QTest::newRow("sign alone") << u"-"_s << 0.0;
    QTest::newRow("point alone") << u"."_s << 0.0;
    QTest::newRow("sign and point") << u"-.x"_s << 0.0;
    // The sign must touch the digits; a blank between them leaves no number.
    QTest::newRow("blank between sign and digits") << u"- 5"_s << 0.0;
    QTest::newRow("hexadecimal is not read") << u"0x10"_s << 0.0;
    QTest::newRow("exponent alone") << u"e5"_s << 0.0;
    // Only spaces and tabs are skipped before a number; a line end stops it.
    QTest::newRow("line end before digits") << u"\r\n5"_s << 0.0;
    QTest::newRow("full-width digits are not digits") << u"\uFF11\uFF12"_s << 0.0;

    // Only the first few hundred significant digits are converted; the rest still count.
    const QString halfwayAboveOne = u"1.00000000000000011102230246251565404236316680908203125"_s;
    const QString manyZeros(1000, u'0');
    // The digits given lie exactly halfway between 1 and the next double up. With only zeros after
    // them the tie goes to the even one, 1.
    QTest::newRow("halfway between two doubles rounds to even")
        << halfwayAboveOne + manyZeros << 1.0;
    // A single 1 after a thousand zeros breaks the tie, so the value rounds up to the next double.
    QTest::newRow("a digit far past halfway rounds up")
        << halfwayAboveOne + manyZeros + u"1"_s << 1.0000000000000002;
    QTest::newRow("leading zeros are not significant") << manyZeros + u"42"_s << 42.0;
    // 1 followed by 1000 zeros is 10^1000, and times 10^-1000 it is exactly 1. The exponent has to
    // be offset by the digit count, not applied to a value already past the double range.
    QTest::newRow("many whole digits and a negative exponent")
        << u"1"_s + manyZeros + u"e-1000"_s << 1.0;
    QTest::newRow("many fraction digits and a positive exponent")
        << u"0."_s + manyZeros + u"5e1001"_s << 5.0;
    // 0. followed by 100,000 zeros and a 3 is 3 × 10^-100001, and the exponent 100001 brings it
    // back to 3.
    QTest::newRow("exponent larger than any that fits, offset by the digits")
        << u"0."_s + QString(100000, u'0') + u"3e100001"_s << 3.0;
}

void TestNumbers::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    // Exactly: a number must round to its nearest double, not merely come close to it.
    const double value = ::leadingNumber(text);
    // Both values print with 17 significant digits, enough to tell any two doubles apart, so a
    // failure shows the difference even in the last bit.
    QVERIFY2(value == expected, qPrintable(u"read %1, expected %2"_s.arg(value, 0, 'g', 17).arg(expected, 0, 'g', 17)));
}

void TestNumbers::outOfRangeReadsAsInfinityOrZero()
{
    // Past the largest double the result is infinity and keeps its sign; below the smallest it is
    // 0.
    QVERIFY(std::isinf(::leadingNumber(u"1e999")));
    QVERIFY(::leadingNumber(u"-1e99999999999999999999") < 0);
    QVERIFY(std::isinf(::leadingNumber(u"-1e99999999999999999999")));
    QCOMPARE(::leadingNumber(u"1e-999"), 0.0);
    // Zero times any power of ten stays 0, even with an exponent that would overflow.
    QCOMPARE(::leadingNumber(u"0e99999999"), 0.0);
}

void TestNumbers::roundToInt32_data()
{
    QTest::addColumn<double>("value");
    // An empty optional stands for no result: out of range, infinite, or not a number.
    QTest::addColumn<std::optional<qint32>>("expected");

    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    using Result = std::optional<qint32>;

    QTest::newRow("whole") << 17.0 << Result(17);
    QTest::newRow("below a half") << 2.4 << Result(2);
    QTest::newRow("above a half") << 2.6 << Result(3);
    QTest::newRow("half to even, down") << 2.5 << Result(2);
    QTest::newRow("half to even, up") << 3.5 << Result(4);
    // 0.5 gives 0 and 1.5 gives 2, so ties go to the even neighbour, not away from zero.
    QTest::newRow("a half to zero") << 0.5 << Result(0);
    QTest::newRow("one and a half") << 1.5 << Result(2);
    QTest::newRow("negative half to even") << -2.5 << Result(-2);
    QTest::newRow("negative half to even, away") << -3.5 << Result(-4);
    QTest::newRow("negative below a half") << -0.4 << Result(0);
    QTest::newRow("largest") << 2147483647.0 << Result(2147483647);
    // 2147483647.5 lies halfway between 2147483647 and 2^31. The even one is 2^31, which is out of
    // range, so there is no result even though 2147483647 would fit.
    QTest::newRow("largest plus a half rounds to even, out") << 2147483647.5 << Result();
    QTest::newRow("largest plus less than a half") << 2147483647.4 << Result(2147483647);
    // Written as -2147483647 - 1 so that the literal stays an int, since 2147483648 on its own is
    // too large for int.
    QTest::newRow("smallest") << -2147483648.0 << Result(-2147483647 - 1);
    // -2147483648.5 ties between -2147483648 and -2147483649. The even one, -2147483648, fits.
    QTest::newRow("smallest minus a half rounds to even, in") << -2147483648.5 << Result(-2147483647 - 1);
    QTest::newRow("smallest minus more than a half") << -2147483648.6 << Result();
    // 2^31 is the first whole number past qint32.
    QTest::newRow("2^31") << 2147483648.0 << Result();
    QTest::newRow("huge") << 1e300 << Result();
    QTest::newRow("infinity") << infinity << Result();
    QTest::newRow("minus infinity") << -infinity << Result();
    QTest::newRow("not a number") << nan << Result();
}

void TestNumbers::roundToInt32()
{
    QFETCH(double, value);
    QFETCH(std::optional<qint32>, expected);
    QCOMPARE(::roundToInt32(value), expected);
}

QTEST_APPLESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
