#pragma once

#include "server/jet/JetAst.h"
#include "server/jet/JetLexer.h"

namespace Jet {

// Reads one statement of the Jet dialect. Throws JetError naming what it
// expected and where.
class Parser
{
public:
    explicit Parser(const QString &sql);

    Statement parseStatement();

    // How deeply expressions and queries may nest before the statement is refused.
    static constexpr int MaxDepth = 200;
    // How tall the tree of a statement may grow: every walk over it (the
    // generator's, the tree's own destructor) recurses at most this deep.
    // A chain of And, Or, &, + or * is one node however long, its terms side
    // by side; any other operator of a chain ("a - b - c ...") stands on the
    // one before it, so such a chain is as tall as it is long.
    static constexpr int MaxHeight = 500;
    // SQLite's own limits for a join and for the columns of a result; a
    // statement past them could not run, and the generator's work for the
    // names they bring grows with their square.
    static constexpr int MaxTables = 64;
    static constexpr int MaxSelectItems = 2000;

private:
    const Token &peek(int ahead = 0) const;
    const Token &next();
    bool acceptWord(QLatin1StringView word);
    bool acceptSymbol(QLatin1StringView symbol);
    void expectWord(QLatin1StringView word);
    void expectSymbol(QLatin1StringView symbol);
    [[noreturn]] void fail(const QString &expected) const;
    QString parseName(const QString &what);
    bool atName() const;
    bool atClauseEnd() const;

    QueryPtr parseQuery();
    std::shared_ptr<Select> parseSelectCore();
    QVector<OrderItem> parseOrderBy();
    TableRefPtr parseJoin();
    TableRefPtr parseTablePrimary();
    QString parseOptionalAlias();

    ExprPtr parseExpr();
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parseComparison();
    ExprPtr parseConcat();
    ExprPtr parseAdditive();
    ExprPtr parseMod();
    ExprPtr parseIntDiv();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePower();
    ExprPtr parsePrimary();
    ExprPtr binary(const QString &op, ExprPtr left, ExprPtr right, qsizetype position);
    // A term added to a chain of an operator whose grouping does not matter
    // (And, Or, &, +, *): the left side, when a chain of the same operator,
    // takes it as one more term instead of becoming one level deeper.
    ExprPtr chained(const QString &op, ExprPtr left, ExprPtr right, qsizetype position);
    // Sets the height of a node from its children; throws when it is too tall.
    ExprPtr grown(ExprPtr e) const;
    TableRefPtr grown(TableRefPtr ref) const;
    void grow(Query &query) const;
    void checkHeight(int height, qsizetype position) const;

    Statement parseInsert();
    Statement parseUpdate();
    Statement parseDelete();
    Statement parseCreate();
    Statement parseDrop();
    Statement parseAlter();
    ColumnDef parseColumnDef();
    QStringList parseNameList();

    struct DepthGuard
    {
        explicit DepthGuard(Parser &p);
        ~DepthGuard() { --parser.m_depth; }
        Parser &parser;
    };

    QVector<Token> m_tokens;
    qsizetype m_pos = 0;
    int m_depth = 0;
    int m_tables = 0; // in the FROM clause being read
};

bool isReservedWord(const QString &word);

} // namespace Jet
