/*
 * Decides which records the cursor sees and in what order, and computes aggregates over them.
 * rebuildView walks m_order, drops deleted records and those rejected by the parsed filter or
 * OnFilterRecord, then sorts the rest through sortView. placeRecord instead moves a single changed
 * record into place. The Set and index methods resolve filter text or sort keys only while the
 * dataset is active, then call refreshView, which rebuilds the view and fires the scroll events.
 * Aggregates run over m_view and are cached until m_version changes.
 */
#include "client/data/DataSetInternal.h"

#include <algorithm>
#include <numeric>
#include <vector>

using namespace DataSetDetail;

// ---------------------------------------------------------------------------
// Filter and order: which records the cursor sees and in what order (the
// filter text, OnFilterRecord, the index), and the aggregates over them.

bool DataSet::accepts(int record)
{
    if (!filterActive())
        return true;
    // This is a non-const reference because PeekScope hands its address to the fields while the
    // handler runs.
    QVector<QVariant> &values = m_records[record];
    // The parsed filter text is tested first; OnFilterRecord sees only the records it accepts.
    if (m_filterNode && !m_filterNode->evaluate(values))
        return false;
    if (m_onFilterRecord) {
        // The scope switches the state to Filter and points the fields at this record, then
        // restores both on exit, also when the handler throws.
        PeekScope scope(*this, DataSetState::Filter, &values);
        return m_onFilterRecord(*this);
    }
    return true;
}

// Keys decide in order, and the first difference wins, reversed for a descending key. Records
// equal on every key give false, which upper_bound and stable sorting rely on.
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

namespace {

// A record's value of one sort key, read once for the whole sort: numbers as
// numbers, text as its rank among the texts of that key; other values are
// compared as they are.
// Records read before deciding whether a text key repeats enough to be ranked.
constexpr size_t RankProbe = 1024;

// This holds one record's value for one key. kind says which member compare reads: integer holds
// an Integer's value or a Text's rank, number holds Integer and Number values as double, and raw
// points into the record for Other.
struct SortValue
{
    enum Kind : quint8 { Null, Integer, Number, Text, Other };
    const QVariant *raw = nullptr;
    Kind kind = Null;
    qlonglong integer = 0; // an integer's value, or a text's rank
    double number = 0;

    static int compare(const SortValue &a, const SortValue &b)
    {
        if (a.kind == Null || b.kind == Null)
            return a.kind == b.kind ? 0 : (a.kind == Null ? -1 : 1);
        // Ranked texts compare by rank alone, so no collation runs inside the sort.
        if ((a.kind == Text && b.kind == Text) || (a.kind == Integer && b.kind == Integer))
            return a.integer < b.integer ? -1 : (a.integer > b.integer ? 1 : 0);
        // Integer against Number compares as doubles, which is why Integer also fills number.
        if ((a.kind == Number || a.kind == Integer) && (b.kind == Number || b.kind == Integer))
            return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
        // Other values and unmatched mixes fall back to compareValues, keeping the order lessThan
        // gives.
        return compareValues(*a.raw, *b.raw);
    }
};

} // namespace

