/*
 * Implements the target-independent decisions of Generator: finding tables, columns and aliases,
 * naming derived tables, reading #date# literals and naming duplicate select columns. It also
 * types union columns, resolves a union's ORDER BY, maps type names and picks the columns an
 * INSERT or UPDATE writes. Most are static helpers a subclass calls while writing its SQL; only
 * table and derivedTableName touch the instance, through the schema reference and a counter. Every
 * refusal is a JetError carrying the position of the offending node.
 */
#include "server/jet/Generator.h"

#include "common/JetDate.h"
#include "server/jet/JetError.h"
#include "server/jet/Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace Jet {

namespace {

// An alias of the select list, as the expression it names.
const SqlExpr *findAlias(const Scope &scope, const QString &name)
{
    // Returns the first alias with a matching name, as a pointer into scope.aliases that stays
    // valid only while that vector is unchanged.
    for (const Scope::Alias &alias : scope.aliases) {
        if (sameName(alias.name, name))
            return &alias.expr;
    }
    return nullptr;
}

} // namespace

Generator::Generator(Schema &schema)
    : m_schema(schema)
{}

Generator::~Generator() = default;

SchemaTable Generator::table(const QString &name, qsizetype position)
{
    const SchemaTable *info = m_schema.describeTable(name);
    if (!info)
        throw JetError(QStringLiteral("找不到表或查询“%1”").arg(name), position);
    return *info;
}

Generator::ColumnMatch Generator::resolveColumn(const Expr &e, Scope &scope)
{
    // Walks from the innermost scope outward, so an inner source hides an outer one of the same
    // name. A qualified name stops at the first scope with a source of that name. If that source
    // lacks the column, it throws without looking further out.
    for (Scope *s = &scope; s; s = s->outer) {
        if (!e.qualifier.isEmpty()) {
            for (const Source &source : s->sources) {
                if (!sameName(source.name, e.qualifier))
                    continue;
                if (const SourceColumn *column = source.column(e.text))
                    return {&source, column, nullptr};
                throw JetError(QStringLiteral("“%1”中没有字段“%2”").arg(e.qualifier, e.text),
                               e.position);
            }
            continue;
        }
        // This check applies only in the innermost scope: an alias whose own definition uses its
        // name would otherwise resolve to itself.
        if (s == &scope && !s->definingAlias.isEmpty() && sameName(s->definingAlias, e.text))
            throw JetError(QStringLiteral("别名“%1”在其自身的定义中被引用，造成循环引用").arg(e.text),
                           e.position);
        // Where aliases come first, an alias shadows a source column of the same name. Elsewhere
        // columns win, and aliases are tried only when no source has the column.
        if (s->aliasesFirst) {
            if (const SqlExpr *alias = findAlias(*s, e.text))
                return {nullptr, nullptr, alias};
        }
        const Source *found = nullptr;
        const SourceColumn *foundColumn = nullptr;
        // Every source is checked, so a name present in two sources of one scope throws even
        // though an outer scope is never reached.
        for (const Source &source : s->sources) {
            if (const SourceColumn *column = source.column(e.text)) {
                if (found)
                    throw JetError(QStringLiteral("字段“%1”有歧义：它同时存在于“%2”和“%3”中")
                                       .arg(e.text, found->name, source.name),
                                   e.position);
                found = &source;
                foundColumn = column;
            }
        }
        if (found)
            return {found, foundColumn, nullptr};
        if (s->aliasesVisible) {
            if (const SqlExpr *alias = findAlias(*s, e.text))
                return {nullptr, nullptr, alias};
        }
    }
    // Reached only when no scope matched: either a qualifier no scope knows, or a name found
    // nowhere.
    if (!e.qualifier.isEmpty())
        throw JetError(QStringLiteral("未知的表或别名“%1”").arg(e.qualifier), e.position);
    throw JetError(QStringLiteral("未知的字段“%1”").arg(e.text), e.position);
}

Source Generator::tableSource(const SchemaTable &info, const QString &alias)
{
    // name is what the statement uses (the alias if given) and table is the schema's name. Each
    // column carries both the value type derived from its field type and the field type itself.
    Source source;
    source.table = info.name;
    source.name = alias.isEmpty() ? info.name : alias;
    for (const SchemaColumn &c : info.columns)
        source.columns.append({c.name, fromFieldType(c.type), c.type});
    return source;
}

void Generator::addSource(Scope &scope, const Source &source, qsizetype position)
{
    // "from A, A" throws, while "from A, A as B" passes because the second source is named B.
    for (const Source &existing : std::as_const(scope.sources)) {
        if (sameName(existing.name, source.name))
            throw JetError(QStringLiteral("FROM 子句中“%1”出现了两次，请给其中一个起别名")
                               .arg(source.name),
                           position);
    }
    scope.sources.append(source);
}

