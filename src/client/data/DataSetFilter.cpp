/*
 * Turns filter text into a tree of FilterNode objects and tests rows against it. Parser tokenizes
 * the whole text, then parses it by recursive descent. From loosest to tightest the levels are or,
 * and, not and parentheses, then a single predicate. A literal compared with a field is converted
 * to that field's type during parsing, so evaluation compares values of the same type. Parser
 * reports problems by throwing a QString, and parse wraps that into a DataError that quotes the
 * full filter text.
 */
#include "client/data/DataSetInternal.h"

#include <climits>

using namespace DataSetDetail;

// ---------------------------------------------------------------------------
// Filter expressions

bool DataSet::FilterNode::evaluate(const QVector<QVariant> &row) const
{
    switch (kind) {
    case Or:
        return left->evaluate(row) || right->evaluate(row);
    case And:
        return left->evaluate(row) && right->evaluate(row);
    case Not:
        return !left->evaluate(row);
    case IsNull:
        // Null is an invalid QVariant. negate is set for "is not null" and flips the result.
        return !a.value(row).isValid() != negate;
    case Like: {
        const QVariant &value = a.value(row);
        // Null never matches, with either like or not like.
        if (!value.isValid())
            return false;
        return likeMatch(valueText(value), pattern) != negate;
    }
    case In: {
        const QVariant &value = a.value(row);
        // A Null value gives false for both in and not in, and Null list items are skipped. For
        // example, with value 5, "in (1, null)" is false and "not in (1, null)" is true.
        if (!value.isValid())
            return false;
        for (const Operand &item : list) {
            if (item.value(row).isValid() && compareValues(value, item.value(row)) == 0)
                return !negate;
        }
        return negate;
    }
    case Compare: {
        QVariant x = a.value(row);
        QVariant y = b.value(row);
        // A blank text is Null in the dataset; compared with text it is "".
        if (!x.isValid() && y.typeId() == QMetaType::QString)
            x = QString();
        if (!y.isValid() && x.typeId() == QMetaType::QString)
            y = QString();
        // Any other Null makes every comparison false, including <>.
        if (!x.isValid() || !y.isValid())
            return false;
        const int c = compareValues(x, y);
        switch (op) {
        case Eq:
            return c == 0;
        case Ne:
            return c != 0;
        case Lt:
            return c < 0;
        case Gt:
            return c > 0;
        case Le:
            return c <= 0;
        case Ge:
            return c >= 0;
        }
    }
    }
    return false;
}

// Holds the token list and the read position. tokenize() always ends the list with an End token,
// so peek() at the end returns End instead of running past the list.
struct DataSet::FilterNode::Parser
{
    struct Token
    {
        enum Kind { End, Name, Text, Number, Symbol };
        Kind kind = End;
        QString text;
        QVariant value;
    };

    const DataSet &dataSet;
    QVector<Token> tokens;
    int pos = 0;

    static bool isNameChar(QChar c)
    {
        // Characters beyond ASCII count as name characters, so names in other scripts need no
        // brackets.
        return c.isLetterOrNumber() || c == u'_' || c.unicode() > 0x7F;
    }

