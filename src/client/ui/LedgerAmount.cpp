/*
 * Draws an amount the way a paper ledger does: each digit of the amount, with two decimals and no
 * decimal point, sits in its own fixed-width slot counted from the right edge. Vertical lines
 * separate the slots, coloured by their position. Amounts that do not fit the slots, or that are
 * not finite, fall back to right-aligned formatted text. Negative amounts are drawn in red.
 */
#include "client/ui/LedgerAmount.h"

#include "client/data/NumberFormat.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <cmath>

namespace {

const QColor LedgerRed(Qt::red);
const QColor LedgerGreen(0, 128, 0);
const QColor LedgerSilver(192, 192, 192);

} // namespace

// Example: 12.5 formats as "12.50" and becomes "1250"; -3.2 becomes "-320", where the minus sign
// takes a slot of its own.
QString LedgerDigits(double amount)
{
    QString text = NumberFormat::formatNumber(amount, QStringLiteral("0.00"));
    text.remove(QLatin1Char('.'));
    if (text == QLatin1String("-000"))
        text.remove(0, 1); // -0.001 rounds to 0.00: no sign before nothing
    return text;
}

// Slot 0 holds hundredths and slot 1 tenths, so the red line at slot 1's left edge falls where the
// decimal point would be. Slots 4, 7, 10 and so on put green lines between each group of three
// integer digits; −1 is the right border.
QColor LedgerLineColour(int slot)
{
    if (slot < 0)
        return LedgerGreen;
    if (slot == 1)
        return LedgerRed;
    if (slot >= 4 && (slot - 1) % 3 == 0)
        return LedgerGreen;
    return LedgerSilver;
}

void DrawLedgerAmount(QPainter &painter,
                      const QRect &rect,
                      const QVariant &amount,
                      const QFont &font)
{
    const QFontMetrics metrics(font);
    // A slot is as wide as the digit '8' plus 4 px.
    const int slotWidth = metrics.horizontalAdvance(QLatin1Char('8')) + 4;
    if (slotWidth <= 0 || rect.width() <= 0)
        return;
    // Integer division leaves any leftover width as blank space on the left.
    const int slots = rect.width() / slotWidth;
    // A missing or null amount draws only the empty slot lines.
    const bool hasAmount = amount.isValid() && !amount.isNull();
    const double value = hasAmount ? amount.toDouble() : 0.0;
    const QString digits = hasAmount && std::isfinite(value) ? LedgerDigits(value) : QString();

    painter.save();
    painter.setFont(font);
    const QColor textColour = value < 0 ? QColor(Qt::red) : QColor(Qt::black);
    // If there are more digits than slots, or the value is infinite or NaN, the amount is drawn as
    // grouped text instead.
    if (digits.size() > slots || (hasAmount && !std::isfinite(value))) {
        painter.setPen(textColour);
        const QString text = std::isfinite(value)
                                 ? NumberFormat::formatNumber(value, QStringLiteral("#,0.00"))
                                 : QString::number(value);
        painter.drawText(rect.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, text);
        painter.restore();
        return;
    }
    const int right = rect.right();
    painter.setPen(LedgerLineColour(-1));
    painter.drawLine(right, rect.top(), right, rect.bottom());
    for (int slot = 0; slot < slots; ++slot) {
        const int left = right - (slot + 1) * slotWidth;
        painter.setPen(LedgerLineColour(slot));
        painter.drawLine(left, rect.top(), left, rect.bottom());
    }
    painter.setPen(textColour);
    // The last character goes in slot 0. Each cell starts 1 px right of its slot's left line, so
    // the digit never covers the line.
    for (int i = 0; i < digits.size(); ++i) {
        const int slot = int(digits.size()) - 1 - i;
        const QRect cell(right - (slot + 1) * slotWidth + 1,
                         rect.top(),
                         slotWidth - 1,
                         rect.height());
        painter.drawText(cell, Qt::AlignCenter, QString(digits.at(i)));
    }
    painter.restore();
}
