#pragma once

#include <QString>
#include <optional>
#include <string>

// Numbers as Jet reads them from text and rounds them. A number too large for
// a Double fails with CallFailure "溢出".
namespace Jet::Functions {

// A plain decimal number ("-1.5e3"), independent of the C locale. Underflow
// reads as 0; overflow fails with "溢出".
double readDecimal(const std::string &text);

// Val: the number at the start of the text. Blanks anywhere are ignored,
// reading stops at the first character that cannot continue the number, and
// no number at all is 0. Thousands commas are not read ("1,234" is 1).
double valOf(const QString &input);

// Text read as a number where Jet expects one (CDbl, arithmetic, IsNumeric).
// Nothing when the text is not a number; "溢出" when it is too large.
std::optional<double> numberFromText(const QString &text);

double roundHalfEven(double x);

enum class Halves { ToEven, AwayFromZero };

// The 15 significant digits of a non-zero magnitude; the first digit has the
// weight 10^exponent.
struct Digits
{
    std::string digits;
    int exponent = 0;
};

Digits digits15(double magnitude);

// A magnitude rounded to a number of decimals: the whole digits (empty for
// zero) and exactly `places` fraction digits.
struct Fixed
{
    std::string whole;
    std::string fraction;
    bool isZero() const
    {
        return whole.find_first_not_of('0') == std::string::npos
               && fraction.find_first_not_of('0') == std::string::npos;
    }
};

// Rounds |value| * 10^shift to `places` decimals, from its 15 significant digits.
Fixed roundFixed(double value, int places, Halves halves, int shift = 0);
double fixedValue(const Fixed &fixed, bool negative);

} // namespace Jet::Functions
