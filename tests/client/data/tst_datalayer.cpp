// The client's data layer against a real server: the connection routine, the
// scratch pool and statement helpers, the shared datasets with their formats,
// display texts and calculated amounts, change logs applied and refused,
// grouping, and a dead connection.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/BillNumbers.h"
#include "client/data/ClientLog.h"
#include "client/data/DataModule.h"
#include "client/data/IniFile.h"
#include "client/data/MessageService.h"
#include "common/ProductInfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The customer list as the customer window opens it, with its joined columns.
const QString customers = QStringLiteral("select a.*, b.MC as aDQMC, 0 as aSJJE, '' as VIPName "
                                         "from KH a left join DQ b on a.DQID = b.ID");

// Runs against a real server that initTestCase starts once. m_data connects to it as SYS in
// account 001 and creates T_Log and T_Rec there. Anything the data layer would show the user goes
// to m_messages instead, where the tests read it and answer it.
class tst_DataLayer : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    // Created after the server starts; released in cleanupTestCase while the recording message
    // service is still installed.
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;

    void writeConfig(const QString &text)
    {
        // Needs m_data to exist; replaces the whole config file at its path.
        QFile file(m_data->configPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    QString localConfig() const
    {
        // Points the client at the local test server. Tests that write another config write this
        // one back afterwards, because later TData objects built on m_home read it again.
        return QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(m_server.port());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // Installed before TData is created, so anything it reports from then on is recorded.
        MessageService::install(&m_messages);
        m_data = std::make_unique<TData>(m_home.path());
        writeConfig(localConfig());
        QVERIFY(m_data->ConnectServer(&m_data->cn));
        QString account = QStringLiteral("001");
        // The test expects ConnectAct to return false for account 001 before the login as SYS with
        // an empty password.
        QVERIFY(!m_data->ConnectAct(account));
        // A refusal of None means the server accepted the login.
        QVERIFY(m_data->cn.Login(QStringLiteral("SYS"), QString()).refusal
                == SocketConnection::LoginResult::Refusal::None);
        QVERIFY(m_data->ExecSQL(QStringLiteral("create table T_Log (ID integer not null primary "
                                               "key, MC varchar(10), SL float, RQ datetime)")));
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "create table T_Rec (ID integer not null primary key, MC varchar(10), SL float)")));
    }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }
    void init()
    {
        m_messages.clear();
        // Every test starts with an empty T_Log, so nextKeyValue and groupingKeepsABillWhole can
        // expect 1 as the first key.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from T_Log")));
    }

    void connectServerFollowsSysConfig_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("port"); // -1: the test server's
        // No host line: no connection, the not-found message is shown, and the connection keeps
        // DefaultPort because the file gives none.
        QTest::newRow("no host line")
            << QStringLiteral("[login]\r\nztcode=001\r\n") << false
            << QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！")
            << ProductInfo::DefaultPort;
        // Nothing listens on port 1: the same message, and the connection reports port 1 as
        // configured.
        QTest::newRow("nobody listening")
            << QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=1\r\n") << false
            << QStringLiteral("找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！")
            << 1;
        // The [login] host cannot resolve, so a successful connect proves the earlier [hostname]
        // line was used; %1 becomes the test server's port.
        QTest::newRow("first HostName line wins, any section, any case")
            << QStringLiteral("[hostname]\r\nHOSTNAME=127.0.0.1\r\n[login]\r\nhostname=no.such."
                              "host.invalid\r\nport=%1\r\n")
            << true << QString() << -1;
    }
    void connectServerFollowsSysConfig()
    {
        QFETCH(QString, config);
        QFETCH(bool, connects);
        QFETCH(QString, message);
        QFETCH(int, port);
        // A TData of its own, so m_data's connection is left untouched.
        TData data(m_home.path());
        // Only a config holding a placeholder gets the server's port filled in; the others are
        // written as given.
        writeConfig(config.contains(u'%') ? config.arg(m_server.port()) : config);
        QCOMPARE(data.ConnectServer(&data.cn), connects);
        QCOMPARE(int(data.cn.Port()), port < 0 ? int(m_server.port()) : port);
        QCOMPARE(m_messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Writes the local config back for the tests that follow.
        writeConfig(localConfig());
    }

    void missingSysConfigIsCreatedWithTheComputerName()
    {
        // A fresh folder, so there is no SysConfig.ini before ConnectServer.
        QTemporaryDir home;
        TData data(home.path());
        data.ConnectServer(
            &data.cn); // whether the computer's name reaches a server is not the point
        IniFile config(data.configPath());
        QVERIFY(config.exists());
        // Only emptiness is checked, since the computer's name differs from machine to machine.
        QVERIFY(
            !config.readString(QStringLiteral("hostname"), QStringLiteral("hostname")).isEmpty());
    }

    // GetTmpDataSet hands out the lowest-numbered inactive scratch dataset and names a new TMPn
    // when all are open. With TMP0 and TMP1 open the next is TMP2. Once TMP0 is closed it is
    // handed back, even though the unopened TMP2 also exists.
    void scratchPool()
    {
        DataSet *first = m_data->GetTmpDataSet();
        QCOMPARE(first->objectName(), QStringLiteral("TMP0"));
        QVERIFY(m_data->OpenSQL(first, QStringLiteral("select 1"), true));
        DataSet *second = m_data->GetTmpDataSet();
        QCOMPARE(second->objectName(), QStringLiteral("TMP1"));
        QVERIFY(m_data->OpenSQL(second, QStringLiteral("select 2"), true));
        QCOMPARE(m_data->GetTmpDataSet()->objectName(), QStringLiteral("TMP2"));
        first->Close();
        QCOMPARE(m_data->GetTmpDataSet(), first);
        second->Close();
        // A failing statement: false, nothing shown, the dataset closed.
        QVERIFY(!m_data->OpenSQL(first, QStringLiteral("select * from NoSuchTable"), true));
        // Checks the dataset is closed after the failed statement.
        QVERIFY(!first->Active());
        QVERIFY(m_messages.messages.isEmpty());
    }

    void failedStatementsReachTheLog_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("kind");
        QTest::newRow("opened") << true << QStringLiteral("select * from NoSuchTable")
                                << QStringLiteral("打开");
        QTest::newRow("executed") << false << QStringLiteral("delete from NoSuchTable")
                                  << QStringLiteral("执行");
    }
    void failedStatementsReachTheLog()
    {
        QFETCH(bool, open);
        QFETCH(QString, statement);
        QFETCH(QString, kind);
        QTemporaryDir folder;
        // Install makes ClientLog write to the folder's file; CurrentFile reports that file until
        // Uninstall.
        QVERIFY(ClientLog::Install(folder.path()));
        QCOMPARE(ClientLog::CurrentFile(), ClientLog::FileName(folder.path()));
        DataSet *scratch = m_data->GetTmpDataSet();
        // A successful open first, so the single expected line below can only come from the
        // failure.
        QVERIFY(m_data->OpenSQL(scratch, QStringLiteral("select count(*) from T_Log"), true));
        scratch->Close();
        QVERIFY(!m_data->OpenSQL(scratch, statement, open));
        // Goes through Qt's message handler under the default category, not the client's, so it
        // must not add a line to the file.
        qWarning("not the client's own: stays out of the log");
        // After Uninstall, CurrentFile is empty again.
        ClientLog::Uninstall();
        QVERIFY(ClientLog::CurrentFile().isEmpty());
        QVERIFY(m_messages.messages.isEmpty()); // the user is not told
        QVERIFY(!scratch->Active());

        QFile file(ClientLog::FileName(folder.path()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Exactly one line: the failed statement, with neither the successful open nor the
        // qWarning.
        QCOMPARE(lines.size(), 1);
        const QString line = lines.first();
        // The line holds the client's category, the row's kind word for opening or executing, the
        // statement, the dataset's name, and the server's error naming the missing table.
        QVERIFY2(line.contains(QStringLiteral(" warning qingsong.client: ") + kind),
                 qPrintable(line));
        QVERIFY2(line.contains(statement), qPrintable(line));
        QVERIFY2(line.contains(scratch->objectName()), qPrintable(line));
        QVERIFY2(line.contains(QStringLiteral("NoSuchTable")), qPrintable(line));
    }

    void logInAFolderThatCannotBeWritten()
    {
        // A folder under a root that does not exist: Install fails and leaves no current file.
        QVERIFY(!ClientLog::Install(QStringLiteral("/nonexistent/qingsong")));
        QVERIFY(ClientLog::CurrentFile().isEmpty());
    }

    void nextKeyValue()
    {
        // An empty table gives 1; after a row with key 41 the next is 42, so the result is the
        // largest key plus one.
        QCOMPARE(m_data->NextKeyValue(QStringLiteral("T_Log")), 1);
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into T_Log (ID) values (41)")));
        QCOMPARE(m_data->NextKeyValue(QStringLiteral("T_Log")), 42);
        // "pub_ItemType" is keyed by ItemType; any other spelling reads ID, which that table lacks.
        QVERIFY(m_data->NextKeyValue(QStringLiteral("pub_ItemType")) > 1);
        QVERIFY_THROWS_EXCEPTION(DataError, m_data->NextKeyValue(QStringLiteral("Pub_ItemType")));
    }

    void assignFieldsFromSQL()
    {
        DataSet *target = m_data->dataSet(QStringLiteral("Kh"));
        target->Close();
        // Opens Kh on the single customer with ID 2 to assign into.
        target->SetCommandText(customers + QStringLiteral(" where a.ID = 2"));
        target->Open();
        // The statement's columns go to the semicolon-separated fields in order: 7 to QCJE and the
        // string to MC.
        QVERIFY(m_data->AssignFieldsFromSQL(QStringLiteral("select 7, '新名称'"),
                                            target,
                                            QStringLiteral("QCJE;MC"),
                                            true));
        QCOMPARE(target->FieldByName(QStringLiteral("QCJE"))->AsFloat(), 7.0);
        QCOMPARE(target->FieldByName(QStringLiteral("MC"))->AsString(), QStringLiteral("新名称"));
        // A statement with no rows returns false, and with clearing asked the listed fields are
        // emptied: QCJE reads 0.0 and MC reads empty.
        QVERIFY(!m_data->AssignFieldsFromSQL(QStringLiteral("select QCJE, MC from KH where 1=0"),
                                             target,
                                             QStringLiteral("QCJE;MC"),
                                             true));
        QCOMPARE(target->FieldByName(QStringLiteral("QCJE"))->AsFloat(), 0.0);
        QCOMPARE(target->FieldByName(QStringLiteral("MC"))->AsString(), QString());
        // Cancel drops the assigned values, so the server's KH row is not changed.
        target->Cancel();
        target->Close();
    }

    // A statement that does not fit the field list assigns nothing: the
    // caller hears why, the record is as it was, the scratch dataset free.
    void assignFieldsFromSQLRefusesAMismatch_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QString>("message");
        // The column count is checked before any value is assigned: 1 column cannot fill 2 fields.
        QTest::newRow("fewer columns than fields")
            << "select 7"
            << "QCJE;MC" << true << "语句只返回 1 列，少于要填的 2 个字段（QCJE;MC）";
        // Even with no rows and clearing asked, the mismatch is reported instead of clearing. The
        // field list is quoted as given, spaces and all.
        QTest::newRow("fewer columns, no rows, clearing")
            << "select QCJE from KH where 1=0"
            << "QCJE; MC;BZ" << true << "语句只返回 1 列，少于要填的 3 个字段（QCJE; MC;BZ）";
        // The columns fit, but the target lacks a field: the message names the dataset and the
        // field.
        QTest::newRow("a field the target lacks")
            << "select 7, '新名称'"
            << "QCJE;NoSuchField" << false << "数据集 Kh 中没有字段 NoSuchField";
    }
    void assignFieldsFromSQLRefusesAMismatch()
    {
        QFETCH(QString, sql);
        QFETCH(QString, fields);
        QFETCH(bool, clear);
        QFETCH(QString, message);
        DataSet *target = m_data->dataSet(QStringLiteral("Kh"));
        target->Close();
        target->SetCommandText(customers + QStringLiteral(" where a.ID = 2"));
        target->Open();
        const double qcje = target->FieldByName(QStringLiteral("QCJE"))->AsFloat();
        const QString mc = target->FieldByName(QStringLiteral("MC"))->AsString();
        QString refused;
        // A refusal arrives as DataError. If nothing is thrown, refused stays empty and the
        // comparison below fails.
        try {
            m_data->AssignFieldsFromSQL(sql, target, fields, clear);
        } catch (const DataError &error) {
            refused = error.message();
        }
        QCOMPARE(refused, message);
        // The refused assignment did not put the record into edit, and both values are as they
        // were read.
        QCOMPARE(target->State(), DataSetState::Browse);
        QCOMPARE(target->FieldByName(QStringLiteral("QCJE"))->AsFloat(), qcje);
        QCOMPARE(target->FieldByName(QStringLiteral("MC"))->AsString(), mc);
        // The scratch dataset the statement used was closed again, so the pool hands out TMP0 and
        // it is inactive.
        QVERIFY(!m_data->GetTmpDataSet()->Active());
        QCOMPARE(m_data->GetTmpDataSet()->objectName(), QStringLiteral("TMP0"));
        target->Close();
    }

    // Each row sets one value in a coded column of a shared dataset and compares its display text;
    // a uFlag of 2 has no text and shows empty.
    void displayTextsOfCodedColumns_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("draft") << QStringLiteral("Cgshzb") << QStringLiteral("uFlag") << QVariant(0)
                               << QStringLiteral("草稿");
        QTest::newRow("audited") << QStringLiteral("Cgshzb") << QStringLiteral("uFlag")
                                 << QVariant(1) << QStringLiteral("审核");
        QTest::newRow("second of three levels")
            << QStringLiteral("Cgshzb") << QStringLiteral("uFlag") << QVariant(2) << QString();
        QTest::newRow("tax rate") << QStringLiteral("Cgsh") << QStringLiteral("NSL") << QVariant(17)
                                  << QStringLiteral("17%");
        QTest::newRow("no tax") << QStringLiteral("Cgsh") << QStringLiteral("NSL") << QVariant(0)
                                << QStringLiteral("0%");
        QTest::newRow("bank account class") << QStringLiteral("Zh") << QStringLiteral("YHL")
                                            << QVariant(true) << QStringLiteral("银行存款类");
        QTest::newRow("cash class") << QStringLiteral("Zh") << QStringLiteral("YHL")
                                    << QVariant(false) << QStringLiteral("现金类");
    }
    void displayTextsOfCodedColumns()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        DataSet *d = m_data->dataSet(dataSet);
        d->Close();
        // Close and then CreateDataSet give an empty dataset with the shared dataset's fields, so
        // one row can be appended without reading from the server.
        d->CreateDataSet();
        d->Append();
        d->FieldByName(field)->SetValue(value);
        QCOMPARE(d->FieldByName(field)->DisplayText(), text);
        d->Cancel();
        d->Close();
    }

    void accountsOpenWithTheirPreparedStatement()
    {
        // Opening the settlement methods first makes the accounts list ready.
        DataSet *sfkfs = m_data->dataSet(QStringLiteral("Sfkfs"));
        DataSet *zh = m_data->dataSet(QStringLiteral("Zh"));
        zh->Close();
        sfkfs->Close();
        sfkfs->SetCommandText(QStringLiteral(
            "select a.*, b.MC as aZHMC from SFKFS a left join ZH b on a.ZHID = b.ID"));
        // Any DataError from the open becomes a test failure carrying its message.
        try {
            sfkfs->Open();
        } catch (const DataError &error) {
            QFAIL(qPrintable(error.message()));
        }
        // Opening Sfkfs also left Zh open with rows. The current record's aYHL shows the same text
        // the display rows give YHL when it is false.
        QVERIFY(zh->Active());
        QVERIFY(zh->RecordCount() > 0);
        QCOMPARE(zh->FieldByName(QStringLiteral("aYHL"))->AsString(), QStringLiteral("现金类"));
        sfkfs->Close();
        zh->Close();
    }

    // The shared Zh dataset's fields carry these formats before it is opened. QCJE displays with
    // grouping and two decimals and edits without grouping; ITMP shows at most two decimals.
    void numbersShowTheirFormats()
    {
        DataSet *zh = m_data->dataSet(QStringLiteral("Zh"));
        Field *qcje = zh->FieldByName(QStringLiteral("QCJE"));
        QCOMPARE(qcje->DisplayFormat(), QStringLiteral("#,0.00"));
        QCOMPARE(qcje->EditFormat(), QStringLiteral("#0.00"));
        Field *itmp = zh->FieldByName(QStringLiteral("ITMP"));
        QCOMPARE(itmp->DisplayFormat(), QStringLiteral("#,0.##"));
        // The shared Tmp dataset reads packets of TData::PacketSize.
        QCOMPARE(m_data->dataSet(QStringLiteral("Tmp"))->PacketRecords(), TData::PacketSize);
    }

    void calculatedAmounts_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("amount");
        // The expected figure fits DJ×SL×NZK×(1+NSL/100): 10×3×0.9 = 27, and 27×1.17 = 31.59.
        QTest::newRow("purchase receipt line")
            << QStringLiteral("Cgsh") << QStringLiteral("DJ=10;SL=3;NZK=0.9;NSL=17")
            << QStringLiteral("cJE") << 31.59;
        // With no discount column set, 10×3 = 30, and 30×1.17 = 35.1.
        QTest::newRow("purchase return line")
            << QStringLiteral("Cgth") << QStringLiteral("DJ=10;SL=3;NSL=17")
            << QStringLiteral("cJE") << 35.1;
        // aWSJE is JE less YSJE: 300 − 50 = 250.
        QTest::newRow("collection line")
            << QStringLiteral("Xssk") << QStringLiteral("JE=300;YSJE=50") << QStringLiteral("aWSJE")
            << 250.0;
        // Without NZK and NSL the amount is 0, so an unset value counts as 0 and not as 1.
        QTest::newRow("empty values count as 0")
            << QStringLiteral("Cgsh") << QStringLiteral("DJ=10;SL=3") << QStringLiteral("cJE")
            << 0.0;
    }
    void calculatedAmounts()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, values);
        QFETCH(QString, field);
        QFETCH(double, amount);
        DataSet *d = m_data->dataSet(dataSet);
        d->Close();
        d->CreateDataSet();
        d->Append();
        // Each "name=value" pair sets that field as a float.
        for (const QString &assignment : values.split(QLatin1Char(';'))) {
            const QStringList parts = assignment.split(QLatin1Char('='));
            d->FieldByName(parts.at(0))->SetAsFloat(parts.at(1).toDouble());
        }
        d->Post();
        // Read after Post and compared within 1e-9, since the products are floating-point.
        QVERIFY(qAbs(d->FieldByName(field)->AsFloat() - amount) < 1e-9);
        d->Close();
    }

    void changeLogIsAppliedOrKept()
    {
        // A dataset of its own rather than a shared one, so refused records are not passed to the
        // message service.
        DataSet d;
        d.SetConnection(&m_data->cn);
        d.SetProviderName(QStringLiteral("pT_Log"));
        d.Open();
        // ID locates each row on the server (pfInWhere); ID and the other columns are written
        // (pfInUpdate).
        d.FieldByName(QStringLiteral("ID"))->SetProviderFlags(pfInUpdate | pfInWhere);
        for (const char *name : {"MC", "SL", "RQ"})
            d.FieldByName(QString::fromLatin1(name))->SetProviderFlags(pfInUpdate);
        for (int id = 1; id <= 3; ++id) {
            d.Append();
            d.FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
            d.FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("行%1").arg(id));
            d.FieldByName(QStringLiteral("RQ"))
                ->SetAsDateTime(QDateTime(QDate(2026, 3, id), QTime(0, 0), Qt::UTC));
            d.Post();
        }
        QCOMPARE(d.ChangeCount(), 3);
        // ApplyUpdates returns the number of refused records: all three inserts go, and the log is
        // empty.
        QCOMPARE(d.ApplyUpdates(0), 0);
        QCOMPARE(d.ChangeCount(), 0);

        // Another user changes row 2 meanwhile: our modify of it is refused,
        // the other changes go through with -1 and stay in the log with 0.
        QVERIFY(m_data->ExecSQL(QStringLiteral("update T_Log set ID = 20 where ID = 2")));
        // The first row keeps its key on the server; the second, ID 2, is now 20 there, so its
        // modify finds no row.
        d.First();
        d.Edit();
        d.FieldByName(QStringLiteral("SL"))->SetAsFloat(1.5);
        d.Post();
        d.Next();
        d.Edit();
        d.FieldByName(QStringLiteral("SL"))->SetAsFloat(2.5);
        d.Post();
        // With a maximum of 0 errors, the one refusal exceeds the limit, so the whole apply is
        // undone. Both changes stay logged, and the check below finds no SL written.
        QCOMPARE(d.ApplyUpdates(0), 1);
        QCOMPARE(d.ChangeCount(), 2);
        QCOMPARE(m_messages.updateErrors.size(), 0); // a dataset of its own: only the count tells
        DataSet check;
        check.SetConnection(&m_data->cn);
        check.SetProviderName(QStringLiteral("pTmp"));
        check.SetCommandText(QStringLiteral("select count(*) from T_Log where SL is not null"));
        check.Open();
        QCOMPARE(check.Fields().at(0)->AsInteger(), 0);
        // With -1 there is no limit: row 1's change is written, and row 2's is refused and stays,
        // giving 1 error and 1 change.
        QCOMPARE(d.ApplyUpdates(-1), 1);
        QCOMPARE(d.ChangeCount(), 1);
        // The current record has an update-error message exactly when its status is not
        // Unmodified.
        QCOMPARE(d.updateErrorMessage().isEmpty(), d.UpdateStatus() == RecordStatus::Unmodified);
        check.Close();
        // Opened again so the count is read from the server once more.
        check.Open();
        QCOMPARE(check.Fields().at(0)->AsInteger(), 1);
    }

    // Kh is a shared dataset, so its refusal reaches the message service as an update error
    // carrying the server's message.
    void sharedDataSetsReportRefusedRecords()
    {
        DataSet *kh = m_data->dataSet(QStringLiteral("Kh"));
        kh->Close();
        kh->SetCommandText(customers + QStringLiteral(" where a.ID = 2"));
        QVERIFY(m_data->OpenSQL(kh, kh->CommandText(), true));
        // Moving the row's key on the server makes the modify below find no record.
        QVERIFY(m_data->ExecSQL(QStringLiteral("update KH set ID = 9999 where ID = 2")));
        kh->Edit();
        kh->FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("改名"));
        kh->Post();
        QCOMPARE(kh->ApplyUpdates(0), 1);
        QCOMPARE(m_messages.updateErrors.size(), 1);
        QCOMPARE(m_messages.updateErrors.first().message,
                 QStringLiteral("记录不存在或已被其他用户修改"));
        QCOMPARE(kh->ChangeCount(), 1); // nothing typed is lost
        // Drops the change, so putting key 2 back below leaves KH as it was.
        kh->CancelUpdates();
        kh->Close();
        QVERIFY(m_data->ExecSQL(QStringLiteral("update KH set ID = 2 where ID = 9999")));
    }

    // Two users give a new customer the key max(ID)+1 at the same time: the
    // one who applies second is refused with the table and column named, and
    // keeps what was typed.
    void keyClashOfMaxPlusOneIsRefused()
    {
        m_messages.updateErrors.clear();
        // The key the server gives a new KH record, read before anyone inserts it.
        const QVariant next = serverValue(*m_data, NewKey::MasterRecord(QStringLiteral("KH")));
        QVERIFY(next.toLongLong() > 1);
        DataSet *kh = m_data->dataSet(QStringLiteral("Kh"));
        kh->Close();
        // Opens Kh for appending the new customer.
        kh->SetCommandText(customers + QStringLiteral(" where a.ID = 0"));
        QVERIFY(m_data->OpenSQL(kh, kh->CommandText(), true));
        kh->Append();
        kh->FieldByName(QStringLiteral("ID"))->SetAsInteger(next.toInt());
        kh->FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("晚到的客户"));
        kh->Post();
        // The other user inserts the same key first, so this client's apply clashes with it.
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into KH(ID, MC) values (%1, '先到的客户')")
                                    .arg(next.toLongLong())));
        QCOMPARE(kh->ApplyUpdates(0), 1);
        QCOMPARE(m_messages.updateErrors.size(), 1);
        QCOMPARE(m_messages.updateErrors.first().message,
                 QStringLiteral("记录重复：KH.ID 已有相同的值"));
        QCOMPARE(kh->ChangeCount(), 1);
        // The refused record still shows what was typed.
        QCOMPARE(kh->FieldByName(QStringLiteral("MC"))->AsString(), QStringLiteral("晚到的客户"));
        kh->CancelUpdates();
        kh->Close();
        // Removes the other user's row, so later tests see KH as before.
        QVERIFY(
            m_data->ExecSQL(QStringLiteral("delete from KH where ID = %1").arg(next.toLongLong())));
    }

    // The action chosen in the update-error dialog is carried out on a
    // refused record of a dataset that reports to the user, here one whose
    // rows another user renamed or removed meanwhile.
    void reconcileActions_data()
    {
        QTest::addColumn<QStringList>("answers");    // skip cancel refresh merge abort, in turn
        QTest::addColumn<QString>("meanwhile");      // another user: "rename" or "delete" the rows
        QTest::addColumn<QStringList>("shown");      // ID=MC of the dataset's rows afterwards
        QTest::addColumn<int>("changes");            // left in the change log
        QTest::addColumn<QStringList>("asked");      // the messages of the dialogs, in order
        QTest::addColumn<QStringList>("afterwards"); // ID=MC on the server after one more apply
        // The server's message for a record that was changed or removed meanwhile.
        const QString changed = QStringLiteral("记录不存在或已被其他用户修改");
        // Skip keeps 丙 locally with its change logged; after the later apply the server still
        // holds 戊.
        QTest::newRow("skip: the change waits")
            << QStringList{"skip", "skip"} << "rename" << QStringList{"1=丙", "2=乙"} << 1
            << QStringList{changed} << QStringList{"1=戊", "2=乙"};
        // Cancel puts back 甲 as it was read and empties the log.
        QTest::newRow("cancel: the record as it was read")
            << QStringList{"cancel"} << "rename" << QStringList{"1=甲", "2=乙"} << 0
            << QStringList{changed} << QStringList{"1=戊", "2=乙"};
        // Refresh shows the server's 戊 and empties the log.
        QTest::newRow("refresh: the record as the server holds it")
            << QStringList{"refresh"} << "rename" << QStringList{"1=戊", "2=乙"} << 0
            << QStringList{changed} << QStringList{"1=戊", "2=乙"};
        // Merge keeps the change logged, and the later apply writes 丙 over the server's 戊.
        QTest::newRow("merge: the change goes over the server's record")
            << QStringList{"merge"} << "rename" << QStringList{"1=丙", "2=乙"} << 1
            << QStringList{changed} << QStringList{"1=丙", "2=乙"};
        // Both renamed rows are refused, but after abort the dialog is shown only once and both
        // changes stay logged.
        QTest::newRow("abort: no further record is asked about")
            << QStringList{"abort", "skip", "skip"} << "rename both" << QStringList{"1=丙", "2=丁"}
            << 2 << QStringList{changed} << QStringList{"1=戊", "2=己"};
        // Refresh of a row deleted on the server removes it locally too.
        QTest::newRow("refresh of a record removed meanwhile")
            << QStringList{"refresh"} << "delete" << QStringList{"2=乙"} << 0
            << QStringList{changed} << QStringList{"2=乙"};
        // Merge with a row that is gone raises a second dialog with the cannot-merge message,
        // answered with skip.
        QTest::newRow("merge with a record removed meanwhile: asked again")
            << QStringList{"merge", "skip", "skip"} << "delete" << QStringList{"1=丙", "2=乙"} << 1
            << QStringList{changed, QStringLiteral("服务器上已经没有这条记录，不能合并")}
            << QStringList{"2=乙"};
    }
    void reconcileActions()
    {
        QFETCH(QStringList, answers);
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, shown);
        QFETCH(int, changes);
        QFETCH(QStringList, asked);
        QFETCH(QStringList, afterwards);
        m_messages.clear();
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from T_Rec")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into T_Rec (ID, MC) values (1, '甲')")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into T_Rec (ID, MC) values (2, '乙')")));
        DataSet d;
        d.SetConnection(&m_data->cn);
        d.SetProviderName(QStringLiteral("pTmp"));
        d.SetCommandText(QStringLiteral("select ID, MC from T_Rec order by ID"));
        // As the shared datasets do: refusals go to the update-error dialog.
        d.Events().OnReconcileError
            = m_data->dataSet(QStringLiteral("Kh"))->Events().OnReconcileError;
        // Opened after the reconcile handler is set.
        d.Open();
        // MC locates the row too, so a rename by another user is seen.
        d.FieldByName(QStringLiteral("MC"))->SetProviderFlags(pfInUpdate | pfInWhere);
        // Each call finds the row by ID and posts one modify of MC, which adds one change to the
        // log.
        auto rename = [&d](int id, const QString &name) {
            QVERIFY(d.Locate(QStringLiteral("ID"), id));
            d.Edit();
            d.FieldByName(QStringLiteral("MC"))->SetAsString(name);
            d.Post();
        };
        rename(1, QStringLiteral("丙"));
        if (meanwhile == u"rename both")
            rename(2, QStringLiteral("丁"));
        // Another user either deletes row 1 or renames it to 戊, and with "rename both" also
        // renames row 2 to 己.
        if (meanwhile == u"delete") {
            QVERIFY(m_data->ExecSQL(QStringLiteral("delete from T_Rec where ID = 1")));
        } else {
            QVERIFY(m_data->ExecSQL(QStringLiteral("update T_Rec set MC = '戊' where ID = 1")));
            if (meanwhile == u"rename both")
                QVERIFY(m_data->ExecSQL(QStringLiteral("update T_Rec set MC = '己' where ID = 2")));
        }
        QStringList seen;
        // Records each dialog's message and takes the answers in turn; once the list runs out,
        // every further dialog gets Skip.
        m_messages.answerUpdateError = [&](MessageService::UpdateError &error) {
            seen << error.message;
            const QString answer = answers.isEmpty() ? QStringLiteral("skip") : answers.takeFirst();
            return answer == u"cancel"    ? ReconcileAction::Cancel
                   : answer == u"refresh" ? ReconcileAction::Refresh
                   : answer == u"merge"   ? ReconcileAction::Merge
                   : answer == u"abort"   ? ReconcileAction::Abort
                                          : ReconcileAction::Skip;
        };
        // One refusal for each row renamed on both sides: 2 when both rows were renamed meanwhile,
        // 1 otherwise.
        QCOMPARE(d.ApplyUpdates(-1), meanwhile == u"rename both" ? 2 : 1);
        QCOMPARE(seen, asked);
        QCOMPARE(d.ChangeCount(), changes);
        // Lists ID=MC from First to Eof.
        auto rows = [](DataSet &ds) {
            QStringList list;
            for (ds.First(); !ds.Eof(); ds.Next())
                list << ds.FieldByName(QStringLiteral("ID"))->AsString() + QLatin1Char('=')
                            + ds.FieldByName(QStringLiteral("MC"))->AsString();
            return list;
        };
        QCOMPARE(rows(d), shown);
        // What is left goes with the next apply.
        m_messages.answerUpdateError = nullptr;
        // Its result is not checked; only what the server holds afterwards is compared.
        d.ApplyUpdates(-1);
        DataSet server;
        server.SetConnection(&m_data->cn);
        server.SetProviderName(QStringLiteral("pTmp"));
        server.SetCommandText(QStringLiteral("select ID, MC from T_Rec order by ID"));
        server.Open();
        QCOMPARE(rows(server), afterwards);
        m_messages.clear();
    }

    // 更正: the values typed into the dialog go at the next apply; one the
    // field cannot take is refused, and the dialog comes back with it.
    void reconcileCorrectTakesTheTypedValues()
    {
        m_messages.clear();
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from T_Rec")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into T_Rec (ID, MC) values (1, '甲')")));
        DataSet d;
        d.SetConnection(&m_data->cn);
        d.SetProviderName(QStringLiteral("pTmp"));
        d.SetCommandText(QStringLiteral("select ID, MC, SL from T_Rec order by ID"));
        d.Events().OnReconcileError
            = m_data->dataSet(QStringLiteral("Kh"))->Events().OnReconcileError;
        d.Open();
        d.Append();
        d.FieldByName(QStringLiteral("ID"))->SetAsInteger(1); // taken already
        d.FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("新"));
        d.Post();
        // The typed IDs in order: "一" cannot be an integer, so it is refused and the dialog comes
        // back; "3" is then taken.
        QStringList typed{QStringLiteral("一"), QStringLiteral("3")};
        QStringList shownIDs;
        // Records each dialog's first new value. corrected starts from the shown values and then
        // gets the next typed ID.
        m_messages.answerUpdateError = [&](MessageService::UpdateError &error) {
            shownIDs << error.newValues.value(0);
            if (typed.isEmpty())
                return ReconcileAction::Skip;
            error.corrected = error.newValues;
            // Keeps what follows " = ": "ID = 1" becomes "1".
            for (QString &value : error.corrected)
                value = value.section(QStringLiteral(" = "), 1);
            error.corrected[0] = typed.takeFirst();
            return ReconcileAction::Correct;
        };
        // One refusal: the key 1 clash of the insert.
        QCOMPARE(d.ApplyUpdates(0), 1);
        // The second dialog shows the rejected value as typed, not the field's value.
        QCOMPARE(shownIDs, QStringList({"ID = 1", "ID = 一"})); // shown again as typed
        // One message box, captioned 更正, whose text mentions 整数 (integer).
        QCOMPARE(m_messages.texts().size(), 1);
        QVERIFY2(m_messages.texts().first().contains(QStringLiteral("整数")),
                 qPrintable(m_messages.texts().first()));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("更正"));
        // After Correct with 3, the insert is still logged, now with ID 3 and no error message.
        QCOMPARE(d.ChangeCount(), 1);
        QCOMPARE(d.FieldByName(QStringLiteral("ID"))->AsInteger(), 3);
        QCOMPARE(d.updateErrorMessage(), QString());
        m_messages.answerUpdateError = nullptr;
        // No answerer is needed now: the apply succeeds and empties the log, and the server holds
        // the row under ID 3.
        QCOMPARE(d.ApplyUpdates(0), 0);
        QCOMPARE(d.ChangeCount(), 0);
        DataSet server;
        server.SetConnection(&m_data->cn);
        server.SetProviderName(QStringLiteral("pTmp"));
        server.SetCommandText(QStringLiteral("select MC from T_Rec where ID = 3"));
        server.Open();
        QCOMPARE(server.Fields().at(0)->AsString(), QStringLiteral("新"));
        m_messages.clear();
    }

    // T_Log starts empty (see init). Leaving the first scope without Commit undoes both inserts,
    // so the next key is still 1. After the committed scope the largest key is 101, so the next is
    // 102.
    void groupingKeepsABillWhole()
    {
        {
            TransactionScope scope(m_data->cn);
            QVERIFY(
                m_data->ExecSQL(QStringLiteral("insert into T_Log (ID, MC) values (100, '行')")));
            QVERIFY(
                m_data->ExecSQL(QStringLiteral("insert into T_Log (ID, MC) values (101, '头')")));
            // leaving without Commit undoes both
        }
        QCOMPARE(m_data->NextKeyValue(QStringLiteral("T_Log")), 1);
        {
            TransactionScope scope(m_data->cn);
            QVERIFY(
                m_data->ExecSQL(QStringLiteral("insert into T_Log (ID, MC) values (100, '行')")));
            QVERIFY(
                m_data->ExecSQL(QStringLiteral("insert into T_Log (ID, MC) values (101, '头')")));
            scope.Commit();
        }
        QCOMPARE(m_data->NextKeyValue(QStringLiteral("T_Log")), 102);
    }

    // An apply inside a server transaction keeps its log until the caller
    // merges it after the commit; after a rollback the same changes go again.
    void applyKeepsItsLogForTheTransaction()
    {
        DataSet d;
        d.SetConnection(&m_data->cn);
        d.SetProviderName(QStringLiteral("pT_Log"));
        d.Open();
        d.Append();
        d.FieldByName(QStringLiteral("ID"))->SetAsInteger(7);
        d.FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("新行"));
        d.Post();
        // An inserted row has no original row.
        QCOMPARE(d.OriginalRows().size(), 0); // inserted since the read
        // The same insert is applied twice: first in a scope that rolls back, then in one that
        // commits. Keep leaves the change logged and the record Inserted after each apply, so it
        // can go again after the rollback.
        for (const bool commit : {false, true}) {
            TransactionScope scope(m_data->cn);
            QCOMPARE(d.ApplyUpdates(0, DataSet::ApplyLog::Keep), 0);
            QCOMPARE(d.ChangeCount(), 1);
            QCOMPARE(d.UpdateStatus(), RecordStatus::Inserted);
            if (commit) {
                scope.Commit();
                // Merged only after Commit, which empties the log.
                d.MergeChangeLog();
            }
        }
        QCOMPARE(d.ChangeCount(), 0);
        DataSet *scratch = m_data->GetTmpDataSet();
        QVERIFY(m_data->OpenSQL(scratch, QStringLiteral("select MC from T_Log where ID = 7"), true));
        QCOMPARE(scratch->Fields().at(0)->AsString(), QStringLiteral("新行"));
        scratch->Close();
        // the row as read stays the original of a change until it is merged
        d.Edit();
        d.FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("改过"));
        d.Post();
        // After the merge, the row as read with 新行 is the original of the new modify.
        const QVector<QVector<QVariant>> original = d.OriginalRows();
        QCOMPARE(original.size(), 1);
        QCOMPARE(original.first().at(d.FieldByName(QStringLiteral("MC"))->Index()).toString(),
                 QStringLiteral("新行"));
        // Drops the modify, so the server keeps 新行.
        d.CancelUpdates();
    }

    // Work that merges its applies inside a transaction the caller holds:
    // after the rollback the restore point gives the dataset its pending
    // changes back, and they go again; a later change is dropped with it.
    void restorePointAfterRollback()
    {
        DataSet d;
        d.SetConnection(&m_data->cn);
        d.SetProviderName(QStringLiteral("pT_Log"));
        d.Open();
        d.Append();
        d.FieldByName(QStringLiteral("ID"))->SetAsInteger(8);
        d.FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("头"));
        d.Post();
        // Taken before the transaction, while one insert with 头 is pending.
        const DataSet::RestorePoint before = d.TakeRestorePoint();
        {
            TransactionScope scope(m_data->cn);
            // Without Keep, the apply merges its log at once; that is why the pending change needs
            // the restore point.
            QCOMPARE(d.ApplyUpdates(0), 0);
            d.Edit();
            d.FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("审过"));
            d.Post();
            // The second apply modifies the row that was inserted earlier in the same transaction.
            QCOMPARE(d.ApplyUpdates(0), 0); // a second apply of the same row
            QCOMPARE(d.ChangeCount(), 0);
        }
        // The scope closed without Commit and the server rolled back both applies. Restore brings
        // back the pending insert with 头 and drops the later 审过 edit.
        d.Restore(before);
        QCOMPARE(d.ChangeCount(), 1);
        QCOMPARE(d.UpdateStatus(), RecordStatus::Inserted);
        QCOMPARE(d.FieldByName(QStringLiteral("MC"))->AsString(), QStringLiteral("头"));
        // Reads MC of ID 8 through a scratch dataset, giving "(none)" when the read fails or finds
        // no row.
        const auto stored = [this] {
            DataSet *scratch = m_data->GetTmpDataSet();
            const bool read = m_data->OpenSQL(scratch,
                                              QStringLiteral("select MC from T_Log where ID = 8"),
                                              true);
            const QString name = read && !scratch->IsEmpty() ? scratch->Fields().at(0)->AsString()
                                                             : QStringLiteral("(none)");
            scratch->Close();
            return name;
        };
        QCOMPARE(stored(), QStringLiteral("(none)"));
        // The restored insert goes again, now outside any transaction.
        QCOMPARE(d.ApplyUpdates(0), 0);
        QCOMPARE(stored(), QStringLiteral("头"));
        d.Close();
        d.Open();
        // Restore refuses with DataError once the dataset has been closed and opened.
        QVERIFY_THROWS_EXCEPTION(DataError, d.Restore(before)); // rows read again
    }

    // SaveToFile keeps the pending change with the rows. A connectionless dataset loaded from the
    // file has the same row count and one change, with the new MC and an old value that differs
    // from it.
    void localFileRoundTrip()
    {
        DataSet *kh = m_data->dataSet(QStringLiteral("Kh"));
        kh->Close();
        kh->SetCommandText(customers + QStringLiteral(" order by a.ID"));
        kh->Open();
        kh->Last();
        kh->Edit();
        kh->FieldByName(QStringLiteral("MC"))->SetAsString(QStringLiteral("本地修改"));
        kh->Post();
        const QString path = m_home.filePath(QStringLiteral("frmKh.cds"));
        kh->SaveToFile(path);
        // Counted before CancelUpdates and Close, which leave Kh with nothing to count.
        const int rows = kh->RecordCount();
        // Kh's change is dropped, so the copy's change can only come from the file and the
        // server's KH is untouched.
        kh->CancelUpdates();
        kh->Close();
        DataSet copy;
        copy.LoadFromFile(path);
        QCOMPARE(copy.RecordCount(), rows);
        QCOMPARE(copy.ChangeCount(), 1);
        copy.Last();
        QCOMPARE(copy.FieldByName(QStringLiteral("MC"))->AsString(), QStringLiteral("本地修改"));
        QCOMPARE(copy.FieldByName(QStringLiteral("MC"))->OldValue().toString()
                     == QStringLiteral("本地修改"),
                 false);
    }

    void hundredThousandRows()
    {
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("create table T_Big (ID integer, MC varchar(20), JE float)")));
        {
            TransactionScope scope(m_data->cn);
            // 100,000 rows from a cross join of digits
            QVERIFY(m_data->ExecSQL(QStringLiteral("create table T_Digit (D integer)")));
            for (int i = 0; i < 10; ++i)
                QVERIFY(m_data->ExecSQL(QStringLiteral("insert into T_Digit values (%1)").arg(i)));
            // Five copies of the ten digits cross-joined give 10^5 rows, and the positional sum
            // makes each ID from 0 to 99999 appear once.
            QVERIFY(m_data->ExecSQL(
                QStringLiteral("insert into T_Big (ID, MC, JE) select a.D + b.D*10 + c.D*100 + "
                               "d.D*1000 + e.D*10000, 'x', 1.5 "
                               "from T_Digit a, T_Digit b, T_Digit c, T_Digit d, T_Digit e")));
            scope.Commit();
        }
        DataSet big;
        big.SetConnection(&m_data->cn);
        big.SetProviderName(QStringLiteral("pT_Big"));
        // Read in packets of TData::PacketSize; the count below expects every packet to have been
        // fetched.
        big.SetPacketRecords(TData::PacketSize);
        big.Open();
        QCOMPARE(big.RecordCount(), 100000);
        // 100000 × 1.5 = 150000, and the IDs sum to 99999×100000/2 = 4999950000, so a missed or
        // repeated packet changes the result.
        QCOMPARE(big.Sum(QStringLiteral("JE")).toDouble(), 150000.0);
        QCOMPARE(big.Sum(QStringLiteral("ID")).toDouble(),
                 4999950000.0); // every row once, no packet twice
        big.Last();
        // Last reaches the 100000th record or the end.
        QVERIFY(big.Eof() || big.RecNo() == 100000);
    }

    void deadConnectionIsAnErrorNotAHang()
    {
        // Reads the local config m_home holds and connects to the running server before it is
        // stopped.
        TData data(m_home.path());
        QVERIFY(data.ConnectServer(&data.cn));
        int exitCode = -1;
        QVERIFY(m_server.stop(&exitCode));
        // Each call on the dead connection fails at once: GetServerDate throws DataError and
        // ExecSQL returns false.
        QVERIFY_THROWS_EXCEPTION(DataError, data.GetServerDate());
        QVERIFY(!data.ExecSQL(QStringLiteral("select 1")));
        QString error;
        // Starts the server again.
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_DataLayer)
#include "tst_datalayer.moc"
