// Enter in the record editors moves to the next input box as the boxes are
// read, line by line, passing over the 前一/后一/新增/确定/取消 column, the
// picture buttons and the page tabs; after the last box it comes round to
// the first. Each editor is opened from its own list against a real server.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/ComEdit.h"
#include "client/masterdata/Customers.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/Items.h"
#include "client/masterdata/StockCode.h"
#include "client/masterdata/Suppliers.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/ModalService.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The box the focus is in (a combo box or date box rather than its edit).
QString focusedBox()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("<none>");
    if (QWidget *up = w->parentWidget();
        up && (qobject_cast<QComboBox *>(up) || qobject_cast<QAbstractSpinBox *>(up)))
        w = up;
    return w->objectName();
}

} // namespace

// One server, home folder, data connection and user rights serve every test row; initTestCase
// builds them once and cleanupTestCase drops the connection first.
class tst_EnterWalk : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase; its port is what the data connection is opened against.
    ServerFixture m_server;
    // Gives the data connection a temporary home path, removed when the test object goes away.
    QTemporaryDir m_home;
    // Owned here and reset in cleanupTestCase while the message and modal services are still
    // installed.
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Installed as the message service, so any message the editors would show is captured as text
    // and each test can require that none appeared.
    RecordingMessageService m_messages;

    // Maps a row's kind to its list form; any kind not matched above, "employee" included, falls
    // through to the employee list.
    std::unique_ptr<TfrmComJbzl> listOf(const QString &kind)
    {
        if (kind == u"item")
            return std::make_unique<TfrmHp>(*m_data, m_rights);
        if (kind == u"supplier")
            return std::make_unique<TfrmVendCust>(*m_data, m_rights);
        if (kind == u"customer")
            return std::make_unique<TfrmCust>(*m_data, m_rights);
        if (kind == u"warehouse")
            return std::make_unique<TfrmStockCode>(*m_data, m_rights);
        return std::make_unique<TfrmEemployee>(*m_data, m_rights);
    }

    // Opens the list's editor on its first record and runs work in it.
    void runEditor(const QString &kind, const std::function<void(TfrmComEdit &)> &work)
    {
        std::unique_ptr<TfrmComJbzl> list = listOf(kind);
        // A fixed size before showing keeps the editor's layout, and so the picture in the last
        // test, the same on every run.
        list->resize(900, 600);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        // The editor is opened on an existing record, so a list with no rows could not run the
        // test at all.
        QVERIFY(list->ListDataSet && !list->ListDataSet->IsEmpty());
        list->activateWindow();
        // Key clicks only reach the focused box once the window is active, so both the list and
        // later the editor are waited for.
        QVERIFY(QTest::qWaitForWindowActive(list.get()));
        bool ran = false;
        // The script answers the next modal dialog in place of a real event loop. A dialog that is
        // not a record editor is rejected without running work.
        ModalService::script([&](QDialog *dialog) {
            auto *editor = qobject_cast<TfrmComEdit *>(dialog);
            if (!editor)
                return int(QDialog::Rejected);
            editor->activateWindow();
            // work runs only if the editor really becomes active; otherwise ran stays false and
            // the QVERIFY after the modal call fails the row.
            if (QTest::qWaitFor([editor] { return QApplication::activeWindow() == editor; })) {
                ran = true;
                work(*editor);
            }
            // If work returned early, for example on a failed QVERIFY inside it, the editor is
            // still open, and Cancel closes it so the modal call can return.
            if (editor->isVisible())
                editor->btnCancel_New->click();
            return editor->result();
        });
        // Opens the editor for the current record; the script above runs inside this call.
        list->aModifyExecute();
        QVERIFY(ran);
        // Nothing may still be pending in the modal service, so nothing is left over to answer a
        // dialog in a later row.
        QCOMPARE(ModalService::pending(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The server's own error text is shown if it will not start, since every row depends on
        // it.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // Scripted mode must be on before any list opens its editor, or the modal call would wait
        // for a user.
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // All rows run as this one user, with these rights given to the list forms.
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
    // Each row starts with no recorded messages and a fresh modal script.
    void init()
    {
        m_messages.clear();
        ModalService::reset();
    }

    // Each row names the list, the editor page to select and its boxes in Enter order. The walk
    // must come back to the first box after the last: the warehouse row lists four boxes, takes
    // four presses and expects five names ending in RzDBEdit_Name again.
    void enterWalksTheBoxes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("page");
        // Names are as focusedBox reports them, so a combo or date box is listed by its own name.
        QTest::addColumn<QStringList>("boxes"); // in the order Enter visits them
        QTest::newRow("item") << "item" << 0
                              << QStringList{"RzDBLookupCombo_HSFF",
                                             "RzDBLookupCombo_HSFS",
                                             "RzDBEdit_ID",
                                             "RzDBEdit_Barcode",
                                             "RzDBEdit_Name",
                                             "RzDBEdit_GG",
                                             "RzDBButtonEdit_LB",
                                             "DW",
                                             "RzDBEdit_ZJM",
                                             "RzDBEdit_JJ",
                                             "RzDBEdit_JJJ",
                                             "RzDBEdit_JVIP",
                                             "RzDBEdit_JHY",
                                             "RzDBEdit_JQJ",
                                             "RzDBEdit_SX",
                                             "RzDBEdit_XX",
                                             "RzDBEdit_BZ",
                                             "RzDBCheckBox_ZT",
                                             "RzDBCheckBox_IsMaterial",
                                             "RzDBCheckBox_IsProduct"};
        QTest::newRow("supplier") << "supplier" << 0
                                  << QStringList{"RzDBEdit_ID",
                                                 "RzDBEdit_Name",
                                                 "RzDBEdit_ZJM",
                                                 "RzDBEdit_QC",
                                                 "RzDBLookupCombo_DQ",
                                                 "RzDBEdit_DZ",
                                                 "RzDBEdit_DH",
                                                 "RzDBEdit_WZ",
                                                 "RzDBEdit_CZ",
                                                 "RzDBEdit_LXR",
                                                 "RzDBEdit_YB",
                                                 "RzDBEdit_QCJE",
                                                 "RzDBEdit_DY",
                                                 "RzDBCheckBox_ZT"};
        QTest::newRow("supplier, bank page")
            << "supplier" << 1
            << QStringList{"RzDBEdit_YHZH", "RzDBEdit_KHYH", "RzDBEdit_NSH", "RzDBEdit_BZ"};
        QTest::newRow("customer") << "customer" << 0
                                  << QStringList{"RzDBEdit_ID",
                                                 "RzDBEdit_Name",
                                                 "RzDBEdit_ZJM",
                                                 "RzDBEdit_QC",
                                                 "RzDBLookupCombo_DQ",
                                                 "RzDBEdit_LXR",
                                                 "RzDBEdit_DH",
                                                 "RzDBEdit_CZ",
                                                 "RzDBEdit_DZ",
                                                 "RzDBEdit_WZ",
                                                 "RzDBEdit_DY",
                                                 "RzDBEdit_YB",
                                                 "RzDBLookupCombo_Level",
                                                 "cbPriceLevel",
                                                 "RzDBEdit_QCJE",
                                                 "RzDBCheckBox_ZT"};
        QTest::newRow("customer, details page")
            << "customer" << 1 << QStringList{"KHLY", "KHZT", "KHDJ", "XYDJ"};
        QTest::newRow("customer, bank page") << "customer" << 2
                                             << QStringList{"RzDBEdit_YHZH",
                                                            "RzDBEdit_KHYH",
                                                            "RzDBEdit_NSH",
                                                            "RzDBEdit_XYED",
                                                            "RzDBEdit_BZ"};
        QTest::newRow("warehouse")
            << "warehouse" << 0
            << QStringList{"RzDBEdit_Name", "RzDBLookupCombo_BM", "RzDBEdit_WZ", "RzDBEdit_BZ"};
        QTest::newRow("employee") << "employee" << 0
                                  << QStringList{"RzDBEdit_ID",
                                                 "RzDBEdit_Name",
                                                 "RzDBEdit_ZJM",
                                                 "XB",
                                                 "RzDBLookupCombo_BM",
                                                 "MZ",
                                                 "XL",
                                                 "ZW",
                                                 "JSZC",
                                                 "ZY",
                                                 "XLLB",
                                                 "CSRQ",
                                                 "BYRQ",
                                                 "RzDBEdit_PYXS",
                                                 "RzDBEdit_XUEXIAO",
                                                 "ZZMM",
                                                 "RzDBEdit_LXDH",
                                                 "RzDBEdit_JG",
                                                 "LYLY",
                                                 "RzDBEdit_MOVEPHONE",
                                                 "RzDBEdit_ZZ",
                                                 "RzDBEdit_SFZCODE",
                                                 "RzDBEdit_GJJ",
                                                 "RzDBEdit_YBH",
                                                 "RzDBEdit_SBH",
                                                 "RzDBEdit_S2",
                                                 "RzDBEdit_DAH",
                                                 "RzDBEdit_GZKH",
                                                 "RzDBEdit_JBGZ",
                                                 "RZRQ",
                                                 "ZZRQ",
                                                 "QDRQ",
                                                 "HTDQSJ",
                                                 "RzDBEdit_DWGL",
                                                 "RzDBEdit_GL",
                                                 "LZRQ",
                                                 "LZLX",
                                                 "RzDBEdit_LZYY",
                                                 "RzDBEdit_BZ",
                                                 "GRJL",
                                                 "YWYBZ",
                                                 "LZ",
                                                 "HF",
                                                 "CB"};
    }
    // Selects the page, focuses the row's first box there and presses once per box, recording the
    // box that holds the focus after each press.
    void enterWalksTheBoxes()
    {
        QFETCH(QString, kind);
        QFETCH(int, page);
        QFETCH(QStringList, boxes);
        QStringList walked;
        runEditor(kind, [&](TfrmComEdit &editor) {
            editor.RzPageClient->setCurrentIndex(page);
            // The first box is looked up only inside the selected page, so a name is taken from
            // that page and not from another.
            QWidget *first = editor.RzPageClient->widget(page)->findChild<QWidget *>(boxes.first());
            // A failed check here only leaves the lambda. runEditor then cancels the editor, and
            // the test still reports the failure.
            QVERIFY(first);
            first->setFocus();
            walked << focusedBox();
            // One press per box: the presses go through every box in turn, and the last one should
            // bring the focus back to the first.
            for (int i = 0; i < boxes.size(); ++i) {
                // The key goes to whatever widget has the focus at that moment, which may be an
                // inner edit of a combo box.
                QWidget *focus = QApplication::focusWidget();
                QVERIFY(focus);
                // A memo keeps Enter for its new lines; Tab leaves it.
                QTest::keyClick(focus,
                                qobject_cast<QPlainTextEdit *>(focus) ? Qt::Key_Tab
                                                                      : Qt::Key_Return);
                walked << focusedBox();
            }
        });
        // Walked holds the starting box plus one entry per press, so it must equal the list
        // followed by its first name once more.
        QCOMPARE(walked, boxes + QStringList{boxes.first()});
        // The walk must not raise any message, such as a check that fails when a box is left.
        QCOMPARE(m_messages.texts(), QStringList());
    }

    // Enter in 编号 goes on to the next box, where the typing lands, and the
    // record stays where it was.
    void enterLeavesTheNumberForTheNextBox()
    {
        // If this variable names a folder, a picture of the editor is saved there after the
        // checks.
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        runEditor(QStringLiteral("supplier"), [&](TfrmComEdit &editor) {
            DataSet *ds = editor.EditDataSet();
            // The record's ID is noted before any key is pressed, so the check below shows that
            // Enter neither changed the number nor moved to another record.
            const int id = ds->FieldByName(QStringLiteral("ID"))->AsInteger();
            editor.RzDBEdit_ID->setFocus();
            QTest::keyClick(editor.RzDBEdit_ID, Qt::Key_Return);
            // Enter leaves the number box and moves on to the name box.
            QCOMPARE(focusedBox(), QStringLiteral("RzDBEdit_Name"));
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Z"));
            // The second Enter moves the focus away again, and the MC field is read only after
            // that.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(focusedBox(), QStringLiteral("RzDBEdit_ZJM"));
            QCOMPARE(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), id);
            // The typed Z must be in the MC field of the same record, so the typing landed in the
            // name box that followed the number.
            QVERIFY(ds->FieldByName(QStringLiteral("MC"))->AsString().endsWith(QLatin1Char('Z')));
            // The picture is optional, but if asked for, a failed save fails the test.
            if (!folder.isEmpty())
                QVERIFY(
                    editor.grab().save(QDir(folder).filePath(QStringLiteral("enter-walk.png"))));
        });
        // Neither Enter nor the typing may raise a message.
        QCOMPARE(m_messages.texts(), QStringList());
    }
};

// QTEST_MAIN provides the QApplication that focus, window activation and the key clicks need.
QTEST_MAIN(tst_EnterWalk)
#include "tst_enterwalk.moc"
