// The data-aware tree over item categories: the shape built from key and
// parent rows in sort order, expanding, selection tied to the dataset's
// cursor both ways, subtree keys, check boxes, and a tree that follows posts
// and deletes, and the tree beside the other controls in a small editor form.
#include "client/data/DataSet.h"
#include "client/data/DataSource.h"
#include "client/data/MessageService.h"
#include "client/ui/DBCheckBox.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBDateEdit.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBImage.h"
#include "client/ui/DBMemo.h"
#include "client/ui/DBTreeView.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// One row of the category table, listed in key, parent, name, code order; makeCategories reorders
// the values to match its fields.
struct Category
{
    int key;
    // A QVariant so that a row can carry a null parent (key 2), a numeric parent, or a parent such
    // as 99 that matches no key.
    QVariant parent;
    const char *name;
    const char *code;
};

// 饮料 and 食品 at the top, 果汁 two levels deep, 孤儿 naming a parent that
// does not exist.
const Category categories[] = {
    {1, 0, "饮料", "02"},
    {2, QVariant(), "食品", "01"},
    {3, 1, "果汁", "0202"},
    {4, 1, "碳酸饮料", "0201"},
    {5, 2, "饼干", "0101"},
    {6, 3, "苹果汁", "020201"},
    {7, 99, "孤儿", "09"},
};

// Builds the dataset the tree reads in every test except the people one; a fresh copy per test
// means edits never leak between tests.
std::unique_ptr<DataSet> makeCategories()
{
    auto set = std::make_unique<DataSet>();
    set->setObjectName(QStringLiteral("ItemType"));
    set->addField(QStringLiteral("ItemType"), FieldDataType::Integer);
    set->addField(QStringLiteral("TypeName"), FieldDataType::String, 50)
        ->SetDisplayLabel(QStringLiteral("类型名称"));
    set->addField(QStringLiteral("ParentCode"), FieldDataType::Integer);
    set->addField(QStringLiteral("TypeCode"), FieldDataType::String, 50);
    set->CreateDataSet();
    for (const Category &c : categories)
        set->AppendRecord({c.key, QString::fromUtf8(c.name), c.parent, QString::fromUtf8(c.code)});
    // Leaves the cursor on record 1, which treeIsBuiltFromKeyAndParentRows expects to find again
    // after the tree has read all rows.
    set->First();
    return set;
}

