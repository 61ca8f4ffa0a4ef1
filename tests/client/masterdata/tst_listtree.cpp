// The list window's tree panel: a kind with a category tree (the item list's
// shape) narrows its rows to the chosen category and its sub-categories; the
// root shows everything.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ComJbzl.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/ModalService.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

// Items over the item-category tree, as the item list is built.
class ItemsByCategory : public TfrmComJbzl
{
public:
    explicit ItemsByCategory(TData &data)
        : TfrmComJbzl(data)
        , m_data(data)
    {
        setObjectName(QStringLiteral("frmHp"));
        setWindowTitle(QStringLiteral("货品资料"));
        TableName = QStringLiteral("HP");
        m_items = new DataSet(this);
        m_items->SetConnection(&data.cn);
        m_items->SetProviderName(QStringLiteral("pTmp"));
        m_source = new DataSource(m_items, this);
        DBGrid1->SetDataSource(m_source);
    }

    int rows() { return m_items->RecordCount(); }

protected:
    void SetTreeParam() override
    {
        stDBTree1->SetFields(QStringLiteral("ItemType"),
                             QStringLiteral("ParentCode"),
                             QStringLiteral("TypeName"),
                             QStringLiteral("TypeCode"));
        stDBTree1->SetRootCaption(QStringLiteral("全部"));
        cdsTree->Close();
        cdsTree->SetCommandText(
            QStringLiteral("select ItemType, TypeCode, TypeName, ParentCode from Pub_ItemType"));
        cdsTree->Open();
    }
    void OpenDataSet() override
    {
        m_items->Close();
        m_items->SetCommandText(QStringLiteral("select ID, BH, PM, JJ from HP where 1=1")
                                + m_condition + QStringLiteral(" order by BH"));
        m_items->Open();
        if (DBGrid1->ColumnCount() == 0)
            DBGrid1->AddColumnsForFields();
    }
    void OpenTreeDataSet(bool all) override
    {
        m_condition.clear();
        if (!all) {
            const QStringList keys = stDBTree1->SubtreeKeys(stDBTree1->currentItem());
            m_condition = QStringLiteral(" and HPLBID in (%1)").arg(keys.join(QLatin1Char(',')));
        }
        OpenDataSet();
    }

private:
    TData &m_data;
    DataSet *m_items = nullptr;
    DataSource *m_source = nullptr;
    QString m_condition;
};

QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class tst_ListTree : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
    }
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }

    void treeNarrowsTheList()
    {
        ItemsByCategory list(*m_data);
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.PanelLeft->isVisible());

        QTreeWidgetItem *food = nodeNamed(list.stDBTree1, QStringLiteral("食品"));
        QTreeWidgetItem *biscuits = nodeNamed(list.stDBTree1, QStringLiteral("饼干糕点"));
        QVERIFY(food && biscuits);
        list.stDBTree1->setCurrentItem(biscuits);
        const int leafRows = list.rows();
        QVERIFY(leafRows > 0);
        list.stDBTree1->setCurrentItem(food);
        const int subtreeRows = list.rows();
        QVERIFY(subtreeRows > leafRows); // a category shows its sub-categories' items too
        list.stDBTree1->setCurrentItem(list.stDBTree1->topLevelItem(0)); // the root
        QCOMPARE(list.rows(), 200);
        list.stDBTree1->setCurrentItem(food);
        if (!qEnvironmentVariableIsEmpty("QINGSONG_UI_SHOTS"))
            list.grab().save(qEnvironmentVariable("QINGSONG_UI_SHOTS")
                             + QStringLiteral("/list-tree.png"));
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_ListTree)
#include "tst_listtree.moc"
