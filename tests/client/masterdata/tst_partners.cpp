// Customers and suppliers against a real server: the search row (code, short
// name, mnemonic code), the area tree, select mode, the editors (defaults,
// the name box filling the full name and the mnemonic code, required and
// duplicate checks, the receivable read back after a save) and deleting with
// and without a bill that names the partner.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/AreaTree.h"
#include "client/masterdata/ComEdit.h"
#include "client/masterdata/CustomerCard.h"
#include "client/masterdata/CustomerEdit.h"
#include "client/masterdata/Customers.h"
#include "client/masterdata/EmployeeEdit.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/SupplierEdit.h"
#include "client/masterdata/Suppliers.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/GridModel.h"
#include "client/ui/ModalForm.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Button = MessageService::Button;

namespace {

// Types over the box's text as the keyboard (or the input method) would.
void type(QLineEdit *edit, const QString &text)
{
    // Selecting all and deleting first makes the typed text replace the box's content rather than
    // add to it, so an empty text leaves the box empty.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // Each character goes out as a press with Qt::Key_unknown that carries only the text, then
        // a matching release, so characters with no key code, such as Chinese ones, reach the box
        // the way input-method text would.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Sends a tab-reason FocusOut straight to the box without moving real focus, so any handler that
// runs when a box is left (such as the name box filling the full name and mnemonic) runs now, and
// may be run again on the same box.
void leave(QWidget *box)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// The values of one column of the list's rows, in order.
QStringList column(DataSet *ds, const QString &field)
{
    // Walks the dataset from First to Eof, which leaves its cursor past the last row; a caller
    // that reads the current row afterwards has to Locate it again.
    QStringList values;
    for (ds->First(); !ds->Eof(); ds->Next())
        values << ds->FieldByName(field)->AsString();
    return values;
}

} // namespace

// One instance shares a server started once in initTestCase and the client data connected to it;
// each test opens its own windows, seeds rows through raw SQL and puts changed rows back at its
// end so later tests see the demo data.
class tst_Partners : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase; sql, exec and value send statements to it directly, not through the
    // client, to seed rows before a window loads and to check what a save wrote.
    ServerFixture m_server;
    // Its path is passed to connectedData as the client's home folder.
    QTemporaryDir m_home;
    // Built in initTestCase and reset in cleanupTestCase before the message and modal services are
    // switched back, so no window data outlives them.
    std::unique_ptr<TData> m_data;
    // Default-constructed and passed by reference to each list window.
    TSystemFunctionRight m_rights;
    // Installed as the message service: it records each message shown, and questions take their
    // answers from its answers queue, which remove fills with Yes.
    RecordingMessageService m_messages;

    // sql returns the trimmed output and ignores failure, so it is used for cleanup; exec reports
    // only a zero exit code and is used where a statement must succeed.
    QString sql(const QString &statement) { return m_server.sql(statement).out.trimmed(); }
    bool exec(const QString &statement) { return m_server.sql(statement).exitCode == 0; }
    // The value of a one-value query, below its column name line.
    QString value(const QString &statement) { return sql(statement).section(QLatin1Char('\n'), 1); }

    // Any kind other than "cust" gives the supplier list. The fixed size and show() lay out the
    // tree panel and grid before a test reads them; the caller owns the window.
    std::unique_ptr<TfrmComJbzl> list(const QString &kind)
    {
        std::unique_ptr<TfrmComJbzl> window;
        if (kind == QLatin1String("cust"))
            window = std::make_unique<TfrmCust>(*m_data, m_rights);
        else
            window = std::make_unique<TfrmVendCust>(*m_data, m_rights);
        window->resize(1100, 600);
        window->show();
        return window;
    }

