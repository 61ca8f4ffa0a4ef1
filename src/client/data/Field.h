#pragma once

#include "client/data/DataConnection.h"
#include "common/FieldType.h"

#include <QDateTime>
#include <QFlags>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class DataSet;

// Where a field's value comes from.
enum class FieldKind {
    Data,       // a column of the server's result (or of the in-memory table)
    Calculated, // computed on the client by the dataset's OnCalcFields; never sent
    Lookup,     // display-only: looked up in another dataset, or set by code; never sent
};

// The field types of the client dataset. Values are held as: String and Memo
// QString, Integer and SmallInt qlonglong, Float and Currency double, Boolean
// bool, Date/DateTime/Time QDateTime (zone-less, Qt::UTC), Blob QByteArray;
// Null as an invalid QVariant.
enum class FieldDataType {
    String,
    Integer,
    SmallInt,
    Float,
    Currency,
    Boolean,
    Date,
    DateTime,
    Time,
    Memo,
    Blob
};

FieldDataType fieldDataTypeFor(FieldType serverType);
bool isNumericDataType(FieldDataType type);
QString fieldDataTypeName(FieldDataType type);
FieldDataType fieldDataTypeFromName(const QString &name, bool *ok = nullptr);

// How a field takes part in applying the change log.
enum ProviderFlag {
    pfInUpdate = 0x1, // written back
    pfInWhere = 0x2,  // identifies the row in updates and deletes
    pfInKey = 0x4,    // part of the key
};
Q_DECLARE_FLAGS(ProviderFlags, ProviderFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(ProviderFlags)

// One column of a DataSet. Reading gives the value of the dataset's current
// record (or of the record being edited, calculated or filtered); writing
// needs the dataset in edit or insert state. A value that does not fit the
// field is refused with a DataError and the record stays unchanged.
class Field
{
public:
    // text: starts empty; the handler sets what is shown (displayText) or edited.
    using GetTextHandler = std::function<void(Field &field, QString &text, bool displayText)>;
    using SetTextHandler = std::function<void(Field &field, const QString &text)>;
    using FieldNotify = std::function<void(Field &field)>;

    Field(const Field &) = delete;
    Field &operator=(const Field &) = delete;

    ::DataSet *DataSet() const { return m_dataSet; }
    QString FieldName() const { return m_name; }
    int Index() const { return m_index; }
    FieldKind Kind() const { return m_kind; }
    FieldDataType DataType() const { return m_type; }
    int Size() const { return m_size; } // characters of a String field; 0 is unlimited
    bool IsNumeric() const { return isNumericDataType(m_type); }

    QString DisplayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void SetDisplayLabel(const QString &label) { m_label = label; }
    // Numbers: a NumberFormat number format (none: "#,0.##" shown, plain text
    // edited). Dates: a date format. Booleans: "true text;false text".
    QString DisplayFormat() const { return m_displayFormat; }
    void SetDisplayFormat(const QString &format) { m_displayFormat = format; }
    QString EditFormat() const { return m_editFormat; }
    void SetEditFormat(const QString &format) { m_editFormat = format; }
    int DisplayWidth() const;
    void SetDisplayWidth(int width) { m_displayWidth = width; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool Required() const { return m_required; }
    void SetRequired(bool required) { m_required = required; }
    ::ProviderFlags ProviderFlags() const { return m_providerFlags; }
    void SetProviderFlags(::ProviderFlags flags) { m_providerFlags = flags; }

    const GetTextHandler &OnGetText() const { return m_onGetText; }
    void SetOnGetText(GetTextHandler handler) { m_onGetText = std::move(handler); }
    const SetTextHandler &OnSetText() const { return m_onSetText; }
    void SetOnSetText(SetTextHandler handler) { m_onSetText = std::move(handler); }
    // After a new value is stored (the record shows it).
    const FieldNotify &OnChange() const { return m_onChange; }
    void SetOnChange(FieldNotify handler) { m_onChange = std::move(handler); }
    // While the new value is tentatively stored; throwing puts the old one back.
    const FieldNotify &OnValidate() const { return m_onValidate; }
    void SetOnValidate(FieldNotify handler) { m_onValidate = std::move(handler); }

    // A Lookup field shows resultField of the lookupDataSet record whose
    // lookupKeyFields equal this record's keyFields (";"-separated lists).
    void SetLookup(::DataSet *lookupDataSet,
                   const QString &keyFields,
                   const QString &lookupKeyFields,
                   const QString &resultField);
    ::DataSet *LookupDataSet() const;
    QString KeyFields() const { return m_keyFields; }
    QString LookupKeyFields() const { return m_lookupKeyFields; }
    QString LookupResultField() const { return m_lookupResultField; }

    QVariant Value() const;
    void SetValue(const QVariant &value);
    QVariant AsVariant() const { return Value(); }
    void SetAsVariant(const QVariant &value) { SetValue(value); }
    QString AsString() const;
    void SetAsString(const QString &text);
    double AsFloat() const;
    void SetAsFloat(double value);
    int AsInteger() const;
    void SetAsInteger(int value);
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime &value);
    bool IsNull() const;
    void Clear() { SetValue(QVariant()); }
    // The value before the record's unapplied changes (the current value when it has none).
    QVariant OldValue() const;

    QString DisplayText() const;
    QString Text() const;              // the text to edit
    void SetText(const QString &text); // through OnSetText, else converted to the field's type

    // The value converted to this field's type, or a DataError naming the field.
    QVariant convert(const QVariant &value, bool checkSize = true) const;
    // value converted to a field type; nothing when it does not convert (no size check).
    static std::optional<QVariant> convertValue(FieldDataType type, const QVariant &value);

private:
    friend class DataSet; // creates fields and gives them their index
    Field(::DataSet *dataSet, const QString &name, FieldDataType type, int size, FieldKind kind);
    QString formatted(bool displayText) const;
    [[noreturn]] void refuse(const QVariant &value) const;

    ::DataSet *m_dataSet = nullptr;
    int m_index = -1;
    QString m_name;
    FieldDataType m_type = FieldDataType::String;
    int m_size = 0;
    FieldKind m_kind = FieldKind::Data;
    QString m_label;
    QString m_displayFormat;
    QString m_editFormat;
    int m_displayWidth = 0;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    ::ProviderFlags m_providerFlags;
    GetTextHandler m_onGetText;
    SetTextHandler m_onSetText;
    FieldNotify m_onChange;
    FieldNotify m_onValidate;
    QPointer<::DataSet> m_lookupDataSet;
    QString m_keyFields;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};
