// The Jet tokenizer and parser on their own, without a schema or a database:
// the tokens a statement is cut into and where each starts, the shape of
// expressions (precedence and grouping), what the parser refuses and where it
// says the fault is, and how deep a statement may nest.
#include "server/jet/JetAst.h"
#include "server/jet/JetError.h"
#include "server/jet/JetLexer.h"
#include "server/jet/JetParser.h"

#include <QTest>

using namespace Jet;

namespace {

// Gives each token kind the lowercase label used in the expected lists; the empty return after the
// switch covers only a value no case names.
QString kindName(Token::Kind kind)
{
    switch (kind) {
    case Token::End:
        return QStringLiteral("end");
    case Token::Word:
        return QStringLiteral("word");
    case Token::Name:
        return QStringLiteral("name");
    case Token::String:
        return QStringLiteral("string");
    case Token::Number:
        return QStringLiteral("number");
    case Token::Date:
        return QStringLiteral("date");
    case Token::Symbol:
        return QStringLiteral("symbol");
    }
    return QString();
}

// "kind text @position", one per token, the end token included.
QStringList describe(const QVector<Token> &tokens)
{
    // Builds one line per token. The end token's text is empty, so its line has two blanks between
    // the label and the position: "end  @31".
    QStringList out;
    for (const Token &t : tokens)
        out << QStringLiteral("%1 %2 @%3").arg(kindName(t.kind), t.text).arg(t.position);
    return out;
}

// An expression as a nested list: (op operands...), columns as qualifier.name.
QString shape(const ExprPtr &e)
{
    // Prints a head and its operands as "(head a b ...)", calling shape on each operand. The
    // lambda captures nothing, because shape is a free function it can call by name.
    auto list = [](const QString &head, const QVector<ExprPtr> &args) {
        QStringList parts{head};
        for (const ExprPtr &a : args)
            parts << shape(a);
        return QLatin1Char('(') + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
    };
    // Builds the printed form from the top node down. For example, "1 + 2 * 3" prints as (+ 1 (* 2
    // 3)).
    switch (e->kind) {
    case Expr::Number:
    case Expr::Date:
        // Numbers and dates print their text as it was written, with no # marks and no rewriting,
        // so 1.5E-2 stays 1.5E-2.
        return e->text;
    case Expr::String:
        // Strings are put back inside single quotes so they can be told from column names: the
        // pattern in LIKE prints as 'a%'.
        return QLatin1Char('\'') + e->text + QLatin1Char('\'');
    case Expr::Null:
        return QStringLiteral("null");
    case Expr::Boolean:
        // A Boolean keeps its value in the number field; any nonzero value prints as true.
        return e->number != 0 ? QStringLiteral("true") : QStringLiteral("false");
    case Expr::Column:
        // Bracketed names print without their brackets, so [H P].[Qty] prints as H P.Qty.
        return e->qualifier.isEmpty() ? e->text : e->qualifier + QLatin1Char('.') + e->text;
    case Expr::Star:
        return e->qualifier.isEmpty() ? QStringLiteral("*") : e->qualifier + QStringLiteral(".*");
    case Expr::Unary:
    case Expr::Binary:
        // A run of one operator is a single node with all its operands, so 1 + 2 + 3 + 4 prints as
        // (+ 1 2 3 4).
        return list(e->op, e->args);
    case Expr::Function:
        // count(distinct a) prints as (count distinct a); count(*) prints its Star operand as *.
        return list(e->distinct ? e->text + QStringLiteral(" distinct") : e->text, e->args);
    case Expr::In:
        // The negated forms of In, Between, Like and Is print as one head such as "not in", not as
        // a Not node wrapped around the test.
        return list(e->negated ? QStringLiteral("not in") : QStringLiteral("in"), e->args);
    case Expr::Between:
        return list(e->negated ? QStringLiteral("not between") : QStringLiteral("between"), e->args);
    case Expr::Like:
        return list(e->negated ? QStringLiteral("not like") : QStringLiteral("like"), e->args);
    case Expr::IsNull:
        return list(e->negated ? QStringLiteral("is not null") : QStringLiteral("is null"), e->args);
    case Expr::Exists:
        // The subquery of EXISTS is not printed; the expected shapes only need to show that one is
        // there.
        return QStringLiteral("(exists query)");
    case Expr::Subquery:
        // A subquery used as a value prints as (query), whatever it contains.
        return QStringLiteral("(query)");
    }
    return QString();
}

// Parses a whole statement and returns the message of the JetError it throws, or an empty string
// if the statement was accepted. Any other exception is not caught here.
QString messageOf(const QString &sql)
{
    try {
        // The statement that is built is thrown away; only whether parsing throws matters here.
        Parser(sql).parseStatement();
    } catch (const JetError &error) {
        return error.message();
    }
    return QString();
}

} // namespace

