// The bill datasets of the shared data module against the bill tables on the
// server: every column of a table is a field of its dataset with the same
// kind of value and, for text, the same width; every other field is a display
// field (filled by the queries' joins) or a calculated one, and is never
// written back; and the labels, formats and display texts the windows show.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/Field.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Groups the field types into families so that a declared type and a stored type count as agreeing
// when they fall in the same family. For example, Integer and SmallInt both give 2. The numbers
// are only compared with each other.
int kindOf(FieldDataType type)
{
    switch (type) {
    case FieldDataType::String:
    case FieldDataType::Memo:
        return 1;
    case FieldDataType::Integer:
    case FieldDataType::SmallInt:
        return 2;
    case FieldDataType::Float:
    case FieldDataType::Currency:
        return 3;
    case FieldDataType::Boolean:
        return 4;
    case FieldDataType::Date:
    case FieldDataType::DateTime:
    case FieldDataType::Time:
        return 5;
    case FieldDataType::Blob:
        return 6;
    }
    // Reached for any value that no case lists, so every such type lands in family 0.
    return 0;
}

// Fields the queries supply from joins, besides the "a…" ones, and the
// fields computed on the client.
bool isDisplayName(const QString &dataSet, const QString &field)
{
    // Joined fields come from the providers' statements, not from the bill tables.
    static const QStringList joined{QStringLiteral("HPHSFSID"),
                                    QStringLiteral("TypeName"),
                                    QStringLiteral("PriceLevel"),
                                    QStringLiteral("VIPName")};
    static const QStringList calculated{QStringLiteral("cJE"),
                                        QStringLiteral("cDDBH"),
                                        QStringLiteral("aWSJE"),
                                        QStringLiteral("aWFJE")};
    // Any field whose name starts with a lower-case "a" counts as a display field. BMID is
    // accepted without a column only in Llzb. In every other dataset a BMID field must match a
    // real column.
    return field.startsWith(QLatin1Char('a')) || joined.contains(field)
           || calculated.contains(field)
           || (dataSet == QLatin1String("Llzb") && field == QLatin1String("BMID"));
}

// Header and line datasets come in pairs, such as "Cgshzb" and "Cgsh". Each name, upper-cased, is
// also the server table the test reads, so "Cgsh" is checked against CGSH.
const QStringList billDataSets{
    QStringLiteral("Cgshzb"), QStringLiteral("Cgsh"),   QStringLiteral("Cgthzb"),
    QStringLiteral("Cgth"),   QStringLiteral("Cgddzb"), QStringLiteral("Cgdd"),
    QStringLiteral("Cgfkzb"), QStringLiteral("Cgfk"),   QStringLiteral("Xskdzb"),
    QStringLiteral("Xskd"),   QStringLiteral("Xsthzb"), QStringLiteral("Xsth"),
    QStringLiteral("Xsddzb"), QStringLiteral("Xsdd"),   QStringLiteral("Xsskzb"),
    QStringLiteral("Xssk"),   QStringLiteral("Llzb"),   QStringLiteral("Ll"),
    QStringLiteral("Tlzb"),   QStringLiteral("Tl"),     QStringLiteral("Cpjczb"),
    QStringLiteral("Cpjc"),   QStringLiteral("Kcpdzb"), QStringLiteral("Kcpd"),
    QStringLiteral("Ckdbzb"), QStringLiteral("Ckdb"),   QStringLiteral("Qtkcbdzb"),
    QStringLiteral("Qtkcbd"), QStringLiteral("Fykzzb"), QStringLiteral("Fykz"),
    QStringLiteral("Qtsrzb"), QStringLiteral("Qtsr"),   QStringLiteral("Lskdzb"),
    QStringLiteral("Lskd"),
};

} // namespace

