/*
 * Turns a token list into a Statement by recursive descent, with a method for each statement kind,
 * for the parts of a query (union branches, select cores, joins, table primaries) and for column
 * definitions. The constructor tokenizes the whole text. Parsing then moves a single cursor,
 * m_pos, through peek, next and the accept and expect helpers, none of which steps past the End
 * token. Every error is a JetError at the offending token. A statement's cost is bounded three
 * ways: DepthGuard counts recursion against MaxDepth, grown and grow check each node's height
 * against MaxHeight, and m_tables counts one FROM clause's tables against MaxTables.
 */
#include "server/jet/JetParser.h"

#include "server/jet/JetError.h"

#include <QSet>
#include <utility>

namespace Jet {

namespace {

// The words are stored in lower case and isReservedWord lowercases before looking up, so case does
// not matter; a reserved word can still be used as a name in brackets.
const QSet<QString> &reservedWords()
{
    static const QSet<QString> words{
        QStringLiteral("select"),   QStringLiteral("from"),        QStringLiteral("where"),
        QStringLiteral("group"),    QStringLiteral("order"),       QStringLiteral("by"),
        QStringLiteral("having"),   QStringLiteral("union"),       QStringLiteral("all"),
        QStringLiteral("distinct"), QStringLiteral("distinctrow"), QStringLiteral("top"),
        QStringLiteral("into"),     QStringLiteral("as"),          QStringLiteral("on"),
        QStringLiteral("inner"),    QStringLiteral("left"),        QStringLiteral("right"),
        QStringLiteral("outer"),    QStringLiteral("join"),        QStringLiteral("and"),
        QStringLiteral("or"),       QStringLiteral("xor"),         QStringLiteral("not"),
        QStringLiteral("like"),     QStringLiteral("between"),     QStringLiteral("in"),
        QStringLiteral("is"),       QStringLiteral("null"),        QStringLiteral("exists"),
        QStringLiteral("insert"),   QStringLiteral("update"),      QStringLiteral("delete"),
        QStringLiteral("set"),      QStringLiteral("values"),      QStringLiteral("create"),
        QStringLiteral("drop"),     QStringLiteral("table"),       QStringLiteral("mod"),
        QStringLiteral("true"),     QStringLiteral("false"),       QStringLiteral("asc"),
        QStringLiteral("desc"),     QStringLiteral("alter"),       QStringLiteral("percent"),
        QStringLiteral("eqv"),      QStringLiteral("imp"),
    };
    return words;
}

// Shows a token in messages as it would be written: strings in single quotes whatever quote they
// used, names in brackets, dates between # signs.
QString describe(const Token &token)
{
    switch (token.kind) {
    case Token::End:
        return QStringLiteral("语句结尾");
    case Token::String:
        return QStringLiteral("'%1'").arg(token.text);
    case Token::Name:
        return QStringLiteral("[%1]").arg(token.text);
    case Token::Date:
        return QStringLiteral("#%1#").arg(token.text);
    default:
        return QStringLiteral("“%1”").arg(token.text);
    }
}

} // namespace

bool isReservedWord(const QString &word)
{
    return reservedWords().contains(word.toLower());
}

Parser::DepthGuard::DepthGuard(Parser &p)
    : parser(p)
{
    // The count is raised before the comparison, so the guard that reaches MaxDepth + 1 throws,
    // pointing at the current token.
    if (++parser.m_depth > MaxDepth)
        throw JetError(QStringLiteral("语句嵌套太深"), parser.peek().position);
}

// Tokenizing happens here, so errors in the text itself are thrown by the constructor before any
// parse method runs.
Parser::Parser(const QString &sql)
    : m_tokens(tokenize(sql))
{}

void Parser::checkHeight(int height, qsizetype position) const
{
    if (height > MaxHeight)
        throw JetError(QStringLiteral("语句嵌套太深"), position);
}

// A node's height is one more than its tallest child or subquery, and 1 when it has neither.
// Example: children of height 1 and 3 give e a height of 4.
ExprPtr Parser::grown(ExprPtr e) const
{
    int below = 0;
    for (const ExprPtr &a : std::as_const(e->args))
        below = qMax(below, a->height);
    if (e->query)
        below = qMax(below, e->query->height);
    e->height = below + 1;
    checkHeight(e->height, e->position);
    return e;
}

// A join's height covers both sides and its ON condition; a derived table's covers its subquery.
TableRefPtr Parser::grown(TableRefPtr ref) const
{
    int below = 0;
    if (ref->left)
        below = qMax(below, ref->left->height);
    if (ref->right)
        below = qMax(below, ref->right->height);
    if (ref->on)
        below = qMax(below, ref->on->height);
    if (ref->query)
        below = qMax(below, ref->query->height);
    ref->height = below + 1;
    checkHeight(ref->height, ref->position);
    return ref;
}

// A query's height covers every part of every union branch and the union's own ORDER BY, so a
// subquery stands one level above its tallest expression or table.
void Parser::grow(Query &query) const
{
    int below = 0;
    auto orderHeight = [](const QVector<OrderItem> &order) {
        int h = 0;
        for (const OrderItem &item : order)
            h = qMax(h, item.expr->height);
        return h;
    };
    for (const auto &select : std::as_const(query.branches)) {
        for (const SelectItem &item : std::as_const(select->items))
            below = qMax(below, item.expr->height);
        for (const TableRefPtr &ref : std::as_const(select->from))
            below = qMax(below, ref->height);
        for (const ExprPtr &e : std::as_const(select->groupBy))
            below = qMax(below, e->height);
        if (select->where)
            below = qMax(below, select->where->height);
        if (select->having)
            below = qMax(below, select->having->height);
        below = qMax(below, orderHeight(select->orderBy));
    }
    below = qMax(below, orderHeight(query.orderBy));
    query.height = below + 1;
    checkHeight(query.height, query.position);
}

const Token &Parser::peek(int ahead) const
{
    // Lookahead past the end is clamped to the last token, which is End, so peek(5) near the end
    // returns End.
    const qsizetype index = qMin(m_pos + ahead, m_tokens.size() - 1);
    return m_tokens.at(index);
}

// The cursor stops on End, so further next() calls keep returning End. The returned reference
// stays valid because m_tokens is not changed after construction.
const Token &Parser::next()
{
    const Token &token = m_tokens.at(m_pos);
    if (m_pos < m_tokens.size() - 1)
        ++m_pos;
    return token;
}

bool Parser::acceptWord(QLatin1StringView word)
{
    if (peek().isWord(word)) {
        next();
        return true;
    }
    return false;
}

bool Parser::acceptSymbol(QLatin1StringView symbol)
{
    if (peek().isSymbol(symbol)) {
        next();
        return true;
    }
    return false;
}

// The expected word appears in upper case in the message.
void Parser::expectWord(QLatin1StringView word)
{
    if (!acceptWord(word))
        fail(QString(word).toUpper());
}

void Parser::expectSymbol(QLatin1StringView symbol)
{
    if (!acceptSymbol(symbol))
        fail(QStringLiteral("“%1”").arg(QString(symbol)));
}

// Always throws; the message names what was expected and describes the token actually found.
void Parser::fail(const QString &expected) const
{
    throw JetError(QStringLiteral("语法错误：此处应为 %1，却是 %2").arg(expected, describe(peek())),
                   peek().position);
}

// A name is a bracketed Name token or any unreserved word, so [order] can name a column while a
// bare order cannot.
bool Parser::atName() const
{
    const Token &token = peek();
    return token.kind == Token::Name || (token.kind == Token::Word && !isReservedWord(token.text));
}

QString Parser::parseName(const QString &what)
{
    if (!atName())
        fail(what);
    return next().text;
}

bool Parser::atClauseEnd() const
{
    const Token &t = peek();
    return t.kind == Token::End || t.isSymbol(QLatin1StringView(")"))
           || t.isSymbol(QLatin1StringView(";"));
}

// ---------------------------------------------------------------- statements

Statement Parser::parseStatement()
{
    Statement statement;
    const Token &first = peek();
    // A statement may start with ( because a query may begin with a parenthesised branch.
    if (first.isWord(QLatin1StringView("select")) || first.isSymbol(QLatin1StringView("("))) {
        statement.kind = Statement::SelectStatement;
        statement.position = first.position;
        statement.query = parseQuery();
    } else if (first.isWord(QLatin1StringView("insert"))) {
        statement = parseInsert();
    } else if (first.isWord(QLatin1StringView("update"))) {
        statement = parseUpdate();
    } else if (first.isWord(QLatin1StringView("delete"))) {
        statement = parseDelete();
    } else if (first.isWord(QLatin1StringView("create"))) {
        statement = parseCreate();
    } else if (first.isWord(QLatin1StringView("drop"))) {
        statement = parseDrop();
    } else if (first.isWord(QLatin1StringView("alter"))) {
        statement = parseAlter();
    } else {
        fail(QStringLiteral("SELECT、INSERT、UPDATE、DELETE、CREATE、DROP 或 ALTER"));
    }
    // One trailing ; is optional; anything after it, such as a second statement, is an error.
    acceptSymbol(QLatin1StringView(";"));
    if (peek().kind != Token::End)
        throw JetError(QStringLiteral("语法错误：语句结束后还有多余的内容 %1").arg(describe(peek())),
                       peek().position);
    return statement;
}

QueryPtr Parser::parseQuery()
{
    DepthGuard guard(*this);
    auto query = std::make_shared<Query>();
    query->position = peek().position;
    query->branches.append(parseSelectCore());
    // unionAll holds one flag per UNION, one fewer than branches. UNION DISTINCT reads the same as
    // a plain UNION.
    while (acceptWord(QLatin1StringView("union"))) {
        const bool all = acceptWord(QLatin1StringView("all"));
        acceptWord(QLatin1StringView("distinct"));
        query->unionAll.append(all);
        query->branches.append(parseSelectCore());
    }
    if (query->branches.size() > 1) {
        // The order after the last branch orders the whole union.
        query->orderBy = query->branches.last()->orderBy;
        query->branches.last()->orderBy.clear();
    }
    // A single branch keeps its own ORDER BY. The query takes one here only when nothing has read
    // it yet, as in (select a from t) order by a.
    if (query->orderBy.isEmpty() && peek().isWord(QLatin1StringView("order")))
        query->orderBy = parseOrderBy();
    grow(*query);
    return query;
}

std::shared_ptr<Select> Parser::parseSelectCore()
{
    if (peek().isSymbol(QLatin1StringView("("))) {
        // A parenthesised branch: (select ... order by ...) union ...
        const qsizetype position = next().position;
        QueryPtr inner = parseQuery();
        expectSymbol(QLatin1StringView(")"));
        // A single unordered branch in parentheses is used directly. Any other becomes select *
        // from (inner), so its ORDER BY or inner union stays inside the branch.
        if (inner->branches.size() == 1 && inner->orderBy.isEmpty())
            return inner->branches.first();
        auto wrapper = std::make_shared<Select>();
        wrapper->position = position;
        auto derived = std::make_shared<TableRef>();
        derived->kind = TableRef::Derived;
        derived->position = position;
        derived->query = inner;
        wrapper->from.append(grown(derived));
        auto star = std::make_shared<Expr>();
        star->kind = Expr::Star;
        star->position = position;
        wrapper->items.append({star, QString()});
        return wrapper;
    }
    auto select = std::make_shared<Select>();
    select->position = peek().position;
    expectWord(QLatin1StringView("select"));
    if (acceptWord(QLatin1StringView("distinct")) || acceptWord(QLatin1StringView("distinctrow")))
        select->distinct = true;
    else
        acceptWord(QLatin1StringView("all"));
    if (acceptWord(QLatin1StringView("top"))) {
        const Token &count = peek();
        // TOP needs a number token that reads as a whole count; TOP 5.5 fails toLongLong and is
        // refused.
        if (count.kind != Token::Number)
            fail(QStringLiteral("TOP 后的行数"));
        next();
        bool ok = false;
        select->top = count.text.toLongLong(&ok);
        if (!ok || select->top < 0)
            throw JetError(QStringLiteral("TOP 后的行数无效"), count.position);
        select->topPercent = acceptWord(QLatin1StringView("percent"));
    }
    do {
        // The limit is checked before each item, so exactly MaxSelectItems items pass and one more
        // is refused.
        if (select->items.size() == MaxSelectItems)
            throw JetError(QStringLiteral("选择的字段太多：一个查询最多 %1 个").arg(MaxSelectItems),
                           peek().position);
        SelectItem item;
        item.expr = parseExpr();
        if (item.expr->kind == Expr::Star) {
            if (peek().isWord(QLatin1StringView("as")))
                throw JetError(QStringLiteral("“*”不能有别名"), peek().position);
        } else if (acceptWord(QLatin1StringView("as"))) {
            if (peek().kind == Token::String)
                item.alias = next().text;
            else
                item.alias = parseName(QStringLiteral("别名"));
        } else if (atName()) {
            item.alias = next().text;
        }
        select->items.append(item);
    } while (acceptSymbol(QLatin1StringView(",")));
    if (acceptWord(QLatin1StringView("into")))
        select->into = parseName(QStringLiteral("新表名"));
    if (acceptWord(QLatin1StringView("from"))) {
        // Each FROM counts its tables from zero and restores the outer count afterwards, so tables
        // inside a subquery do not use up the enclosing FROM's allowance.
        const int outerTables = std::exchange(m_tables, 0);
        do {
            select->from.append(parseJoin());
        } while (acceptSymbol(QLatin1StringView(",")));
        m_tables = outerTables;
    }
    if (acceptWord(QLatin1StringView("where")))
        select->where = parseExpr();
    if (acceptWord(QLatin1StringView("group"))) {
        expectWord(QLatin1StringView("by"));
        do {
            select->groupBy.append(parseExpr());
        } while (acceptSymbol(QLatin1StringView(",")));
    }
    if (acceptWord(QLatin1StringView("having")))
        select->having = parseExpr();
    if (peek().isWord(QLatin1StringView("order")))
        select->orderBy = parseOrderBy();
    return select;
}

QVector<OrderItem> Parser::parseOrderBy()
{
    expectWord(QLatin1StringView("order"));
    expectWord(QLatin1StringView("by"));
    QVector<OrderItem> items;
    do {
        OrderItem item;
        item.expr = parseExpr();
        // ASC is accepted and ignored; only DESC sets descending.
        if (acceptWord(QLatin1StringView("desc")))
            item.descending = true;
        else
            acceptWord(QLatin1StringView("asc"));
        items.append(item);
    } while (acceptSymbol(QLatin1StringView(",")));
    return items;
}

// Returns an empty string when no alias follows.
QString Parser::parseOptionalAlias()
{
    if (acceptWord(QLatin1StringView("as")))
        return parseName(QStringLiteral("别名"));
    if (atName())
        return next().text;
    return QString();
}

// Joins group to the left: a inner join b on p left join c on q becomes Join(Join(a, b), c). Every
// join needs an ON condition.
TableRefPtr Parser::parseJoin()
{
    DepthGuard guard(*this);
    TableRefPtr left = parseTablePrimary();
    for (;;) {
        QString type;
        const qsizetype position = peek().position;
        if (acceptWord(QLatin1StringView("inner"))) {
            type = QStringLiteral("inner");
        } else if (peek().isWord(QLatin1StringView("left"))
                   || peek().isWord(QLatin1StringView("right"))) {
            // The type is stored in lower case as left or right; OUTER adds nothing.
            type = next().text.toLower();
            acceptWord(QLatin1StringView("outer"));
        } else if (peek().isWord(QLatin1StringView("join"))) {
            type = QStringLiteral("inner"); // a bare JOIN is an inner join
        } else {
            return left;
        }
        expectWord(QLatin1StringView("join"));
        auto join = std::make_shared<TableRef>();
        join->kind = TableRef::Join;
        join->position = position;
        join->joinType = type;
        join->left = left;
        join->right = parseTablePrimary();
        expectWord(QLatin1StringView("on"));
        join->on = parseExpr();
        left = grown(join);
    }
}

TableRefPtr Parser::parseTablePrimary()
{
    DepthGuard guard(*this);
    const qsizetype position = peek().position;
    // Counts tables and derived tables, not the parentheses of a nested join.
    auto countTable = [&] {
        if (++m_tables > MaxTables)
            throw JetError(QStringLiteral("FROM 子句中的表太多：最多 %1 个").arg(MaxTables),
                           position);
    };
    if (acceptSymbol(QLatin1StringView("("))) {
        // A derived table "(select ...) alias", or a parenthesised join.
        qsizetype i = m_pos;
        while (m_tokens.at(i).isSymbol(QLatin1StringView("(")))
            ++i;
        if (m_tokens.at(i).isWord(QLatin1StringView("select"))) {
            countTable();
            auto derived = std::make_shared<TableRef>();
            derived->kind = TableRef::Derived;
            derived->position = position;
            derived->query = parseQuery();
            expectSymbol(QLatin1StringView(")"));
            derived->alias = parseOptionalAlias();
            return grown(derived);
        }
        TableRefPtr inner = parseJoin();
        expectSymbol(QLatin1StringView(")"));
        return inner;
    }
    countTable();
    auto table = std::make_shared<TableRef>();
    table->kind = TableRef::Table;
    table->position = position;
    table->name = parseName(QStringLiteral("表名"));
    table->alias = parseOptionalAlias();
    return table;
}

// ---------------------------------------------------------------- other statements

QStringList Parser::parseNameList()
{
    QStringList names;
    // At least one name is required between the parentheses.
    expectSymbol(QLatin1StringView("("));
    do {
        names << parseName(QStringLiteral("字段名"));
    } while (acceptSymbol(QLatin1StringView(",")));
    expectSymbol(QLatin1StringView(")"));
    return names;
}

Statement Parser::parseInsert()
{
    Statement s;
    s.kind = Statement::Insert;
    s.position = peek().position;
    expectWord(QLatin1StringView("insert"));
    expectWord(QLatin1StringView("into"));
    s.table = parseName(QStringLiteral("表名"));
    // A ( followed by SELECT starts the source query, not a column list.
    if (peek().isSymbol(QLatin1StringView("(")) && !peek(1).isWord(QLatin1StringView("select"))) {
        next();
        do {
            QString column = parseName(QStringLiteral("字段名"));
            if (acceptSymbol(QLatin1StringView("."))) // table.column
                column = parseName(QStringLiteral("字段名"));
            s.columns << column;
        } while (acceptSymbol(QLatin1StringView(",")));
        expectSymbol(QLatin1StringView(")"));
    }
    // VALUES may list several rows, each in its own parentheses; the rows are not checked against
    // the column count here.
    if (acceptWord(QLatin1StringView("values"))) {
        do {
            expectSymbol(QLatin1StringView("("));
            QVector<ExprPtr> row;
            do {
                row.append(parseExpr());
            } while (acceptSymbol(QLatin1StringView(",")));
            expectSymbol(QLatin1StringView(")"));
            s.values.append(row);
        } while (acceptSymbol(QLatin1StringView(",")));
    } else if (peek().isWord(QLatin1StringView("select"))
               || peek().isSymbol(QLatin1StringView("("))) {
        s.query = parseQuery();
    } else {
        fail(QStringLiteral("VALUES 或 SELECT"));
    }
    return s;
}

Statement Parser::parseUpdate()
{
    Statement s;
    s.kind = Statement::Update;
    s.position = peek().position;
    expectWord(QLatin1StringView("update"));
    // The target is read as a FROM item. A table sets table and alias, a join sets updateFrom, and
    // a derived table is refused.
    TableRefPtr target = parseJoin();
    if (target->kind == TableRef::Table) {
        s.table = target->name;
        s.alias = target->alias;
    } else if (target->kind == TableRef::Join) {
        s.updateFrom = target;
    } else {
        throw JetError(QStringLiteral("不能更新派生表"), target->position);
    }
    expectWord(QLatin1StringView("set"));
    do {
        // The left side is read with parsePrimary, so t.a = 1 is accepted, while in a + 1 = 2 the
        // + fails the = expected after the column.
        ExprPtr column = parsePrimary();
        if (column->kind != Expr::Column)
            throw JetError(QStringLiteral("SET 的左边应为字段名"), column->position);
        expectSymbol(QLatin1StringView("="));
        s.assignments.append({column, parseExpr()});
    } while (acceptSymbol(QLatin1StringView(",")));
    if (acceptWord(QLatin1StringView("where")))
        s.where = parseExpr();
    return s;
}

Statement Parser::parseDelete()
{
    Statement s;
    s.kind = Statement::Delete;
    s.position = peek().position;
    expectWord(QLatin1StringView("delete"));
    // delete [*] | [T.*] from T
    if (!peek().isWord(QLatin1StringView("from"))) {
        // DELETE * FROM t and DELETE t.* FROM t are both accepted; the name before .* is read and
        // discarded.
        if (!acceptSymbol(QLatin1StringView("*"))) {
            parseName(QStringLiteral("FROM"));
            expectSymbol(QLatin1StringView("."));
            expectSymbol(QLatin1StringView("*"));
        }
    }
    expectWord(QLatin1StringView("from"));
    TableRefPtr target = parseJoin();
    // Only a single table can be the target; a join or a derived table is refused.
    if (target->kind != TableRef::Table)
        throw JetError(QStringLiteral("DELETE 只能从一个表中删除"), target->position);
    s.table = target->name;
    s.alias = target->alias;
    if (acceptWord(QLatin1StringView("where")))
        s.where = parseExpr();
    return s;
}

ColumnDef Parser::parseColumnDef()
{
    ColumnDef def;
    def.name = parseName(QStringLiteral("字段名"));
    // The type is read as a name, so a reserved word can be a type only in brackets. DOUBLE
    // PRECISION and LONG TEXT become one string with a single space.
    QString type = parseName(QStringLiteral("字段类型"));
    // Two-word types: "double precision", "long text".
    if (peek().kind == Token::Word
        && ((type.compare(u"double", Qt::CaseInsensitive) == 0
             && peek().isWord(QLatin1StringView("precision")))
            || (type.compare(u"long", Qt::CaseInsensitive) == 0
                && peek().isWord(QLatin1StringView("text")))))
        type += QLatin1Char(' ') + next().text;
    def.type = type;
    if (acceptSymbol(QLatin1StringView("("))) {
        const Token &size = peek();
        if (size.kind != Token::Number)
            fail(QStringLiteral("字段宽度"));
        next();
        def.size = size.text.toInt();
        // For a second size, as in decimal(10,2), the token after the comma is skipped whatever it
        // is; only the first number is kept.
        if (acceptSymbol(QLatin1StringView(","))) // decimal(10,2)
            next();
        expectSymbol(QLatin1StringView(")"));
    }
    // Column options may come in any order and may repeat; NULL and constraint names are read and
    // dropped.
    for (;;) {
        if (acceptWord(QLatin1StringView("not"))) {
            expectWord(QLatin1StringView("null"));
            def.notNull = true;
        } else if (acceptWord(QLatin1StringView("null"))) {
        } else if (peek().isWord(QLatin1StringView("primary"))) {
            next();
            if (!acceptWord(QLatin1StringView("key")))
                fail(QStringLiteral("KEY"));
            def.primaryKey = true;
        } else if (peek().isWord(QLatin1StringView("constraint"))) {
            next();
            parseName(QStringLiteral("约束名"));
        } else if (peek().isWord(QLatin1StringView("default"))) {
            next();
            const Token &value = next();
            // A string default is rebuilt as an SQL literal with its single quotes doubled, so the
            // text it's becomes 'it''s'.
            if (value.kind == Token::String) {
                QString quoted = value.text;
                quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
                def.defaultValue = QLatin1Char('\'') + quoted + QLatin1Char('\'');
            } else if (value.kind == Token::Number) {
                def.defaultValue = value.text;
            } else if (value.isSymbol(QLatin1StringView("-")) && peek().kind == Token::Number) {
                def.defaultValue = QLatin1Char('-') + next().text;
            } else if (value.isWord(QLatin1StringView("true"))
                       || value.isWord(QLatin1StringView("false"))) {
                def.defaultValue = value.isWord(QLatin1StringView("true")) ? QStringLiteral("-1")
                                                                           : QStringLiteral("0");
            } else {
                throw JetError(QStringLiteral("默认值应为常量"), value.position);
            }
        } else {
            return def;
        }
    }
}

Statement Parser::parseCreate()
{
    Statement s;
    s.position = peek().position;
    expectWord(QLatin1StringView("create"));
    if (acceptWord(QLatin1StringView("unique")))
        s.unique = true;
    // UNIQUE is read before INDEX is checked for, and the flag is set on the statement either way.
    if (acceptWord(QLatin1StringView("index"))) {
        s.kind = Statement::CreateIndex;
        s.indexName = parseName(QStringLiteral("索引名"));
        expectWord(QLatin1StringView("on"));
        s.table = parseName(QStringLiteral("表名"));
        s.columns = parseNameList();
        return s;
    }
    expectWord(QLatin1StringView("table"));
    s.kind = Statement::CreateTable;
    s.table = parseName(QStringLiteral("表名"));
    expectSymbol(QLatin1StringView("("));
    do {
        if (peek().isWord(QLatin1StringView("constraint"))) {
            next();
            parseName(QStringLiteral("约束名"));
        }
        // A table-level PRIMARY KEY (a, b) goes to primaryKey; a later one replaces an earlier
        // one.
        if (peek().isWord(QLatin1StringView("primary"))) {
            next();
            if (!acceptWord(QLatin1StringView("key")))
                fail(QStringLiteral("KEY"));
            s.primaryKey = parseNameList();
        } else {
            s.columnDefs.append(parseColumnDef());
        }
    } while (acceptSymbol(QLatin1StringView(",")));
    expectSymbol(QLatin1StringView(")"));
    return s;
}

Statement Parser::parseDrop()
{
    Statement s;
    s.position = peek().position;
    expectWord(QLatin1StringView("drop"));
    if (acceptWord(QLatin1StringView("index"))) {
        s.kind = Statement::DropIndex;
        s.indexName = parseName(QStringLiteral("索引名"));
        // DROP INDEX may name its table after ON.
        if (acceptWord(QLatin1StringView("on")))
            s.table = parseName(QStringLiteral("表名"));
        return s;
    }
    expectWord(QLatin1StringView("table"));
    s.kind = Statement::DropTable;
    s.table = parseName(QStringLiteral("表名"));
    return s;
}

Statement Parser::parseAlter()
{
    Statement s;
    s.kind = Statement::AlterTable;
    s.position = peek().position;
    expectWord(QLatin1StringView("alter"));
    expectWord(QLatin1StringView("table"));
    s.table = parseName(QStringLiteral("表名"));
    // ADD and COLUMN are not reserved words, so they are matched through peek and next; COLUMN is
    // optional after ADD or DROP.
    if (peek().isWord(QLatin1StringView("add"))) {
        next();
        s.alterAction = QStringLiteral("add");
        if (peek().isWord(QLatin1StringView("column")))
            next();
        s.columnDefs.append(parseColumnDef());
    } else if (acceptWord(QLatin1StringView("drop"))) {
        s.alterAction = QStringLiteral("drop");
        if (peek().isWord(QLatin1StringView("column")))
            next();
        s.columns << parseName(QStringLiteral("字段名"));
    } else {
        fail(QStringLiteral("ADD 或 DROP"));
    }
    return s;
}

} // namespace Jet
