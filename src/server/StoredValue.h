#pragma once

#include "common/FieldType.h"

#include <QCborValue>
#include <QVariant>

namespace StoredValue {

// A value from the wire converted for storing into a column of the given
// type, as Jet converts on assignment: dates as day serials, booleans as -1/0,
// numbers read from text (thousands commas allowed), whole numbers rounded
// half to even and checked against the column's range. Null comes back as an
// invalid QVariant; a value that cannot be converted sets error (which the
// caller clears beforehand).
QVariant fromWire(const QCborValue &value, FieldType type, QString *error);

} // namespace StoredValue