QString Generator::derivedTableName()
{
    // The counter belongs to this Generator, so successive calls give "__q1", "__q2" and so on,
    // never repeating for its lifetime.
    return QStringLiteral("__q%1").arg(++m_derivedCounter);
}

std::optional<double> Generator::parseDateLiteral(const QString &text)
{
    // JetDate::parse is tried first; the two patterns below handle only text it rejects.
    if (auto serial = JetDate::parse(text))
        return serial;
    static const QRegularExpression
        us(QStringLiteral(
               "^\\s*(\\d{1,2})/(\\d{1,2})/"
               "(\\d{2,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?)?\\s*$"),
           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression
        timeOnly(QStringLiteral("^\\s*(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?\\s*$"),
                 QRegularExpression::CaseInsensitiveOption);
    // 12 AM becomes 0 and 1 PM becomes 13; an hour with no AM/PM is taken as written.
    auto hourOf = [](int hour, const QString &half) {
        if (half.compare(u"PM", Qt::CaseInsensitive) == 0 && hour < 12)
            return hour + 12;
        if (half.compare(u"AM", Qt::CaseInsensitive) == 0 && hour == 12)
            return 0;
        return hour;
    };
    QRegularExpressionMatch m = us.match(text);
    if (m.hasMatch()) {
        // Month comes before day. A two-digit year below 30 lands in the 2000s, so 1/2/29 is 2029
        // and 1/2/30 is 1930.
        int year = m.captured(3).toInt();
        if (m.captured(3).size() == 2)
            year += year < 30 ? 2000 : 1900;
        const QDate date(year, m.captured(1).toInt(), m.captured(2).toInt());
        QTime time(0, 0);
        if (m.capturedLength(4) > 0)
            time = QTime(hourOf(m.captured(4).toInt(), m.captured(7)),
                         m.captured(5).toInt(),
                         m.captured(6).toInt());
        // QDate and QTime mark out-of-range parts, such as month 13 or minute 61, as invalid, so
        // such text gives nothing rather than rolling over.
        if (!date.isValid() || !time.isValid())
            return std::nullopt;
        return JetDate::fromDateTime(QDateTime(date, time, Qt::UTC));
    }
    m = timeOnly.match(text);
    if (m.hasMatch()) {
        const QTime time(hourOf(m.captured(1).toInt(), m.captured(4)),
                         m.captured(2).toInt(),
                         m.captured(3).toInt());
        if (!time.isValid())
            return std::nullopt;
        // A time alone is a fraction of one day: 18:00 gives 64800000 ms / 86400000 = 0.75.
        return double(time.msecsSinceStartOfDay()) / 86400000.0;
    }
    return std::nullopt;
}

void Generator::qualifyDuplicateNames(QVector<SelectedColumn> &items)
{
    // (The same column selected twice keeps its plain name: it is one column.)
    QHash<QString, QSet<QString>> origins; // name -> the distinct things it names
    // Plain columns are keyed by source.column, so selecting the same column twice adds one
    // origin. Other items are keyed by a newline plus their name, which keeps them apart from any
    // qualified name. With A.x and B.x, x has two origins and both are renamed. An expression
    // aliased x beside A.x renames only the column.
    for (const SelectedColumn &item : std::as_const(items))
        origins[item.name.toLower()].insert(item.fromColumn ? item.qualified.toLower()
                                                            : QStringLiteral("\n") + item.name);
    for (SelectedColumn &item : items) {
        if (item.fromColumn && origins.value(item.name.toLower()).size() > 1)
            item.name = item.qualified;
    }
}

Generator::UnionTypes Generator::unionTypes(const QVector<SqlQuery> &branches, bool numbersAsText)
{
    // Expects at least one branch, with every branch as wide as the first. Each column starts as
    // Null and merges in each branch's type.
    const qsizetype width = branches.first().columns.size();
    UnionTypes result;
    result.types = QVector<ValueType>(width, ValueType::Null);
    result.asText = QVector<bool>(width, false);
    for (qsizetype c = 0; c < width; ++c) {
        bool hasText = false, hasOther = false;
        for (const SqlQuery &b : branches) {
            const ValueType type = b.columns[c].type;
            result.types[c] = merge(result.types[c], type);
            hasText = hasText || type == ValueType::Text;
            hasOther = hasOther || type == ValueType::Date || (numbersAsText && isNumeric(type));
        }
        // A column that is Text in one branch and Date in another becomes Text with asText set.
        // Text beside a numeric type does so only when numbersAsText is set.
        result.asText[c] = hasText && hasOther;
        if (result.asText[c])
            result.types[c] = ValueType::Text;
    }
    return result;
}

int Generator::unionOrderColumn(const OrderItem &item, const QVector<QueryColumn> &columns)
{
    int ordinal = -1;
    // A number is the 1-based ordinal itself, truncated by the cast.
    if (item.expr->kind == Expr::Number) {
        ordinal = int(item.expr->number);
    } else if (item.expr->kind == Expr::Column) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            // Also matches qualifier.name, because qualifyDuplicateNames may have renamed a column
            // to source.column.
            if (sameName(columns[c].name, item.expr->text)
                || sameName(columns[c].name,
                            item.expr->qualifier + QLatin1Char('.') + item.expr->text)) {
                ordinal = int(c) + 1;
                break;
            }
        }
    }
    // An ordinal outside 1 to the column count, an unmatched name or any other expression is
    // refused.
    if (ordinal < 1 || ordinal > columns.size())
        throw JetError(QStringLiteral("联合查询的 ORDER BY 只能用查询结果中的字段"),
                       item.expr->position);
    return ordinal;
}

