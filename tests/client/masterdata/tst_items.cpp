// The item list, the item editor, item pictures and the item categories
// against a real server: search by number, name and mnemonic with the item
// filter, the category tree's restriction, the category popup, new-record
// defaults and the automatic mnemonic and bar code, saving with the stock
// limits and duplicate checks, deletes with and without references, pictures,
// the attribute columns and page, select mode, 更新助记码 and the barcode labels.
#include "ClientFixture.h"
#include "ItemEditorRun.h"
#include "ServerFixture.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/ItemEdit.h"
#include "client/masterdata/ItemTypeTree.h"
#include "client/masterdata/Items.h"
#include "client/masterdata/Mnemonic.h"
#include "client/masterdata/PictureStore.h"
#include "client/masterdata/TreeModelFrm.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBImage.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/GridColumn.h"
#include "client/ui/GridModel.h"
#include "client/ui/ModalService.h"
#include "client/ui/WaitBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

using Button = MessageService::Button;

namespace {

// Types over the box's text as the keyboard would.
void type(QLineEdit *edit, const QString &text)
{
    // Clears the box first by selecting everything and deleting it, so the typed text replaces
    // what was there instead of being added to it; an empty text just leaves the box empty.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Each character goes in as a key press and release with Qt::Key_unknown and the character as
    // the event text, so the line edit inserts it from the text alone; this also works for CJK
    // characters, which have no key code.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Searches column 0 of the whole tree, nested nodes included, for an exact name and returns the
// first hit, or nullptr when there is none; callers either QVERIFY the result or pass it straight
// to setCurrentItem.
QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// One demo row of HP, read once in initTestCase, so a test can work out the expected list on the
// client and compare it with what the windows show: bh, pm and zjm hold BH, PM and ZJM, category
// holds HPLBID and retail holds JQJ.
struct Item
{
    int id;
    QString bh, pm, zjm;
    int category;
    double retail;
};

} // namespace

// The texts the wait box showed, in order, as its label painted them.
class WaitBoxWatcher : public QObject
{
public:
    // Installs itself on the application, so every object's events pass through eventFilter; the
    // destructor removes the filter again, so a watcher that is a local of a test stops recording
    // when the test returns.
    WaitBoxWatcher() { qApp->installEventFilter(this); }
    ~WaitBoxWatcher() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only paints of the label named lblInfo inside a TFrmMsgdlg window count, and a text
        // equal to the last one recorded is skipped, so repeated repaints of the same text are
        // recorded once and texts holds each change in order.
        if (event->type() == QEvent::Paint) {
            auto *label = qobject_cast<QLabel *>(watched);
            if (label && label->objectName() == u"lblInfo"
                && qobject_cast<TFrmMsgdlg *>(label->window())
                && (texts.isEmpty() || texts.constLast() != label->text()))
                texts << label->text();
        }
        // Returning false lets the paint and every other event go on as usual; the watcher only
        // observes.
        return false;
    }
};

class tst_Items : public QObject
{
    Q_OBJECT
private:
    // The test server is started in initTestCase; m_home is the client home folder given to
    // connectedData, and m_files holds the pictures, PDFs and exports the tests write.
    ServerFixture m_server;
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    // Reset in cleanupTestCase before the message and modal services are taken down, so no window
    // of the data module outlives them.
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Records each message box text and caption and gives the queued answers, so tests can check
    // messages and pick Yes or No without a real box.
    RecordingMessageService m_messages;
    QVector<Item> m_items;      // the demo items
    QHash<int, int> m_parentOf; // category -> parent

    // The data module's shared items data set, which openItems fills and the item editor edits.
    DataSet *hp() const { return m_data->dataSet(QStringLiteral("Hp")); }

    QVariant serverValue(const QString &sql) { return ::serverValue(*m_data, sql); }

    // Walks the data set from First to Eof and collects the ID of every record, then goes back to
    // First, so afterwards the current record is the first one; the set ignores the listing order.
    QSet<int> listedIDs(DataSet *ds)
    {
        QSet<int> ids;
        for (ds->First(); !ds->Eof(); ds->Next())
            ids.insert(ds->FieldByName(QStringLiteral("ID"))->AsInteger());
        ds->First();
        return ids;
    }

    // Closes Hp before setting the new command text so the query takes effect on Open; the left
    // join brings in the category name as aHPLBMC, and init calls this before each test so editor
    // tests start on freshly loaded items.
    void openItems()
    {
        hp()->Close();
        hp()->SetCommandText(QStringLiteral(
            " select H.*, C.TypeName as aHPLBMC from HP H left join  Pub_ItemType  C on "
            "H.HPLBID=C.ItemType WHERE 1= 1  order by H.PM"));
        hp()->Open();
    }

    // Runs the item editor modally over the shared items; work runs while it
    // is open and active.
    int runEditor(const QString &mode, const std::function<void(TfrmItemEdit &)> &work)
    {
        // Returns the editor's end result, Accepted or Rejected, which saveChecks compares.
        return runItemEditor(*m_data, m_rights, hp(), mode, work);
    }

    // Fills what an item needs besides its name: category 饼干糕点 (3) and unit 个.
    void completeItem(TfrmItemEdit &e)
    {
        // Queues the answer for the category picker before PickCategory opens it: the script
        // selects 饼干糕点 in the picker's tree and presses OK, and the dialog's result becomes the
        // picker's outcome.
        ModalService::script([](QDialog *dialog) {
            auto *picker = static_cast<TSearchModalFrm *>(dialog);
            picker->Tree->setCurrentItem(nodeNamed(picker->Tree, QStringLiteral("饼干糕点")));
            picker->btnOk->click();
            return dialog->result();
        });
        QVERIFY(e.PickCategory());
        // FillUnits fills the unit box first, so 个 can be found in it.
        e.FillUnits();
        QVERIFY(e.DW->findText(QStringLiteral("个")) >= 0);
        e.DW->setCurrentIndex(e.DW->findText(QStringLiteral("个")));
        // setCurrentIndex alone does not emit activated, which Qt only sends on user choice, so
        // the signal is emitted by hand to make the editor write the unit into the DW field, as
        // the next check shows.
        Q_EMIT e.DW->activated(e.DW->currentIndex());
        QCOMPARE(e.EditDataSet()->FieldByName(QStringLiteral("DW"))->AsString(),
                 QStringLiteral("个"));
    }

