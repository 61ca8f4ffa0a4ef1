#pragma once

#include "client/data/DateRanges.h"
#include "client/data/Field.h"
#include "client/data/ReferenceCheck.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class DataSet;
class QObject;

// Small value and text conversions the windows share, and the non-visual part
// of the field, grid and window helpers. None keeps state between calls.
// Conversions that meet a text that is not a number raise a DataError naming
// the text: a number that goes into SQL is never guessed.
//
// The date helpers (DateRanges.h) and the reference check with the server
// look-ups (ReferenceCheck.h) come with this header.

// --- SQL text

// A text as a Jet string literal: in single quotes, a quote inside doubled.
QString QuotedSql(const QString &text);

// A number in the shortest decimal form that reads back as the same double,
// with a point and never an exponent ("45352.99998842592", "12", "0.0001").
QString ShortestDecimal(double value);

// --- numbers and text

// "1" … "9" give "一" … "九"; any other text gives "0". Audit levels are named
// ChineseNumeral(level) + "审".
QString ChineseNumeral(const QString &digit);

// The value rounded to digits decimals (none when digits is 0 or less), halves
// away from zero in decimal: the shortest decimal text of the double is
// rounded, so RoundTo(2.345, 2) is 2.35 although the double lies just below.
double RoundTo(double value, int digits);

// text repeated count times; empty for a count of 0 or less.
QString RepeatText(const QString &text, int count);

// 0 for an invalid (Null) value and for an empty or blank text; true is -1 as
// in Jet; dates give their day serial; a text must read as a number ("12.5",
// " -3 ", "1e3"), anything else is a DataError.
double VariantToFloat(const QVariant &value);

// VariantToFloat rounded to the nearest integer, a half to the even
// neighbour; a DataError outside the range of int.
int VariantToInt(const QVariant &value);

// "0" for Null or an empty text; otherwise the value as a number in
// ShortestDecimal form. Puts field values into SQL text.
QString VariantToText(const QVariant &value);

// The number a text shows, with its "," thousands separators removed; an
// empty text gives 0, a text that is no number a DataError.
double TextToFloat(const QString &text);

// With every "," removed: true when the text is empty or reads as the number
// 0; false for any other number and for a text that is no number.
bool IsZeroText(const QString &text);

// None when text or separator is empty. Otherwise the pieces between the
// separators; a piece after the last separator only when it is not empty:
// "a/b/" gives a, b; "a//b" gives a, "", b; "ab" gives ab.
std::optional<QStringList> SplitText(const QString &text, const QString &separator);

// The text without its carriage returns.
QString RemoveCR(const QString &text);

// --- fields, grids and windows (the parts that need no screen)

// The key filter of the numeric header edits: backspace, "-", "." and the
// digits pass (true). Any other key is swallowed: key becomes QChar() and the
// result is false, upon which the edit sounds the beep.
bool NumericKeyFilter(QChar &key);

// The index of the first grid column whose field name equals fieldName
// without regard to case; -1 when fieldName is blank or no column has it.
int FindGridColumn(const QStringList &columnFieldNames, const QString &fieldName);

// When dataSet has no field fieldName: closes it and adds one after the
// existing fields, of the given type and kind, labelled with its name. A
// requested Lookup field is added as a Calculated String field instead (its
// value is set by code).
void EnsureField(const QString &fieldName, DataSet *dataSet, FieldKind kind, FieldDataType type);

// Adds to the closed dataset to a field like each of from's fields (name,
// type, size, kind, write-back flags, label, formats, read-only, required,
// visible): a dataset of a window's own that reads and writes the same
// table as a shared one. Handlers and look-up links are not copied.
void CopyFieldDefinitions(const DataSet *from, DataSet *to);

// Finds the object named name among window's children (at any depth) and sets
// its "text" property; true when such an object has a writable text.
bool SetComponentText(QObject *window, const QString &name, const QString &text);

// The report template "Reports/<name>.rtm" of the program folder; empty when
// there is no such file (the designer then starts on an empty report).
QString ReportTemplateFile(const QString &programFolder, const QString &name);
