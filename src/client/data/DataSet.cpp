#include "client/data/DataSet.h"

#include "client/data/DataSource.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <climits>

namespace {

constexpr int FileVersion = 1;
const QString FileFormat = QStringLiteral("qingsong-cds");

char16_t foldCase(char16_t c)
{
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    if (c >= 0xD800 && c < 0xE000)
        return c;
    return QChar(c).toCaseFolded().unicode();
}

// UTF-16 units put in code point order: surrogates after the rest of the BMP.
char16_t codePointOrder(char16_t c)
{
    if (c < 0xD800)
        return c;
    return c >= 0xE000 ? char16_t(c - 0x800) : char16_t(c + 0x2000);
}

int compareText(QStringView a, QStringView b, bool caseInsensitive = true)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x == y)
            continue;
        if (caseInsensitive) {
            x = foldCase(x);
            y = foldCase(y);
            if (x == y)
                continue;
        }
        return codePointOrder(x) < codePointOrder(y) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool isNumberType(int t)
{
    return t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::UInt
        || t == QMetaType::ULongLong || t == QMetaType::Float;
}

template<typename T>
int threeWay(const T &x, const T &y)
{
    return x < y ? -1 : (y < x ? 1 : 0);
}

// Null first; text without case; numbers by value.
int compareValues(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid();
    const bool bNull = !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const int ta = a.typeId();
    const int tb = b.typeId();
    if (ta == QMetaType::QString && tb == QMetaType::QString)
        return compareText(*static_cast<const QString *>(a.constData()), *static_cast<const QString *>(b.constData()));
    if (ta == QMetaType::LongLong && tb == QMetaType::LongLong)
        return threeWay(*static_cast<const qlonglong *>(a.constData()), *static_cast<const qlonglong *>(b.constData()));
    if (isNumberType(ta) && isNumberType(tb))
        return threeWay(a.toDouble(), b.toDouble());
    if (ta == QMetaType::QDateTime && tb == QMetaType::QDateTime)
        return threeWay(a.toDateTime(), b.toDateTime());
    if (ta == QMetaType::Bool && tb == QMetaType::Bool)
        return threeWay(int(a.toBool()), int(b.toBool()));
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray)
        return threeWay(a.toByteArray(), b.toByteArray());
    return compareText(a.toString(), b.toString());
}

QStringList splitNames(const QString &text)
{
    QStringList names;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// SQL's like: "%" any run, "_" one character; without case.
bool likeMatch(QStringView text, QStringView pattern)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size()
                   && (pattern[p] == u'_' || foldCase(pattern[p].unicode()) == foldCase(text[t].unicode()))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

QString valueText(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString();
}

int storageType(FieldDataType type)
{
    switch (type) {
    case FieldDataType::Integer:
    case FieldDataType::SmallInt:
        return QMetaType::LongLong;
    case FieldDataType::Float:
    case FieldDataType::Currency:
        return QMetaType::Double;
    case FieldDataType::Boolean:
        return QMetaType::Bool;
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        return QMetaType::QDateTime;
    case FieldDataType::Blob:
        return QMetaType::QByteArray;
    case FieldDataType::String:
    case FieldDataType::Memo:
        break;
    }
    return QMetaType::QString;
}

QCborValue cborOf(const QVariant &value)
{
    if (!value.isValid())
        return QCborValue(QCborValue::Null);
    switch (value.typeId()) {
    case QMetaType::QString:
        return QCborValue(value.toString());
    case QMetaType::LongLong:
        return QCborValue(qint64(value.toLongLong()));
    case QMetaType::Double:
        return QCborValue(value.toDouble());
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::QDateTime:
        return QCborValue(value.toDateTime());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    default:
        return QCborValue::fromVariant(value);
    }
}

QVariant variantOf(const QCborValue &value)
{
    if (value.isNull() || value.isUndefined())
        return QVariant();
    if (value.isString())
        return value.toString();
    if (value.isInteger())
        return qlonglong(value.toInteger());
    if (value.isDouble())
        return value.toDouble();
    if (value.isBool())
        return value.toBool();
    if (value.isDateTime())
        return value.toDateTime().toUTC();
    if (value.isByteArray())
        return value.toByteArray();
    return value.toVariant();
}

QString kindName(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Calculated:
        return QStringLiteral("calculated");
    case FieldKind::Lookup:
        return QStringLiteral("lookup");
    case FieldKind::Data:
        break;
    }
    return QStringLiteral("data");
}

std::optional<FieldKind> kindFromName(const QString &name)
{
    if (name == u"data")
        return FieldKind::Data;
    if (name == u"calculated")
        return FieldKind::Calculated;
    if (name == u"lookup")
        return FieldKind::Lookup;
    return std::nullopt;
}

}

// ---------------------------------------------------------------------------
// Filter expressions

struct DataSet::FilterNode {
    enum Kind { Or, And, Not, Compare, Like, IsNull, In };
    enum Op { Eq, Ne, Lt, Gt, Le, Ge };
    struct Operand {
        int field = -1;
        QVariant literal;
        const QVariant &value(const QVector<QVariant> &row) const { return field >= 0 ? row.at(field) : literal; }
    };
    struct Parser;

    Kind kind = Compare;
    std::unique_ptr<FilterNode> left;
    std::unique_ptr<FilterNode> right;
    Operand a;
    Operand b;
    QVector<Operand> list;
    Op op = Eq;
    QString pattern;
    bool negate = false;

