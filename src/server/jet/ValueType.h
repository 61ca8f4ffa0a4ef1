#pragma once

#include "common/FieldType.h"

namespace Jet {

// The type Jet gives a value while a statement is translated. Null is the
// Null literal, whose type the other side decides; Unknown: only the data
// will tell (text read as a number, a parameter of jet_plus).
enum class ValueType { Unknown, Null, Text, Integer, Float, Boolean, Date, Blob };

ValueType fromFieldType(FieldType type);
FieldType toFieldType(ValueType type);
bool isNumeric(ValueType type);
// The type of a value that comes from either side: numbers widen, Null gives way.
ValueType merge(ValueType a, ValueType b);

} // namespace Jet
