#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

// The arithmetic of the checkout dialogs, apart from any window: the change
// handed back, a line's amount, the keys the discount box takes and the
// discount a member brings to the till. Amounts are worked out in decimal as
// the cashier reads them: each result is rounded to the four places the till
// keeps its total to and written in its shortest form ("4.5", "16", "-5.5"),
// so 3 × 1.1 shows 3.3, never a binary tail. A text that is no number is a
// DataError naming the text; an empty text counts as 0.
namespace Checkout {

// The places an amount of the till is kept to.
inline constexpr int AmountDecimals = 4;

// The number a typed text stands for (thousands separators allowed).
double ReadNumber(const QString &text);

// An amount rounded to AmountDecimals and written in its shortest form.
QString AmountText(double amount);

// tendered − due; empty when either text is empty (nothing to work out).
QString ChangeText(const QString &due, const QString &tendered);

// quantity × price × discount.
QString LineAmountText(const QString &quantity, const QString &price, const QString &discount);

// The characters the discount box takes: the digits, "." and backspace.
bool DiscountKeyAccepted(QChar key);

// The factor a member's level gives the till: its ZK rounded to two places
// (0.875 gives 0.88). A member without a level, or a level without a
// discount, keeps the company's default discount instead of a factor 0 that
// would give the goods away.
double MemberDiscount(const QVariant &levelDiscount, double companyDiscount);

} // namespace Checkout