    bool evaluate(const QVector<QVariant> &row) const;
    static std::shared_ptr<const FilterNode> parse(const QString &text, const DataSet &dataSet);
};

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
        return !a.value(row).isValid() != negate;
    case Like: {
        const QVariant &value = a.value(row);
        if (!value.isValid())
            return false;
        return likeMatch(valueText(value), pattern) != negate;
    }
    case In: {
        const QVariant &value = a.value(row);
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

struct DataSet::FilterNode::Parser {
    struct Token {
        enum Kind { End, Name, Text, Number, Symbol };
        Kind kind = End;
        QString text;
        QVariant value;
    };

    const DataSet &dataSet;
    QVector<Token> tokens;
    int pos = 0;

    static bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c.unicode() > 0x7F; }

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
                static const QStringList symbols = {QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                                    QStringLiteral("!="), QStringLiteral("="),  QStringLiteral("<"),
                                                    QStringLiteral(">"),  QStringLiteral("("),  QStringLiteral(")"),
                                                    QStringLiteral(","),  QStringLiteral("-")};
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
    bool keyword(const char *word)
    {
        if (peek().kind == Token::Name && peek().text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0) {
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
        if (token.kind == Token::Symbol && token.text == u"-" && tokens.at(pos + 1).kind == Token::Number) {
            pos += 2;
            const QVariant v = tokens.at(pos - 1).value;
            operand.literal = v.typeId() == QMetaType::LongLong ? QVariant(-v.toLongLong()) : QVariant(-v.toDouble());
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
        throw token.kind == Token::End ? QStringLiteral("条件不完整") : QStringLiteral("“%1”的位置不对").arg(token.text);
    }

    // A literal compared with a field takes the field's type, once.
    void bind(const Operand &fieldSide, Operand &literalSide) const
    {
        if (fieldSide.field < 0 || literalSide.field >= 0 || !literalSide.literal.isValid())
            return;
        const Field *field = dataSet.Fields().at(fieldSide.field);
        if (field->DataType() == FieldDataType::String || field->DataType() == FieldDataType::Memo) {
            literalSide.literal = valueText(literalSide.literal);
            return;
        }
        const auto converted = Field::convertValue(field->DataType(), literalSide.literal);
        if (!converted)
            throw QStringLiteral("“%1”不能与字段 %2 比较").arg(valueText(literalSide.literal), field->FieldName());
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
        static const std::pair<const char *, Op> ops[] = {{"=", Eq},  {"<>", Ne}, {"!=", Ne},
                                                          {"<=", Le}, {">=", Ge}, {"<", Lt}, {">", Gt}};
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
        bind(node->a, node->b);
        bind(node->b, node->a);
        return node;
    }
};

std::shared_ptr<const DataSet::FilterNode> DataSet::FilterNode::parse(const QString &text, const DataSet &dataSet)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    Parser parser{dataSet, {}, 0};
    try {
        parser.tokenize(text);
        std::unique_ptr<FilterNode> node = parser.parseOr();
        if (parser.peek().kind != Parser::Token::End)
            throw QStringLiteral("“%1”的位置不对").arg(parser.peek().text);
        return std::shared_ptr<const FilterNode>(std::move(node));
    } catch (const QString &problem) {
        throw DataError(QStringLiteral("过滤条件“%1”有误：%2").arg(text, problem));
    }
}

// ---------------------------------------------------------------------------

// Points the fields at one record while OnCalcFields or OnFilterRecord runs.
class DataSet::PeekScope
{
public:
    PeekScope(DataSet &dataSet, DataSetState state, QVector<QVariant> *record)
        : m_dataSet(dataSet), m_state(dataSet.m_state), m_peek(dataSet.m_peek)
    {
        dataSet.m_state = state;
        dataSet.m_peek = record;
    }
    ~PeekScope()
    {
        m_dataSet.m_state = m_state;
        m_dataSet.m_peek = m_peek;
    }

private:
    DataSet &m_dataSet;
    DataSetState m_state;
    QVector<QVariant> *m_peek;
};

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::~DataSet()
{
    // Handlers are not called and the server is not asked here: both may
    // already be gone. The server drops an abandoned cursor by itself.
    for (const QPointer<DataSource> &source : std::as_const(m_sources)) {
        if (source)
            source->m_dataSet = nullptr;
    }
}

QString DataSet::name() const
{
    return objectName().isEmpty() ? QStringLiteral("（未命名）") : objectName();
}

void DataSet::checkActive() const
{
    if (m_state == DataSetState::Inactive)
        throw DataError(QStringLiteral("数据集 %1 未打开").arg(name()));
}

void DataSet::fire(const DataSetNotifyEvent &event)
{
    if (event) {
        const DataSetNotifyEvent handler = event;  // the handler may replace the events
        handler(*this);
    }
}

// ---------------------------------------------------------------------------
// Fields

Field *DataSet::createField(const QString &name, FieldDataType type, int size, FieldKind kind)
{
    const QString key = name.toLower();
    if (name.trimmed().isEmpty())
        throw DataError(QStringLiteral("数据集 %1 的字段需要名称").arg(this->name()));
    if (m_fieldIndex.contains(key))
        throw DataError(QStringLiteral("数据集 %1 中已有字段 %2").arg(this->name(), name));
    std::unique_ptr<Field> field(new Field(this, name, type, size, kind));
    field->m_index = int(m_fields.size());
    m_fieldIndex.insert(key, field->m_index);
    m_fields.append(field.get());
    m_ownedFields.push_back(std::move(field));
    fieldsChanged();
    return m_fields.last();
}

void DataSet::fieldsChanged()
{
    m_storageTypes.resize(m_fields.size());
    m_hasCalcFields = false;
    for (const Field *field : std::as_const(m_fields)) {
        m_storageTypes[field->Index()] = storageType(field->DataType());
        if (field->Kind() != FieldKind::Data)
            m_hasCalcFields = true;
    }
}

Field *DataSet::addField(const QString &name, FieldDataType type, int size, FieldKind kind)
{
    if (Active())
        throw DataError(QStringLiteral("数据集 %1 已打开，不能增加字段").arg(this->name()));
    dropDynamicFields();
    return createField(name, type, size, kind);
}

void DataSet::clearFields()
{
    if (Active())
        throw DataError(QStringLiteral("数据集 %1 已打开，不能删除字段").arg(name()));
    m_fields.clear();
    m_fieldIndex.clear();
    m_ownedFields.clear();
    m_dynamicFields = false;
    m_filterNode.reset();
    fieldsChanged();
}

void DataSet::dropDynamicFields()
{
    if (!m_dynamicFields)
        return;
    m_fields.clear();
    m_fieldIndex.clear();
    m_ownedFields.clear();
    m_dynamicFields = false;
    m_filterNode.reset();
    m_sortKeys.clear();
    fieldsChanged();
}

Field *DataSet::FindField(const QString &name) const
{
    const int index = m_fieldIndex.value(name.trimmed().toLower(), -1);
    return index < 0 ? nullptr : m_fields.at(index);
}

Field *DataSet::FieldByName(const QString &name) const
{
    Field *field = FindField(name);
    if (!field)
        throw DataError(QStringLiteral("数据集 %1 中没有字段 %2").arg(this->name(), name));
    return field;
}

const QVariant &DataSet::fieldValue(int index) const
{
    static const QVariant null;
    const QVector<QVariant> *record = m_peek;
    if (!record) {
        if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
            record = &m_buffer;
        else if (m_state == DataSetState::Browse && m_cursor >= 0 && m_cursor < m_view.size())
            record = &m_records.at(m_view.at(m_cursor));
    }
    if (!record || index < 0 || index >= record->size())
        return null;
    return record->at(index);
}

QVariant DataSet::oldFieldValue(int index) const
{
    if (m_state == DataSetState::Insert)
        return QVariant();
    const int record = currentRecord();
    if (record < 0)
        return QVariant();
    const auto original = m_originals.constFind(record);
    const QVector<QVariant> &values = original != m_originals.cend() ? *original : m_records.at(record);
    return index >= 0 && index < values.size() ? values.at(index) : QVariant();
}

void DataSet::checkWritable(const Field &field) const
{
    switch (m_state) {
    case DataSetState::CalcFields:
        if (field.Kind() == FieldKind::Data)
            throw DataError(QStringLiteral("计算字段时不能修改“%1”").arg(field.DisplayLabel()));
        return;
    case DataSetState::Edit:
    case DataSetState::Insert:
        if (field.ReadOnly())
            throw DataError(QStringLiteral("“%1”是只读的，不能修改").arg(field.DisplayLabel()));
        return;
    default:
        throw DataError(
            QStringLiteral("数据集 %1 不在编辑或插入状态，不能修改“%2”").arg(name(), field.DisplayLabel()));
    }
}

void DataSet::setFieldValue(Field &field, const QVariant &value)
{
    const int index = field.Index();
    if (m_state == DataSetState::CalcFields) {
        (*m_peek)[index] = value;
        return;
    }
    const QVariant old = m_buffer.at(index);
    m_buffer[index] = value;
    if (field.OnValidate()) {
        const Field::FieldNotify validate = field.OnValidate();
        try {
            validate(field);
        } catch (...) {
            if (index < m_buffer.size())
                m_buffer[index] = old;
            throw;
        }
    }
    const bool isData = field.Kind() == FieldKind::Data;
    if (isData)
        m_modified = true;
    if (isData && m_hasCalcFields)
        calculate(m_buffer, m_events.OnCalcFields);
    if (field.OnChange()) {
        const Field::FieldNotify change = field.OnChange();
        change(field);
    }
    notify(Notice::FieldData, &field);
    if (isData && m_hasCalcFields) {
        for (Field *other : std::as_const(m_fields)) {
            if (other->Kind() != FieldKind::Data)
                notify(Notice::FieldData, other);
        }
    }
}

// ---------------------------------------------------------------------------
// Opening, rows and packets

void DataSet::resetRows()
{
    m_records.clear();
    m_status.clear();
    m_originals.clear();
    m_errors.clear();
    m_log.clear();
    m_order.clear();
    m_view.clear();
    m_buffer.clear();
    m_cursor = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_insertBefore = m_insertViewIndex = -1;
    ++m_generation;
    ++m_version;
}

void DataSet::bindColumns(const QVector<RemoteColumn> &columns)
{
    if (m_fields.isEmpty() || m_dynamicFields) {
        dropDynamicFields();
        // Rows are found again by their key when the result has one from the
        // table written to; otherwise by every column that can be compared.
        bool hasKey = false;
        for (const RemoteColumn &column : columns)
            hasKey = hasKey || (column.key && !column.readOnly);
        try {
            for (const RemoteColumn &column : columns) {
                const FieldDataType type = fieldDataTypeFor(column.type);
                QString name = column.name;
                for (int n = 1; m_fieldIndex.contains(name.toLower()); ++n)
                    name = column.name + QLatin1Char('_') + QString::number(n);
                Field *field = createField(name, type, type == FieldDataType::String ? column.size : 0, FieldKind::Data);
                ::ProviderFlags flags;
                if (!column.readOnly) {
                    flags |= pfInUpdate;
                    if (hasKey ? column.key : (type != FieldDataType::Memo && type != FieldDataType::Blob))
                        flags |= pfInWhere;
                }
                if (column.key)
                    flags |= pfInKey;
                field->SetProviderFlags(flags);
            }
        } catch (...) {
            m_dynamicFields = true;
            throw;
        }
        m_dynamicFields = true;
        m_columnOfField.resize(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            m_columnOfField[i] = i;
        m_directRows = true;
        return;
    }
    QHash<QString, int> columnIndex;
    for (int i = int(columns.size()) - 1; i >= 0; --i)
        columnIndex.insert(columns.at(i).name.toLower(), i);
    m_columnOfField.fill(-1, m_fields.size());
    m_directRows = m_fields.size() == columns.size();
    for (Field *field : std::as_const(m_fields)) {
        if (field->Kind() != FieldKind::Data) {
            m_directRows = false;
            continue;
        }
        const int column = columnIndex.value(field->FieldName().toLower(), -1);
        if (column < 0)
            throw DataError(QStringLiteral("找不到字段 %1").arg(field->FieldName()));
        m_columnOfField[field->Index()] = column;
        m_directRows = m_directRows && column == field->Index();
        // The server cannot write a column of another table.
        if (columns.at(column).readOnly)
            field->SetProviderFlags(field->ProviderFlags() & ~::ProviderFlags(pfInUpdate | pfInWhere));
    }
}

int DataSet::addRecord(QVector<QVariant> &&values, Status status)
{
    const int record = int(m_records.size());
    m_records.append(std::move(values));
    m_status.append(status);
    return record;
}

void DataSet::appendRows(QVector<QVector<QVariant>> &&rows)
{
    const int first = int(m_records.size());
    const int count = int(m_fields.size());
    if (m_records.isEmpty()) {  // later packets grow the vectors geometrically
        m_records.reserve(rows.size());
        m_status.reserve(rows.size());
        m_order.reserve(rows.size());
    }
    const bool toView = m_state != DataSetState::Inactive && viewIsPlain();
    auto normalized = [this](int i, const QVariant &value) -> QVariant {
        if (value.typeId() == QMetaType::Nullptr)
            return QVariant();
        return m_fields.at(i)->convert(value, false);
    };
    for (QVector<QVariant> &row : rows) {
        QVector<QVariant> values;
        if (m_directRows) {
            values = std::move(row);
            if (values.size() != count)
                values.resize(count);
            for (int i = 0; i < count; ++i) {
                const QVariant &value = std::as_const(values).at(i);
                if (value.isValid() && value.typeId() != m_storageTypes.at(i))
                    values[i] = normalized(i, value);
            }
        } else {
            values.resize(count);
            for (int i = 0; i < count; ++i) {
                const int column = m_columnOfField.value(i, -1);
                if (column < 0 || column >= row.size())
                    continue;
                const QVariant &value = std::as_const(row).at(column);
                values[i] = !value.isValid() || value.typeId() == m_storageTypes.at(i) ? value : normalized(i, value);
            }
        }
        const int record = addRecord(std::move(values), StUnmodified);
        m_order.append(record);
        if (toView)
            m_view.append(record);
    }
    calculateRange(first);
}

void DataSet::calculate(QVector<QVariant> &values, const DataSetNotifyEvent &onCalc)
{
    PeekScope scope(*this, DataSetState::CalcFields, &values);
    for (Field *field : std::as_const(m_fields)) {
        const int i = field->Index();
        if (field->Kind() == FieldKind::Calculated) {
            values[i] = QVariant();
        } else if (field->Kind() == FieldKind::Lookup && field->LookupDataSet()) {
            DataSet *source = field->LookupDataSet();
            QVariantList keys;
            for (const QString &key : splitNames(field->KeyFields()))
                keys << values.at(FieldByName(key)->Index());
            QVariant found;
            if (source != this && source->Active() && !keys.isEmpty())
                found = source->Lookup(field->LookupKeyFields(), keys.size() == 1 ? keys.first() : QVariant(keys),
                                       field->LookupResultField());
            const auto converted = Field::convertValue(field->DataType(), found);
            values[i] = converted ? *converted : QVariant();
        }
    }
    if (onCalc)
        onCalc(*this);
}

void DataSet::calculateRange(int firstRecord)
{
    if (!m_hasCalcFields)
        return;
    const DataSetNotifyEvent onCalc = m_events.OnCalcFields;
    for (int record = firstRecord; record < m_records.size(); ++record)
        calculate(m_records[record], onCalc);
}

bool DataSet::fetchMore()
{
    if (m_allFetched)
        return false;
    if (!m_connection || m_serverCursor == 0) {
        m_allFetched = true;
        return false;
    }
    RemotePacket packet = m_connection->fetch(m_serverCursor, m_packetRecords);
    const int before = int(m_records.size());
    if (packet.eof) {
        m_allFetched = true;
        m_serverCursor = 0;
    } else if (packet.rows.isEmpty()) {
        closeServerCursor();
    } else {
        m_serverCursor = packet.cursor;
    }
    appendRows(std::move(packet.rows));
    if (m_records.size() == before)
        return false;
    if (!viewIsPlain())
        rebuildView(currentRecord());
    rowsChanged();
    return true;
}

void DataSet::fetchAll()
{
    while (fetchMore()) {
    }
}

void DataSet::ensureRow(int viewIndex)
{
    while (viewIndex >= m_view.size() && fetchMore()) {
    }
}

void DataSet::closeServerCursor()
{
    const qint64 cursor = m_serverCursor;
    m_serverCursor = 0;
    m_allFetched = true;
    if (cursor != 0 && m_connection) {
        try {
            m_connection->closeCursor(cursor);
        } catch (const DataError &) {
            // the server forgets abandoned cursors by itself
        }
    }
}

void DataSet::prepareView()
{
    m_filterNode = FilterNode::parse(m_filterText, *this);
    const IndexDef *index = m_indexName.isEmpty() ? nullptr : findIndex(m_indexName);
    m_sortKeys = index ? sortKeysFor(index->fields, index->descFields) : sortKeysFor(m_indexFieldNames, QString());
}

void DataSet::Open()
{
    if (m_state != DataSetState::Inactive)
        return;
    fire(m_events.BeforeOpen);
    if (!m_connection)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(name()));
    RemoteResult result = m_connection->open(m_providerName, m_commandText, m_packetRecords);
    m_allFetched = result.first.eof;
    m_serverCursor = result.first.eof ? 0 : result.first.cursor;
    try {
        resetRows();
        bindColumns(result.columns);
        prepareView();
        appendRows(std::move(result.first.rows));
        if (!viewIsPlain())
            fetchAll();
        rebuildView(-1);
    } catch (...) {
        closeServerCursor();
        resetRows();
        dropDynamicFields();
        throw;
    }
    m_state = DataSetState::Browse;
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterOpen);
    fire(m_events.AfterScroll);
}

