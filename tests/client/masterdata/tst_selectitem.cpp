// The item picker against a real server with the demo data: its statements
// (the category node with its direct children, the boxes, the search that
// ignores both and never lists a stopped item, the stock per warehouse up to
// the server's date), and the dialog itself: the tree, the list, the stock
// panel on every change of item, "添加到单据" and "全添到单据" into a bill's
// lines, "选中退出" in both modes, "显示全部货品" and the rights of
// "增加(&A)"/"修改(&E)".
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/ItemListQuery.h"
#include "client/masterdata/SelectItem.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFont>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The category table and alias that ItemListQuery splices into its statements; the spaces around
// it keep it apart from the words it is placed between.
const QString categories = QStringLiteral(" Pub_ItemType  C");

} // namespace

class tst_SelectItem : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;
    // The server's date rather than the client's, so the ledger rows and the stock cutoff line up
    // with the server's own date.
    QDate m_today;

    // The BH of every row the statement lists, in order; "<error>" when it fails.
    QStringList codes(const QString &statement)
    {
        // The temporary dataset is owned here and freed on return.
        std::unique_ptr<DataSet> ds(m_data->NewTmpDataSet(nullptr));
        if (!m_data->OpenSQL(ds.get(), statement, true))
            return {QStringLiteral("<error>")};
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("BH"))->AsString();
        return out;
    }

    // Maps warehouse name (mc) to quantity; a repeated name would keep only the last row, which is
    // why callers also check the size.
    QHash<QString, double> stock(const QString &statement)
    {
        std::unique_ptr<DataSet> ds(m_data->NewTmpDataSet(nullptr));
        QHash<QString, double> out;
        if (!m_data->OpenSQL(ds.get(), statement, true))
            return {{QStringLiteral("<error>"), 0}};
        for (ds->First(); !ds->Eof(); ds->Next())
            out.insert(ds->FieldByName(QStringLiteral("mc"))->AsString(),
                       ds->FieldByName(QStringLiteral("qty"))->AsFloat());
        return out;
    }

    // QVERIFY2 returns only from this helper, so a failed insert marks the test failed while the
    // caller goes on running.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    QString date(int days) const
    {
        // Builds a #yyyy-MM-dd# literal relative to the server date; date(-3) is three days
        // earlier.
        return QLatin1Char('#') + m_today.addDays(days).toString(QStringLiteral("yyyy-MM-dd"))
               + QLatin1Char('#');
    }

    // The purchase-receipt lines of no bill: a bill's empty line set.
    DataSet *emptyLines()
    {
        // The module's shared Cgsh dataset is closed and reopened with where 1=0, which gives it
        // the bill-line columns (aBH and the others from the joins) but no rows.
        DataSet *lines = m_data->dataSet(QStringLiteral("Cgsh"));
        lines->Close();
        lines->SetCommandText(QStringLiteral(
            "select M.*, H.BH as aBH, H.PM as aPM, H.GG as aGG, H.DW as aDW, H.HPHSFSID, "
            "P.TypeName "
            "from (CGSH M left join HP H on M.HPID = H.ID) left join Pub_ItemType P on H.HPLBID = "
            "P.ItemType where 1=0"));
        lines->Open();
        return lines;
    }

    QStringList listed(TfrmSelectItem &picker)
    {
        // Walking the list moves its current record, which also refreshes the stock panel; the
        // loop ends by going back to the first row.
        DataSet *ds = picker.dsList->DataSet();
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QStringLiteral("BH"))->AsString();
        ds->First();
        return out;
    }

    bool locate(TfrmSelectItem &picker, const QString &bh)
    {
        // Moving the list's current row is what refreshes the stock panel in
        // showsTreeListAndStock.
        return picker.dsList->DataSet()->Locate(QStringLiteral("BH"), bh);
    }

    QHash<QString, double> panel(TfrmSelectItem &picker)
    {
        DataSet *ds = picker.DBGridStock->DataSet();
        QHash<QString, double> out;
        // A stock grid with no dataset, or a closed one, counts as an empty panel.
        if (!ds || !ds->Active())
            return out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out.insert(ds->FieldByName(QStringLiteral("mc"))->AsString(),
                       ds->FieldByName(QStringLiteral("qty"))->AsFloat());
        return out;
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
        signInAsSys(m_rights, *m_data, QStringLiteral("SYS"));
        m_today = m_data->GetServerDate().date();
        QVERIFY(m_today.isValid());

        // Five levels of categories, one item on each level.
        int parent = 0;
        for (int level = 1; level <= 5; ++level) {
            // Level n gets category 900+n under the previous level's category (0 for level 1) and
            // item 9000+n with code LVn. Level 3, for example, gives category 903 under 902 and
            // item LV3 with IsMaterial -1 and IsProduct 0.
            const int id = 900 + level;
            exec(QStringLiteral("insert into Pub_ItemType (ItemType, TypeCode, TypeName, "
                                "ParentCode, ZT) values (%1, 'L%1', '层级%2', %3, 0)")
                     .arg(id)
                     .arg(level)
                     .arg(parent));
            exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, GG, DW, JJ, JJJ, JQJ, ZT, "
                                "IsMaterial, IsProduct, ZJM) values (%1, 'LV%2', %3, '层级货品%2', "
                                "'', '个', 1, 2, 3, 0, %4, %5, 'CJHP%2')")
                     .arg(9000 + level)
                     .arg(level)
                     .arg(id)
                     .arg(level % 2 ? -1 : 0)
                     .arg(level % 2 ? 0 : -1));
            parent = id;
        }
        // A stopped item whose name begins like a live one, and one whose
        // code does not begin with what its name does.
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW, JJ, JJJ, JQJ, ZT, ZJM) values "
                            "(9101, 'ZZ01', 3, '停用饼干', '袋', 1, 1, 1, -1, 'TYBG')"));
        // ZZ02 is live (ZT 0) and its name starts with 停用, while ZZ01 just above is stopped (ZT
        // -1).
        exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, DW, JJ, JJJ, JQJ, ZT, ZJM) values "
                            "(9102, 'ZZ02', 3, '停用前的饼干', '袋', 1, 1, 1, 0, 'TYQDBG')"));
        // Item 1 (苏打饼干) in two warehouses, with a row of tomorrow.
        const QString ledger = QStringLiteral(
            "insert into Inv_ItemList (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) values "
            "(%1, 'CS', %2, 'T%3', 1, 1, %4, %5)");
        // Warehouse 1 receives 30 and then loses 4 (flag -1), which gives 26. Warehouse 2 gets 7
        // today and 100 tomorrow, which gives 7 now and 107 from tomorrow on.
        exec(ledger.arg(date(-3)).arg(1).arg(1).arg(30).arg(1));
        exec(ledger.arg(date(-2)).arg(-1).arg(2).arg(4).arg(1));
        exec(ledger.arg(date(0)).arg(1).arg(3).arg(7).arg(2));
        exec(ledger.arg(date(1)).arg(1).arg(4).arg(100).arg(2));
    }

    void boxFilter_data()
    {
        QTest::addColumn<bool>("material");
        QTest::addColumn<bool>("product");
        QTest::addColumn<QStringList>("expected");
        // Level 1, 3 and 5 are materials, 2 and 4 products.
        QTest::newRow("none") << false << false << QStringList{"LV1", "LV2", "LV3", "LV4", "LV5"};
        QTest::newRow("materials") << true << false << QStringList{"LV1", "LV3", "LV5"};
        QTest::newRow("products") << false << true << QStringList{"LV2", "LV4"};
        // No LV item is both a material and a product, so checking both boxes lists nothing.
        QTest::newRow("both") << true << true << QStringList{};
    }
    void boxFilter()
    {
        QFETCH(bool, material);
        QFETCH(bool, product);
        QFETCH(QStringList, expected);
        // Limiting the list to LV codes keeps the demo items out of the expectation.
        const QString filter = QStringLiteral(" and H.BH like 'LV%'")
                               + ItemListQuery::BoxFilter(material, product);
        QCOMPARE(codes(ItemListQuery::ListStatement(categories, filter)), expected);
    }

    // A node lists its category and its direct children, not what lies deeper.
    void categoryNode_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("top of five") << "901" << QStringList{"LV1", "LV2"};
        QTest::newRow("middle") << "903" << QStringList{"LV3", "LV4"};
        QTest::newRow("deepest") << "905" << QStringList{"LV5"};
        // SQL appended to the node key must produce a statement that runs and matches nothing, not
        // "<error>" and not every item.
        QTest::newRow("not a key") << "903 or 1=1" << QStringList{};
    }
    void categoryNode()
    {
        QFETCH(QString, node);
        QFETCH(QStringList, expected);
        QCOMPARE(codes(
                     ItemListQuery::ListStatement(categories, ItemListQuery::CategoryFilter(node))),
                 expected);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("code") << "0001" << QStringList{"0001"};
        // ZZ01's name matches too, but it is stopped, so only ZZ02 is listed.
        QTest::newRow("name, code does not match") << "停用" << QStringList{"ZZ02"};
        QTest::newRow("mnemonic in lower case") << "tyqd" << QStringList{"ZZ02"};
        QTest::newRow("quote") << "o'neil" << QStringList{};
        QTest::newRow("quotes and brackets") << "'); delete from HP; --" << QStringList{};
        // All five LV codes are expected, so the underscore is not matched as a literal character.
        QTest::newRow("underscore") << "LV_" << QStringList{"LV1", "LV2", "LV3", "LV4", "LV5"};
        QTest::newRow("200 characters") << QString(200, QLatin1Char('x')) << QStringList{};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(codes(ItemListQuery::SearchStatement(categories, text)), expected);
        // 207 is the demo items plus the five LV items and ZZ01 and ZZ02; the count checks that no
        // search changed the table, the delete row included.
        QCOMPARE(serverValue(*m_data, QStringLiteral("select count(*) from HP")).toInt(), 207);
    }

    // Every warehouse once, by name; tomorrow's row is not counted.
    void stockStatement()
    {
        const QHash<QString, double> rows = stock(
            ItemListQuery::StockStatement(QStringLiteral(" CK C "), 1, m_today));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.value(QStringLiteral("总仓")), 26.0);
        QCOMPARE(rows.value(QStringLiteral("门市仓")), 7.0);
        const QHash<QString, double> tomorrow = stock(
            ItemListQuery::StockStatement(QStringLiteral(" CK C "), 1, m_today.addDays(1)));
        QCOMPARE(tomorrow.value(QStringLiteral("门市仓")), 107.0);
    }

    void showsTreeListAndStock()
    {
        TfrmSelectItem picker(*m_data, m_rights);
        picker.SetTarget(emptyLines());
        // A search text set by the caller must be cleared when the dialog shows.
        picker.SetSearchText(QStringLiteral("0001"));
        picker.show();
        QCOMPARE(picker.windowTitle(), QStringLiteral("选择货品"));
        QCOMPARE(picker.ServerDate(), m_today);
        // The search text of the caller is cleared; the whole list shows.
        QCOMPARE(picker.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
        // 206 is the 207 items minus the stopped ZZ01.
        QCOMPARE(picker.dsList->DataSet()->RecordCount(), 206);
        QVERIFY(!listed(picker).contains(QStringLiteral("ZZ01")));
        // Every node is open, five levels down.
        QTreeWidgetItem *deepest = picker.stDBTree1->NodeForKey(905);
        QVERIFY(deepest);
        for (QTreeWidgetItem *up = deepest->parent(); up; up = up->parent())
            QVERIFY(up->isExpanded());

        QVERIFY(locate(picker, QStringLiteral("0001")));
        const QHash<QString, double> shown = panel(picker);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.value(QStringLiteral("总仓")), 26.0);
        QCOMPARE(shown.value(QStringLiteral("门市仓")), 7.0);
        QVERIFY(locate(picker, QStringLiteral("0002")));
        // Item 0002 has no ledger rows here, so its panel is empty.
        QVERIFY(panel(picker).isEmpty());
        picker.reject();
    }

    void treeAndBoxes()
    {
        TfrmSelectItem picker(*m_data, m_rights);
        // With the material box on from the start, the list holds only the live materials.
        picker.SetMaterial(true);
        picker.show();
        QCOMPARE(listed(picker).size(),
                 serverValue(*m_data,
                             QStringLiteral(
                                 "select count(*) from HP where IsMaterial <> 0 and ZT = 0"))
                     .toInt());
        picker.stDBTree1->setCurrentItem(picker.stDBTree1->NodeForKey(903));
        // Node 903 lists LV3 and LV4, and the material box keeps only LV3.
        QCOMPARE(listed(picker), QStringList{QStringLiteral("LV3")});
        picker.cbMaterial->setChecked(false);
        picker.stDBTree1->setCurrentItem(picker.stDBTree1->NodeForKey(904));
        QCOMPARE(listed(picker), (QStringList{QStringLiteral("LV4"), QStringLiteral("LV5")}));
        // The root lists every live item, unlike a category node, which lists only its own
        // category and its direct children.
        picker.stDBTree1->setCurrentItem(picker.stDBTree1->RootNode());
        QCOMPARE(listed(picker).size(), 206);

        // All items: the boxes go off and the list is the whole list again.
        picker.cbProduct->setChecked(true);
        QVERIFY(!picker.CbItem->isChecked());
        picker.stDBTree1->setCurrentItem(picker.stDBTree1->NodeForKey(901));
        QCOMPARE(listed(picker), QStringList{QStringLiteral("LV2")});
        picker.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("abc"));
        // Clicking the all-items box clears the search text and the kind boxes, and brings back
        // the whole list.
        picker.CbItem->click();
        QVERIFY(picker.CbItem->isChecked());
        QVERIFY(!picker.cbProduct->isChecked());
        QCOMPARE(picker.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text(), QString());
        QCOMPARE(listed(picker).size(), 206);
        picker.cbMaterial->setChecked(true);
        QVERIFY(!picker.CbItem->isChecked());
        picker.reject();
    }

    // The search ignores tree and boxes; Enter in the box runs it too.
    void searchInDialog()
    {
        TfrmSelectItem picker(*m_data, m_rights);
        // ZZ02 is not a product, so finding it shows that the search ignores the boxes.
        picker.SetProduct(true);
        picker.show();
        auto *edit = picker.findChild<QLineEdit *>(QStringLiteral("Edit1"));
        edit->setText(QStringLiteral("停用"));
        picker.findChild<QPushButton *>(QStringLiteral("btnFind"))->click();
        QCOMPARE(listed(picker), QStringList{QStringLiteral("ZZ02")});
        edit->setText(QStringLiteral("lv"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(listed(picker).size(), 5);
        // Percent, quote, underscore and double quote must not make the statement fail; a failure
        // would be recorded as a message.
        edit->setText(QStringLiteral("%'_\""));
        picker.Search();
        QVERIFY(m_messages.texts().isEmpty());
        picker.reject();
    }

    void addToBill()
    {
        DataSet *lines = emptyLines();
        TfrmSelectItem picker(*m_data, m_rights);
        picker.SetTarget(lines);
        picker.show();
        QVERIFY(locate(picker, QStringLiteral("0003")));
        picker.btnAddToBill->click();
        // Two clicks add two lines for the same item, and the dialog stays open.
        picker.btnAddToBill->click();
        QVERIFY(picker.isVisible());
        QCOMPARE(lines->RecordCount(), 2);
        for (lines->First(); !lines->Eof(); lines->Next())
            QCOMPARE(lines->FieldByName(QStringLiteral("aBH"))->AsString(), QStringLiteral("0003"));
        // Every item of a category; the list comes back to where it was.
        picker.stDBTree1->setCurrentItem(picker.stDBTree1->NodeForKey(902));
        QVERIFY(locate(picker, QStringLiteral("LV3")));
        picker.btnAddAll->click();
        QCOMPARE(lines->RecordCount(), 4);
        QCOMPARE(picker.dsList->DataSet()->FieldByName(QStringLiteral("BH"))->AsString(),
                 QStringLiteral("LV3"));
        QSet<QString> added;
        for (lines->First(); !lines->Eof(); lines->Next())
            added << lines->FieldByName(QStringLiteral("aBH"))->AsString();
        QCOMPARE(added,
                 (QSet<QString>{QStringLiteral("0003"),
                                QStringLiteral("LV2"),
                                QStringLiteral("LV3")}));
        // "选中退出" fills the line the picker was opened on and closes.
        QVERIFY(locate(picker, QStringLiteral("LV2")));
        picker.btnOk->click();
        QVERIFY(!picker.isVisible());
        QVERIFY(picker.Selected);
        QCOMPARE(picker.SelectedBH, QStringLiteral("LV2"));
        QCOMPARE(picker.SelectedName, QStringLiteral("层级货品2"));
        QCOMPARE(lines->FieldByName(QStringLiteral("aBH"))->AsString(), QStringLiteral("LV2"));
        // Discards the edit and the appended lines, so the shared Cgsh dataset holds no leftover
        // rows for later tests.
        lines->Cancel();
        lines->CancelUpdates();
    }

    void chooseOne()
    {
        TfrmSelectItem picker(*m_data, m_rights);
        picker.SetChooseOne(true);
        picker.show();
        // In choose-one mode, both bill buttons are hidden.
        QVERIFY(!picker.btnAddToBill->isVisible());
        QVERIFY(!picker.btnAddAll->isVisible());
        QVERIFY(locate(picker, QStringLiteral("0001")));
        // Activating a row selects it, the same as the OK button.
        picker.DBGrid1->rowActivated();
        QVERIFY(picker.Selected);
        QCOMPARE(picker.SelectedID, QStringLiteral("1"));
        QCOMPARE(picker.SelectedBH, QStringLiteral("0001"));
        // Every field is followed by a "|", the last one included.
        QCOMPARE(picker.SelectedText, QStringLiteral("1|0001|苏打饼干|香葱味 400g|袋|6.2|7.4|8.9|"));
    }

    void itemEditorNeedsTheItemWindow_data()
    {
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("without mnuHp") << QStringList{QStringLiteral("mnuCgsh")} << false;
        QTest::newRow("with mnuHp")
            << QStringList{QStringLiteral("mnuCgsh"), QStringLiteral("mnuHp")} << true;
    }
    void itemEditorNeedsTheItemWindow()
    {
        QFETCH(QStringList, menus);
        QFETCH(bool, enabled);
        // The menu entries the main window found usable.
        TSystemFunctionRight rights;
        signInAsSys(rights, *m_data, QStringLiteral("SYS"));
        rights.RecordUsableMenus(menus);
        TfrmSelectItem picker(*m_data, rights);
        picker.show();
        QCOMPARE(picker.btnNew->isEnabled(), enabled);
        QCOMPARE(picker.btnModify->isEnabled(), enabled);
        // QAbstractButton::click does nothing on a disabled button, so no dialog is shown when the
        // rights are missing.
        picker.btnNew->click();
        QCOMPARE(ModalService::shown().size(), enabled ? 1 : 0);
        // The editor dialog is not scripted but is recorded as shown, so the record is cleared
        // before the next row.
        ModalService::reset();
        picker.reject();
    }

    // The picker on the biscuits with the stock of 苏打饼干, for a person to look at.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // The font is set for the whole application and stays in effect for the tests that run
        // after this one.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        TfrmSelectItem picker(*m_data, m_rights);
        picker.SetTarget(emptyLines());
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        picker.stDBTree1->setCurrentItem(picker.stDBTree1->NodeForKey(2));
        QVERIFY(locate(picker, QStringLiteral("0001")));
        // Saves the picker as drawn into the folder named by the environment variable.
        QVERIFY(picker.grab().save(QDir(folder).filePath(QStringLiteral("item_picker.png"))));
        picker.reject();
    }

    void cleanup()
    {
        // Unlike the other test class, this cleanup does not check for unused scripts or
        // unexpected dialogs; it only resets them.
        m_messages.clear();
        ModalService::reset();
    }
};

QTEST_MAIN(tst_SelectItem)
#include "tst_selectitem.moc"
