// What the bill window opens from its lines, on the purchase receipt against
// a real server: the item picker of the item code's ellipsis with the boxes
// of the kind, filling the lines through the window's item entry; "选择单据"
// with its refusal without a supplier and the copied order lines; and "格式",
// whose stored layout the window shows when it is opened again.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/bills/BillPickers.h"
#include "client/bills/PurIn.h"
#include "client/bills/ReferBase.h"
#include "client/bills/TableColumnsEdit.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/SelectItem.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/GridColumn.h"
#include "client/ui/ModalService.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Preset = BillPickers::ItemPreset;

// Each test function shares one started server, one signed-in data module and one rights object.
// init empties the receipt, order and layout tables before every test, and cleanup fails any test
// that showed a dialog no script handled.
class tst_BillPickers : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase; m_data connects to its port.
    ServerFixture m_server;
    // Home folder handed to connectedData for the client's local files, so no test writes outside
    // it.
    QTemporaryDir m_home;
    // Reset in cleanupTestCase before the message recorder is uninstalled.
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Installed as the message service, so every message a window shows is recorded here instead
    // of being shown. init clears it.
    RecordingMessageService m_messages;

    // Looked up by name on each call rather than kept, so a window built later works on the same
    // sets.
    DataSet *header() const { return m_data->dataSet(QStringLiteral("Cgshzb")); }
    DataSet *lines() const { return m_data->dataSet(QStringLiteral("Cgsh")); }
    // QVERIFY2 returns only from exec on failure, so a failing statement marks the test failed
    // while the caller goes on running.
    void exec(const QString &sql) { QVERIFY2(m_data->ExecSQL(sql), qPrintable(sql)); }

    // The header set is reopened with an empty command text before the window is built, so each
    // window starts from a freshly opened header. Events are processed once so the window has been
    // shown before the test drives it.
    std::unique_ptr<TfrmPurIn> openWindow()
    {
        header()->Close();
        header()->SetCommandText(QString());
        header()->Open();
        auto window = std::make_unique<TfrmPurIn>(*m_data, m_rights);
        window->FMode = QStringLiteral("A");
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    // The lines with an item code, as code / name / quantity / source.
    QStringList filledLines()
    {
        QStringList out;
        // Walks from first to last, which leaves the cursor past the end. Callers that need a
        // particular line afterwards Locate it.
        for (lines()->First(); !lines()->Eof(); lines()->Next()) {
            const QString code = lines()->FieldByName(QStringLiteral("aBH"))->AsString();
            // The blank lines of a new bill have no item code and are skipped, so the list holds
            // only the filled lines.
            if (code.isEmpty())
                continue;
            // Example: item 0003 with quantity 0 and no source order gives "0003/威化饼干/0/".
            out << code + QLatin1Char('/') + lines()->FieldByName(QStringLiteral("aPM"))->AsString()
                       + QLatin1Char('/') + lines()->FieldByName(QStringLiteral("SL"))->AsString()
                       + QLatin1Char('/')
                       + lines()->FieldByName(QStringLiteral("SRCNO"))->AsString();
        }
        return out;
    }

private Q_SLOTS:
    // Order matters here: the recorder and scripted modals are set before any window exists, and
    // rights are loaded only after signing in.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // Dialogs are handed to the function given to ModalService::script instead of waiting for
        // a user.
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        signInAsSys(m_rights, *m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.LoadRights(*m_data);
    }
    void cleanupTestCase()
    {
        // The data module goes first, while the recorder is still installed.
        m_data.reset();
        MessageService::install(nullptr);
    }
    void init()
    {
        // No receipts, purchase orders or stored column layouts survive into a test, so line lists
        // and layout checks see only what that test makes.
        exec(QStringLiteral("delete from CGSHZB"));
        exec(QStringLiteral("delete from CGSH"));
        exec(QStringLiteral("delete from CGDDZB"));
        exec(QStringLiteral("delete from CGDD"));
        exec(QStringLiteral("delete from TableColumns"));
        m_messages.clear();
        ModalService::reset();
    }
    // Any dialog that no script answered is listed by unexpected() and fails the test.
    void cleanup() { QCOMPARE(ModalService::unexpected(), QStringList()); }

    void presets_data()
    {
        // Rows map the window name to its picker preset: delivery and production plan take
        // products, requisition and return take materials, and receipt and stock count take the
        // picker's own default.
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("preset");
        QTest::newRow("sales delivery") << "frmSalOunt" << int(Preset::ProductsOnly);
        QTest::newRow("production plan") << "frmSC_scjh" << int(Preset::ProductsOnly);
        QTest::newRow("purchase receipt") << "frmPurIn" << int(Preset::PickerDefault);
        QTest::newRow("stock count") << "Frmpd" << int(Preset::PickerDefault);
        QTest::newRow("requisition") << "frmStockLl" << int(Preset::MaterialsOnly);
        QTest::newRow("material return") << "frmStockTl" << int(Preset::MaterialsOnly);
    }
    void presets()
    {
        QFETCH(QString, window);
        QFETCH(int, preset);
        // Compared as int because the data column stores the preset as int.
        QCOMPARE(int(BillPickers::ItemPresetFor(window)), preset);
    }

    // The picker opens with the boxes of the kind ticked and its list under them.
    void pickerBoxes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("material");
        QTest::addColumn<bool>("product");
        QTest::newRow("products only") << "frmSalOunt" << false << true;
        QTest::newRow("materials only") << "frmStockLl" << true << false;
        QTest::newRow("the picker's own") << "frmPurIn" << false << false;
    }
    void pickerBoxes()
    {
        QFETCH(QString, window);
        QFETCH(bool, material);
        QFETCH(bool, product);
        // These start as the opposite of the expected values, so if the picker never reaches the
        // script both compares fail.
        bool material2 = !material, product2 = !product;
        QString statement;
        // The script reads the picker's boxes and list query, then rejects the dialog, so no line
        // is touched.
        ModalService::script([&](QDialog *dialog) {
            auto *picker = qobject_cast<TfrmSelectItem *>(dialog);
            // Any other dialog is rejected without being inspected.
            if (!picker)
                return int(QDialog::Rejected);
            material2 = picker->cbMaterial->isChecked();
            product2 = picker->cbProduct->isChecked();
            statement = picker->dsList->DataSet()->CommandText();
            picker->reject();
            return picker->result();
        });
        // A rejected picker must make PickItems return false.
        QVERIFY(!BillPickers::PickItems(*m_data, m_rights, lines(), window, QString(), nullptr));
        QCOMPARE(material2, material);
        QCOMPARE(product2, product);
        // The list query carries a kind condition exactly when that box is ticked. For the
        // receipt's default, neither condition appears.
        QCOMPARE(statement.contains(QStringLiteral("H.IsMaterial =true")), material);
        QCOMPARE(statement.contains(QStringLiteral("H.IsProduct =true")), product);
    }

    // The ellipsis opens the picker over the lines; the chosen items fill
    // lines through the window's own item entry.
    void pickerFromTheItemCell()
    {
        auto window = openWindow();
        // The picker is opened on the first line, so that line is the one "选中退出" fills.
        lines()->First();
        ModalService::script([](QDialog *dialog) {
            auto *picker = qobject_cast<TfrmSelectItem *>(dialog);
            if (!picker)
                return int(QDialog::Rejected);
            // On the receipt's default preset neither box is ticked, and only in that case is OK
            // pressed.
            const bool defaults = !picker->cbMaterial->isChecked()
                                  && !picker->cbProduct->isChecked();
            DataSet *list = picker->dsList->DataSet();
            // 0004 is added with btnAddToBill while the dialog stays open. Then 0003 is selected
            // and taken by btnOk, giving two filled lines.
            list->Locate(QStringLiteral("BH"), QStringLiteral("0004"));
            picker->btnAddToBill->click();
            list->Locate(QStringLiteral("BH"), QStringLiteral("0003"));
            if (defaults)
                picker->btnOk->click();
            return picker->result();
        });
        // The same call the ellipsis of the item cell makes.
        window->DBGrid1EditButtonClick();
        // Exactly one modal was shown, and it was the picker.
        QCOMPARE(ModalService::shown(), QStringList{QStringLiteral("frmSelectItem")});
        const QStringList filled = filledLines();
        QCOMPARE(filled.size(), 2);
        // Picked items come in with quantity 0 and no source order number.
        QVERIFY(filled.contains(QStringLiteral("0003/威化饼干/0/")));
        QVERIFY(filled.contains(QStringLiteral("0004/蛋黄派/0/")));
        // "选中退出" filled the line the picker was opened on (the first of
        // the new bill), not the one added before it.
        QVERIFY(lines()->Locate(QStringLiteral("aBH"), QStringLiteral("0003")));
        // The "_1" suffix of RECID marks the first line of the bill.
        QVERIFY(lines()->FieldByName(QStringLiteral("RECID"))->AsString().endsWith(u"_1"));
        // The item id and unit price were filled by the window's item entry, not by the picker.
        QCOMPARE(lines()->FieldByName(QStringLiteral("HPID"))->AsInteger(), 3);
        QCOMPARE(lines()->FieldByName(QStringLiteral("DJ"))->AsFloat(), 4.3);
        // The filled lines make the bill savable. DiscardChanges drops them before closing, so
        // nothing is written.
        QVERIFY(window->FCanSave());
        window->DiscardChanges();
        window->FormClose();
    }

    void referWithoutSupplier()
    {
        auto window = openWindow();
        window->activateWindow();
        // The window must be active, or the focus check at the end proves nothing.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->aRefer->trigger();
        // With no supplier on the header, "选择单据" shows only this reminder and opens no dialog.
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("请先录入供应商资料。")});
        QCOMPARE(m_messages.messages.first().caption, QStringLiteral("提醒你"));
        QVERIFY(ModalService::shown().isEmpty());
        // Focus moves through the event loop, so this waits for it instead of checking once.
        QTRY_VERIFY(window->edtGYSMC->hasFocus());
        window->DiscardChanges();
        window->FormClose();
    }

    void referOrders()
    {
        // The server's date in yyyy-MM-dd, wrapped in # as a date literal, so the order is dated
        // today.
        const QString today = QLatin1Char('#')
                              + m_data->GetServerDate().date().toString(
                                  QStringLiteral("yyyy-MM-dd"))
                              + QLatin1Char('#');
        // Order CD1 of supplier 1, with one line: item 2, quantity 12, price 2.5.
        exec(QStringLiteral("insert into CGDDZB (ID, DJBH, RQ, JE, uFlag, GYSID, YWY) values "
                            "(1, 'CD1', %1, 30, 1, 1, '李四')")
                 .arg(today));
        exec(QStringLiteral("insert into CGDD (ZBID, HH, DJBH, HPID, SL, DJ) values (1, 1, 'CD1', "
                            "2, 12, 2.5)"));
        auto window = openWindow();
        // Supplier 1 matches the order's GYSID, so the refer dialog can list CD1.
        header()->FieldByName(QStringLiteral("GYSID"))->SetAsInteger(1);
        header()->FieldByName(QStringLiteral("aGYSMC"))->SetAsString(QStringLiteral("供应商一"));
        ModalService::script([](QDialog *dialog) {
            auto *refer = qobject_cast<TReferBaseFrm *>(dialog);
            if (!refer)
                return int(QDialog::Rejected);
            // Ticks the listed bill and confirms it, so its lines are copied into the receipt.
            refer->SetBillChecked(true);
            refer->btnOk->click();
            return refer->result();
        });
        window->aRefer->trigger();
        QCOMPARE(ModalService::shown().size(), 1);
        // Trace: CD1's line of item 2 with quantity 12 becomes "0002/夹心饼干/12/CD1", with the order
        // number as the source.
        QCOMPARE(filledLines(), QStringList{QStringLiteral("0002/夹心饼干/12/CD1")});
        QVERIFY(lines()->Locate(QStringLiteral("aBH"), QStringLiteral("0002")));
        QCOMPARE(lines()->FieldByName(QStringLiteral("DJ"))->AsFloat(), 2.5);
        // SRCSEQ keeps the order line's number HH, which is 1.
        QCOMPARE(lines()->FieldByName(QStringLiteral("SRCSEQ"))->AsInteger(), 1);
        window->DiscardChanges();
        window->FormClose();
    }

    // "格式" stores the layout; the window shows it when opened again.
    void layoutOnReopen()
    {
        auto window = openWindow();
        QStringList visible;
        // Field names of the visible columns, in grid order. The script swaps the first two.
        for (int i = 0; i < window->DBGrid1->ColumnCount(); ++i)
            if (window->DBGrid1->Column(i)->Visible())
                visible << window->DBGrid1->Column(i)->FieldName();
        // Needs the first two visible columns to swap.
        QVERIFY(visible.size() >= 3);
        ModalService::script([](QDialog *dialog) {
            auto *layout = qobject_cast<TfrmTableColumnsEdit *>(dialog);
            if (!layout)
                return int(QDialog::Rejected);
            // The first layout row gets XH 2 and the second gets XH 1, with a new caption and a
            // width of 123. Since layouts load ordered by XH, the second row comes first. The test
            // takes these rows to be the first two visible columns.
            DataSet *rows = layout->Columns();
            rows->First();
            rows->Edit();
            rows->FieldByName(QStringLiteral("XH"))->SetAsInteger(2);
            rows->Post();
            rows->Next();
            rows->Edit();
            rows->FieldByName(QStringLiteral("XH"))->SetAsInteger(1);
            rows->FieldByName(QStringLiteral("FieldCaption"))->SetAsString(QStringLiteral("第一列"));
            rows->FieldByName(QStringLiteral("Width"))->SetAsInteger(123);
            rows->Post();
            layout->btnOk_New->click();
            return layout->result();
        });
        // The layout is only stored: the message asks for a reopen, and the open grid keeps its
        // titles.
        window->aFormat->trigger();
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("格式设置成功，请关闭单据重新打开！")});
        // Not before the window is opened again.
        QCOMPARE(window->DBGrid1->ColumnByFieldName(visible.at(1))->Title() == u"第一列", false);
        window->DiscardChanges();
        window->FormClose();
        // The window is destroyed before reopening, so the new one loads the stored layout afresh.
        window.reset();

        auto reopened = openWindow();
        GridColumn *first = reopened->DBGrid1->ColumnByFieldName(visible.at(1));
        GridColumn *second = reopened->DBGrid1->ColumnByFieldName(visible.at(0));
        QCOMPARE(first->Title(), QStringLiteral("第一列"));
        QCOMPARE(first->Width(), 123);
        // A lower index lies further left, so the swap held.
        QVERIFY(first->Index() < second->Index());
        reopened->DiscardChanges();
        reopened->FormClose();
    }
};

// A full application object, since these tests show windows.
QTEST_MAIN(tst_BillPickers)
#include "tst_billpickers.moc"