void DataSet::Close()
{
    if (m_state == DataSetState::Inactive)
        return;
    fire(m_events.BeforeClose);
    closeServerCursor();
    m_state = DataSetState::Inactive;
    resetRows();
    dropDynamicFields();
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterClose);
}

qint64 DataSet::Execute()
{
    if (!m_connection)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(name()));
    return m_connection->execute(m_providerName, m_commandText);
}

void DataSet::CreateDataSet()
{
    Close();
    if (m_fields.isEmpty())
        throw DataError(QStringLiteral("数据集 %1 没有定义字段，不能创建").arg(name()));
    fire(m_events.BeforeOpen);
    resetRows();
    prepareView();
    m_allFetched = true;
    m_serverCursor = 0;
    m_state = DataSetState::Browse;
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterOpen);
    fire(m_events.AfterScroll);
}

void DataSet::EmptyDataSet()
{
    checkActive();
    const bool wasEditing = m_state != DataSetState::Browse;
    closeServerCursor();
    resetRows();
    m_state = DataSetState::Browse;
    if (wasEditing)
        notify(Notice::State);
    rowsChanged();
}

// ---------------------------------------------------------------------------
// Cursor

int DataSet::currentRecord() const
{
    return m_cursor >= 0 && m_cursor < m_view.size() ? m_view.at(m_cursor) : -1;
}

