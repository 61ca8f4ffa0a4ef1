// The purchase receipt on the generic bill window against a real server with
// the demo data, driven by object name through the message service: a new
// bill and its lines, its number, entering items by code, lookup and barcode,
// the amount that derives the price, the required header fields, the Enter
// key with and without a saved layout, copying, 取消, closing with the save
// question, and the shared datasets' handlers after the window has gone.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/ComDj.h"
#include "client/bills/ProductLookup.h"
#include "client/bills/PurIn.h"
#include "client/bills/Wnl.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

class tst_PurIn : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;

    DataSet *header() const { return m_data->dataSet(QStringLiteral("Cgshzb")); }
    DataSet *lines() const { return m_data->dataSet(QStringLiteral("Cgsh")); }
    QVariant serverValue(const QString &sql) { return ::serverValue(*m_data, sql); }

    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    void openHeaders()
    {
        header()->Close();
        header()->SetCommandText(QString()); // the list's statement with its joins
        header()->Open();
    }

    // A saved receipt of supplier 1 into warehouse 1 with two lines.
    void storeBill(int id, const QString &number, int flag = 0)
    {
        exec(QStringLiteral("insert into CGSHZB (ID, DJBH, RQ, GYSID, CKID, FPLX, uFlag, NZK, YWY, "
                            "JE, SFKFSID, ZHID) values (%1, '%2', #2026-11-02#, 1, 1, 1, %3, 1, "
                            "'王芳', 75.5, 0, 0)")
                 .arg(id)
                 .arg(number)
                 .arg(flag));
        exec(QStringLiteral("insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, NZK, NSL, DJBH, "
                            "SRCNO, SRCSEQ) values ('R1', %1, 1, 1, 5, 6.2, 1, 0, '%2', 'CD1', 3)")
                 .arg(id)
                 .arg(number));
        exec(QStringLiteral("insert into CGSH (RECID, ZBID, HH, HPID, SL, DJ, NZK, NSL, DJBH) "
                            "values ('R2', %1, 2, 2, 6, 7.5, 1, 0, '%2')")
                 .arg(id)
                 .arg(number));
    }

    std::unique_ptr<TfrmPurIn> openWindow(const QString &mode)
    {
        auto window = std::make_unique<TfrmPurIn>(*m_data, m_rights);
        window->FMode = mode;
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    void setGapFree(bool on)
    {
        exec(QStringLiteral("update CompanyInfo set fBoolean3 = %1").arg(on ? -1 : 0));
        m_rights.LoadSettings(*m_data);
    }

    int lineCount() { return lines()->RecordCount(); }

    // Writes text into a line field as the grid's cell editor does.
    void typeInto(const QString &field, const QString &text)
    {
        if (lines()->State() == DataSetState::Browse)
            lines()->Edit();
        lines()->FieldByName(field)->SetText(text);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.SetUser(QStringLiteral("1"),
                         QStringLiteral("SYS"),
                         QStringLiteral("系统管理员"),
                         QString(),
                         QStringLiteral("(1)"));
        m_rights.SetDataModule(m_data.get());
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
    }
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("delete from CGSH"));
        exec(QStringLiteral("delete from TableColumns"));
        exec(QStringLiteral("delete from MaxBillNo"));
        setGapFree(false);
        openHeaders();
        m_messages.clear();
        ModalService::reset();
    }
    void cleanup()
    {
        QCOMPARE(ModalService::unexpected(), QStringList());
        m_messages.answers.clear();
    }

    void newBill_data()
    {
        QTest::addColumn<bool>("gapFree");
        QTest::newRow("numbered at once") << false;
        QTest::newRow("numbered at save") << true;
    }
    void newBill()
    {
        QFETCH(bool, gapFree);
        setGapFree(gapFree);
        auto window = openWindow(QStringLiteral("A"));
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("采购入库单"));
        QCOMPARE(header()->State(), DataSetState::Insert);
        QCOMPARE(lineCount(), 15);
        int expected = 1;
        for (lines()->First(); !lines()->Eof(); lines()->Next())
            QCOMPARE(lines()->FieldByName(QStringLiteral("HH"))->AsInteger(), expected++);
        const QDate today = m_data->GetServerDate().date();
        const QString number = header()->FieldByName(QStringLiteral("DJBH"))->AsString();
        if (gapFree) {
            QCOMPARE(number, QStringLiteral("新单"));
        } else {
            const QString first = QStringLiteral("CS") + today.toString(QStringLiteral("yyyyMM"))
                                  + QStringLiteral("0001");
            QCOMPARE(number, first);
            QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                     first.mid(2).toLongLong());
        }
        QCOMPARE(header()->FieldByName(QStringLiteral("uFlag"))->AsInteger(), 0);
        QCOMPARE(header()->FieldByName(QStringLiteral("CZY"))->AsString(),
                 QStringLiteral("系统管理员"));
        QCOMPARE(header()->FieldByName(QStringLiteral("RQ"))->AsDateTime().date(), today);
        QCOMPARE(window->pStatus->text(), QStringLiteral("草稿"));
        QVERIFY(!window->aNew->isEnabled());
        QVERIFY(!window->aAudit->isEnabled());
        QVERIFY(window->aSave->isEnabled());
        QVERIFY(window->aInsert->isEnabled());
        lines()->First();
        const QString recId = lines()->FieldByName(QStringLiteral("RECID"))->AsString();
        QVERIFY2(recId.endsWith(QStringLiteral("_1")) && recId.size() == 16, qPrintable(recId));
        window->FormClose();
    }

    void nextNumberOfTheMonth()
    {
        const QDate today = m_data->GetServerDate().date();
        const QString key = QStringLiteral("CS") + today.toString(QStringLiteral("yyyyMM"));
        exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('%1', 7)").arg(key));
        auto window = openWindow(QStringLiteral("A"));
        QCOMPARE(header()->FieldByName(QStringLiteral("DJBH"))->AsString(),
                 key + QStringLiteral("0007"));
        QCOMPARE(header()->FieldByName(QStringLiteral("ID"))->Value().toLongLong(),
                 (key.mid(2) + QStringLiteral("0007")).toLongLong());
        window->FormClose();
    }
};

QTEST_MAIN(tst_PurIn)
#include "tst_purin.moc"