class tst_BillDataSets : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase and shared by every row of every test.
    ServerFixture m_server;
    // Temporary home directory for the client, removed when the test object is destroyed.
    QTemporaryDir m_home;
    // The connected data module whose shared datasets all the tests read.
    std::unique_ptr<TData> m_data;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // Connects a client data module to the port the fixture's server listens on, using the
        // temporary home.
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
    }

    void tableAndDataSetAgree_data()
    {
        QTest::addColumn<QString>("dataSet");
        for (const QString &name : billDataSets)
            QTest::newRow(qPrintable(name)) << name;
    }
    void tableAndDataSetAgree()
    {
        QFETCH(QString, dataSet);
        const DataSet *shared = m_data->dataSet(dataSet);
        QVERIFY(shared);
        // A throwaway dataset used only to read the table's own column list; the unique_ptr
        // deletes it at the end of the row.
        std::unique_ptr<DataSet> table(m_data->NewTmpDataSet(nullptr));
        // "where 1=0" returns no rows, so only the column descriptions come back. For Cgsh the
        // statement is "select * from CGSH where 1=0".
        QVERIFY(m_data->OpenSQL(table.get(),
                                QStringLiteral("select * from %1 where 1=0").arg(dataSet.toUpper()),
                                true));

        // First direction: every column of the table must have a data field in the shared dataset.
        for (const Field *column : table->Fields()) {
            const QString name = column->FieldName();
            const Field *field = shared->FindField(name);
            QVERIFY2(field && field->Kind() == FieldKind::Data,
                     qPrintable(QStringLiteral("column %1 has no data field").arg(name)));
            // Types are compared by family, so a Currency field over a Float column passes, while
            // a String field over an Integer column fails.
            QVERIFY2(kindOf(field->DataType()) == kindOf(column->DataType()),
                     qPrintable(QStringLiteral("%1 is declared %2, stored as %3")
                                    .arg(name,
                                         fieldDataTypeName(field->DataType()),
                                         fieldDataTypeName(column->DataType()))));
            // Width is compared only for String columns, so Memo columns are not held to a width.
            if (column->DataType() == FieldDataType::String)
                QVERIFY2(field->Size() == column->Size(),
                         qPrintable(QStringLiteral("%1 is declared text(%2), stored as text(%3)")
                                        .arg(name)
                                        .arg(field->Size())
                                        .arg(column->Size())));
            // A column's field must carry pfInUpdate, or its value would not be sent back when the
            // bill is saved.
            QVERIFY2(field->ProviderFlags() & pfInUpdate,
                     qPrintable(QStringLiteral("column %1 is not written back").arg(name)));
        }
        // Second direction: fields that have no column in the table.
        for (const Field *field : shared->Fields()) {
            const QString name = field->FieldName();
            // Fields that match a column were already checked above.
            if (table->FindField(name))
                continue;
            QVERIFY2(isDisplayName(dataSet, name),
                     qPrintable(
                         QStringLiteral("field %1 is neither shown nor calculated").arg(name)));
            // A field with no column of that name in the table must not carry pfInUpdate.
            QVERIFY2(!(field->ProviderFlags() & pfInUpdate),
                     qPrintable(QStringLiteral("display field %1 is written back").arg(name)));
        }
    }

    // An empty format means the field has no display format. The same field can carry a different
    // label in different datasets: aPM is "品名" in Cgsh but "品名规格" in Cgth, and DJ is "单价" in Cgsh
    // but "成本价" in Kcpd and Ll.
    void labelsAndFormats_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("format");
        QTest::newRow("receipt quantity") << "Cgsh"
                                          << "SL"
                                          << "数量"
                                          << "#,0.###";
        QTest::newRow("receipt price") << "Cgsh"
                                       << "DJ"
                                       << "单价"
                                       << "#,0.###";
        QTest::newRow("receipt amount") << "Cgsh"
                                        << "cJE"
                                        << "金额"
                                        << "#,0.00";
        QTest::newRow("receipt name") << "Cgsh"
                                      << "aPM"
                                      << "品名"
                                      << "";
        QTest::newRow("return name") << "Cgth"
                                     << "aPM"
                                     << "品名规格"
                                     << "";
        QTest::newRow("count quantity") << "Kcpd"
                                        << "SL"
                                        << "盈亏数量"
                                        << "#,0.###";
        QTest::newRow("count price") << "Kcpd"
                                     << "DJ"
                                     << "成本价"
                                     << "#,0.###";
        QTest::newRow("requisition price") << "Ll"
                                           << "DJ"
                                           << "成本价"
                                           << "#,0.###";
        QTest::newRow("product receipt price") << "Cpjc"
                                               << "DJ"
                                               << "综合成本价"
                                               << "#,0.###";
        QTest::newRow("other change returned") << "Qtkcbd"
                                               << "THSL"
                                               << "退货数量"
                                               << "#,0.###";
        QTest::newRow("income amount") << "Qtsr"
                                       << "JE"
                                       << "金额"
                                       << "#,0.00";
        QTest::newRow("income category") << "Qtsr"
                                         << "aMC"
                                         << "收入类别"
                                         << "";
        QTest::newRow("expense category") << "Fykz"
                                          << "aMC"
                                          << "费用类别"
                                          << "";
        QTest::newRow("receipt total") << "Cgshzb"
                                       << "JE"
                                       << "总金额"
                                       << "#,0.00";
        QTest::newRow("collection total") << "Xsskzb"
                                          << "JE"
                                          << "收款金额"
                                          << "#,0.00";
        QTest::newRow("payment total") << "Cgfkzb"
                                       << "JE"
                                       << "付款金额"
                                       << "#,0.00";
        QTest::newRow("requisition receiver") << "Llzb"
                                              << "JSR"
                                              << "领料人"
                                              << "";
        QTest::newRow("count handler") << "Kcpdzb"
                                       << "JSR"
                                       << "经手人"
                                       << "";
        QTest::newRow("expense handler") << "Fykzzb"
                                         << "JSR"
                                         << "经办人"
                                         << "";
        QTest::newRow("transfer from") << "Ckdbzb"
                                       << "aDCCMC"
                                       << "调出仓"
                                       << "";
        QTest::newRow("collection balance") << "Xsskzb"
                                            << "SYJY"
                                            << "使用结余款"
                                            << "";
    }
    void labelsAndFormats()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, format);
        const Field *f = m_data->dataSet(dataSet)->FindField(field);
        // FindField returns null for an unknown name, and QVERIFY ends the row before the null
        // would be used.
        QVERIFY(f);
        QCOMPARE(f->DisplayLabel(), label);
        QCOMPARE(f->DisplayFormat(), format);
    }

    // The tax rate and the audit level as the grids and lists show them, on
    // a record that is never sent.
    void displayTexts_data()
    {
        // The value column holds different types per field: a double for NSL, an int for uFlag and
        // a bool for SYJY. Each value is set as given and compared with the text it should
        // display.
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("tax 17") << "Cgsh"
                                << "NSL" << QVariant(17.0) << "17%";
        QTest::newRow("tax 0") << "Xskd"
                               << "NSL" << QVariant(0.0) << "0%";
        QTest::newRow("draft") << "Cgshzb"
                               << "uFlag" << QVariant(0) << "草稿";
        QTest::newRow("audited once") << "Cgshzb"
                                      << "uFlag" << QVariant(1) << "审核";
        // Level 2 on the stock count is expected to display as an empty text.
        QTest::newRow("second of three") << "Kcpdzb"
                                         << "uFlag" << QVariant(2) << "";
        QTest::newRow("uses the balance") << "Xsskzb"
                                          << "SYJY" << QVariant(true) << "是";
        QTest::newRow("without the balance") << "Cgfkzb"
                                             << "SYJY" << QVariant(false) << "否";
    }
    void displayTexts()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        DataSet *shared = m_data->dataSet(dataSet);
        // Close, clear the command text, then Open. This makes the dataset read its fields through
        // the provider's own statement, whatever text an earlier row or test left on it.
        shared->Close();
        shared->SetCommandText(QString()); // the provider's own statement with its joins
        shared->Open();
        // A fresh appended record takes the value, so no record read from the server is touched.
        shared->Append();
        shared->FieldByName(field)->SetValue(value);
        QCOMPARE(shared->FieldByName(field)->DisplayText(), text);
        // Cancel discards the appended record. ChangeCount 0 then shows that nothing was left
        // queued to send.
        shared->Cancel();
        QCOMPARE(shared->ChangeCount(), 0);
        shared->Close();
    }
};

QTEST_GUILESS_MAIN(tst_BillDataSets)
#include "tst_billdatasets.moc"