void DataSet::moveTo(int viewIndex)
{
    if (viewIndex == m_cursor)
        return;
    m_cursor = viewIndex;
    notify(Notice::Scroll);
}

void DataSet::checkBrowseMode()
{
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

void DataSet::First()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeScroll);
    ensureRow(0);
    moveTo(m_view.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.isEmpty();
    fire(m_events.AfterScroll);
}

void DataSet::Last()
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeScroll);
    fetchAll();
    moveTo(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
    fire(m_events.AfterScroll);
}

int DataSet::MoveBy(int distance)
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeScroll);
    int moved = 0;
    if ((distance > 0 && !m_eof) || (distance < 0 && !m_bof)) {
        m_bof = m_eof = false;
        const qint64 target = qint64(m_cursor) + distance;
        int to = 0;
        if (distance > 0) {
            ensureRow(int(qMin<qint64>(target, INT_MAX)));
            to = int(qMin<qint64>(target, m_view.size() - 1));
            m_eof = to < target;
        } else {
            to = int(qMax<qint64>(target, m_view.isEmpty() ? -1 : 0));
            m_bof = to > target;
        }
        moved = to - m_cursor;
        moveTo(to);
    }
    fire(m_events.AfterScroll);
    return moved;
}

int DataSet::RecNo() const
{
    if (m_state == DataSetState::Insert)
        return m_insertViewIndex + 1;
    if (m_state == DataSetState::Inactive || m_cursor < 0)
        return 0;
    return m_cursor + 1;
}

void DataSet::SetRecNo(int recNo)
{
    checkActive();
    checkBrowseMode();
    ensureRow(qMax(recNo, 1) - 1);
    if (m_view.isEmpty())
        return;
    const int to = qBound(0, recNo - 1, int(m_view.size()) - 1);
    if (to == m_cursor)
        return;
    fire(m_events.BeforeScroll);
    moveTo(to);
    m_bof = m_eof = false;
    fire(m_events.AfterScroll);
}

int DataSet::RecordCount()
{
    if (!Active())
        return 0;
    fetchAll();
    return int(m_view.size());
}

bool DataSet::IsEmpty()
{
    if (!Active())
        return true;
    if (m_state == DataSetState::Insert)
        return false;
    ensureRow(0);
    return m_view.isEmpty();
}

DataSet::Bookmark DataSet::GetBookmark() const { return {currentRecord(), m_generation}; }

bool DataSet::BookmarkValid(const Bookmark &bookmark) const
{
    return Active() && bookmark.generation == m_generation && bookmark.record >= 0 && m_view.contains(bookmark.record);
}

void DataSet::GotoBookmark(const Bookmark &bookmark)
{
    checkActive();
    checkBrowseMode();
    const int at = bookmark.generation == m_generation && bookmark.record >= 0 ? int(m_view.indexOf(bookmark.record)) : -1;
    if (at < 0)
        throw DataError(QStringLiteral("数据集 %1 中找不到书签所指的记录").arg(name()));
    fire(m_events.BeforeScroll);
    moveTo(at);
    m_bof = m_eof = false;
    fire(m_events.AfterScroll);
}

QVector<int> DataSet::findRecords(const QString &keyFields, const QVariant &keyValues, LocateOptions options,
                                  bool firstOnly)
{
    checkActive();
    const QStringList names = splitNames(keyFields);
    if (names.isEmpty())
        throw DataError(QStringLiteral("数据集 %1 的查找没有给出字段").arg(name()));
    const QVariantList values = names.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
    if (values.size() != names.size())
        throw DataError(QStringLiteral("数据集 %1 的查找字段与查找值个数不一致").arg(name()));
    struct Key {
        int field;
        bool text;
        QVariant value;  // Null: the field must be Null
    };
    QVector<Key> keys;
    for (int i = 0; i < names.size(); ++i) {
        const Field *field = FieldByName(names.at(i));
        const bool text = field->DataType() == FieldDataType::String || field->DataType() == FieldDataType::Memo;
        QVariant value = values.at(i);
        if (value.isValid() && !text) {
            const auto converted = Field::convertValue(field->DataType(), value);
            if (!converted)
                return {};  // no record can hold a value of another type
            value = *converted;
        } else if (value.isValid()) {
            value = valueText(value);
        }
        keys.append({field->Index(), text, value});
    }
    const Qt::CaseSensitivity cs = options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);
    fetchAll();
    QVector<int> found;
    for (int at = 0; at < m_view.size(); ++at) {
        const QVector<QVariant> &record = m_records.at(m_view.at(at));
        bool match = true;
        for (const Key &key : std::as_const(keys)) {
            const QVariant &value = record.at(key.field);
            if (!key.value.isValid()) {
                match = !value.isValid() || (key.text && value.toString().isEmpty());
            } else if (!value.isValid()) {
                match = key.text && key.value.toString().isEmpty();
            } else if (key.text) {
                const QString text = value.toString();
                const QString wanted = key.value.toString();
                match = partial ? text.startsWith(wanted, cs) : text.compare(wanted, cs) == 0;
            } else {
                match = compareValues(value, key.value) == 0;
            }
            if (!match)
                break;
        }
        if (match) {
            found.append(at);
            if (firstOnly)
                break;
        }
    }
    return found;
}

bool DataSet::Locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QVector<int> found = findRecords(keyFields, keyValues, options, true);
    if (found.isEmpty())
        return false;
    fire(m_events.BeforeScroll);
    moveTo(found.first());
    m_bof = m_eof = false;
    fire(m_events.AfterScroll);
    return true;
}

QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    if (!Active())
        return QVariant();
    const QVector<int> found = findRecords(keyFields, keyValues, {}, true);
    const QStringList names = splitNames(resultFields);
    QVariantList results;
    for (const QString &field : names) {
        const int index = FieldByName(field)->Index();
        results << (found.isEmpty() ? QVariant() : m_records.at(m_view.at(found.first())).at(index));
    }
    if (found.isEmpty())
        return QVariant();
    return results.size() == 1 ? results.first() : QVariant(results);
}

// ---------------------------------------------------------------------------
// Editing

