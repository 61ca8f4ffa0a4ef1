#include "server/jet/SqliteGenerator.h"

#include "server/jet/JetError.h"

#include <QStringList>

// Chains of And, Or, &, + and *, which the parser keeps as one node however
// long they are. SQLite reads "a OR b OR c" without nesting, but "((a OR b)
// OR c)" fills its parser's stack after about ninety terms, a call inside a
// call after about thirty-five, and it refuses any expression more than a
// thousand levels deep. So a chain is written flat, ChainGroup terms at a
// time, and the groups are grouped again: every level of grouping multiplies
// the terms it takes by ChainGroup.
//
// And, Or, & and the joining of texts give the same result however their
// terms are grouped. Adding and multiplying numbers do too, but for the last
// bits of a floating-point result: a chain longer than ChainGroup, which no
// real statement has, may round differently from Jet's term-by-term sum.
// Adding terms whose types only the data will tell is not grouped at all:
// each jet_plus call takes the sum so far and the next terms.
namespace Jet {

namespace {

// Terms joined by an infix operator, in parentheses.
QString infixChain(QStringList terms, const QString &separator, int group)
{
    while (terms.size() > group) {
        QStringList groups;
        for (qsizetype i = 0; i < terms.size(); i += group) {
            const QStringList chunk = terms.mid(i, group);
            groups << (chunk.size() == 1
                           ? chunk.first()
                           : QLatin1Char('(') + chunk.join(separator) + QLatin1Char(')'));
        }
        terms = groups;
    }
    return QLatin1Char('(') + terms.join(separator) + QLatin1Char(')');
}

QString call(const QString &function, const QStringList &arguments)
{
    return function + QLatin1Char('(') + arguments.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Terms given to a function that may take them in groups.
QString groupedCalls(const QString &function, QStringList terms, int group)
{
    while (terms.size() > group) {
        QStringList groups;
        for (qsizetype i = 0; i < terms.size(); i += group) {
            const QStringList chunk = terms.mid(i, group);
            groups << (chunk.size() == 1 ? chunk.first() : call(function, chunk));
        }
        terms = groups;
    }
    return call(function, terms);
}

} // namespace

SqlExpr SqliteGenerator::logicalChain(const Expr &e, Scope &scope)
{
    QStringList terms;
    for (const ExprPtr &arg : e.args)
        terms << condition(arg, scope).sql;
    SqlExpr g;
    g.sql = infixChain(terms,
                       e.op == u"and" ? QStringLiteral(" AND ") : QStringLiteral(" OR "),
                       ChainGroup);
    g.predicate = true;
    g.type = ValueType::Boolean;
    return g;
}

SqlExpr SqliteGenerator::concatChain(const Expr &e, Scope &scope)
{
    QStringList terms;
    for (const ExprPtr &arg : e.args)
        terms << textOf(asValue(expression(arg, scope)));
    SqlExpr g;
    g.sql = groupedCalls(QStringLiteral("jet_concat"), terms, ChainGroup);
    g.type = ValueType::Text;
    return g;
}

SqlExpr SqliteGenerator::productChain(const Expr &e, Scope &scope)
{
    QStringList terms;
    ValueType type = ValueType::Unknown;
    for (qsizetype i = 0; i < e.args.size(); ++i) {
        const SqlExpr term = asValue(expression(e.args.at(i), scope));
        terms << (term.type == ValueType::Text || term.type == ValueType::Unknown
                      ? QStringLiteral("jet_cdbl(%1)").arg(term.sql)
                      : term.sql);
        if (i == 0) {
            type = term.type;
            continue;
        }
        const bool whole = (type == ValueType::Integer || type == ValueType::Boolean)
                           && (term.type == ValueType::Integer || term.type == ValueType::Boolean);
        if (type == ValueType::Null || term.type == ValueType::Null)
            type = ValueType::Null;
        else
            type = whole ? ValueType::Integer : ValueType::Float;
    }
    SqlExpr g;
    g.sql = infixChain(terms, QStringLiteral(" * "), ChainGroup);
    g.type = type;
    return g;
}

QString SqliteGenerator::plusSql(const QStringList &terms,
                                 const QVector<ValueType> &,
                                 qsizetype position) const
{
    if (terms.size() > MaxUntypedTerms)
        throw JetError(QStringLiteral("表达式太复杂：一串 + 运算中，"
                                      "类型要到运行时才能确定的项最多 %1 个")
                           .arg(MaxUntypedTerms),
                       position);
    QString sql = call(QStringLiteral("jet_plus"), terms.mid(0, ChainGroup));
    for (qsizetype i = ChainGroup; i < terms.size(); i += ChainGroup - 1)
        sql = call(QStringLiteral("jet_plus"), QStringList{sql} + terms.mid(i, ChainGroup - 1));
    return sql;
}

SqlExpr SqliteGenerator::sumChain(const Expr &e, Scope &scope)
{
    // What adding one more term does, decided from the types as Jet would.
    enum class Step { None, Add, Join, Plus };
    auto stepOf = [](ValueType a, ValueType b, ValueType *result) {
        auto addable = [](ValueType t) {
            return isNumeric(t) || t == ValueType::Date || t == ValueType::Null;
        };
        if ((a == ValueType::Text && (b == ValueType::Text || b == ValueType::Null))
            || (b == ValueType::Text && a == ValueType::Null)) {
            *result = ValueType::Text;
            return Step::Join;
        }
        if (addable(a) && addable(b)) {
            if (a == ValueType::Date || b == ValueType::Date)
                *result = ValueType::Date;
            else if (a == ValueType::Null || b == ValueType::Null)
                *result = ValueType::Null;
            else
                *result = merge(a == ValueType::Boolean ? ValueType::Integer : a,
                                b == ValueType::Boolean ? ValueType::Integer : b);
            return Step::Add;
        }
        *result = ValueType::Unknown;
        return Step::Plus;
    };

    SqlExpr sum = asValue(expression(e.args.at(0), scope));
    Step run = Step::None;
    QStringList terms; // of the run of like steps not yet written
    QVector<ValueType> termTypes;
    auto writeRun = [&] {
        switch (run) {
        case Step::Add:
            sum.sql = infixChain(terms, QStringLiteral(" + "), ChainGroup);
            break;
        case Step::Join:
            sum.sql = groupedCalls(QStringLiteral("jet_join"), terms, ChainGroup);
            break;
        case Step::Plus:
            sum.sql = plusSql(terms, termTypes, e.position);
            break;
        case Step::None:
            break;
        }
    };
    for (qsizetype i = 1; i < e.args.size(); ++i) {
        const SqlExpr term = asValue(expression(e.args.at(i), scope));
        ValueType type = ValueType::Unknown;
        const Step step = stepOf(sum.type, term.type, &type);
        if (step != run) {
            writeRun();
            run = step;
            terms = QStringList{sum.sql};
            termTypes = {sum.type};
        }
        terms << term.sql;
        termTypes << term.type;
        sum.type = type;
    }
    writeRun();
    SqlExpr g;
    g.sql = sum.sql;
    g.type = sum.type;
    return g;
}

} // namespace Jet
