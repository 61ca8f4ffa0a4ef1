// The column layout dialog "格式" against a real server: the rows made from
// the grid's visible columns when none is stored, the positions checked
// before anything is stored (1, 2, 2 is stored; 0, n + 1, blank and text are
// refused), and "恢复(&A)", which removes the stored rows.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/BillPickers.h"
#include "client/bills/TableColumnsEdit.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridModel.h"
#include "client/ui/ModalService.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

// The server, data module and grid are shared by all tests, and init deletes every stored layout,
// so each test starts with none stored.
class tst_TableColumns : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;
    // Built once in initTestCase with five columns, one of them hidden; the dialog makes its rows
    // from this grid.
    std::unique_ptr<TDBGridEh> m_grid;
    // The TableName under which the dialog stores this grid's rows.
    const QString m_object = QStringLiteral("mnuCgsh");

    // where is appended as it is and must start with " and", for example stored(" and XH = 2").
    int stored(const QString &where = QString())
    {
        return serverValue(*m_data,
                           QStringLiteral(
                               "select count(*) from TableColumns where TableName = '%1'%2")
                               .arg(m_object, where))
            .toInt();
    }

    // Runs the dialog over the grid; work fills it in while it is open.
    bool run(const std::function<void(TfrmTableColumnsEdit &)> &work)
    {
        // work runs while the dialog is open; if it left the dialog open, cancel closes it so the
        // modal call can return.
        ModalService::script([&work](QDialog *dialog) {
            auto *edit = static_cast<TfrmTableColumnsEdit *>(dialog);
            work(*edit);
            if (edit->isVisible())
                edit->btnCancel_NewClick();
            return edit->result();
        });
        // run returns what EditColumnLayout returns: true after a stored or restored layout, false
        // after a refusal or cancel.
        return BillPickers::EditColumnLayout(*m_data, m_object, m_grid.get(), nullptr);
    }

    // Writes XH into the rows in order and stops at whichever runs out first, the rows or the
    // list.
    static void setPositions(TfrmTableColumnsEdit &dialog, const QVariantList &positions)
    {
        DataSet *rows = dialog.Columns();
        int i = 0;
        for (rows->First(); !rows->Eof() && i < positions.size(); rows->Next(), ++i) {
            rows->Edit();
            rows->FieldByName(QStringLiteral("XH"))->SetValue(positions.at(i));
            rows->Post();
        }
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
        // The lines set is reopened with a statement that supplies the item fields the grid needs
        // (aBH, aPM); "where 1=0" opens it with fields but no rows.
        DataSet *lines = m_data->dataSet(QStringLiteral("Cgsh"));
        lines->Close();
        lines->SetCommandText(QStringLiteral(
            "select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID, "
            "P.TypeName "
            "from (CGSH M left join HP H on M.HPID = H.ID) left join Pub_ItemType P on H.HPLBID = "
            "P.ItemType where 1=0"));
        lines->Open();
        m_grid = std::make_unique<TDBGridEh>();
        m_grid->SetDataSource(m_data->dataSource(QStringLiteral("sCgsh")));
        m_grid->AddColumn(QStringLiteral("HH"), QStringLiteral("行号"), 40);
        m_grid->AddColumn(QStringLiteral("aBH"), QStringLiteral("货品编号"), 90);
        // The hidden RECID column is left out of the dialog, so five columns give four rows.
        m_grid->AddColumn(QStringLiteral("RECID"), QStringLiteral("记录"), 50)->SetVisible(false);
        m_grid->AddColumn(QStringLiteral("aPM"), QStringLiteral("货品名称"), 150);
        m_grid->AddColumn(QStringLiteral("SL"), QStringLiteral("数量"), 60);
    }

    void init()
    {
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from TableColumns")));
        m_messages.clear();
        ModalService::reset();
    }

    void madeFromTheGrid()
    {
        const bool ok = run([](TfrmTableColumnsEdit &dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("格式"));
            DataSet *rows = dialog.Columns();
            // Four rows numbered 1 to 4 in visible order, all shown on screen and in print.
            QCOMPARE(rows->RecordCount(), 4);
            QStringList captions;
            for (rows->First(); !rows->Eof(); rows->Next()) {
                captions << rows->FieldByName(QStringLiteral("FieldCaption"))->AsString();
                QCOMPARE(rows->FieldByName(QStringLiteral("XH"))->AsInteger(), int(captions.size()));
                QVERIFY(rows->FieldByName(QStringLiteral("IsShow"))->AsBoolean());
                QVERIFY(rows->FieldByName(QStringLiteral("PrintIsShow"))->AsBoolean());
            }
            QCOMPARE(captions, (QStringList{"行号", "货品编号", "货品名称", "数量"}));
            rows->First();
            rows->Next();
            QCOMPARE(rows->FieldByName(QStringLiteral("FieldName"))->AsString(),
                     QStringLiteral("aBH"));
            // The width comes from AddColumn.
            QCOMPARE(rows->FieldByName(QStringLiteral("Width"))->AsInteger(), 90);
            dialog.btnOk_New->click();
        });
        QVERIFY(ok);
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("格式设置成功，请关闭单据重新打开！")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("格式设置成功"));
        QCOMPARE(stored(), 4);
        // aPM is the third visible column, so it is stored with XH 3.
        QCOMPARE(stored(QStringLiteral(" and FieldName = 'aPM' and XH = 3 and IsShow <> 0")), 1);

        // Opened again, the stored rows are shown and can be changed.
        QVERIFY(run([](TfrmTableColumnsEdit &dialog) {
            DataSet *rows = dialog.Columns();
            QCOMPARE(rows->RecordCount(), 4);
            rows->Last();
            rows->Edit();
            // IsShow is set through its text, and "否" is stored as IsShow = 0.
            rows->FieldByName(QStringLiteral("IsShow"))->SetText(QStringLiteral("否"));
            rows->FieldByName(QStringLiteral("Width"))->SetAsInteger(120);
            rows->Post();
            dialog.btnOk_New->click();
        }));
        QCOMPARE(stored(QStringLiteral(" and FieldName = 'SL' and Width = 120 and IsShow = 0")), 1);
        // Still four rows: the second OK changes the stored rows instead of adding to them.
        QCOMPARE(stored(), 4);
    }

    void positions_data()
    {
        QTest::addColumn<QVariantList>("positions");
        QTest::addColumn<QString>("message");
        // All positions lie in 1..4 and duplicates are allowed, so both rows with XH 2 are stored.
        QTest::newRow("one, two, two") << QVariantList{4, 1, 2, 2} << "";
        // 0 is below 1, 5 is above the row count of 4, and a blank is refused as below 1.
        QTest::newRow("zero") << QVariantList{1, 0, 2, 3} << "序号不能小于1";
        QTest::newRow("n + 1") << QVariantList{1, 2, 5, 3} << "序号不能大于4";
        QTest::newRow("blank") << QVariantList{1, QVariant(), 2, 3} << "序号不能小于1";
    }
    void positions()
    {
        QFETCH(QVariantList, positions);
        QFETCH(QString, message);
        const bool ok = run([&](TfrmTableColumnsEdit &dialog) {
            setPositions(dialog, positions);
            dialog.btnOk_New->click();
            // A refused OK leaves the dialog open; run then cancels it and returns false with
            // nothing stored.
            QCOMPARE(dialog.isVisible(), !message.isEmpty());
        });
        QCOMPARE(ok, message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(stored(), 4);
            QCOMPARE(stored(QStringLiteral(" and XH = 2")), 2);
        } else {
            QCOMPARE(m_messages.texts(), QStringList{message});
            QCOMPARE(m_messages.messages.first().caption, QStringLiteral("格式设置失败"));
            QCOMPARE(stored(), 0);
        }
    }

    // Text typed into "序号" is refused by the field; nothing is stored.
    void typedText()
    {
        run([](TfrmTableColumnsEdit &dialog) {
            GridModel *model = dialog.DBGrid1->model();
            dialog.Columns()->First();
            dialog.DBGrid1->SetCurrentColumn(0);
            // The XH column refuses text, keeps 1 and records one message; the dialog is then
            // cancelled, so nothing is stored.
            QVERIFY(!model->setData(model->index(0, 0), QStringLiteral("abc")));
            QCOMPARE(dialog.Columns()->FieldByName(QStringLiteral("XH"))->AsInteger(), 1);
        });
        QCOMPARE(m_messages.messages.size(), 1);
        QCOMPARE(stored(), 0);
    }

    void restore_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("left");
        // Yes removes all four stored rows and run returns true; No keeps all four and returns
        // false.
        QTest::newRow("yes") << int(Button::Yes) << 0;
        QTest::newRow("no") << int(Button::No) << 4;
    }
    void restore()
    {
        QFETCH(int, answer);
        QFETCH(int, left);
        // First stores the four rows that restore acts on.
        QVERIFY(run([](TfrmTableColumnsEdit &dialog) { dialog.btnOk_New->click(); }));
        QCOMPARE(stored(), 4);
        m_messages.clear();
        // Answer to the restore's confirmation question.
        m_messages.answers << Button(answer);
        const bool ok = run([](TfrmTableColumnsEdit &dialog) {
            QCOMPARE(dialog.btnInsert_New->text(), QStringLiteral("恢复(&A)"));
            QVERIFY(dialog.btnInsert_New->isVisible());
            dialog.btnInsert_New->click();
        });
        QCOMPARE(ok, left == 0);
        QCOMPARE(m_messages.messages.first().text, QStringLiteral("确定要恢复到默认的格式吗？"));
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("恢复"));
        if (left == 0) {
            QCOMPARE(m_messages.texts().last(),
                     QStringLiteral("已恢复到默认格式，请关闭单据重新打开！"));
            QCOMPARE(m_messages.messages.last().caption, QStringLiteral("格式恢复成功"));
        }
        QCOMPARE(stored(), left);
    }

    void checkPositions_data()
    {
        QTest::addColumn<QVariantList>("positions");
        QTest::addColumn<QString>("message");
        // An empty list is accepted with no message.
        QTest::newRow("none") << QVariantList{} << "";
        QTest::newRow("in order") << QVariantList{1, 2, 3} << "";
        // Text counts as below 1.
        QTest::newRow("text") << QVariantList{QStringLiteral("x"), 1} << "序号不能小于1";
        // Two positions allow 1..2; 3 is checked first, so the upper-bound message wins before 0
        // is reached.
        QTest::newRow("first bad wins") << QVariantList{3, 0} << "序号不能大于2";
    }
    void checkPositions()
    {
        QFETCH(QVariantList, positions);
        QFETCH(QString, message);
        QCOMPARE(TfrmTableColumnsEdit::CheckPositions(
                     QVector<QVariant>(positions.begin(), positions.end())),
                 message);
    }

    void cleanupTestCase()
    {
        // The grid is released before the message service is uninstalled.
        m_grid.reset();
        MessageService::install(nullptr);
    }
};

QTEST_MAIN(tst_TableColumns)
#include "tst_tablecolumns.moc"
