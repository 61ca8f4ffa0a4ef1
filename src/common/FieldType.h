#pragma once

#include <QString>

// The column types an account set knows, as Jet knows them. The server derives
// them from a column's declared type; the client builds its dataset fields from
// them.
enum class FieldType {
    Unknown,
    Text,     // VARCHAR(n)
    Memo,     // LONGTEXT / TEXT
    TinyInt,  // TINYINT (Jet byte)
    SmallInt, // SMALLINT
    Integer,  // INTEGER, AUTOINCREMENT
    Float,    // FLOAT, DOUBLE, REAL
    Currency, // CURRENCY, MONEY
    Boolean,  // BIT: True is -1
    DateTime, // DATETIME: a day serial since 1899-12-30
    Blob,     // BLOB
};

struct DeclaredType
{
    FieldType type = FieldType::Unknown;
    int size = 0; // width of text columns, 0 elsewhere
};

// Reads a declared SQL type such as "VARCHAR(20)" or "DATETIME".
DeclaredType parseDeclaredType(const QString &declared);

QString fieldTypeName(FieldType type);
FieldType fieldTypeFromName(const QString &name);
bool isNumericFieldType(FieldType type);