// "全部(食品(饼干),饮料(...))": the tree as one line of text.
QString shape(const QTreeWidgetItem *item)
{
    // Recursion keeps tree order, so the text checks sibling order as well as nesting: a leaf
    // gives its bare text, and 食品 with its one child gives "食品(饼干)".
    QString text = item->text(0);
    if (item->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children << shape(item->child(i));
    return text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString shape(const QTreeWidget *tree)
{
    // Top-level items are joined by ';', so a tree without a root shows its separate tops, while a
    // rooted tree has a single top item and no ';'.
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        top << shape(tree->topLevelItem(i));
    return top.join(QLatin1Char(';'));
}

QStringList sorted(QStringList list)
{
    // Takes the list by value and sorts the copy, so key lists compare without regard to tree
    // order; the sort is by text, which is enough for the one-digit keys used here.
    list.sort();
    return list;
}

} // namespace

// init gives each test a fresh dataset, source and bound tree, and cleanup destroys them in
// reverse, tree first, so no widget outlives the source it reads.
class tst_DBTree : public QObject
{
    Q_OBJECT
private:
    // Collects the texts shown through MessageService; it is installed once for the run and
    // cleared before each test.
    RecordingMessageService m_messages;
    std::unique_ptr<DataSet> m_set;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<DBTreeView> m_tree;

    // Null when no node carries the key, which the post and delete checks rely on.
    QTreeWidgetItem *node(int key) const { return m_tree->NodeForKey(key); }
    // Reads the key of the dataset's current record, so it shows where the cursor is, not what the
    // tree shows.
    int currentKey() const { return m_set->FieldByName(QStringLiteral("ItemType"))->AsInteger(); }

private Q_SLOTS:
    void initTestCase()
    {
        // One application font is set before any widget exists, so the tree and the form draw
        // their CJK text in the same face.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 9));
        MessageService::install(&m_messages);
    }
    void cleanupTestCase() { MessageService::install(nullptr); }
    void init()
    {
        m_messages.clear();
        m_set = makeCategories();
        m_source = std::make_unique<DataSource>(m_set.get());
        m_tree = std::make_unique<DBTreeView>();
        // Key, parent, text and sort fields; with TypeCode as the sort, other tests see 食品 (01)
        // before 饮料 (02) and 碳酸饮料 (0201) before 果汁 (0202).
        m_tree->SetFields(QStringLiteral("ItemType"),
                          QStringLiteral("ParentCode"),
                          QStringLiteral("TypeName"),
                          QStringLiteral("TypeCode"));
        // Bound last, after the fields are named, so the first build already knows which columns
        // to read.
        m_tree->SetDataSource(m_source.get());
        m_tree->resize(240, 320);
        m_tree->show();
    }
    void cleanup()
    {
        m_tree.reset();
        m_source.reset();
        m_set.reset();
    }

    void treeIsBuiltFromKeyAndParentRows_data()
    {
        QTest::addColumn<QString>("sortField");
        QTest::addColumn<QString>("rootCaption");
        QTest::addColumn<QString>("expected");
        // 孤儿's parent 99 matches no row, so it lands at the top level, last because of its code
        // 09.
        QTest::newRow("by code") << "TypeCode"
                                 << "全部"
                                 << "全部(食品(饼干),饮料(碳酸饮料,果汁(苹果汁)),孤儿)";
        // text by pinyin: 孤 gu < 食 shi < 饮 yin; 果 guo < 碳 tan
        QTest::newRow("by name") << "TypeName"
                                 << "全部"
                                 << "全部(孤儿,食品(饼干),饮料(果汁(苹果汁),碳酸饮料))";
        // Any non-empty caption becomes the root's text; here the tops follow key order 1, 2, 7.
        QTest::newRow("by key") << "ItemType"
                                << "青松商贸"
                                << "青松商贸(饮料(果汁(苹果汁),碳酸饮料),食品(饼干),孤儿)";
        // An empty caption means no root node, so RootNode() is null and the tops are joined by
        // ';'.
        QTest::newRow("no root") << "TypeCode"
                                 << ""
                                 << "食品(饼干);饮料(碳酸饮料,果汁(苹果汁));孤儿";
    }
    void treeIsBuiltFromKeyAndParentRows()
    {
        QFETCH(QString, sortField);
        QFETCH(QString, rootCaption);
        QFETCH(QString, expected);
        // Both setters act on a tree that is already built, so each must rebuild it for the shape
        // to change.
        m_tree->SetRootCaption(rootCaption);
        m_tree->SetSortField(sortField);
        QCOMPARE(shape(m_tree.get()), expected);
        QCOMPARE(m_tree->RootNode() != nullptr, !rootCaption.isEmpty());
        QCOMPARE(m_set->RecNo(), 1); // reading the rows put the cursor back
    }

    // Siblings by name come in pinyin order, not in that of their code points
    // (何 刘 吴 陈 马 黄).
    void siblingsByNameInChineseOrder()
    {
        // A separate dataset with no code field; the name field serves as both text and sort, so
        // the order comes from comparing names in pinyin: chen, he, huang, liu, ma, wu.
        DataSet people;
        people.addField(QStringLiteral("ID"), FieldDataType::Integer);
        people.addField(QStringLiteral("ParentCode"), FieldDataType::Integer);
        people.addField(QStringLiteral("XM"), FieldDataType::String, 20);
        people.CreateDataSet();
        int id = 0;
        for (const char *name : {"何静", "刘洋", "吴刚", "陈建国", "马丽", "黄梅"})
            people.AppendRecord({++id, 0, QString::fromUtf8(name)});
        people.First();
        // Source and tree are declared after the dataset, so they are destroyed before it.
        DataSource source(&people);
        DBTreeView tree;
        tree.SetFields(QStringLiteral("ID"),
                       QStringLiteral("ParentCode"),
                       QStringLiteral("XM"),
                       QStringLiteral("XM"));
        tree.SetDataSource(&source);
        QCOMPARE(shape(&tree), QStringLiteral("全部(陈建国,何静,黄梅,刘洋,马丽,吴刚)"));
    }

    void circleOfParentsLosesNoRecord()
    {
        // Emptying and appending rows rebuilds the bound tree with no further call.
        m_set->EmptyDataSet();
        m_set->AppendRecord({1, QStringLiteral("甲"), 3, QStringLiteral("1")});
        m_set->AppendRecord({2, QStringLiteral("乙"), 1, QStringLiteral("2")});
        m_set->AppendRecord({3, QStringLiteral("丙"), 2, QStringLiteral("3")});
        m_set->AppendRecord({4, QStringLiteral("丁"), 4, QStringLiteral("4")}); // its own parent
        // Each of the four rows appears exactly once: the circle 1→3→2→1 is cut above 甲, and 丁,
        // its own parent, becomes a top-level node.
        QCOMPARE(shape(m_tree.get()), QStringLiteral("全部(甲(乙(丙)),丁)"));
    }

    void expandingCollapsesSiblings_data()
    {
        QTest::addColumn<bool>("collapseSiblings");
        QTest::newRow("collapse siblings") << true;
        QTest::newRow("keep siblings") << false;
    }
    // 饮料 (1) and 食品 (2) are siblings, and 果汁 (3) sits under 饮料, so one test covers both the
    // sibling rule and a deeper level.
    void expandingCollapsesSiblings()
    {
        QFETCH(bool, collapseSiblings);
        m_tree->SetCollapseSiblings(collapseSiblings);
        m_tree->FullExpand();
        QVERIFY(node(1)->isExpanded() && node(2)->isExpanded() && node(3)->isExpanded());
        // Collapsing everything first means only the two setExpanded calls decide the states; 2 is
        // opened before 1 so that any collapse of 2 can be seen.
        m_tree->FullCollapse();
        node(2)->setExpanded(true);
        node(1)->setExpanded(true);
        QCOMPARE(node(2)->isExpanded(), !collapseSiblings);
        QVERIFY(node(1)->isExpanded());
        // Open nodes show ExpandedImage, closed nodes with children show CollapsedImage, and
        // childless nodes such as 饼干 (5) show LeafImage.
        QCOMPARE(m_tree->NodeImage(node(1)), DBTreeView::ExpandedImage);
        QCOMPARE(m_tree->NodeImage(node(2)),
                 collapseSiblings ? DBTreeView::CollapsedImage : DBTreeView::ExpandedImage);
        QCOMPARE(m_tree->NodeImage(node(3)), DBTreeView::CollapsedImage);
        QCOMPARE(m_tree->NodeImage(node(5)), DBTreeView::LeafImage);
        // a deeper level leaves the upper one alone
        node(3)->setExpanded(true);
        QVERIFY(node(1)->isExpanded());
    }

    void selectionAndCursorFollowEachOther()
    {
        // Counts nodeSelected, which fires for selections made in the tree but not for those made
        // by the dataset's cursor.
        QSignalSpy selected(m_tree.get(), &DBTreeView::nodeSelected);
        m_tree->FullExpand();
        m_tree->setCurrentItem(node(5));
        QCOMPARE(currentKey(), 5);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().first().value<QTreeWidgetItem *>(), node(5));

        // Moving the cursor selects the matching node without emitting nodeSelected.
        QVERIFY(m_set->Locate(QStringLiteral("ItemType"), 6));
        QCOMPARE(m_tree->currentItem(), node(6));
        QCOMPARE(selected.count(), 1); // the dataset moved it, not the user

        // the root moves nothing
        m_tree->setCurrentItem(m_tree->RootNode());
        QCOMPARE(currentKey(), 6);
        QCOMPARE(selected.count(), 2);
        QVERIFY(m_tree->NodeKey(m_tree->RootNode()).isNull());
    }

    void selectionStaysWhileEditing()
    {
        // While the dataset is in Edit state, a move in the tree is refused: one warning is shown,
        // the selection goes back to 4, and the edit is neither posted nor cancelled.
        m_tree->setCurrentItem(node(4));
        m_set->Edit();
        m_tree->setCurrentItem(node(5));
        QCOMPARE(m_messages.texts(),
                 QStringList(QStringLiteral("数据处于编辑状态，不能移动节点！")));
        QCOMPARE(m_tree->currentItem(), node(4));
        QCOMPARE(currentKey(), 4);
        QCOMPARE(m_set->State(), DataSetState::Edit);
    }

    void subtreeKeys_data()
    {
        // 0 stands for the root because no category has key 0.
        QTest::addColumn<int>("key"); // 0: the root
        QTest::addColumn<QStringList>("keys");
        // The root itself contributes no key, since its key is null, so the list holds all seven
        // records, the orphan included.
        QTest::newRow("root") << 0 << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        // The start node is included, and the walk goes down every level: 1 brings 3 and 4, and 3
        // brings 6.
        QTest::newRow("two levels") << 1 << QStringList{"1", "3", "4", "6"};
        QTest::newRow("one level") << 2 << QStringList{"2", "5"};
        QTest::newRow("leaf") << 6 << QStringList{"6"};
        QTest::newRow("orphan") << 7 << QStringList{"7"};
    }
    void subtreeKeys()
    {
        QFETCH(int, key);
        QFETCH(QStringList, keys);
        QTreeWidgetItem *start = key ? node(key) : m_tree->RootNode();
        QCOMPARE(sorted(m_tree->SubtreeKeys(start)), keys);
    }

    void checkBoxes()
    {
        m_tree->SetCheckBoxes(true);
        QSignalSpy changed(m_tree.get(), &DBTreeView::nodeCheckChanged);
        // Checking 6 checks 3, its only child; 1 then has one of its two children checked, so it
        // and the root become partly checked.
        m_tree->SetNodeChecked(node(6), true);
        QCOMPARE(node(3)->checkState(0), Qt::Checked); // its only child
        QCOMPARE(node(1)->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(m_tree->RootNode()->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(sorted(m_tree->CheckedKeys(false)), (QStringList{"3", "6"}));
        // With true, the partly checked 1 is added, but the partly checked root is not, because it
        // has no key.
        QCOMPARE(sorted(m_tree->CheckedKeys(true)), (QStringList{"1", "3", "6"}));
        // At least one signal is required; how many a single cascade emits is left open.
        QVERIFY(changed.count() >= 1);

        // Checking 1 checks its whole subtree, 3, 4 and 6; unchecking 4 afterwards makes 1 partly
        // checked again.
        m_tree->SetNodeChecked(node(1), true); // all below follow
        QCOMPARE(sorted(m_tree->CheckedKeys(false)), (QStringList{"1", "3", "4", "6"}));
        m_tree->SetNodeChecked(node(4), false);
        QCOMPARE(node(1)->checkState(0), Qt::PartiallyChecked);

        // a new record rebuilds the tree; the ticks stay
        m_set->AppendRecord({8, QStringLiteral("矿泉水"), 1, QStringLiteral("0203")});
        // After the rebuild, 3 and 6 are still checked and the new node 8 starts unchecked.
        QCOMPARE(sorted(m_tree->CheckedKeys(false)), (QStringList{"3", "6"}));
        QCOMPARE(node(8)->checkState(0), Qt::Unchecked);
        m_tree->SetNodeChecked(m_tree->RootNode(), true);
        // Checking the root checks all seven records plus 8, giving eight keys.
        QCOMPARE(m_tree->CheckedKeys(false).size(), 8);
    }

    void treeFollowsPostsAndDeletes()
    {
        m_tree->FullExpand();
        // a new category under 饮料
        m_set->Append();
        m_set->FieldByName(QStringLiteral("ItemType"))->SetValue(8);
        m_set->FieldByName(QStringLiteral("TypeName"))->SetValue(QStringLiteral("矿泉水"));
        m_set->FieldByName(QStringLiteral("ParentCode"))->SetValue(1);
        m_set->FieldByName(QStringLiteral("TypeCode"))->SetValue(QStringLiteral("0200"));
        // An appended record that has not been posted has no node yet.
        QVERIFY(!node(8)); // not before it is posted
        m_set->Post();
        // 矿泉水's code 0200 sorts before 0201, so it comes first under 饮料; the cursor rests on the
        // posted record, so its node becomes current.
        QCOMPARE(shape(m_tree.get()),
                 QStringLiteral("全部(食品(饼干),饮料(矿泉水,碳酸饮料,果汁(苹果汁)),孤儿)"));
        QCOMPARE(m_tree->currentItem(), node(8));
        QVERIFY(node(1)->isExpanded() && node(3)->isExpanded()); // expanded nodes stay so

        // 饼干 moves under 饮料
        QVERIFY(m_set->Locate(QStringLiteral("ItemType"), 5));
        m_set->Edit();
        m_set->FieldByName(QStringLiteral("ParentCode"))->SetValue(1);
        m_set->Post();
        // 饼干's code 0101 puts it first under 饮料, and 食品, left without children, prints as bare
        // text.
        QCOMPARE(shape(m_tree.get()),
                 QStringLiteral("全部(食品,饮料(饼干,矿泉水,碳酸饮料,果汁(苹果汁)),孤儿)"));

        QVERIFY(m_set->Locate(QStringLiteral("ItemType"), 6));
        m_set->Delete();
        // Deleting 6 removes its node and leaves 果汁 as a leaf.
        QVERIFY(!node(6));
        QCOMPARE(m_tree->SubtreeKeys(node(3)), QStringList{"3"});

        m_set->Close();
        // Closing the dataset empties the tree, root included.
        QCOMPARE(m_tree->topLevelItemCount(), 0);
    }

    // A small editor form: the category tree beside the controls of one item.
    void editorForm()
    {
        showEditorForm([this](QWidget &, DBLookupCombo &store, DBImage &image) {
            QCOMPARE(currentKey(), 3);
            // The item's CKID is 2, and the store list names ID 2 门店仓, so the combo shows the
            // looked-up name rather than the number.
            QCOMPARE(store.DisplayText(), QStringLiteral("门店仓"));
            // The JPEG bytes stored in the blob field load as a picture.
            QVERIFY(image.HasPicture());
        });
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // The test is skipped unless the environment variable names a folder to save into.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        bool saved = false;
        showEditorForm([&](QWidget &form, DBLookupCombo &, DBImage &) {
            // grab renders the shown form; save returns false if writing fails, and the check
            // after the callback tests that result.
            saved = form.grab().save(QDir(folder).filePath(QStringLiteral("controls.png")));
        });
        QVERIFY(saved);
    }

private:
    // Builds the form over an item and its stores, shows it with 果汁 chosen
    // in the tree, and hands it to whileShown.
    void showEditorForm(
        const std::function<void(QWidget &form, DBLookupCombo &store, DBImage &image)> &whileShown)
    {
        // The 11 values appended below follow these 11 fields in order.
        auto items = std::make_unique<DataSet>();
        items->addField(QStringLiteral("BH"), FieldDataType::String, 10);
        items->addField(QStringLiteral("PM"), FieldDataType::String, 30);
        items->addField(QStringLiteral("HPLBID"), FieldDataType::Integer);
        items->addField(QStringLiteral("aHPLBMC"), FieldDataType::String, 50);
        items->addField(QStringLiteral("JJ"), FieldDataType::Currency)
            ->SetDisplayFormat(QStringLiteral("#,0.00"));
        items->addField(QStringLiteral("DW"), FieldDataType::String, 10);
        items->addField(QStringLiteral("CKID"), FieldDataType::Integer);
        items->addField(QStringLiteral("RQ"), FieldDataType::Date);
        items->addField(QStringLiteral("ZT"), FieldDataType::Boolean);
        items->addField(QStringLiteral("BZ"), FieldDataType::Memo);
        items->addField(QStringLiteral("pict"), FieldDataType::Blob);
        items->CreateDataSet();
        QImage picture(160, 120, QImage::Format_RGB32);
        // The painter is ended before the image is saved, so drawing is finished before the JPEG
        // is encoded into the byte array through the buffer.
        QPainter painter(&picture);
        QLinearGradient gradient(0, 0, 160, 120);
        gradient.setColorAt(0, QColor(46, 125, 50));
        gradient.setColorAt(1, QColor(200, 230, 201));
        painter.fillRect(picture.rect(), gradient);
        painter.setPen(Qt::white);
        painter.setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 20));
        painter.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("橙汁"));
        painter.end();
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPG");
        items->AppendRecord({QStringLiteral("0007"),
                             QStringLiteral("鲜榨橙汁 1L"),
                             3,
                             QStringLiteral("果汁"),
                             1234.5,
                             QStringLiteral("瓶"),
                             2,
                             QDateTime(QDate(2024, 3, 5), QTime(0, 0), Qt::UTC),
                             false,
                             QStringLiteral("冷藏保存"),
                             jpeg});
        // itemSource and stores are declared before form, so the form and its controls are
        // destroyed before the data they point at.
        DataSource itemSource(items.get());

        auto stores = std::make_unique<DataSet>();
        stores->addField(QStringLiteral("ID"), FieldDataType::Integer);
        stores->addField(QStringLiteral("MC"), FieldDataType::String, 20);
        stores->CreateDataSet();
        stores->AppendRecord({1, QStringLiteral("主仓库")});
        stores->AppendRecord({2, QStringLiteral("门店仓")});

        QWidget form;
        form.setWindowTitle(QStringLiteral("基础资料修改"));
        auto *row = new QHBoxLayout(&form);
        // The form takes the tree as its child and deletes it on leaving scope; m_tree is null
        // from here on, so the reset in cleanup does nothing.
        DBTreeView *tree = m_tree.release();
        tree->setParent(&form);
        tree->setFixedWidth(170);
        row->addWidget(tree);
        auto *fields = new QFormLayout;
        row->addLayout(fields);
        // Generic over the control type, so each call returns the concrete class, which lets
        // callers go on to call SetStyle, setFixedHeight or setFixedSize; addRow puts each control
        // under the form, which owns it.
        auto add = [&](const QString &label, auto *control, const QString &field) {
            control->SetDataSource(&itemSource);
            control->SetDataField(field);
            fields->addRow(label, control);
            return control;
        };
        add(QStringLiteral("货品编号"), new DBEdit, QStringLiteral("BH"));
        add(QStringLiteral("货品名称"), new DBEdit, QStringLiteral("PM"));
        add(QStringLiteral("货品类别"), new DBButtonEdit, QStringLiteral("aHPLBMC"));
        add(QStringLiteral("采购价格"), new DBNumberEdit, QStringLiteral("JJ"));
        auto *unit = add(QStringLiteral("计量单位"), new DBComboBox, QStringLiteral("DW"));
        unit->SetStyle(DBComboBox::Style::DropDownList);
        unit->addItems({QStringLiteral("瓶"), QStringLiteral("箱")});
        auto *store = new DBLookupCombo;
        // The store combo gets its list rows before add binds it to CKID.
        store->SetListDataSet(stores.get());
        add(QStringLiteral("默认仓库"), store, QStringLiteral("CKID"));
        add(QStringLiteral("建档日期"), new DBDateEdit, QStringLiteral("RQ"));
        auto *stopped = new DBCheckBox(QStringLiteral("停用标志"));
        // The label is empty because the check box carries its own caption.
        add(QString(), stopped, QStringLiteral("ZT"));
        add(QStringLiteral("备注"), new DBMemo, QStringLiteral("BZ"))->setFixedHeight(48);
        auto *image = add(QStringLiteral("图片"), new DBImage, QStringLiteral("pict"));
        image->setFixedSize(120, 90);

        form.resize(520, 420);
        form.show();
        // Waiting for the window to be exposed before expanding and selecting means the callback
        // sees a painted form, which the screenshot grabs.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        tree->FullExpand();
        // the category tree picks 果汁 as the category dialog would
        tree->setCurrentItem(tree->NodeForKey(3));
        whileShown(form, *store, *image);
    }
};

// The moc output is included here because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_DBTree)
#include "tst_dbtree.moc"