void DataSet::beginInsert(bool append)
{
    checkActive();
    checkBrowseMode();
    fire(m_events.BeforeInsert);
    fire(m_events.BeforeScroll);
    if (append)
        fetchAll();
    m_buffer = QVector<QVariant>(m_fields.size());
    const int current = currentRecord();
    m_insertBefore = append || current < 0 ? -1 : current;
    m_insertViewIndex = append ? int(m_view.size()) : qMax(m_cursor, 0);
    m_state = DataSetState::Insert;
    m_modified = false;
    try {
        if (m_hasCalcFields)
            calculate(m_buffer, m_events.OnCalcFields);
        fire(m_events.OnNewRecord);
    } catch (...) {
        m_buffer.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        throw;
    }
    m_modified = false;  // defaults are no change of the user's
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterInsert);
    fire(m_events.AfterScroll);
}

void DataSet::Append() { beginInsert(true); }

void DataSet::Insert() { beginInsert(false); }

void DataSet::Edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    ensureRow(0);
    if (m_view.isEmpty()) {
        Insert();
        return;
    }
    fire(m_events.BeforeEdit);
    if (m_state != DataSetState::Browse || currentRecord() < 0)
        return;
    m_buffer = m_records.at(currentRecord());
    m_state = DataSetState::Edit;
    m_modified = false;
    notify(Notice::State);
    fire(m_events.AfterEdit);
}

void DataSet::checkRequired() const
{
    for (const Field *field : std::as_const(m_fields)) {
        if (!field->Required() || field->Kind() != FieldKind::Data)
            continue;
        const QVariant &value = m_buffer.at(field->Index());
        if (!value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty()))
            throw DataError(QStringLiteral("%1不能为空").arg(field->DisplayLabel()));
    }
}

void DataSet::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(m_events.BeforePost);
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    for (;;) {
        try {
            checkRequired();
            break;
        } catch (const DataError &error) {
            if (!m_events.OnPostError)
                throw;
            const auto handler = m_events.OnPostError;
            const DataAction action = handler(*this, error);
            if (action == DataAction::Abort)
                Abort();
            if (action == DataAction::Fail)
                throw;
        }
    }
    if (m_hasCalcFields)
        calculate(m_buffer, m_events.OnCalcFields);

    const bool inserting = m_state == DataSetState::Insert;
    int record = -1;
    if (inserting) {
        record = addRecord(std::move(m_buffer), StInserted);
        const int at = m_insertBefore >= 0 ? int(m_order.indexOf(m_insertBefore)) : -1;
        if (at < 0)
            m_order.append(record);
        else
            m_order.insert(at, record);
        m_log.append(record);
    } else {
        record = currentRecord();
        QVector<QVariant> &stored = m_records[record];
        bool dataChanged = false;
        bool anyChanged = false;
        for (const Field *field : std::as_const(m_fields)) {
            const int i = field->Index();
            if (stored.at(i) != m_buffer.at(i)) {
                anyChanged = true;
                dataChanged = dataChanged || field->Kind() == FieldKind::Data;
            }
        }
        if (dataChanged && m_status.at(record) == StUnmodified) {
            m_originals.insert(record, stored);
            m_status[record] = StModified;
            m_log.append(record);
        }
        if (anyChanged)
            stored = std::move(m_buffer);
    }
    m_buffer.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    placeRecord(record, inserting ? -1 : m_cursor, inserting ? m_insertViewIndex : m_cursor);
    m_bof = m_eof = m_view.isEmpty();
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterPost);
}

void DataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    fire(m_events.BeforeCancel);
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool inserting = m_state == DataSetState::Insert;
    m_buffer.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    notify(Notice::State);
    if (inserting)
        rowsChanged();
    else
        notify(Notice::FieldData);
    fire(m_events.AfterCancel);
}

void DataSet::Delete()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (currentRecord() < 0)
        throw DataError(QStringLiteral("数据集 %1 中没有记录，不能删除").arg(name()));
    fire(m_events.BeforeDelete);
    fire(m_events.BeforeScroll);
    if (m_state == DataSetState::Edit) {
        m_buffer.clear();
        m_state = DataSetState::Browse;
        m_modified = false;
        notify(Notice::State);
    }
    const int record = currentRecord();
    if (record < 0)
        return;
    switch (m_status.at(record)) {
    case StInserted:  // never reached the server: gone without a trace
        m_status[record] = StRemoved;
        m_records[record] = QVector<QVariant>();
        m_order.removeOne(record);
        m_log.removeOne(record);
        m_errors.remove(record);
        break;
    case StUnmodified:
        m_originals.insert(record, m_records.at(record));
        m_status[record] = StDeleted;
        m_log.append(record);
        break;
    default:
        m_status[record] = StDeleted;
        break;
    }
    m_view.remove(m_cursor);
    if (m_cursor >= m_view.size())
        m_cursor = int(m_view.size()) - 1;
    if (m_view.isEmpty()) {
        ensureRow(0);
        m_cursor = m_view.isEmpty() ? -1 : 0;
    }
    m_bof = m_eof = m_view.isEmpty();
    rowsChanged();
    notify(Notice::Scroll);
    fire(m_events.AfterDelete);
    fire(m_events.AfterScroll);
}

void DataSet::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        for (int i = 0; i < values.size() && i < m_fields.size(); ++i) {
            if (m_fields.at(i)->Kind() == FieldKind::Data)
                m_fields.at(i)->SetValue(values.at(i));
        }
        Post();
    } catch (...) {
        Cancel();
        throw;
    }
}

// ---------------------------------------------------------------------------
// Change log

RecordStatus DataSet::UpdateStatus() const
{
    if (m_state == DataSetState::Insert)
        return RecordStatus::Inserted;
    const int record = currentRecord();
    if (record < 0)
        return RecordStatus::Unmodified;
    switch (m_status.at(record)) {
    case StModified:
        return RecordStatus::Modified;
    case StInserted:
        return RecordStatus::Inserted;
    case StDeleted:
        return RecordStatus::Deleted;
    default:
        return RecordStatus::Unmodified;
    }
}

QString DataSet::updateErrorMessage() const { return m_errors.value(currentRecord()); }

void DataSet::mergeRecord(int record)
{
    switch (m_status.at(record)) {
    case StModified:
    case StInserted:
        m_status[record] = StUnmodified;
        break;
    case StDeleted:
        m_status[record] = StRemoved;
        m_records[record] = QVector<QVariant>();
        break;
    default:
        break;
    }
    m_originals.remove(record);
    m_errors.remove(record);
}

void DataSet::revertRecord(int record)
{
    switch (m_status.at(record)) {
    case StInserted:
        m_status[record] = StRemoved;
        m_records[record] = QVector<QVariant>();
        break;
    case StModified:
    case StDeleted:
        m_records[record] = m_originals.take(record);
        m_status[record] = StUnmodified;
        if (m_hasCalcFields)
            calculate(m_records[record], m_events.OnCalcFields);
        break;
    default:
        break;
    }
    m_errors.remove(record);
}

void DataSet::compact()
{
    m_order.removeIf([this](int record) { return m_status.at(record) == StRemoved; });
    m_log.removeIf([this](int record) {
        const quint8 status = m_status.at(record);
        return status == StRemoved || status == StUnmodified;
    });
}

void DataSet::CancelUpdates()
{
    if (!Active())
        return;
    Cancel();
    const int keep = currentRecord();
    for (int record : std::as_const(m_log))
        revertRecord(record);
    m_log.clear();
    compact();
    rebuildView(keep);
    rowsChanged();
}

void DataSet::RevertRecord()
{
    checkActive();
    Cancel();
    const int record = currentRecord();
    if (record < 0 || m_status.at(record) == StUnmodified)
        return;
    revertRecord(record);
    compact();
    rebuildView(record);
    rowsChanged();
}

void DataSet::MergeChangeLog()
{
    if (!Active())
        return;
    checkBrowseMode();
    for (int record : std::as_const(m_log))
        mergeRecord(record);
    m_log.clear();
    compact();
    rowsChanged();
}