    QString writePicture(const QString &name)
    {
        // A plain 40 by 30 picture; the enlarge check in pictureUploadShowEnlargeClear expects
        // exactly this size back from the viewer.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = m_files.filePath(name);
        // Always written as JPEG whatever the name's extension, so a name ending in .jpeg still
        // holds a real JPEG and the stored Ext follows the name.
        image.save(path, "JPG");
        return path;
    }

    void setAttributes(const QStringList &captions)
    {
        QStringList sets;
        // Builds HP_SX1 to HP_SX5 in one update; captions.value(n - 1) gives an empty string past
        // the end of the list, so an empty or short list clears the remaining captions, e.g.
        // {"颜色", "", "", "重量", ""} leaves only HP_SX1 and HP_SX4 with text.
        for (int n = 1; n <= 5; ++n)
            sets << QStringLiteral("HP_SX%1 = %2").arg(n).arg(QuotedSql(captions.value(n - 1)));
        QVERIFY(m_data->ExecSQL(QStringLiteral("update CompanyInfo set ")
                                + sets.join(QLatin1Char(','))));
        // Reloads the settings so that windows built after this call see the new captions; windows
        // already open keep the old ones.
        m_rights.LoadSettings(*m_data);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // Every other step needs the server, so a failed start ends the case with the server's
        // error text.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // From here on each modal dialog must be answered by a queued script instead of waiting
        // for a user.
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // Logs in as user 1 under the name SYS, which the rights object checks for every window
        // below.
        m_rights.SetUser(QStringLiteral("1"),
                         QStringLiteral("SYS"),
                         QStringLiteral("SYS"),
                         QString(),
                         QStringLiteral("(1)"));
        DataSet *scratch = m_data->GetTmpDataSet();
        // Reads the demo items once; tests compare against this snapshot, so they must put back
        // any demo value they change, as updateMnemonics does.
        QVERIFY(m_data->OpenSQL(scratch,
                                QStringLiteral("select ID, BH, PM, ZJM, HPLBID, JQJ from HP"),
                                true));
        for (scratch->First(); !scratch->Eof(); scratch->Next())
            m_items.append({scratch->FieldByName(QStringLiteral("ID"))->AsInteger(),
                            scratch->FieldByName(QStringLiteral("BH"))->AsString(),
                            scratch->FieldByName(QStringLiteral("PM"))->AsString(),
                            scratch->FieldByName(QStringLiteral("ZJM"))->AsString(),
                            scratch->FieldByName(QStringLiteral("HPLBID"))->AsInteger(),
                            scratch->FieldByName(QStringLiteral("JQJ"))->AsFloat()});
        // Maps every category to its parent, which treeRestriction uses for the one level of
        // children and the category window checks use for the row count.
        QVERIFY(m_data->OpenSQL(scratch,
                                QStringLiteral("select ItemType, ParentCode from Pub_ItemType"),
                                true));
        for (scratch->First(); !scratch->Eof(); scratch->Next())
            m_parentOf.insert(scratch->FieldByName(QStringLiteral("ItemType"))->AsInteger(),
                              scratch->FieldByName(QStringLiteral("ParentCode"))->AsInteger());
        scratch->Close();
        // The demo database has exactly 200 items; init relies on this when it deletes every item
        // with an ID above 200.
        QCOMPARE(m_items.size(), 200);
    }
    void cleanupTestCase()
    {
        // The data module goes first, while the services it may still call are installed.
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        // Puts the server back to the demo state before each test: added items, pictures, sales
        // lines and categories above 35 go, and category 1 gets back the name 食品.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from HP where ID > 200")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from hp_pict")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from XSKD")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from Pub_ItemType where ItemType > 35")));
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("update Pub_ItemType set TypeName = '食品' where ItemType = 1")));
        // Clears every attribute caption, so only the attributes test sees attribute columns.
        setAttributes({});
        // The list is reloaded after the deletes so it no longer holds rows removed above.
        openItems();
        m_messages.clear();
        // Drops any dialog scripts and records left from the test before.
        ModalService::reset();
    }
    void cleanup()
    {
        // Every test must open no dialog without a script and must use every script it queued; a
        // dialog that should not have opened fails here.
        QCOMPARE(ModalService::unexpected(), QStringList());
        QCOMPARE(ModalService::pending(), 0);
    }

    // --- the list

    void search_data()
    {
        QTest::addColumn<QString>("text");
        // Either 所有 or an empty text mean no item filter; any other text is a condition on H that
        // the list adds to its query.
        QTest::addColumn<QString>("filter");   // the 货品信息 box
        // The expected list keeps items whose JQJ is above this value; -1.0 keeps every demo item
        // that has a non-negative JQJ.
        QTest::addColumn<double>("minRetail"); // what the filter keeps
        QTest::addColumn<bool>("some");
        QTest::newRow("number") << "001"
                                << "所有" << -1.0 << true;
        QTest::newRow("name") << "夹心"
                              << "所有" << -1.0 << true;
        QTest::newRow("mnemonic in lower case") << "jxbg"
                                                << "" << -1.0 << true;
        QTest::newRow("mnemonic start") << "sd"
                                        << "所有" << -1.0 << true;
        QTest::newRow("nothing typed: all") << ""
                                            << "所有" << -1.0 << true;
        QTest::newRow("with the item filter") << "0"
                                              << "H.JQJ > 10" << 10.0 << true;
        QTest::newRow("filter alone") << ""
                                      << "H.JQJ > 20" << 20.0 << true;
        // A quote in the text must find nothing and raise no message box.
        QTest::newRow("a quote") << "a'b"
                                 << "所有" << -1.0 << false;
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(double, minRetail);
        QFETCH(bool, some);
        TfrmHp list(*m_data, m_rights);
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // A new list starts with 所有 in the filter box.
        QCOMPARE(list.RzButtonEdit_ItemInfor->text(), QStringLiteral("所有"));
        list.RzButtonEdit_ItemInfor->setText(filter);
        list.RzBtnNo->setText(text);
        // Return in the number box runs the search with both the text and the filter.
        QTest::keyClick(list.RzBtnNo, Qt::Key_Return);
        QSet<int> expected;
        for (const Item &item : std::as_const(m_items)) {
            // The match mirrors the list's rule: a number or name starting with the text in any
            // case, or a mnemonic starting with the upper-cased text, so "jxbg" is matched as
            // "JXBG".
            const bool matches = text.isEmpty() || item.bh.startsWith(text, Qt::CaseInsensitive)
                                 || item.pm.startsWith(text, Qt::CaseInsensitive)
                                 || item.zjm.startsWith(text.toUpper());
            // Applies the same bound the row's SQL filter applies, e.g. "H.JQJ > 10" keeps only
            // items whose retail is above 10.0.
            if (matches && item.retail > minRetail)
                expected.insert(item.id);
        }
        QCOMPARE(!expected.isEmpty(), some);
        QCOMPARE(listedIDs(list.ListDataSet), expected);
        // Shows the message texts on failure, e.g. an SQL error from the quote.
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
        // The list is in name order and shows the category names.
        if (text.isEmpty() && filter == QStringLiteral("所有")) {
            // listedIDs has gone back to the first record, so this checks that the join gave the
            // first listed item a category name.
            QCOMPARE(list.ListDataSet->FieldByName(QStringLiteral("aHPLBMC"))->IsNull(), false);
        }
    }

    void filterDialogFillsTheBox()
    {
        // Replaces the filter dialog with a hook that fills in a condition and reports it
        // accepted, so no real dialog opens.
        TfrmHp::SetItemFilterDialog([](TfrmHp *, QString *condition) {
            *condition = QStringLiteral("H.JQJ > 20");
            return true;
        });
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        Q_EMIT list.RzButtonEdit_ItemInfor->buttonClicked();
        // The default dialog is put back before the check, so a failing compare cannot leave the
        // hook in place for later tests.
        TfrmHp::SetItemFilterDialog({});
        QCOMPARE(list.RzButtonEdit_ItemInfor->text(), QStringLiteral("H.JQJ > 20"));
    }

    void treeRestriction_data()
    {
        QTest::addColumn<QString>("category");
        QTest::newRow("top level: itself and its children only") << "食品";
        QTest::newRow("middle level") << "休闲零食";
        QTest::newRow("leaf") << "饼干糕点";
        // The root node stands for all categories; its key is 0.
        QTest::newRow("root: every item") << "全部";
    }
    void treeRestriction()
    {
        QFETCH(QString, category);
        TfrmHp list(*m_data, m_rights);
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QTreeWidgetItem *node = nodeNamed(list.stDBTree1, category);
        QVERIFY(node);
        // Selecting 饮料 first makes the target a change of the current item, so the list's change
        // handler runs even when the target was already current.
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("饮料")));
        list.stDBTree1->setCurrentItem(node);
        // The node's key text is the category ID, 0 for the root.
        const int key = list.stDBTree1->NodeKeyText(node).toInt();
        QSet<int> expected;
        // A category lists its own items and those of its direct children only: with key 1 an item
        // in a category whose parent is 1 is listed, but one in category 3, whose parent is a
        // child of 1, is not.
        for (const Item &item : std::as_const(m_items))
            if (key == 0 || item.category == key || m_parentOf.value(item.category) == key)
                expected.insert(item.id);
        // Guards against a vacuous pass when a category and its children hold no items.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(listedIDs(list.ListDataSet), expected);
        // A list with rows keeps modify and delete enabled.
        QVERIFY(list.aModify->isEnabled());
        QVERIFY(list.aDel->isEnabled());
        if (category == QStringLiteral("食品")) {
            // Items two levels down (饼干糕点 under 休闲零食) are not listed.
            for (const Item &item : std::as_const(m_items))
                if (item.category == 3)
                    QVERIFY(!expected.contains(item.id));
        }
    }

    void emptyCategoryDisablesOpenAndDelete()
    {
        // A top-level category with no items; init deletes it again, since its ID is above 35.
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into Pub_ItemType(ItemType,TypeName,ParentCode) values(40,'空类别',0)")));
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("空类别")));
        // An empty list must disable both actions, so neither can run without a current item.
        QCOMPARE(list.ListDataSet->RecordCount(), 0);
        QVERIFY(!list.aModify->isEnabled());
        QVERIFY(!list.aDel->isEnabled());
    }

    void categoryPopup()
    {
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The new category is expected to take the highest ID plus one.
        const int next
            = serverValue(QStringLiteral("select max(ItemType) from Pub_ItemType")).toInt() + 1;
        // 新增类别 while a category is selected: a top-level category all the same.
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("饮料")));
        // The script rejects any other dialog and the edit dialog in any mode but I, so a wrong
        // dialog leaves no new category and the check below fails.
        ModalService::script([](QDialog *dialog) {
            auto *edit = static_cast<TfrmItemTypeEdit *>(dialog);
            if (dialog->windowTitle() != QStringLiteral("编辑商品类型")
                || edit->Mode != QStringLiteral("I"))
                return int(QDialog::Rejected);
            // The quote in the name checks that it is quoted in the SQL and stored as typed.
            edit->edName->setText(QStringLiteral("新'类别"));
            edit->btnOk->click();
            return dialog->result();
        });
        list.mnuAddType->trigger();
        QCOMPARE(serverValue(QStringLiteral("select TypeName from Pub_ItemType where ItemType = %1")
                                 .arg(next))
                     .toString(),
                 QStringLiteral("新'类别"));
        QTreeWidgetItem *added = nodeNamed(list.stDBTree1, QStringLiteral("新'类别"));
        QVERIFY(added);
        // A category added from the popup always hangs under the root, even with 饮料 selected.
        QCOMPARE(added->parent(), list.stDBTree1->RootNode());

        // 修改类别 shows the name and renames.
        list.stDBTree1->setCurrentItem(added);
        // Refusing unless the box already holds the old name proves the dialog opens on the
        // selected category.
        ModalService::script([](QDialog *dialog) {
            auto *edit = static_cast<TfrmItemTypeEdit *>(dialog);
            if (edit->edName->text() != QStringLiteral("新'类别"))
                return int(QDialog::Rejected);
            edit->edName->setText(QStringLiteral("改名类别"));
            edit->btnOk->click();
            return dialog->result();
        });
        list.mnuEditType->trigger();
        QCOMPARE(serverValue(QStringLiteral("select TypeName from Pub_ItemType where ItemType = %1")
                                 .arg(next))
                     .toString(),
                 QStringLiteral("改名类别"));
        // The root has no name to change: no dialog.
        list.stDBTree1->setCurrentItem(list.stDBTree1->RootNode());
        // Any dialog here would have no script, and cleanup would report it as unexpected.
        list.mnuEditType->trigger();

        // 删除类别: refused with sub-categories and with items; otherwise at once.
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("食品")));
        // 食品 has sub-categories, so deleting it is refused with the first message.
        list.mnuDelType->trigger();
        QCOMPARE(m_messages.texts().value(0), QStringLiteral("有子节点，不能删除！"));
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("饼干糕点")));
        // 饼干糕点 has no sub-categories but has items, so the refusal is the reference message.
        list.mnuDelType->trigger();
        QCOMPARE(m_messages.texts().value(1), QStringLiteral("该数据已被引用,不能删除！"));
        // Both refused categories, 1 and 3, are still on the server.
        QCOMPARE(serverValue(
                     QStringLiteral("select count(*) from Pub_ItemType where ItemType in (1,3)"))
                     .toInt(),
                 2);
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("改名类别")));
        list.mnuDelType->trigger();
        // The message count stays at 2, so deleting a category with neither children nor items
        // asks no question.
        QCOMPARE(m_messages.texts().size(), 2); // no question asked
        QVERIFY(
            serverValue(
                QStringLiteral("select TypeName from Pub_ItemType where ItemType = %1").arg(next))
                .isNull());
        // The deleted node also leaves the tree.
        QVERIFY(!nodeNamed(list.stDBTree1, QStringLiteral("改名类别")));
    }

    void selectMode()
    {
        TfrmHp list(*m_data, m_rights);
        // In select mode ShowModal runs the list inside a dialog, so the script below finds the
        // list window as a child of that dialog.
        list.SetSelectMode(true);
        QString id, name;
        ModalService::script([&](QDialog *dialog) {
            auto *window = dialog->findChild<TfrmHp *>();
            // Picks the third record and notes its ID and name before closing, so the check does
            // not depend on which item that is.
            window->ListDataSet->SetRecNo(3);
            id = window->ListDataSet->FieldByName(QStringLiteral("ID"))->AsString();
            name = window->ListDataSet->FieldByName(QStringLiteral("PM"))->AsString();
            // The select button closes the dialog as Accepted and keeps the current record as the
            // selection.
            window->btnSelectExit->click();
            return dialog->result();
        });
        QCOMPARE(list.ShowModal(), int(QDialog::Accepted));
        QVERIFY(list.Selected);
        QVERIFY(!id.isEmpty());
        QCOMPARE(list.SelectedID, id);
        QCOMPARE(list.SelectedName, name);
    }

    void deleteChecksReferences_data()
    {
        QTest::addColumn<bool>("referenced");
        QTest::newRow("on a sales line") << true;
        QTest::newRow("unused") << false;
    }
    void deleteChecksReferences()
    {
        QFETCH(bool, referenced);
        // Item 201 in category 3 with unit 个; init deletes it again.
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into HP(ID,BH,PM,DW,HPLBID) values(201,'0201','待删货品','个',3)")));
        if (referenced)
            QVERIFY(m_data->ExecSQL(
                QStringLiteral("insert into XSKD(RECID,ZBID,HH,HPID) values('X1',1,1,201)")));
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.ListDataSet->Locate(QStringLiteral("ID"), 201));
        // Yes is queued for the confirmation; in the referenced case no question comes, and the
        // check below proves it.
        m_messages.answers = {Button::Yes};
        list.aDelExecute();
        if (referenced) {
            // A referenced item is refused before any question and stays on the server.
            QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("该数据已被引用,不能删除！")});
            QCOMPARE(serverValue(QStringLiteral("select count(*) from HP where ID = 201")).toInt(),
                     1);
        } else {
            // An unused item is deleted only after the confirmation, answered Yes.
            QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("确定要删除此项资料吗?")});
            QCOMPARE(serverValue(QStringLiteral("select count(*) from HP where ID = 201")).toInt(),
                     0);
        }
    }

    void updateMnemonics()
    {
        // Puts a wrong code on items 1 to 3 so the update has to rewrite them.
        QVERIFY(m_data->ExecSQL(QStringLiteral("update HP set ZJM = 'X' where ID <= 3")));
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into HP(ID,BH,PM,DW,HPLBID) values(201,'0201','北京朝阳区特产','个',3)")));
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The menu recomputes the mnemonic of every item from its name.
        list.mnuUpdateZJM->trigger();
        QCOMPARE(serverValue(QStringLiteral("select ZJM from HP where ID = 201")).toString(),
                 QStringLiteral("BJCYQ"));
        // The demo items get the codes Mnemonic gives for their names.
        for (const Item &item : std::as_const(m_items).mid(0, 3))
            QCOMPARE(serverValue(QStringLiteral("select ZJM from HP where ID = %1").arg(item.id))
                         .toString(),
                     Mnemonic(item.pm));
        // The list is reloaded after the update and shows the new code.
        QVERIFY(list.ListDataSet->Locate(QStringLiteral("ID"), 201));
        QCOMPARE(list.ListDataSet->FieldByName(QStringLiteral("ZJM"))->AsString(),
                 QStringLiteral("BJCYQ"));
        // Put the demo codes back.
        for (const Item &item : std::as_const(m_items).mid(0, 3))
            QVERIFY(m_data->ExecSQL(QStringLiteral("update HP set ZJM = %1 where ID = %2")
                                        .arg(QuotedSql(item.zjm))
                                        .arg(item.id)));
    }

    // 更新助记码 puts up the wait box with a count as it goes, and takes it
    // down again also when the step fails half way.
    void updateMnemonicsShowsTheWaitBox_data()
    {
        // The row of Tmp at which the update is made to fail; 0 lets every row through.
        QTest::addColumn<int>("failAtRow"); // 0: the step runs through
        QTest::addColumn<QStringList>("shown");
        const QString text = QStringLiteral("正在更新，请稍候...");
        // With the demo items and item 201 there are 201 rows; the box first shows the plain text,
        // then the count at the 100th and 200th row.
        QTest::newRow("all items") << 0
                                   << QStringList{text,
                                                  text + QStringLiteral("（100/201）"),
                                                  text + QStringLiteral("（200/201）")};
        // A failure at the 150th row ends after the count at the 100th row.
        QTest::newRow("fails at the 150th item")
            << 150 << QStringList{text, text + QStringLiteral("（100/201）")};
    }
    void updateMnemonicsShowsTheWaitBox()
    {
        QFETCH(int, failAtRow);
        QFETCH(QStringList, shown);
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into HP(ID,BH,PM,DW,HPLBID) values(201,'0201','北京朝阳区特产','个',3)")));
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        WaitBoxWatcher watcher;
        // Keeps Tmp's event handlers so they can be put back after the throwing hook below.
        DataSetEventsGuard restore(m_data->Tmp);
        int rows = 0;
        if (failAtRow > 0) {
            // Counts each scroll of Tmp and throws DataError at the chosen row, so the update
            // stops half way with the wait box up.
            m_data->Tmp->Events().AfterScroll = [&rows, failAtRow](DataSet &) {
                if (++rows == failAtRow)
                    throw DataError(QStringLiteral("连接中断"));
            };
        }
        bool failed = false;
        try {
            list.UpdateMnemonics();
        } catch (const DataError &) {
            failed = true;
        }
        // The handlers are put back before any check, so a failing compare cannot leave the
        // throwing hook on the shared Tmp data set.
        restore.restore();
        // The throw can leave Tmp open; closing it keeps later tests from finding it active.
        if (m_data->Tmp->Active())
            m_data->Tmp->Close();
        QCOMPARE(failed, failAtRow > 0);
        QCOMPARE(watcher.texts, shown);
        // The wait box is taken down in both cases, the failure included.
        QVERIFY(!TFrmMsgdlg::Instance());
    }

    void attributes_data()
    {
        // Captions in order HP_SX1 to HP_SX5; an empty caption turns that attribute off.
        QTest::addColumn<QStringList>("captions"); // HP_SX1..HP_SX5
        // The grid and editor fields expected, one for each non-empty caption.
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("first and fourth")
            << QStringList{"颜色", "", "", "重量", ""} << QStringList{"SX1", "SX4"};
        QTest::newRow("all five") << QStringList{"颜色", "尺码", "产地", "重量", "体积"}
                                  << QStringList{"SX1", "SX2", "SX3", "SX4", "SX5"};
    }
    void attributes()
    {
        QFETCH(QStringList, captions);
        QFETCH(QStringList, fields);
        setAttributes(captions);
        TfrmHp list(*m_data, m_rights);
        // Attribute columns follow the sixteen item columns in caption order.
        const int base = 16; // the item columns before the attributes
        QCOMPARE(list.DBGrid1->ColumnCount(), base + fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            GridColumn *column = list.DBGrid1->Column(base + i);
            // Takes the attribute number from the field name, e.g. "SX4" gives 4 and with it
            // caption 4.
            const int n = fields.at(i).mid(2).toInt();
            QCOMPARE(column->FieldName(), fields.at(i));
            QCOMPARE(column->Title(), captions.at(n - 1));
            // Attributes 1 to 3 get wide columns of 130, attributes 4 and 5 narrow ones of 40.
            QCOMPARE(column->Width(), n <= 3 ? 130 : 40);
        }
        // The editor is built in mode M without being shown; its attribute tab and boxes are fixed
        // at construction from the captions loaded by setAttributes.
        TfrmItemEdit editor(*m_data, m_rights, hp(), QStringLiteral("M"));
        // The attribute tab is in the page control only when at least one caption is set.
        QCOMPARE(editor.RzPageClient->indexOf(editor.TabSheet_SX) >= 0, !fields.isEmpty());
        QCOMPARE(editor.AttributeBoxes.keys(), fields);
        if (!fields.isEmpty())
            QCOMPARE(editor.RzPageClient->tabText(1), QStringLiteral("货品属性"));
        // Clears the captions again; init would also do so before the next test.
        setAttributes({});
    }

    // --- the editor

    void newRecordDefaultsAndAutoFill()
    {
        // A new item takes the highest ID plus one.
        const int next = serverValue(QStringLiteral("select max(ID) from HP")).toInt() + 1;
        runEditor(QStringLiteral("A"), [&](TfrmItemEdit &e) {
            DataSet *ds = e.EditDataSet();
            QCOMPARE(ds->State(), DataSetState::Insert);
            // Number and bar code both start as the new ID padded to four characters.
            QCOMPARE(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), next);
            QCOMPARE(ds->FieldByName(QStringLiteral("BH"))->AsString(), PadNumber(4, next));
            QCOMPARE(ds->FieldByName(QStringLiteral("BARCODE"))->AsString(), PadNumber(4, next));
            // A new record starts with 1 in HPHSFFID and HPHSFSID, IsMaterial and IsProduct set
            // and ZT cleared; the lookup shows 库存商品 for that 1.
            QCOMPARE(ds->FieldByName(QStringLiteral("HPHSFFID"))->AsInteger(), 1);
            QCOMPARE(ds->FieldByName(QStringLiteral("HPHSFSID"))->AsInteger(), 1);
            QCOMPARE(ds->FieldByName(QStringLiteral("IsMaterial"))->Value(), QVariant(true));
            QCOMPARE(ds->FieldByName(QStringLiteral("IsProduct"))->Value(), QVariant(true));
            QCOMPARE(ds->FieldByName(QStringLiteral("ZT"))->Value(), QVariant(false));
            // The name box has the focus as the editor opens.
            QCOMPARE(e.focusWidget(), static_cast<QWidget *>(e.RzDBEdit_Name));
            QCOMPARE(e.RzDBLookupCombo_HSFF->currentText(), QStringLiteral("库存商品"));

            // The name gives the mnemonic code as the box is left.
            type(e.RzDBEdit_Name, QStringLiteral("北京朝阳"));
            // Moving the focus away from the name box is what fills in the code.
            e.RzDBEdit_GG->setFocus();
            QCOMPARE(ds->FieldByName(QStringLiteral("ZJM"))->AsString(), QStringLiteral("BJCY"));
            // A code already there stays.
            type(e.RzDBEdit_Name, QStringLiteral("天津"));
            e.RzDBEdit_GG->setFocus();
            QCOMPARE(ds->FieldByName(QStringLiteral("ZJM"))->AsString(), QStringLiteral("BJCY"));
            // An emptied bar code comes from the number as its box is left.
            type(e.RzDBEdit_Barcode, QString());
            type(e.RzDBEdit_ID, QStringLiteral("A1234567"));
            e.RzDBEdit_GG->setFocus();
            // The bar code is taken from the number, cut to its first five characters: "A1234567"
            // gives "A1234".
            QCOMPARE(ds->FieldByName(QStringLiteral("BARCODE"))->AsString(),
                     QStringLiteral("A1234"));
            // …but not over a bar code that is there.
            type(e.RzDBEdit_ID, QStringLiteral("B999"));
            e.RzDBEdit_GG->setFocus();
            QCOMPARE(ds->FieldByName(QStringLiteral("BARCODE"))->AsString(),
                     QStringLiteral("A1234"));
            // Cancelling drops the insert, so the item count is still 200.
            e.btnCancel_NewClick();
        });
        QCOMPARE(serverValue(QStringLiteral("select count(*) from HP")).toInt(), 200);
    }

    void saveChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("minStock");
        QTest::addColumn<QString>("maxStock");
        // The expected message, or empty when the item must be saved.
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::newRow("saved") << "测试货品"
                               << "500g"
                               << "5"
                               << "50"
                               << "";
        // A minimum above the maximum is refused; equal limits are allowed.
        QTest::newRow("minimum above maximum") << "测试货品"
                                               << "500g"
                                               << "60"
                                               << "50"
                                               << "最低库存应该小于最高库存，请重新输入！";
        QTest::newRow("equal limits are fine") << "测试货品"
                                               << "1kg"
                                               << "50"
                                               << "50"
                                               << "";
        // The name and size match an existing item, so the save is refused; the same name with
        // another size is allowed.
        QTest::newRow("same name and size") << "苏打饼干"
                                            << "香葱味 400g"
                                            << "0"
                                            << "0"
                                            << "【货品名称,货品规格】不能重复，请重新输入！";
        QTest::newRow("same name, other size") << "苏打饼干"
                                               << "原味"
                                               << "0"
                                               << "0"
                                               << "";
    }
    void saveChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, minStock);
        QFETCH(QString, maxStock);
        QFETCH(QString, message);
        const int next = serverValue(QStringLiteral("select max(ID) from HP")).toInt() + 1;
        const int result = runEditor(QStringLiteral("A"), [&](TfrmItemEdit &e) {
            type(e.RzDBEdit_Name, name);
            type(e.RzDBEdit_GG, size);
            // SX and XX are the boxes for the minimum and the maximum stock.
            type(e.RzDBEdit_SX, minStock);
            type(e.RzDBEdit_XX, maxStock);
            // Category and unit are filled as well, so these two limits and the duplicate rule are
            // the only checks that can fail.
            completeItem(e);
            e.btnOk_NewClick();
            // A refused save leaves the editor open on the record; a saved one closes it.
            QCOMPARE(e.isVisible(), !message.isEmpty());
        });
        QCOMPARE(m_messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // A refused save ends as Rejected, since the editor is left without a saved record.
        QCOMPARE(result, message.isEmpty() ? int(QDialog::Accepted) : int(QDialog::Rejected));
        QCOMPARE(serverValue(QStringLiteral("select count(*) from HP where ID = %1").arg(next))
                     .toInt(),
                 message.isEmpty() ? 1 : 0);
        if (message.isEmpty()) {
            // The & operator joins four columns into one text on the server, so a single compare
            // checks name, mnemonic, category 3 and unit at once.
            QCOMPARE(
                serverValue(
                    QStringLiteral(
                        "select PM & '|' & ZJM & '|' & HPLBID & '|' & DW from HP where ID = %1")
                        .arg(next))
                    .toString(),
                name + QLatin1Char('|') + Mnemonic(name) + QStringLiteral("|3|个"));
        }
    }

    // --- pictures

    void pictureUploadShowEnlargeClear()
    {
        // Writes a real JPEG and a text file with a picture extension, which must be refused by
        // its content.
        const QString jpeg = writePicture(QStringLiteral("shelf.jpeg"));
        const QString text = m_files.filePath(QStringLiteral("notes.jpg"));
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("no picture here");
        notes.close();
        // The editor in mode M works on the current record of Hp, here item 2.
        QVERIFY(hp()->Locate(QStringLiteral("ID"), 2));

        runEditor(QStringLiteral("M"), [&](TfrmItemEdit &e) {
            QVERIFY(!e.Image1->HasPicture());
            // The text file is refused with a message and nothing is stored.
            e.UploadPictureFile(text);
            QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("不支持图片格式！")});
            QCOMPARE(serverValue(QStringLiteral("select count(*) from hp_pict")).toInt(), 0);
            // Through the file dialog; stored as the record is saved.
            ModalService::script([&jpeg](QDialog *dialog) {
                auto *files = static_cast<QFileDialog *>(dialog);
                files->selectFile(jpeg);
                // QFileDialog keeps accept protected, so it is called through QDialog, where it is
                // public; the call still reaches the file dialog's own accept.
                static_cast<QDialog *>(files)->accept();
                return dialog->result();
            });
            e.btnUpload->click();
            QVERIFY(e.Image1->HasPicture());
            // The picture is only shown; it reaches hp_pict with the save below.
            QCOMPARE(serverValue(QStringLiteral("select count(*) from hp_pict")).toInt(), 0);
            e.btnOk_NewClick();
        });
        // The stored row holds the file's extension and the item's ID, 2.
        QCOMPARE(serverValue(QStringLiteral("select Ext & '|' & YGID from hp_pict")).toString(),
                 QStringLiteral(".jpeg|2"));

        // Shown again on the next opening; 放大 shows it in a window of our own.
        runEditor(QStringLiteral("M"), [&](TfrmItemEdit &e) {
            QVERIFY(e.Image1->HasPicture());
            QSize shown;
            // Only the picture viewer is answered; any other dialog gets -1.
            ModalService::script([&shown](QDialog *dialog) {
                if (dialog->objectName() != u"FrmPictureView")
                    return -1;
                shown = dialog->findChild<DBImage *>(QStringLiteral("Image1"))->Image().size();
                dialog->accept();
                return dialog->result();
            });
            e.btnEnlarge->click();
            // The viewer shows the stored picture at its own size of 40 by 30.
            QCOMPARE(shown, QSize(40, 30));
            // Enlarging leaves no temp.jpg behind in the client home.
            QVERIFY(!QFile::exists(QDir(m_home.path()).filePath(QStringLiteral("temp.jpg"))));
            // 清空 asks; No keeps the picture, Yes removes it with the save.
            m_messages.clear();
            // No keeps the picture, as the check after the click shows.
            m_messages.answers = {Button::No};
            e.btnClearPic->click();
            QCOMPARE(m_messages.messages.value(0).text, QStringLiteral("确实要删除图片吗？"));
            QCOMPARE(m_messages.messages.value(0).caption, QStringLiteral("询问"));
            QVERIFY(e.Image1->HasPicture());
            m_messages.answers = {Button::Yes};
            e.btnClearPic->click();
            QVERIFY(!e.Image1->HasPicture());
            e.btnOk_NewClick();
        });
        // The cleared picture is deleted from the server with the save.
        QCOMPARE(serverValue(QStringLiteral("select count(*) from hp_pict")).toInt(), 0);
    }

    void pictureOfANewItem_data()
    {
        QTest::addColumn<bool>("saveAndNew");
        QTest::newRow("确定") << false;
        QTest::newRow("新增") << true;
    }
    void pictureOfANewItem()
    {
        QFETCH(bool, saveAndNew);
        const QString jpeg = writePicture(QStringLiteral("new.jpg"));
        const int next = serverValue(QStringLiteral("select max(ID) from HP")).toInt() + 1;
        // A picture can be chosen before the new item has a name or a saved ID.
        runEditor(QStringLiteral("A"), [&](TfrmItemEdit &e) {
            e.UploadPictureFile(jpeg);
            QVERIFY(e.Image1->HasPicture());
            QCOMPARE(serverValue(QStringLiteral("select count(*) from hp_pict")).toInt(),
                     0); // not before the save
            type(e.RzDBEdit_Name, QStringLiteral("带图货品"));
            completeItem(e);
            if (saveAndNew) {
                // 新增 saves the record with its picture and starts a fresh insert without one, so
                // the picture cannot carry over to the next item.
                e.btnInsert_NewClick();
                QVERIFY(e.isVisible());
                QVERIFY(!e.Image1->HasPicture());
                QVERIFY(e.PictureFile().isEmpty());
                QCOMPARE(e.EditDataSet()->State(), DataSetState::Insert);
                // The second, blank record is cancelled; the first stays saved with its picture.
                e.btnCancel_NewClick();
            } else {
                e.btnOk_NewClick();
            }
        });
        // Either way the picture is stored under the ID the saved item got.
        QCOMPARE(serverValue(QStringLiteral("select Ext & '|' & YGID from hp_pict")).toString(),
                 QStringLiteral(".jpg|%1").arg(next));
    }

    void pictureWindowFollowsTheList()
    {
        const QString jpeg = writePicture(QStringLiteral("p.jpg"));
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The list starts on its first record, which gets a picture stored straight through the
        // picture store.
        const int first = list.ListDataSet->FieldByName(QStringLiteral("ID"))->AsInteger();
        QVERIFY(list.PictureStore()->Store(QString::number(first), jpeg));
        // Created as the list becomes active, freed as it stops being so.
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        // Deactivating frees the picture window; activating creates it again, showing the current
        // item's picture.
        list.ListDeactivated();
        QVERIFY(!list.PictureWindow());
        list.ListActivated();
        QVERIFY(list.PictureWindow());
        QCOMPARE(list.PictureWindow()->windowTitle(), QStringLiteral("图片(双击放大)"));
        QVERIFY(list.PictureWindow()->Image->HasPicture()); // the current item's, at once
        // Down to the next item: no picture there.
        QTableView *view = list.DBGrid1->view();
        // The data set is moved by hand; the key release on the grid is what makes the list show
        // the picture of the new current record.
        list.ListDataSet->Next();
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(view, &release);
        // Lets queued events run before the picture is checked.
        QCoreApplication::processEvents();
        QVERIFY(!list.PictureWindow()->Image->HasPicture());
        list.ListDataSet->First();
        // A click on row 0 also refreshes the picture, here back to the first item's.
        QTest::mouseClick(view->viewport(),
                          Qt::LeftButton,
                          {},
                          view->visualRect(list.DBGrid1->model()->index(0, 1)).center());
        QCoreApplication::processEvents();
        QVERIFY(list.PictureWindow()->Image->HasPicture());
        list.ListDeactivated();
        QVERIFY(!list.PictureWindow());
    }

    // --- barcode labels

    void barcodeLabels()
    {
        // Prices are shown with the yuan sign and 元, and whole amounts without decimals.
        QCOMPARE(TBarcodeLabels::PriceText(12.5), QStringLiteral("￥12.5元"));
        QCOMPARE(TBarcodeLabels::PriceText(3), QStringLiteral("￥3元"));
        // "*A*": start, A, stop; each character 12 modules (three wide elements)
        // and a gap between characters.
        const QVector<bool> modules = TBarcodeLabels::Code39Modules(QStringLiteral("a"));
        // Lower-case "a" is coded as A; each character has nine elements, three wide of three
        // modules and six narrow of one, 15 modules in all, and one-module gaps sit between the
        // three characters: 3 × 15 + 2 = 47.
        QCOMPARE(modules.size(), 3 * 15 + 2);
        QVector<bool> a; // A = wnnnnwnnw, bars and spaces alternating
        const QString pattern = QStringLiteral("wnnnnwnnw");
        // Even elements are bars and odd ones spaces; a w element takes three modules, an n
        // element one.
        for (int i = 0; i < pattern.size(); ++i)
            for (int w = 0; w < (pattern.at(i) == QLatin1Char('w') ? 3 : 1); ++w)
                a.append(i % 2 == 0);
        // A starts at module 16, after the 15 modules of the start character and one gap.
        QCOMPARE(modules.mid(16, 15), a);
        // 高 and 水 share their glyphs with radicals in the CJK screen fonts.
        QVector<TBarcodeLabels::Label> labels(40,
                                              {QStringLiteral("高钙矿泉水"),
                                               QStringLiteral("6915861015664"),
                                               8.9});
        const QString file = m_files.filePath(QStringLiteral("labels.pdf"));
        {
            QPdfWriter pdf(file);
            // Paint returns the page count: 40 labels at 27 to a page need 2 pages.
            QCOMPARE(TBarcodeLabels::Paint(labels, &pdf), 2); // 27 labels to an A4 page
        }
        // The PDF's text is what the labels show.
        QProcess pdftotext;
        // Extracts page 1 only, as UTF-8, to standard output.
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-f"),
                         QStringLiteral("1"),
                         QStringLiteral("-l"),
                         QStringLiteral("1"),
                         QStringLiteral("-enc"),
                         QStringLiteral("UTF-8"),
                         file,
                         QStringLiteral("-")});
        // pdftotext must finish within a minute.
        QVERIFY(pdftotext.waitForFinished(60000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        // The first page holds 27 labels, and each shows name, code and price once.
        QCOMPARE(text.count(QStringLiteral("高钙矿泉水")), 27);
        QCOMPARE(text.count(QStringLiteral("6915861015664")), 27);
        QCOMPARE(text.count(QStringLiteral("￥8.9元")), 27);
    }

    void screenshots()
    {
        // Screenshots are only written when QINGSONG_UI_SHOTS names a folder; otherwise the test
        // is skipped.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        TfrmHp list(*m_data, m_rights);
        list.resize(1000, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QVERIFY(list.grab().save(QDir(folder).filePath(QStringLiteral("item-list.png"))));
        bool saved = false;
        runEditor(QStringLiteral("A"), [&](TfrmItemEdit &e) {
            // The grab runs while the editor is open and shown, and the editor is closed after
            // work returns.
            saved = e.grab().save(QDir(folder).filePath(QStringLiteral("item-edit.png")));
        });
        QVERIFY(saved);
    }

    // --- the category window

    // 导出为SQL文本 of the category tree writes the script of the whole table,
    // after the same checks as the list windows make.
    void categorySqlText_data()
    {
        // all shows every category; none filters them all out.
        QTest::addColumn<QString>("shown");  // the categories the tree shows: all, none
        QTest::addColumn<QString>("answer"); // the save dialog: a name, or "" to cancel
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("the whole table") << "all"
                                         << "categories" << true << QStringList();
        QTest::newRow("nothing shown")
            << "none"
            << "" << false << QStringList{QStringLiteral("没有数据,不能导出！")};
        QTest::newRow("save dialog cancelled") << "all"
                                               << "" << false << QStringList();
    }
    void categorySqlText()
    {
        QFETCH(QString, shown);
        QFETCH(QString, answer);
        QFETCH(bool, written);
        QFETCH(QStringList, messages);
        TItemTypeFrm window(*m_data, m_rights);
        window.resize(900, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (shown == u"none") {
            // A filter no ID meets leaves the tree with no rows, so the export refuses with a
            // message and no save dialog; one opening would be unexpected.
            window.ItemType->SetFilter(QStringLiteral("ItemType < 0"));
            window.ItemType->SetFiltered(true);
        }
        // The name is given without extension; the window adds .txt, which is removed first so an
        // old file cannot pass the check.
        const QString path = m_files.filePath(QStringLiteral("categories"));
        QFile::remove(path + QStringLiteral(".txt"));
        QString proposed;
        if (shown == u"all") {
            ModalService::script([&](QDialog *dialog) {
                auto *files = qobject_cast<QFileDialog *>(dialog);
                if (!files)
                    return -1;
                // Keeps the name the dialog proposes before anything is picked.
                proposed = QFileInfo(files->selectedFiles().value(0)).fileName();
                if (answer.isEmpty()) {
                    // Rejecting the dialog writes no file and shows no message.
                    files->reject();
                } else {
                    files->selectFile(path);
                    static_cast<QDialog *>(files)->accept();
                }
                return files->result();
            });
        }
        QVERIFY(window.acExportSql->isVisible());
        window.acExportSql->trigger();
        QCOMPARE(m_messages.texts(), messages);
        if (shown == u"all")
            QCOMPARE(proposed, QStringLiteral("货品类别"));
        QFile file(path + QStringLiteral(".txt"));
        QCOMPARE(file.exists(), written);
        if (!written)
            return;
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Lines end in CRLF, so splitting gives one empty piece after the last line.
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"));
        // One delete line, then an insert and an empty line for each category, then the piece
        // after the last CRLF: N categories give 2N + 2 pieces.
        QCOMPARE(lines.size(), 1 + 2 * m_parentOf.size() + 1);
        QCOMPARE(lines.first(), QStringLiteral("delete from pub_ItemType"));
        int drinks = 0;
        for (int i = 0; i < m_parentOf.size(); ++i) {
            QVERIFY(lines[1 + 2 * i].startsWith(QStringLiteral("insert into pub_ItemType(")));
            QCOMPARE(lines[2 + 2 * i], QString());
            // Exactly one insert carries the name 饮料, so no category is written twice.
            drinks += lines[1 + 2 * i].contains(QStringLiteral(",'饮料',")) ? 1 : 0;
        }
        QCOMPARE(drinks, 1);
    }

    void categoryWindow()
    {
        TItemTypeFrm window(*m_data, m_rights);
        window.resize(900, 560);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("货品类别"));
        QVERIFY(window.acExportSql->isVisible());
        // The window holds every category read in initTestCase.
        QCOMPARE(window.ItemType->RecordCount(), m_parentOf.size());
        const int next
            = serverValue(QStringLiteral("select max(ItemType) from Pub_ItemType")).toInt() + 1;
        window.stDBTree1->setCurrentItem(nodeNamed(window.stDBTree1, QStringLiteral("饮料")));
        // A new category takes the highest ID plus one, its number as code, and the selected 饮料 as
        // parent.
        window.InsertRecord();
        QCOMPARE(window.ItemType->FieldByName(QStringLiteral("ItemType"))->AsInteger(), next);
        QCOMPARE(window.ItemType->FieldByName(QStringLiteral("TypeCode"))->AsString(),
                 QString::number(next));
        QCOMPARE(window.ItemType->FieldByName(QStringLiteral("ParentName"))->AsString(),
                 QStringLiteral("饮料"));
        // An emptied code is refused.
        window.ItemType->FieldByName(QStringLiteral("TypeCode"))->SetAsString(QString());
        window.ItemType->FieldByName(QStringLiteral("TypeName"))
            ->SetAsString(QStringLiteral("功能饮料"));
        QVERIFY(!window.Save());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("类型代码不能为空")});
        window.ItemType->FieldByName(QStringLiteral("TypeCode"))->SetAsString(QStringLiteral("0206"));
        QVERIFY(window.Save());
        // The saved row holds the new code and the parent 13, 饮料's ID.
        QCOMPARE(serverValue(
                     QStringLiteral(
                         "select TypeCode & '|' & ParentCode from Pub_ItemType where ItemType = %1")
                         .arg(next))
                     .toString(),
                 QStringLiteral("0206|13"));
        // A category with items is not deleted.
        window.stDBTree1->setCurrentItem(nodeNamed(window.stDBTree1, QStringLiteral("饼干糕点")));
        m_messages.clear();
        // 饼干糕点 has items, so DeleteRecord refuses and returns false.
        QVERIFY(!window.DeleteRecord());
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("该数据已被引用,不能删除！")});
    }
};

// QTEST_MAIN builds the QApplication the windows need; the moc include is needed because tst_Items
// declares Q_OBJECT in this file.
QTEST_MAIN(tst_Items)
#include "tst_items.moc"