// Each test slot below has a _data slot that declares columns and adds rows; QtTest runs the slot
// once for every row, and QFETCH reads that row's values.
class tst_JetParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tokens_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("tokens");
        // Each position is the first character of the token. The bracketed name starts at its "["
        // (index 7), "[Order Details]" runs to index 21, the dot is at 22, and the end token sits
        // at the length of the text, 31.
        QTest::newRow("words, a qualified bracketed name, a comma")
            << QStringLiteral("select [Order Details].[Qty],ID")
            << QStringList{QStringLiteral("word select @0"),
                           QStringLiteral("name Order Details @7"),
                           QStringLiteral("symbol . @22"),
                           QStringLiteral("name Qty @23"),
                           QStringLiteral("symbol , @28"),
                           QStringLiteral("word ID @29"),
                           QStringLiteral("end  @31")};
        // Back quotes work like brackets: the name keeps its inner blank, and the five characters
        // end at 5.
        QTest::newRow("a name in back quotes keeps its blanks")
            << QStringLiteral("`a b`")
            << QStringList{QStringLiteral("name a b @0"), QStringLiteral("end  @5")};
        // Each Chinese character counts as one index: 品名 covers 7 and 8, "from" starts at 10, 商品
        // starts at 15, and the end is at 17.
        QTest::newRow("Chinese words, positions in characters")
            << QStringLiteral("select 品名 from 商品")
            << QStringList{QStringLiteral("word select @0"),
                           QStringLiteral("word 品名 @7"),
                           QStringLiteral("word from @10"),
                           QStringLiteral("word 商品 @15"),
                           QStringLiteral("end  @17")};
        // Inside a string, a doubled quote of the same kind stands for one quote, and the other
        // kind of quote needs no doubling. The second string spans 12 characters, 8 to 19, so the
        // third string starts at 21.
        QTest::newRow("strings in either quote, the quote doubled inside")
            << QStringLiteral("'it''s' \"say \"\"hi\"\"\" 'a\"b'")
            << QStringList{QStringLiteral("string it's @0"),
                           QStringLiteral("string say \"hi\" @8"),
                           QStringLiteral("string a\"b @21"),
                           QStringLiteral("end  @26")};
        // Two quotes next to each other make a string token whose text is empty.
        QTest::newRow("an empty string")
            << QStringLiteral("''")
            << QStringList{QStringLiteral("string  @0"), QStringLiteral("end  @2")};
        // A number may begin or end with its point and may have a signed exponent; the text is
        // kept exactly as written.
        QTest::newRow("numbers") << QStringLiteral("1 2.5 .5 1e3 1.5E-2 7.")
                                 << QStringList{QStringLiteral("number 1 @0"),
                                                QStringLiteral("number 2.5 @2"),
                                                QStringLiteral("number .5 @6"),
                                                QStringLiteral("number 1e3 @9"),
                                                QStringLiteral("number 1.5E-2 @13"),
                                                QStringLiteral("number 7. @20"),
                                                QStringLiteral("end  @22")};
        // The # marks are dropped and the blanks just inside them are trimmed. The second date, "#
        // 1/2/2026 10:30 #", covers 18 characters starting at 13, so the end is at 31.
        QTest::newRow("dates without their marks, trimmed")
            << QStringLiteral("#2026-01-01# # 1/2/2026 10:30 #")
            << QStringList{QStringLiteral("date 2026-01-01 @0"),
                           QStringLiteral("date 1/2/2026 10:30 @13"),
                           QStringLiteral("end  @31")};
        // The longest operator wins: "<>" is one symbol, not "<" followed by ">", and a lone "<"
        // or ">" is taken only when no two-character symbol matches.
        QTest::newRow("two-character operators before one-character ones")
            << QStringLiteral("a<>b<=c>=d!=e||f<g>h=i")
            << QStringList{QStringLiteral("word a @0"),
                           QStringLiteral("symbol <> @1"),
                           QStringLiteral("word b @3"),
                           QStringLiteral("symbol <= @4"),
                           QStringLiteral("word c @6"),
                           QStringLiteral("symbol >= @7"),
                           QStringLiteral("word d @9"),
                           QStringLiteral("symbol != @10"),
                           QStringLiteral("word e @12"),
                           QStringLiteral("symbol || @13"),
                           QStringLiteral("word f @15"),
                           QStringLiteral("symbol < @16"),
                           QStringLiteral("word g @17"),
                           QStringLiteral("symbol > @18"),
                           QStringLiteral("word h @19"),
                           QStringLiteral("symbol = @20"),
                           QStringLiteral("word i @21"),
                           QStringLiteral("end  @22")};
        // A word may contain $ and digits after its first letter, so x1$ is one word; "\\" in the
        // C++ text is a single backslash symbol.
        QTest::newRow("arithmetic symbols, and a word with $ and digits")
            << QStringLiteral("(x1$+2)*3/4\\5&6^7;")
            << QStringList{QStringLiteral("symbol ( @0"),
                           QStringLiteral("word x1$ @1"),
                           QStringLiteral("symbol + @4"),
                           QStringLiteral("number 2 @5"),
                           QStringLiteral("symbol ) @6"),
                           QStringLiteral("symbol * @7"),
                           QStringLiteral("number 3 @8"),
                           QStringLiteral("symbol / @9"),
                           QStringLiteral("number 4 @10"),
                           QStringLiteral("symbol \\ @11"),
                           QStringLiteral("number 5 @12"),
                           QStringLiteral("symbol & @13"),
                           QStringLiteral("number 6 @14"),
                           QStringLiteral("symbol ^ @15"),
                           QStringLiteral("number 7 @16"),
                           QStringLiteral("symbol ; @17"),
                           QStringLiteral("end  @18")};
        // Tabs, \r and \n separate tokens and count as characters, so \r\n moves "from" on by two,
        // to index 12.
        QTest::newRow("line breaks and tabs separate")
            << QStringLiteral("select\n\tID\r\nfrom HP")
            << QStringList{QStringLiteral("word select @0"),
                           QStringLiteral("word ID @8"),
                           QStringLiteral("word from @12"),
                           QStringLiteral("word HP @17"),
                           QStringLiteral("end  @19")};
        // A null string still yields the end token, at 0.
        QTest::newRow("nothing at all") << QString() << QStringList{QStringLiteral("end  @0")};
    }
    void tokens()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, tokens);
        // The whole list is compared, so a missing token, an extra token or a shifted position
        // fails the row.
        QCOMPARE(describe(tokenize(sql)), tokens);
    }

    void tokenizerRefusals_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // The fault is placed at the opening quote. It is at index 7 but reported as 8: positions
        // in messages count from 1.
        QTest::newRow("a string without its end")
            << QStringLiteral("select 'abc")
            << QStringLiteral("字符串没有结束的引号（第 8 个字符处）");
        // The trailing '' reads as an escaped quote, so the string still has no end.
        QTest::newRow("a doubled quote is no end")
            << QStringLiteral("select 'abc''")
            << QStringLiteral("字符串没有结束的引号（第 8 个字符处）");
        QTest::newRow("a bracket without its end")
            << QStringLiteral("select [abc")
            << QStringLiteral("名称缺少结束的“]”（第 8 个字符处）");
        // Brackets holding only a blank are refused at the "[" (index 7).
        QTest::newRow("an empty name")
            << QStringLiteral("select [ ]") << QStringLiteral("名称是空的（第 8 个字符处）");
        QTest::newRow("a date without its end")
            << QStringLiteral("select #2026-01-01")
            << QStringLiteral("日期缺少结束的“#”（第 8 个字符处）");
        // The fault is placed at the letter, not at the number: "a" is at index 9 and is reported
        // as 10.
        QTest::newRow("letters stuck to a number")
            << QStringLiteral("select 12abc")
            << QStringLiteral("数字后面紧跟着“a”（第 10 个字符处）");
        // "@" is at index 9 and is reported as 10.
        QTest::newRow("a character of no token")
            << QStringLiteral("select 1 @ 2")
            << QStringLiteral("无法识别的字符“@”（第 10 个字符处）");
    }
    void tokenizerRefusals()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // If tokenize returns, QFAIL ends the row as a failure; the check on the message runs only
        // when a JetError is thrown.
        try {
            tokenize(sql);
            QFAIL("the text was accepted");
        } catch (const JetError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    void expressionShapes_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("shape");
        // Each expression is parsed after "select " as the only item of the select list.
        QTest::newRow("* before +")
            << QStringLiteral("1 + 2 * 3") << QStringLiteral("(+ 1 (* 2 3))");
        QTest::newRow("- groups to the left")
            << QStringLiteral("1 - 2 - 3") << QStringLiteral("(- (- 1 2) 3)");
        // "\\" in the C++ text is the single "\" operator, which binds tighter than Mod, and Mod
        // binds tighter than +.
        QTest::newRow("\\ before Mod, Mod before +")
            << QStringLiteral("1 + 7 \\ 2 mod 3") << QStringLiteral("(+ 1 (mod (\\ 7 2) 3))");
        // "||" becomes the same & operator, so it joins the & run: (& a (+ b c) d).
        QTest::newRow("& after +, || is &")
            << QStringLiteral("a & b + c || d") << QStringLiteral("(& a (+ b c) d)");
        QTest::newRow("a chain of + is one node")
            << QStringLiteral("1 + 2 + 3 + 4") << QStringLiteral("(+ 1 2 3 4)");
        // Parentheses leave no node of their own, so the + after them extends the inner + node
        // into (+ 1 2 3).
        QTest::newRow("a chain in parentheses on the left takes the terms after it")
            << QStringLiteral("(1 + 2) + 3") << QStringLiteral("(+ 1 2 3)");
        QTest::newRow("a chain in parentheses on the right stays a term")
            << QStringLiteral("1 + (2 + 3)") << QStringLiteral("(+ 1 (+ 2 3))");
        // Where the operator changes, the run so far becomes the left operand of a new node, and a
        // later + starts another run above it.
        QTest::newRow("- between + starts a new chain")
            << QStringLiteral("1 + 2 - 3 + 4") << QStringLiteral("(+ (- (+ 1 2) 3) 4)");
        QTest::newRow("a chain of * under /")
            << QStringLiteral("a * b * c / d") << QStringLiteral("(/ (* a b c) d)");
        QTest::newRow("chains of And in a chain of Or")
            << QStringLiteral("a and b and c or d or e and f")
            << QStringLiteral("(or (and a b c) d (and e f))");
        // Unlike And, Or, + and *, Xor does not collect a run; each Xor nests the one before it on
        // its left.
        QTest::newRow("Xor chains nest")
            << QStringLiteral("a xor b xor c") << QStringLiteral("(xor (xor a b) c)");
        // The leading sign applies to the result of the power, while a sign directly after ^
        // belongs to the exponent.
        QTest::newRow("^ before a sign; a sign after ^")
            << QStringLiteral("-2 ^ -1") << QStringLiteral("(- (^ 2 (- 1)))");
        QTest::newRow("comparisons before Not, Not before And, And before Or")
            << QStringLiteral("a or b and not c = 1")
            << QStringLiteral("(or a (and b (not (= c 1))))");
        QTest::newRow("!= is <>") << QStringLiteral("a != b") << QStringLiteral("(<> a b)");
        // The first "and" is used up as Between's upper bound; only the second joins two
        // conditions.
        QTest::newRow("Between takes its own And")
            << QStringLiteral("x between 1 and 2 and y like 'a%'")
            << QStringLiteral("(and (between x 1 2) (like y 'a%'))");
        QTest::newRow("negated In, Between, Like and Is")
            << QStringLiteral(
                   "a not in (1, 2) or b not between 1 and 2 or c not like 'x' or d is not null")
            << QStringLiteral(
                   "(or (not in a 1 2) (not between b 1 2) (not like c 'x') (is not null d))");
        QTest::newRow("qualified and bracketed columns")
            << QStringLiteral("[H P].[Qty] * t.DJ") << QStringLiteral("(* H P.Qty t.DJ)");
        // After a dot, a reserved word such as order is read as the column's name.
        QTest::newRow("a reserved word after a dot is a column")
            << QStringLiteral("t.order") << QStringLiteral("t.order");
        // Left and Right are read here as function calls.
        QTest::newRow("functions, Left and Right among them")
            << QStringLiteral("Left(Trim(a), 2) & Right(b, 1)")
            << QStringLiteral("(& (Left (Trim a) 2) (Right b 1))");
        QTest::newRow("count of distinct values, count(*)")
            << QStringLiteral("count(distinct a) + count(*)")
            << QStringLiteral("(+ (count distinct a) (count *))");
        QTest::newRow("literals") << QStringLiteral("iif(null, true, #2026-01-01#) & 'x'")
                                  << QStringLiteral("(& (iif null true 2026-01-01) 'x')");
        // The doubled parentheses add nothing to the tree.
        QTest::newRow("parentheses only group")
            << QStringLiteral("((1 + 2)) * 3") << QStringLiteral("(* (+ 1 2) 3)");
    }
    void expressionShapes()
    {
        QFETCH(QString, expression);
        QFETCH(QString, shape);
        // Exactly one branch with one select item is expected, so that item is the whole parsed
        // expression.
        const Statement s = Parser(QStringLiteral("select ") + expression).parseStatement();
        QCOMPARE(s.query->branches.size(), 1);
        QCOMPARE(s.query->branches.first()->items.size(), 1);
        // The :: is needed because the QFETCH variable named shape hides the free function of the
        // same name.
        QCOMPARE(::shape(s.query->branches.first()->items.first().expr), shape);
    }

    void syntaxErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        // With no text, the end token at index 0 is reported as position 1.
        QTest::newRow("nothing")
            << QString()
            << QStringLiteral("语法错误：此处应为 SELECT、INSERT、UPDATE、DELETE、CREATE、DROP 或 "
                              "ALTER，却是 语句结尾（第 1 个字符处）");
        // The parser stops after "*" and reports "form" (index 9, reported 10) as text left after
        // the statement.
        QTest::newRow("a misspelt keyword")
            << QStringLiteral("select * form HP")
            << QStringLiteral("语法错误：语句结束后还有多余的内容 “form”（第 10 个字符处）");
        QTest::newRow("a keyword where a value belongs")
            << QStringLiteral("select from HP")
            << QStringLiteral("语法错误：此处应为 表达式，却是 “from”（第 8 个字符处）");
        // Running out of text is reported one past the last character: index 13, reported 14.
        QTest::newRow("no table after FROM")
            << QStringLiteral("select a from")
            << QStringLiteral("语法错误：此处应为 表名，却是 语句结尾（第 14 个字符处）");
        QTest::newRow("an open parenthesis")
            << QStringLiteral("select (1 + 2")
            << QStringLiteral("语法错误：此处应为 “)”，却是 语句结尾（第 14 个字符处）");
        // The message shows a string token with its quotes.
        QTest::newRow("a string where the table name belongs")
            << QStringLiteral("select * from 'HP'")
            << QStringLiteral("语法错误：此处应为 表名，却是 'HP'（第 15 个字符处）");
        // The message shows a date token with its # marks.
        QTest::newRow("a date where the alias belongs")
            << QStringLiteral("select a as #2026-01-01# from HP")
            << QStringLiteral("语法错误：此处应为 别名，却是 #2026-01-01#（第 13 个字符处）");
        QTest::newRow("a misspelt VALUES")
            << QStringLiteral("insert into T (a) valuez (1)")
            << QStringLiteral(
                   "语法错误：此处应为 VALUES 或 SELECT，却是 “valuez”（第 19 个字符处）");
        QTest::newRow("TOP without a count")
            << QStringLiteral("select top x from T")
            << QStringLiteral("语法错误：此处应为 TOP 后的行数，却是 “x”（第 12 个字符处）");
        // The item ends at a, and "not" followed by b cannot continue it, so "not" is reported as
        // text left after the statement.
        QTest::newRow("Not without Like, Between or In")
            << QStringLiteral("select a not b from T")
            << QStringLiteral("语法错误：语句结束后还有多余的内容 “not”（第 10 个字符处）");
        QTest::newRow("Is without Null")
            << QStringLiteral("select * from T where a is 1")
            << QStringLiteral("语法错误：此处应为 NULL，却是 “1”（第 28 个字符处）");
        // The "1" is at index 13, reported as 14.
        QTest::newRow("a value on the left of SET")
            << QStringLiteral("update T set 1 = 2")
            << QStringLiteral("SET 的左边应为字段名（第 14 个字符处）");
        // The fault is placed at "as" (index 9), not at the "*".
        QTest::newRow("an alias for *") << QStringLiteral("select * as x from T")
                                        << QStringLiteral("“*”不能有别名（第 10 个字符处）");
        QTest::newRow("a column without a type")
            << QStringLiteral("create table T (a int, b)")
            << QStringLiteral("语法错误：此处应为 字段类型，却是 “)”（第 25 个字符处）");
        // After the table name, DELETE expects ".*", so "from" (index 9) is reported where the dot
        // was expected.
        QTest::newRow("DELETE naming its table without .*")
            << QStringLiteral("delete T from T")
            << QStringLiteral("语法错误：此处应为 “.”，却是 “from”（第 10 个字符处）");
        // The fault is placed at the opening parenthesis of the derived table.
        QTest::newRow("a derived table to update")
            << QStringLiteral("update (select * from T) set a = 1")
            << QStringLiteral("不能更新派生表（第 8 个字符处）");
        // "form" is taken as an alias of 品名, so 商品 at index 15 is what is left over, reported as
        // 16.
        QTest::newRow("positions count Chinese characters one each")
            << QStringLiteral("select 品名 form 商品")
            << QStringLiteral("语法错误：语句结束后还有多余的内容 “商品”（第 16 个字符处）");
        // A count too large to hold gives its own message, placed at the number (index 11).
        QTest::newRow("a number too large for TOP")
            << QStringLiteral("select top 99999999999999999999 a from T")
            << QStringLiteral("TOP 后的行数无效（第 12 个字符处）");
    }
    void syntaxErrors()
    {
        QFETCH(QString, sql);
        QFETCH(QString, message);
        // The whole message, position included, must match exactly.
        QCOMPARE(messageOf(sql), message);
    }

    // Nesting and the height of the tree are bounded so that no statement can
    // exhaust the server's stack; long chains and lists are neither.
    void nesting_data()
    {
        QTest::addColumn<QString>("sql");
        // An empty refusal means the statement must be accepted; otherwise the message only has to
        // start with this text.
        QTest::addColumn<QString>("refusal"); // how the message starts; empty: accepted
        auto repeat = [](const char *text, int n) { return QString::fromLatin1(text).repeated(n); };
        // Only the start of the message is compared, because the position where the depth runs out
        // differs from row to row.
        const QString tooDeep = QStringLiteral("语句嵌套太深（第 ");
        // 50 parentheses are accepted and 400 are refused, so the limit lies between those two
        // depths.
        QTest::newRow("50 parentheses")
            << QStringLiteral("select ") + repeat("(", 50) + QStringLiteral("1") + repeat(")", 50)
            << QString();
        QTest::newRow("400 parentheses")
            << QStringLiteral("select ") + repeat("(", 400) + QStringLiteral("1") + repeat(")", 400)
            << tooDeep;
        // Each Not and each sign adds a level, because these operators nest instead of forming one
        // node.
        QTest::newRow("a thousand Nots")
            << QStringLiteral("select ") + repeat("not ", 1000) + QStringLiteral("1") << tooDeep;
        QTest::newRow("a thousand signs")
            << QStringLiteral("select ") + repeat("- ", 1000) + QStringLiteral("1") << tooDeep;
        // Derived tables, parenthesised joins and function calls each count toward the same depth.
        QTest::newRow("derived tables 300 deep")
            << repeat("select * from (", 300) + QStringLiteral("select 1") + repeat(") x", 300)
            << tooDeep;
        QTest::newRow("parenthesised joins 300 deep")
            << QStringLiteral("select * from ") + repeat("(", 300) + QStringLiteral("T")
                   + repeat(")", 300)
            << tooDeep;
        QTest::newRow("function calls 300 deep") << QStringLiteral("select ") + repeat("Abs(", 300)
                                                        + QStringLiteral("1") + repeat(")", 300)
                                                 << tooDeep;
        // A chain of "-" groups to the left, so its height equals its length: 400 is accepted and
        // 600 is refused.
        QTest::newRow("a chain of 400 subtractions")
            << QStringLiteral("select 1") + repeat(" - 1", 400) << QString();
        QTest::newRow("a chain of 600 subtractions stands as tall as it is long")
            << QStringLiteral("select 1") + repeat(" - 1", 600) << tooDeep;
        // 40,000 additions make one + node of height one, so they are accepted.
        QTest::newRow("a chain of 40,000 additions is one node")
            << QStringLiteral("select 1") + repeat(" + 1", 40000) << QString();
        // And collects its operands in one node, but Xor nests them, so a thousand of them are too
        // deep.
        QTest::newRow("a thousand ANDs in a WHERE")
            << QStringLiteral("select * from T where a = 1") + repeat(" and a = 1", 1000)
            << QString();
        QTest::newRow("a thousand XORs in a WHERE")
            << QStringLiteral("select * from T where a = 1") + repeat(" xor a = 1", 1000)
            << tooDeep;
        // Each 300-long chain alone would pass, since 400 are accepted, but the "/" chain inside
        // the subquery sits under the "-" chain, and together they are about 600 levels.
        QTest::newRow("chains in a subquery in a chain add up")
            << QStringLiteral("select (select 1") + repeat(" / 1", 300) + QStringLiteral(")")
                   + repeat(" - 1", 300)
            << tooDeep;
        // 90 levels of parentheses plus one flat + node of 5000 operands stays within the limit.
        QTest::newRow("a long chain under deep nesting")
            << QStringLiteral("select ") + repeat("(", 90) + QStringLiteral("1")
                   + repeat(" + 1", 5000) + repeat(")", 90)
            << QString();
        // The values of an IN list are operands side by side, not nested.
        QTest::newRow("a thousand values in an IN list are no nesting")
            << QStringLiteral("select * from T where a in (1") + repeat(", 1", 1000)
                   + QStringLiteral(")")
            << QString();
    }
    // checkRefusal reads the sql and refusal columns of the current row of nesting_data.
    void nesting() { checkRefusal(); }

    // Sizes past which a statement could not run or would cost the server far
    // more than it could mean: refused at once, with what was too many.
    void sizes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("refusal");
        auto repeat = [](const char *text, int n) { return QString::fromLatin1(text).repeated(n); };
        // Builds "T a0, T a1, ...": n copies of table T, each with its own alias made from the
        // prefix and a number.
        auto tables = [](int n, const char *alias) {
            QStringList list;
            for (int i = 0; i < n; ++i)
                list << QStringLiteral("T %1%2").arg(QLatin1StringView(alias)).arg(i);
            return list.join(QStringLiteral(", "));
        };
        // "select 1" is 2 tokens and each " + 1" adds 2, giving 2 + 2 × 49999 = 100,000, which is
        // accepted; the end token is not counted.
        QTest::newRow("100,000 tokens")
            << QStringLiteral("select 1") + repeat(" + 1", 49999) << QString();
        // The first token refused is the 100,001st, the "+" of the 50,000th repeat. It is at 8 + 4
        // × 49999 + 1 = 200005, reported as 200006.
        QTest::newRow("100,002 tokens")
            << QStringLiteral("select 1") + repeat(" + 1", 50000)
            << QStringLiteral(
                   "语句太长：一条语句最多 100000 个单词、名称、常量和符号（第 200006 个字符处）");
        // The expected message has no position, so only its start is matched.
        QTest::newRow("ten million select items, read no further than the limit")
            << QStringLiteral("select 1") + repeat(",1", 10000000)
            << QStringLiteral("语句太长：一条语句最多 100000 个单词、名称、常量和符号");
        // "select 1" plus 1999 more items gives 2000 items, the most accepted.
        QTest::newRow("2,000 select items")
            << QStringLiteral("select 1") + repeat(", 1", 1999) << QString();
        QTest::newRow("2,001 select items")
            << QStringLiteral("select 1") + repeat(", 1", 2000)
            << QStringLiteral("选择的字段太多：一个查询最多 2000 个");
        QTest::newRow("64 tables in one FROM")
            << QStringLiteral("select 1 from ") + tables(64, "a") << QString();
        QTest::newRow("65 tables in one FROM") << QStringLiteral("select 1 from ") + tables(65, "a")
                                               << QStringLiteral("FROM 子句中的表太多：最多 64 个");
        // T plus 64 joins is 65 tables in a single FROM item, which counts the same as 65 items.
        QTest::newRow("65 tables joined in one FROM item")
            << QStringLiteral("select 1 from T") + repeat(" inner join T on 1 = 1", 64)
            << QStringLiteral("FROM 子句中的表太多：最多 64 个");
        // 64 named tables plus one derived table is 65.
        QTest::newRow("derived tables count among the tables")
            << QStringLiteral("select 1 from ") + tables(64, "a") + QStringLiteral(", (select 1) x")
            << QStringLiteral("FROM 子句中的表太多：最多 64 个");
        // 80 tables in all are accepted, because each query is checked against its own 40.
        QTest::newRow("a subquery's tables are its own")
            << QStringLiteral("select 1 from ") + tables(40, "a")
                   + QStringLiteral(" where 1 in (select 1 from ") + tables(40, "b")
                   + QStringLiteral(")")
            << QString();
    }
    void sizes() { checkRefusal(); }

private:
    // QFETCH works in this helper too, because it reads the data row of the test slot that is
    // running.
    void checkRefusal()
    {
        QFETCH(QString, sql);
        QFETCH(QString, refusal);
        const QString message = messageOf(sql);
        if (refusal.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.startsWith(refusal), qPrintable(message));
    }
};

// The test runs under QCoreApplication with no GUI; the .moc include is needed because the
// Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(tst_JetParser)
#include "tst_jetparser.moc"
