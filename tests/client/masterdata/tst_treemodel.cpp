// The area tree window against a real server: the root and the nodes with
// children or references cannot be deleted, a new area goes under the
// selected node, and the parent picker moves an area but never under itself.
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/AreaTree.h"
#include "client/masterdata/ComJbzl.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

// One server and one login serve the whole run. init builds a fresh TfrmDq for each test and
// cleanup destroys it, but changes to the DQ table persist, so tests that change it put it back:
// the new area 16 is deleted and a moved area is returned under 10.
class tst_TreeModel : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;
    std::unique_ptr<TfrmDq> m_win;

    // The fixture's output is a header line, then tab-separated rows, trimmed; a count reads
    // "Expr1000\n1" for one row.
    QString sql(const QString &statement) { return m_server.sql(statement).out.trimmed(); }
    // An empty key selects the root. A non-empty key must have a node, and selecting it must move
    // dsDq onto the record with that ID. A failed check returns only from this helper, but the
    // test is still marked failed.
    void select(const QString &key)
    {
        QTreeWidgetItem *node = key.isEmpty() ? m_win->stDBTree1->RootNode()
                                              : m_win->stDBTree1->NodeForKey(key);
        QVERIFY(node);
        m_win->stDBTree1->setCurrentItem(node);
        if (!key.isEmpty())
            QCOMPARE(m_win->dsDq->FieldByName("ID")->AsString(), key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = std::make_unique<TData>(m_home.path());
        QFile file(m_data->configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Written before ConnectServer, so the connection goes to the fixture's port on the local
        // host.
        file.write(QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n")
                       .arg(m_server.port())
                       .toUtf8());
        file.close();
        QVERIFY(m_data->ConnectServer(&m_data->cn));
        QString account = QStringLiteral("001");
        QVERIFY(!m_data->ConnectAct(account));
        // The SYS user with an empty password must meet no refusal.
        QVERIFY(m_data->cn.Login(QStringLiteral("SYS"), QString()).refusal
                == SocketConnection::LoginResult::Refusal::None);
    }
    void init()
    {
        m_messages.clear();
        // Reset before each test because parentPicker scripts the modal dialogs and counts the
        // ones shown.
        ModalService::reset();
        m_win = std::make_unique<TfrmDq>(*m_data);
        m_win->resize(900, 560);
        m_win->show();
        // Every test relies on the window having opened dsDq in its constructor.
        QVERIFY(m_win->dsDq->Active());
    }
    void cleanup() { m_win.reset(); }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
    }

    // The root reads 全部; a new record opens the detail page, and cancelling
    // leaves the editing.
    void rootAndDetailPage()
    {
        select(QStringLiteral("10"));
        QCOMPARE(m_win->stDBTree1->RootNode()->text(0), QStringLiteral("全部"));
        // Area 10 is expected to sit under 中国, and the root node reads 全部.
        QCOMPARE(m_win->dsDq->FieldByName("ParentName")->AsString(), QStringLiteral("中国"));
        m_win->InsertRecord();
        QCOMPARE(m_win->RzPageTree->currentWidget(), m_win->TabSheetZL);
        m_win->CancelEdit();
        QVERIFY(!m_win->IsEditing());
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // Screenshots are only taken when the environment variable names a folder.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        select(QStringLiteral("10"));
        QVERIFY(QTest::qWaitForWindowExposed(m_win.get()));
        QVERIFY(m_win->grab().save(QDir(folder).filePath(QStringLiteral("tree.png"))));
        m_win->InsertRecord();
        QVERIFY(m_win->grab().save(QDir(folder).filePath(QStringLiteral("tree-form.png"))));
        m_win->CancelEdit();
    }

    // 查找 and 过滤 run the dialogs registered for the list windows too: one
    // registration serves both kinds of window, only over an open dataset.
    void findAndFilterHooks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("registeredBy");
        QTest::newRow("查找, registered with the tree") << "查找"
                                                        << "tree";
        QTest::newRow("过滤, registered with the tree") << "过滤"
                                                        << "tree";
        QTest::newRow("查找, registered with the list") << "查找"
                                                        << "list";
        QTest::newRow("过滤, registered with the list") << "过滤"
                                                        << "list";
    }
    void findAndFilterHooks()
    {
        QFETCH(QString, command);
        QFETCH(QString, registeredBy);
        // The command picks the action: acSearch for 查找 and acAll for 过滤; the text check below
        // ties the two together.
        const bool find = command == u"查找";
        QStringList calls;
        // Each hook appends "name:title:rows", or -1 as the count when the grid has no dataset, so
        // one string checks which hook ran, on which window and over how many rows.
        auto dialog = [&calls](const QString &name) {
            return [&calls, name](QWidget *window, TDBGridEh *grid) {
                calls << name + QLatin1Char(':') + window->windowTitle() + QLatin1Char(':')
                             + QString::number(grid->DataSet() ? grid->DataSet()->RecordCount()
                                                               : -1);
            };
        };
        // The same window must reach the hooks whether they were registered through the tree class
        // or the list class.
        if (registeredBy == u"tree") {
            TTreeModelFrm::SetFindDialog(dialog(QStringLiteral("查找")));
            TTreeModelFrm::SetFilterDialog(dialog(QStringLiteral("过滤")));
        } else {
            TfrmComJbzl::SetFindDialog(dialog(QStringLiteral("查找")));
            TfrmComJbzl::SetFilterDialog(dialog(QStringLiteral("过滤")));
        }
        QAction *action = find ? m_win->acSearch : m_win->acAll;
        QCOMPARE(action->text(), command);
        action->trigger();
        const int rows = m_win->dsDq->RecordCount();
        // Exactly one call, with the window title 地区资料 and the current row count of dsDq.
        QCOMPARE(calls, QStringList{command + QStringLiteral(":地区资料:") + QString::number(rows)});
        // Not while the dataset is closed.
        m_win->dsDq->Close();
        action->trigger();
        QCOMPARE(calls.size(), 1);
        // Empty hooks are set before the next row registers its own.
        TTreeModelFrm::SetFindDialog({});
        TTreeModelFrm::SetFilterDialog({});
    }

    void deleteRefused_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("root area") << "1"
                                   << "根节点不能删除！";
        QTest::newRow("area with sub-areas") << "2"
                                             << "存在子节点，不能删除！";
        // An empty message means the refusal text is not fixed; only the caption 资料删除失败 is
        // checked.
        QTest::newRow("leaf used by customers") << "3"
                                                << "";
    }
    void deleteRefused()
    {
        QFETCH(QString, key);
        QFETCH(QString, message);
        select(key);
        // The refusal is the single message; no question is recorded before it.
        QVERIFY(!m_win->DeleteRecord());
        QCOMPARE(m_messages.messages.size(), 1);
        if (!message.isEmpty())
            QCOMPARE(m_messages.texts().first(), message);
        else
            QCOMPARE(m_messages.messages.first().caption, QStringLiteral("资料删除失败"));
        // The row must still be in DQ after the refused delete.
        QCOMPARE(sql("select count(*) from DQ where ID=" + key), QStringLiteral("Expr1000\n1"));
    }

    void addChildThenDeleteLeaf_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("parentCode");
        QTest::newRow("under 江苏省") << "10"
                                      << "10";
        // An empty parent selects the root, and the new area then gets ParentCode 0.
        QTest::newRow("under the root: top level") << ""
                                                   << "0";
    }
    void addChildThenDeleteLeaf()
    {
        QFETCH(QString, parent);
        QFETCH(QString, parentCode);
        select(parent);
        m_win->InsertRecord();
        QVERIFY(m_win->IsEditing());
        QVERIFY(m_win->acSave->isEnabled() && !m_win->acInsert->isEnabled()
                && !m_win->acDelete->isEnabled());
        // The new record arrives with ID 16 filled in. The later checks and the delete address it
        // by that number, so DQ must hold no ID 16 when the test starts.
        QCOMPARE(m_win->dsDq->FieldByName("ID")->AsString(), QStringLiteral("16"));
        QCOMPARE(m_win->dsDq->FieldByName("ParentCode")->AsString(), parentCode);
        m_win->dsDq->FieldByName("MC")->SetAsString(QStringLiteral("无锡市"));
        QVERIFY(m_win->Save());
        QVERIFY(!m_win->IsEditing() && m_win->acInsert->isEnabled());
        QCOMPARE(sql("select ParentCode, MC from DQ where ID=16"),
                 "ParentCode\tMC\n" + parentCode + "\t无锡市");
        QTreeWidgetItem *node = m_win->stDBTree1->NodeForKey(16);
        QVERIFY(node);
        // The root's key text is empty, so this also holds for the row that adds under the root.
        QCOMPARE(m_win->stDBTree1->NodeKeyText(node->parent()), parent);

        // A leaf nobody uses goes after the question; No keeps it.
        select(QStringLiteral("16"));
        // Each recorded question takes the next answer: No refuses the delete and leaves the row,
        // Yes deletes it.
        m_messages.answers = {Button::No};
        QVERIFY(!m_win->DeleteRecord());
        QCOMPARE(m_messages.texts().last(), QStringLiteral("确定要删除吗?"));
        m_messages.answers = {Button::Yes};
        QVERIFY(m_win->DeleteRecord());
        QCOMPARE(sql("select count(*) from DQ where ID=16"), QStringLiteral("Expr1000\n0"));
        // The deleted area also leaves the tree.
        QVERIFY(!m_win->stDBTree1->NodeForKey(16));
    }

    void newAreaNeedsNameAndFreeKey()
    {
        select(QStringLiteral("10"));
        m_win->InsertRecord();
        // Saving without MC is refused, and the message names the field by its caption.
        QVERIFY(!m_win->Save());
        QCOMPARE(m_messages.texts().last(), QStringLiteral("字段 [地区名称] 不能为空！"));
        m_win->dsDq->FieldByName("MC")->SetAsString(QStringLiteral("无锡市"));
        // ID 12 is already taken, by 苏州市, so this save is refused as well and the record stays in
        // editing.
        m_win->dsDq->FieldByName("ID")->SetAsInteger(12);
        QVERIFY(!m_win->Save());
        QCOMPARE(m_messages.texts().last(), QStringLiteral("已有同名类型代码，请重新设置代码"));
        QVERIFY(m_win->IsEditing());
        // Esc asks; No keeps the record in editing.
        m_messages.answers = {Button::No};
        QVERIFY(!m_win->Return());
        QCOMPARE(m_messages.texts().last(), QStringLiteral("确定要退出吗?"));
        QVERIFY(m_win->IsEditing());
        m_win->CancelEdit();
        // Cancelling leaves the existing area 12 untouched.
        QCOMPARE(sql("select MC from DQ where ID=12"), QStringLiteral("MC\n苏州市"));
    }

    void parentPicker_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("parentCode");
        QTest::addColumn<QString>("parentName");
        QTest::newRow("苏州市 moves under 浙江省") << "12"
                                                   << "2"
                                                   << ""
                                                   << "2"
                                                   << "浙江省";
        QTest::newRow("the root clears the parent") << "12"
                                                    << ""
                                                    << ""
                                                    << "0"
                                                    << "";
        // The refusal rows use area 10, which stays under 1 (中国); 11 is one of its sub-areas.
        QTest::newRow("itself") << "10"
                                << "10"
                                << "不能选择自己作为上级节点！"
                                << "1"
                                << "中国";
        QTest::newRow("its own sub-area") << "10"
                                          << "11"
                                          << "不能选择下级节点作为上级节点！"
                                          << "1"
                                          << "中国";
    }
    void parentPicker()
    {
        QFETCH(QString, area);
        QFETCH(QString, pick);
        QFETCH(QString, refusal);
        QFETCH(QString, parentCode);
        QFETCH(QString, parentName);
        const QString before = sql("select ParentCode from DQ where ID=" + area);
        select(area);
        bool stayed = false;
        // Runs when a modal dialog opens; any dialog but the picker is rejected. OK is clicked on
        // the chosen node. If a refusal keeps the picker open without accepting, it is rejected
        // here, so ChooseParent can return.
        ModalService::script([&](QDialog *dialog) {
            auto *picker = qobject_cast<TSearchModalFrm *>(dialog);
            if (!picker)
                return int(QDialog::Rejected);
            DBTreeView *tree = picker->Tree;
            tree->setCurrentItem(pick.isEmpty() ? tree->RootNode() : tree->NodeForKey(pick));
            picker->btnOk->click();
            stayed = picker->isVisible() && picker->result() != QDialog::Accepted;
            if (stayed)
                picker->reject();
            return picker->result();
        });
        const bool moved = m_win->ChooseParent();
        // The picker must be the only modal dialog shown.
        QCOMPARE(ModalService::shown(), QStringList{QStringLiteral("TSearchModalFrm")});
        if (!refusal.isEmpty()) {
            QVERIFY(!moved);
            QVERIFY(stayed);
            QCOMPARE(m_messages.texts(), QStringList{refusal});
            QCOMPARE(sql("select ParentCode from DQ where ID=" + area), before);
            return;
        }
        QVERIFY(moved);
        // ChooseParent only changes the record in editing; Save writes it to DQ.
        QVERIFY(m_win->Save());
        QCOMPARE(sql("select ParentCode from DQ where ID=" + area), "ParentCode\n" + parentCode);
        QCOMPARE(m_win->dsDq->FieldByName("ParentName")->AsString(), parentName);
        QTreeWidgetItem *node = m_win->stDBTree1->NodeForKey(area);
        // An empty pick matches the root's empty key text, so the root row also checks that the
        // node sits at the top.
        QCOMPARE(m_win->stDBTree1->NodeKeyText(node->parent()), pick);
        // Area 12 goes back under 10, so later rows and tests find it where they expect.
        QVERIFY(m_data->ExecSQL("update DQ set ParentCode=10 where ID=" + area));
    }
};

QTEST_MAIN(tst_TreeModel)
#include "tst_treemodel.moc"