    void tokenize(const QString &s)
    {
        qsizetype i = 0;
        while (i < s.size()) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
            } else if (c == u'\'' || c == u'"') {
                QString text;
                qsizetype j = i + 1;
                for (;;) {
                    if (j >= s.size())
                        throw QStringLiteral("字符串没有结束");
                    if (s.at(j) == c) {
                        if (j + 1 < s.size() && s.at(j + 1) == c) {
                            text += c;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    text += s.at(j++);
                }
                tokens.append({Token::Text, text, text});
                i = j + 1;
            } else if (c == u'[') {
                // A bracketed name may hold any character except ], which cannot be escaped.
                const qsizetype end = s.indexOf(u']', i + 1);
                if (end < 0)
                    throw QStringLiteral("字段名缺少“]”");
                tokens.append({Token::Name, s.mid(i + 1, end - i - 1), {}});
                i = end + 1;
            } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s.at(i + 1).isDigit())) {
                qsizetype j = i;
                while (j < s.size()
                       && (s.at(j).isDigit() || s.at(j) == u'.' || s.at(j) == u'e' || s.at(j) == u'E'
                           || ((s.at(j) == u'+' || s.at(j) == u'-') && j > i
                               && (s.at(j - 1) == u'e' || s.at(j - 1) == u'E'))))
                    ++j;
                const QString text = s.mid(i, j - i);
                bool ok = false;
                QVariant value;
                const qlonglong whole = text.toLongLong(&ok);
                if (ok) {
                    value = whole;
                } else {
                    const double d = text.toDouble(&ok);
                    if (!ok)
                        throw QStringLiteral("“%1”不是有效的数字").arg(text);
                    value = d;
                }
                tokens.append({Token::Number, text, value});
                i = j;
            } else if (isNameChar(c)) {
                qsizetype j = i;
                while (j < s.size() && isNameChar(s.at(j)))
                    ++j;
                tokens.append({Token::Name, s.mid(i, j - i), {}});
                i = j;
            } else {
                // Two-character operators come first, so "<=" is not read as "<" followed by "=".
                static const QStringList symbols = {QStringLiteral("<="),
                                                    QStringLiteral(">="),
                                                    QStringLiteral("<>"),
                                                    QStringLiteral("!="),
                                                    QStringLiteral("="),
                                                    QStringLiteral("<"),
                                                    QStringLiteral(">"),
                                                    QStringLiteral("("),
                                                    QStringLiteral(")"),
                                                    QStringLiteral(","),
                                                    QStringLiteral("-")};
                bool matched = false;
                for (const QString &symbol : symbols) {
                    if (QStringView(s).mid(i).startsWith(symbol)) {
                        tokens.append({Token::Symbol, symbol, {}});
                        i += symbol.size();
                        matched = true;
                        break;
                    }
                }
                if (!matched)
                    throw QStringLiteral("无法识别“%1”").arg(c);
            }
        }
        tokens.append({Token::End, {}, {}});
    }

    const Token &peek() const { return tokens.at(pos); }
    // Keywords match only Name tokens, without regard to case, so a quoted 'and' stays text.
    bool keyword(const char *word)
    {
        if (peek().kind == Token::Name
            && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
            ++pos;
            return true;
        }
        return false;
    }
    bool symbol(const char *text)
    {
        if (peek().kind == Token::Symbol && peek().text == QLatin1String(text)) {
            ++pos;
            return true;
        }
        return false;
    }
    void expect(const char *text)
    {
        if (!symbol(text))
            throw QStringLiteral("缺少“%1”").arg(QLatin1String(text));
    }

    static std::unique_ptr<FilterNode> make(Kind kind)
    {
        auto node = std::make_unique<FilterNode>();
        node->kind = kind;
        return node;
    }

    // Both operators chain to the left, and "and" binds tighter, so "a or b and c" parses as "a or
    // (b and c)".
    std::unique_ptr<FilterNode> parseOr()
    {
        auto node = parseAnd();
        while (keyword("or")) {
            auto joined = make(Or);
            joined->left = std::move(node);
            joined->right = parseAnd();
            node = std::move(joined);
        }
        return node;
    }

    std::unique_ptr<FilterNode> parseAnd()
    {
        auto node = parseNot();
        while (keyword("and")) {
            auto joined = make(And);
            joined->left = std::move(node);
            joined->right = parseNot();
            node = std::move(joined);
        }
        return node;
    }

    // "not" takes only the next term, so "not x = 1 and y = 2" parses as "(not x = 1) and y = 2".
    std::unique_ptr<FilterNode> parseNot()
    {
        if (keyword("not")) {
            auto node = make(Not);
            node->left = parseNot();
            return node;
        }
        if (symbol("(")) {
            auto node = parseOr();
            expect(")");
            return node;
        }
        return parsePredicate();
    }

    Operand parseOperand()
    {
        Operand operand;
        const Token token = peek();
        // A minus is folded into the number that follows it, keeping the integer or double type.
        if (token.kind == Token::Symbol && token.text == u"-"
            && tokens.at(pos + 1).kind == Token::Number) {
            pos += 2;
            const QVariant v = tokens.at(pos - 1).value;
            operand.literal = v.typeId() == QMetaType::LongLong ? QVariant(-v.toLongLong())
                                                                : QVariant(-v.toDouble());
            return operand;
        }
        if (token.kind == Token::Number || token.kind == Token::Text) {
            ++pos;
            operand.literal = token.value;
            return operand;
        }
        if (token.kind == Token::Name) {
            ++pos;
            if (token.text.compare(u"true", Qt::CaseInsensitive) == 0) {
                operand.literal = true;
            } else if (token.text.compare(u"false", Qt::CaseInsensitive) == 0) {
                operand.literal = false;
            } else if (token.text.compare(u"null", Qt::CaseInsensitive) != 0) {
                const Field *field = dataSet.FindField(token.text);
                if (!field)
                    throw QStringLiteral("没有字段 %1").arg(token.text);
                operand.field = field->Index();
            }
            return operand;
        }
        throw token.kind == Token::End ? QStringLiteral("条件不完整")
                                       : QStringLiteral("“%1”的位置不对").arg(token.text);
    }

    // A literal compared with a field takes the field's type, once.
    void bind(const Operand &fieldSide, Operand &literalSide) const
    {
        // Conversion applies only when one side is a field and the other a non-Null literal; two
        // fields or two literals are compared as they are.
        if (fieldSide.field < 0 || literalSide.field >= 0 || !literalSide.literal.isValid())
            return;
        const Field *field = dataSet.Fields().at(fieldSide.field);
        // String and memo fields turn the literal into text, so [Code] = 12 compares against "12".
        if (field->DataType() == FieldDataType::String || field->DataType() == FieldDataType::Memo) {
            literalSide.literal = valueText(literalSide.literal);
            return;
        }
        // Other types convert the literal, and a literal that cannot be converted is a parse
        // error. For example, 'abc' compared with a date field fails here.
        const auto converted = Field::convertValue(field->DataType(), literalSide.literal);
        if (!converted)
            throw QStringLiteral("“%1”不能与字段 %2 比较")
                .arg(valueText(literalSide.literal), field->FieldName());
        literalSide.literal = *converted;
    }

    std::unique_ptr<FilterNode> parsePredicate()
    {
        const Operand left = parseOperand();
        if (keyword("is")) {
            auto node = make(IsNull);
            node->negate = keyword("not");
            if (!keyword("null"))
                throw QStringLiteral("is 之后缺少 null");
            node->a = left;
            return node;
        }
        // A "not" here must be followed by like or in.
        const bool negate = keyword("not");
        if (keyword("like")) {
            if (peek().kind != Token::Text)
                throw QStringLiteral("like 之后缺少字符串");
            auto node = make(Like);
            node->a = left;
            node->pattern = tokens.at(pos++).text;
            node->negate = negate;
            return node;
        }
        if (keyword("in")) {
            auto node = make(In);
            node->a = left;
            node->negate = negate;
            expect("(");
            // An in-list needs at least one item, and each item is converted to the left side's
            // type.
            do {
                Operand item = parseOperand();
                bind(left, item);
                node->list.append(item);
            } while (symbol(","));
            expect(")");
            return node;
        }
        if (negate)
            throw QStringLiteral("not 之后缺少 like 或 in");
        auto node = make(Compare);
        static const std::pair<const char *, Op> ops[]
            = {{"=", Eq}, {"<>", Ne}, {"!=", Ne}, {"<=", Le}, {">=", Ge}, {"<", Lt}, {">", Gt}};
        bool found = false;
        for (const auto &[text, op] : ops) {
            if (symbol(text)) {
                node->op = op;
                found = true;
                break;
            }
        }
        if (!found)
            throw QStringLiteral("缺少比较运算符");
        node->a = left;
        node->b = parseOperand();
        // Binding both ways lets the field stand on either side, so 5 < [Qty] converts 5 as well.
        bind(node->a, node->b);
        bind(node->b, node->a);
        return node;
    }
};

std::shared_ptr<const DataSet::FilterNode> DataSet::FilterNode::parse(const QString &text,
                                                                      const DataSet &dataSet)
{
    // A blank filter gives nullptr, which means there is no filter.
    if (text.trimmed().isEmpty())
        return nullptr;
    Parser parser{dataSet, {}, 0};
    try {
        parser.tokenize(text);
        std::unique_ptr<FilterNode> node = parser.parseOr();
        // Tokens left after a complete expression, as in "a = 1 b", are an error.
        if (parser.peek().kind != Parser::Token::End)
            throw QStringLiteral("“%1”的位置不对").arg(parser.peek().text);
        return std::shared_ptr<const FilterNode>(std::move(node));
    } catch (const QString &problem) {
        throw DataError(QStringLiteral("过滤条件“%1”有误：%2").arg(text, problem));
    }
}