    // Runs the list's editor (新增 or 编辑) with work done while it is open.
    void runEditor(TfrmComJbzl &window, bool add, const std::function<void(TfrmComEdit &)> &work)
    {
        // Registers a handler for the next modal dialog. After work runs, a dialog still visible
        // counts as Rejected; otherwise the result the dialog set is returned, so work that
        // presses neither OK nor Cancel yields Rejected.
        ModalService::script([&work](QDialog *dialog) {
            work(*static_cast<TfrmComEdit *>(dialog));
            return dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
        });
        // The script has to be registered before aNewExecute or aModifyExecute opens the editor;
        // cleanup then checks that no script was left unused.
        add ? window.aNewExecute() : window.aModifyExecute();
    }

private Q_SLOTS:
    // The server starts first because connectedData needs its port; the message service and
    // scripted modals are set up before any window opens, so no real dialog can block the run.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
    }
    // Tears down in the reverse order of initTestCase: the data goes before the two services are
    // switched back.
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    // Each test starts with no recorded messages, no queued answers and no scripted dialogs left
    // over from the test before it.
    void init()
    {
        m_messages.clear();
        m_messages.answers.clear();
        ModalService::reset();
    }
    void cleanup()
    {
        // A dialog shown with no script waiting, or a script that no dialog used, fails the test
        // that just ran.
        QCOMPARE(ModalService::unexpected(), QStringList());
        QCOMPARE(ModalService::pending(), 0);
    }

    // Name text matches only at the start of MC: 好邻 finds 好邻里便利店, while 超市, the end of 万家福超市,
    // finds nothing. Lower-case wjf still finds 万家福超市 by its mnemonic, and an empty text lists all
    // 31 customers or all 20 suppliers.
    void search_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names"); // the rows' MC; one "*N" entry: N rows
        QTest::newRow("customer by code") << "cust"
                                          << "0002" << QStringList{"万家福超市"};
        QTest::newRow("customer by name") << "cust"
                                          << "好邻" << QStringList{"好邻里便利店"};
        QTest::newRow("customer by mnemonic, lower case typed")
            << "cust"
            << "wjf" << QStringList{"万家福超市"};
        QTest::newRow("customer by a name's start only") << "cust"
                                                         << "超市" << QStringList{};
        QTest::newRow("customers by a code prefix") << "cust"
                                                    << "002" << QStringList{"*10"};
        QTest::newRow("every customer") << "cust"
                                        << "" << QStringList{"*31"};
        QTest::newRow("supplier by code") << "vend"
                                          << "0003" << QStringList{"金穗粮油"};
        QTest::newRow("supplier by name") << "vend"
                                          << "清泉" << QStringList{"清泉饮品"};
        QTest::newRow("supplier by mnemonic") << "vend"
                                              << "htyl" << QStringList{"恒通饮料"};
        QTest::newRow("every supplier") << "vend"
                                        << "" << QStringList{"*20"};
    }
    // Sets the search box text and clicks 查找, then reads the MC column of the list's dataset in
    // row order.
    void search()
    {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        auto window = list(kind);
        window->RzBtnNo->setText(text);
        QTest::mouseClick(window->btnFind, Qt::LeftButton);
        const QStringList rows = column(window->ListDataSet, QStringLiteral("MC"));
        // For a "*N" entry, mid(1) drops the star and toInt gives the expected count: "*31" gives
        // 31; any other list is compared in order.
        if (names.size() == 1 && names.first().startsWith(QLatin1Char('*')))
            QCOMPARE(rows.size(), names.first().mid(1).toInt());
        else
            QCOMPARE(rows, names);
        // A search that finds nothing must still show no message; the failure text lists whatever
        // was shown.
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    }

    // Area keys are strings; an empty key stands for the root. 浙江省 (key 2) lists 24 customers,
    // more than 宁波市 (key 4) alone, and the root lists all 31, the same count as the empty search.
    void areaTree_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("area"); // empty: the root
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("firstName");
        QTest::newRow("customers of 浙江省 and its cities") << "cust"
                                                            << "2" << 24 << "万家福超市";
        QTest::newRow("customers of 宁波市") << "cust"
                                             << "4" << 3 << "嘉园酒店";
        QTest::newRow("an area without customers") << "cust"
                                                   << "14" << 1 << "宏图贸易";
        QTest::newRow("every customer at the root") << "cust"
                                                    << "" << 31 << "散客";
        QTest::newRow("suppliers of 江苏省 and its cities") << "vend"
                                                            << "10" << 3 << "禾丰食品";
        QTest::newRow("suppliers of 杭州市") << "vend"
                                             << "3" << 3 << "顺达食品";
        QTest::newRow("every supplier at the root") << "vend"
                                                    << "" << 20 << "顺达食品";
    }
    void areaTree()
    {
        QFETCH(QString, kind);
        QFETCH(QString, area);
        QFETCH(int, rows);
        QFETCH(QString, firstName);
        auto window = list(kind);
        // The area tree lives in the left panel, so that panel has to be visible for the tree to
        // be used.
        QVERIFY(window->PanelLeft->isVisible());
        DBTreeView *tree = window->stDBTree1;
        // The root is the first top-level item; any other node is looked up by its key, and a key
        // with no node fails the test here.
        QTreeWidgetItem *node = area.isEmpty() ? tree->topLevelItem(0) : tree->NodeForKey(area);
        QVERIFY(node);
        // Away first, so that choosing the node is a change.
        tree->setCurrentItem(tree->NodeForKey(QStringLiteral("13")));
        tree->setCurrentItem(node);
        // The count is read right after the current item changes, so the list reloads for the
        // chosen area before setCurrentItem returns.
        QCOMPARE(window->ListDataSet->RecordCount(), rows);
        window->ListDataSet->First();
        QCOMPARE(window->ListDataSet->FieldByName(QStringLiteral("MC"))->AsString(), firstName);
    }

    // The seeding has to run before list() because the window loads its rows when it opens. With
    // QMJE 500 and YXJE 120 the list's aSJJE is 500 - 120 = 380, and level 3 shows as 金卡会员.
    void listShowsLevelAndBalance()
    {
        QVERIFY(exec("update KH set LevelID = 3, QMJE = 500, YXJE = 120 where ID = 7"));
        auto window = list(QStringLiteral("cust"));
        QVERIFY(window->ListDataSet->Locate(QStringLiteral("ID"), 7));
        QCOMPARE(window->ListDataSet->FieldByName(QStringLiteral("VIPName"))->AsString(),
                 QStringLiteral("金卡会员"));
        QCOMPARE(window->ListDataSet->FieldByName(QStringLiteral("aSJJE"))->AsFloat(), 380.0);
        QCOMPARE(window->ListDataSet->FieldByName(QStringLiteral("aDQMC"))->AsString(),
                 QStringLiteral("杭州市"));
        // Puts row 7 back; sql ignores failure here.
        sql("update KH set LevelID = Null, QMJE = 0, YXJE = 0 where ID = 7");
    }

    // Only customers are checked for a price level; the supplier row's empty value is not read.
    void selectMode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("bh");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("priceLevel");
        QTest::newRow("customer with its price level") << "cust"
                                                       << "0009"
                                                       << "9"
                                                       << "恒达科技"
                                                       << "会员价";
        QTest::newRow("retail customer") << "cust"
                                         << "0012"
                                         << "12"
                                         << "滨江实验小学"
                                         << "零售价";
        QTest::newRow("supplier") << "vend"
                                  << "0007"
                                  << "7"
                                  << "清泉饮品"
                                  << "";
    }
    // The window is not shown by list(): select mode is set first and ShowModal opens it. The
    // script picks the row by BH and calls SelectExit, which has to end the dialog as Accepted and
    // fill Selected, SelectedID and SelectedName.
    void selectMode()
    {
        QFETCH(QString, kind);
        QFETCH(QString, bh);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, priceLevel);
        std::unique_ptr<TfrmComJbzl> window;
        if (kind == QLatin1String("cust"))
            window = std::make_unique<TfrmCust>(*m_data, m_rights);
        else
            window = std::make_unique<TfrmVendCust>(*m_data, m_rights);
        window->SetSelectMode(true);
        ModalService::script([&](QDialog *dialog) {
            window->ListDataSet->Locate(QStringLiteral("BH"), bh);
            window->SelectExit();
            return dialog->result();
        });
        QCOMPARE(window->ShowModal(), int(QDialog::Accepted));
        QVERIFY(window->Selected);
        QCOMPARE(window->SelectedID, id);
        QCOMPARE(window->SelectedName, name);
        // The cast succeeds only for the customer list, so SelectedPriceLevel is checked only
        // there.
        if (auto *customers = qobject_cast<TfrmCust *>(window.get()))
            QCOMPARE(customers->SelectedPriceLevel, priceLevel);
    }

    void addFillsNamesAndDefaults_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::newRow("customer") << "cust"
                                  << "KH";
        QTest::newRow("supplier") << "vend"
                                  << "GYS";
    }
    // The next ID is read before the editor opens. With max(ID) 31, a new partner gets ID 32 and
    // BH "0032"; rightJustified pads to four places but does not cut, so ID 12345 would give
    // "12345".
    void addFillsNamesAndDefaults()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        const int next = value("select max(ID) from " + table).toInt() + 1;
        auto window = list(kind);
        runEditor(*window, true, [&](TfrmComEdit &e) {
            DataSet *ds = e.EditDataSet();
            QCOMPARE(ds->State(), DataSetState::Insert);
            QCOMPARE(ds->FieldByName("ID")->AsInteger(), next);
            QCOMPARE(ds->FieldByName("BH")->AsString(),
                     QString::number(next).rightJustified(4, '0'));
            if (kind == QLatin1String("cust"))
                QCOMPARE(ds->FieldByName("PriceLevel")->AsString(), QStringLiteral("批发价"));
            // Typing the short name and leaving the box fills QC with the same text and ZJM with
            // the mnemonic BJCYS.
            auto *name = e.findChild<DBEdit *>("RzDBEdit_Name");
            type(name, QStringLiteral("北京朝阳商行"));
            leave(name);
            QCOMPARE(ds->FieldByName("QC")->AsString(), QStringLiteral("北京朝阳商行"));
            QCOMPARE(ds->FieldByName("ZJM")->AsString(), QStringLiteral("BJCYS"));
            // Filled names are not overwritten when the box is left again.
            auto *fullName = e.findChild<DBEdit *>("RzDBEdit_QC");
            type(fullName, QStringLiteral("北京朝阳商行有限公司"));
            leave(fullName);
            // Leaving the name box again after QC was changed must keep the new full name.
            leave(name);
            QCOMPARE(ds->FieldByName("QC")->AsString(), QStringLiteral("北京朝阳商行有限公司"));
            // SelectKey(11) sets DQID to 11, and the editor's aDQMC shows that area's name at
            // once.
            QVERIFY(e.findChild<DBLookupCombo *>("RzDBLookupCombo_DQ")->SelectKey(11));
            QCOMPARE(ds->FieldByName("aDQMC")->AsString(), QStringLiteral("南京市"));
            // Saves the new row; the checks after runEditor read it back from the server by MC.
            e.btnOk_NewClick();
        });
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
        // The statement joins QC, ZJM and DQID with & into one '|'-separated value, so one
        // comparison checks all three.
        QCOMPARE(value("select QC & '|' & ZJM & '|' & DQID from " + table
                       + " where MC = '北京朝阳商行'"),
                 QStringLiteral("北京朝阳商行有限公司|BJCYS|11"));
        if (kind == QLatin1String("cust"))
            QCOMPARE(value("select PriceLevel from KH where MC = '北京朝阳商行'"),
                     QStringLiteral("批发价"));
        // Removes the added row by its short name so the next data row and later max(ID) reads
        // start from the demo rows.
        sql("delete from " + table + " where MC = '北京朝阳商行'");
    }

    // The small button beside the area box shows "地区资料" modally; an area
    // added there can be chosen at once.
    void areaButtonShowsTheAreaWindow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("customer") << "cust";
        QTest::newRow("supplier") << "vend";
    }
    // The inner script is registered while the editor is open, so it serves the second modal
    // dialog, the area window, not the editor. Its -1, -2 and -3 mark which step failed and differ
    // from Accepted and Rejected.
    void areaButtonShowsTheAreaWindow()
    {
        QFETCH(QString, kind);
        auto window = list(kind);
        QString caption;
        bool offered = false;
        runEditor(*window, true, [&](TfrmComEdit &e) {
            ModalService::script([&](QDialog *host) {
                caption = host->windowTitle();
                auto *areas = host->findChild<TfrmDq *>();
                if (!areas)
                    return -1;
                areas->InsertRecord();
                areas->dsDq->FieldByName("MC")->SetAsString(QStringLiteral("新开发区"));
                if (!areas->Save())
                    return -2;
                areas->acReturn->trigger(); // 返回 ends the dialog
                return host->isVisible() ? -3 : host->result();
            });
            e.findChild<QToolButton *>("btnNewDq")->click();
            // Looks for the new area in the client's shared Dq dataset right after the area window
            // closes, without reopening the editor, so the area box can offer it at once.
            offered = m_data->dataSet(QStringLiteral("Dq"))
                          ->Locate(QStringLiteral("MC"), QStringLiteral("新开发区"));
            // Cancelling keeps the new partner from being saved; only the area row remains, and it
            // is deleted below.
            e.btnCancel_NewClick();
        });
        QCOMPARE(caption, QStringLiteral("地区资料"));
        // Index 0 is the editor itself, so index 1 is the area window.
        QCOMPARE(ModalService::shown().value(1), QStringLiteral("TfrmDq"));
        QVERIFY(offered);
        QVERIFY(exec("delete from DQ where MC = '新开发区'"));
    }

    // The customer card, as a bill window opens it through the window
    // factory: the captions and the customer's values beside them.
    void customerCard_data()
    {
        QTest::addColumn<qlonglong>("id");
        QTest::addColumn<QString>("close"); // how the user closes it
        QTest::newRow("demo customer, 关闭") << qlonglong(2) << "button";
        QTest::newRow("another customer, Esc") << qlonglong(3) << "escape";
        QTest::newRow("a customer no longer there") << qlonglong(99999) << "button";
    }
    // Registers the master data windows into the global WindowFactory for this test only.
    void customerCard()
    {
        QFETCH(qlonglong, id);
        QFETCH(QString, close);
        TWorkspace workspace;
        workspace.setData(m_data.get());
        const QStringList before = WindowFactory::Names();
        RegisterMasterDataWindows(workspace);
        // What the registration installed goes with the workspace.
        auto forget = qScopeGuard([&before] {
            for (const QString &name : WindowFactory::Names())
                if (!before.contains(name))
                    WindowFactory::Unregister(name);
            TfrmComEdit::SetComboBoxFiller({});
            TfrmEmployeeEdit::SetMnemonicRule(nullptr);
        });
        QCOMPARE(WindowFactory::KindOf(QStringLiteral("TfrmKhXx")), WindowFactory::Kind::Modal);
        const QStringList fields{"QC", "DZ", "DH", "NSH", "KHYH", "YHZH"};
        QStringList expected;
        const QString row = value("select QC & '|' & DZ & '|' & DH & '|' & NSH & '|' & KHYH & "
                                  "'|' & YHZH from KH where ID = "
                                  + QString::number(id));
        // An ID with no row, such as 99999, makes the query return nothing, so six empty boxes are
        // expected; otherwise the joined row is split back on '|'.
        expected = row.isEmpty() ? QStringList(fields.size(), QString()) : row.split('|');
        if (id == 2)
            QVERIFY(!expected.first().isEmpty()); // the demo customer has a full name
        QString title;
        QStringList captions, values;
        bool closeIsDefault = false;
        // For each field the card needs a label lblX and a box edtX; a missing one returns -1. The
        // captions and box texts are gathered in field order.
        ModalService::script([&](QDialog *card) {
            title = card->windowTitle();
            for (const QString &field : fields) {
                auto *label = card->findChild<QLabel *>("lbl" + field);
                auto *box = card->findChild<QLineEdit *>("edt" + field);
                if (!label || !box)
                    return -1;
                captions << label->text();
                values << box->text();
            }
            auto *button = card->findChild<QPushButton *>("btnClose");
            // Passes only if the button exists, is the default button and reads 关闭.
            closeIsDefault = button && button->isDefault() && button->text() == u"关闭";
            if (close == u"escape")
                QTest::keyClick(card, Qt::Key_Escape);
            else if (button)
                button->click();
            return card->isVisible() ? -2 : card->result();
        });
        // The factory builds the card and CustomerID is set as a property before ShowModalForm
        // shows it; a null card is returned unchanged.
        const bool shown = ShowModalForm([id] {
            QWidget *card = WindowFactory::Create(QStringLiteral("TfrmKhXx"));
            if (card)
                card->setProperty("CustomerID", id);
            return card;
        });
        // Closing with 关闭 is expected to report true, closing with Esc false.
        QCOMPARE(shown, close == u"button");
        QCOMPARE(title, QStringLiteral("客户资料"));
        QCOMPARE(captions,
                 QStringList({"客户全称：",
                              "地    址：",
                              "电    话：",
                              "纳 税 号：",
                              "开户银行：",
                              "银行帐号："}));
        QCOMPARE(values, expected);
        QVERIFY(closeIsDefault);
        // The card takes the scratch dataset from the pool while it loads; the dataset must be
        // inactive again once the card is closed.
        QVERIFY(!m_data->GetTmpDataSet()->Active()); // the scratch dataset went back to the pool
    }

    void bankPage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("fields"); // the boxes of the page, in order
        QTest::newRow("customer, with the credit limit")
            << "cust"
            << "KH" << QStringList{"YHZH", "KHYH", "NSH", "XYED", "BZ"};
        QTest::newRow("supplier") << "vend"
                                  << "GYS" << QStringList{"YHZH", "KHYH", "NSH", "BZ"};
    }
    // Edits partner 2's bank page. The loop types by field: YHZH, KHYH and NSH take typed 0 to 2,
    // XYED takes "50000" and BZ takes the remark, so the supplier's BZ at position 3 still gets
    // typed 4.
    void bankPage()
    {
        QFETCH(QString, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, fields);
        const QStringList typed{QStringLiteral("6222 0210 0112 3456"),
                                QStringLiteral("工商银行西湖支行"),
                                QStringLiteral("91330106MA2B0C1D2E"),
                                QStringLiteral("50000"),
                                QStringLiteral("月结 30 天")};
        auto window = list(kind);
        QVERIFY(window->ListDataSet->Locate(QStringLiteral("ID"), 2));
        QStringList captions;
        runEditor(*window, false, [&](TfrmComEdit &e) {
            auto *page = e.findChild<QWidget *>(QStringLiteral("TabSheet_YHXX"));
            QVERIFY(page);
            QCOMPARE(e.RzPageClient->tabText(e.RzPageClient->indexOf(page)),
                     QStringLiteral("银行信息"));
            // The page must hold exactly the listed boxes, so an extra box on it fails here.
            const QList<DBEdit *> boxes = page->findChildren<DBEdit *>();
            QCOMPARE(boxes.size(), fields.size());
            e.RzPageClient->setCurrentWidget(page);
            for (int i = 0; i < fields.size(); ++i) {
                auto *box = page->findChild<DBEdit *>(QStringLiteral("RzDBEdit_") + fields.at(i));
                QVERIFY2(box, qPrintable(fields.at(i)));
                QCOMPARE(box->DataField(), fields.at(i));
                auto *form = qobject_cast<QFormLayout *>(page->layout());
                QVERIFY(form);
                // Row i of the form layout must hold the box for field i, so the page's order of
                // rows is checked along with its captions.
                QCOMPARE(form->itemAt(i, QFormLayout::FieldRole)->widget(), box);
                captions << qobject_cast<QLabel *>(form->itemAt(i, QFormLayout::LabelRole)->widget())
                                ->text();
                type(box,
                     fields.at(i) == u"XYED" ? typed.at(3)
                                             : typed.at(fields.at(i) == u"BZ" ? 4 : i));
                leave(box);
            }
            e.btnOk_NewClick();
        });
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
        QStringList expectedCaptions{QStringLiteral("银行帐号"),
                                     QStringLiteral("开户银行"),
                                     QStringLiteral("纳 税 号")};
        if (fields.contains(QStringLiteral("XYED")))
            expectedCaptions << QStringLiteral("信用额度");
        expectedCaptions << QStringLiteral("备    注");
        QCOMPARE(captions, expectedCaptions);
        // Reads back from the server the four text fields both partner kinds have; the credit
        // limit is checked separately, as a number, for customers only.
        QCOMPARE(value("select YHZH & '|' & KHYH & '|' & NSH & '|' & BZ from " + table
                       + " where ID = 2"),
                 QStringList({typed.at(0), typed.at(1), typed.at(2), typed.at(4)})
                     .join(QLatin1Char('|')));
        if (kind == QLatin1String("cust"))
            QCOMPARE(value("select XYED from KH where ID = 2").toDouble(), 50000.0);
    }

    // The supplier list's many columns keep their texts whole; the grid
    // scrolls sideways rather than squeeze them into the window.
    void supplierListKeepsColumnsReadable()
    {
        // The window is made narrower after list() opens it, so the grid has less room than its
        // columns need.
        auto window = list(QStringLiteral("vend"));
        window->resize(900, 560);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        TDBGridEh *grid = window->DBGrid1;
        QVERIFY(grid->model()->rowCount() > 0);
        QHeaderView *header = grid->view()->horizontalHeader();
        // Widths are measured with the grid view's own font, the same font the cells are drawn in.
        const QFontMetrics metrics = grid->view()->fontMetrics();
        int total = 0;
        for (int c = 0; c < grid->ColumnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            total += header->sectionSize(c);
            for (int r = 0; r < grid->model()->rowCount(); ++r) {
                const QString text = grid->model()->cellText(r, c);
                // Every visible column has to be at least as wide as the widest text in it; the
                // failure text shows the text and the column width.
                QVERIFY2(header->sectionSize(c) >= metrics.horizontalAdvance(text),
                         qPrintable(QStringLiteral("%1: %2").arg(text).arg(header->sectionSize(c))));
            }
        }
        // The visible columns together have to be wider than the viewport, so the grid scrolls
        // instead of squeezing them.
        QVERIFY(total > grid->view()->viewport()->width());
        // An empty name with FindDirectChildrenOnly returns the first QScrollBar that is a direct
        // child of the grid.
        auto *bar = grid->findChild<QScrollBar *>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(bar && bar->isVisible());
    }

    // Runs only when QINGSONG_UI_SHOTS names a folder. It saves the list with area 2 chosen, the
    // editor's first page and its bank page for each kind, and the customer card.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        for (const QString &kind : {QStringLiteral("cust"), QStringLiteral("vend")}) {
            auto window = list(kind);
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            // Choosing area 2 reloads the list with that area's partners before the list is
            // grabbed.
            window->stDBTree1->setCurrentItem(window->stDBTree1->NodeForKey(QStringLiteral("2")));
            QVERIFY(window->grab().save(
                QDir(folder).filePath(QStringLiteral("%1-list.png").arg(kind))));
            runEditor(*window, false, [&](TfrmComEdit &e) {
                QVERIFY(QTest::qWaitForWindowExposed(&e));
                QVERIFY(
                    e.grab().save(QDir(folder).filePath(QStringLiteral("%1-edit.png").arg(kind))));
                e.RzPageClient->setCurrentWidget(
                    e.findChild<QWidget *>(QStringLiteral("TabSheet_YHXX")));
                QVERIFY(e.grab().save(
                    QDir(folder).filePath(QStringLiteral("%1-edit-bank.png").arg(kind))));
                // Cancelling leaves the partner unchanged.
                e.btnCancel_NewClick();
            });
        }
        // The card is built directly here, not through the factory, and CustomerID is set before
        // show() loads it.
        TfrmKhXx card(*m_data);
        card.CustomerID = 2;
        card.show();
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QVERIFY(card.grab().save(QDir(folder).filePath(QStringLiteral("customer-card.png"))));
    }

    void refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("area"); // 0: none chosen
        QTest::addColumn<QString>("message");
        QTest::newRow("customer without a short name") << "cust"
                                                       << "" << 3 << "'简称'未录入, 请继续录入!";
        QTest::newRow("customer without an area")
            << "cust"
            << "新客户甲" << 0 << "'所属地区'未录入, 请继续录入!";
        QTest::newRow("customer with another's short name")
            << "cust"
            << "万家福超市" << 3 << "【客户简称】不能重复，请重新输入！";
        QTest::newRow("supplier without a short name") << "vend"
                                                       << "" << 3 << "'简称'未录入, 请继续录入!";
        QTest::newRow("supplier with another's short name")
            << "vend"
            << "顺达食品" << 3 << "【供应商简称】不能重复，请重新输入！";
    }
    // Counts the rows first; a refused save must leave that count unchanged.
    void refused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(int, area);
        QFETCH(QString, message);
        const QString table = kind == QLatin1String("cust") ? QStringLiteral("KH")
                                                            : QStringLiteral("GYS");
        const QString count = value("select count(*) from " + table);
        auto window = list(kind);
        runEditor(*window, true, [&](TfrmComEdit &e) {
            // An empty name clears the box, so the short name is missing when OK is pressed.
            type(e.findChild<DBEdit *>("RzDBEdit_Name"), name);
            // Area 0 chooses no area, so the area check can fire.
            if (area)
                QVERIFY(e.findChild<DBLookupCombo *>("RzDBLookupCombo_DQ")->SelectKey(area));
            e.btnOk_NewClick();
            // After a refused OK the editor either stays open or has not been accepted.
            QVERIFY(e.isVisible() || e.result() != QDialog::Accepted);
            // Exactly one message is expected, the one given in the data row.
            QCOMPARE(m_messages.texts(), QStringList{message});
            // Closes the editor so the script can return Rejected and the dialog ends.
            e.btnCancel_NewClick();
        });
        QCOMPARE(value("select count(*) from " + table), count);
    }

    // A change to the customer reads back the receivable the bills keep.
    void changeReadsBalance()
    {
        auto window = list(QStringLiteral("cust"));
        QVERIFY(window->ListDataSet->Locate(QStringLiteral("ID"), 4));
        // The amounts are set after the list loaded row 4, so the values checked below have to
        // come from reading the row back after the save.
        sql("update KH set QMJE = 250, YXJE = 40 where ID = 4");
        // A null ITMP counts as 0, so a row with no ITMP expects 1 after the save.
        const int itmp = value("select iif(isnull(ITMP), 0, ITMP) from KH where ID = 4").toInt();
        runEditor(*window, false, [&](TfrmComEdit &e) {
            type(e.findChild<DBEdit *>("RzDBEdit_DH"), QStringLiteral("0571-88886666"));
            e.btnOk_NewClick();
        });
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
        // After the save, the list's current row is still customer 4.
        DataSet *ds = window->ListDataSet;
        QCOMPARE(ds->FieldByName("ID")->AsInteger(), 4);
        QCOMPARE(ds->FieldByName("QMJE")->AsFloat(), 250.0);
        // The receivable is 250 - 40 = 210, read back as aSJJE.
        QCOMPARE(ds->FieldByName("aSJJE")->AsFloat(), 210.0);
        // The list holds no unsaved changes after the save.
        QCOMPARE(ds->ChangeCount(), 0);
        // One save raises ITMP by exactly one.
        QCOMPARE(value("select DH & '|' & QMJE & '|' & ITMP from KH where ID = 4"),
                 QStringLiteral("0571-88886666|250|%1").arg(itmp + 1));
        // Puts back the phone and amounts; ITMP is not reset.
        sql("update KH set QMJE = 0, YXJE = 0, DH = Null where ID = 4");
    }

    // A message of "*" means only the first message's caption is checked, 资料删除失败, not its text.
    // Partner 900 is created for each row that uses it, and the reference statement makes one bill
    // name it.
    void remove_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("reference"); // a statement that makes a bill name the partner
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message"); // the first message shown
        QTest::newRow("walk-in customer") << "cust" << 1 << "" << false << "散客不能删除！";
        QTest::newRow("customer on a sales bill")
            << "cust" << 900 << "insert into XSKDZB (ID, DJBH, KHID) values (900, 'T900', 900)"
            << false << "*";
        QTest::newRow("customer on a retail bill")
            << "cust" << 900 << "insert into LSKDZB (ID, DJBH, KHID) values (900, 'T900', 900)"
            << false << "*";
        QTest::newRow("customer without bills")
            << "cust" << 900 << "" << true << "确定要删除此项资料吗?";
        QTest::newRow("supplier on a purchase receipt")
            << "vend" << 900 << "insert into CGSHZB (ID, DJBH, GYSID) values (900, 'T900', 900)"
            << false << "*";
        QTest::newRow("supplier without bills")
            << "vend" << 900 << "" << true << "确定要删除此项资料吗?";
    }
    void remove()
    {
        QFETCH(QString, kind);
        QFETCH(int, id);
        QFETCH(QString, reference);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        const QString table = kind == QLatin1String("cust") ? QStringLiteral("KH")
                                                            : QStringLiteral("GYS");
        // Partner 900 gets area 3 and is created fresh for each data row, so rows that delete it
        // and rows that keep it do not affect each other.
        if (id == 900)
            QVERIFY(
                exec(QStringLiteral(
                         "insert into %1 (ID, BH, MC, DQID) values (900, '0900', '待删伙伴', 3)")
                         .arg(table)));
        if (!reference.isEmpty())
            QVERIFY(exec(reference));
        auto window = list(kind);
        QVERIFY(window->ListDataSet->Locate(QStringLiteral("ID"), id));
        // Queues Yes for the confirmation question, so a deletion that asks goes through.
        m_messages.answers = {Button::Yes};
        window->aDelExecute();
        QVERIFY(!m_messages.texts().isEmpty());
        // The text of the first message is checked unless the data row gives "*", where only its
        // caption is checked.
        if (message == QLatin1String("*"))
            QCOMPARE(m_messages.messages.first().caption, QStringLiteral("资料删除失败"));
        else
            QCOMPARE(m_messages.texts().first(), message);
        // The server row count and the list's row presence must agree with whether the deletion
        // went through.
        QCOMPARE(value(QStringLiteral("select count(*) from %1 where ID = %2").arg(table).arg(id)),
                 deleted ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(window->ListDataSet->Locate(QStringLiteral("ID"), id), !deleted);
        // Clears the bill row with ID 900 from all three bill tables whichever one was filled; sql
        // ignores tables with no such row.
        for (const char *bills : {"XSKDZB", "LSKDZB", "CGSHZB"})
            sql(QStringLiteral("delete from %1 where ID = 900").arg(QLatin1String(bills)));
        if (id == 900)
            sql(QStringLiteral("delete from %1 where ID = 900").arg(table));
    }
};

// Creates the application object and runs every test slot, each data-driven one once per data row.
QTEST_MAIN(tst_Partners)
#include "tst_partners.moc"
