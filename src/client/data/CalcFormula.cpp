/*
 * Compiles a formula text once into a postfix program by the shunting-yard method, then evaluates
 * it with a stack of doubles against a field lookup the caller supplies. Parsing alternates
 * between expecting an operand and expecting an operator. An unexpected character, an unbalanced
 * parenthesis or a dangling operator throws DataError.
 */
#include "client/data/CalcFormula.h"

#include "client/data/DataConnection.h"

namespace {

// * and / bind tighter than + and -. Because an operator of equal precedence is emitted first,
// operators are left-associative: 8-3-2 is (8-3)-2.
int precedence(QChar op)
{
    return (op == u'*' || op == u'/') ? 2 : 1;
}

} // namespace

CalcFormula::CalcFormula(const QString &text)
{
    auto refuse = [&] { return DataError(QStringLiteral("计算字段的公式“%1”无效").arg(text)); };
    QVector<QChar> operators;
    bool expectOperand = true;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (expectOperand) {
            // A '(' is accepted only where an operand may start; it waits on the operator stack as
            // a barrier.
            if (c == u'(') {
                operators.append(c);
                ++i;
            } else if (c.isDigit() || c == u'.') {
                const qsizetype start = i;
                while (i < n && (text.at(i).isDigit() || text.at(i) == u'.'))
                    ++i;
                bool ok = false;
                const double value = text.mid(start, i - start).toDouble(&ok);
                if (!ok)
                    throw refuse();
                m_program.append({Step::Number, value, QString(), QChar()});
                expectOperand = false;
            } else if (c.isLetter() || c == u'_') {
                const qsizetype start = i;
                while (i < n && (text.at(i).isLetterOrNumber() || text.at(i) == u'_'))
                    ++i;
                m_program.append({Step::Field, 0, text.mid(start, i - start), QChar()});
                expectOperand = false;
            } else {
                throw refuse();
            }
            continue;
        }
        // Emits operators until the matching '(' and then drops the '('. A ')' with no '(' throws,
        // and "()" fails earlier because ')' is not an operand.
        if (c == u')') {
            while (!operators.isEmpty() && operators.last() != u'(')
                m_program.append({Step::Operator, 0, QString(), operators.takeLast()});
            if (operators.isEmpty())
                throw refuse();
            operators.removeLast();
            ++i;
            continue;
        }
        if (c != u'+' && c != u'-' && c != u'*' && c != u'/')
            throw refuse();
        // Operators of equal or higher precedence are emitted before the new one is pushed. For
        // "a+b*c-d", the arrival of '-' emits '*' and then '+', giving a b c * + d -.
        while (!operators.isEmpty() && operators.last() != u'('
               && precedence(operators.last()) >= precedence(c))
            m_program.append({Step::Operator, 0, QString(), operators.takeLast()});
        operators.append(c);
        expectOperand = true;
        ++i;
    }
    // Ending where an operand is expected means empty text or a trailing operator. A '(' still on
    // the stack was never closed.
    if (expectOperand)
        throw refuse();
    while (!operators.isEmpty()) {
        if (operators.last() == u'(')
            throw refuse();
        m_program.append({Step::Operator, 0, QString(), operators.takeLast()});
    }
    // A lone field such as "DJ" is remembered, so evaluate returns that field's QVariant unchanged
    // instead of converting it to a double.
    if (m_program.size() == 1 && m_program.first().kind == Step::Field)
        m_copyOf = m_program.first().name;
}

QStringList CalcFormula::fieldNames() const
{
    QStringList names;
    for (const Step &step : m_program) {
        // Names are listed once each, in order of first use, compared without case.
        if (step.kind == Step::Field && !names.contains(step.name, Qt::CaseInsensitive))
            names << step.name;
    }
    return names;
}

QVariant CalcFormula::evaluate(const std::function<QVariant(const QString &)> &fieldValue) const
{
    if (!m_copyOf.isEmpty())
        return fieldValue(m_copyOf);
    QVector<double> stack;
    for (const Step &step : m_program) {
        switch (step.kind) {
        case Step::Number:
            stack.append(step.number);
            break;
        case Step::Field: {
            const QVariant v = fieldValue(step.name);
            stack.append(v.isNull() ? 0.0 : v.toDouble());
            break;
        }
        case Step::Operator: {
            const double b = stack.takeLast();
            const double a = stack.takeLast();
            if (step.op == u'+')
                stack.append(a + b);
            else if (step.op == u'-')
                stack.append(a - b);
            else if (step.op == u'*')
                stack.append(a * b);
            else
                stack.append(b == 0 ? 0.0 : a / b);
            break;
        }
        }
    }
    return stack.isEmpty() ? QVariant() : QVariant(stack.last());
}
