#pragma once

// What the parts of DataSet (rows, filter, local file) share. Not for use
// outside the dataset.

#include "client/data/DataSet.h"

#include <QCborValue>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <optional>

namespace DataSetDetail {

inline constexpr int FileVersion = 1;
inline const QString FileFormat = QStringLiteral("qingsong-cds");

// Text order: Chinese order without regard to case (TextCollation.h).
int compareText(QStringView a, QStringView b);
bool isNumberType(int typeId);
int compareValues(const QVariant &a, const QVariant &b);
QStringList splitNames(const QString &text);
bool likeMatch(QStringView text, QStringView pattern);
QString valueText(const QVariant &value);
int storageType(FieldDataType type);
QCborValue cborOf(const QVariant &value);
QVariant variantOf(const QCborValue &value);
QString kindName(FieldKind kind);
std::optional<FieldKind> kindFromName(const QString &name);

} // namespace DataSetDetail

// Points the fields at one record while OnCalcFields or OnFilterRecord runs.
class DataSet::PeekScope
{
public:
    PeekScope(DataSet &dataSet, DataSetState state, QVector<QVariant> *record)
        : m_dataSet(dataSet)
        , m_state(dataSet.m_state)
        , m_peek(dataSet.m_peek)
    {
        dataSet.m_state = state;
        dataSet.m_peek = record;
    }
    ~PeekScope()
    {
        m_dataSet.m_state = m_state;
        m_dataSet.m_peek = m_peek;
    }

private:
    DataSet &m_dataSet;
    DataSetState m_state;
    QVector<QVariant> *m_peek;
};

// A parsed filter text.
// ---------------------------------------------------------------------------
// Filter expressions

struct DataSet::FilterNode
{
    enum Kind { Or, And, Not, Compare, Like, IsNull, In };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };
    struct Operand
    {
        int field = -1;
        QVariant literal;
        const QVariant &value(const QVector<QVariant> &row) const
        {
            return field >= 0 ? row.at(field) : literal;
        }
    };
    struct Parser;

    Kind kind = Compare;
    std::unique_ptr<FilterNode> left;
    std::unique_ptr<FilterNode> right;
    Operand a;
    Operand b;
    QVector<Operand> list;
    Op op = Eq;
    QString pattern;
    bool negate = false;

    bool evaluate(const QVector<QVariant> &row) const;
    static std::shared_ptr<const FilterNode> parse(const QString &text, const DataSet &dataSet);
};