int DataSet::ApplyUpdates(int maxErrors)
{
    checkActive();
    checkBrowseMode();
    if (!m_connection)
        throw DataError(QStringLiteral("数据集 %1 没有连接到服务器").arg(name()));
    fire(m_events.BeforeApplyUpdates);
    if (m_log.isEmpty()) {
        fire(m_events.AfterApplyUpdates);
        return 0;
    }

    QVector<ChangeField> fields;
    QVector<const Field *> sent;
    for (const Field *field : std::as_const(m_fields)) {
        const ::ProviderFlags flags = field->ProviderFlags();
        if (field->Kind() != FieldKind::Data || !(flags & (pfInUpdate | pfInWhere)))
            continue;  // display-only: never reaches the server
        fields.append({field->FieldName(), flags.testFlag(pfInUpdate), flags.testFlag(pfInWhere), flags.testFlag(pfInKey)});
        sent.append(field);
    }
    auto whereValues = [&](const QVector<QVariant> &original) {
        QVector<QPair<QString, QVariant>> values;
        for (const Field *field : std::as_const(sent)) {
            if (field->ProviderFlags().testFlag(pfInWhere))
                values.append({field->FieldName(), original.at(field->Index())});
        }
        return values;
    };

    QVector<ChangeRecord> records;
    QVector<int> sentRecords;
    QVector<int> unchanged;
    for (int record : std::as_const(m_log)) {
        const QVector<QVariant> &values = m_records.at(record);
        ChangeRecord change;
        switch (m_status.at(record)) {
        case StInserted:
            change.kind = ChangeRecord::Insert;
            for (const Field *field : std::as_const(sent)) {
                if (field->ProviderFlags().testFlag(pfInUpdate) && values.at(field->Index()).isValid())
                    change.newValues.append({field->FieldName(), values.at(field->Index())});
            }
            break;
        case StModified: {
            change.kind = ChangeRecord::Modify;
            const QVector<QVariant> &original = m_originals[record];
            for (const Field *field : std::as_const(sent)) {
                const int i = field->Index();
                if (field->ProviderFlags().testFlag(pfInUpdate) && values.at(i) != original.at(i))
                    change.newValues.append({field->FieldName(), values.at(i)});
            }
            if (change.newValues.isEmpty()) {  // changed back, or only display fields
                unchanged.append(record);
                continue;
            }
            change.oldValues = whereValues(original);
            break;
        }
        case StDeleted:
            change.kind = ChangeRecord::Delete;
            change.oldValues = whereValues(m_originals[record]);
            break;
        default:
            continue;
        }
        records.append(change);
        sentRecords.append(record);
    }

    ApplyResult result;
    if (!records.isEmpty())
        result = m_connection->apply(m_providerName, m_commandText, fields, records, maxErrors);

    QHash<int, QString> refused;
    for (const ApplyError &error : std::as_const(result.errors)) {
        if (error.index >= 0 && error.index < sentRecords.size())
            refused.insert(sentRecords.at(error.index), error.message);
    }
    for (int record : std::as_const(sentRecords)) {
        if (refused.contains(record))
            m_errors.insert(record, refused.value(record));
        else if (result.applied)
            mergeRecord(record);
        else
            m_errors.remove(record);  // undone with the rest; nothing wrong with it
    }
    for (int record : std::as_const(unchanged))
        mergeRecord(record);
    compact();

    if (m_events.OnReconcileError) {
        const auto handler = m_events.OnReconcileError;
        for (int record : std::as_const(sentRecords)) {
            if (!refused.contains(record) || m_status.at(record) == StUnmodified || m_status.at(record) == StRemoved)
                continue;
            ReconcileError error;
            error.message = refused.value(record);
            const quint8 status = m_status.at(record);
            error.kind = status == StInserted ? RecordStatus::Inserted
                                              : (status == StDeleted ? RecordStatus::Deleted : RecordStatus::Modified);
            if (status != StInserted)
                error.oldValues = m_originals.value(record);
            if (status != StDeleted)
                error.newValues = m_records.at(record);
            const ReconcileAction action = handler(*this, error);
            if (action == ReconcileAction::Abort)
                break;
            if (action == ReconcileAction::Merge)
                mergeRecord(record);
            else if (action == ReconcileAction::Cancel)
                revertRecord(record);
        }
        compact();
    }
    rebuildView(currentRecord());
    rowsChanged();
    fire(m_events.AfterApplyUpdates);
    return result.errorCount;
}

// ---------------------------------------------------------------------------
// Filter and order

bool DataSet::accepts(int record)
{
    if (!filterActive())
        return true;
    QVector<QVariant> &values = m_records[record];
    if (m_filterNode && !m_filterNode->evaluate(values))
        return false;
    if (m_onFilterRecord) {
        PeekScope scope(*this, DataSetState::Filter, &values);
        return m_onFilterRecord(*this);
    }
    return true;
}

bool DataSet::lessThan(int a, int b) const
{
    const QVector<QVariant> &x = m_records.at(a);
    const QVector<QVariant> &y = m_records.at(b);
    for (const SortKey &key : m_sortKeys) {
        const int c = compareValues(x.at(key.field), y.at(key.field));
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    return false;
}

QVector<DataSet::SortKey> DataSet::sortKeysFor(const QString &fields, const QString &descFields) const
{
    QStringList descending;
    for (const QString &name : splitNames(descFields))
        descending << name.toLower();
    QVector<SortKey> keys;
    for (const QString &name : splitNames(fields))
        keys.append({FieldByName(name)->Index(), descending.contains(name.toLower())});
    return keys;
}

const DataSet::IndexDef *DataSet::findIndex(const QString &name) const
{
    for (const IndexDef &index : m_indexes) {
        if (index.name.compare(name, Qt::CaseInsensitive) == 0)
            return &index;
    }
    throw DataError(QStringLiteral("数据集 %1 中没有索引 %2").arg(this->name(), name));
}

void DataSet::rebuildView(int keepRecord)
{
    const int oldCursor = m_cursor;
    m_view.clear();
    m_view.reserve(m_order.size());
    const bool filtering = filterActive();
    for (int record : std::as_const(m_order)) {
        if (m_status.at(record) >= StDeleted)
            continue;
        if (filtering && !accepts(record))
            continue;
        m_view.append(record);
    }
    if (!m_sortKeys.isEmpty())
        std::stable_sort(m_view.begin(), m_view.end(), [this](int a, int b) { return lessThan(a, b); });
    int at = keepRecord >= 0 ? int(m_view.indexOf(keepRecord)) : -1;
    if (at < 0)
        at = m_view.isEmpty() ? -1 : qBound(0, oldCursor, int(m_view.size()) - 1);
    m_cursor = at;
    if (m_view.isEmpty())
        m_bof = m_eof = true;
}

void DataSet::placeRecord(int record, int oldViewIndex, int hint)
{
    if (oldViewIndex >= 0 && oldViewIndex < m_view.size() && m_view.at(oldViewIndex) == record)
        m_view.remove(oldViewIndex);
    if (!accepts(record)) {  // filtered out: the cursor goes to the neighbour
        const int near = oldViewIndex >= 0 ? oldViewIndex : hint;
        m_cursor = m_view.isEmpty() ? -1 : qBound(0, near, int(m_view.size()) - 1);
        return;
    }
    int at = qBound(0, hint, int(m_view.size()));
    if (!m_sortKeys.isEmpty())
        at = int(std::upper_bound(m_view.begin(), m_view.end(), record,
                                  [this](int a, int b) { return lessThan(a, b); })
                 - m_view.begin());
    m_view.insert(at, record);
    m_cursor = at;
}

void DataSet::refreshView()
{
    if (!Active())
        return;
    fire(m_events.BeforeScroll);
    if (!viewIsPlain())
        fetchAll();
    rebuildView(currentRecord());
    m_bof = m_eof = m_view.isEmpty();
    rowsChanged();
    notify(Notice::Scroll);
    fire(m_events.AfterScroll);
}

void DataSet::SetFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    if (Active())
        checkBrowseMode();
    m_filtered = filtered;
    refreshView();
}

