/*
 * Builds expression trees by recursive descent, one method per precedence level. Each method takes
 * its operator with the accept helpers and records the operator token's position in the new node,
 * so errors can point at that token. Each node that holds children passes through grown, which
 * records its height and throws once it passes MaxHeight. DepthGuard objects bound the recursion
 * itself: they add to the parser's depth on entry to parseExpr, to a sign or NOT, and to each
 * primary.
 */
#include "server/jet/JetError.h"
#include "server/jet/JetParser.h"

// The expressions of the Jet dialect, from Or down to a primary value. Each
// precedence level is one function; the chains of a level are read in a loop
// and group to the left, those of And, Or, &, + and * as one node.
namespace Jet {

// Wraps two operands in a two-argument Binary node; grown sets its height from the taller operand
// and throws when that passes MaxHeight.
ExprPtr Parser::binary(const QString &op, ExprPtr left, ExprPtr right, qsizetype position)
{
    auto e = std::make_shared<Expr>();
    e->kind = Expr::Binary;
    e->op = op;
    e->position = position;
    e->args = {std::move(left), std::move(right)};
    return grown(e);
}

// For a + b + c, left is already a + node when c arrives, so c is appended as a third argument
// instead of nesting. Only a left operand with the very same op is extended, so a + b - c and a -
// b + c nest as usual. A parenthesised (a + b) + c flattens too, because parsePrimary returns the
// inner node without wrapping it.
ExprPtr Parser::chained(const QString &op, ExprPtr left, ExprPtr right, qsizetype position)
{
    if (left->kind != Expr::Binary || left->op != op)
        return binary(op, std::move(left), std::move(right), position);
    // The chain is evaluated from its first term on, as the nested operators
    // it stands for would be.
    left->height = qMax(left->height, right->height + 1);
    checkHeight(left->height, right->position);
    left->args.append(std::move(right));
    return left;
}

// Entry point for every full expression, including those inside parentheses, function arguments
// and IN lists; the guard counts each such re-entry toward MaxDepth.
ExprPtr Parser::parseExpr()
{
    DepthGuard guard(*this);
    return parseOr();
}

ExprPtr Parser::parseOr()
{
    ExprPtr left = parseAnd();
    for (;;) {
        const qsizetype position = peek().position;
        // Xor shares Or's level but is never flattened, so a or b xor c becomes xor(or(a, b), c).
        if (acceptWord(QLatin1StringView("or")))
            left = chained(QStringLiteral("or"), left, parseAnd(), position);
        else if (acceptWord(QLatin1StringView("xor")))
            left = binary(QStringLiteral("xor"), left, parseAnd(), position);
        else
            return left;
    }
}

ExprPtr Parser::parseAnd()
{
    ExprPtr left = parseNot();
    for (;;) {
        const qsizetype position = peek().position;
        if (!acceptWord(QLatin1StringView("and")))
            return left;
        left = chained(QStringLiteral("and"), left, parseNot(), position);
    }
}

ExprPtr Parser::parseNot()
{
    const qsizetype position = peek().position;
    // NOT binds looser than comparisons, so not a = b negates the whole comparison; repeated NOTs
    // recurse and nest, each under its own DepthGuard.
    if (acceptWord(QLatin1StringView("not"))) {
        DepthGuard guard(*this);
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Unary;
        e->op = QStringLiteral("not");
        e->position = position;
        e->args = {parseNot()};
        return grown(e);
    }
    return parseComparison();
}

ExprPtr Parser::parseComparison()
{
    ExprPtr left = parseConcat();
    for (;;) {
        const Token &t = peek();
        const qsizetype position = t.position;
        // Comparisons group to the left, so a = b = c compares the result of a = b with c; != is
        // stored as <>.
        if (t.kind == Token::Symbol
            && (t.text == u"=" || t.text == u"<>" || t.text == u"<" || t.text == u">"
                || t.text == u"<=" || t.text == u">=" || t.text == u"!=")) {
            const QString op = t.text == u"!=" ? QStringLiteral("<>") : t.text;
            next();
            left = binary(op, left, parseConcat(), position);
            continue;
        }
        // A NOT is taken here only when LIKE, BETWEEN or IN follows it; any other NOT stays
        // unread, and the loop ends below, leaving it to the caller.
        bool negated = false;
        if (t.isWord(QLatin1StringView("not"))
            && (peek(1).isWord(QLatin1StringView("like"))
                || peek(1).isWord(QLatin1StringView("between"))
                || peek(1).isWord(QLatin1StringView("in")))) {
            next();
            negated = true;
        }
        auto e = std::make_shared<Expr>();
        e->position = position;
        e->negated = negated;
        if (acceptWord(QLatin1StringView("like"))) {
            e->kind = Expr::Like;
            e->args = {left, parseConcat()};
        } else if (acceptWord(QLatin1StringView("between"))) {
            e->kind = Expr::Between;
            // Both bounds are read at the concatenation level, so the AND between them is taken by
            // expectWord and not by parseAnd: x between 1 and 5 and y > 0 becomes And(Between(x,
            // 1, 5), y > 0).
            ExprPtr low = parseConcat();
            expectWord(QLatin1StringView("and"));
            e->args = {left, low, parseConcat()};
        } else if (acceptWord(QLatin1StringView("in"))) {
            e->kind = Expr::In;
            expectSymbol(QLatin1StringView("("));
            e->args = {left};
            // IN (select ...) keeps the subquery in query, with only the tested value in args; a
            // value list puts each value after it in args.
            if (peek().isWord(QLatin1StringView("select"))) {
                e->query = parseQuery();
            } else {
                do {
                    e->args.append(parseExpr());
                } while (acceptSymbol(QLatin1StringView(",")));
            }
            expectSymbol(QLatin1StringView(")"));
        } else if (acceptWord(QLatin1StringView("is"))) {
            e->kind = Expr::IsNull;
            // IS NOT NULL takes its negation from its own NOT, overwriting the flag set above.
            e->negated = acceptWord(QLatin1StringView("not"));
            expectWord(QLatin1StringView("null"));
            e->args = {left};
        } else {
            if (negated)
                fail(QStringLiteral("LIKE、BETWEEN 或 IN"));
            return left;
        }
        // Each predicate takes the previous left as its first argument and the loop goes on, so x
        // like 'a*' = true compares the result of the LIKE.
        left = grown(e);
    }
}

ExprPtr Parser::parseConcat()
{
    ExprPtr left = parseAdditive();
    for (;;) {
        const qsizetype position = peek().position;
        // & and || are one operator; both are stored as a chained & node.
        if (acceptSymbol(QLatin1StringView("&")) || acceptSymbol(QLatin1StringView("||")))
            left = chained(QStringLiteral("&"), left, parseAdditive(), position);
        else
            return left;
    }
}

ExprPtr Parser::parseAdditive()
{
    ExprPtr left = parseMod();
    for (;;) {
        const qsizetype position = peek().position;
        if (acceptSymbol(QLatin1StringView("+")))
            left = chained(QStringLiteral("+"), left, parseMod(), position);
        else if (acceptSymbol(QLatin1StringView("-")))
            left = binary(QStringLiteral("-"), left, parseMod(), position);
        else
            return left;
    }
}

ExprPtr Parser::parseMod()
{
    ExprPtr left = parseIntDiv();
    for (;;) {
        const qsizetype position = peek().position;
        if (!acceptWord(QLatin1StringView("mod")))
            return left;
        left = binary(QStringLiteral("mod"), left, parseIntDiv(), position);
    }
}

ExprPtr Parser::parseIntDiv()
{
    ExprPtr left = parseMultiplicative();
    for (;;) {
        const qsizetype position = peek().position;
        if (!acceptSymbol(QLatin1StringView("\\")))
            return left;
        left = binary(QStringLiteral("\\"), left, parseMultiplicative(), position);
    }
}

ExprPtr Parser::parseMultiplicative()
{
    ExprPtr left = parseUnary();
    for (;;) {
        const qsizetype position = peek().position;
        if (acceptSymbol(QLatin1StringView("*")))
            left = chained(QStringLiteral("*"), left, parseUnary(), position);
        else if (acceptSymbol(QLatin1StringView("/")))
            left = binary(QStringLiteral("/"), left, parseUnary(), position);
        else
            return left;
    }
}

// Signs sit below every binary operator but above ^, so -2^2 is -(2^2), and in a - -b the second
// minus is a sign.
ExprPtr Parser::parseUnary()
{
    const qsizetype position = peek().position;
    if (peek().isSymbol(QLatin1StringView("-")) || peek().isSymbol(QLatin1StringView("+"))) {
        DepthGuard guard(*this);
        const QString op = next().text;
        auto e = std::make_shared<Expr>();
        e->kind = Expr::Unary;
        e->op = op;
        e->position = position;
        e->args = {parseUnary()};
        return grown(e);
    }
    return parsePower();
}

ExprPtr Parser::parsePower()
{
    ExprPtr left = parsePrimary();
    for (;;) {
        const qsizetype position = peek().position;
        if (!acceptSymbol(QLatin1StringView("^")))
            return left;
        // The exponent may carry its own sign: 2^-1.
        ExprPtr right;
        // The exponent is one primary with at most one sign, so 2^-1^2 is (2^-1)^2 and 2^3^2 is
        // (2^3)^2.
        if (peek().isSymbol(QLatin1StringView("-")) || peek().isSymbol(QLatin1StringView("+"))) {
            DepthGuard guard(*this);
            auto e = std::make_shared<Expr>();
            e->kind = Expr::Unary;
            e->position = peek().position;
            e->op = next().text;
            e->args = {parsePrimary()};
            right = grown(e);
        } else {
            right = parsePrimary();
        }
        left = binary(QStringLiteral("^"), left, right, position);
    }
}

ExprPtr Parser::parsePrimary()
{
    // This guard counts every operand. Parentheses and function arguments go through parseExpr as
    // well, so each such level costs two steps of depth.
    DepthGuard guard(*this);
    const Token &t = peek();
    auto e = std::make_shared<Expr>();
    e->position = t.position;
    switch (t.kind) {
    case Token::Number: {
        next();
        e->kind = Expr::Number;
        e->text = t.text;
        bool ok = false;
        e->number = t.text.toDouble(&ok);
        if (!ok)
            throw JetError(QStringLiteral("无效的数字 %1").arg(t.text), t.position);
        return e;
    }
    case Token::String:
        next();
        e->kind = Expr::String;
        e->text = t.text;
        return e;
    case Token::Date:
        next();
        e->kind = Expr::Date;
        e->text = t.text;
        return e;
    case Token::Symbol:
        // A parenthesised SELECT becomes a Subquery node. Any other parenthesised expression is
        // returned as it is, with no node for the parentheses.
        if (t.text == u"(") {
            next();
            if (peek().isWord(QLatin1StringView("select"))) {
                e->kind = Expr::Subquery;
                e->query = parseQuery();
                expectSymbol(QLatin1StringView(")"));
                return grown(e);
            }
            ExprPtr inner = parseExpr();
            expectSymbol(QLatin1StringView(")"));
            return inner;
        }
        if (t.text == u"*") {
            next();
            e->kind = Expr::Star;
            return e;
        }
        // fail always throws, so the Symbol case never falls through into the Word case.
        fail(QStringLiteral("表达式"));
    case Token::Word:
    case Token::Name:
        break;
    case Token::End:
        fail(QStringLiteral("表达式"));
    }

    if (t.kind == Token::Word) {
        if (t.isWord(QLatin1StringView("null"))) {
            next();
            e->kind = Expr::Null;
            return e;
        }
        if (t.isWord(QLatin1StringView("true")) || t.isWord(QLatin1StringView("false"))) {
            next();
            e->kind = Expr::Boolean;
            // True is stored as -1 and False as 0.
            e->number = t.isWord(QLatin1StringView("true")) ? -1 : 0;
            return e;
        }
        if (t.isWord(QLatin1StringView("exists"))) {
            next();
            expectSymbol(QLatin1StringView("("));
            e->kind = Expr::Exists;
            e->query = parseQuery();
            expectSymbol(QLatin1StringView(")"));
            return grown(e);
        }
        // Left( and Right( are functions, although LEFT and RIGHT are keywords.
        const bool callOfKeyword = (t.isWord(QLatin1StringView("left"))
                                    || t.isWord(QLatin1StringView("right")))
                                   && peek(1).isSymbol(QLatin1StringView("("));
        // No other reserved word can start an operand; where and x fails here at and.
        if (isReservedWord(t.text) && !callOfKeyword)
            fail(QStringLiteral("表达式"));
    }
    const QString name = next().text;
    // Only a bare word followed by ( is a call. A bracketed [Name] followed by ( is read as a
    // column, and the ( is left unread.
    if (t.kind == Token::Word && peek().isSymbol(QLatin1StringView("("))) {
        next();
        e->kind = Expr::Function;
        e->text = name;
        // An empty list, as in Now(), leaves args empty. DISTINCT is taken only before the first
        // argument, as in Count(distinct x).
        if (!acceptSymbol(QLatin1StringView(")"))) {
            if (acceptWord(QLatin1StringView("distinct")))
                e->distinct = true;
            do {
                e->args.append(parseExpr());
            } while (acceptSymbol(QLatin1StringView(",")));
            expectSymbol(QLatin1StringView(")"));
        }
        return grown(e);
    }
    // t.* becomes a Star and t.a a Column, both with qualifier t. Only one qualifier is read, so
    // in a.b.c the .c is left unread.
    if (acceptSymbol(QLatin1StringView("."))) {
        if (acceptSymbol(QLatin1StringView("*"))) {
            e->kind = Expr::Star;
            e->qualifier = name;
            return e;
        }
        e->kind = Expr::Column;
        e->qualifier = name;
        if (peek().kind == Token::Name || peek().kind == Token::Word)
            e->text = next().text; // after a dot any word names a column, reserved or not
        else
            fail(QStringLiteral("字段名"));
        return e;
    }
    // An unqualified word or bracketed name becomes a column reference.
    e->kind = Expr::Column;
    e->text = name;
    return e;
}

} // namespace Jet
