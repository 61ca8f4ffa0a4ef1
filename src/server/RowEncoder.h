#pragma once

#include "common/FieldType.h"
#include "server/store/Database.h"

#include <QByteArray>
#include <QVector>

// Encodes the current row of a cursor as one CBOR array, typed by its columns
// exactly as WireValue::fromStored types single values, but straight from the
// store's bytes: no QVariant and no CBOR value tree per cell.
QByteArray encodeRow(const ResultCursor &cursor, const QVector<FieldType> &types);
