// Every dataset of the shared data module opens through its provider as the
// module sets it up, without command text unless the module gives it a
// statement of its own: every column it declares comes back from the server,
// with a type that fits the declaration.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/Field.h"
#include "common/FieldType.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QTemporaryDir>
#include <QTest>

using namespace Protocol;

namespace {

// The kinds of value a declared type holds; a column fits a field when both
// hold the same kind (an integer column does not fit a float field).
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
    return 0;
}

} // namespace

class tst_SharedDataSets : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    std::unique_ptr<WireClient> m_wire;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_wire = m_server.connect(QStringLiteral("001"));
        QVERIFY(m_wire);
    }

    void opensThroughItsProvider_data()
    {
        QTest::addColumn<QString>("dataSet");
        QTest::addColumn<QString>("statement"); // the module's own, or none
        // A module as it is made, before any window changed a command text.
        const TData fresh(m_home.path());
        for (const QString &name : fresh.dataSetNames()) {
            const DataSet *dataSet = fresh.dataSet(name);
            // The scratch datasets have neither fields nor statements: they
            // run only what they are given.
            if (dataSet->Fields().isEmpty() && name.startsWith(u"Tmp"))
                continue;
            if (name == u"AccountTemp")
                continue;
            QTest::newRow(qPrintable(name)) << name << dataSet->CommandText();
        }
    }
    void opensThroughItsProvider()
    {
        QFETCH(QString, dataSet);
        QFETCH(QString, statement);
        DataSet *shared = m_data->dataSet(dataSet);
        QVERIFY(shared);
        shared->Close();
        shared->SetCommandText(statement);

        QCborMap args;
        args.insert(Key::Provider, shared->ProviderName());
        args.insert(Key::Command, statement);
        args.insert(Key::PacketSize, 1);
        const auto reply = m_wire->call(Op::Open, args);
        QVERIFY2(reply.ok, qPrintable(shared->ProviderName() + QStringLiteral(": ") + reply.error));
        QHash<QString, FieldType> columns;
        for (const QCborValue &column : reply.result.toMap().value(Key::Columns).toArray()) {
            const QCborMap map = column.toMap();
            columns.insert(map.value(Key::Name).toString().toLower(),
                           fieldTypeFromName(map.value(Key::Type).toString()));
        }
        if (reply.result.toMap().contains(Key::Cursor)) {
            QCborMap close;
            close.insert(Key::Cursor, reply.result.toMap().value(Key::Cursor));
            m_wire->call(Op::Close, close);
        }
        for (const Field *field : shared->Fields()) {
            if (field->Kind() != FieldKind::Data)
                continue;
            const QString name = field->FieldName();
            QVERIFY2(columns.contains(name.toLower()),
                     qPrintable(QStringLiteral("no column ") + name));
            const FieldDataType served = fieldDataTypeFor(columns.value(name.toLower()));
            QVERIFY2(kindOf(served) == kindOf(field->DataType()),
                     qPrintable(QStringLiteral("%1 is declared %2, served as %3")
                                    .arg(name,
                                         fieldDataTypeName(field->DataType()),
                                         fieldDataTypeName(served))));
        }

        // And the dataset itself opens, its preparations included.
        shared->Open();
        QVERIFY(shared->Active());
        shared->Close();
    }
};

QTEST_GUILESS_MAIN(tst_SharedDataSets)
#include "tst_shareddatasets.moc"