void DataSet::SetFilter(const QString &filter)
{
    if (Active()) {
        checkBrowseMode();
        m_filterNode = FilterNode::parse(filter, *this);
    }
    m_filterText = filter;
    if (m_filtered)
        refreshView();
}

void DataSet::SetOnFilterRecord(FilterRecordHandler handler)
{
    if (Active())
        checkBrowseMode();
    m_onFilterRecord = std::move(handler);
    if (m_filtered)
        refreshView();
}

void DataSet::SetIndexFieldNames(const QString &fieldNames)
{
    if (Active()) {
        checkBrowseMode();
        m_sortKeys = sortKeysFor(fieldNames, QString());
    }
    m_indexFieldNames = fieldNames;
    m_indexName.clear();
    refreshView();
}

void DataSet::AddIndex(const QString &name, const QString &fields, const QString &descFields)
{
    if (name.trimmed().isEmpty() || splitNames(fields).isEmpty())
        throw DataError(QStringLiteral("数据集 %1 的索引需要名称和字段").arg(this->name()));
    if (!m_fields.isEmpty())
        sortKeysFor(fields, descFields);  // every field must exist
    const IndexDef def{name.trimmed(), fields, descFields};
    bool replaced = false;
    for (IndexDef &index : m_indexes) {
        if (index.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            index = def;
            replaced = true;
        }
    }
    if (!replaced)
        m_indexes.append(def);
    if (m_indexName.compare(def.name, Qt::CaseInsensitive) == 0 && Active()) {
        m_sortKeys = sortKeysFor(fields, descFields);
        refreshView();
    }
}

void DataSet::DeleteIndex(const QString &name)
{
    m_indexes.removeIf([&](const IndexDef &index) { return index.name.compare(name, Qt::CaseInsensitive) == 0; });
    if (m_indexName.compare(name, Qt::CaseInsensitive) == 0)
        SetIndexName(QString());
}

QStringList DataSet::GetIndexNames() const
{
    QStringList names;
    for (const IndexDef &index : m_indexes)
        names << index.name;
    return names;
}

void DataSet::SetIndexName(const QString &name)
{
    if (name.trimmed().isEmpty()) {
        if (Active()) {
            checkBrowseMode();
            m_sortKeys.clear();
        }
        m_indexName.clear();
        m_indexFieldNames.clear();
        refreshView();
        return;
    }
    const IndexDef *index = findIndex(name);
    if (Active()) {
        checkBrowseMode();
        m_sortKeys = sortKeysFor(index->fields, index->descFields);
    }
    m_indexName = index->name;
    m_indexFieldNames.clear();
    refreshView();
}

// ---------------------------------------------------------------------------
// Aggregates

QVariant DataSet::aggregate(Aggregate kind, const QString &fieldName)
{
    if (!Active())
        return kind == Aggregate::Sum ? QVariant(0.0) : (kind == Aggregate::Count ? QVariant(0) : QVariant());
    fetchAll();
    if (m_aggregateVersion != m_version) {
        m_aggregateCache.clear();
        m_aggregateVersion = m_version;
    }
    const QString key = QString::number(int(kind)) + QLatin1Char(':') + fieldName.trimmed().toLower();
    const auto cached = m_aggregateCache.constFind(key);
    if (cached != m_aggregateCache.cend())
        return *cached;

    QVariant result;
    if (kind == Aggregate::Count && fieldName.trimmed().isEmpty()) {
        result = int(m_view.size());
    } else {
        const Field *field = FieldByName(fieldName);
        const int index = field->Index();
        if ((kind == Aggregate::Sum || kind == Aggregate::Avg) && !field->IsNumeric())
            throw DataError(QStringLiteral("“%1”不是数字字段，不能汇总").arg(field->DisplayLabel()));
        const bool integral = field->DataType() == FieldDataType::Integer || field->DataType() == FieldDataType::SmallInt;
        long double sum = 0;
        qlonglong integerSum = 0;
        int count = 0;
        QVariant extreme;
        for (int record : std::as_const(m_view)) {
            const QVariant &value = m_records.at(record).at(index);
            if (!value.isValid())
                continue;
            ++count;
            if (kind == Aggregate::Sum || kind == Aggregate::Avg) {
                if (integral)
                    integerSum += value.toLongLong();
                else
                    sum += value.toDouble();
            } else if (kind == Aggregate::Min || kind == Aggregate::Max) {
                const int c = extreme.isValid() ? compareValues(value, extreme) : 0;
                if (!extreme.isValid() || (kind == Aggregate::Min ? c < 0 : c > 0))
                    extreme = value;
            }
        }
        switch (kind) {
        case Aggregate::Sum:
            result = integral ? QVariant(integerSum) : QVariant(double(sum));
            break;
        case Aggregate::Avg:
            if (count > 0)
                result = double((integral ? (long double)integerSum : sum) / count);
            break;
        case Aggregate::Count:
            result = count;
            break;
        default:
            result = extreme;
            break;
        }
    }
    m_aggregateCache.insert(key, result);
    return result;
}

QVariant DataSet::Sum(const QString &fieldName) { return aggregate(Aggregate::Sum, fieldName); }
int DataSet::Count(const QString &fieldName) { return aggregate(Aggregate::Count, fieldName).toInt(); }
QVariant DataSet::Avg(const QString &fieldName) { return aggregate(Aggregate::Avg, fieldName); }
QVariant DataSet::Min(const QString &fieldName) { return aggregate(Aggregate::Min, fieldName); }
QVariant DataSet::Max(const QString &fieldName) { return aggregate(Aggregate::Max, fieldName); }

// ---------------------------------------------------------------------------
// Local file: a CBOR map {format, version, fields, records, log}. A record is
// [status, values, original values or null], in the physical order, deleted
// ones included; log lists the records of the change log by position.

void DataSet::SaveToFile(const QString &fileName)
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    QCborArray fields;
    for (const Field *field : std::as_const(m_fields)) {
        QCborMap entry;
        entry.insert(QStringLiteral("name"), field->FieldName());
        entry.insert(QStringLiteral("type"), fieldDataTypeName(field->DataType()));
        entry.insert(QStringLiteral("size"), field->Size());
        entry.insert(QStringLiteral("kind"), kindName(field->Kind()));
        entry.insert(QStringLiteral("flags"), int(field->ProviderFlags().toInt()));
        entry.insert(QStringLiteral("label"), field->DisplayLabel());
        entry.insert(QStringLiteral("required"), field->Required());
        fields.append(entry);
    }
    auto valuesOf = [](const QVector<QVariant> &values) {
        QCborArray array;
        for (const QVariant &value : values)
            array.append(cborOf(value));
        return array;
    };
    QCborArray records;
    QHash<int, int> position;
    for (int record : std::as_const(m_order)) {
        const quint8 status = m_status.at(record);
        if (status == StRemoved)
            continue;
        position.insert(record, int(records.size()));
        QCborArray entry;
        entry.append(int(status));
        entry.append(valuesOf(m_records.at(record)));
        const auto original = m_originals.constFind(record);
        entry.append(original != m_originals.cend() ? QCborValue(valuesOf(*original)) : QCborValue(QCborValue::Null));
        records.append(entry);
    }
    QCborArray log;
    for (int record : std::as_const(m_log))
        log.append(position.value(record));
    QCborMap root;
    root.insert(QStringLiteral("format"), FileFormat);
    root.insert(QStringLiteral("version"), FileVersion);
    root.insert(QStringLiteral("fields"), fields);
    root.insert(QStringLiteral("records"), records);
    root.insert(QStringLiteral("log"), log);

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(root.toCborValue().toCbor()) < 0 || !file.commit())
        throw DataError(QStringLiteral("无法写入文件 %1：%2").arg(fileName, file.errorString()));
}

