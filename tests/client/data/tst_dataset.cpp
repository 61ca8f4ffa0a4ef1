// The client dataset: states and events, the change log and what applying it
// sends, searching, filters, orders, aggregates, field formats and fitting,
// packets and the local file. The server is a fake that records what it gets;
// the real one is exercised by the integration tests.
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/NumberFormat.h"

#include <QCborMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0), Qt::UTC);
}

// Describes one server column. Read-only columns get the table name DQ and the others KH.
// fieldsFromColumns expects read-only columns to end up with no provider flags at all.
RemoteColumn column(
    const QString &name, FieldType type, int size = 0, bool key = false, bool readOnly = false)
{
    RemoteColumn c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.key = key;
    c.readOnly = readOnly;
    c.table = readOnly ? QStringLiteral("DQ") : QStringLiteral("KH");
    return c;
}

// Answers from a fixed result; records what it is asked; refuses the records
// `refuse` gives a message for, following the maximum-error rule.
class FakeConnection : public DataConnection
{
public:
    // The result handed back by open and fetch. Tests replace it before the dataset opens, because
    // init refills it with the customer rows.
    QVector<RemoteColumn> columns;
    QVector<QVector<QVariant>> rows;
    // Counts fetch calls only. The first packet arrives with open and is not counted, which
    // packets relies on when it expects 0 fetches after opening.
    int fetches = 0;
    // Each cursor the dataset closes, in the order closed. packets expects only cursor 11, the one
    // that still had rows on the server.
    QVector<qint64> closedCursors;
    QString executed;
    QString appliedProvider;
    QVector<ChangeField> appliedFields;
    QVector<ChangeRecord> appliedRecords;
    // Stays 99 until apply runs, so a test can tell the limit passed in apart from one that was
    // never sent.
    int appliedMaxErrors = 99;
    // When set, it returns a non-empty message for each record the fake server should refuse. An
    // empty message means the record is accepted.
    std::function<QString(const ChangeRecord &)> refuse;

    // Ignores the provider and command arguments. The first packet always starts at row 0 and is
    // limited by packetSize.
    RemoteResult open(const QString &, const QString &, int packetSize) override
    {
        RemoteResult result;
        result.columns = columns;
        result.first = packet(0, packetSize);
        return result;
    }
    // A cursor n means the next row to send is row n - 1, matching what packet hands out. For
    // example, cursor 11 fetches from row 10.
    RemotePacket fetch(qint64 cursor, int packetSize) override
    {
        ++fetches;
        return packet(int(cursor) - 1, packetSize);
    }
    void closeCursor(qint64 cursor) override { closedCursors << cursor; }
    // Only the command text is kept. The fixed return value 3 is what executeRunsTheCommandText
    // checks as the affected-row count.
    qint64 execute(const QString &, const QString &commandText) override
    {
        executed = commandText;
        return 3;
    }
    // Tries records in order, and each refusal appends an error holding the record's position.
    // Once the error count passes a non-negative maxErrors, the batch is marked not applied and
    // the loop stops. With maxErrors -1 every record is tried and the accepted ones count as kept.
    ApplyResult apply(const QString &provider,
                      const QString &,
                      const QVector<ChangeField> &fields,
                      const QVector<ChangeRecord> &records,
                      int maxErrors) override
    {
        appliedProvider = provider;
        appliedFields = fields;
        appliedRecords = records;
        appliedMaxErrors = maxErrors;
        ApplyResult result;
        for (int i = 0; i < records.size(); ++i) {
            const QString message = refuse ? refuse(records.at(i)) : QString();
            if (message.isEmpty())
                continue;
            // The index is the record's position in the vector as sent. This is how the dataset
            // matches an error back to the change that caused it.
            result.errors.append({i, message});
            ++result.errorCount;
            // With maxErrors 0, the first refusal already passes the limit (1 > 0). With -1 the
            // check never fires.
            if (maxErrors >= 0 && result.errorCount > maxErrors) {
                result.applied = false; // undone, and no further record tried
                break;
            }
        }
        return result;
    }

private:
    // Slices rows from index `from`, where a size of 0 or less means all remaining rows. Worked
    // with 25 rows and size 10: from 0 gives rows 0-9 and cursor 11; from 10 gives rows 10-19 and
    // cursor 21; from 20 gives 5 rows, eof and cursor 0.
    RemotePacket packet(int from, int size)
    {
        RemotePacket p;
        const int count = size <= 0 ? int(rows.size()) - from : qMin(size, int(rows.size()) - from);
        p.rows = rows.mid(from, count);
        // Computed after the slice, so a packet that ends exactly on the last row already reports
        // eof and needs no further fetch.
        p.eof = from + count >= rows.size();
        p.cursor = p.eof ? 0 : from + count + 1;
        return p;
    }
};

// Customers: ID key, a display column joined from another table, nulls here and there.
void customers(FakeConnection &c)
{
    // ID is the only key and aDQMC the only read-only column. The column order puts MC at index 2,
    // which applyRefusals reads from the sent value lists.
    c.columns = {column("ID", FieldType::Integer, 0, true),
                 column("BH", FieldType::Text, 12),
                 column("MC", FieldType::Text, 20),
                 column("ZT", FieldType::Boolean),
                 column("JE", FieldType::Float),
                 column("RQ", FieldType::DateTime),
                 column("aDQMC", FieldType::Text, 12, false, true)};
    const QVariant null;
    // Nulls are row 3's aDQMC, row 4's RQ, and row 5's MC and JE. Most expectations below follow
    // from these six rows; for example, JE sums to 650.75 over its five non-null values.
    c.rows = {
        {qlonglong(1), "A01", "Apple", false, 120.5, day(2024, 1, 1), "华东"},
        {qlonglong(2), "b02", "apricot", true, 80.0, day(2024, 1, 2), "华北"},
        {qlonglong(3), "C03", "香蕉", false, 100.0, day(2024, 1, 3), null},
        {qlonglong(4), "A04", "Banana", true, 300.25, null, "华东"},
        {qlonglong(5), "D05", null, false, null, day(2024, 1, 5), "华南"},
        {qlonglong(6), "E06", "苹果", false, 50.0, day(2024, 1, 6), "华南"},
    };
}

// The IDs of the visible rows in order.
QString ids(DataSet &ds)
{
    // Walks from First to Eof, so it moves the cursor and leaves the dataset at Eof. Callers that
    // need a position call First or Locate afterwards.
    QStringList out;
    for (ds.First(); !ds.Eof(); ds.Next())
        out << ds.FieldByName("ID")->AsString();
    return out.join(',');
}

QString changeKind(ChangeRecord::Kind kind)
{
    // Any kind that is neither Insert nor Modify is printed as delete.
    return kind == ChangeRecord::Insert ? "insert"
                                        : (kind == ChangeRecord::Modify ? "modify" : "delete");
}

// "modify new[MC=x] old[ID=1]"
QString describe(const ChangeRecord &r)
{
    // Joins name=value pairs with spaces. An invalid QVariant prints as NULL, so a sent null reads
    // differently from an empty string.
    auto pairs = [](const QVector<QPair<QString, QVariant>> &values) {
        QStringList out;
        for (const auto &[name, value] : values)
            out << name + '=' + (value.isValid() ? value.toString() : QStringLiteral("NULL"));
        return out.join(' ');
    };
    // Gives one line per change, so whole change logs compare as string lists with readable
    // failures.
    return changeKind(r.kind) + " new[" + pairs(r.newValues) + "] old[" + pairs(r.oldValues) + ']';
}

} // namespace

class tst_DataSet : public QObject
{
    Q_OBJECT

    FakeConnection conn;
    // Replaced on every call to open(). Tests that need their own field definitions build a local
    // DataSet instead.
    std::unique_ptr<DataSet> ds;

    // Opens a fresh dataset over conn, named Kh and using provider pKh. The name appears in the
    // missing-field message, and the provider is what apply receives.
    DataSet &open()
    {
        ds = std::make_unique<DataSet>();
        ds->setObjectName("Kh");
        ds->SetConnection(&conn);
        ds->SetProviderName("pKh");
        ds->Open();
        return *ds;
    }

private Q_SLOTS:
    // Runs before every test function and every data row. It clears refusal rules and recorded
    // calls, and restores the six customer rows.
    void init()
    {
        conn = FakeConnection();
        customers(conn);
    }

