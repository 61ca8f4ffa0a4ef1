/*
 * Does the handover's arithmetic on decimal texts. Add and Subtract read both operands with Value,
 * and combine rounds the result to the greater number of decimals the operands show, at most 6,
 * then writes it in shortest form.
 */
#include "client/pos/ShiftFigures.h"

#include "client/data/SharedUtilities.h"

#include <QRegularExpression>

#include <algorithm>

namespace ShiftFigures {

namespace {

int decimalsOf(const QString &text)
{
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    qsizetype end = text.size();
    // "1e-3" does not occur in our figures, but a figure read back from the
    // database may carry trailing zeros ("50.50").
    while (end > point + 1 && text.at(end - 1) == QLatin1Char('0'))
        --end;
    // "50.50" counts 1 decimal, "12." and "500" count 0.
    return int(end - point - 1);
}

QString combine(const QString &a, const QString &b, double sum)
{
    // Subtract("550.5", "500"): one decimal, so 50.5 is rounded to one place and written as
    // "50.5".
    const int decimals = std::min(6, std::max(decimalsOf(a.trimmed()), decimalsOf(b.trimmed())));
    return ShortestDecimal(RoundTo(sum, decimals));
}

} // namespace

bool IsFigure(const QString &text)
{
    static const QRegularExpression figure(QStringLiteral("^(?:[0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!figure.match(text).hasMatch())
        return false;
    // Only digits count toward the 15: "123.45" has 5.
    int digits = 0;
    for (const QChar c : text)
        digits += c.isDigit() ? 1 : 0;
    return digits <= 15;
}

double Value(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // A text that does not parse as a number counts as 0 as well.
    return ok ? value : 0;
}

QString Add(const QString &a, const QString &b)
{
    return combine(a, b, Value(a) + Value(b));
}

QString Subtract(const QString &a, const QString &b)
{
    return combine(a, b, Value(a) - Value(b));
}

} // namespace ShiftFigures