void DataSet::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw DataError(QStringLiteral("无法打开文件 %1：%2").arg(fileName, file.errorString()));
    QCborParserError parseError;
    const QCborValue root = QCborValue::fromCbor(file.readAll(), &parseError);
    const DataError foreign(QStringLiteral("文件 %1 不是青松进销存的数据集文件").arg(fileName));
    if (parseError.error != QCborError::NoError || !root.isMap())
        throw foreign;
    const QCborMap map = root.toMap();
    if (map.value(QStringLiteral("format")).toString() != FileFormat)
        throw foreign;
    const QCborValue version = map.value(QStringLiteral("version"));
    if (!version.isInteger() || version.toInteger() < 1)
        throw foreign;
    if (version.toInteger() > FileVersion)
        throw DataError(QStringLiteral("文件 %1 的格式版本是 %2，本程序只能读取版本 %3，请升级程序")
                            .arg(fileName)
                            .arg(version.toInteger())
                            .arg(FileVersion));
    auto corrupt = [&](const QString &what) {
        return DataError(QStringLiteral("文件 %1 已损坏：%2").arg(fileName, what));
    };

    // Everything is read and converted before the dataset is touched.
    struct FileField {
        QString name;
        FieldDataType type;
        int size;
        FieldKind kind;
        int flags;
        QString label;
        bool required;
    };
    QVector<FileField> fileFields;
    QHash<QString, int> fileFieldIndex;
    for (const QCborValue &entry : map.value(QStringLiteral("fields")).toArray()) {
        const QCborMap m = entry.toMap();
        bool typeOk = false;
        const FieldDataType type = fieldDataTypeFromName(m.value(QStringLiteral("type")).toString(), &typeOk);
        const auto kind = kindFromName(m.value(QStringLiteral("kind")).toString());
        const QString name = m.value(QStringLiteral("name")).toString();
        if (name.isEmpty() || !typeOk || !kind || fileFieldIndex.contains(name.toLower()))
            throw corrupt(QStringLiteral("字段说明不正确"));
        fileFieldIndex.insert(name.toLower(), int(fileFields.size()));
        fileFields.append({name, type, int(m.value(QStringLiteral("size")).toInteger()), *kind,
                           int(m.value(QStringLiteral("flags")).toInteger()), m.value(QStringLiteral("label")).toString(),
                           m.value(QStringLiteral("required")).toBool()});
    }

    const bool dynamic = m_fields.isEmpty() || m_dynamicFields;
    QVector<int> sourceOf;  // per target field, its column in the file
    QVector<FieldDataType> targetTypes;
    if (dynamic) {
        for (int i = 0; i < fileFields.size(); ++i) {
            sourceOf.append(i);
            targetTypes.append(fileFields.at(i).type);
        }
    } else {
        for (const Field *field : std::as_const(m_fields)) {
            const int source = fileFieldIndex.value(field->FieldName().toLower(), -1);
            if (source < 0 && field->Kind() == FieldKind::Data)
                throw DataError(QStringLiteral("找不到字段 %1").arg(field->FieldName()));
            sourceOf.append(source);
            targetTypes.append(field->DataType());
        }
    }
    auto readValues = [&](const QCborValue &value, int row) {
        const QCborArray array = value.toArray();
        if (!value.isArray() || array.size() != fileFields.size())
            throw corrupt(QStringLiteral("第 %1 行的字段个数不对").arg(row + 1));
        QVector<QVariant> values(sourceOf.size());
        for (int i = 0; i < sourceOf.size(); ++i) {
            if (sourceOf.at(i) < 0)
                continue;
            const auto converted = Field::convertValue(targetTypes.at(i), variantOf(array.at(sourceOf.at(i))));
            if (!converted)
                throw corrupt(QStringLiteral("第 %1 行字段 %2 的值不正确").arg(row + 1).arg(fileFields.at(sourceOf.at(i)).name));
            values[i] = *converted;
        }
        return values;
    };
    struct FileRecord {
        quint8 status;
        QVector<QVariant> values;
        QVector<QVariant> original;
    };
    QVector<FileRecord> records;
    const QCborArray recordArray = map.value(QStringLiteral("records")).toArray();
    records.reserve(recordArray.size());
    for (int row = 0; row < recordArray.size(); ++row) {
        const QCborArray entry = recordArray.at(row).toArray();
        const qint64 status = entry.at(0).toInteger(-1);
        if (entry.size() != 3 || status < StUnmodified || status > StDeleted)
            throw corrupt(QStringLiteral("第 %1 行的状态不正确").arg(row + 1));
        FileRecord record{quint8(status), readValues(entry.at(1), row), {}};
        if (status == StModified || status == StDeleted)
            record.original = readValues(entry.at(2), row);
        records.append(std::move(record));
    }
    QVector<int> log;
    QVector<bool> logged(records.size(), false);
    for (const QCborValue &entry : map.value(QStringLiteral("log")).toArray()) {
        const qint64 at = entry.toInteger(-1);
        if (at < 0 || at >= records.size() || records.at(at).status == StUnmodified)
            throw corrupt(QStringLiteral("修改记录不正确"));
        if (!logged.at(at)) {
            logged[at] = true;
            log.append(int(at));
        }
    }
    for (int at = 0; at < records.size(); ++at) {  // a change the log missed still counts
        if (records.at(at).status != StUnmodified && !logged.at(at))
            log.append(at);
    }

    Close();
    fire(m_events.BeforeOpen);
    resetRows();
    if (dynamic) {
        for (const FileField &f : std::as_const(fileFields)) {
            Field *field = createField(f.name, f.type, f.size, f.kind);
            field->SetProviderFlags(::ProviderFlags::fromInt(f.flags & (pfInUpdate | pfInWhere | pfInKey)));
            if (f.label != f.name)
                field->SetDisplayLabel(f.label);
            field->SetRequired(f.required);
        }
        m_dynamicFields = true;
    }
    try {
        prepareView();
    } catch (...) {
        dropDynamicFields();
        throw;
    }
    for (FileRecord &record : records) {
        const int id = addRecord(std::move(record.values), Status(record.status));
        m_order.append(id);
        if (record.status == StModified || record.status == StDeleted)
            m_originals.insert(id, std::move(record.original));
    }
    m_log = log;  // records were numbered in file order
    calculateRange(0);
    m_allFetched = true;
    m_serverCursor = 0;
    rebuildView(-1);
    m_state = DataSetState::Browse;
    m_cursor = m_view.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_view.isEmpty();
    notify(Notice::State);
    rowsChanged();
    fire(m_events.AfterOpen);
    fire(m_events.AfterScroll);
}

// ---------------------------------------------------------------------------
// Data sources

void DataSet::notify(Notice notice, Field *field)
{
    if (m_disableCount > 0)
        return;
    const QList<QPointer<DataSource>> sources = m_sources;
    for (const QPointer<DataSource> &source : sources) {
        if (source)
            source->notify(notice, field);
    }
}

void DataSet::rowsChanged()
{
    ++m_version;
    notify(Notice::Rows);
}

void DataSet::DisableControls()
{
    if (m_disableCount++ == 0)
        m_disabledState = m_state;
}

void DataSet::EnableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_state != m_disabledState)
        notify(Notice::State);
    notify(Notice::Rows);
}

void DataSet::attachSource(DataSource *source)
{
    if (!m_sources.contains(source))
        m_sources.append(source);
}

void DataSet::detachSource(DataSource *source)
{
    m_sources.removeIf([source](const QPointer<DataSource> &s) { return s.isNull() || s == source; });
}