// The view in the order of the sort keys, stable, as lessThan orders it. Each
// record's key values are read once, and the distinct texts of a key whose
// texts repeat are put in Chinese order once: the records then compare by
// numbers alone, which makes a large view sort quickly.
void DataSet::sortView()
{
    const size_t count = size_t(m_view.size());
    const size_t keys = size_t(m_sortKeys.size());
    // Laid out by record: record i's key k sits at i * keys + k.
    std::vector<SortValue> values(count * keys);
    for (size_t k = 0; k < keys; ++k) {
        // texts points at the strings inside the records rather than copying them.
        QHash<QString, int> distinct; // a text's place in texts
        QVector<const QString *> texts;
        bool ranked = true;
        for (size_t i = 0; i < count; ++i) {
            // Texts that are mostly different (names, codes) compare as they
            // are; texts that repeat (categories, warehouses) are ranked once.
            if (ranked && i == RankProbe && texts.size() > qsizetype(RankProbe / 4)) {
                // At 1024 records, more than 256 distinct texts means this key is not ranked, e.g.
                // 300 names. Texts already read become Other, while 40 categories would keep
                // ranking.
                ranked = false;
                for (size_t j = 0; j < i; ++j) {
                    SortValue &earlier = values[j * keys + k];
                    if (earlier.kind == SortValue::Text)
                        earlier.kind = SortValue::Other;
                }
            }
            const QVector<QVariant> &record = m_records.at(m_view.at(qsizetype(i)));
            const QVariant &raw = record.at(m_sortKeys.at(qsizetype(k)).field);
            SortValue &value = values[i * keys + k];
            value.raw = &raw;
            const int type = raw.typeId();
            if (!raw.isValid()) {
                value.kind = SortValue::Null;
            } else if (type == QMetaType::QString && !ranked) {
                value.kind = SortValue::Other;
            } else if (type == QMetaType::QString) {
                const QString &text = *static_cast<const QString *>(raw.constData());
                value.kind = SortValue::Text;
                const auto known = distinct.constFind(text);
                if (known != distinct.cend()) {
                    value.integer = *known;
                } else {
                    // A new text first gets its first-seen index, which is swapped for its
                    // collation rank further down.
                    value.integer = texts.size();
                    distinct.insert(text, int(texts.size()));
                    texts.append(&text);
                }
            } else if (type == QMetaType::LongLong) {
                value.kind = SortValue::Integer;
                value.integer = *static_cast<const qlonglong *>(raw.constData());
                value.number = double(value.integer);
            } else if (isNumberType(type)) {
                value.kind = SortValue::Number;
                value.number = raw.toDouble();
            } else {
                value.kind = SortValue::Other;
            }
        }
        // Ranking is also dropped when distinct texts exceed a quarter of the records, e.g. 30
        // among 100. This also covers views shorter than the probe.
        if (!ranked || texts.size() > qsizetype(count / 4)) {
            for (size_t i = 0; i < count; ++i) {
                SortValue &value = values[i * keys + k];
                if (value.kind == SortValue::Text)
                    value.kind = SortValue::Other;
            }
            continue;
        }
        // Ranks of the distinct texts; texts that compare equal share one.
        QVector<int> byOrder(texts.size());
        std::iota(byOrder.begin(), byOrder.end(), 0);
        // Sorting the distinct texts once costs far fewer collations than comparing records.
        std::sort(byOrder.begin(), byOrder.end(), [&](int a, int b) {
            return compareText(*texts[a], *texts[b]) < 0;
        });
        QVector<int> rank(texts.size());
        for (qsizetype r = 0; r < byOrder.size(); ++r) {
            // Texts that compare equal share the rank of the first in their run, so ranks can
            // skip: "a", "A", "b" get 0, 0, 2.
            const bool same = r > 0 && compareText(*texts[byOrder[r - 1]], *texts[byOrder[r]]) == 0;
            rank[byOrder[r]] = same ? rank[byOrder[r - 1]] : int(r);
        }
        for (size_t i = 0; i < count; ++i) {
            SortValue &value = values[i * keys + k];
            if (value.kind == SortValue::Text)
                value.integer = rank[value.integer];
        }
    }
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // The sort is stable over positions in m_view, so records equal on all keys keep their m_order
    // order.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (size_t k = 0; k < keys; ++k) {
            const int c = SortValue::compare(values[size_t(a) * keys + k],
                                             values[size_t(b) * keys + k]);
            if (c != 0)
                return m_sortKeys.at(qsizetype(k)).descending ? c > 0 : c < 0;
        }
        return false;
    });
    QVector<int> sorted;
    sorted.reserve(qsizetype(count));
    // Positions map back to record numbers.
    for (int i : order)
        sorted.append(m_view.at(i));
    m_view = std::move(sorted);
}

