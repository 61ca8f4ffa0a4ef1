#pragma once

#include <QString>

// The money figures of the shift handover are texts (what the labels show
// and what goes into Pos_work). Arithmetic reads them as decimal numbers and
// writes results in the shortest decimal form, rounded to the decimals the
// operands carry so that 550.5 − 500 is "50.5", not a binary remainder.
namespace ShiftFigures {

// Digits with at most one decimal point ("12", "12.", ".5"), at most 15
// significant digits: what the two edits may hold and what may be written
// into the handover row. Empty is not a figure.
bool IsFigure(const QString &text);

// The figure as a number; an empty text counts as 0.
double Value(const QString &text);

QString Add(const QString &a, const QString &b);
QString Subtract(const QString &a, const QString &b);

} // namespace ShiftFigures
