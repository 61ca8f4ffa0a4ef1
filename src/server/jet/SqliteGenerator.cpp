/*
 * Translates a parsed Jet statement into SQLite SQL together with the metadata of its result. Each
 * expression becomes a Gen that carries its SQL text and inferred type. A chain of Scope objects
 * supplies the sources and select-list aliases a name can resolve to, and a subquery reaches
 * enclosing queries through the chain's outer links. Queries pass through genQuery, which handles
 * unions, to genSelect. genSelect builds FROM with genFrom, registerLeaves and joinSql, then the
 * select list, WHERE, GROUP BY, HAVING, ORDER BY and TOP. generate dispatches on the statement
 * kind. The public class forwards to a heap-allocated Impl, which holds the schema reference and
 * the counter that names unaliased derived tables.
 */
#include "server/jet/SqliteGenerator.h"

#include "common/JetDate.h"
#include "common/SqlText.h"
#include "common/WireValue.h"
#include "server/jet/JetError.h"
#include "server/jet/Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <optional>

namespace Jet {

namespace {

// Unknown marks a type that cannot be inferred at translation time. Null marks a NULL literal,
// which merge treats as neutral.
enum class VType { Unknown, Null, Text, Integer, Float, Boolean, Date, Blob };

// Maps a declared column type to its expression type. The three integer widths become Integer,
// Currency becomes Float, and FieldType::Unknown becomes VType::Unknown.
VType fromFieldType(FieldType type)
{
    switch (type) {
    case FieldType::Text:
    case FieldType::Memo:
        return VType::Text;
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
        return VType::Integer;
    case FieldType::Float:
    case FieldType::Currency:
        return VType::Float;
    case FieldType::Boolean:
        return VType::Boolean;
    case FieldType::DateTime:
        return VType::Date;
    case FieldType::Blob:
        return VType::Blob;
    case FieldType::Unknown:
        break;
    }
    return VType::Unknown;
}

// Null and Unknown both fall to the default and come back as FieldType::Unknown.
FieldType toFieldType(VType type)
{
    switch (type) {
    case VType::Text:
        return FieldType::Text;
    case VType::Integer:
        return FieldType::Integer;
    case VType::Float:
        return FieldType::Float;
    case VType::Boolean:
        return FieldType::Boolean;
    case VType::Date:
        return FieldType::DateTime;
    case VType::Blob:
        return FieldType::Blob;
    default:
        return FieldType::Unknown;
    }
}

// Boolean counts as numeric, because Jet's truth values are the numbers -1 and 0.
bool isNumeric(VType t)
{
    return t == VType::Integer || t == VType::Float || t == VType::Boolean;
}

// One generated expression with what is known of it.
struct Gen
{
    QString sql;
    VType type = VType::Unknown;
    bool predicate = false; // SQLite truth (1/0); Jet's value of it is -1/0
    bool column = false;    // a plain column: compares with the column's collation
    // Set only for string literals, so that toDate can parse the literal's text while translating
    // instead of emitting a runtime conversion.
    bool stringLiteral = false;
    QString literal;                          // the value of a string literal
    FieldType fieldType = FieldType::Unknown; // for a plain column: its declared type
    QString columnName;                       // for a plain column
    QString sourceName;                       // for a plain column: its source's name
};

// Single quotes are doubled, e.g. O'Brien becomes 'O''Brien'.
QString quoteString(const QString &text)
{
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

QString numberText(double value)
{
    return WireValue::formatNumber(value);
}

// The value Jet sees: a comparison selected as a value is -1 or 0.
QString value(const Gen &g)
{
    // A predicate yields 1 or 0 in SQLite. Negating it gives -1 for true, which is the value Jet
    // shows.
    if (g.predicate)
        return QStringLiteral("(-(%1))").arg(g.sql);
    return g.sql;
}

// Turns a predicate into a plain Boolean value only once. It also clears column because the new
// text is no longer a bare column reference, so later comparisons add NOCASE to it.
Gen valueGen(Gen g)
{
    if (g.predicate) {
        g.sql = value(g);
        g.predicate = false;
        g.type = VType::Boolean;
        g.column = false;
    }
    return g;
}

// The kind literal passed to jet_cstr and jet_format: 'd' for dates, 'b' for booleans, and an
// empty literal for every other type.
QString kindOf(VType type)
{
    if (type == VType::Date)
        return QStringLiteral("'d'");
    if (type == VType::Boolean)
        return QStringLiteral("'b'");
    return QStringLiteral("''");
}

// Dates as Jet reads them between # marks: ISO order, or month/day/year.
std::optional<double> parseDateLiteral(const QString &text)
{
    // The ISO-order parser is tried first. The patterns below are used only when it returns
    // nothing.
    if (auto serial = JetDate::parse(text))
        return serial;
    // Month/day/year with an optional h:mm[:ss] time and an optional AM/PM. Leading and trailing
    // whitespace is allowed, and matching ignores case.
    static const QRegularExpression
        us(QStringLiteral(
               "^\\s*(\\d{1,2})/(\\d{1,2})/"
               "(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?)?\\s*$"),
           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression
        timeOnly(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?\\s*$"),
                 QRegularExpression::CaseInsensitiveOption);
    // Converts a 12-hour clock to a 24-hour one: 3 PM gives 15, 12 AM gives 0, and 12 PM stays 12.
    // Without AM or PM the hour is kept.
    auto hourOf = [](int hour, const QString &half) {
        if (half.compare(u"PM", Qt::CaseInsensitive) == 0 && hour < 12)
            return hour + 12;
        if (half.compare(u"AM", Qt::CaseInsensitive) == 0 && hour == 12)
            return 0;
        return hour;
    };
    QRegularExpressionMatch m = us.match(text);
    if (m.hasMatch()) {
        int year = m.captured(3).toInt();
        // Two-digit years use a fixed window: 29 gives 2029, and 30 gives 1930.
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
        QTime time(0, 0);
        // A time is built only when the hour group matched. A missing seconds group converts to 0.
        if (m.capturedLength(4) > 0)
            time = QTime(hourOf(m.captured(4).toInt(), m.captured(7)),
                         m.captured(5).toInt(),
                         m.captured(6).toInt());
        // Impossible dates or times, such as 2/30/2001 or 25:00, yield nullopt rather than a
        // rolled-over value.
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        // The date-time is built in UTC, so no local offset enters the serial number.
        return JetDate::fromDateTime(QDateTime(date, time, Qt::UTC));
    }
    m = timeOnly.match(text);
    if (m.hasMatch()) {
        const QTime time(hourOf(m.captured(1).toInt(), m.captured(4)),
                         m.captured(2).toInt(),
                         m.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
        // A time on its own becomes a fraction of one day, e.g. 6:00 PM is 18 hours and gives
        // 0.75.
        return double(time.msecsSinceStartOfDay()) / 86400000.0;
    }
    return std::nullopt;
}

// Equal types are kept, and Null yields the other type. A mix of numeric types becomes Float if
// either side is Float and Integer otherwise, so Integer with Boolean gives Integer. Any other
// mix, such as Text with Date, gives Unknown.
VType merge(VType a, VType b)
{
    if (a == b)
        return a;
    if (a == VType::Null)
        return b;
    if (b == VType::Null)
        return a;
    if (isNumeric(a) && isNumeric(b))
        return (a == VType::Float || b == VType::Float) ? VType::Float : VType::Integer;
    return VType::Unknown;
}

struct SourceColumn
{
    QString name;
    VType type = VType::Unknown;
    FieldType fieldType = FieldType::Unknown;
};

struct Source
{
    QString name;  // alias, or the table's name
    QString table; // the table, empty for a derived table
    QVector<SourceColumn> columns;

    // Finds a column by case-insensitive name. The first match wins, and nullptr means the source
    // has no such column.
    const SourceColumn *column(const QString &n) const
    {
        for (const SourceColumn &c : columns) {
            if (c.name.compare(n, Qt::CaseInsensitive) == 0)
                return &c;
        }
        return nullptr;
    }
};

struct Scope
{
    QVector<Source> sources;
    // Set for a subquery so that names not found here are looked up in the enclosing query. Null
    // at statement level.
    Scope *outer = nullptr;
    struct Alias
    {
        QString name;
        Gen gen;
    };
    QVector<Alias> aliases;
    // When this is set, aliases are searched after this scope's sources and before the outer
    // scope.
    bool aliasesVisible = false;
    // In the select list Jet reads a name as an earlier alias before a column.
    bool aliasesFirst = false;
    // Set while one select item is translated, so that a reference to the item's own alias can be
    // reported.
    QString definingAlias; // the alias of the item being read
};

struct OutColumn
{
    QString name;
    VType type = VType::Unknown;
    // Set from the Gen's declared type when the item is a plain column, and otherwise derived from
    // the VType.
    FieldType fieldType = FieldType::Unknown; // Unknown: the database knows (a plain column)
};

struct GenQuery
{
    QString sql;
    QVector<OutColumn> columns;
    // The table of the first FROM source. generate reports it as the updatable table of a SELECT.
    QString firstTable;
};

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

class SqliteGenerator::Impl
{
public:
    explicit Impl(Schema &schema)
        : m_schema(schema)
    {}

    Translation generate(const Statement &s);

private:
    Schema &m_schema;
    // Incremented for each unaliased derived table over the generator's whole life, so the names
    // __q1, __q2 and so on never repeat.
    int m_derivedCounter = 0;

    // ---------------------------------------------------------- expressions
    Gen gen(const ExprPtr &e, Scope &scope);
    Gen genColumn(const Expr &e, Scope &scope);
    Gen genBinary(const Expr &e, Scope &scope);
    Gen genFunction(const Expr &e, Scope &scope);
    Gen genComparison(const QString &op, Gen a, Gen b, qsizetype position);
    void coercePair(Gen &a, Gen &b, qsizetype position);
    Gen toDate(Gen g, qsizetype position);
    QString textOf(const Gen &g);
    Gen convertForColumn(Gen g, FieldType target, qsizetype position);

    // ---------------------------------------------------------- queries
    GenQuery genQuery(const Query &q, Scope *outer);
    GenQuery genSelect(const Select &s,
                       Scope *outer,
                       const QVector<OrderItem> &order,
                       bool collateText = false);
    QString genFrom(const QVector<TableRefPtr> &items, Scope &scope, QString *firstTable);
    void registerLeaves(const TableRefPtr &ref,
                        Scope &scope,
                        QHash<const TableRef *, QString> &leafSql);
    QString joinSql(const TableRefPtr &ref,
                    Scope &scope,
                    const QHash<const TableRef *, QString> &leafSql,
                    bool top);
    const SchemaTable &tableInfo(const QString &name, qsizetype position);
    QString orderTerm(const OrderItem &item, const Gen &g);
};

SqliteGenerator::SqliteGenerator(Schema &schema)
    : d(new Impl(schema))
{}
SqliteGenerator::~SqliteGenerator()
{
    // Impl is owned through a raw pointer, and the destructor is its only release.
    delete d;
}

Translation SqliteGenerator::generate(const Statement &statement)
{
    return d->generate(statement);
}

const SchemaTable &SqliteGenerator::Impl::tableInfo(const QString &name, qsizetype position)
{
    // An unknown name throws a JetError carrying the statement position. A name the schema knows
    // returns its description by reference.
    const SchemaTable *info = m_schema.describeTable(name);
    if (!info)
        throw JetError(QStringLiteral("找不到表或查询“%1”").arg(name), position);
    return *info;
}

// ============================================================ expressions

Gen SqliteGenerator::Impl::gen(const ExprPtr &ep, Scope &scope)
{
    const Expr &e = *ep;
    Gen g;
    switch (e.kind) {
    case Expr::Number: {
        g.sql = e.text;
        // A literal is whole when it has no '.' and no exponent. It is Integer only up to
        // 2147483647, so 3000000000 becomes Float.
        const bool whole = !e.text.contains(u'.') && !e.text.contains(u'e', Qt::CaseInsensitive);
        g.type = whole && e.number <= 2147483647.0 ? VType::Integer : VType::Float;
        // Whole literals above 9e15 are emitted through numberText from the parsed double rather
        // than as the source text.
        if (whole && e.number > 9.0e15)
            g.sql = numberText(e.number);
        return g;
    }
    case Expr::String:
        g.sql = quoteString(e.text);
        g.type = VType::Text;
        g.stringLiteral = true;
        g.literal = e.text;
        return g;
    case Expr::Date: {
        // Date literals are parsed now and emitted as a numeric serial. An unparsable literal is
        // an error at translation time.
        const auto serial = parseDateLiteral(e.text);
        if (!serial)
            throw JetError(QStringLiteral("日期 #%1# 无效").arg(e.text), e.position);
        g.sql = numberText(*serial);
        g.type = VType::Date;
        return g;
    }
    case Expr::Null:
        g.sql = QStringLiteral("NULL");
        g.type = VType::Null;
        return g;
    case Expr::Boolean:
        // True becomes -1 and False becomes 0, matching Jet's truth values.
        g.sql = e.number != 0 ? QStringLiteral("-1") : QStringLiteral("0");
        g.type = VType::Boolean;
        return g;
    case Expr::Column:
        return genColumn(e, scope);
    case Expr::Star:
        throw JetError(QStringLiteral("此处不能用“*”"), e.position);
    case Expr::Unary: {
        Gen a = gen(e.args.at(0), scope);
        if (e.op == u"not") {
            // Operands that are already logical get SQL NOT and stay predicates. A NULL operand
            // also takes this path.
            if (a.predicate || a.type == VType::Boolean || a.type == VType::Null) {
                g.sql = QStringLiteral("(NOT %1)").arg(a.sql);
                g.predicate = true;
                g.type = VType::Boolean;
                return g;
            }
            // Not of a number is bitwise, as Jet's is: Not 0 = -1, Not -1 = 0.
            g.sql = QStringLiteral("(~%1)").arg(a.sql);
            g.type = VType::Integer;
            return g;
        }
        // Unary plus returns the operand unchanged, except that a predicate is first turned into
        // its -1/0 value.
        a = valueGen(a);
        if (e.op == u"+")
            return a;
        g.sql = QStringLiteral("(-%1)").arg(a.sql);
        // Negation keeps Integer, Date and Null. Boolean becomes Integer, and any other type
        // becomes Float.
        g.type = a.type == VType::Integer || a.type == VType::Boolean ? VType::Integer
                 : a.type == VType::Date                              ? VType::Date
                 : a.type == VType::Null                              ? VType::Null
                                                                      : VType::Float;
        // Text and untyped operands are converted with jet_cdbl before negation, so the result is
        // Float.
        if (a.type == VType::Text || a.type == VType::Unknown) {
            g.sql = QStringLiteral("(-jet_cdbl(%1))").arg(a.sql);
            g.type = VType::Float;
        }
        return g;
    }
    case Expr::Binary:
        return genBinary(e, scope);
    case Expr::Function:
        return genFunction(e, scope);
    case Expr::In: {
        Gen left = valueGen(gen(e.args.at(0), scope));
        QStringList items;
        bool text = left.type == VType::Text;
        if (e.query) {
            // The subquery gets this scope as its outer scope, so it may refer to the current
            // query's columns. It must return exactly one column.
            GenQuery sub = genQuery(*e.query, &scope);
            if (sub.columns.size() != 1)
                throw JetError(QStringLiteral("IN 子查询只能返回一个字段"), e.position);
            items << sub.sql;
            text = text || sub.columns.first().type == VType::Text;
        } else {
            for (qsizetype i = 1; i < e.args.size(); ++i) {
                Gen item = valueGen(gen(e.args.at(i), scope));
                // The pair is coerced on a copy of left, so left's SQL is never rewritten. Only an
                // item can become a date, and only when left is a date and the item is text.
                Gen l = left;
                coercePair(l, item, e.args.at(i)->position);
                text = text || item.type == VType::Text;
                items << item.sql;
            }
        }
        QString lhs = left.sql;
        // NOCASE is added when any side is text and the left side is not a plain column. A column
        // keeps its declared collation.
        if (text && !left.column)
            lhs += QStringLiteral(" COLLATE NOCASE");
        g.sql = QStringLiteral("(%1 %2IN (%3))")
                    .arg(lhs,
                         e.negated ? QStringLiteral("NOT ") : QString(),
                         items.join(QStringLiteral(", ")));
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    case Expr::Between: {
        Gen x = valueGen(gen(e.args.at(0), scope));
        Gen low = valueGen(gen(e.args.at(1), scope));
        Gen high = valueGen(gen(e.args.at(2), scope));
        // A separate copy for the upper bound, so converting one bound cannot affect how the other
        // is coerced.
        Gen x2 = x;
        coercePair(x, low, e.args.at(1)->position);
        coercePair(x2, high, e.args.at(2)->position);
        QString lhs = x.sql;
        if ((x.type == VType::Text || low.type == VType::Text || high.type == VType::Text)
            && !x.column)
            lhs += QStringLiteral(" COLLATE NOCASE");
        g.sql = QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
                    .arg(lhs, e.negated ? QStringLiteral("NOT ") : QString(), low.sql, high.sql);
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    case Expr::Like: {
        Gen x = valueGen(gen(e.args.at(0), scope));
        Gen pattern = valueGen(gen(e.args.at(1), scope));
        QString subject = x.sql;
        // A Date subject is rendered as text with jet_cstr before matching, so LIKE patterns apply
        // to its text form.
        if (x.type == VType::Date)
            subject = QStringLiteral("jet_cstr(%1, 'd')").arg(x.sql);
        g.sql = QStringLiteral("(%1 %2LIKE %3)")
                    .arg(subject, e.negated ? QStringLiteral("NOT ") : QString(), pattern.sql);
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    case Expr::IsNull: {
        Gen x = valueGen(gen(e.args.at(0), scope));
        g.sql = QStringLiteral("(%1 IS %2NULL)")
                    .arg(x.sql, e.negated ? QStringLiteral("NOT ") : QString());
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    case Expr::Exists: {
        // An EXISTS subquery may return any number of columns. Only its SQL is used.
        GenQuery sub = genQuery(*e.query, &scope);
        g.sql = QStringLiteral("(EXISTS (%1))").arg(sub.sql);
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    case Expr::Subquery: {
        GenQuery sub = genQuery(*e.query, &scope);
        if (sub.columns.size() != 1)
            throw JetError(QStringLiteral("作为值的子查询只能返回一个字段"), e.position);
        g.sql = QStringLiteral("(%1)").arg(sub.sql);
        // A scalar subquery takes the type of its only column.
        g.type = sub.columns.first().type;
        return g;
    }
    }
    // Reached only for an expression kind that none of the cases handles.
    throw JetError(QStringLiteral("无法理解的表达式"), e.position);
}

namespace {

// An alias of the select list, as the expression it names.
const Gen *findAlias(Scope &scope, const QString &name)
{
    // The first alias with a case-insensitive name match wins. The caller copies the Gen at once,
    // before the alias list can grow.
    for (Scope::Alias &alias : scope.aliases) {
        if (sameName(alias.name, name))
            return &alias.gen;
    }
    return nullptr;
}

} // namespace

// Scopes are searched from the innermost outward. A qualified name is settled by the first source
// in a scope whose name matches the qualifier. An unqualified name checks aliases first when
// aliasesFirst is set, then every source of the scope, then aliases when aliasesVisible is set,
// and only then the outer scope.
Gen SqliteGenerator::Impl::genColumn(const Expr &e, Scope &scope)
{
    auto make = [&](const Source &source, const SourceColumn &column) {
        Gen g;
        // The source name and column name are quoted separately, giving e.g. "T"."Col". column is
        // set so that comparisons keep the column's own collation.
        g.sql = SqlText::quoteIdentifier(source.name) + QLatin1Char('.')
                + SqlText::quoteIdentifier(column.name);
        g.type = column.type;
        g.column = true;
        g.fieldType = column.fieldType;
        g.columnName = column.name;
        g.sourceName = source.name;
        return g;
    };
    for (Scope *s = &scope; s; s = s->outer) {
        if (!e.qualifier.isEmpty()) {
            for (const Source &source : s->sources) {
                if (!sameName(source.name, e.qualifier))
                    continue;
                if (const SourceColumn *column = source.column(e.text))
                    return make(source, *column);
                // Once the qualifier has matched a source, a missing column is an error. The
                // search does not continue outward.
                throw JetError(QStringLiteral("“%1”中没有字段“%2”").arg(e.qualifier, e.text),
                               e.position);
            }
            // No source in this scope carries the qualifier, so the search moves to the outer
            // scope.
            continue;
        }
        // The self-reference check applies only in the innermost scope. An outer query's alias of
        // the same name is not treated as circular.
        if (s == &scope && !s->definingAlias.isEmpty() && sameName(s->definingAlias, e.text))
            throw JetError(QStringLiteral("别名“%1”在其自身的定义中被引用，造成循环引用").arg(e.text),
                           e.position);
        if (s->aliasesFirst) {
            if (const Gen *alias = findAlias(*s, e.text))
                return *alias;
        }
        const Source *found = nullptr;
        const SourceColumn *foundColumn = nullptr;
        for (const Source &source : s->sources) {
            if (const SourceColumn *column = source.column(e.text)) {
                // A second source in the same scope with the column makes the name ambiguous, even
                // if an outer scope would also match.
                if (found)
                    throw JetError(QStringLiteral("字段“%1”有歧义：它同时存在于“%2”和“%3”中")
                                       .arg(e.text, found->name, source.name),
                                   e.position);
                found = &source;
                foundColumn = column;
            }
        }
        if (found)
            return make(*found, *foundColumn);
        if (s->aliasesVisible) {
            if (const Gen *alias = findAlias(*s, e.text))
                return *alias;
        }
    }
    // Both errors are raised only after every scope has been searched.
    if (!e.qualifier.isEmpty())
        throw JetError(QStringLiteral("未知的表或别名“%1”").arg(e.qualifier), e.position);
    throw JetError(QStringLiteral("未知的字段“%1”").arg(e.text), e.position);
}

Gen SqliteGenerator::Impl::toDate(Gen g, qsizetype position)
{
    // A string literal is parsed now and replaced by a numeric date constant. Text that is not a
    // date is a type-mismatch error at translation time.
    if (g.stringLiteral) {
        const auto serial = parseDateLiteral(g.literal);
        if (!serial)
            throw JetError(QStringLiteral("标准表达式中数据类型不匹配：“%1”不是日期").arg(g.literal),
                           position);
        Gen d;
        d.sql = numberText(*serial);
        d.type = VType::Date;
        return d;
    }
    // Other text or untyped values are converted at run time by jet_cdate. Values of other types
    // are returned unchanged.
    if (g.type == VType::Text || g.type == VType::Unknown) {
        g.sql = QStringLiteral("jet_cdate(%1)").arg(g.sql);
        g.type = VType::Date;
        g.column = false;
    }
    return g;
}

// Jet converts text compared with a date into a date.
void SqliteGenerator::Impl::coercePair(Gen &a, Gen &b, qsizetype position)
{
    // Only Text triggers the conversion. Unknown is left alone, e.g. DateCol = '1/2/2000' compares
    // against a numeric serial.
    if (a.type == VType::Date && (b.type == VType::Text))
        b = toDate(b, position);
    else if (b.type == VType::Date && (a.type == VType::Text))
        a = toDate(a, position);
}

Gen SqliteGenerator::Impl::genComparison(const QString &op, Gen a, Gen b, qsizetype position)
{
    // Predicates are turned into their -1/0 values first, so (a = b) = True compares -1 with -1.
    a = valueGen(a);
    b = valueGen(b);
    coercePair(a, b, position);
    QString left = a.sql;
    // NOCASE is added only when neither side is a plain column. A column on either side keeps its
    // declared collation.
    if ((a.type == VType::Text || b.type == VType::Text) && !a.column && !b.column)
        left += QStringLiteral(" COLLATE NOCASE");
    Gen g;
    g.sql = QStringLiteral("(%1 %2 %3)").arg(left, op == u"<>" ? QStringLiteral("<>") : op, b.sql);
    g.predicate = true;
    g.type = VType::Boolean;
    return g;
}

// Dates and booleans are rendered with jet_cstr and a kind hint, so they join as Jet text. Other
// values pass through value.
QString SqliteGenerator::Impl::textOf(const Gen &g)
{
    if (g.type == VType::Date || g.type == VType::Boolean)
        return QStringLiteral("jet_cstr(%1, %2)").arg(value(g), kindOf(g.type));
    return value(g);
}

Gen SqliteGenerator::Impl::genBinary(const Expr &e, Scope &scope)
{
    const QString &op = e.op;
    if (op == u"and" || op == u"or") {
        const Gen a = gen(e.args.at(0), scope);
        const Gen b = gen(e.args.at(1), scope);
        Gen g;
        // The operands are not passed through valueGen. Predicates stay in SQLite 1/0 form, and
        // other operands are read by SQLite as non-zero meaning true.
        g.sql = QStringLiteral("(%1 %2 %3)").arg(a.sql, op.toUpper(), b.sql);
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    if (op == u"xor") {
        const Gen a = gen(e.args.at(0), scope);
        const Gen b = gen(e.args.at(1), scope);
        Gen g;
        // Each side is compared with 0, so 1/0 predicates and -1/0 Jet booleans both give the
        // right parity.
        g.sql = QStringLiteral("((%1 <> 0) <> (%2 <> 0))").arg(a.sql, b.sql);
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    if (op == u"=" || op == u"<>" || op == u"<" || op == u">" || op == u"<=" || op == u">=")
        return genComparison(op, gen(e.args.at(0), scope), gen(e.args.at(1), scope), e.position);

    // Comparisons and logical operators returned above. From here on, operands are values, so a
    // predicate enters arithmetic as -1 or 0.
    const Gen a = valueGen(gen(e.args.at(0), scope));
    const Gen b = valueGen(gen(e.args.at(1), scope));
    Gen g;
    if (op == u"&") {
        g.sql = QStringLiteral("jet_concat(%1, %2)").arg(textOf(a), textOf(b));
        g.type = VType::Text;
        return g;
    }
    if (op == u"+") {
        // Text plus text or NULL, in either order, becomes SQLite concatenation with ||.
        if (a.type == VType::Text && (b.type == VType::Text || b.type == VType::Null)) {
            g.sql = QStringLiteral("(%1 || %2)").arg(a.sql, b.sql);
            g.type = VType::Text;
            return g;
        }
        if (b.type == VType::Text && a.type == VType::Null) {
            g.sql = QStringLiteral("(%1 || %2)").arg(a.sql, b.sql);
            g.type = VType::Text;
            return g;
        }
        // Numbers, dates and NULLs are added directly. A Date on either side gives Date, then Null
        // wins, and otherwise Booleans count as Integer, so Integer + Boolean gives Integer and
        // Integer + Float gives Float.
        if ((isNumeric(a.type) || a.type == VType::Date || a.type == VType::Null)
            && (isNumeric(b.type) || b.type == VType::Date || b.type == VType::Null)) {
            g.sql = QStringLiteral("(%1 + %2)").arg(a.sql, b.sql);
            if (a.type == VType::Date || b.type == VType::Date)
                g.type = VType::Date;
            else if (a.type == VType::Null || b.type == VType::Null)
                g.type = VType::Null;
            else
                g.type = merge(a.type == VType::Boolean ? VType::Integer : a.type,
                               b.type == VType::Boolean ? VType::Integer : b.type);
            return g;
        }
        // Which of adding and joining Jet does depends on the values.
        g.sql = QStringLiteral("jet_plus(%1, %2)").arg(a.sql, b.sql);
        g.type = VType::Unknown;
        return g;
    }
    // Text and untyped operands of -, * and ^ are converted with jet_cdbl. Other operands are used
    // as they are.
    auto numeric = [](const Gen &x) {
        if (x.type == VType::Text || x.type == VType::Unknown)
            return QStringLiteral("jet_cdbl(%1)").arg(x.sql);
        return x.sql;
    };
    if (op == u"-") {
        g.sql = QStringLiteral("(%1 - %2)").arg(numeric(a), numeric(b));
        // Date minus Date gives a Float count of days, and Date minus anything else stays a Date.
        // Otherwise Null wins, then all-integer operands give Integer, and everything else gives
        // Float.
        if (a.type == VType::Date && b.type == VType::Date)
            g.type = VType::Float;
        else if (a.type == VType::Date)
            g.type = VType::Date;
        else if (a.type == VType::Null || b.type == VType::Null)
            g.type = VType::Null;
        else if ((a.type == VType::Integer || a.type == VType::Boolean)
                 && (b.type == VType::Integer || b.type == VType::Boolean))
            g.type = VType::Integer;
        else
            g.type = VType::Float;
        return g;
    }
    if (op == u"*") {
        g.sql = QStringLiteral("(%1 * %2)").arg(numeric(a), numeric(b));
        g.type = (a.type == VType::Integer || a.type == VType::Boolean)
                         && (b.type == VType::Integer || b.type == VType::Boolean)
                     ? VType::Integer
                     : VType::Float;
        // This check comes after the integer rule, so a Null operand overrides it.
        if (a.type == VType::Null || b.type == VType::Null)
            g.type = VType::Null;
        return g;
    }
    if (op == u"/") {
        g.sql = QStringLiteral("jet_div(%1, %2)").arg(a.sql, b.sql);
        g.type = VType::Float;
        return g;
    }
    if (op == u"\\") {
        g.sql = QStringLiteral("jet_intdiv(%1, %2)").arg(a.sql, b.sql);
        g.type = VType::Integer;
        return g;
    }
    if (op == u"mod") {
        g.sql = QStringLiteral("jet_mod(%1, %2)").arg(a.sql, b.sql);
        g.type = VType::Integer;
        return g;
    }
    if (op == u"^") {
        g.sql = QStringLiteral("pow(%1, %2)").arg(numeric(a), numeric(b));
        g.type = VType::Float;
        return g;
    }
    throw JetError(QStringLiteral("未知的运算符“%1”").arg(op), e.position);
}

namespace {

// One row of the name-mapping table. A call is accepted only when its argument count lies between
// minArgs and maxArgs.
struct FunctionSpec
{
    const char *name;    // Jet's name, lower case
    const char *sqlName; // the SQLite function
    int minArgs;
    int maxArgs;  // -1: any number
    VType result; // Unknown: the first argument's type
};

// Functions that map one to one on a jet_ function or a SQLite built-in.
const FunctionSpec plainFunctions[] = {
    {"val", "jet_val", 1, 1, VType::Float},
    {"cdbl", "jet_cdbl", 1, 1, VType::Float},
    {"csng", "jet_csng", 1, 1, VType::Float},
    {"ccur", "jet_ccur", 1, 1, VType::Float},
    {"clng", "jet_clng", 1, 1, VType::Integer},
    {"cint", "jet_cint", 1, 1, VType::Integer},
    {"cbool", "jet_cbool", 1, 1, VType::Boolean},
    {"cdate", "jet_cdate", 1, 1, VType::Date},
    {"cvdate", "jet_cdate", 1, 1, VType::Date},
    {"datevalue", "jet_datevalue", 1, 1, VType::Date},
    {"timevalue", "jet_timevalue", 1, 1, VType::Date},
    {"str", "jet_str", 1, 1, VType::Text},
    {"isnumeric", "jet_isnumeric", 1, 1, VType::Boolean},
    {"isdate", "jet_isdate", 1, 1, VType::Boolean},
    {"left", "jet_left", 2, 2, VType::Text},
    {"right", "jet_right", 2, 2, VType::Text},
    {"mid", "jet_mid", 2, 3, VType::Text},
    {"len", "jet_len", 1, 1, VType::Integer},
    {"trim", "jet_trim", 1, 1, VType::Text},
    {"ltrim", "jet_ltrim", 1, 1, VType::Text},
    {"rtrim", "jet_rtrim", 1, 1, VType::Text},
    {"ucase", "jet_ucase", 1, 1, VType::Text},
    {"lcase", "jet_lcase", 1, 1, VType::Text},
    {"instr", "jet_instr", 2, 4, VType::Integer},
    {"space", "jet_space", 1, 1, VType::Text},
    {"string", "jet_string", 2, 2, VType::Text},
    {"replace", "jet_replace", 3, 3, VType::Text},
    {"strcomp", "jet_strcomp", 2, 3, VType::Integer},
    {"asc", "jet_asc", 1, 1, VType::Integer},
    {"chr", "jet_chr", 1, 1, VType::Text},
    {"round", "jet_round", 1, 2, VType::Float},
    {"sgn", "jet_sgn", 1, 1, VType::Integer},
    {"sqr", "jet_sqr", 1, 1, VType::Float},
    {"exp", "jet_exp", 1, 1, VType::Float},
    {"log", "jet_log", 1, 1, VType::Float},
    {"year", "jet_year", 1, 1, VType::Integer},
    {"month", "jet_month", 1, 1, VType::Integer},
    {"day", "jet_day", 1, 1, VType::Integer},
    {"hour", "jet_hour", 1, 1, VType::Integer},
    {"minute", "jet_minute", 1, 1, VType::Integer},
    {"second", "jet_second", 1, 1, VType::Integer},
    {"weekday", "jet_weekday", 1, 2, VType::Integer},
    {"date", "jet_date", 0, 0, VType::Date},
    {"now", "jet_now", 0, 0, VType::Date},
    {"time", "jet_time", 0, 0, VType::Date},
    {"dateadd", "jet_dateadd", 3, 3, VType::Date},
    {"datediff", "jet_datediff", 3, 4, VType::Integer},
    {"datepart", "jet_datepart", 2, 3, VType::Integer},
    {"dateserial", "jet_dateserial", 3, 3, VType::Date},
    {"timeserial", "jet_timeserial", 3, 3, VType::Date},
    {"abs", "abs", 1, 1, VType::Unknown},
};

// A linear, case-insensitive scan in which the first matching row wins. It returns nullptr when no
// row matches.
const FunctionSpec *findPlain(const QString &name)
{
    for (const FunctionSpec &entry : plainFunctions) {
        if (name.compare(QLatin1StringView(entry.name), Qt::CaseInsensitive) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Checks run in order: aggregates first, then the DISTINCT and "*" rejections, then the special
// forms, then the plain table. A name found nowhere is an error.
Gen SqliteGenerator::Impl::genFunction(const Expr &e, Scope &scope)
{
    const QString name = e.text.toLower();
    const qsizetype argc = e.args.size();
    auto requireArgs = [&](int low, int high) {
        if (argc < low || (high >= 0 && argc > high))
            throw JetError(QStringLiteral("函数 %1 的参数个数不对").arg(e.text), e.position);
    };
    // Each argument is translated afresh and turned into a value, so a predicate argument arrives
    // as -1/0.
    auto arg = [&](qsizetype i) { return valueGen(gen(e.args.at(i), scope)); };
    Gen g;

    // Aggregates.
    if (name == u"count" || name == u"sum" || name == u"avg" || name == u"max" || name == u"min") {
        requireArgs(1, 1);
        // "*" is accepted only as the sole, unqualified argument of Count. This check runs before
        // the general "*" rejection below.
        if (e.args.first()->kind == Expr::Star) {
            if (name != u"count" || !e.args.first()->qualifier.isEmpty())
                throw JetError(QStringLiteral("只有 Count 可以用“*”"), e.position);
            g.sql = QStringLiteral("count(*)");
            g.type = VType::Integer;
            return g;
        }
        Gen a = arg(0);
        QString inner = a.sql;
        // Sum and Avg of text or untyped values go through jet_cdbl. Count, Max and Min keep their
        // argument unchanged.
        if (name != u"count" && name != u"max" && name != u"min"
            && (a.type == VType::Text || a.type == VType::Unknown))
            inner = QStringLiteral("jet_cdbl(%1)").arg(a.sql);
        // Max and Min of computed text compare without case. A plain column is left with its
        // declared collation.
        if ((name == u"max" || name == u"min") && a.type == VType::Text && !a.column)
            inner += QStringLiteral(" COLLATE NOCASE");
        g.sql = QStringLiteral("%1(%2%3)")
                    .arg(name, e.distinct ? QStringLiteral("DISTINCT ") : QString(), inner);
        // Count gives Integer. Avg of a Date gives a Date, and anything else gives Float. Sum
        // keeps Date, gives Integer for Integer or Boolean, and Float otherwise. Max and Min keep
        // the argument's type.
        if (name == u"count")
            g.type = VType::Integer;
        else if (name == u"avg")
            g.type = a.type == VType::Date ? VType::Date : VType::Float;
        else if (name == u"sum")
            g.type = a.type == VType::Date                                    ? VType::Date
                     : (a.type == VType::Integer || a.type == VType::Boolean) ? VType::Integer
                                                                              : VType::Float;
        else
            g.type = a.type;
        return g;
    }
    if (e.distinct)
        throw JetError(QStringLiteral("函数 %1 不能用 DISTINCT").arg(e.text), e.position);
    for (const ExprPtr &a : e.args) {
        if (a->kind == Expr::Star)
            throw JetError(QStringLiteral("函数 %1 不能用“*”").arg(e.text), a->position);
    }

    if (name == u"iif") {
        requireArgs(3, 3);
        // The condition uses gen rather than arg, so a predicate stays in its SQLite 1/0 form for
        // the WHEN test.
        const Gen c = gen(e.args.at(0), scope);
        const Gen a = arg(1);
        const Gen b = arg(2);
        g.sql = QStringLiteral("(CASE WHEN %1 THEN %2 ELSE %3 END)").arg(c.sql, a.sql, b.sql);
        g.type = merge(a.type, b.type);
        return g;
    }
    if (name == u"switch") {
        // Switch needs condition/value pairs, so an odd count such as 3, or a count below 2, is
        // rejected.
        if (argc < 2 || argc % 2 != 0)
            throw JetError(QStringLiteral("函数 Switch 的参数应成对出现"), e.position);
        QString sql = QStringLiteral("(CASE");
        // The type starts as Null, so the first merge takes the first value's type.
        VType type = VType::Null;
        for (qsizetype i = 0; i < argc; i += 2) {
            const Gen c = gen(e.args.at(i), scope);
            const Gen v = arg(i + 1);
            sql += QStringLiteral(" WHEN %1 THEN %2").arg(c.sql, v.sql);
            type = merge(type, v.type);
        }
        g.sql = sql + QStringLiteral(" END)");
        g.type = type;
        return g;
    }
    if (name == u"choose") {
        // The first argument is the index. Only the choices from position 1 on are merged into the
        // type.
        requireArgs(2, -1);
        QStringList parts;
        VType type = VType::Null;
        for (qsizetype i = 0; i < argc; ++i) {
            const Gen a = arg(i);
            parts << a.sql;
            if (i > 0)
                type = merge(type, a.type);
        }
        g.sql = QStringLiteral("jet_choose(%1)").arg(parts.join(QStringLiteral(", ")));
        g.type = type;
        return g;
    }
    if (name == u"isnull") {
        requireArgs(1, 1);
        g.sql = QStringLiteral("(%1 IS NULL)").arg(arg(0).sql);
        g.predicate = true;
        g.type = VType::Boolean;
        return g;
    }
    if (name == u"nz") {
        requireArgs(1, 2);
        const Gen a = arg(0);
        Gen b;
        // Without a second argument, a NULL first argument becomes an empty text literal, and the
        // result keeps the first argument's type.
        b.sql = QStringLiteral("''");
        b.type = VType::Text;
        if (argc > 1)
            b = arg(1);
        g.sql = QStringLiteral("coalesce(%1, %2)").arg(a.sql, b.sql);
        g.type = argc > 1 ? merge(a.type, b.type) : a.type;
        return g;
    }
    if (name == u"cstr") {
        requireArgs(1, 1);
        const Gen a = arg(0);
        // kindOf passes the argument's type, so jet_cstr can render dates and booleans in their
        // own forms.
        g.sql = QStringLiteral("jet_cstr(%1, %2)").arg(a.sql, kindOf(a.type));
        g.type = VType::Text;
        return g;
    }
    if (name == u"format") {
        requireArgs(1, 2);
        const Gen a = arg(0);
        const QString pattern = argc > 1 ? arg(1).sql : QStringLiteral("''");
        g.sql = QStringLiteral("jet_format(%1, %2, %3)").arg(a.sql, pattern, kindOf(a.type));
        g.type = VType::Text;
        return g;
    }
    if (name == u"int" || name == u"fix") {
        requireArgs(1, 1);
        const Gen a = arg(0);
        // The SQL function is jet_int or jet_fix. A Date stays a Date, an Integer stays an
        // Integer, and any other type becomes Float.
        g.sql = QStringLiteral("jet_%1(%2)").arg(name, a.sql);
        g.type = a.type == VType::Date      ? VType::Date
                 : a.type == VType::Integer ? VType::Integer
                                            : VType::Float;
        return g;
    }
    if (const FunctionSpec *plain = findPlain(name)) {
        requireArgs(plain->minArgs, plain->maxArgs);
        QStringList parts;
        VType first = VType::Unknown;
        for (qsizetype i = 0; i < argc; ++i) {
            const Gen a = arg(i);
            if (i == 0)
                first = a.type;
            parts << a.sql;
        }
        g.sql = QStringLiteral("%1(%2)").arg(QLatin1StringView(plain->sqlName),
                                             parts.join(QStringLiteral(", ")));
        // A result of Unknown, used only by abs, takes the first argument's type. With no
        // arguments it stays Unknown.
        g.type = plain->result == VType::Unknown ? first : plain->result;
        return g;
    }
    throw JetError(QStringLiteral("表达式中有未定义的函数“%1”").arg(e.text), e.position);
}

// Adapts a value to the declared type of its target column for INSERT and UPDATE. NULL passes
// through unchanged, e.g. a Float stored into an Integer column becomes jet_clng(x), and a NULL
// stays NULL.
Gen SqliteGenerator::Impl::convertForColumn(Gen g, FieldType target, qsizetype position)
{
    g = valueGen(g);
    if (g.type == VType::Null)
        return g;
    switch (target) {
    case FieldType::DateTime:
        if (g.type == VType::Text || g.type == VType::Unknown)
            return toDate(g, position);
        return g;
    case FieldType::Boolean:
        // Any non-Boolean value is converted, including integers, so 5 becomes jet_cbool(5).
        if (g.type != VType::Boolean) {
            g.sql = QStringLiteral("jet_cbool(%1)").arg(g.sql);
            g.type = VType::Boolean;
        }
        return g;
    case FieldType::TinyInt:
    case FieldType::SmallInt:
    case FieldType::Integer:
        if (g.type == VType::Float || g.type == VType::Text || g.type == VType::Unknown) {
            g.sql = QStringLiteral("jet_clng(%1)").arg(g.sql);
            g.type = VType::Integer;
        }
        return g;
    case FieldType::Float:
    case FieldType::Currency:
        if (g.type == VType::Text || g.type == VType::Unknown) {
            g.sql = QStringLiteral("jet_cdbl(%1)").arg(g.sql);
            g.type = VType::Float;
        }
        return g;
    case FieldType::Text:
    case FieldType::Memo:
        // Only dates are rendered as text for text columns. Numbers and other types are stored as
        // they are.
        if (g.type == VType::Date) {
            g.sql = QStringLiteral("jet_cstr(%1, 'd')").arg(g.sql);
            g.type = VType::Text;
        }
        return g;
    // Blob and unknown targets take the value unchanged.
    default:
        return g;
    }
}

// ============================================================ queries

void SqliteGenerator::Impl::registerLeaves(const TableRefPtr &ref,
                                           Scope &scope,
                                           QHash<const TableRef *, QString> &leafSql)
{
    // Join nodes have no source. Recursing left then right registers leaves in textual order, and
    // the statement code later relies on this order.
    if (ref->kind == TableRef::Join) {
        registerLeaves(ref->left, scope, leafSql);
        registerLeaves(ref->right, scope, leafSql);
        return;
    }
    Source source;
    if (ref->kind == TableRef::Table) {
        const SchemaTable &info = tableInfo(ref->name, ref->position);
        // table is filled only for real tables. name is the alias if one was given, else the
        // schema's spelling of the table name.
        source.table = info.name;
        source.name = ref->alias.isEmpty() ? info.name : ref->alias;
        // Each column carries both its expression type and its declared type. The declared type
        // becomes the output field type when the column is selected as is.
        for (const SchemaColumn &c : info.columns)
            source.columns.append({c.name, fromFieldType(c.type), c.type});
        leafSql.insert(ref.get(),
                       ref->alias.isEmpty()
                           ? SqlText::quoteIdentifier(info.name)
                           : SqlText::quoteIdentifier(info.name) + QStringLiteral(" AS ")
                                 + SqlText::quoteIdentifier(ref->alias));
    } else {
        // A derived table sees the enclosing query's scope, not its siblings.
        GenQuery sub = genQuery(*ref->query, scope.outer);
        // Unaliased derived tables get a generated name so that their columns can still be
        // qualified.
        source.name = ref->alias.isEmpty() ? QStringLiteral("__q%1").arg(++m_derivedCounter)
                                           : ref->alias;
        for (const OutColumn &c : sub.columns)
            source.columns.append({c.name, c.type, c.fieldType});
        leafSql.insert(ref.get(),
                       QStringLiteral("(%1) AS %2")
                           .arg(sub.sql, SqlText::quoteIdentifier(source.name)));
    }
    // Names must be unique within this scope, compared without case. FROM T, T fails, but FROM T,
    // T AS U passes.
    for (const Source &existing : std::as_const(scope.sources)) {
        if (sameName(existing.name, source.name))
            throw JetError(QStringLiteral("FROM 子句中“%1”出现了两次，请给其中一个起别名")
                               .arg(source.name),
                           ref->position);
    }
    // The source is appended only after any subquery has been generated, so the derived table
    // cannot see itself.
    scope.sources.append(source);
}

QString SqliteGenerator::Impl::joinSql(const TableRefPtr &ref,
                                       Scope &scope,
                                       const QHash<const TableRef *, QString> &leafSql,
                                       bool top)
{
    // A leaf's text comes from registerLeaves. The right operand is parenthesised when it is
    // itself a join.
    if (ref->kind != TableRef::Join)
        return leafSql.value(ref.get());
    const QString left = joinSql(ref->left, scope, leafSql, true);
    const QString right = joinSql(ref->right, scope, leafSql, false);
    // Every leaf of the tree is registered before this call, so the ON condition can name any
    // source in the FROM list.
    const Gen on = gen(ref->on, scope);
    // Any join type other than "left" or "right" is emitted as INNER JOIN.
    const QString type = ref->joinType == u"left"    ? QStringLiteral("LEFT JOIN")
                         : ref->joinType == u"right" ? QStringLiteral("RIGHT JOIN")
                                                     : QStringLiteral("INNER JOIN");
    const QString sql = QStringLiteral("%1 %2 %3 ON %4").arg(left, type, right, on.sql);
    return top ? sql : QStringLiteral("(%1)").arg(sql);
}

namespace {

QString effectiveName(const TableRef &ref)
{
    // The name a FROM item is known by: its alias if it has one, else its table name.
    return ref.alias.isEmpty() ? ref.name : ref.alias;
}

void collectLeaves(const TableRefPtr &ref, QVector<TableRefPtr> &out)
{
    // Appends the leaves of a join tree in left-to-right order.
    if (ref->kind == TableRef::Join) {
        collectLeaves(ref->left, out);
        collectLeaves(ref->right, out);
    } else {
        out.append(ref);
    }
}

} // namespace

// Jet's FROM list may name its tables first and join them afterwards:
// "from CGSHZB Z, GYS K, Z inner join K on ..." is the join of Z and K, not a
// cross product with a second copy of them.
QString SqliteGenerator::Impl::genFrom(const QVector<TableRefPtr> &items,
                                       Scope &scope,
                                       QString *firstTable)
{
    // FROM items are split into standalone leaves, which may be tables or derived tables, and join
    // trees.
    QVector<TableRefPtr> declared;
    QVector<TableRefPtr> joins;
    for (const TableRefPtr &item : items)
        (item->kind == TableRef::Join ? joins : declared).append(item);

    QVector<TableRefPtr> parts;
    if (joins.isEmpty()) {
        parts = declared;
    } else {
        QSet<const TableRef *> used;
        // Copies each join node, so the parsed tree is not modified. An unaliased table leaf whose
        // name matches a declared item's alias or name is replaced by that declared item, which is
        // marked as used. For example, a declared T AS A makes a later join leaf A refer to T AS
        // A.
        std::function<TableRefPtr(const TableRefPtr &)> resolve =
            [&](const TableRefPtr &ref) -> TableRefPtr {
            if (ref->kind == TableRef::Join) {
                auto copy = std::make_shared<TableRef>(*ref);
                copy->left = resolve(ref->left);
                copy->right = resolve(ref->right);
                return copy;
            }
            if (ref->kind == TableRef::Table && ref->alias.isEmpty()) {
                for (const TableRefPtr &d : declared) {
                    if (sameName(effectiveName(*d), ref->name)) {
                        used.insert(d.get());
                        return d;
                    }
                }
            }
            return ref;
        };
        // A component is one joined tree built so far, together with the set of leaf pointers
        // inside it. No leaf belongs to two components.
        struct Component
        {
            TableRefPtr tree;
            QSet<const TableRef *> members;
        };
        QVector<Component> components;
        auto componentOf = [&](const TableRef *leaf) -> int {
            for (int i = 0; i < components.size(); ++i) {
                if (components[i].members.contains(leaf))
                    return i;
            }
            return -1;
        };
        for (const TableRefPtr &item : joins) {
            const TableRefPtr resolved = resolve(item);
            // Walk the left-deep chain of this item from its first table.
            QVector<TableRefPtr> chain;
            TableRefPtr node = resolved;
            while (node->kind == TableRef::Join) {
                chain.prepend(node);
                node = node->left;
            }
            // The chain's first table continues the component that already holds it, or else
            // starts a new one.
            int current = componentOf(node.get());
            if (current < 0) {
                components.append({node, {node.get()}});
                current = int(components.size()) - 1;
            }
            for (const TableRefPtr &step : chain) {
                QVector<TableRefPtr> rightLeaves;
                collectLeaves(step->right, rightLeaves);
                int other = -1;
                // A right-side leaf already in the current component would be joined twice, which
                // is an error. A leaf in another component merges that component in, and when
                // several do, the last one found is used.
                for (const TableRefPtr &leaf : rightLeaves) {
                    const int c = componentOf(leaf.get());
                    if (c == current)
                        throw JetError(QStringLiteral("联接中的“%1”已经联接过了")
                                           .arg(effectiveName(*leaf)),
                                       step->position);
                    if (c >= 0)
                        other = c;
                }
                // Copies the step's join type and condition, and puts the current component's tree
                // on the left.
                auto join = std::make_shared<TableRef>(*step);
                join->left = components[current].tree;
                if (other >= 0) {
                    // The other component's tree becomes the right operand and its members join
                    // the current component. Removing it shifts later indexes, so with components
                    // [X, Y], current 1 and other 0, current becomes 0.
                    join->right = components[other].tree;
                    components[current].members.unite(components[other].members);
                    components.removeAt(other);
                    if (other < current)
                        --current;
                } else {
                    // With no overlap, the step's own right subtree is used, and its leaves join
                    // the current component.
                    join->right = step->right;
                    for (const TableRefPtr &leaf : rightLeaves)
                        components[current].members.insert(leaf.get());
                }
                components[current].tree = join;
            }
        }
        // Joined components come first, followed by the declared items that no join used, in their
        // original order. All of them are joined by commas.
        for (const Component &c : components)
            parts.append(c.tree);
        for (const TableRefPtr &d : declared) {
            if (!used.contains(d.get()))
                parts.append(d);
        }
    }

    // Every part is registered before any part is rendered, so the ON conditions can refer to any
    // part.
    QHash<const TableRef *, QString> leafSql;
    for (const TableRefPtr &part : parts)
        registerLeaves(part, scope, leafSql);
    // Empty when the first source is a derived table, because only table sources carry a table
    // name.
    if (firstTable && !scope.sources.isEmpty())
        *firstTable = scope.sources.first().table;
    QStringList sql;
    for (const TableRefPtr &part : parts)
        sql << joinSql(part, scope, leafSql, true);
    return sql.join(QStringLiteral(", "));
}

QString SqliteGenerator::Impl::orderTerm(const OrderItem &item, const Gen &g)
{
    // value is used, so a predicate sorts as its -1/0 value. Computed text sorts without case, and
    // DESC comes after the collation.
    QString term = value(g);
    if (g.type == VType::Text && !g.column)
        term += QStringLiteral(" COLLATE NOCASE");
    if (item.descending)
        term += QStringLiteral(" DESC");
    return term;
}

// collateText is set by genQuery for the branches of a distinct UNION, so their computed text
// columns compare without case.
GenQuery SqliteGenerator::Impl::genSelect(const Select &s,
                                          Scope *outer,
                                          const QVector<OrderItem> &order,
                                          bool collateText)
{
    // SELECT ... INTO is rejected before any other part of the query is translated.
    if (!s.into.isEmpty())
        throw JetError(QStringLiteral(
                           "不支持 SELECT ... INTO，请先建表再用 INSERT INTO ... SELECT"),
                       s.position);
    Scope scope;
    scope.outer = outer;
    GenQuery result;
    QString from;
    // FROM is built first, so the select list and every later clause can resolve names against its
    // sources.
    if (!s.from.isEmpty())
        from = genFrom(s.from, scope, &result.firstTable);

    // The select list; an alias may be used by the items after it.
    struct Item
    {
        Gen gen;
        QString name;
        bool named = false;      // an alias was given
        bool fromColumn = false; // a plain column without alias
        QString qualified;       // source.column, for duplicate names
    };
    QVector<Item> items;
    // In the select list, an earlier alias takes priority over a column of the same name.
    scope.aliasesVisible = true;
    scope.aliasesFirst = true;
    // Unnamed expressions are called Expr1000, Expr1001 and so on, in select-list order.
    int exprCounter = 1000;
    for (const SelectItem &selectItem : s.items) {
        const Expr &e = *selectItem.expr;
        // "*" expands to every column of every source, or of the qualifier's source only, in
        // source order. These items are never added as aliases.
        if (e.kind == Expr::Star) {
            bool any = false;
            for (const Source &source : std::as_const(scope.sources)) {
                if (!e.qualifier.isEmpty() && !sameName(source.name, e.qualifier))
                    continue;
                any = true;
                for (const SourceColumn &column : source.columns) {
                    Item item;
                    item.gen.sql = SqlText::quoteIdentifier(source.name) + QLatin1Char('.')
                                   + SqlText::quoteIdentifier(column.name);
                    item.gen.type = column.type;
                    item.gen.column = true;
                    item.gen.fieldType = column.fieldType;
                    item.name = column.name;
                    item.fromColumn = true;
                    item.qualified = source.name + QLatin1Char('.') + column.name;
                    items.append(item);
                }
            }
            if (!any)
                throw JetError(e.qualifier.isEmpty()
                                   ? QStringLiteral("没有 FROM 子句时不能用“*”")
                                   : QStringLiteral("未知的表或别名“%1”").arg(e.qualifier),
                               e.position);
            continue;
        }
        Item item;
        // definingAlias is set only while this item is translated, so genColumn can catch a
        // reference to the item's own alias.
        scope.definingAlias = selectItem.alias;
        item.gen = valueGen(gen(selectItem.expr, scope));
        scope.definingAlias.clear();
        if (!selectItem.alias.isEmpty()) {
            item.name = selectItem.alias;
            item.named = true;
        } else if (item.gen.column && e.kind == Expr::Column) {
            // Jet names the column as the statement spells it.
            item.name = e.text;
            item.fromColumn = true;
            // qualified uses the qualifier as written, or the resolved source's name, and is used
            // only to rename clashing columns.
            item.qualified = (e.qualifier.isEmpty() ? item.gen.sourceName : e.qualifier)
                             + QLatin1Char('.') + e.text;
        } else {
            item.name = QStringLiteral("Expr%1").arg(exprCounter++);
        }
        if (item.named) {
            // The alias stores the item's Gen. Its SQL is parenthesised unless it is a bare column
            // or a string literal, so it stays one operand when pasted into later items and
            // clauses.
            Gen aliased = item.gen;
            if (!aliased.column && !aliased.stringLiteral)
                aliased.sql = QStringLiteral("(%1)").arg(aliased.sql);
            scope.aliases.append({item.name, aliased});
        }
        items.append(item);
    }
    // Two plain columns of the same name are told apart by their source.
    // (The same column selected twice keeps its plain name: it is one column.)
    QHash<QString, QSet<QString>> origins; // name -> the distinct things it names
    // Maps each lower-case name to the distinct things it names. Plain columns count by their
    // qualified name. Other items count by a newline-prefixed name, which never equals a qualified
    // one. A.ID with B.ID gives two origins, and both are renamed A.ID and B.ID. A.ID selected
    // twice gives one origin and stays ID.
    for (const Item &item : std::as_const(items))
        origins[item.name.toLower()].insert(item.fromColumn ? item.qualified.toLower()
                                                            : QStringLiteral("\n") + item.name);
    for (Item &item : items) {
        // Only plain columns are renamed. An alias that clashes with a column keeps its name, and
        // the column takes its qualified name.
        if (item.fromColumn && origins.value(item.name.toLower()).size() > 1)
            item.name = item.qualified;
    }

    QStringList selectList;
    for (const Item &item : std::as_const(items)) {
        QString sql = item.gen.sql;
        // Rows that differ only in the case of their text are the same row to Jet.
        if ((s.distinct || collateText) && item.gen.type == VType::Text && !item.gen.column)
            sql += QStringLiteral(" COLLATE NOCASE");
        selectList << sql + QStringLiteral(" AS ") + SqlText::quoteIdentifier(item.name);
        OutColumn column;
        column.name = item.name;
        column.type = item.gen.type;
        // A plain column reports its declared type. Any other item reports the type mapped from
        // its VType.
        column.fieldType = item.gen.column ? item.gen.fieldType : toFieldType(item.gen.type);
        result.columns.append(column);
    }

    QString tail;
    if (!from.isEmpty())
        tail += QStringLiteral(" FROM ") + from;
    scope.aliasesFirst = false;
    scope.aliasesVisible = false; // Jet reads a name in WHERE as a field, never as an alias
    if (s.where)
        tail += QStringLiteral(" WHERE ") + gen(s.where, scope).sql;
    // GROUP BY, HAVING and ORDER BY see aliases again, but only after columns, because
    // aliasesFirst stays off.
    scope.aliasesVisible = true;
    if (!s.groupBy.isEmpty()) {
        QStringList terms;
        for (const ExprPtr &e : s.groupBy) {
            const Gen g = valueGen(gen(e, scope));
            // Computed text groups without case. Plain columns keep their declared collation.
            terms << (g.type == VType::Text && !g.column ? g.sql + QStringLiteral(" COLLATE NOCASE")
                                                         : g.sql);
        }
        tail += QStringLiteral(" GROUP BY ") + terms.join(QStringLiteral(", "));
    }
    if (s.having)
        tail += QStringLiteral(" HAVING ") + gen(s.having, scope).sql;

    QStringList orderTerms;
    for (const OrderItem &item : order) {
        // A numeric sort key is a 1-based select-list position, and a fraction is truncated, e.g.
        // ORDER BY 2 sorts by the second item, and 2.7 also means 2.
        if (item.expr->kind == Expr::Number) {
            const int ordinal = int(item.expr->number);
            if (ordinal < 1 || ordinal > items.size())
                throw JetError(QStringLiteral("ORDER BY 的序号 %1 超出了字段个数").arg(ordinal),
                               item.expr->position);
            orderTerms << orderTerm(item, items.at(ordinal - 1).gen);
            continue;
        }
        orderTerms << orderTerm(item, gen(item.expr, scope));
    }

    const QString head = s.distinct ? QStringLiteral("SELECT DISTINCT ")
                                    : QStringLiteral("SELECT ");
    // A negative top means the query has no TOP clause.
    if (s.top < 0) {
        result.sql = head + selectList.join(QStringLiteral(", ")) + tail;
        if (!orderTerms.isEmpty())
            result.sql += QStringLiteral(" ORDER BY ") + orderTerms.join(QStringLiteral(", "));
        return result;
    }
    if (orderTerms.isEmpty()) {
        result.sql = head + selectList.join(QStringLiteral(", ")) + tail;
        // A percentage rounds up with integer arithmetic. For 7 rows at TOP 50 PERCENT, (7 * 50 +
        // 99) / 100 = 4 rows.
        if (s.topPercent)
            result.sql
                = QStringLiteral(
                      "SELECT * FROM (%1) LIMIT (SELECT (count(*) * %2 + 99) / 100 FROM (%1))")
                      .arg(result.sql)
                      .arg(s.top);
        else
            result.sql += QStringLiteral(" LIMIT %1").arg(s.top);
        return result;
    }
    // Jet's TOP n keeps every row tied with the n-th on the sort keys.
    QStringList names;
    // The outer select lists only the item names, so the __jet_rank and __jet_count helper columns
    // do not reach the result.
    for (const Item &item : std::as_const(items))
        names << SqlText::quoteIdentifier(item.name);
    // RANK gives tied rows the same number. For TOP 2 over sort values 5, 7, 7, 9 the ranks are 1,
    // 2, 2, 4, so three rows are kept.
    const QString window = QStringLiteral("RANK() OVER (ORDER BY %1) AS \"__jet_rank\"")
                               .arg(orderTerms.join(QStringLiteral(", ")));
    QString limit = QString::number(s.top);
    QString counted;
    if (s.topPercent) {
        // For a percentage, the window's total row count replaces the fixed limit and is rounded
        // up in the same way as above.
        counted = QStringLiteral(", count(*) OVER () AS \"__jet_count\"");
        limit = QStringLiteral("((\"__jet_count\" * %1 + 99) / 100)").arg(s.top);
    }
    result.sql
        = QStringLiteral(
              "SELECT %1 FROM (%2%3, %4%5%6) WHERE \"__jet_rank\" <= %7 ORDER BY \"__jet_rank\"")
              .arg(names.join(QStringLiteral(", ")),
                   head,
                   selectList.join(QStringLiteral(", ")),
                   window,
                   counted,
                   tail,
                   limit);
    return result;
}

GenQuery SqliteGenerator::Impl::genQuery(const Query &q, Scope *outer)
{
    if (q.branches.size() == 1) {
        const Select &only = *q.branches.first();
        // With a single branch, a query-level ORDER BY replaces the branch's own ORDER BY.
        return genSelect(only, outer, q.orderBy.isEmpty() ? only.orderBy : q.orderBy);
    }
    QVector<GenQuery> branches;
    // If any link is a plain UNION, duplicates are removed, so every branch gets collateText and
    // case-only differences count as equal.
    const bool distinctUnion = q.unionAll.contains(false);
    for (const auto &branch : q.branches) {
        GenQuery g = genSelect(*branch, outer, branch->orderBy, distinctUnion);
        // A branch with its own ORDER BY or TOP is wrapped, so its ordering and limit stay inside
        // that branch rather than the compound.
        if (!branch->orderBy.isEmpty() || branch->top >= 0)
            g.sql = QStringLiteral("SELECT * FROM (%1)").arg(g.sql);
        // Every branch must have as many columns as the first.
        if (!branches.isEmpty() && g.columns.size() != branches.first().columns.size())
            throw JetError(QStringLiteral("联合查询中各部分的字段个数不同"), branch->position);
        branches.append(g);
    }
    // Column types across the branches; text and dates meet as text.
    const qsizetype width = branches.first().columns.size();
    // Each slot's type is merged over all branches. A slot where text meets a date is typed Text.
    QVector<VType> types(width, VType::Null);
    QVector<bool> textAndDate(width, false);
    for (qsizetype c = 0; c < width; ++c) {
        bool hasText = false, hasDate = false;
        for (const GenQuery &b : std::as_const(branches)) {
            types[c] = merge(types[c], b.columns[c].type);
            hasText = hasText || b.columns[c].type == VType::Text;
            hasDate = hasDate || b.columns[c].type == VType::Date;
        }
        textAndDate[c] = hasText && hasDate;
        if (textAndDate[c])
            types[c] = VType::Text;
    }
    GenQuery result;
    result.firstTable = branches.first().firstTable;
    for (qsizetype i = 0; i < branches.size(); ++i) {
        GenQuery &b = branches[i];
        bool convert = false;
        // A branch is wrapped only if one of its date columns sits in a text/date slot. Those
        // columns are rendered with jet_cstr under their own names.
        for (qsizetype c = 0; c < width; ++c)
            convert = convert || (textAndDate[c] && b.columns[c].type == VType::Date);
        if (convert) {
            QStringList list;
            for (qsizetype c = 0; c < width; ++c) {
                const QString name = SqlText::quoteIdentifier(b.columns[c].name);
                list << ((textAndDate[c] && b.columns[c].type == VType::Date)
                             ? QStringLiteral("jet_cstr(%1, 'd') AS %1").arg(name)
                             : name);
            }
            b.sql = QStringLiteral("SELECT %1 FROM (%2)").arg(list.join(QStringLiteral(", ")), b.sql);
        }
        if (i > 0)
            result.sql += q.unionAll.at(i - 1) ? QStringLiteral(" UNION ALL ")
                                               : QStringLiteral(" UNION ");
        result.sql += b.sql;
    }
    for (qsizetype c = 0; c < width; ++c) {
        // Names and field types come from the first branch. The field type is rederived only where
        // the merged type differs.
        OutColumn column = branches.first().columns[c];
        if (column.type != types[c]) {
            column.type = types[c];
            column.fieldType = toFieldType(types[c]);
        }
        result.columns.append(column);
    }
    if (!q.orderBy.isEmpty()) {
        QStringList terms;
        for (const OrderItem &item : q.orderBy) {
            int ordinal = -1;
            // A union sort key is either a 1-based position or the name of a result column,
            // spelled plainly or as qualifier.column. Anything else is an error. The key is
            // emitted as a position number.
            if (item.expr->kind == Expr::Number) {
                ordinal = int(item.expr->number);
            } else if (item.expr->kind == Expr::Column) {
                for (qsizetype c = 0; c < width; ++c) {
                    if (sameName(result.columns[c].name, item.expr->text)
                        || sameName(result.columns[c].name,
                                    item.expr->qualifier + QLatin1Char('.') + item.expr->text)) {
                        ordinal = int(c) + 1;
                        break;
                    }
                }
            }
            if (ordinal < 1 || ordinal > width)
                throw JetError(QStringLiteral("联合查询的 ORDER BY 只能用查询结果中的字段"),
                               item.expr->position);
            QString term = QString::number(ordinal);
            // A slot whose merged type is Text sorts without case.
            if (types[ordinal - 1] == VType::Text)
                term += QStringLiteral(" COLLATE NOCASE");
            if (item.descending)
                term += QStringLiteral(" DESC");
            terms << term;
        }
        result.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
    }
    return result;
}

// ============================================================ statements

namespace {

// Maps a Jet type name, compared in lower case, to the declared type of the SQLite column. Text
// types become VARCHAR(n) COLLATE NOCASE, where a size of zero or less gives 255. Counter types
// become INTEGER and set autoIncrement. Unknown names throw.
QString declaredType(const ColumnDef &def, qsizetype position, bool *autoIncrement)
{
    const QString t = def.type.toLower();
    *autoIncrement = false;
    if (t == u"text" || t == u"char" || t == u"varchar" || t == u"nvarchar" || t == u"nchar"
        || t == u"string" || t == u"character") {
        if (def.size <= 0 && (t == u"text"))
            return QStringLiteral("VARCHAR(255) COLLATE NOCASE");
        return QStringLiteral("VARCHAR(%1) COLLATE NOCASE").arg(def.size > 0 ? def.size : 255);
    }
    if (t == u"memo" || t == u"longtext" || t == u"long text" || t == u"ntext" || t == u"note")
        return QStringLiteral("LONGTEXT COLLATE NOCASE");
    if (t == u"int" || t == u"integer" || t == u"long" || t == u"integer4" || t == u"int4")
        return QStringLiteral("INTEGER");
    if (t == u"smallint" || t == u"short" || t == u"integer2")
        return QStringLiteral("SMALLINT");
    if (t == u"byte" || t == u"tinyint" || t == u"integer1")
        return QStringLiteral("TINYINT");
    if (t == u"float" || t == u"double" || t == u"double precision" || t == u"real"
        || t == u"single" || t == u"numeric" || t == u"decimal" || t == u"number" || t == u"float8"
        || t == u"float4")
        return QStringLiteral("FLOAT");
    if (t == u"money" || t == u"currency")
        return QStringLiteral("CURRENCY");
    if (t == u"datetime" || t == u"date" || t == u"time" || t == u"timestamp")
        return QStringLiteral("DATETIME");
    if (t == u"bit" || t == u"yesno" || t == u"logical" || t == u"logical1" || t == u"boolean")
        return QStringLiteral("BIT");
    if (t == u"image" || t == u"oleobject" || t == u"longbinary" || t == u"binary"
        || t == u"varbinary" || t == u"general")
        return QStringLiteral("BLOB");
    if (t == u"counter" || t == u"autoincrement" || t == u"identity") {
        *autoIncrement = true;
        return QStringLiteral("INTEGER");
    }
    throw JetError(QStringLiteral("未知的字段类型“%1”").arg(def.type), position);
}

QString columnDefinition(const ColumnDef &def, qsizetype position, bool singleKey)
{
    bool autoIncrement = false;
    QString sql = SqlText::quoteIdentifier(def.name) + QLatin1Char(' ')
                  + declaredType(def, position, &autoIncrement);
    // An auto-increment column returns at once as INTEGER PRIMARY KEY AUTOINCREMENT. Any NOT NULL
    // or default on it is not added.
    if (autoIncrement)
        return sql + QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
    if (def.primaryKey && singleKey)
        sql += QStringLiteral(" PRIMARY KEY");
    // A primary key is always NOT NULL, whether or not it is declared inline.
    if (def.notNull || def.primaryKey)
        sql += QStringLiteral(" NOT NULL");
    // The default value is appended exactly as it was written in the statement.
    if (!def.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + def.defaultValue;
    return sql;
}

} // namespace

Translation SqliteGenerator::Impl::generate(const Statement &s)
{
    Translation t;
    switch (s.kind) {
    case Statement::SelectStatement: {
        GenQuery q = genQuery(*s.query, nullptr);
        t.sql = q.sql;
        t.returnsRows = true;
        // updateTable is the first FROM table of the query, or empty when there is none or it is a
        // derived table.
        t.updateTable = q.firstTable;
        for (const OutColumn &c : q.columns)
            t.columns.append({c.name, c.fieldType});
        return t;
    }
    case Statement::Insert: {
        const SchemaTable &info = tableInfo(s.table, s.position);
        QVector<const SchemaColumn *> targets;
        // Without a column list, the targets are all schema columns in schema order.
        if (s.columns.isEmpty()) {
            for (const SchemaColumn &c : info.columns)
                targets.append(&c);
        } else {
            for (const QString &name : s.columns) {
                const SchemaColumn *c = info.column(name);
                if (!c)
                    throw JetError(QStringLiteral("INSERT INTO 语句中有未知的字段名“%1”").arg(name),
                                   s.position);
                targets.append(c);
            }
        }
        QStringList names;
        for (const SchemaColumn *c : targets)
            names << SqlText::quoteIdentifier(c->name);
        t.sql = QStringLiteral("INSERT INTO %1 (%2) ")
                    .arg(SqlText::quoteIdentifier(info.name), names.join(QStringLiteral(", ")));
        if (s.query) {
            GenQuery q = genQuery(*s.query, nullptr);
            // The query's column count must equal the number of targets.
            if (q.columns.size() != targets.size())
                throw JetError(QStringLiteral("查询的字段个数（%1）与目标字段个数（%2）不同")
                                   .arg(q.columns.size())
                                   .arg(targets.size()),
                               s.position);
            QStringList converted;
            bool needed = false;
            for (qsizetype i = 0; i < targets.size(); ++i) {
                Gen g;
                g.sql = SqlText::quoteIdentifier(q.columns[i].name);
                g.type = q.columns[i].type;
                Gen c = convertForColumn(g, targets[i]->type, s.position);
                // The query is wrapped in a converting SELECT only if some column actually needed
                // a conversion. The conversions refer to the query's output names.
                needed = needed || c.sql != g.sql;
                converted << c.sql;
            }
            t.sql += needed ? QStringLiteral("SELECT %1 FROM (%2)")
                                  .arg(converted.join(QStringLiteral(", ")), q.sql)
                            : q.sql;
            return t;
        }
        QStringList rows;
        // VALUES rows are translated in an empty scope, so any column reference is reported as an
        // unknown field.
        Scope scope;
        for (const QVector<ExprPtr> &row : s.values) {
            if (row.size() != targets.size())
                throw JetError(QStringLiteral("值的个数（%1）与字段个数（%2）不同")
                                   .arg(row.size())
                                   .arg(targets.size()),
                               s.position);
            QStringList values;
            for (qsizetype i = 0; i < row.size(); ++i)
                values << convertForColumn(gen(row[i], scope), targets[i]->type, row[i]->position)
                              .sql;
            rows << QStringLiteral("(%1)").arg(values.join(QStringLiteral(", ")));
        }
        t.sql += QStringLiteral("VALUES ") + rows.join(QStringLiteral(", "));
        return t;
    }
    case Statement::Update: {
        Scope scope;
        QString target;
        QString fromClause;
        QString joinCondition;
        QString targetName;
        if (s.updateFrom) {
            // update A inner join B on c set ... : SQLite's UPDATE ... FROM.
            const TableRefPtr &join = s.updateFrom;
            // Only an INNER JOIN whose left side is a table is supported. That table becomes the
            // one that is updated.
            if (join->joinType != u"inner" || join->left->kind != TableRef::Table)
                throw JetError(QStringLiteral("多表更新只支持 INNER JOIN"), join->position);
            QHash<const TableRef *, QString> leafSql;
            // The whole join is registered. Left-first order makes the target table the first
            // source, and both sides can be used in SET and WHERE.
            registerLeaves(join, scope, leafSql);
            const TableRef &first = *join->left;
            target = leafSql.value(&first);
            targetName = scope.sources.first().name;
            // The right side becomes SQLite's FROM clause. The ON condition is moved into WHERE
            // and ANDed with any WHERE of the statement.
            fromClause = joinSql(join->right, scope, leafSql, true);
            joinCondition = gen(join->on, scope).sql;
        } else {
            // A single-table UPDATE builds a table reference by hand, so its alias is handled
            // exactly as in a FROM clause.
            auto ref = std::make_shared<TableRef>();
            ref->kind = TableRef::Table;
            ref->name = s.table;
            ref->alias = s.alias;
            ref->position = s.position;
            QHash<const TableRef *, QString> leafSql;
            registerLeaves(ref, scope, leafSql);
            target = leafSql.value(ref.get());
            targetName = scope.sources.first().name;
        }
        // The target's schema is looked up again to give SET its column list and declared types.
        const SchemaTable &info = tableInfo(scope.sources.first().table, s.position);
        QStringList sets;
        for (const auto &assignment : s.assignments) {
            const Expr &column = *assignment.first;
            // A qualified assignment target must name the target's alias or name, or the table
            // itself.
            if (!column.qualifier.isEmpty() && !sameName(column.qualifier, targetName)
                && !sameName(column.qualifier, info.name))
                throw JetError(QStringLiteral("只能更新表“%1”的字段").arg(info.name),
                               column.position);
            const SchemaColumn *c = info.column(column.text);
            if (!c)
                throw JetError(QStringLiteral("表“%1”中没有字段“%2”").arg(info.name, column.text),
                               column.position);
            // Each assigned value is converted for the declared type of its column.
            const Gen value = convertForColumn(gen(assignment.second, scope),
                                               c->type,
                                               assignment.second->position);
            sets << SqlText::quoteIdentifier(c->name) + QStringLiteral(" = ") + value.sql;
        }
        t.sql = QStringLiteral("UPDATE %1 SET %2").arg(target, sets.join(QStringLiteral(", ")));
        QStringList conditions;
        if (!joinCondition.isEmpty()) {
            t.sql += QStringLiteral(" FROM ") + fromClause;
            conditions << joinCondition;
        }
        if (s.where)
            conditions << gen(s.where, scope).sql;
        if (!conditions.isEmpty())
            t.sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        return t;
    }
    case Statement::Delete: {
        Scope scope;
        // DELETE builds a table reference by hand, the same way a single-table UPDATE does, so the
        // WHERE clause can use the alias.
        auto ref = std::make_shared<TableRef>();
        ref->kind = TableRef::Table;
        ref->name = s.table;
        ref->alias = s.alias;
        ref->position = s.position;
        QHash<const TableRef *, QString> leafSql;
        registerLeaves(ref, scope, leafSql);
        t.sql = QStringLiteral("DELETE FROM ") + leafSql.value(ref.get());
        if (s.where)
            t.sql += QStringLiteral(" WHERE ") + gen(s.where, scope).sql;
        return t;
    }
    case Statement::CreateTable: {
        // The table must not already exist according to the schema.
        if (m_schema.describeTable(s.table))
            throw JetError(QStringLiteral("表“%1”已经存在").arg(s.table), s.position);
        QStringList parts;
        int keys = 0;
        for (const ColumnDef &def : s.columnDefs)
            keys += def.primaryKey ? 1 : 0;
        for (const ColumnDef &def : s.columnDefs)
            parts << columnDefinition(def, s.position, keys == 1 && s.primaryKey.isEmpty());
        QStringList keyColumns = s.primaryKey;
        // Several marked columns are added to the table-level key list. For example, marking a and
        // b gives PRIMARY KEY (a, b), with neither key declared inline.
        if (keys > 1) {
            for (const ColumnDef &def : s.columnDefs) {
                if (def.primaryKey)
                    keyColumns << def.name;
            }
        }
        if (!keyColumns.isEmpty()) {
            QStringList quoted;
            for (const QString &k : keyColumns)
                quoted << SqlText::quoteIdentifier(k);
            parts << QStringLiteral("PRIMARY KEY (%1)").arg(quoted.join(QStringLiteral(", ")));
        }
        t.sql = QStringLiteral("CREATE TABLE %1 (%2)")
                    .arg(SqlText::quoteIdentifier(s.table), parts.join(QStringLiteral(", ")));
        t.changesSchema = true;
        return t;
    }
    case Statement::DropTable: {
        const SchemaTable &info = tableInfo(s.table, s.position);
        // The table must exist, and the schema's spelling of its name is used.
        t.sql = QStringLiteral("DROP TABLE %1").arg(SqlText::quoteIdentifier(info.name));
        t.changesSchema = true;
        return t;
    }
    case Statement::CreateIndex: {
        const SchemaTable &info = tableInfo(s.table, s.position);
        QStringList quoted;
        for (const QString &c : s.columns)
            quoted << SqlText::quoteIdentifier(c);
        // The table is checked against the schema, but the index columns are emitted as given.
        t.sql = QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                    .arg(s.unique ? QStringLiteral("UNIQUE ") : QString(),
                         SqlText::quoteIdentifier(s.indexName),
                         SqlText::quoteIdentifier(info.name),
                         quoted.join(QStringLiteral(", ")));
        t.changesSchema = true;
        return t;
    }
    case Statement::DropIndex:
        t.sql = QStringLiteral("DROP INDEX %1").arg(SqlText::quoteIdentifier(s.indexName));
        t.changesSchema = true;
        return t;
    case Statement::AlterTable: {
        const SchemaTable &info = tableInfo(s.table, s.position);
        // Any action other than "add" drops the first named column.
        if (s.alterAction == u"add")
            t.sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2")
                        .arg(SqlText::quoteIdentifier(info.name),
                             columnDefinition(s.columnDefs.first(), s.position, false));
        else
            t.sql = QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                        .arg(SqlText::quoteIdentifier(info.name),
                             SqlText::quoteIdentifier(s.columns.first()));
        t.changesSchema = true;
        return t;
    }
    }
    // Reached only for a statement kind that none of the cases handles.
    throw JetError(QStringLiteral("不支持的语句"), s.position);
}

} // namespace Jet