QVector<DataSet::SortKey> DataSet::sortKeysFor(const QString &fields,
                                               const QString &descFields) const
{
    QStringList descending;
    // Descending names match field names without case.
    for (const QString &name : splitNames(descFields))
        descending << name.toLower();
    QVector<SortKey> keys;
    // Each name goes through FieldByName, which AddIndex relies on to check that every field
    // exists.
    for (const QString &name : splitNames(fields))
        keys.append({FieldByName(name)->Index(), descending.contains(name.toLower())});
    return keys;
}

const DataSet::IndexDef *DataSet::findIndex(const QString &name) const
{
    for (const IndexDef &index : m_indexes) {
        // The first index whose name matches without case is returned; none found throws, so
        // callers never see a null pointer.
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
        // Statuses from StDeleted up never appear in the view.
        if (m_status.at(record) >= StDeleted)
            continue;
        if (filtering && !accepts(record))
            continue;
        m_view.append(record);
    }
    if (!m_sortKeys.isEmpty())
        sortView();
    // The cursor stays on keepRecord if it is still visible; otherwise the old position is
    // clamped. For example, cursor 7 with 5 visible records gives 4, and an empty view gives -1.
    int at = keepRecord >= 0 ? int(m_view.indexOf(keepRecord)) : -1;
    if (at < 0)
        at = m_view.isEmpty() ? -1 : qBound(0, oldCursor, int(m_view.size()) - 1);
    m_cursor = at;
    if (m_view.isEmpty())
        m_bof = m_eof = true;
}

void DataSet::placeRecord(int record, int oldViewIndex, int hint)
{
    // The record leaves its old slot only if that slot still holds it.
    if (oldViewIndex >= 0 && oldViewIndex < m_view.size() && m_view.at(oldViewIndex) == record)
        m_view.remove(oldViewIndex);
    if (!accepts(record)) { // filtered out: the cursor goes to the neighbour
        const int near = oldViewIndex >= 0 ? oldViewIndex : hint;
        // A rejected record leaves the cursor on its former neighbour, clamped into the view.
        m_cursor = m_view.isEmpty() ? -1 : qBound(0, near, int(m_view.size()) - 1);
        return;
    }
    // Unsorted, the record goes to hint clamped to 0..size.
    int at = qBound(0, hint, int(m_view.size()));
    if (!m_sortKeys.isEmpty())
        at = int(std::upper_bound(m_view.begin(),
                                  m_view.end(),
                                  record,
                                  [this](int a, int b) { return lessThan(a, b); })
                 - m_view.begin());
    m_view.insert(at, record);
    m_cursor = at;
}

void DataSet::refreshView()
{
    // While inactive, the setters only store their settings.
    if (!Active())
        return;
    fire(m_events.BeforeScroll);
    // When viewIsPlain is false, every record is fetched first so the filter and sort judge all of
    // them.
    if (!viewIsPlain())
        fetchAll();
    // The current record is kept if it stays visible.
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
    // Filtered is checked for browse mode before it changes.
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
    // A new filter text changes the view only when filtering is on.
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
    // Index field names and an index name exclude each other: setting one clears the other.
    m_indexFieldNames = fieldNames;
    m_indexName.clear();
    refreshView();
}

void DataSet::AddIndex(const QString &name, const QString &fields, const QString &descFields)
{
    if (name.trimmed().isEmpty() || splitNames(fields).isEmpty())
        throw DataError(QStringLiteral("数据集 %1 的索引需要名称和字段").arg(this->name()));
    // Fields are checked only once the dataset has fields, so indexes can be defined beforehand.
    if (!m_fields.isEmpty())
        sortKeysFor(fields, descFields); // every field must exist
    const IndexDef def{name.trimmed(), fields, descFields};
    bool replaced = false;
    // A name matching an existing index without case replaces its definition.
    for (IndexDef &index : m_indexes) {
        if (index.name.compare(def.name, Qt::CaseInsensitive) == 0) {
            index = def;
            replaced = true;
        }
    }
    if (!replaced)
        m_indexes.append(def);
    // Redefining the current index on an active dataset re-sorts at once.
    if (m_indexName.compare(def.name, Qt::CaseInsensitive) == 0 && Active()) {
        m_sortKeys = sortKeysFor(fields, descFields);
        refreshView();
    }
}

