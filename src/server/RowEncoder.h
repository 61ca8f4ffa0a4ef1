#pragma once

#include "common/FieldType.h"
#include "server/store/Database.h"

#include <QByteArray>
#include <QVector>

// Encodes the current row of a cursor as one CBOR array, each cell typed by its
// column (dates as tagged serials, booleans from -1/0), straight from the
// store's bytes: no QVariant and no CBOR value tree per cell.
QByteArray encodeRow(const ResultCursor &cursor, const QVector<FieldType> &types);
