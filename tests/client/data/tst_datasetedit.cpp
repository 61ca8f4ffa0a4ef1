// The client dataset over a connection that answers from a fixed result:
// field formats and texts, fields made on open, states and events, finding,
// filters, orders and aggregates. tst_datasetlog covers the change log,
// packets and the local file.
#include "FakeConnection.h"
#include "client/data/DataSource.h"
#include "client/data/NumberFormat.h"

#include <QSignalSpy>
#include <QTest>

class tst_DataSetEdit : public QObject
{
    Q_OBJECT

    FakeConnection conn;
    // Owns the customer dataset that open() builds. Tests that need other columns use local
    // DataSet objects and leave this null.
    std::unique_ptr<DataSet> ds;

    // Replaces any dataset left from an earlier call, so the previous one is destroyed before the
    // caller sees the new one. The rows come from whatever conn holds when it is called. Tests
    // that rewrite conn.columns or conn.rows must therefore do so before calling it.
    DataSet &open()
    {
        ds = openCustomers(conn);
        return *ds;
    }

private Q_SLOTS:
    // Runs before every test function and every data row. Several tests overwrite conn.columns and
    // conn.rows, so the connection is rebuilt and refilled with the customer result each time.
    // Without this, a later test would open the previous test's columns.
    void init()
    {
        // Assigning a fresh object clears any columns and rows a previous test left on the
        // connection. customers() then fills it again.
        conn = FakeConnection();
        customers(conn);
    }

    // ---- formats