void DataSet::DeleteIndex(const QString &name)
{
    m_indexes.removeIf(
        [&](const IndexDef &index) { return index.name.compare(name, Qt::CaseInsensitive) == 0; });
    // Deleting the current index leaves the view unsorted.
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
    // A blank name clears both the index name and the field names.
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
    // An unknown name throws here, before anything changes.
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
    // Inactive: Sum gives 0.0, Count gives 0, and the others give null.
    if (!Active())
        return kind == Aggregate::Sum ? QVariant(0.0)
                                      : (kind == Aggregate::Count ? QVariant(0) : QVariant());
    // All records are fetched so the result covers the whole view.
    fetchAll();
    // The cache holds only while m_version matches the version it was filled at.
    if (m_aggregateVersion != m_version) {
        m_aggregateCache.clear();
        m_aggregateVersion = m_version;
    }
    // The key ignores case and surrounding spaces, so " Price " and "price" share an entry.
    const QString key = QString::number(int(kind)) + QLatin1Char(':')
                        + fieldName.trimmed().toLower();
    const auto cached = m_aggregateCache.constFind(key);
    if (cached != m_aggregateCache.cend())
        return *cached;

    QVariant result;
    // Count without a field counts visible records including nulls; Count with a field counts
    // non-null values.
    if (kind == Aggregate::Count && fieldName.trimmed().isEmpty()) {
        result = int(m_view.size());
    } else {
        const Field *field = FieldByName(fieldName);
        const int index = field->Index();
        if ((kind == Aggregate::Sum || kind == Aggregate::Avg) && !field->IsNumeric())
            throw DataError(QStringLiteral("“%1”不是数字字段，不能汇总").arg(field->DisplayLabel()));
        // Integer fields are summed exactly in qlonglong; other numbers use long double.
        const bool integral = field->DataType() == FieldDataType::Integer
                              || field->DataType() == FieldDataType::SmallInt;
        long double sum = 0;
        qlonglong integerSum = 0;
        int count = 0;
        QVariant extreme;
        for (int record : std::as_const(m_view)) {
            const QVariant &value = m_records.at(record).at(index);
            // Nulls are skipped by every aggregate.
            if (!value.isValid())
                continue;
            ++count;
            if (kind == Aggregate::Sum || kind == Aggregate::Avg) {
                if (integral)
                    integerSum += value.toLongLong();
                else
                    sum += value.toDouble();
            } else if (kind == Aggregate::Min || kind == Aggregate::Max) {
                // On ties the first value found is kept.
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
            // Avg over no values stays null; over 1, 2 and null, count is 2 and the result is 1.5.
            if (count > 0)
                result = double((integral ? (long double) integerSum : sum) / count);
            break;
        case Aggregate::Count:
            result = count;
            break;
        default:
            result = extreme;
            break;
        }
    }
    // Null results are cached too.
    m_aggregateCache.insert(key, result);
    return result;
}

QVariant DataSet::Sum(const QString &fieldName)
{
    return aggregate(Aggregate::Sum, fieldName);
}
int DataSet::Count(const QString &fieldName)
{
    return aggregate(Aggregate::Count, fieldName).toInt();
}
QVariant DataSet::Avg(const QString &fieldName)
{
    return aggregate(Aggregate::Avg, fieldName);
}
QVariant DataSet::Min(const QString &fieldName)
{
    return aggregate(Aggregate::Min, fieldName);
}
QVariant DataSet::Max(const QString &fieldName)
{
    return aggregate(Aggregate::Max, fieldName);
}
