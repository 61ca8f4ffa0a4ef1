/*
 * Thin wrappers over the shared TextToFloat, RoundTo and ShortestDecimal that turn the till's
 * texts into amounts and back. Every amount goes out through AmountText, so each result has the
 * same rounding and form.
 */
#include "client/pos/CheckoutMath.h"

#include "client/data/SharedUtilities.h"

namespace Checkout {

double ReadNumber(const QString &text)
{
    return TextToFloat(text);
}

QString AmountText(double amount)
{
    return ShortestDecimal(RoundTo(amount, AmountDecimals));
}

QString ChangeText(const QString &due, const QString &tendered)
{
    // Spaces-only counts as empty, so no change is worked out until both boxes hold text.
    if (due.trimmed().isEmpty() || tendered.trimmed().isEmpty())
        return QString();
    // Both are read first, so a bad amount due is named even when the
    // tendered text is bad too.
    const double owed = ReadNumber(due);
    // Due "12.5" and tendered "20" give 7.5, shown as "7.5"; tendering less gives a negative
    // change.
    return AmountText(ReadNumber(tendered) - owed);
}

QString LineAmountText(const QString &quantity, const QString &price, const QString &discount)
{
    return AmountText(ReadNumber(quantity) * ReadNumber(price) * ReadNumber(discount));
}

bool DiscountKeyAccepted(QChar key)
{
    return (key >= QLatin1Char('0') && key <= QLatin1Char('9')) || key == QLatin1Char('.')
           || key == QChar(8);
}

double MemberDiscount(const QVariant &levelDiscount, double companyDiscount)
{
    const double factor = RoundTo(VariantToFloat(levelDiscount), 2);
    // A level factor of 0 is never used.
    if (factor != 0)
        return factor;
    // With no level factor and a company discount of 0.9 the result is 0.9; if both are 0 the till
    // charges full price (1.0).
    return companyDiscount != 0 ? companyDiscount : 1.0;
}

} // namespace Checkout