    void numberFormat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // Rows give a value, a pattern and the exact text expected. The "#,0.##" rows show that
        // optional decimals are dropped when they are zero: 1234.0 gives "1,234" and 0.0 gives
        // "0".
        QTest::newRow("default format") << 1234.5 << "#,0.##"
                                        << "1,234.5";
        QTest::newRow("default, whole") << 1234.0 << "#,0.##"
                                        << "1,234";
        QTest::newRow("default, zero") << 0.0 << "#,0.##"
                                       << "0";
        QTest::newRow("half up in decimal") << 2.345 << "0.00"
                                            << "2.35";
        // The double nearest 1.005 lies just below it. Expecting "1.01" means the formatter must
        // round the shortest decimal form of the value, not its binary expansion.
        QTest::newRow("1.005") << 1.005 << "0.00"
                               << "1.01";
        // -0.004 rounds to 0.00 at two places. The row requires that no "-0.00" appears once
        // nothing but zeros is left.
        QTest::newRow("negative rounding to zero has no sign") << -0.004 << "0.00"
                                                               << "0.00";
        QTest::newRow("millions") << 1234567.891 << "#,0.00"
                                  << "1,234,567.89";
        QTest::newRow("negative grouped") << -1234.5 << "#,##0.00"
                                          << "-1,234.50";
        // Rounding 999.995 to two places carries through every digit. It also produces a fourth
        // integer digit, so a group separator must appear that the unrounded value did not need.
        QTest::newRow("carry into a new group") << 999.995 << "#,0.00"
                                                << "1,000.00";
        QTest::newRow("percent") << 0.5 << "0%"
                                 << "50%";
        QTest::newRow("optional decimal") << 0.126 << "0.#"
                                          << "0.1";
        // -2.5 with no decimals becomes -3, not -2. Halves round away from zero on both signs, not
        // to the even neighbour.
        QTest::newRow("halves away from zero") << -2.5 << "0"
                                               << "-3";
        QTest::newRow("leading zeros") << 12.0 << "0000"
                                       << "0012";
        // With two sections the second one is used for negatives and supplies its own brackets in
        // place of the minus sign. The third section on the next row is used for exactly zero.
        QTest::newRow("negative section") << -5.0 << "0.00;(0.00)"
                                          << "(5.00)";
        QTest::newRow("zero section") << 0.0 << "0.00;-0.00;零"
                                      << "零";
        QTest::newRow("quoted prefix") << 1234.5 << "'¥'#,##0.00"
                                       << "¥1,234.50";
        QTest::newRow("suffix") << 12.3 << "0.00 元"
                                << "12.30 元";
        // "#,#.##" has no '0' placeholder, so a zero value produces an empty string rather than
        // "0".
        QTest::newRow("no required digit") << 0.0 << "#,#.##"
                                           << "";
        // 1e15 has sixteen integer digits and must print exactly, with five separators and no
        // exponent form.
        QTest::newRow("big") << 1e15 << "#,0"
                             << "1,000,000,000,000,000";
    }
    void numberFormat()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        // formatNumber is called as a static function, so these rows need no dataset or field.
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
        // In "hh:mm" the mm that follows the hours is read as minutes (07), not as the month (03).
        // "nn" on the earlier rows is always minutes.
        QTest::newRow("mm after hours is minutes") << "hh:mm"
                                                   << "14:07";
        // Single-letter m and d print without a leading zero, so month 3 and day 5 appear as "3"
        // and "5". The text around them is copied unchanged.
        QTest::newRow("chinese") << "yyyy年m月d日"
                                 << "2024年3月5日";
    }
    void dateFormat()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Every row formats the same fixed moment, 2024-03-05 14:07:09 UTC, so each expected
        // string depends only on its format.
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
        const int flt = int(FieldDataType::Float), integer = int(FieldDataType::Integer),
                  boolean = int(FieldDataType::Boolean), date = int(FieldDataType::DateTime);
        // DisplayText and Text (the edit text) are both checked. An unformatted float displays
        // grouped as "1,234.5" but edits as "1234.5", so the edit text can be parsed back without
        // separators.
        QTest::newRow("number without format") << flt << ""
                                               << "" << QVariant(1234.5) << "1,234.5"
                                               << "1234.5";
        QTest::newRow("money edits without separators") << flt << "#,0.00"
                                                        << "0.00" << QVariant(1234.5) << "1,234.50"
                                                        << "1234.50";
        // The edit format is empty here, so Text() uses the display format "#,0.00" and both texts
        // are "2.50".
        QTest::newRow("edit falls back to display format") << flt << "#,0.00"
                                                           << "" << QVariant(2.5) << "2.50"
                                                           << "2.50";
        QTest::newRow("integer") << integer << ""
                                 << "" << QVariant(12345) << "12,345"
                                 << "12345";
        QTest::newRow("null number") << flt << "#,0.00"
                                     << "" << QVariant() << ""
                                     << "";
        // The boolean format holds a true text and a false text separated by ';'. The false part
        // is empty, so false displays as "".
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
        // A display format on a date changes only DisplayText. The edit text stays in the
        // "yyyy-mm-dd" form so it can be typed back.
        QTest::newRow("date with format") << date << "yyyy年m月"
                                          << "" << QVariant(day(2024, 1, 2)) << "2024年1月"
                                          << "2024-01-02";
    }
    void fieldTexts()
    {
        QFETCH(int, type);
        QFETCH(QString, displayFormat);
        QFETCH(QString, editFormat);
        QFETCH(QVariant, value);
        QFETCH(QString, display);
        QFETCH(QString, edit);
        // A standalone DataSet with no connection. CreateDataSet builds its empty storage from the
        // added fields, and Append opens a record so SetValue is allowed.
        DataSet t;
        Field *f = t.addField("F", FieldDataType(type));
        f->SetDisplayFormat(displayFormat);
        f->SetEditFormat(editFormat);
        t.CreateDataSet();
        t.Append();
        f->SetValue(value);
        QCOMPARE(f->DisplayText(), display);
        QCOMPARE(f->Text(), edit);
        // Display text is checked again after Post, so the formatting applies to the stored record
        // as well as to the record buffer being edited.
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
        // An empty string stores null, not 0. The same holds for the String row "empty text is
        // null" below.
        QTest::newRow("empty number is null") << int(FieldDataType::Float) << "" << QVariant();
        // Surrounding spaces are trimmed for integers, and the value is compared as qlonglong.
        // Integer fields therefore hand back 64-bit values.
        QTest::newRow("integer") << int(FieldDataType::Integer) << " 42 "
                                 << QVariant(qlonglong(42));
        QTest::newRow("date") << int(FieldDataType::Date) << "2024-2-29"
                              << QVariant(day(2024, 2, 29));
        // A Date field accepts text that carries a time but keeps only the day.
        QTest::newRow("date drops the time")
            << int(FieldDataType::Date) << "2024-02-29 10:00" << QVariant(day(2024, 2, 29));
        QTest::newRow("boolean") << int(FieldDataType::Boolean) << "是" << QVariant(true);
        // Unlike numbers, string fields keep leading and trailing spaces.
        QTest::newRow("text keeps spaces")
            << int(FieldDataType::String) << " a " << QVariant(" a ");
        QTest::newRow("empty text is null") << int(FieldDataType::String) << "" << QVariant();
        // A currency field holds four decimal places, so 1.23456 is stored as 1.2346.
        QTest::newRow("currency to four places")
            << int(FieldDataType::Currency) << "1.23456" << QVariant(1.2346);
    }
    void settingText()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QVariant, value);
        DataSet t;
        // Size 10 applies only to the String rows. The other types are given the same size and
        // these rows do not depend on it.
        Field *f = t.addField("F", FieldDataType(type), 10);
        t.CreateDataSet();
        t.Append();
        f->SetText(text);
        QCOMPARE(f->Value(), value);
    }

    void refusals_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // A value that does not fit must raise DataError with a message built from the display
        // label, and the field and the record must be left untouched. Sizes count characters, so a
        // five-character Chinese string fails a size of 4 just as "12345" does.
        QTest::newRow("too long") << int(FieldDataType::String) << 4 << QVariant("12345")
                                  << "“名称”的内容不能超过 4 个字符";
        QTest::newRow("too long in characters, not bytes")
            << int(FieldDataType::String) << 4 << QVariant("青松进销存")
            << "“名称”的内容不能超过 4 个字符";
        QTest::newRow("word into number") << int(FieldDataType::Float) << 0 << QVariant("十二")
                                          << "“名称”的内容必须是数字，“十二”不是有效的数字";
        QTest::newRow("fraction into integer")
            << int(FieldDataType::Integer) << 0 << QVariant("12.5")
            << "“名称”的内容必须是整数，“12.5”不是有效的整数";
        // SmallInt is checked against its range. 40000 is above the 16-bit signed maximum, so this
        // row is refused.
        QTest::newRow("small integer range") << int(FieldDataType::SmallInt) << 0 << QVariant(40000)
                                             << "“名称”的值 40000 超出了允许的范围";
        QTest::newRow("february 30") << int(FieldDataType::DateTime) << 0 << QVariant("2024-02-30")
                                     << "“名称”的内容必须是日期，“2024-02-30”不是有效的日期";
        QTest::newRow("not a boolean") << int(FieldDataType::Boolean) << 0 << QVariant("也许")
                                       << "“名称”的内容必须是“是”或“否”，“也许”不是有效的逻辑值";
    }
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
        // The record starts with MC null and BZ "original". After a refusal, the checks below
        // expect MC still null and BZ unchanged.
        t.AppendRecord({QVariant(), "original"});
        t.Edit();
        try {
            f->SetValue(value);
            QFAIL("accepted a value that does not fit");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), message);
        }
        // The refused SetValue must not half-write the field or mark the record modified. Post
        // then adds nothing to the change log.
        QVERIFY(f->IsNull());
        QVERIFY(!t.Modified());
        t.Post();
        QCOMPARE(t.ChangeCount(), 1); // only the AppendRecord
        QCOMPARE(other->AsString(), "original");
    }

    void writingOutsideEditIsRefused()
    {
        open();
        // The dataset is browsing after open, so writing a field without Edit or Append throws
        // DataError and leaves the stored value as it was.
        QVERIFY_THROWS_EXCEPTION(DataError, ds->FieldByName("MC")->SetAsString("x"));
        QCOMPARE(ds->FieldByName("MC")->AsString(), "Apple");
    }

    void getAndSetTextHandlers()
    {
        DataSet t;
        Field *lb = t.addField("LB", FieldDataType::Integer);
        // The get-text handler replaces the default display text. It maps codes 1 to 5 to names
        // and leaves the text alone otherwise. For 6, DisplayText is "", so the handler's text
        // starts empty and is not the number's default text.
        lb->SetOnGetText([](Field &f, QString &text, bool) {
            static const QStringList names = {"库存商品",
                                              "服务/劳务",
                                              "其它收入",
                                              "其它支出",
                                              "折扣"};
            if (f.AsInteger() >= 1 && f.AsInteger() <= 5)
                text = names.at(f.AsInteger() - 1);
        });
        // The set-text handler replaces parsing: "折扣" stores 5 and any other text stores 1.
        lb->SetOnSetText(
            [](Field &f, const QString &text) { f.SetAsInteger(text == "折扣" ? 5 : 1); });
        t.CreateDataSet();
        t.Append();
        lb->SetText("折扣");
        QCOMPARE(lb->AsInteger(), 5);
        QCOMPARE(lb->DisplayText(), "折扣");
        lb->SetAsInteger(6);
        QCOMPARE(lb->DisplayText(), "");
    }

    // ---- fields on open

    void fieldsFromColumns()
    {
        // customers() supplies seven columns, and each becomes a field on open. Names are matched
        // without case ("mc" finds "MC"), while FieldName keeps the column's own spelling. Size
        // and type come from the column.
        open();
        QCOMPARE(ds->Fields().size(), 7);
        QCOMPARE(ds->FieldByName("mc")->FieldName(), "MC");
        QCOMPARE(ds->FieldByName("MC")->Size(), 20);
        QCOMPARE(ds->FieldByName("ZT")->DataType(), FieldDataType::Boolean);
        // The key column ID gets update, where and key flags. An ordinary column such as MC gets
        // only pfInUpdate. The aDQMC column gets no flags.
        QCOMPARE(ds->FieldByName("ID")->ProviderFlags(),
                 ::ProviderFlags(pfInUpdate | pfInWhere | pfInKey));
        QCOMPARE(ds->FieldByName("MC")->ProviderFlags(), ::ProviderFlags(pfInUpdate));
        QCOMPARE(ds->FieldByName("aDQMC")->ProviderFlags(), ::ProviderFlags());
        QVERIFY(!ds->FindField("XYZ"));
        try {
            ds->FieldByName("XYZ");
            QFAIL("no error");
        } catch (const DataError &e) {
            // FieldByName throws with the dataset's name ("Kh") in the message, while FindField
            // returns null for the same name.
            QCOMPARE(e.message(), "数据集 Kh 中没有字段 XYZ");
        }
        // Fields made from columns on open are dropped again on Close.
        ds->Close();
        QVERIFY(ds->Fields().isEmpty());
    }

    void persistentFields()
    {
        DataSet t;
        t.SetConnection(&conn);
        // These fields are defined before Open, so they are kept and only bound to columns of the
        // same name. Close leaves all four in place.
        Field *id = t.addField("ID", FieldDataType::Integer);
        t.addField("JE", FieldDataType::Currency);
        Field *c = t.addField("cJE", FieldDataType::Float, 0, FieldKind::Calculated);
        t.addField("aNote", FieldDataType::String, 20, FieldKind::Lookup);
        // The calculated field is filled per record from JE. The first customer's JE is 120.5, so
        // cJE reads 241.0.
        t.Events().OnCalcFields = [](DataSet &d) {
            d.FieldByName("cJE")->SetAsFloat(d.FieldByName("JE")->AsFloat() * 2);
        };
        t.Open();
        QCOMPARE(t.Fields().size(), 4);
        QCOMPARE(id->AsInteger(), 1);
        QCOMPARE(c->AsFloat(), 241.0);
        t.Close();
        QCOMPARE(t.Fields().size(), 4);

        // A data field whose column is not in the result, while it still has its default provider
        // flags, makes Open throw. The dataset stays inactive.
        t.addField("NOPE", FieldDataType::String, 5);
        try {
            t.Open();
            QFAIL("opened without a defined field");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), "找不到字段 NOPE");
        }
        QVERIFY(!t.Active());
        // A display column that is never written back may be missing from a
        // statement (a list joins in fewer than the bill opener): it stays empty.
        t.FieldByName("NOPE")->SetProviderFlags({});
        // With its provider flags cleared, the missing column is tolerated. NOPE opens as null and
        // the other fields load as before.
        t.Open();
        QVERIFY(t.FieldByName("NOPE")->IsNull());
        QCOMPARE(id->AsInteger(), 1);
        QCOMPARE(c->AsFloat(), 241.0);
        t.Close();
    }

    void lookupField()
    {
        FakeConnection areas;
        // The area list is opened first, so the lookup field can search it when kh opens.
        areas.columns = {column("ID", FieldType::Integer, 0, true),
                         column("MC", FieldType::Text, 12)};
        areas.rows = {{qlonglong(1), "华东"}, {qlonglong(2), "华北"}};
        DataSet dq;
        dq.SetConnection(&areas);
        dq.Open();

        DataSet kh;
        kh.SetConnection(&conn);
        // The connection is rewritten after the dataset is created but before it opens. Open reads
        // these columns, not the customer result init() loaded.
        conn.columns = {column("ID", FieldType::Integer, 0, true),
                        column("DQID", FieldType::Integer)};
        conn.rows = {{qlonglong(1), qlonglong(2)}};
        kh.addField("ID", FieldDataType::Integer);
        kh.addField("DQID", FieldDataType::Integer);
        Field *name = kh.addField("aDQMC", FieldDataType::String, 12, FieldKind::Lookup);
        // aDQMC shows the MC of the dq record whose ID equals this record's DQID. Customer 1 has
        // DQID 2, so it reads "华北".
        name->SetLookup(&dq, "DQID", "ID", "MC");
        kh.Open();
        QCOMPARE(name->AsString(), "华北");
        kh.Edit();
        // The lookup is re-evaluated as soon as DQID changes, before any Post, so aDQMC reads "华东"
        // while still editing. dq is then expected to be on record 1.
        kh.FieldByName("DQID")->SetAsInteger(1);
        QCOMPARE(name->AsString(), "华东");
        QCOMPARE(dq.RecNo(), 1);
    }

    // ---- states and events

    void eventOrder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("events");
        // Each row lists steps run in order and the exact event sequence. Append fires scroll
        // events around OnNewRecord because the new record becomes current.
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
        QTest::newRow("reopen") << "close open"
                                << "BeforeClose AfterClose BeforeOpen AfterOpen AfterScroll";
        // Next with a changed record in Edit posts it first, so the post events come before the
        // scroll events.
        QTest::newRow("moving posts a changed record")
            << "edit set next"
            << "BeforeEdit AfterEdit BeforePost AfterPost BeforeScroll AfterScroll";
        // An appended record nobody wrote to is cancelled, not posted, when the cursor moves away.
        // Only then does the move's own scroll pair fire.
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
        // Each handler appends its name to the shared log, which is captured by reference.
        // Handlers are installed only after open(), so the initial open is not logged.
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
        // Abort() from BeforePost throws AbortError out of Post. The test then expects the dataset
        // still in Edit with no change logged, so the record can be corrected and posted again.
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
        // A required field that is null makes Post throw a DataError whose message uses the
        // display label. The record stays in Insert, so no data is lost.
        mc->SetRequired(true);
        mc->SetDisplayLabel("简称");
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        try {
            ds->Post();
            QFAIL("posted without a required value");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), "简称不能为空");
        }
        QCOMPARE(ds->State(), DataSetState::Insert);
        // OnPostError may repair the record. Returning Retry makes Post try again, and this time
        // it succeeds with "未命名".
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
        // Values set in OnNewRecord count as defaults. After Append, Modified() is still false,
        // and the appended record (RecNo 7 after six customers) is dropped when the cursor moves
        // away.
        ds->Events().OnNewRecord = [](DataSet &d) {
            d.FieldByName("ZT")->SetAsBoolean(false);
            d.FieldByName("RQ")->SetAsDateTime(day(2024, 6, 1));
        };
        ds->Last();
        ds->Append();
        QVERIFY(!ds->Modified());
        QCOMPARE(ds->RecNo(), 7);
        ds->Prior(); // a record with defaults only is dropped
        QCOMPARE(ds->RecordCount(), 6);
        QCOMPARE(ds->ChangeCount(), 0);

        ds->First();
        // Insert places the new record before the current one. After First that is before customer
        // 1, giving the order 7,1,2,…,6. The defaults from OnNewRecord are kept once the record is
        // posted.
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
        conn.rows = {{qlonglong(1), 10.0, 3.0, 0.9, 17.0},
                     {qlonglong(2), 2.0, 5.0, 1.0, QVariant()}};
        DataSet cgsh;
        cgsh.SetConnection(&conn);
        // All persistent fields are declared before Open, so the calculated field cJE can be added
        // beside them.
        for (const char *name : {"DJ", "SL", "NZK", "NSL"})
            cgsh.addField(name, FieldDataType::Float);
        cgsh.addField("ID", FieldDataType::Integer);
        Field *amount = cgsh.addField("cJE", FieldDataType::Float, 0, FieldKind::Calculated);
        int calculations = 0;
        // OnCalcFields runs once per record on open (two here), with the dataset in CalcFields
        // state. Row 1 is 10·3·0.9·(17/100+1) = 27·1.17 = 31.59. Row 2 has NSL null, read as 0,
        // giving 2·5·1·1 = 10, so Sum is 41.59.
        cgsh.Events().OnCalcFields = [&calculations](DataSet &d) {
            ++calculations;
            QCOMPARE(d.State(), DataSetState::CalcFields);
            const double nsl = d.FieldByName("NSL")->AsFloat();
            d.FieldByName("cJE")->SetAsFloat(d.FieldByName("DJ")->AsFloat()
                                             * d.FieldByName("SL")->AsFloat()
                                             * d.FieldByName("NZK")->AsFloat() * (nsl / 100 + 1));
        };
        cgsh.Open();
        QCOMPARE(calculations, 2);
        QCOMPARE(amount->AsFloat(), 31.59);
        QCOMPARE(cgsh.Sum("cJE").toDouble(), 41.59);
        cgsh.Edit();
        cgsh.FieldByName("SL")->SetAsFloat(6);
        // Changing SL recalculates the current record at once: 10·6·0.9·1.17 = 63.18. After Post,
        // Sum becomes 63.18 + 10 = 73.18, and only the edited record is logged.
        QCOMPARE(amount->AsFloat(), 63.18); // follows the edit before the post
        cgsh.Post();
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
            // The guard stores the current handlers on construction and puts them back when it
            // leaves the scope. The first Next counts for the editor and the second for the list
            // window.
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
        // Disabling nests. Two DisableControls calls need two EnableControls calls, and after the
        // first one the source still emits nothing.
        ds->DisableControls();
        ds->DisableControls();
        // Each Next posts the changed record before moving, so all six JE values become 1 and the
        // sum is 6.0. Next on the last record also posts it.
        for (ds->First(); !ds->Eof(); ds->Next()) {
            ds->Edit();
            ds->FieldByName("JE")->SetAsFloat(1);
        }
        ds->EnableControls();
        QCOMPARE(rows.count() + states.count() + scrolls.count(), 0);
        ds->Edit(); // the last post left the dataset browsing; this state is new
        // The second EnableControls releases the block. It sends a single record and state
        // notification for the Edit that happened while blocked, and no scroll.
        ds->EnableControls();
        QCOMPARE(rows.count(), 1);
        QCOMPARE(states.count(), 1);
        QCOMPARE(scrolls.count(), 0);
        QCOMPARE(ds->Sum("JE").toDouble(), 6.0);
    }

    void autoEdit()
    {
        open();
        DataSource source(ds.get());
        QSignalSpy changed(&source, &DataSource::dataChanged);
        // With auto edit on, DataSource::Edit puts a browsing dataset into Edit and returns true.
        // A field write then emits dataChanged carrying that field.
        QVERIFY(source.Edit());
        QCOMPARE(source.State(), DataSetState::Edit);
        ds->FieldByName("MC")->SetAsString("Pear");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<Field *>(), ds->FieldByName("MC"));
        ds->Cancel();
        source.SetAutoEdit(false);
        // With auto edit off, the source refuses to start editing. A disabled source reports
        // Inactive whatever state the dataset is in.
        QVERIFY(!source.Edit());
        source.SetEnabled(false);
        QCOMPARE(source.State(), DataSetState::Inactive);
    }

    // ---- finding

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("recNo");
        const int ci = int(LocateOption::CaseInsensitive), partial = int(LocateOption::PartialKey);
        // Locate searches the whole view, not forward from the cursor, because each search starts
        // after Last(). A hit moves to the first matching record. A miss returns false and leaves
        // the cursor on record 6.
        QTest::newRow("exact") << "MC" << QVariant("Apple") << 0 << 1;
        QTest::newRow("case matters by default") << "MC" << QVariant("apple") << 0 << 0;
        QTest::newRow("case insensitive") << "MC" << QVariant("apple") << ci << 1;
        // Partial matching compares prefixes with case. "ap" skips "Apple" and finds record 2.
        // With CaseInsensitive as well, "AP" finds record 1.
        QTest::newRow("partial") << "MC" << QVariant("ap") << partial << 2;
        QTest::newRow("partial, any case") << "MC" << QVariant("AP") << (ci | partial) << 1;
        QTest::newRow("chinese") << "MC" << QVariant("香蕉") << 0 << 3;
        QTest::newRow("two fields") << "ID;ZT" << QVariant(QVariantList{4, true}) << 0 << 4;
        QTest::newRow("two fields, no match")
            << "ID;ZT" << QVariant(QVariantList{4, false}) << 0 << 0;
        // Values given as text are converted to the field's type before comparing ("300.25" to JE,
        // "2024-01-03" to RQ). Text that does not convert ("abc" for ID) finds nothing and does
        // not throw.
        QTest::newRow("number as text") << "JE" << QVariant("300.25") << 0 << 4;
        QTest::newRow("null") << "MC" << QVariant() << 0 << 5;
        QTest::newRow("date") << "RQ" << QVariant("2024-01-03") << 0 << 3;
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
        QCOMPARE(ds->Locate(fields, values, LocateOptions::fromInt(options)), recNo > 0);
        QCOMPARE(ds->RecNo(), recNo > 0 ? recNo : 6);
    }

    void lookup()
    {
        open();
        // Lookup finds a record without moving the cursor, which stays on record 6. Several result
        // fields come back as a QVariantList in the order named. A miss returns an invalid
        // QVariant.
        ds->Last();
        QCOMPARE(ds->Lookup("ID", 3, "MC").toString(), "香蕉");
        QCOMPARE(ds->Lookup("id", 4, "BH;JE"), QVariant(QVariantList{"A04", 300.25}));
        QVERIFY(!ds->Lookup("ID", 9, "MC").isValid());
        QCOMPARE(ds->RecNo(), 6);
    }

    void bookmarks()
    {
        open();
        ds->SetRecNo(3);
        const DataSet::Bookmark mark = ds->GetBookmark();
        // Changing the order keeps the bookmark valid, so GotoBookmark returns to customer 3 even
        // under the MC index.
        ds->SetIndexFieldNames("MC");
        ds->First();
        QVERIFY(ds->BookmarkValid(mark));
        ds->GotoBookmark(mark);
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 3);
        ds->Delete();
        // A bookmark to a deleted record becomes invalid and going to it throws. After a close and
        // reopen it is still invalid, even though CancelUpdates brought the record back.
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
        // Filter names and keywords ignore case, text equality ignores case, and a boolean also
        // compares with 0. Rows 2 and 4 are the only customers with ZT true.
        QTest::newRow("boolean") << "ZT = True"
                                 << "2,4";
        QTest::newRow("boolean as number") << "ZT <> 0"
                                           << "2,4";
        QTest::newRow("text without case") << "MC = 'apple'"
                                           << "1";
        QTest::newRow("and") << "JE > 100 and ZT = false"
                             << "1";
        QTest::newRow("like, or") << "bh like 'a%' or mc like 'a%'"
                                  << "1,2,4";
        QTest::newRow("like at the end") << "MC like '%果'"
                                         << "6";
        QTest::newRow("not") << "not (ZT = true)"
                             << "1,3,5,6";
        QTest::newRow("is null") << "MC is null"
                                 << "5";
        QTest::newRow("is not null") << "MC is not null and JE < 100"
                                     << "2,6";
        // Text compared with a date field is converted to a date, so "RQ >= '2024-01-03'" keeps
        // customers 3, 5 and 6.
        QTest::newRow("date") << "RQ >= '2024-01-03'"
                              << "3,5,6";
        QTest::newRow("in") << "ID in (1, 3)"
                            << "1,3";
        QTest::newRow("bracketed name, negative number") << "[JE] > -1 and [ID] <= 2"
                                                         << "1,2";
        // A doubled single quote stands for one quote inside a string literal. No customer has
        // that name, so all six pass.
        QTest::newRow("quote in text") << "MC <> 'O''Brien'"
                                       << "1,2,3,4,5,6";
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, rows);
        open();
        // SetFilter only stores the expression. SetFiltered(true) applies it, and turning it off
        // shows all six records again.
        ds->SetFilter(filter);
        ds->SetFiltered(true);
        QCOMPARE(ids(*ds), rows);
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
            // A filter that fails to parse or check throws from SetFilter itself. The message
            // starts with the filter text, and the filter in force before, "ZT = true", keeps
            // working.
            ds->SetFilter(filter);
            QFAIL("accepted");
        } catch (const DataError &e) {
            QVERIFY2(e.message().startsWith("过滤条件“" + filter + "”有误："),
                     qPrintable(e.message()));
        }
        QCOMPARE(ids(*ds), "2,4"); // the old filter stays
    }

    void filterRecordHandlerAndPosting()
    {
        open();
        ds->SetFilter("JE >= 80");
        // The handler runs in Filter state and is combined with the text filter by AND. Customer 1
        // passes JE >= 80 but is rejected here, and the rows shown are 2,3,4 with JE 80 + 100 +
        // 300.25 = 480.25.
        ds->SetOnFilterRecord([](DataSet &d) {
            if (d.State() != DataSetState::Filter)
                qFatal("not in filter state");
            return d.FieldByName("ID")->AsInteger() != 1;
        });
        ds->SetFiltered(true);
        QCOMPARE(ids(*ds), "2,3,4");
        QCOMPARE(ds->Sum("JE").toDouble(), 480.25);
        ds->First();
        ds->Edit();
        ds->FieldByName("JE")->SetAsFloat(10);
        // Posting JE 10 on customer 2 takes it out of the view. The cursor moves to the next
        // visible record, customer 3, and the sum drops by 80 to 400.25.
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
        // Null text sorts first and Chinese sorts by pinyin, so 苹果 comes before 香蕉. Latin names
        // follow, compared without case.
        QTest::newRow("text: null first, Chinese by pinyin, then letters without case")
            << "MC"
            << ""
            << "5,6,3,1,2,4";
        QTest::newRow("codes") << "BH"
                               << ""
                               << "1,4,2,3,5,6";
        QTest::newRow("two keys") << "ZT;JE"
                                  << ""
                                  << "5,6,3,1,2,4";
        QTest::newRow("descending") << "MC"
                                    << "MC"
                                    << "4,2,1,3,6,5";
        // The descending field list names which of the index fields are reversed. Here ZT stays
        // ascending and only JE within each ZT value runs from high to low.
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
            // A named index is created and selected. Selecting it clears IndexFieldNames, which
            // titleClickAlternates relies on.
            ds->AddIndex("i" + indexFieldNames, indexFieldNames, descFields);
            ds->SetIndexName("i" + indexFieldNames);
            QCOMPARE(ds->IndexFieldNames(), "");
        }
        QCOMPARE(ids(*ds), rows);
    }

    // Employees' names by pinyin, as a Chinese user reads them: the index
    // order, comparisons in filters, and the smallest and largest name.
    void textInChineseOrder_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("names");
        QTest::newRow("index") << "" << false << "陈建国,何静,黄梅,刘洋,马丽,吴刚";
        QTest::newRow("descending index") << "" << true << "吴刚,马丽,刘洋,黄梅,何静,陈建国";
        QTest::newRow("filter: less than") << "XM < '何静'" << false << "陈建国";
        QTest::newRow("filter: from and to")
            << "XM >= '何静' and XM <= '刘洋'" << false << "何静,黄梅,刘洋";
        // The filter compares without case, so "y01" matches "Y01" but not the full-width "Ｙ01".
        // Width is not folded, so only 何静 is shown.
        QTest::newRow("filter: equal without case, width counts")
            << "BH = 'y01'" << false << "何静";
    }
    void textInChineseOrder()
    {
        QFETCH(QString, filter);
        QFETCH(bool, descending);
        QFETCH(QString, names);
        DataSet employees;
        employees.addField("BH", FieldDataType::String, 10);
        employees.addField("XM", FieldDataType::String, 20);
        employees.CreateDataSet();
        // in code-point order: 何 刘 吴 陈 马 黄
        const QStringList rows{"Y01:何静",
                               "Ｙ01:刘洋",
                               "y02:吴刚",
                               "Y03:陈建国",
                               "Y04:马丽",
                               "Y05:黄梅"};
        // Each row string holds the BH code before ':' and the XM name after it. AppendRecord
        // posts the two values straight into the dataset.
        for (const QString &row : rows)
            employees.AppendRecord({row.section(':', 0, 0), row.section(':', 1)});
        // The descending flag lists XM as the reversed field of the one-field index. Min and Max
        // below use pinyin order whatever the index, giving 陈建国 and 吴刚.
        employees.AddIndex("iXM", "XM", descending ? "XM" : "");
        employees.SetIndexName("iXM");
        if (!filter.isEmpty()) {
            employees.SetFilter(filter);
            employees.SetFiltered(true);
        }
        QStringList shown;
        for (employees.First(); !employees.Eof(); employees.Next())
            shown << employees.FieldByName("XM")->AsString();
        QCOMPARE(shown.join(','), names);
        if (filter.isEmpty()) {
            QCOMPARE(employees.Min("XM").toString(), "陈建国");
            QCOMPARE(employees.Max("XM").toString(), "吴刚");
        }
    }

    void titleClickAlternates()
    {
        open();
        // The click handler toggles between an ascending order by IndexFieldNames and a descending
        // named index. It decides which to switch to from whether IndexFieldNames is set. The
        // descending index is created only on the first time it is needed.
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
        // Null JE (customer 5) is first when ascending and last when descending. The third click
        // returns to the first order.
        QCOMPARE(ids(*ds), "5,6,2,3,1,4");
        click("JE");
        QCOMPARE(ids(*ds), "4,1,3,2,6,5");
        click("JE");
        QCOMPARE(ids(*ds), "5,6,2,3,1,4");
    }

    void postedRecordTakesItsPlace()
    {
        open();
        // Under the JE index the ascending order is 5(null), 6(50), 2(80), 3(100), 1(120.5),
        // 4(300.25).
        ds->SetIndexFieldNames("JE");
        ds->Locate("ID", 6);
        ds->Edit();
        ds->FieldByName("JE")->SetAsFloat(1000);
        // After Post the record moves to its sorted place and the cursor stays on it. JE 1000
        // sends customer 6 to position 6.
        ds->Post();
        QCOMPARE(ds->RecNo(), 6);
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->FieldByName("JE")->SetAsFloat(90);
        // The new record with JE 90 falls between 80 and 100, so the cursor ends on record 3 and
        // the order is 5,2,7,3,1,4,6.
        ds->Post();
        QCOMPARE(ds->RecNo(), 3);
        QCOMPARE(ids(*ds), "5,2,7,3,1,4,6");
    }

    // ---- aggregates

    void aggregates()
    {
        open();
        // Aggregates skip nulls. Five JE values sum to 650.75, and Avg divides by those five,
        // 650.75 / 5 = 130.15, while Count() with no field counts all six records. Integer sums
        // stay qlonglong (1+…+6 = 21), and summing a text field throws.
        QCOMPARE(ds->Sum("JE").toDouble(), 650.75);
        QCOMPARE(ds->Count("JE"), 5);
        QCOMPARE(ds->Count(), 6);
        QCOMPARE(ds->Avg("JE").toDouble(), 130.15);
        QCOMPARE(ds->Min("JE").toDouble(), 50.0);
        QCOMPARE(ds->Max("JE").toDouble(), 300.25);
        QCOMPARE(ds->Min("MC").toString(), "苹果");
        QCOMPARE(ds->Max("RQ").toDateTime(), day(2024, 1, 6));
        QCOMPARE(ds->Sum("ID"), QVariant(qlonglong(21)));
        QVERIFY_THROWS_EXCEPTION(DataError, ds->Sum("MC"));

        ds->Locate("ID", 4);
        // Deleting customer 4 removes 300.25, giving 350.5. The cursor then rests on customer 5,
        // whose null JE is the one edited next.
        ds->Delete();
        QCOMPARE(ds->Sum("JE").toDouble(), 350.5);
        ds->Edit();
        ds->FieldByName("JE")->SetAsFloat(0.25);
        // Aggregates read posted values only, so the unposted 0.25 is not counted until Post. Once
        // filtered to ZT false (1, 3, 5, 6), the total is 120.5 + 100 + 0.25 + 50 = 270.75.
        QCOMPARE(ds->Sum("JE").toDouble(), 350.5); // posted values only
        ds->Post();
        QCOMPARE(ds->Max("JE").toDouble(), 120.5);
        ds->SetFilter("ZT = false");
        ds->SetFiltered(true);
        QCOMPARE(ds->Count(), 4);
        QCOMPARE(ds->Sum("JE").toDouble(), 270.75);
    }
};

// QTEST_GUILESS_MAIN runs the test functions without creating a GUI application. The generated
// .moc file is included because the test class is declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_DataSetEdit)
#include "tst_datasetedit.moc"
