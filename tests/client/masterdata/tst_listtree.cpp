// The list window's tree panel as the item list has it: a click on a
// category, or moving to it with the keys, narrows the rows to that
// category and the categories right below it; the root shows every item.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/Items.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/ModalService.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

namespace {

// Searches every level of the tree, not only the top nodes, for an exact text match, and returns
// the first hit in findItems order; when no node has the text it returns null, which each caller
// catches with QVERIFY.
QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Makes node the tree's current node as a user would: a click on it, or
// the arrow keys from the node above or below.
void moveTo(QTreeWidget *tree, QTreeWidgetItem *node, const QString &how)
{
    // Scrolling first puts the node inside the viewport, so the center of visualItemRect is a
    // point the mouse click can actually hit.
    tree->scrollToItem(node);
    if (how == u"click") {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        return;
    }
    // For the key path the test starts on the node above and presses Down; for the top node it
    // starts on the node below and presses Up. Either way one key press lands on the target.
    QTreeWidgetItem *above = tree->itemAbove(node);
    QTreeWidgetItem *start = above ? above : tree->itemBelow(node);
    // Focus goes to the tree so the key press reaches it as it would under a user.
    tree->setFocus();
    tree->setCurrentItem(start);
    QTest::keyClick(tree, above ? Qt::Key_Down : Qt::Key_Up);
}

} // namespace

class tst_ListTree : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    // Serves as the home folder handed to connectedData, and it is removed with the test object.
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Records every message the code under test shows. treeNarrowsTheList fails if any were shown.
    RecordingMessageService m_messages;

    // Runs the query on the temporary dataset and collects its first column as strings. If the
    // query fails, the result is a one-element set naming the query, so the later comparison fails
    // and shows the SQL instead of passing an isEmpty check.
    QSet<QString> ids(const QString &sql)
    {
        QSet<QString> found;
        DataSet *scratch = m_data->GetTmpDataSet();
        if (!m_data->OpenSQL(scratch, sql, true))
            return {QStringLiteral("<failed: %1>").arg(sql)};
        for (scratch->First(); !scratch->Eof(); scratch->Next())
            found.insert(scratch->Fields().at(0)->AsString());
        scratch->Close();
        return found;
    }
    // Walks the list's dataset from First to Eof and collects ID. Because the result is a set, row
    // order and duplicates do not matter, and the cursor is left at the end.
    static QSet<QString> listed(DataSet *list)
    {
        QSet<QString> found;
        for (list->First(); !list->Eof(); list->Next())
            found.insert(list->FieldByName(QStringLiteral("ID"))->AsString());
        return found;
    }

private Q_SLOTS:
    // The order matters. The server must run before connectedData uses its port, and LoadSettings
    // reads through m_data, so the rights can only be loaded after the connection exists.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.LoadSettings(*m_data);
    }
    // Drops the connection before the services it might use are uninstalled.
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }

    // The rows cover a category with sub-categories, a leaf reached both by mouse and by keys, and
    // the root.
    void treeNarrowsTheList_data()
    {
        QTest::addColumn<QString>("category"); // "全部" is the root
        QTest::addColumn<QString>("how");
        QTest::newRow("a category with sub-categories, clicked") << "食品"
                                                                 << "click";
        QTest::newRow("a leaf, clicked") << "饼干糕点"
                                         << "click";
        QTest::newRow("a leaf, reached with the keys") << "饼干糕点"
                                                       << "keys";
        QTest::newRow("the root, clicked") << "全部"
                                           << "click";
    }
    void treeNarrowsTheList()
    {
        QFETCH(QString, category);
        QFETCH(QString, how);
        TfrmHp list(*m_data, m_rights);
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.PanelLeft->isVisible());
        // Pins the unfiltered starting count, so a tree that narrows nothing cannot pass by
        // accident.
        QCOMPARE(list.ListDataSet->RecordCount(), 200);

        // Start elsewhere, so the list has to change.
        QTreeWidgetItem *drinks = nodeNamed(list.stDBTree1, QStringLiteral("饮料"));
        QVERIFY(drinks);
        list.stDBTree1->setCurrentItem(drinks);
        QTreeWidgetItem *node = nodeNamed(list.stDBTree1, category);
        QVERIFY(node);
        moveTo(list.stDBTree1, node, how);
        // A missed click or key press fails here, before the row check, rather than showing up as
        // a wrong set of rows.
        QCOMPARE(list.stDBTree1->currentItem(), node);

        // The node's key is put into the SQL unquoted as HPLBID and ParentCode. For a key of 3 the
        // query reads "HPLBID = 3 or HPLBID in (... ParentCode = 3)". Only one level below the
        // category is expected.
        const QString key = list.stDBTree1->NodeKeyText(node);
        const QSet<QString> expected
            = category == u"全部"
                  ? ids(QStringLiteral("select ID from HP"))
                  : ids(QStringLiteral("select ID from HP where HPLBID = %1 or HPLBID in (select "
                                       "ItemType from Pub_ItemType where ParentCode = %1)")
                            .arg(key));
        // An empty expectation would also match an empty list, so the comparison would prove
        // nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(listed(list.ListDataSet), expected);
        // The strict greater-than fails when the category's own items alone already make up the
        // expected set.
        if (category == u"食品") // the items of the categories below are listed too
            QVERIFY(expected.size()
                    > ids(QStringLiteral("select ID from HP where HPLBID = ") + key).size());
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    }

    // Runs only when the environment variable names a folder. It opens the list on one category
    // and checks only that the image was saved.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        TfrmHp list(*m_data, m_rights);
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("食品")));
        QVERIFY(list.grab().save(QDir(folder).filePath(QStringLiteral("list-tree.png"))));
    }
};

QTEST_MAIN(tst_ListTree)
#include "tst_listtree.moc"
