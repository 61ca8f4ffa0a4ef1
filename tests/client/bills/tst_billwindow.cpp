// The purchase receipt window saving, auditing, un-auditing and deleting
// through its actions against a real server, and a save whose connection is
// lost halfway: the window keeps everything typed and saves on the next try.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/PurIn.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

// Drives the purchase receipt window against one server and one client connection for all its
// tests; the confirmations and modal dialogs are answered by script, not by a user.
class tst_BillWindow : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Records each message the window shows; answers supplies the button pressed for the next
    // confirmations, so a test that expects a question sets Button::Yes before triggering the
    // action.
    RecordingMessageService m_messages;

    // The header and line datasets are looked up by name in the shared data module on each call;
    // the tests type into fields through them, not through widgets.
    DataSet *header() const { return m_data->dataSet(QStringLiteral("Cgshzb")); }
    DataSet *lines() const { return m_data->dataSet(QStringLiteral("Cgsh")); }
    // Runs the query on the server and gives its first value as text, so counts compare as strings
    // such as "2".
    QString value(const QString &sql) { return ::serverValue(*m_data, sql).toString(); }

    // A new receipt in the window: the header's required fields and two items typed by code.
    std::unique_ptr<TfrmPurIn> typedBill()
    {
        auto window = std::make_unique<TfrmPurIn>(*m_data, m_rights);
        window->FMode = QStringLiteral("A");
        window->show();
        // Lets the events queued by show() run before any field is typed.
        QCoreApplication::processEvents();
        DataSet *h = header();
        h->FieldByName(QStringLiteral("GYSID"))->SetAsInteger(1);
        h->FieldByName(QStringLiteral("aGYSMC"))->SetAsString(QStringLiteral("供应商"));
        h->FieldByName(QStringLiteral("CKID"))->SetAsInteger(1);
        h->FieldByName(QStringLiteral("FPLX"))->SetAsInteger(1);
        h->FieldByName(QStringLiteral("aFPLX"))->SetAsString(QStringLiteral("收据"));
        h->FieldByName(QStringLiteral("YWY"))->SetAsString(QStringLiteral("王芳"));
        const char *codes[] = {"0001", "0002"};
        for (int line = 0; line < 2; ++line) {
            // Record numbers start at 1, so the two items go to rows 1 and 2 with quantities 2 and
            // 3.
            lines()->SetRecNo(line + 1);
            lines()->Edit();
            lines()->FieldByName(QStringLiteral("aBH"))->SetText(QString::fromLatin1(codes[line]));
            lines()->FieldByName(QStringLiteral("SL"))->SetAsFloat(line + 2);
            lines()->Post();
        }
        return window;
    }
    // The ID is already in the header before any save; lostConnectionKeepsWhatWasTyped reads it
    // first and finds the same bill after the retry.
    qint64 billId() const { return header()->FieldByName(QStringLiteral("ID"))->AsFloat(); }

