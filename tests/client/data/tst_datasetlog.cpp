// The client dataset's change log over a connection that records what it
// is sent: what applying sends and how refusals come back, cancelling and
// merging, packets of rows, and saving to and loading from a local file.
#include "FakeConnection.h"
#include "client/data/DataSource.h"

#include <QCborMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Each test function runs against one FakeConnection that records what it is sent: the provider,
// fields and records applied, the number of fetches, closed cursors and executed text. Its refuse
// hook decides which applied records come back refused.
class tst_DataSetLog : public QObject
{
    Q_OBJECT

    FakeConnection conn;
    // Owned by the fixture and replaced on every open(), so a test that opens twice drops the
    // first dataset.
    std::unique_ptr<DataSet> ds;

    DataSet &open()
    {
        // openCustomers opens the customer fixture through conn, so the dataset sees whatever rows
        // and refuse hook conn holds at that moment.
        ds = openCustomers(conn);
        return *ds;
    }

private Q_SLOTS:
    // QtTest calls init before every test function. Reassigning conn first clears the recordings
    // and the refuse hook left by the previous test, and only then does customers(conn) load the
    // fixture rows.
    void init()
    {
        conn = FakeConnection();
        customers(conn);
    }

    // ---- change log

    void applySends()
    {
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
        // Four records in the log: one per edited row, one deleted and one appended. The count is
        // per record, not per changed field.
        QCOMPARE(ds->ChangeCount(), 4);

        QCOMPARE(ds->ApplyUpdates(0), 0);
        QCOMPARE(conn.appliedProvider, "pKh");
        QCOMPARE(conn.appliedMaxErrors, 0);
        // Each field is encoded as its name plus u, w and k for its update, where and key flags.
        // The expected string shows only ID in the where clause and the key, and no display column
        // at all.
        QStringList fields;
        for (const ChangeField &f : conn.appliedFields)
            fields << f.name + (f.update ? "u" : "") + (f.where ? "w" : "") + (f.key ? "k" : "");
        QCOMPARE(fields.join(' '), "IDuwk BHu MCu ZTu JEu RQu");
        QStringList sent;
        for (const ChangeRecord &r : conn.appliedRecords)
            sent << describe(r);
        // A modify carries only the changed columns as new values and the key as its old value.
        // For row 2 the key itself changed, so old[ID=2] is what finds the row on the server.
        QCOMPARE(sent,
                 QStringList({"modify new[MC=Pear] old[ID=1]",
                              "modify new[ID=20] old[ID=2]",
                              "delete new[] old[ID=3]",
                              "insert new[ID=7 MC=新客户] old[]"}));
        // After a clean apply the log is empty. The record count is back to the fixture's 6: 6
        // rows, minus the deleted row 3, plus the inserted row 7.
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->UpdateStatus(), RecordStatus::Unmodified);
        QCOMPARE(ds->RecordCount(), 6);
    }

    // With maxErrors 0, one refusal keeps all 3 changes in the log. With -1, the accepted delete
    // and insert leave the log and only the refused modify stays.
    void applyRefusals_data()
    {
        QTest::addColumn<int>("maxErrors");
        QTest::addColumn<int>("left");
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
        // Only the modify gets a message. The delete and insert get an empty string, and with -1
        // they leave the log.
        conn.refuse = [](const ChangeRecord &r) {
            return r.kind == ChangeRecord::Modify ? QStringLiteral("记录不存在或已被其他用户修改")
                                                  : QString();
        };
        QVector<ReconcileError> seen;
        // Skip leaves the refused record in the log, still Modified, with the server's message
        // stored on it.
        ds->Events().OnReconcileError = [&seen](DataSet &, const ReconcileError &e) {
            seen << e;
            return ReconcileAction::Skip;
        };
        QCOMPARE(ds->ApplyUpdates(maxErrors), 1);
        QCOMPARE(ds->ChangeCount(), left);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen.first().kind, RecordStatus::Modified);
        QCOMPARE(seen.first().message, "记录不存在或已被其他用户修改");
        // Index 2 is MC, third in the field order that applySends shows. Old and new values come
        // back as the row had them before and after the edit.
        QCOMPARE(seen.first().oldValues.at(2).toString(), "Apple");
        QCOMPARE(seen.first().newValues.at(2).toString(), "Pear");
        QVERIFY(ds->Locate("ID", 1));
        QCOMPARE(ds->UpdateStatus(), RecordStatus::Modified);
        QCOMPARE(ds->updateErrorMessage(), "记录不存在或已被其他用户修改");

        conn.refuse = nullptr; // sent again, accepted
        QCOMPARE(ds->ApplyUpdates(maxErrors), 0);
        // The second apply resends only what stayed in the log: all 3 changes for maxErrors 0, 1
        // for -1.
        QCOMPARE(conn.appliedRecords.size(), left);
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->updateErrorMessage(), "");
    }

    // Unlike Skip, Cancel reverts the refused record to its old values and drops it from the log.
    // open() leaves the cursor on the first row, whose MC is Apple.
    void reconcileCancelUndoesTheRecord()
    {
        open();
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Pear");
        ds->Post();
        conn.refuse = [](const ChangeRecord &) { return QStringLiteral("拒绝"); };
        ds->Events().OnReconcileError = [](DataSet &, const ReconcileError &) {
            return ReconcileAction::Cancel;
        };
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
        // Two posts on the same row stay one change. OldValue keeps the value read from the
        // server, not the intermediate Pear.
        QCOMPARE(ds->FieldByName("MC")->OldValue().toString(), "Apple");
        ds->Next();
        ds->Delete();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(9);
        ds->Post();
        QCOMPARE(ds->ChangeCount(), 3);
        ds->CancelUpdates();
        QCOMPARE(ds->ChangeCount(), 0);
        // CancelUpdates restores the deleted row in its place and removes the appended row 9.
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
        // Merging makes the current values the new baseline, so OldValue becomes Pear and the log
        // is empty.
        ds->MergeChangeLog();
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->FieldByName("MC")->OldValue().toString(), "Pear");
        ds->Edit();
        ds->FieldByName("ID")->SetAsInteger(11);
        ds->Post();
        ds->ApplyUpdates(0);
        // Only the ID change is sent. MC was merged and is no longer a change.
        QCOMPARE(describe(conn.appliedRecords.first()), "modify new[ID=11] old[ID=1]");
    }

    void changesThatCancelOut()
    {
        open();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->Post();
        ds->Delete(); // inserted, then deleted: nothing to send
        ds->First();
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("Apple"); // the same value
        ds->Post();
        // An insert followed by a delete leaves nothing in the log, and neither does writing a
        // field's existing value.
        QCOMPARE(ds->ChangeCount(), 0);
        QCOMPARE(ds->RecordCount(), 6);
    }

    void applyWithoutConnection()
    {
        DataSet t;
        t.addField("ID", FieldDataType::Integer);
        t.CreateDataSet();
        t.AppendRecord({1});
        // A table built with CreateDataSet logs its appended row as a change. Applying it without
        // a connection throws and leaves that change in the log.
        QVERIFY_THROWS_EXCEPTION(DataError, t.ApplyUpdates(0));
        QCOMPARE(t.ChangeCount(), 1);
    }

    // ---- packets

    void packets()
    {
        // 25 rows fetched in packets of 10. Open loads rows 1–10, so MoveBy(9) reaches row 10
        // without a fetch. Next needs row 11 and brings in rows 11–20.
        conn.columns = {column("ID", FieldType::Integer, 0, true)};
        conn.rows.clear();
        for (int i = 1; i <= 25; ++i)
            conn.rows.append(QVector<QVariant>{qlonglong(i)});
        DataSet t;
        t.SetConnection(&conn);
        t.SetPacketRecords(10);
        t.Open();
        t.MoveBy(9);
        QCOMPARE(conn.fetches, 0);
        t.Next(); // past the loaded rows
        QCOMPARE(conn.fetches, 1);
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 11);
        // RecordCount has to know every row, so it fetches the remaining rows 21–25. The cursor
        // stays at RecNo 11.
        QCOMPARE(t.RecordCount(), 25);
        QCOMPARE(conn.fetches, 2);
        QCOMPARE(t.RecNo(), 11);
        t.Last();
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 25);

        // The first Close comes after every row was fetched and closes no server cursor. The
        // reopen loads one packet only, so the second Close must close the cursor, and exactly one
        // id is recorded.
        t.Close();
        t.Open();
        t.Close(); // rows still on the server
        QCOMPARE(conn.closedCursors, QVector<qint64>({11}));

        t.Open();
        // Row 24 lies beyond the first packet, so Locate has to keep fetching until it finds it.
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
        // JE is i % 100, so each value 0–99 appears 1000 times: 1000 × 4950 = 4950000.
        QCOMPARE(t.Sum("JE").toDouble(), 4950000.0);
        // Sorted on JE then ID, the last row has the highest JE, 99, and among those the highest
        // ID, 99999.
        t.SetIndexFieldNames("JE;ID");
        t.Last();
        QCOMPARE(t.FieldByName("ID")->AsInteger(), 99999);
    }

    void executeRunsTheCommandText()
    {
        DataSet t;
        t.SetConnection(&conn);
        t.SetCommandText("delete from KH where ID=1");
        // Execute passes the command text through unchanged and returns the count the connection
        // reports.
        QCOMPARE(t.Execute(), 3);
        QCOMPARE(conn.executed, "delete from KH where ID=1");
    }

    // ---- local file

    void saveAndLoad()
    {
        QTemporaryDir dir;
        // The file name has a space and non-ASCII characters, and the MC value below holds both
        // quote kinds, so the round trip must keep both intact.
        const QString file = dir.filePath("明细 frmPurIn.cds");
        open();
        ds->Locate("ID", 1);
        ds->Edit();
        ds->FieldByName("MC")->SetAsString("梨 \"Pear\" '");
        ds->Post();
        ds->Locate("ID", 2);
        ds->Delete();
        ds->Append();
        ds->FieldByName("ID")->SetAsInteger(7);
        ds->FieldByName("RQ")->SetAsDateTime(
            QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC));
        ds->Post();
        // The file is saved before applying, so it holds the pending log. The records from this
        // apply become the reference that the loaded copy must reproduce.
        ds->SaveToFile(file);
        ds->ApplyUpdates(-1);
        const QVector<ChangeRecord> expected = conn.appliedRecords;

        DataSet loaded;
        loaded.SetConnection(&conn);
        loaded.SetProviderName("pKh");
        loaded.LoadFromFile(file);
        QCOMPARE(loaded.ChangeCount(), 3);
        // Row 2 was deleted and row 7 was appended at the end.
        QCOMPARE(ids(loaded), "1,3,4,5,6,7");
        loaded.First();
        QCOMPARE(loaded.FieldByName("MC")->AsString(), "梨 \"Pear\" '");
        QCOMPARE(loaded.FieldByName("MC")->OldValue().toString(), "Apple");
        QCOMPARE(loaded.UpdateStatus(), RecordStatus::Modified);
        // Row 4 checks that a null, a float, a boolean and the provider flags all come back from
        // the file.
        loaded.Locate("ID", 4);
        QVERIFY(loaded.FieldByName("RQ")->IsNull());
        QCOMPARE(loaded.FieldByName("JE")->AsFloat(), 300.25);
        QCOMPARE(loaded.FieldByName("ZT")->AsBoolean(), true);
        QCOMPARE(loaded.FieldByName("ID")->ProviderFlags(),
                 ::ProviderFlags(pfInUpdate | pfInWhere | pfInKey));
        conn.appliedRecords.clear();
        // The loaded dataset sends the same records, in the same order, as the dataset that saved
        // the file.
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
        lines.addField("ID", FieldDataType::Integer);
        lines.addField("JE", FieldDataType::Float);
        // A calculated field is not read from the file. OnCalcFields fills it after the load, e.g.
        // JE 120.5 on the first row gives 60.25.
        lines.addField("cJE", FieldDataType::Float, 0, FieldKind::Calculated);
        lines.Events().OnCalcFields = [](DataSet &d) {
            d.FieldByName("cJE")->SetAsFloat(d.FieldByName("JE")->AsFloat() / 2);
        };
        lines.LoadFromFile(file);
        // Only the fields defined before loading exist afterwards. The file's other columns are
        // left out.
        QCOMPARE(lines.Fields().size(), 3);
        QCOMPARE(lines.FieldByName("cJE")->AsFloat(), 60.25);

        lines.Close();
        // The file has no NOPE column. Loading then throws and must leave the existing row and its
        // logged change untouched.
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

    // Three files the loader must reject: plain text, a CBOR map with another format name, and
    // this format at version 2. Messages are checked with contains, so only this part has to
    // appear in them.
    void foreignFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        QCborMap newer;
        newer.insert(QStringLiteral("format"), QStringLiteral("qingsong-cds"));
        newer.insert(QStringLiteral("version"), 2);
        QCborMap other;
        other.insert(QStringLiteral("format"), QStringLiteral("something-else"));
        other.insert(QStringLiteral("version"), 1);
        QTest::newRow("text") << QByteArray("ID,MC\n1,x\n") << "不是青松进销存的数据集文件";
        QTest::newRow("another format")
            << other.toCborValue().toCbor() << "不是青松进销存的数据集文件";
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
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        // A rejected file leaves the 6 fixture rows in place.
        QCOMPARE(ds->RecordCount(), 6);
    }

    void inMemoryTable()
    {
        DataSet report;
        report.addField("HPID", FieldDataType::Integer);
        report.addField("SL", FieldDataType::Float);
        // Open needs a connection. An in-memory table is created with CreateDataSet instead.
        QVERIFY_THROWS_EXCEPTION(DataError, report.Open()); // no server behind it
        report.CreateDataSet();
        QVERIFY(report.IsEmpty());
        report.AppendRecord({1, 2.5});
        report.AppendRecord({2, 1.5});
        QCOMPARE(report.Sum("SL").toDouble(), 4.0);
        report.EmptyDataSet();
        QCOMPARE(report.RecordCount(), 0);
        // EmptyDataSet removes the rows and leaves no changes behind, although both appended rows
        // had been logged.
        QCOMPARE(report.ChangeCount(), 0);
    }
};

QTEST_GUILESS_MAIN(tst_DataSetLog)
#include "tst_datasetlog.moc"