    // ---- formats

    void numberFormat_data()
    {
        // Each row gives a value, a format string and the exact expected text.
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("default format") << 1234.5 << "#,0.##"
                                        << "1,234.5";
        QTest::newRow("default, whole") << 1234.0 << "#,0.##"
                                        << "1,234";
        QTest::newRow("default, zero") << 0.0 << "#,0.##"
                                       << "0";
        // Neither 2.345 nor 1.005 is exact as a double (1.005 is stored slightly below), yet the
        // expected text rounds half up as if the value were decimal.
        QTest::newRow("half up in decimal") << 2.345 << "0.00"
                                            << "2.35";
        QTest::newRow("1.005") << 1.005 << "0.00"
                               << "1.01";
        // -0.004 rounds to zero, and the expected text carries no minus sign.
        QTest::newRow("negative rounding to zero has no sign") << -0.004 << "0.00"
                                                               << "0.00";
        QTest::newRow("millions") << 1234567.891 << "#,0.00"
                                  << "1,234,567.89";
        QTest::newRow("negative grouped") << -1234.5 << "#,##0.00"
                                          << "-1,234.50";
        // 999.995 rounds up to 1000.00, which adds a digit and a new thousands group.
        QTest::newRow("carry into a new group") << 999.995 << "#,0.00"
                                                << "1,000.00";
        QTest::newRow("percent") << 0.5 << "0%"
                                 << "50%";
        QTest::newRow("optional decimal") << 0.126 << "0.#"
                                          << "0.1";
        // Halves round away from zero, so -2.5 becomes -3 rather than -2.
        QTest::newRow("halves away from zero") << -2.5 << "0"
                                               << "-3";
        QTest::newRow("leading zeros") << 12.0 << "0000"
                                       << "0012";
        // Sections separated by semicolons serve positive, negative and zero values. The negative
        // section shows the absolute value, giving (5.00) with no minus sign.
        QTest::newRow("negative section") << -5.0 << "0.00;(0.00)"
                                          << "(5.00)";
        // Zero takes the third section, whose literal text replaces the number entirely.
        QTest::newRow("zero section") << 0.0 << "0.00;-0.00;零"
                                      << "零";
        // Text in single quotes is copied as it stands before the digits.
        QTest::newRow("quoted prefix") << 1234.5 << "'¥'#,##0.00"
                                       << "¥1,234.50";
        QTest::newRow("suffix") << 12.3 << "0.00 元"
                                << "12.30 元";
        // With no 0 placeholder anywhere, zero formats to an empty string.
        QTest::newRow("no required digit") << 0.0 << "#,#.##"
                                           << "";
        // 1e15 is written out in full with grouping, not in exponent notation.
        QTest::newRow("big") << 1e15 << "#,0"
                             << "1,000,000,000,000,000";
    }
    void numberFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(NumberFormat::formatNumber(value, format), text);
    }

    void dateFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("date") << "yyyy-mm-dd"
                              << "2024-03-05";
        QTest::newRow("date and time") << "yyyy-mm-dd hh:nn:ss"
                                       << "2024-03-05 14:07:09";
        QTest::newRow("time") << "hh:nn"
                              << "14:07";
        // mm directly after hh is read as minutes; nn is the other minute code.
        QTest::newRow("mm after hours is minutes") << "hh:mm"
                                                   << "14:07";
        // Single m and d give the month and day without leading zeros: 3 and 5.
        QTest::newRow("chinese") << "yyyy年m月d日"
                                 << "2024年3月5日";
    }
    void dateFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Every row formats the same moment, 14:07:09 UTC on 5 March 2024, so rows differ only by
        // format.
        QCOMPARE(NumberFormat::formatDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC),
                                              format),
                 text);
    }

    void fieldTexts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("displayFormat");
        QTest::addColumn<QString>("editFormat");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("edit");
        // Field types travel through the data table as int and are cast back to FieldDataType in
        // fieldTexts.
        const int flt = int(FieldDataType::Float), integer = int(FieldDataType::Integer),
                  boolean = int(FieldDataType::Boolean), date = int(FieldDataType::DateTime);
        // Without any format, the display text groups thousands and the edit text does not.
        QTest::newRow("number without format") << flt << ""
                                               << "" << QVariant(1234.5) << "1,234.5"
                                               << "1234.5";
        // An edit format set explicitly is used for Text while DisplayText keeps its grouping.
        QTest::newRow("money edits without separators") << flt << "#,0.00"
                                                        << "0.00" << QVariant(1234.5) << "1,234.50"
                                                        << "1234.50";
        // An empty edit format falls back to the display format, so both texts read 2.50.
        QTest::newRow("edit falls back to display format") << flt << "#,0.00"
                                                           << "" << QVariant(2.5) << "2.50"
                                                           << "2.50";
        QTest::newRow("integer") << integer << ""
                                 << "" << QVariant(12345) << "12,345"
                                 << "12345";
        // A null value gives empty text even when a display format is set.
        QTest::newRow("null number") << flt << "#,0.00"
                                     << "" << QVariant() << ""
                                     << "";
        // "√;" is a two-section boolean format: the text for true, then the text for false, which
        // is empty here.
        QTest::newRow("boolean shown as tick") << boolean << "√;"
                                               << "" << QVariant(true) << "√"
                                               << "√";
        QTest::newRow("boolean false empty") << boolean << "√;"
                                             << "" << QVariant(false) << ""
                                             << "";
        QTest::newRow("date") << date << ""
                              << "" << QVariant(day(2024, 1, 2)) << "2024-01-02"
                              << "2024-01-02";
        QTest::newRow("date and time")
            << date << ""
            << "" << QVariant(QDateTime(QDate(2024, 1, 2), QTime(8, 30), Qt::UTC))
            << "2024-01-02 08:30:00"
            << "2024-01-02 08:30:00";
        // A date display format changes only DisplayText. The edit text stays in the yyyy-mm-dd
        // form.
        QTest::newRow("date with format") << date << "yyyy年m月"
                                          << "" << QVariant(day(2024, 1, 2)) << "2024年1月"
                                          << "2024-01-02";
    }
    // Checks both texts while the record is being inserted, then DisplayText again after Post, so
    // formatting gives the same result in either state.
    void fieldTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, displayFormat);
        QFETCH(QString, editFormat);
        QFETCH(QVariant, value);
        QFETCH(QString, display);
        QFETCH(QString, edit);
        DataSet t;
        Field *f = t.addField("F", FieldDataType(type));
        f->SetDisplayFormat(displayFormat);
        f->SetEditFormat(editFormat);
        t.CreateDataSet();
        t.Append();
        f->SetValue(value);
        QCOMPARE(f->DisplayText(), display);
        QCOMPARE(f->Text(), edit);
        t.Post();
        QCOMPARE(f->DisplayText(), display);
    }

    void settingText_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("grouped number")
            << int(FieldDataType::Float) << "1,234.5" << QVariant(1234.5);
        QTest::newRow("empty number is null") << int(FieldDataType::Float) << "" << QVariant();
        // Spaces around a number are trimmed, and integers come back as qlonglong. The text row
        // shows spaces kept for strings.
        QTest::newRow("integer") << int(FieldDataType::Integer) << " 42 "
                                 << QVariant(qlonglong(42));
        QTest::newRow("date") << int(FieldDataType::Date) << "2024-2-29"
                              << QVariant(day(2024, 2, 29));
        // A Date field keeps only the date part of the parsed text.
        QTest::newRow("date drops the time")
            << int(FieldDataType::Date) << "2024-02-29 10:00" << QVariant(day(2024, 2, 29));
        QTest::newRow("boolean") << int(FieldDataType::Boolean) << "是" << QVariant(true);
        QTest::newRow("text keeps spaces")
            << int(FieldDataType::String) << " a " << QVariant(" a ");
        QTest::newRow("empty text is null") << int(FieldDataType::String) << "" << QVariant();
        // Currency values are rounded to four decimals: 1.23456 becomes 1.2346.
        QTest::newRow("currency to four places")
            << int(FieldDataType::Currency) << "1.23456" << QVariant(1.2346);
    }
    void settingText()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        DataSet t;
        // The size of 10 matters only for the String rows.
        Field *f = t.addField("F", FieldDataType(type), 10);
        t.CreateDataSet();
        t.Append();
        f->SetText(text);
        // Compared as QVariant, so the stored type must match as well as the value.
        QCOMPARE(f->Value(), value);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("too long") << int(FieldDataType::String) << 4 << QVariant("12345")
                                  << "“名称”的内容不能超过 4 个字符";
        // Length counts characters: five Chinese characters exceed size 4 whatever their byte
        // length.
        QTest::newRow("too long in characters, not bytes")
            << int(FieldDataType::String) << 4 << QVariant("青松进销存")
            << "“名称”的内容不能超过 4 个字符";
        QTest::newRow("word into number") << int(FieldDataType::Float) << 0 << QVariant("十二")
                                          << "“名称”的内容必须是数字，“十二”不是有效的数字";
        QTest::newRow("fraction into integer")
            << int(FieldDataType::Integer) << 0 << QVariant("12.5")
            << "“名称”的内容必须是整数，“12.5”不是有效的整数";
        // 40000 lies outside the SmallInt range, so it is refused rather than wrapped.
        QTest::newRow("small integer range") << int(FieldDataType::SmallInt) << 0 << QVariant(40000)
                                             << "“名称”的值 40000 超出了允许的范围";
        QTest::newRow("february 30") << int(FieldDataType::DateTime) << 0 << QVariant("2024-02-30")
                                     << "“名称”的内容必须是日期，“2024-02-30”不是有效的日期";
        QTest::newRow("not a boolean") << int(FieldDataType::Boolean) << 0 << QVariant("也许")
                                       << "“名称”的内容必须是“是”或“否”，“也许”不是有效的逻辑值";
    }
    // Each refused SetValue must throw DataError with a message built from the display label, and
    // must leave the record as it was.
    void refusals()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        DataSet t;
        Field *f = t.addField("MC", FieldDataType(type), size);
        f->SetDisplayLabel("名称");
        Field *other = t.addField("BZ", FieldDataType::String, 10);
        t.CreateDataSet();
        // Posts a record with MC null and BZ "original". This posting is the one change counted
        // below.
        t.AppendRecord({QVariant(), "original"});
        t.Edit();
        try {
            f->SetValue(value);
            QFAIL("accepted a value that does not fit");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), message);
        }
        // The refused value was never written: the field is still null and the record is not
        // Modified, so the Post below logs nothing new.
        QVERIFY(f->IsNull());
        QVERIFY(!t.Modified());
        t.Post();
        QCOMPARE(t.ChangeCount(), 1); // only the AppendRecord
        QCOMPARE(other->AsString(), "original");
    }

    // open() leaves the dataset browsing. A write without Edit must throw and keep the fetched
    // value.
    void writingOutsideEditIsRefused()
    {
        open();
        QVERIFY_THROWS_EXCEPTION(DataError, ds->FieldByName("MC")->SetAsString("x"));
        QCOMPARE(ds->FieldByName("MC")->AsString(), "Apple");
    }

    void getAndSetTextHandlers()
    {
        DataSet t;
        Field *lb = t.addField("LB", FieldDataType::Integer);
        // Only values 1 to 5 get a name. The test expects 6 to display as empty text, so the
        // handler's text starts empty rather than holding the digits.
        lb->SetOnGetText([](Field &f, QString &text, bool) {
            static const QStringList names = {"库存商品",
                                              "服务/劳务",
                                              "其它收入",
                                              "其它支出",
                                              "折扣"};
            if (f.AsInteger() >= 1 && f.AsInteger() <= 5)
                text = names.at(f.AsInteger() - 1);
        });
        // Runs in place of the normal text conversion. Any text other than the one special string
        // stores 1.
        lb->SetOnSetText(
            [](Field &f, const QString &text) { f.SetAsInteger(text == "折扣" ? 5 : 1); });
        t.CreateDataSet();
        t.Append();
        lb->SetText("折扣");
        QCOMPARE(lb->AsInteger(), 5);
        QCOMPARE(lb->DisplayText(), "折扣");
        // SetAsInteger bypasses the set-text handler, but the display still goes through the
        // get-text handler.
        lb->SetAsInteger(6);
        QCOMPARE(lb->DisplayText(), "");
    }

    // ---- fields on open

    void fieldsFromColumns()
    {
        // With no fields defined, Open makes one field per server column, all seven of them.
        open();
        QCOMPARE(ds->Fields().size(), 7);
        // Lookup by name ignores case, while FieldName keeps the column's own spelling.
        QCOMPARE(ds->FieldByName("mc")->FieldName(), "MC");
        QCOMPARE(ds->FieldByName("MC")->Size(), 20);
        QCOMPARE(ds->FieldByName("ZT")->DataType(), FieldDataType::Boolean);
        // The key column gets update, where and key flags, and a plain writable column only
        // update. The read-only column gets none. applySends shows these flags deciding what is
        // sent.
        QCOMPARE(ds->FieldByName("ID")->ProviderFlags(),
                 ::ProviderFlags(pfInUpdate | pfInWhere | pfInKey));
        QCOMPARE(ds->FieldByName("MC")->ProviderFlags(), ::ProviderFlags(pfInUpdate));
        QCOMPARE(ds->FieldByName("aDQMC")->ProviderFlags(), ::ProviderFlags());
        QVERIFY(!ds->FindField("XYZ"));
        try {
            ds->FieldByName("XYZ");
            QFAIL("no error");
        } catch (const DataError &e) {
            // The message includes the dataset's object name, which open() sets to Kh.
            QCOMPARE(e.message(), "数据集 Kh 中没有字段 XYZ");
        }
        // Fields made from columns are dropped on Close, unlike the defined ones in
        // persistentFields.
        ds->Close();
        QVERIFY(ds->Fields().isEmpty());
    }

    void persistentFields()
    {
        // When fields are defined before Open, only they are kept; the other server columns are
        // ignored, leaving four fields.
        DataSet t;
        t.SetConnection(&conn);
        Field *id = t.addField("ID", FieldDataType::Integer);
        t.addField("JE", FieldDataType::Currency);
        Field *c = t.addField("cJE", FieldDataType::Float, 0, FieldKind::Calculated);
        t.addField("aNote", FieldDataType::String, 20, FieldKind::Lookup);
        // Runs for each record. The first record's JE of 120.5 gives a cJE of 241.
        t.Events().OnCalcFields = [](DataSet &d) {
            d.FieldByName("cJE")->SetAsFloat(d.FieldByName("JE")->AsFloat() * 2);
        };
        t.Open();
        QCOMPARE(t.Fields().size(), 4);
        QCOMPARE(id->AsInteger(), 1);
        QCOMPARE(c->AsFloat(), 241.0);
        t.Close();
        // Defined fields survive Close.
        QCOMPARE(t.Fields().size(), 4);

        // A data field with no matching column makes Open throw and leaves the dataset inactive.
        t.addField("NOPE", FieldDataType::String, 5);
        try {
            t.Open();
            QFAIL("opened without a defined field");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), "找不到字段 NOPE");
        }
        QVERIFY(!t.Active());
    }

    void lookupField()
    {
        // A second fake supplies the table the lookup reads from; it must be open before kh opens.
        FakeConnection areas;
        areas.columns = {column("ID", FieldType::Integer, 0, true),
                         column("MC", FieldType::Text, 12)};
        areas.rows = {{qlonglong(1), "华东"}, {qlonglong(2), "华北"}};
        DataSet dq;
        dq.SetConnection(&areas);
        dq.Open();

        DataSet kh;
        kh.SetConnection(&conn);
        conn.columns = {column("ID", FieldType::Integer, 0, true),
                        column("DQID", FieldType::Integer)};
        conn.rows = {{qlonglong(1), qlonglong(2)}};
        kh.addField("ID", FieldDataType::Integer);
        kh.addField("DQID", FieldDataType::Integer);
        Field *name = kh.addField("aDQMC", FieldDataType::String, 12, FieldKind::Lookup);
        // kh's DQID is matched against dq's ID and dq's MC is returned. With DQID 2 the field
        // reads the second area row.
        name->SetLookup(&dq, "DQID", "ID", "MC");
        kh.Open();
        QCOMPARE(name->AsString(), "华北");
        // The lookup is recomputed as soon as DQID changes in the edit buffer, before any Post.
        kh.Edit();
        kh.FieldByName("DQID")->SetAsInteger(1);
        QCOMPARE(name->AsString(), "华东");
        QCOMPARE(dq.RecNo(), 1);
    }

    // ---- states and events

    void eventOrder_data()
    {
        // Each row lists step words run in order and the exact event sequence expected after
        // open().
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("events");
        // On an open dataset, Append fires BeforeScroll before OnNewRecord, and AfterScroll comes
        // last.
        QTest::newRow("append") << "append"
                                << "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll";
        QTest::newRow("edit, post") << "edit post"
                                    << "BeforeEdit AfterEdit BeforePost AfterPost";
        QTest::newRow("edit, cancel") << "edit cancel"
                                      << "BeforeEdit AfterEdit BeforeCancel AfterCancel";
        QTest::newRow("delete") << "delete"
                                << "BeforeDelete BeforeScroll AfterDelete AfterScroll";
        QTest::newRow("next") << "next"
                              << "BeforeScroll AfterScroll";
        // Reopening ends with AfterScroll, with no BeforeScroll, as the cursor lands on the first
        // record.
        QTest::newRow("reopen") << "close open"
                                << "BeforeClose AfterClose BeforeOpen AfterOpen AfterScroll";
        // Next while editing a changed record posts it first, then scrolls.
        QTest::newRow("moving posts a changed record")
            << "edit set next"
            << "BeforeEdit AfterEdit BeforePost AfterPost BeforeScroll AfterScroll";
        // An appended record nobody touched is cancelled, not posted, when the cursor leaves it.
        QTest::newRow("moving drops an untouched new record")
            << "append next"
            << "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll BeforeCancel "
               "AfterCancel BeforeScroll AfterScroll";
    }
    void eventOrder()
    {
        QFETCH(QString, operation);
        QFETCH(QString, events);
        open();
        QStringList log;
        DataSetEvents &e = ds->Events();
        // record(name) returns a handler that appends name to log, so each event adds exactly one
        // word.
        auto record = [&log](const char *name) { return [&log, name](DataSet &) { log << name; }; };
        e.BeforeOpen = record("BeforeOpen");
        e.AfterOpen = record("AfterOpen");
        e.BeforeClose = record("BeforeClose");
        e.AfterClose = record("AfterClose");
        e.BeforeInsert = record("BeforeInsert");
        e.AfterInsert = record("AfterInsert");
        e.BeforeEdit = record("BeforeEdit");
        e.AfterEdit = record("AfterEdit");
        e.BeforePost = record("BeforePost");
        e.AfterPost = record("AfterPost");
        e.BeforeCancel = record("BeforeCancel");
        e.AfterCancel = record("AfterCancel");
        e.BeforeDelete = record("BeforeDelete");
        e.AfterDelete = record("AfterDelete");
        e.BeforeScroll = record("BeforeScroll");
        e.AfterScroll = record("AfterScroll");
        e.OnNewRecord = record("OnNewRecord");
        // Unknown step words are skipped.
        for (const QString &step : operation.split(' ')) {
            if (step == "append")
                ds->Append();
            else if (step == "edit")
                ds->Edit();
            else if (step == "set")
                ds->FieldByName("MC")->SetAsString("Pear");
            else if (step == "post")
                ds->Post();
            else if (step == "cancel")
                ds->Cancel();
            else if (step == "delete")
                ds->Delete();
            else if (step == "next")
                ds->Next();
            else if (step == "close")
                ds->Close();
            else if (step == "open")
                ds->Open();
        }
        QCOMPARE(log.join(' '), events);
    }

    void abortInBeforePost()
    {
        open();
        // Abort() throws AbortError out of BeforePost. The test expects the post to stop with the
        // dataset still in Edit and nothing logged, so the record can be fixed and posted again.
        ds->Events().BeforePost = [](DataSet &d) {
            if (d.FieldByName("MC")->IsNull())
                Abort();
        };
        ds->Edit();
        ds->FieldByName("MC")->Clear();
        QVERIFY_THROWS_EXCEPTION(AbortError, ds->Post());
        QCOMPARE(ds->State(), DataSetState::Edit);
        QCOMPARE(ds->ChangeCount(), 0);
        ds->FieldByName("MC")->SetAsString("Pear");
        ds->Post();
        QCOMPARE(ds->ChangeCount(), 1);
        QCOMPARE(ds->FieldByName("MC")->AsString(), "Pear");
    }

    void requiredFields()
    {
        open();
        Field *mc = ds->FieldByName("MC");
        // The display label, not the field name, goes into the required-field message.
        mc->SetRequired(true);
        mc->SetDisplayLabel("简称");
        ds->Append();
        // ID is set but MC is left null, so Post fails on MC and the dataset stays in Insert.
        ds->FieldByName("ID")->SetAsInteger(7);
        try {
            ds->Post();
            QFAIL("posted without a required value");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), "简称不能为空");
        }
        QCOMPARE(ds->State(), DataSetState::Insert);
        // Returning Retry makes Post try again after the handler has filled MC, so this Post
        // succeeds.
        ds->Events().OnPostError = [](DataSet &d, const DataError &) {
            d.FieldByName("MC")->SetAsString("未命名");
            return DataAction::Retry;
        };
        ds->Post();
        QCOMPARE(mc->AsString(), "未命名");
    }

    void newRecordDefaults()
    {
        open();
        // Values set in OnNewRecord do not count as a user change, so after Append, Modified is
        // false.
        ds->Events().OnNewRecord = [](DataSet &d) {
            d.FieldByName("ZT")->SetAsBoolean(false);
            d.FieldByName("RQ")->SetAsDateTime(day(2024, 6, 1));
        };
        ds->Last();
        ds->Append();
        QVERIFY(!ds->Modified());
        // The appended record comes after the six fetched ones, giving RecNo 7.
        QCOMPARE(ds->RecNo(), 7);
        ds->Prior(); // a record with defaults only is dropped
        QCOMPARE(ds->RecordCount(), 6);
        QCOMPARE(ds->ChangeCount(), 0);

        ds->First();
        // Insert places the new record before the current first record, so after Post ID 7 leads
        // the order and carries the OnNewRecord defaults.
        ds->Insert(); // before the current record
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->Post();
        QCOMPARE(ids(*ds), "7,1,2,3,4,5,6");
        ds->First();
        QCOMPARE(ds->FieldByName("RQ")->AsDateTime(), day(2024, 6, 1));
        QCOMPARE(ds->FieldByName("ZT")->AsBoolean(), false);
        QCOMPARE(ds->UpdateStatus(), RecordStatus::Inserted);
    }

    void calculatedAmounts()
    {
        conn.columns = {column("ID", FieldType::Integer, 0, true),
                        column("DJ", FieldType::Float),
                        column("SL", FieldType::Float),
                        column("NZK", FieldType::Float),
                        column("NSL", FieldType::Float)};
        // The second row's NSL is null.
        conn.rows = {{qlonglong(1), 10.0, 3.0, 0.9, 17.0},
                     {qlonglong(2), 2.0, 5.0, 1.0, QVariant()}};
        DataSet cgsh;
        cgsh.SetConnection(&conn);
        for (const char *name : {"DJ", "SL", "NZK", "NSL"})
            cgsh.addField(name, FieldDataType::Float);
        cgsh.addField("ID", FieldDataType::Integer);
        Field *amount = cgsh.addField("cJE", FieldDataType::Float, 0, FieldKind::Calculated);
        int calculations = 0;
        // Counts calls and checks that the dataset is in CalcFields state during them. Row 1:
        // 10*3*0.9*(17/100+1) = 27*1.17 = 31.59. Row 2 reads null NSL as 0: 2*5*1*1 = 10. The sum
        // is 41.59.
        cgsh.Events().OnCalcFields = [&calculations](DataSet &d) {
            ++calculations;
            QCOMPARE(d.State(), DataSetState::CalcFields);
            const double nsl = d.FieldByName("NSL")->AsFloat();
            d.FieldByName("cJE")->SetAsFloat(d.FieldByName("DJ")->AsFloat()
                                             * d.FieldByName("SL")->AsFloat()
                                             * d.FieldByName("NZK")->AsFloat() * (nsl / 100 + 1));
        };
        cgsh.Open();
        // One calculation per record on open, with two records.
        QCOMPARE(calculations, 2);
        QCOMPARE(amount->AsFloat(), 31.59);
        // Sum covers calculated fields too.
        QCOMPARE(cgsh.Sum("cJE").toDouble(), 41.59);
        cgsh.Edit();
        cgsh.FieldByName("SL")->SetAsFloat(6);
        // With SL at 6: 10*6*0.9*1.17 = 63.18.
        QCOMPARE(amount->AsFloat(), 63.18); // follows the edit before the post
        cgsh.Post();
        // After Post, 63.18 + 10 = 73.18, and one change is logged.
        QCOMPARE(cgsh.Sum("cJE").toDouble(), 73.18);
        QCOMPARE(cgsh.ChangeCount(), 1);
    }

    void savedEventsComeBack()
    {
        open();
        int listWindow = 0;
        int editor = 0;
        ds->Events().AfterScroll = [&listWindow](DataSet &) { ++listWindow; };
        {
            // The guard saves the current handlers and restores them when the scope ends. The Next
            // inside counts for editor only; the Next after counts for listWindow.
            DataSetEventsGuard saved(ds.get());
            ds->Events().AfterScroll = [&editor](DataSet &) { ++editor; };
            ds->Next();
        }
        ds->Next();
        QCOMPARE(editor, 1);
        QCOMPARE(listWindow, 1);
    }

    void controlsDisabled()
    {
        open();
        DataSource source(ds.get());
        QSignalSpy rows(&source, &DataSource::recordChanged);
        QSignalSpy states(&source, &DataSource::stateChanged);
        QSignalSpy scrolls(&source, &DataSource::scrolled);
        // Two disable calls need two enable calls; the first EnableControls must stay silent.
        ds->DisableControls();
        ds->DisableControls();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName("JE")->SetAsFloat(1);
        }
        ds->EnableControls();
        // Nothing may be emitted after the first enable, since controls are still disabled once.
        QCOMPARE(rows.count() + states.count() + scrolls.count(), 0);
        ds->Edit(); // the last post left the dataset browsing; this state is new
        ds->EnableControls();
        // The second enable reports the pending record and state change once each. The scrolls
        // made while disabled produce no scrolled signal.
        QCOMPARE(rows.count(), 1);
        QCOMPARE(states.count(), 1);
        QCOMPARE(scrolls.count(), 0);
        // Each of the six rows was set to 1. Each edit is posted by the Next that follows it, the
        // last one on reaching Eof, so the sum is 6.
        QCOMPARE(ds->Sum("JE").toDouble(), 6.0);
    }

    void autoEdit()
    {
        open();
        DataSource source(ds.get());
        QSignalSpy changed(&source, &DataSource::dataChanged);
        // With automatic editing on, which the test assumes by default, source.Edit puts the
        // dataset into Edit and returns true.
        QVERIFY(source.Edit());
        QCOMPARE(source.State(), DataSetState::Edit);
        ds->FieldByName("MC")->SetAsString("Pear");
        QCOMPARE(changed.count(), 1);
        // dataChanged carries the Field* that changed.
        QCOMPARE(changed.first().first().value<Field *>(), ds->FieldByName("MC"));
        ds->Cancel();
        source.SetAutoEdit(false);
        // With automatic editing off, source.Edit returns false.
        QVERIFY(!source.Edit());
        source.SetEnabled(false);
        // A disabled source reports Inactive even though its dataset is open.
        QCOMPARE(source.State(), DataSetState::Inactive);
    }

    // ---- change log

    void applySends()
    {
        // Builds four changes: an edit to MC, a key change, a delete and an insert.
        open();
        ds->Locate("ID", 1);
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Pear");
        ds->FieldByName("aDQMC")->SetAsString("西南"); // display column: never sent
        ds->Post();
        ds->Locate("ID", 2);
        ds->Edit();
        ds->FieldByName("ID")->SetAsInteger(20); // the row is found by its old key
        ds->Post();
        ds->Locate("ID", 3);
        ds->Delete();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->FieldByName("MC")->SetAsString("新客户");
        ds->Post();
        // Each record counts once, whatever was changed on it.
        QCOMPARE(ds->ChangeCount(), 4);

        // The return value is the number of refused records. The maximum error count reaches the
        // connection unchanged.
        QCOMPARE(ds->ApplyUpdates(0), 0);
        QCOMPARE(conn.appliedProvider, "pKh");
        QCOMPARE(conn.appliedMaxErrors, 0);
        QStringList fields;
        for (const ChangeField &f : conn.appliedFields)
            fields << f.name + (f.update ? "u" : "") + (f.where ? "w" : "") + (f.key ? "k" : "");
        // aDQMC is absent, every writable column is in update, and only the key ID is in where and
        // key.
        QCOMPARE(fields.join(' '), "IDuwk BHu MCu ZTu JEu RQu");
        QStringList sent;
        for (const ChangeRecord &r : conn.appliedRecords)
            sent << describe(r);
        // A modify sends only the changed fields as new values and the key as old ones. A delete
        // sends only the old key. An insert sends only non-null values.
        QCOMPARE(sent,
                 QStringList({"modify new[MC=Pear] old[ID=1]",
                              "modify new[ID=20] old[ID=2]",
                              "delete new[] old[ID=3]",
                              "insert new[ID=7 MC=新客户] old[]"}));
        // After a full success the log is empty. The row count is 6 - 1 deleted + 1 inserted = 6.
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->UpdateStatus(), RecordStatus::Unmodified);
        QCOMPARE(ds->RecordCount(), 6);
    }

    void applyRefusals_data()
    {
        QTest::addColumn<int>("maxErrors");
        QTest::addColumn<int>("left");
        // The log holds modify, delete and insert, and only the modify is refused. With limit 0, 1
        // > 0 so the server keeps nothing and all three stay. With -1 the other two are kept and
        // only the modify remains.
        QTest::newRow("0: the server keeps nothing") << 0 << 3;
        QTest::newRow("-1: what succeeded is kept") << -1 << 1;
    }
    void applyRefusals()
    {
        QFETCH(int, maxErrors);
        QFETCH(int, left);
        open();
        ds->Locate("ID", 1);
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Pear");
        ds->Post();
        ds->Locate("ID", 2);
        ds->Delete();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->Post();
        conn.refuse = [](const ChangeRecord &r) {
            return r.kind == ChangeRecord::Modify ? QStringLiteral("记录不存在或已被其他用户修改")
                                                  : QString();
        };
        QVector<ReconcileError> seen;
        // Skip leaves the refused change in the log to be sent again.
        ds->Events().OnReconcileError = [&seen](DataSet &, const ReconcileError &e) {
            seen << e;
            return ReconcileAction::Skip;
        };
        // Either way one record was refused, and that count is returned.
        QCOMPARE(ds->ApplyUpdates(maxErrors), 1);
        QCOMPARE(ds->ChangeCount(), left);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().kind, RecordStatus::Modified);
        QCOMPARE(seen.first().message, "记录不存在或已被其他用户修改");
        // Index 2 is MC in the column order, so old and new values show the edit.
        QCOMPARE(seen.first().oldValues.at(2).toString(), "Apple");
        QCOMPARE(seen.first().newValues.at(2).toString(), "Pear");
        QVERIFY(ds->Locate("ID", 1));
        // The refused record stays Modified and carries the server's message.
        QCOMPARE(ds->UpdateStatus(), RecordStatus::Modified);
        QCOMPARE(ds->updateErrorMessage(), "记录不存在或已被其他用户修改");

        // The second attempt sends only what remained in the log, 3 or 1 records, and clears the
        // message.
        conn.refuse = nullptr; // sent again, accepted
        QCOMPARE(ds->ApplyUpdates(maxErrors), 0);
        QCOMPARE(conn.appliedRecords.size(), left);
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->updateErrorMessage(), "");
    }

    void reconcileCancelUndoesTheRecord()
    {
        open();
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Pear");
        ds->Post();
        conn.refuse = [](const ChangeRecord &) { return QStringLiteral("拒绝"); };
        // Cancel reverts the refused record to its old values and drops it from the log.
        ds->Events().OnReconcileError = [](DataSet &, const ReconcileError &) {
            return ReconcileAction::Cancel;
        };
        // Returns 1 for the one refusal, with an error limit of -1 so every record is tried.
        QCOMPARE(ds->ApplyUpdates(-1), 1);
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->FieldByName("MC")->AsString(), "Apple");
    }

    void cancelUpdates()
    {
        open();
        const QString before = ids(*ds);
        ds->First();
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Pear");
        ds->Post();
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Plum");
        ds->Post();
        // Two posts on the same record stay one change, and OldValue stays the fetched value.
        QCOMPARE(ds->FieldByName("MC")->OldValue().toString(), "Apple");
        ds->Next();
        ds->Delete();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(9);
        ds->Post();
        // The modify, the delete and the insert make three changes.
        QCOMPARE(ds->ChangeCount(), 3);
        // Undoes every change: the deleted row returns, the insert goes, and values and order are
        // restored.
        ds->CancelUpdates();
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ids(*ds), before);
        ds->First();
        QCOMPARE(ds->FieldByName("MC")->AsString(), "Apple");
        QCOMPARE(ds->UpdateStatus(), RecordStatus::Unmodified);
    }

    void mergeChangeLog()
    {
        open();
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Pear");
        ds->Post();
        // MergeChangeLog makes the current values the new originals: the log empties and OldValue
        // becomes Pear.
        ds->MergeChangeLog();
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->FieldByName("MC")->OldValue().toString(), "Pear");
        ds->Edit();
        ds->FieldByName("ID")->SetAsInteger(11);
        ds->Post();
        ds->ApplyUpdates(0);
        // ID 1 is the original key, so the next change's old key is ID=1. Only the ID is new,
        // since MC's Pear is no longer a change.
        QCOMPARE(describe(conn.appliedRecords.first()), "modify new[ID=11] old[ID=1]");
    }

    void changesThatCancelOut()
    {
        open();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->Post();
        // An insert followed by a delete of the same record removes both from the log.
        ds->Delete(); // inserted, then deleted: nothing to send
        ds->First();
        ds->Edit();
        // Writing the value a field already has is no change.
        ds->FieldByName("MC")->SetAsString("Apple"); // the same value
        ds->Post();
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->RecordCount(), 6);
    }

    void applyWithoutConnection()
    {
        DataSet t;
        t.addField("ID", FieldDataType::Integer);
        t.CreateDataSet();
        t.AppendRecord({1});
        // Applying without a connection throws and keeps the log intact.
        QVERIFY_THROWS_EXCEPTION(DataError, t.ApplyUpdates(0));
        QCOMPARE(t.ChangeCount(), 1);
    }

    // ---- finding

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("recNo");
        // Option flags travel as int and are rebuilt with LocateOptions::fromInt.
        const int ci = int(LocateOption::CaseInsensitive), partial = int(LocateOption::PartialKey);
        QTest::newRow("exact") << "MC" << QVariant("Apple") << 0 << 1;
        QTest::newRow("case matters by default") << "MC" << QVariant("apple") << 0 << 0;
        QTest::newRow("case insensitive") << "MC" << QVariant("apple") << ci << 1;
        // Partial matching still respects case: "Apple" does not start with "ap" but "apricot"
        // does, giving record 2.
        QTest::newRow("partial") << "MC" << QVariant("ap") << partial << 2;
        QTest::newRow("partial, any case") << "MC" << QVariant("AP") << (ci | partial) << 1;
        QTest::newRow("chinese") << "MC" << QVariant("香蕉") << 0 << 3;
        // Several fields are separated by ';', and their values come as a QVariantList in the same
        // order.
        QTest::newRow("two fields") << "ID;ZT" << QVariant(QVariantList{4, true}) << 0 << 4;
        QTest::newRow("two fields, no match")
            << "ID;ZT" << QVariant(QVariantList{4, false}) << 0 << 0;
        // A text value is converted to the field's type before comparing, so "300.25" matches JE
        // and a date string matches RQ.
        QTest::newRow("number as text") << "JE" << QVariant("300.25") << 0 << 4;
        // An invalid QVariant matches a null field, record 5.
        QTest::newRow("null") << "MC" << QVariant() << 0 << 5;
        QTest::newRow("date") << "RQ" << QVariant("2024-01-03") << 0 << 3;
        // A value that does not convert finds nothing instead of throwing.
        QTest::newRow("wrong type finds nothing") << "ID" << QVariant("abc") << 0 << 0;
    }
    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(int, recNo);
        open();
        ds->Last();
        // Last puts the cursor on 6, so a success must move it and a failure must leave it there.
        QCOMPARE(ds->Locate(fields, values, LocateOptions::fromInt(options)), recNo > 0);
        QCOMPARE(ds->RecNo(), recNo > 0 ? recNo : 6);
    }

    void lookup()
    {
        open();
        ds->Last();
        // Lookup returns values without moving the cursor, which stays on 6. Several result fields
        // give a QVariantList, and no match gives an invalid QVariant.
        QCOMPARE(ds->Lookup("ID", 3, "MC").toString(), "香蕉");
        QCOMPARE(ds->Lookup("id", 4, "BH;JE"), QVariant(QVariantList{"A04", 300.25}));
        QVERIFY(!ds->Lookup("ID", 9, "MC").isValid());
        QCOMPARE(ds->RecNo(), 6);
    }

    void bookmarks()
    {
        open();
        ds->SetRecNo(3);
        // The bookmark names a record, not a position: after sorting by MC it still finds ID 3.
        const DataSet::Bookmark mark = ds->GetBookmark();
        ds->SetIndexFieldNames("MC");
        ds->First();
        QVERIFY(ds->BookmarkValid(mark));
        ds->GotoBookmark(mark);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
        ds->Delete();
        // Delete invalidates the bookmark, and GotoBookmark then throws. Neither CancelUpdates,
        // which restores the row, nor reopening makes it valid again.
        QVERIFY(!ds->BookmarkValid(mark));
        QVERIFY_THROWS_EXCEPTION(DataError, ds->GotoBookmark(mark));
        ds->CancelUpdates();
        ds->Close();
        ds->Open();
        QVERIFY(!ds->BookmarkValid(mark));
    }

    // ---- filters

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("rows");
        // Boolean fields compare against True/False or against numbers.
        QTest::newRow("boolean") << "ZT = True"
                                 << "2,4";
        QTest::newRow("boolean as number") << "ZT <> 0"
                                           << "2,4";
        // Text comparison in filters ignores case.
        QTest::newRow("text without case") << "MC = 'apple'"
                                           << "1";
        QTest::newRow("and") << "JE > 100 and ZT = false"
                             << "1";
        // Field names may be any case. % is a wildcard matched without case: BH A01 and A04 and MC
        // apricot give 1, 2 and 4.
        QTest::newRow("like, or") << "bh like 'a%' or mc like 'a%'"
                                  << "1,2,4";
        QTest::newRow("like at the end") << "MC like '%果'"
                                         << "6";
        QTest::newRow("not") << "not (ZT = true)"
                             << "1,3,5,6";
        QTest::newRow("is null") << "MC is null"
                                 << "5";
        // is not null drops row 5, and JE < 100 keeps 2 (80) and 6 (50).
        QTest::newRow("is not null") << "MC is not null and JE < 100"
                                     << "2,6";
        // The string is compared as a date. Row 4's null RQ fails the test.
        QTest::newRow("date") << "RQ >= '2024-01-03'"
                              << "3,5,6";
        QTest::newRow("in") << "ID in (1, 3)"
                            << "1,3";
        // Brackets may surround field names, and a unary minus is allowed on numbers.
        QTest::newRow("bracketed name, negative number") << "[JE] > -1 and [ID] <= 2"
                                                         << "1,2";
        // A doubled quote stands for one quote inside text.
        QTest::newRow("quote in text") << "MC <> 'O''Brien'"
                                       << "1,2,3,4,5,6";
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, rows);
        open();
        ds->SetFilter(filter);
        ds->SetFiltered(true);
        QCOMPARE(ids(*ds), rows);
        // Turning filtering off brings back all six rows.
        ds->SetFiltered(false);
        QCOMPARE(ds->RecordCount(), 6);
    }

    void badFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("incomplete") << "JE >";
        QTest::newRow("unknown field") << "XX = 1";
        QTest::newRow("not a date") << "RQ = 'abc'";
        QTest::newRow("open string") << "MC = 'abc";
        QTest::newRow("missing bracket") << "(ID = 1";
    }
    void badFilters()
    {
        QFETCH(QString, filter);
        open();
        ds->SetFilter("ZT = true");
        ds->SetFiltered(true);
        try {
            ds->SetFilter(filter);
            QFAIL("accepted");
        } catch (const DataError &e) {
            // Rejected when set, with a message that begins with a fixed prefix quoting the
            // filter.
            QVERIFY2(e.message().startsWith("过滤条件“" + filter + "”有误："),
                     qPrintable(e.message()));
        }
        // A rejected filter leaves the previous one in force.
        QCOMPARE(ids(*ds), "2,4"); // the old filter stays
    }

    void filterRecordHandlerAndPosting()
    {
        open();
        ds->SetFilter("JE >= 80");
        // Runs in Filter state, and a record must pass both this handler and the filter text. JE
        // >= 80 gives 1, 2, 3 and 4; the handler drops 1.
        ds->SetOnFilterRecord([](DataSet &d) {
            if (d.State() != DataSetState::Filter)
                qFatal("not in filter state");
            return d.FieldByName("ID")->AsInteger() != 1;
        });
        ds->SetFiltered(true);
        QCOMPARE(ids(*ds), "2,3,4");
        // Aggregates follow the filter: 80 + 100 + 300.25 = 480.25.
        QCOMPARE(ds->Sum("JE").toDouble(), 480.25);
        ds->First();
        ds->Edit();
        ds->FieldByName("JE")->SetAsFloat(10);
        // The cursor moves on to the next visible record, ID 3, and the sum becomes 100 + 300.25.
        ds->Post(); // no longer passes: leaves the view
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
        QCOMPARE(ids(*ds), "3,4");
        QCOMPARE(ds->Sum("JE").toDouble(), 400.25);
    }

    // ---- order

    void order_data()
    {
        QTest::addColumn<QString>("indexFieldNames");
        QTest::addColumn<QString>("descFields");
        QTest::addColumn<QString>("rows");
        // Null comes first, then Apple, apricot and Banana ignoring case, then 苹果 before 香蕉 by
        // code point.
        QTest::newRow("text: null first, no case, then code point") << "MC"
                                                                    << ""
                                                                    << "5,1,2,4,6,3";
        // Codes also sort ignoring case: A01, A04, b02, C03, D05, E06.
        QTest::newRow("codes") << "BH"
                               << ""
                               << "1,4,2,3,5,6";
        // false sorts before true, and within each JE ascends with null first. False gives 5, 6,
        // 3, 1; true gives 2, 4.
        QTest::newRow("two keys") << "ZT;JE"
                                  << ""
                                  << "5,6,3,1,2,4";
        // Descending reverses the order, so the null comes last.
        QTest::newRow("descending") << "MC"
                                    << "MC"
                                    << "3,6,4,2,1,5";
        // Only JE descends. False gives 1, 3, 6, 5; true gives 4, 2.
        QTest::newRow("second key descending") << "ZT;JE"
                                               << "JE"
                                               << "1,3,6,5,4,2";
        QTest::newRow("dates") << "RQ"
                               << ""
                               << "4,1,2,3,5,6";
    }
    void order()
    {
        QFETCH(QString, indexFieldNames);
        QFETCH(QString, descFields);
        QFETCH(QString, rows);
        open();
        if (descFields.isEmpty()) {
            ds->SetIndexFieldNames(indexFieldNames);
        } else {
            // AddIndex takes a name, the fields and the descending fields. Selecting the index
            // clears IndexFieldNames.
            ds->AddIndex("i" + indexFieldNames, indexFieldNames, descFields);
            ds->SetIndexName("i" + indexFieldNames);
            QCOMPARE(ds->IndexFieldNames(), "");
        }
        QCOMPARE(ids(*ds), rows);
    }

    void titleClickAlternates()
    {
        open();
        // Imitates clicking a column title. An ascending order by field name turns into a named
        // descending index, created only once, and back again.
        auto click = [this](const QString &field) {
            if (ds->IndexFieldNames().isEmpty()) {
                ds->SetIndexName(QString());
                ds->SetIndexFieldNames(field);
            } else {
                if (!ds->GetIndexNames().contains("i" + field))
                    ds->AddIndex("i" + field, field, field);
                ds->SetIndexFieldNames(QString());
                ds->SetIndexName("i" + field);
            }
        };
        click("JE");
        // JE ascending puts the null first.
        QCOMPARE(ids(*ds), "5,6,2,3,1,4");
        click("JE");
        QCOMPARE(ids(*ds), "4,1,3,2,6,5");
        click("JE");
        QCOMPARE(ids(*ds), "5,6,2,3,1,4");
    }

    void postedRecordTakesItsPlace()
    {
        open();
        ds->SetIndexFieldNames("JE");
        ds->Locate("ID", 6);
        ds->Edit();
        ds->FieldByName("JE")->SetAsFloat(1000);
        // Raised to 1000, ID 6 moves to the end but stays current, giving RecNo 6.
        ds->Post();
        QCOMPARE(ds->RecNo(), 6);
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->FieldByName("JE")->SetAsFloat(90);
        ds->Post();
        // JE 90 sorts between 80 and 100, so the new record is third.
        QCOMPARE(ds->RecNo(), 3);
        QCOMPARE(ids(*ds), "5,2,7,3,1,4,6");
    }

    // ---- aggregates

    void aggregates()
    {
        open();
        // 120.5 + 80 + 100 + 300.25 + 50 = 650.75. Count("JE") skips the null, Count() counts
        // rows, and Avg is 650.75 / 5 = 130.15.
        QCOMPARE(ds->Sum("JE").toDouble(), 650.75);
        QCOMPARE(ds->Count("JE"), 5);
        QCOMPARE(ds->Count(), 6);
        QCOMPARE(ds->Avg("JE").toDouble(), 130.15);
        QCOMPARE(ds->Min("JE").toDouble(), 50.0);
        QCOMPARE(ds->Max("JE").toDouble(), 300.25);
        QCOMPARE(ds->Min("MC").toString(), "Apple");
        QCOMPARE(ds->Max("RQ").toDateTime(), day(2024, 1, 6));
        // An integer sum stays qlonglong (1 to 6 gives 21), while summing text throws.
        QCOMPARE(ds->Sum("ID"), QVariant(qlonglong(21)));
        QVERIFY_THROWS_EXCEPTION(DataError, ds->Sum("MC"));

        ds->Locate("ID", 4);
        ds->Delete();
        // Deleting ID 4 removes 300.25, leaving 350.5. The cursor moves on to ID 5, whose JE is
        // null.
        QCOMPARE(ds->Sum("JE").toDouble(), 350.5);
        ds->Edit();
        ds->FieldByName("JE")->SetAsFloat(0.25);
        // Aggregates use posted values only; the unposted 0.25 is not counted.
        QCOMPARE(ds->Sum("JE").toDouble(), 350.5); // posted values only
        ds->Post();
        QCOMPARE(ds->Max("JE").toDouble(), 120.5);
        ds->SetFilter("ZT = false");
        ds->SetFiltered(true);
        QCOMPARE(ds->Count(), 4);
        // ID 5 now holds 0.25. The rows with ZT false are 1, 3, 5 and 6: 120.5 + 100 + 0.25 + 50 =
        // 270.75.
        QCOMPARE(ds->Sum("JE").toDouble(), 270.75);
    }

    // ---- packets

    void packets()
    {
        conn.columns = {column("ID", FieldType::Integer, 0, true)};
        conn.rows.clear();
        for (int i = 1; i <= 25; ++i)
            conn.rows.append(QVector<QVariant>{qlonglong(i)});
        DataSet t;
        t.SetConnection(&conn);
        // Ten rows per packet, so Open loads IDs 1 to 10 with cursor 11.
        t.SetPacketRecords(10);
        t.Open();
        // Record 10 is already loaded, so no fetch is needed.
        t.MoveBy(9);
        QCOMPARE(conn.fetches, 0);
        // Moving past record 10 fetches one packet, IDs 11 to 20.
        t.Next(); // past the loaded rows
        QCOMPARE(conn.fetches, 1);
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 11);
        // RecordCount loads the rest with one more fetch of 5 rows, without moving the cursor.
        QCOMPARE(t.RecordCount(), 25);
        QCOMPARE(conn.fetches, 2);
        QCOMPARE(t.RecNo(), 11);
        t.Last();
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 25);

        // All rows were loaded, so nothing is closed. Reopening loads 10 rows, leaving cursor 11
        // open, which Close then closes.
        t.Close();
        t.Open();
        t.Close(); // rows still on the server
        QCOMPARE(conn.closedCursors, QVector<qint64>({11}));

        t.Open();
        // Locate fetches as far as needed to reach ID 24.
        QVERIFY(t.Locate("ID", 24));
        QCOMPARE(t.RecNo(), 24);
    }

    void largeOpen()
    {
        conn.columns = {column("ID", FieldType::Integer, 0, true),
                        column("MC", FieldType::Text, 20),
                        column("JE", FieldType::Float)};
        conn.rows.clear();
        conn.rows.reserve(100000);
        for (int i = 0; i < 100000; ++i)
            conn.rows.append({qlonglong(i), QStringLiteral("货品%1").arg(i), double(i % 100)});
        DataSet t;
        t.SetConnection(&conn);
        t.Open();
        QCOMPARE(t.RecordCount(), 100000);
        QCOMPARE(t.Sum("JE").toDouble(), 4950000.0);
        // The order is JE then ID, so the last row has JE 99 and the highest such ID, 99999.
        t.SetIndexFieldNames("JE;ID");
        t.Last();
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 99999);
    }

    void executeRunsTheCommandText()
    {
        DataSet t;
        t.SetConnection(&conn);
        t.SetCommandText("delete from KH where ID=1");
        QCOMPARE(t.Execute(), 3);
        QCOMPARE(conn.executed, "delete from KH where ID=1");
    }

    // ---- local file

    void saveAndLoad()
    {
        QTemporaryDir dir;
        // The file name has a space and non-ASCII characters.
        const QString file = dir.filePath("明细 frmPurIn.cds");
        open();
        ds->Locate("ID", 1);
        ds->Edit();
        // The text holds both quote kinds, to check that they round-trip through the file.
        ds->FieldByName("MC")->SetAsString("梨 \"Pear\" '");
        ds->Post();
        ds->Locate("ID", 2);
        ds->Delete();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->FieldByName("RQ")->SetAsDateTime(
            QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC));
        ds->Post();
        // Saved before applying, so the file holds the pending log. Applying records what the
        // server received, for comparison later.
        ds->SaveToFile(file);
        ds->ApplyUpdates(-1);
        const QVector<ChangeRecord> expected = conn.appliedRecords;

        DataSet loaded;
        loaded.SetConnection(&conn);
        loaded.SetProviderName("pKh");
        // Loading into a dataset with no fields builds them from the file and restores the three
        // logged changes: ID 2 deleted, ID 7 appended.
        loaded.LoadFromFile(file);
        QCOMPARE(loaded.ChangeCount(), 3);
        QCOMPARE(ids(loaded), "1,3,4,5,6,7");
        loaded.First();
        QCOMPARE(loaded.FieldByName("MC")->AsString(), "梨 \"Pear\" '");
        QCOMPARE(loaded.FieldByName("MC")->OldValue().toString(), "Apple");
        QCOMPARE(loaded.UpdateStatus(), RecordStatus::Modified);
        loaded.Locate("ID", 4);
        // Nulls, values, types and provider flags all come back from the file.
        QVERIFY(loaded.FieldByName("RQ")->IsNull());
        QCOMPARE(loaded.FieldByName("JE")->AsFloat(), 300.25);
        QCOMPARE(loaded.FieldByName("ZT")->AsBoolean(), true);
        QCOMPARE(loaded.FieldByName("ID")->ProviderFlags(),
                 ::ProviderFlags(pfInUpdate | pfInWhere | pfInKey));
        conn.appliedRecords.clear();
        // The loaded log must send the same records as the saved dataset did.
        QCOMPARE(loaded.ApplyUpdates(-1), 0);
        QCOMPARE(conn.appliedRecords.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(describe(conn.appliedRecords.at(i)), describe(expected.at(i)));
    }

    void loadIntoDefinedFields()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("lines.cds");
        open();
        ds->SaveToFile(file);

        DataSet lines;
        // Only the defined fields are filled, plus the calculated one: 120.5 / 2 = 60.25.
        lines.addField("ID", FieldDataType::Integer);
        lines.addField("JE", FieldDataType::Float);
        lines.addField("cJE", FieldDataType::Float, 0, FieldKind::Calculated);
        lines.Events().OnCalcFields = [](DataSet &d) {
            d.FieldByName("cJE")->SetAsFloat(d.FieldByName("JE")->AsFloat() / 2);
        };
        lines.LoadFromFile(file);
        QCOMPARE(lines.Fields().size(), 3);
        QCOMPARE(lines.FieldByName("cJE")->AsFloat(), 60.25);

        lines.Close();
        // NOPE matches nothing in the file, so the load throws. The existing record and its change
        // stay.
        lines.addField("NOPE", FieldDataType::String);
        lines.CreateDataSet();
        lines.AppendRecord({1, 2.0});
        try {
            lines.LoadFromFile(file);
            QFAIL("loaded without a defined field");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), "找不到字段 NOPE");
        }
        QCOMPARE(lines.RecordCount(), 1); // lines unchanged
        QCOMPARE(lines.ChangeCount(), 1);
    }

    void foreignFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // CBOR maps imitate a file header with a format tag and a version.
        QCborMap newer;
        newer.insert(QStringLiteral("format"), QStringLiteral("qingsong-cds"));
        newer.insert(QStringLiteral("version"), 2);
        QCborMap other;
        other.insert(QStringLiteral("format"), QStringLiteral("something-else"));
        other.insert(QStringLiteral("version"), 1);
        // Plain comma-separated text is refused as not a dataset file.
        QTest::newRow("text") << QByteArray("ID,MC\n1,x\n") << "不是青松进销存的数据集文件";
        QTest::newRow("another format")
            << other.toCborValue().toCbor() << "不是青松进销存的数据集文件";
        // A newer version is refused with a message naming both versions.
        QTest::newRow("newer version")
            << newer.toCborValue().toCbor() << "的格式版本是 2，本程序只能读取版本 1，请升级程序";
    }
    void foreignFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile file(dir.filePath("x.cds"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        open();
        try {
            ds->LoadFromFile(file.fileName());
            QFAIL("loaded");
        } catch (const DataError &e) {
            // Only part of each message is fixed, so containment is checked.
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A failed load leaves the six open rows untouched.
        QCOMPARE(ds->RecordCount(), 6);
    }

    void inMemoryTable()
    {
        DataSet report;
        report.addField("HPID", FieldDataType::Integer);
        report.addField("SL", FieldDataType::Float);
        // Defined fields with no connection cannot Open. CreateDataSet makes an empty in-memory
        // table instead.
        QVERIFY_THROWS_EXCEPTION(DataError, report.Open()); // no server behind it
        report.CreateDataSet();
        QVERIFY(report.IsEmpty());
        report.AppendRecord({1, 2.5});
        report.AppendRecord({2, 1.5});
        QCOMPARE(report.Sum("SL").toDouble(), 4.0);
        // EmptyDataSet clears both the rows and the change log.
        report.EmptyDataSet();
        QCOMPARE(report.RecordCount(), 0);
        QCOMPARE(report.ChangeCount(), 0);
    }
};

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(tst_DataSet)
#include "tst_dataset.moc"