private Q_SLOTS:
    // The order matters: the message and modal services are in place before the connection, and
    // sign-in comes before settings and rights are loaded.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        signInAsSys(m_rights, *m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
    }
    void cleanupTestCase()
    {
        // The data module goes before the services it may still call are removed.
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    // Runs before every test, so each starts with no recorded messages and no modal script.
    void init()
    {
        // the header set as the bill list leaves it: open with its own statement
        header()->Close();
        header()->SetCommandText(QString());
        header()->Open();
        m_messages.clear();
        ModalService::reset();
    }

    void saveAuditUnAuditAndDelete()
    {
        auto window = typedBill();
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(window->FMode, QStringLiteral("M"));
        // A saved bill in mode "M" with nothing changed cannot be saved again.
        QVERIFY(!window->FCanSave());
        const qint64 id = billId();
        const QString number = header()->FieldByName(QStringLiteral("DJBH"))->AsString();
        // Both typed lines are stored under the header's ID and carry its number.
        QCOMPARE(value(QStringLiteral("select count(*) from CGSH where ZBID=%1 and DJBH='%2'")
                           .arg(id)
                           .arg(number)),
                 QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("select JE from CGSHZB where ID=%1").arg(id)),
                 QStringLiteral("34.9")); // 2 × 6.20 + 3 × 7.50, the items' purchase prices

        m_messages.answers = {Button::Yes};
        window->aAudit->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("确定要审核此单据吗?")});
        QCOMPARE(window->pStatus->text(), QStringLiteral("已审核"));
        // Auditing writes one Inv_ItemList row per line; un-auditing below takes both away again.
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList where DJBH='%1'")
                           .arg(number)),
                 QStringLiteral("2"));

        QVERIFY(!window->aDel->isEnabled()); // an audited bill is not deleted

        m_messages.clear();
        m_messages.answers = {Button::Yes};
        window->aUnAudit->trigger();
        QCOMPARE(window->pStatus->text(), QStringLiteral("草稿"));
        QVERIFY(window->aDel->isEnabled());
        QCOMPARE(value(QStringLiteral("select count(*) from Inv_ItemList where DJBH='%1'")
                           .arg(number)),
                 QStringLiteral("0"));

        m_messages.clear();
        m_messages.answers = {Button::Yes};
        // The delete question counts the bill's lines, here 2, before anything is removed.
        window->aDel->trigger();
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral(
                     "此张单有2条明细！\n删除单后不能恢复数据，确定要删除此张单吗")});
        QCOMPARE(value(QStringLiteral("select count(*) from CGSHZB where ID=%1").arg(id)),
                 QStringLiteral("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(id)),
                 QStringLiteral("0"));
        window->FormClose();
    }

    // 保存到本地, then 导入cds文件 through its file dialog: the lines come back.
    void localLineFileThroughTheMenus()
    {
        auto window = typedBill();
        window->pmnSave->trigger();
        const QString file = window->LocalLineFile();
        QCOMPARE(QFileInfo(file).fileName(), QStringLiteral("frmPurIn.cds"));
        QVERIFY(QFile::exists(file));
        lines()->First();
        lines()->Delete();
        // The lines set holds 15 rows, so deleting the first leaves 14 and the import restores 15.
        QCOMPARE(lines()->RecordCount(), 14);
        // The scripted dialog picks the file just saved and accepts, so no user is needed for the
        // file dialog.
        ModalService::script([file](QDialog *dialog) {
            auto *files = static_cast<QFileDialog *>(dialog);
            files->selectFile(file);
            static_cast<QDialog *>(files)->accept();
            return dialog->result();
        });
        window->Menu_cds->trigger();
        // Only the import dialog was shown, and no message appeared.
        QCOMPARE(ModalService::shown(), QStringList{QStringLiteral("dlgImportCds")});
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(lines()->RecordCount(), 15);
        lines()->First();
        QCOMPARE(lines()->FieldByName(QStringLiteral("aBH"))->AsString(), QStringLiteral("0001"));
        window->FormClose();
    }

    void lostConnectionKeepsWhatWasTyped()
    {
        auto window = typedBill();
        const qint64 id = billId();
        // begin, lines, then the socket goes: the header never reaches the server
        m_data->cn.SetCloseAfterRequest(m_data->cn.RequestCount() + 2);
        window->aSave->trigger();
        // Set back to 0 before the checks, which send their own queries to the server.
        m_data->cn.SetCloseAfterRequest(0);
        QCOMPARE(m_messages.texts().size(), 1);
        QVERIFY2(m_messages.texts().first().startsWith(QStringLiteral("主表保存失败！")),
                 qPrintable(m_messages.texts().first()));
        // The failed save leaves the window in add mode with both lines, and the line rows it sent
        // are not on the server.
        QVERIFY(window->FCanSave());
        QCOMPARE(window->FMode, QStringLiteral("A"));
        QCOMPARE(lines()->RecordCount(), 2);
        QCOMPARE(value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(id)),
                 QStringLiteral("0"));

        m_messages.clear();
        // The same window saves again under the same ID: one header and two lines.
        window->aSave->trigger();
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(value(QStringLiteral("select count(*) from CGSH where ZBID=%1").arg(id)),
                 QStringLiteral("2"));
        QCOMPARE(value(QStringLiteral("select count(*) from CGSHZB where ID=%1").arg(id)),
                 QStringLiteral("1"));
        window->FormClose();
    }
};

QTEST_MAIN(tst_BillWindow)
#include "tst_billwindow.moc"
