#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

// The arithmetic of a calculated field, such as "DJ*SL*NZK*(NSL/100+1)":
// numbers, field names, + - * / and parentheses; an empty field counts as 0.
// A formula that is one field name copies that field's value as it is.
class CalcFormula
{
public:
    // Throws DataError when the text is not such a formula.
    explicit CalcFormula(const QString &text);

    QStringList fieldNames() const;
    QVariant evaluate(const std::function<QVariant(const QString &)> &fieldValue) const;

private:
    struct Step
    {
        enum Kind { Number, Field, Operator } kind;
        double number = 0;
        QString name;
        QChar op;
    };
    QVector<Step> m_program; // postfix
    QString m_copyOf;        // set when the formula is one field
};