Generator::ColumnType Generator::columnType(const ColumnDef &def, qsizetype position)
{
    // The type name is compared lowercased, so TEXT and Text match; the size comes from the parsed
    // definition.
    const QString t = def.type.toLower();
    ColumnType c;
    c.size = def.size;
    if (t == u"text" || t == u"char" || t == u"varchar" || t == u"nvarchar" || t == u"nchar"
        || t == u"string" || t == u"character") {
        c.type = FieldType::Text;
        // Text declared without a size holds 255 characters.
        if (c.size <= 0)
            c.size = 255;
    } else if (t == u"memo" || t == u"longtext" || t == u"long text" || t == u"ntext"
               || t == u"note") {
        c.type = FieldType::Memo;
    } else if (t == u"int" || t == u"integer" || t == u"long" || t == u"integer4" || t == u"int4") {
        c.type = FieldType::Integer;
    } else if (t == u"smallint" || t == u"short" || t == u"integer2") {
        c.type = FieldType::SmallInt;
    } else if (t == u"byte" || t == u"tinyint" || t == u"integer1") {
        c.type = FieldType::TinyInt;
    } else if (t == u"float" || t == u"double" || t == u"double precision" || t == u"real"
               || t == u"single" || t == u"numeric" || t == u"decimal" || t == u"number"
               || t == u"float8" || t == u"float4") {
        c.type = FieldType::Float;
    } else if (t == u"money" || t == u"currency") {
        c.type = FieldType::Currency;
    } else if (t == u"datetime" || t == u"date" || t == u"time" || t == u"timestamp") {
        c.type = FieldType::DateTime;
    } else if (t == u"bit" || t == u"yesno" || t == u"logical" || t == u"logical1"
               || t == u"boolean") {
        c.type = FieldType::Boolean;
    } else if (t == u"image" || t == u"oleobject" || t == u"longbinary" || t == u"binary"
               || t == u"varbinary" || t == u"general") {
        c.type = FieldType::Blob;
    } else if (t == u"counter" || t == u"autoincrement" || t == u"identity") {
        c.type = FieldType::Integer;
        c.autoIncrement = true;
    } else {
        throw JetError(QStringLiteral("未知的字段类型“%1”").arg(def.type), position);
    }
    return c;
}

QVector<SchemaColumn> Generator::insertTargets(const Statement &s, const SchemaTable &info)
{
    // With no column list, the targets are all columns of the table in schema order, and the
    // values must follow that order.
    if (s.columns.isEmpty())
        return info.columns;
    QVector<SchemaColumn> targets;
    for (const QString &name : s.columns) {
        const SchemaColumn *c = info.column(name);
        if (!c)
            throw JetError(QStringLiteral("INSERT INTO 语句中有未知的字段名“%1”").arg(name),
                           s.position);
        targets.append(*c);
    }
    return targets;
}

SchemaColumn Generator::assignedColumn(const Expr &column,
                                       const SchemaTable &info,
                                       const QString &targetName)
{
    // The qualifier may be the statement's alias or the table's own name. Any other qualifier,
    // such as a joined table's, is refused.
    if (!column.qualifier.isEmpty() && !sameName(column.qualifier, targetName)
        && !sameName(column.qualifier, info.name))
        throw JetError(QStringLiteral("只能更新表“%1”的字段").arg(info.name), column.position);
    const SchemaColumn *c = info.column(column.text);
    if (!c)
        throw JetError(QStringLiteral("表“%1”中没有字段“%2”").arg(info.name, column.text),
                       column.position);
    return *c;
}

} // namespace Jet
