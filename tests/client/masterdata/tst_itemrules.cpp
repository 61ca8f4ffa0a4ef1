// Rules that keep the items sound against a real server: item numbers and
// bar codes that the till scans lead to one item only, a category is never
// given an empty name from the list's tree, and 更新助记码 writes the code
// of every item's name to the server.
#include "ClientFixture.h"
#include "ItemEditorRun.h"
#include "ServerFixture.h"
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
#include "client/ui/DBTreeView.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>

using Button = MessageService::Button;

namespace {

// Types over the box's text as the keyboard would.
void type(QLineEdit *edit, const QString &text)
{
    // Clears the box with select-all and Delete, then sends each character as a press and release
    // carrying only its text, so characters with no Qt key code, such as Chinese, still reach the
    // box as typed.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &name)
{
    // Searches children as well as top-level nodes for an exact text match and returns the first,
    // or null when there is none.
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

class tst_ItemRules : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    QTemporaryDir m_files;
    // Built in initTestCase from m_home and the server's port; every test reads and writes the
    // server through it.
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;

    // The shared Hp dataset that the editor and the list work on; openItems reloads it from the
    // server.
    DataSet *hp() const { return m_data->dataSet(QStringLiteral("Hp")); }

    // Asks the server directly rather than an open dataset, so a check sees only what was written.
    QVariant serverValue(const QString &sql) { return ::serverValue(*m_data, sql); }

    // Closed before the command changes and reopened with items ordered by BH and each category's
    // name joined as aHPLBMC.
    void openItems()
    {
        hp()->Close();
        hp()->SetCommandText(QStringLiteral(
            " select H.*, C.TypeName as aHPLBMC from HP H left join  Pub_ItemType  C on "
            "H.HPLBID=C.ItemType WHERE 1= 1  order by H.BH"));
        hp()->Open();
    }

    // mode is A for a new item or M to change the current Hp record; work runs while the editor is
    // open.
    int runEditor(const QString &mode, const std::function<void(TfrmItemEdit &)> &work)
    {
        return runItemEditor(*m_data, m_rights, hp(), mode, work);
    }

    // Category 饼干糕点 (3) and unit 个: what a new item needs beside its name.
    void completeItem(TfrmItemEdit &e)
    {
        // The category picker is modal: the script selects 饼干糕点 in its tree and clicks 确定, so
        // PickCategory must return true.
        ModalService::script([](QDialog *dialog) {
            auto *picker = static_cast<TSearchModalFrm *>(dialog);
            picker->Tree->setCurrentItem(nodeNamed(picker->Tree, QStringLiteral("饼干糕点")));
            picker->btnOk->click();
            return dialog->result();
        });
        QVERIFY(e.PickCategory());
        e.FillUnits();
        e.DW->setCurrentIndex(e.DW->findText(QStringLiteral("个")));
        // setCurrentIndex does not emit activated, which Qt sends only on user choice, so it is
        // emitted here to run what the editor does when a unit is picked.
        Q_EMIT e.DW->activated(e.DW->currentIndex());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The server must be up first, because connectedData needs its port.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.SetUser(QStringLiteral("1"),
                         QStringLiteral("SYS"),
                         QStringLiteral("SYS"),
                         QString(),
                         QStringLiteral("(1)"));
    }
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        // Deleting IDs above 200 also removes item 201 left by an earlier test, so the insert
        // below does not add it twice.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from HP where ID > 200")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from hp_pict")));
        // Gives item 2 a known number and bar code, which the M rows of codesAreUnique save or
        // clash with.
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("update HP set BH = '0002', BARCODE = '6915861391379' where ID = 2")));
        // An item without a bar code, as many have.
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into HP(ID,BH,BARCODE,PM,DW,HPLBID) values(201,'0201','','散装糖果','个',3)")));
        openItems();
        m_messages.clear();
        ModalService::reset();
    }
    void cleanup()
    {
        // Fails a test that met a modal dialog it had not scripted or left a script that no dialog
        // used.
        QCOMPARE(ModalService::unexpected(), QStringList());
        QCOMPARE(ModalService::pending(), 0);
    }

    // --- numbers and bar codes

    void codesAreUnique_data()
    {
        QTest::addColumn<QString>("mode"); // "A": a new item; "M": item 2 changed
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message"); // empty: saved
        const QString numberTaken = QStringLiteral("【货品编号】不能重复，请重新输入！");
        const QString barcodeTaken = QStringLiteral("【条形码】不能重复，请重新输入！");
        QTest::newRow("new item with another's number") << "A"
                                                        << "0001"
                                                        << "2900000000017" << numberTaken;
        QTest::newRow("new item with another's bar code") << "A"
                                                          << "N0301"
                                                          << "6915861015664" << barcodeTaken;
        // An empty bar code is not a duplicate: item 201 also has none, yet this item saves.
        QTest::newRow("new item without a bar code beside another without") << "A"
                                                                            << "N0302"
                                                                            << "" << QString();
        QTest::newRow("new item with fresh codes") << "A"
                                                   << "N0303"
                                                   << "2900000000024" << QString();
        // An item saved with its own number and bar code does not clash with itself.
        QTest::newRow("item saved with its own codes") << "M"
                                                       << "0002"
                                                       << "6915861391379" << QString();
        QTest::newRow("item given another's number") << "M"
                                                     << "0003"
                                                     << "6915861391379" << numberTaken;
        QTest::newRow("item given another's bar code") << "M"
                                                       << "0002"
                                                       << "6915861009496" << barcodeTaken;
    }
    void codesAreUnique()
    {
        QFETCH(QString, mode);
        QFETCH(QString, number);
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        if (mode == u"M")
            QVERIFY(hp()->Locate(QStringLiteral("ID"), 2));
        QString id;
        runEditor(mode, [&](TfrmItemEdit &e) {
            // The ID is read inside the editor before saving, so a new item's row can be looked up
            // on the server afterwards.
            id = e.EditDataSet()->FieldByName(QStringLiteral("ID"))->AsString();
            type(e.RzDBEdit_ID, number);
            type(e.RzDBEdit_Barcode, barcode);
            if (mode == u"A") {
                type(e.RzDBEdit_Name, QStringLiteral("编号测试货品"));
                completeItem(e);
            }
            e.btnOk_NewClick();
            QCOMPARE(e.isVisible(), !message.isEmpty()); // refused: the editor stays
        });
        QCOMPARE(m_messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // Joins BH and BARCODE on the server; a refused new item has no row, so the value is null.
        const QVariant stored = serverValue(
            QStringLiteral("select BH & '|' & BARCODE from HP where ID = ") + id);
        if (message.isEmpty())
            QCOMPARE(stored.toString(), number + QLatin1Char('|') + barcode);
        else if (mode == u"A")
            QVERIFY(stored.isNull());
        else
            QCOMPARE(stored.toString(), QStringLiteral("0002|6915861391379"));
    }

    // 后一 with "save the change?" answered Yes saves as 确定 does: the same
    // refusal, and the editor stays on the record.
    void codesAreUniqueWhenMoving()
    {
        // Answering Yes to 是否保存对当前资料的修改? runs the same check, which refuses 0003: the editor stays
        // on item 2 instead of moving, and the later 确定 gives the refusal again, so three messages
        // are expected in that order.
        QVERIFY(hp()->Locate(QStringLiteral("ID"), 2));
        runEditor(QStringLiteral("M"), [&](TfrmItemEdit &e) {
            type(e.RzDBEdit_ID, QStringLiteral("0003"));
            m_messages.answers = {Button::Yes};
            e.btnNext_New->click();
            QCOMPARE(e.EditDataSet()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
            // Still refused when saved afterwards with 确定.
            e.btnOk_NewClick();
            QVERIFY(e.isVisible());
        });
        QCOMPARE(m_messages.texts(),
                 (QStringList{QStringLiteral("是否保存对当前资料的修改?"),
                              QStringLiteral("【货品编号】不能重复，请重新输入！"),
                              QStringLiteral("【货品编号】不能重复，请重新输入！")}));
        // Neither attempt wrote 0003 to the server.
        QCOMPARE(serverValue(QStringLiteral("select BH from HP where ID = 2")).toString(),
                 QStringLiteral("0002"));
    }

    // --- categories from the list's tree

    void categoryNameRequired_data()
    {
        QTest::addColumn<QString>("command"); // "修改类别" or "新增类别"
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("renamed to nothing") << "修改类别"
                                            << "" << false;
        QTest::newRow("renamed to blanks") << "修改类别"
                                           << "   " << false;
        QTest::newRow("renamed") << "修改类别"
                                 << "糖果" << true;
        QTest::newRow("added without a name") << "新增类别"
                                              << "" << false;
        QTest::newRow("added") << "新增类别"
                               << "糖果" << true;
    }
    void categoryNameRequired()
    {
        QFETCH(QString, command);
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        // Removes categories above 35 and adds 散货 as 40 under parent 0, so every row starts from
        // one known node; the same delete at the end clears what the test added.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from Pub_ItemType where ItemType > 35")));
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into Pub_ItemType(ItemType,TypeName,ParentCode) values(40,'散货',0)")));
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Both tree commands act on the current node, 散货.
        list.stDBTree1->setCurrentItem(nodeNamed(list.stDBTree1, QStringLiteral("散货")));
        bool stayed = false;
        // The script fills in the name and clicks 确定; a refused dialog stays visible, so it is
        // closed with 取消 to let the menu command return.
        ModalService::script([&](QDialog *dialog) {
            auto *edit = static_cast<TfrmItemTypeEdit *>(dialog);
            edit->edName->setText(name);
            edit->btnOk->click();
            stayed = dialog->isVisible();
            if (stayed)
                edit->btnCancel->click();
            return dialog->result();
        });
        (command == u"修改类别" ? list.mnuEditType : list.mnuAddType)->trigger();
        QCOMPARE(stayed, !accepted);
        QCOMPARE(m_messages.texts(),
                 accepted ? QStringList()
                          : QStringList{QStringLiteral("字段 [类型名称] 不能为空！")});
        const int count = serverValue(QStringLiteral(
                                          "select count(*) from Pub_ItemType where ItemType >= 40"))
                              .toInt();
        const QString forty = serverValue(
                                  QStringLiteral(
                                      "select TypeName from Pub_ItemType where ItemType = 40"))
                                  .toString();
        // A new category adds a second row at 40 or above and a rename changes 40's name; any
        // refusal, blanks included, leaves one row still named 散货.
        QCOMPARE(count, command == u"新增类别" && accepted ? 2 : 1);
        QCOMPARE(forty, command == u"修改类别" && accepted ? name : QStringLiteral("散货"));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from Pub_ItemType where ItemType > 35")));
    }

    // --- 更新助记码

    // Codes changed by hand and names changed since get the code of the
    // name, read back from the server; the list at work (active, its picture
    // window showing the current item's picture) does not disturb it.
    void updateMnemonicsReachesTheServer()
    {
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString file = m_files.filePath(QStringLiteral("p.jpg"));
        QVERIFY(picture.save(file, "JPG"));
        // Codes set by hand to X on items 1 to 3, and item 201's name changed while its old code
        // is kept, give the command rows whose code differs from their name's.
        QVERIFY(m_data->ExecSQL(QStringLiteral("update HP set ZJM = 'X' where ID <= 3")));
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("update HP set PM = '北京朝阳区特产', ZJM = 'SZTG' where ID = 201")));
        TfrmHp list(*m_data, m_rights);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Every listed item gets the picture, so the picture window has one to show for whichever
        // row is current while the command runs.
        for (list.ListDataSet->First(); !list.ListDataSet->Eof(); list.ListDataSet->Next())
            QVERIFY(
                list.PictureStore()
                    ->Store(list.ListDataSet->FieldByName(QStringLiteral("ID"))->AsString(), file));
        list.ListDataSet->First();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.mnuUpdateZJM->trigger();

        // A new dataset read from the server, not the list's, shows that the codes were written
        // there.
        std::unique_ptr<DataSet> fresh(m_data->NewTmpDataSet(nullptr));
        QVERIFY(m_data->OpenSQL(fresh.get(), QStringLiteral("select ID, PM, ZJM from HP"), true));
        QStringList wrong;
        for (fresh->First(); !fresh->Eof(); fresh->Next()) {
            const QString pm = fresh->FieldByName(QStringLiteral("PM"))->AsString();
            // Mnemonic gives the code each name should have; each ID that differs is collected, so
            // a failure names the items.
            if (fresh->FieldByName(QStringLiteral("ZJM"))->AsString() != Mnemonic(pm))
                wrong << fresh->FieldByName(QStringLiteral("ID"))->AsString();
        }
        QCOMPARE(fresh->RecordCount(), 201);
        QCOMPARE(wrong, QStringList());
        // The changed name's code is also checked by value, so Mnemonic and the command cannot
        // agree on a wrong code unnoticed.
        QCOMPARE(serverValue(QStringLiteral("select ZJM from HP where ID = 201")).toString(),
                 QStringLiteral("BJCYQ"));
        // Codes of items 1 to 3 are set back to fixed values after the command, so other tests
        // meet the same codes.
        QVERIFY(m_data->ExecSQL(QStringLiteral("update HP set ZJM = 'SDBG' where ID = 1")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("update HP set ZJM = 'JXBG' where ID = 2")));
        QVERIFY(m_data->ExecSQL(QStringLiteral("update HP set ZJM = 'WHBG' where ID = 3")));
    }
};

QTEST_MAIN(tst_ItemRules)
#include "tst_itemrules.moc"
