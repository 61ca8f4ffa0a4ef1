#pragma once

#include <QColor>
#include <QString>
#include <QVariant>

class QFont;
class QPainter;
class QRect;

// Amounts drawn as in a paper ledger: the cell is divided from the right into
// slots as wide as the digit "8" plus 4 pixels, and the amount, formatted
// "0.00" without its decimal point, is written one digit per slot from the
// right. The slot line left of the two decimal digits is red, the lines at the
// thousands boundaries and at the right edge green, all other lines silver; a
// negative amount is written in red. A Null amount leaves the slots empty.

// The amount's characters, one per slot: 1234.5 -> "123450", -3 -> "-300".
QString LedgerDigits(double amount);

// The colour of the line at the left edge of slot (0 is the rightmost,
// the hundredths); slot -1 means the right edge of the cell.
QColor LedgerLineColour(int slot);

// Draws into rect over the background already there. An amount with more
// characters than the cell has slots is written whole as "#,0.00" text at the
// right instead, so no digit is ever cut off.
void DrawLedgerAmount(QPainter &painter,
                      const QRect &rect,
                      const QVariant &amount,
                      const QFont &font);
