// The master-data editor against a real server, through the warehouse editor:
// the caption, a new record's defaults, the required and duplicate checks,
// save-and-next, the save prompt of 前一/后一, and a change the server refuses.
#include "ServerFixture.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/StockCodeEdit.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;
// Registers Button so navigationPrompt_data can use it as a QTest data column.
Q_DECLARE_METATYPE(MessageService::Button)

namespace {

// The warehouse list's statement.
const QString warehouses = QStringLiteral(
    " select b.mc as bmmc,c.* from  CK C   left join BM B on c.bmid=b.id");

// Types over the box's text as the keyboard (or the input method) would.
void type(DBEdit *edit, const QString &text)
{
    // Selecting all and pressing Delete clears the box first, so the typed text replaces the old
    // text; typing an empty string leaves the box empty, as the "name empty" row needs.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

} // namespace

// Every slot works on the shared "Ck" dataset. init puts the four demo warehouses back on the
// server and reopens the list, so each slot starts from IDs 1 to 4 whatever the previous slot
// saved, changed or deleted.
class tst_ComEdit : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    RecordingMessageService m_messages;
    QStringList m_restore; // puts the demo warehouses back

    // The dataset that TfrmStockEdit edits in place; init reopens it on the warehouses statement.
    DataSet *ck() const { return m_data->dataSet(QStringLiteral("Ck")); }

    // Reads the first field of the first row through a temporary dataset. An empty result gives a
    // null QVariant, and a failed query gives the text "<error>", which then fails any comparison
    // that expects a number or a name.
    QVariant serverValue(const QString &sql)
    {
        DataSet *scratch = m_data->GetTmpDataSet();
        if (!m_data->OpenSQL(scratch, sql, true))
            return QStringLiteral("<error>");
        const QVariant value = scratch->IsEmpty() ? QVariant() : scratch->Fields().at(0)->Value();
        scratch->Close();
        return value;
    }

    // Shows the warehouse editor modally over the shared dataset; work runs
    // while it is open, as the user would act. Returns the dialog's result.
    int runEditor(const QString &mode,
                  const std::function<void(TfrmStockEdit &)> &work,
                  const std::function<void(TfrmStockEdit &)> &beforeShow = {})
    {
        // beforeShow runs after construction but before the modal show, which lets captionAndClose
        // set the title and EditCaption before the editor builds its caption.
        TfrmStockEdit editor(*m_data, ck(), mode);
        if (beforeShow)
            beforeShow(editor);
        ModalService::script([&work](QDialog *dialog) {
            work(*static_cast<TfrmStockEdit *>(dialog));
            // A dialog that work left open reports Rejected; otherwise the result set when it
            // closed is returned.
            return dialog->isVisible() ? int(QDialog::Rejected) : dialog->result();
        });
        return ModalService::showModal(&editor);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = std::make_unique<TData>(m_home.path());
        QFile config(m_data->configPath());
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The config gives the client the fixture's host and port in its [login] section, and it
        // must be written before ConnectServer reads it.
        config.write(QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n")
                         .arg(m_server.port())
                         .toUtf8());
        config.close();
        QVERIFY(m_data->ConnectServer(&m_data->cn));
        QString account = QStringLiteral("001");
        QVERIFY(!m_data->ConnectAct(account));
        // A login as SYS with an empty password must come back with no refusal before any dataset
        // is opened.
        QVERIFY(m_data->cn.Login(QStringLiteral("SYS"), QString()).refusal
                == SocketConnection::LoginResult::Refusal::None);
        DataSet *scratch = m_data->GetTmpDataSet();
        QVERIFY(
            m_data->OpenSQL(scratch, QStringLiteral("select ID, MC, WZ, BZ, BMID from CK"), true));
        for (scratch->First(); !scratch->Eof(); scratch->Next()) {
            auto q = [scratch](const char *f) {
                return QuotedSql(scratch->FieldByName(QLatin1String(f))->AsString());
            };
            // One update per warehouse restores its text fields and department. QuotedSql quotes
            // MC, WZ and BZ, while BMID and ID go in unquoted.
            m_restore << QStringLiteral(
                             "update CK set MC = %1, WZ = %2, BZ = %3, BMID = %4 where ID = %5")
                             .arg(q("MC"),
                                  q("WZ"),
                                  q("BZ"),
                                  scratch->FieldByName(QStringLiteral("BMID"))->AsString(),
                                  scratch->FieldByName(QStringLiteral("ID"))->AsString());
        }
        scratch->Close();
        // The restore list depends on the account holding exactly four warehouses.
        QCOMPARE(m_restore.size(), 4);
    }
    void cleanupTestCase()
    {
        m_data.reset();
        MessageService::install(nullptr);
        ModalService::setScripted(false);
    }
    void init()
    {
        // Removes the rows that save tests add (IDs above 4) before the four demo rows are
        // rewritten. The list is reopened only afterwards, so it shows the restored values.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from CK where ID > 4")));
        for (const QString &sql : std::as_const(m_restore))
            QVERIFY(m_data->ExecSQL(sql));
        ck()->Close();
        ck()->SetCommandText(warehouses);
        ck()->Open();
        QCOMPARE(ck()->RecordCount(), 4);
        m_messages.clear();
        ModalService::reset();
    }
    void cleanup()
    {
        QCOMPARE(ModalService::unexpected(), QStringList());
        // pending() of 0 means that each script a slot set up was used by a dialog.
        QCOMPARE(ModalService::pending(), 0);
    }

    void captionAndClose_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("ownCaption"); // the kind's caption; empty: its component name
        QTest::addColumn<QString>("editCaption");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("newButton");
        // Append and insert both title 基础资料增加 and show the save-and-next button, while modify
        // titles 基础资料修改 and hides it. A window title set before the show is placed in front of the
        // title, and a non-empty EditCaption replaces it entirely.
        QTest::newRow("append") << "A"
                                << ""
                                << ""
                                << "基础资料增加" << true;
        QTest::newRow("insert") << "I"
                                << ""
                                << ""
                                << "基础资料增加" << true;
        QTest::newRow("modify") << "M"
                                << ""
                                << ""
                                << "基础资料修改" << false;
        QTest::newRow("own caption goes first") << "I"
                                                << "仓库"
                                                << ""
                                                << "仓库基础资料增加" << true;
        QTest::newRow("EditCaption is the caption") << "M"
                                                    << "仓库"
                                                    << "仓库资料编辑"
                                                    << "仓库资料编辑" << false;
    }
    void captionAndClose()
    {
        QFETCH(QString, mode);
        QFETCH(QString, ownCaption);
        QFETCH(QString, editCaption);
        QFETCH(QString, title);
        QFETCH(bool, newButton);
        int listScrolls = 0;
        ck()->Events().AfterScroll = [&listScrolls](DataSet &) { ++listScrolls; };
        ck()->Locate(QStringLiteral("ID"), 2);
        // The counter is reset after Locate, so only scrolls that happen after the editor closes
        // are counted.
        listScrolls = 0;
        const int result = runEditor(
            mode,
            [&](TfrmStockEdit &e) {
                QCOMPARE(e.windowTitle(), title);
                QCOMPARE(e.btnInsert_New->isVisibleTo(&e), newButton);
                // Modify leaves the list browsing with no focused widget; append and insert start
                // a new record with focus in the name box.
                QCOMPARE(ck()->State(), mode == "M" ? DataSetState::Browse : DataSetState::Insert);
                QCOMPARE(e.focusWidget(),
                         mode == "M" ? nullptr : static_cast<QWidget *>(e.RzDBEdit_Name));
                // Esc closes the editor without saving, and the checks after runEditor show that
                // the new record or the edit was discarded.
                QTest::keyClick(&e, Qt::Key_Escape);
                QVERIFY(!e.isVisible());
            },
            [&](TfrmStockEdit &e) {
                if (!ownCaption.isEmpty())
                    e.setWindowTitle(ownCaption);
                e.EditCaption = editCaption;
            });
        QCOMPARE(result, int(QDialog::Rejected));
        // Esc left nothing behind, and the list's own handlers are back.
        QCOMPARE(ck()->State(), DataSetState::Browse);
        QCOMPARE(ck()->ChangeCount(), 0);
        QCOMPARE(ck()->RecordCount(), 4);
        QCOMPARE(ck()->FieldByName(QStringLiteral("ID"))->AsInteger(), 2);
        ck()->Next();
        // Next after the editor has closed must still fire the list's AfterScroll, so the handler
        // set before the editor opened is in place again.
        QVERIFY(listScrolls > 0);
        ck()->Events().AfterScroll = nullptr;
    }

    // The generic defaults on a table with a number and a state: the next ID
    // from the server, BH its four-digit form, ZT false.
    void newRecordDefaults()
    {
        // Exercises the base TfrmComEdit on the customer table, with the ID box bound to BH and
        // TableName set, so the defaults come from the generic code and not from the warehouse
        // editor.
        DataSet *kh = m_data->dataSet(QStringLiteral("Kh"));
        kh->Close();
        kh->SetCommandText(QStringLiteral("select a.*, b.MC as aDQMC, 0 as aSJJE, '' as VIPName "
                                          "from KH a left join DQ b on a.DQID = b.ID"));
        kh->Open();
        // If the server's largest KH ID is 12, the new record must get ID 13 and BH "0013".
        const int next = serverValue(QStringLiteral("select max(ID) from KH")).toInt() + 1;
        TfrmComEdit editor(*m_data, kh, QStringLiteral("A"));
        editor.RzDBEdit_ID->SetDataField(QStringLiteral("BH"));
        editor.TableName = QStringLiteral("KH");
        auto check = [&] {
            QCOMPARE(kh->State(), DataSetState::Insert);
            QCOMPARE(kh->FieldByName(QStringLiteral("ID"))->AsInteger(), next);
            QCOMPARE(kh->FieldByName(QStringLiteral("BH"))->AsString(), PadNumber(4, next));
            QCOMPARE(editor.RzDBEdit_ID->text(), PadNumber(4, next));
            QCOMPARE(kh->FieldByName(QStringLiteral("ZT"))->Value(), QVariant(false));
        };
        // The checks run while the editor is open, and Rejected then closes it. ChangeCount 0
        // afterwards shows the inserted record was dropped.
        ModalService::script([&](QDialog *) {
            check();
            return int(QDialog::Rejected);
        });
        QCOMPARE(ModalService::showModal(&editor), int(QDialog::Rejected));
        QCOMPARE(kh->ChangeCount(), 0);
        kh->Close();
    }

    // A money amount shown with thousands separators is stored as shown.
    void moneyAsShown_data()
    {
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("stored");
        // With the display format #,0.00, 1234.567 shows as 1,234.57 and is stored as 1234.57,
        // while 123.456 is stored unchanged.
        QTest::newRow("from 1000: two decimals") << 1234.567 << 1234.57;
        QTest::newRow("below 1000: as typed") << 123.456 << 123.456;
    }
    void moneyAsShown()
    {
        QFETCH(double, typed);
        QFETCH(double, stored);
        DataSet *kh = m_data->dataSet(QStringLiteral("Kh"));
        kh->Close();
        kh->SetCommandText(QStringLiteral("select a.*, b.MC as aDQMC, 0 as aSJJE, '' as VIPName "
                                          "from KH a left join DQ b on a.DQID = b.ID"));
        kh->Open();
        QCOMPARE(kh->FieldByName(QStringLiteral("QCJE"))->DisplayFormat(), QStringLiteral("#,0.00"));
        QVERIFY(kh->Locate(QStringLiteral("ID"), 2));
        // KH is not part of m_restore, so the old amount is kept and written back once the
        // comparison is done.
        const QVariant before = serverValue(QStringLiteral("select QCJE from KH where ID = 2"));
        TfrmComEdit editor(*m_data, kh, QStringLiteral("M"));
        editor.RzDBEdit_ID->SetDataField(QStringLiteral("BH"));
        editor.TableName = QStringLiteral("KH");
        ModalService::script([&](QDialog *) {
            kh->Edit();
            // The amount is set through the field rather than typed, so only the conversion done
            // on save is under test.
            kh->FieldByName(QStringLiteral("QCJE"))->SetAsFloat(typed);
            editor.btnOk_New->click();
            return editor.result();
        });
        QCOMPARE(ModalService::showModal(&editor), int(QDialog::Accepted));
        QCOMPARE(serverValue(QStringLiteral("select QCJE from KH where ID = 2")).toDouble(), stored);
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("update KH set QCJE = %1 where ID = 2").arg(before.toDouble())));
        kh->Close();
    }

    void requiredFields_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("department"); // 0: none chosen
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focused");
        // Each row leaves out one required value: the name, or the department (0 skips SelectKey).
        QTest::newRow("name empty") << "" << 5 << "'名称'未录入, 请继续录入!"
                                    << "RzDBEdit_Name";
        QTest::newRow("department empty") << "城西仓" << 0 << "'所属部门'未录入, 请继续录入!"
                                          << "RzDBLookupCombo_BM";
    }
    void requiredFields()
    {
        QFETCH(QString, name);
        QFETCH(int, department);
        QFETCH(QString, message);
        QFETCH(QString, focused);
        runEditor(QStringLiteral("I"), [&](TfrmStockEdit &e) {
            // The address is typed first, and focus goes back to it before 确定, so focus ending on
            // the named widget shows that the check moved it there.
            type(e.RzDBEdit_WZ, QStringLiteral("城西路1号"));
            type(e.RzDBEdit_Name, name);
            if (department)
                QVERIFY(e.RzDBLookupCombo_BM->SelectKey(department));
            e.RzDBEdit_WZ->setFocus();
            e.btnOk_New->click();
            QVERIFY(e.isVisible());
            QCOMPARE(m_messages.messages.size(), 1);
            QCOMPARE(m_messages.messages.at(0).text, message);
            QCOMPARE(m_messages.messages.at(0).caption, QStringLiteral("录入错误"));
            QCOMPARE(m_messages.messages.at(0).icon, MessageService::Icon::Warning);
            QCOMPARE(e.focusWidget()->objectName(), focused);
            // Nothing posted: the record is still being typed, with what was typed.
            QCOMPARE(ck()->State(), DataSetState::Insert);
            QCOMPARE(ck()->FieldByName(QStringLiteral("WZ"))->AsString(),
                     QStringLiteral("城西路1号"));
            QCOMPARE(ck()->ChangeCount(), 0);
        });
        // Both the server and the list still hold only the four demo warehouses.
        QCOMPARE(serverValue(QStringLiteral("select count(*) from CK")).toInt(), 4);
        QCOMPARE(ck()->RecordCount(), 4);
    }

    void duplicateName_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("current");  // the record the list points at
        QTest::addColumn<QString>("name"); // empty: left as it is
        QTest::addColumn<bool>("refused");
        // The "own name kept" row expects 门市仓 (see expected below) and edits record 2 without
        // retyping, so a record must not clash with its own name. The quote row checks that a
        // quote in the name does not break the duplicate check.
        QTest::newRow("new warehouse with a used name") << "I" << 1 << "门市仓" << true;
        QTest::newRow("renamed to another's name") << "M" << 3 << "总仓" << true;
        QTest::newRow("own name kept") << "M" << 2 << "" << false;
        QTest::newRow("quote in the name") << "A" << 1 << "老王's仓" << false;
    }
    void duplicateName()
    {
        QFETCH(QString, mode);
        QFETCH(int, current);
        QFETCH(QString, name);
        QFETCH(bool, refused);
        QVERIFY(ck()->Locate(QStringLiteral("ID"), current));
        QString savedName;
        const int result = runEditor(mode, [&](TfrmStockEdit &e) {
            if (!name.isEmpty())
                type(e.RzDBEdit_Name, name);
            // A new warehouse needs a department as well as a name; a modified one keeps its own.
            if (mode != "M")
                QVERIFY(e.RzDBLookupCombo_BM->SelectKey(5));
            // The note 查重 marks the row this slot saves, so the queries below can find it.
            type(e.RzDBEdit_BZ, QStringLiteral("查重"));
            e.btnOk_New->click();
            QCOMPARE(e.isVisible(), refused);
            QCOMPARE(m_messages.texts(),
                     refused ? QStringList{QStringLiteral("【仓库名称】不能重复，请重新输入！")}
                             : QStringList());
            // After a refusal the record stays in Edit or Insert, so the user can correct the
            // name.
            if (refused)
                QCOMPARE(ck()->State(), mode == "M" ? DataSetState::Edit : DataSetState::Insert);
            savedName = e.SavedName;
        });
        // When the refusal left the editor open, the script returns Rejected.
        QCOMPARE(result, int(refused ? QDialog::Rejected : QDialog::Accepted));
        QCOMPARE(ck()->ChangeCount(), 0);
        const QString expected = name.isEmpty() ? QStringLiteral("门市仓") : name;
        QCOMPARE(serverValue(QStringLiteral("select count(*) from CK where BZ = '查重'")).toInt(),
                 refused ? 0 : 1);
        if (!refused) {
            QCOMPARE(savedName, expected);
            QCOMPARE(serverValue(QStringLiteral("select MC from CK where BZ = '查重'")).toString(),
                     expected);
        }
    }

    void saveAndNext()
    {
        QVERIFY(ck()->Locate(QStringLiteral("ID"), 2));
        const int result = runEditor(QStringLiteral("I"), [&](TfrmStockEdit &e) {
            // init leaves IDs 1 to 4, so the first new record gets 5 and the one started by
            // save-and-next gets 6.
            QCOMPARE(ck()->FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
            type(e.RzDBEdit_Name, QStringLiteral("城西仓"));
            QVERIFY(e.RzDBLookupCombo_BM->SelectKey(5));
            type(e.RzDBEdit_WZ, QStringLiteral("西湖区留下街道1号"));
            type(e.RzDBEdit_BZ, QStringLiteral("新开的仓"));
            // Save-and-next posts the record and applies it to the server while the editor stays
            // open; Applied, SavedID and SavedName report what was saved.
            e.btnInsert_New->click();
            QVERIFY(e.isVisible());
            QVERIFY(m_messages.messages.isEmpty());
            QVERIFY(e.Applied);
            QCOMPARE(e.SavedID, QStringLiteral("5"));
            QCOMPARE(e.SavedName, QStringLiteral("城西仓"));
            QCOMPARE(serverValue(
                         QStringLiteral("select MC & '/' & BMID & '/' & WZ from CK where ID = 5"))
                         .toString(),
                     QStringLiteral("城西仓/5/西湖区留下街道1号"));
            // The next record is ready, empty, with a fresh ID.
            QCOMPARE(ck()->State(), DataSetState::Insert);
            QCOMPARE(ck()->FieldByName(QStringLiteral("ID"))->AsInteger(), 6);
            QVERIFY(ck()->FieldByName(QStringLiteral("MC"))->IsNull());
            QCOMPARE(e.RzDBEdit_Name->text(), QString());
            QCOMPARE(e.windowTitle(), QStringLiteral("基础资料增加"));
            type(e.RzDBEdit_Name, QStringLiteral("城北仓"));
            QVERIFY(e.RzDBLookupCombo_BM->SelectKey(7));
            e.btnOk_New->click();
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(serverValue(QStringLiteral("select MC from CK where ID = 6")).toString(),
                 QStringLiteral("城北仓"));
        // Both saved warehouses are in the list, and the current row is the last one saved.
        QCOMPARE(ck()->RecordCount(), 6);
        QCOMPARE(ck()->FieldByName(QStringLiteral("ID"))->AsInteger(), 6);
        // The department names come from the list statement's join, so the saved rows were
        // reloaded with it and were not left with only the typed fields: department 7 shows 门市部
        // and department 5 shows 仓储部.
        QCOMPARE(ck()->FieldByName(QStringLiteral("bmmc"))->AsString(), QStringLiteral("门市部"));
        QVERIFY(ck()->Locate(QStringLiteral("ID"), 5));
        QCOMPARE(ck()->FieldByName(QStringLiteral("bmmc"))->AsString(), QStringLiteral("仓储部"));
    }

    void navigationPrompt_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<Button>("answer");
        QTest::addColumn<int>("landsOn");
        QTest::addColumn<QString>("onServer");
        // Starting from record 2, 后一 lands on 3 and 前一 on 1, while Cancel stays on 2. onServer is
        // the address ID 2 must hold: the typed 新地址 only when the answer is Yes.
        QTest::newRow("后一, yes: saved and moved") << true << Button::Yes << 3 << "新地址";
        QTest::newRow("后一, no: dropped and moved")
            << true << Button::No << 3 << "西湖区文三路388号一楼";
        QTest::newRow("后一, cancel: stays")
            << true << Button::Cancel << 2 << "西湖区文三路388号一楼";
        QTest::newRow("前一, yes: saved and moved") << false << Button::Yes << 1 << "新地址";
    }
    void navigationPrompt()
    {
        QFETCH(bool, forward);
        QFETCH(Button, answer);
        QFETCH(int, landsOn);
        QFETCH(QString, onServer);
        QVERIFY(ck()->Locate(QStringLiteral("ID"), 2));
        // The answer is queued before the editor opens and is taken by the save prompt that the
        // first navigation click raises.
        m_messages.answers << answer;
        runEditor(QStringLiteral("M"), [&](TfrmStockEdit &e) {
            type(e.RzDBEdit_WZ, QStringLiteral("新地址"));
            (forward ? e.btnNext_New : e.btnPrior_New)->click();
            QCOMPARE(m_messages.messages.size(), 1);
            const MessageService::Message &asked = m_messages.messages.at(0);
            QCOMPARE(asked.text, QStringLiteral("是否保存对当前资料的修改?"));
            QCOMPARE(asked.caption, QStringLiteral("资料保存"));
            QCOMPARE(asked.icon, MessageService::Icon::Question);
            QCOMPARE(asked.buttons, (QVector<Button>{Button::Yes, Button::No, Button::Cancel}));
            QVERIFY(e.isVisible());
            QCOMPARE(ck()->FieldByName(QStringLiteral("ID"))->AsInteger(), landsOn);
            // Only Cancel leaves the typed change pending on the list; Yes posts it and No drops
            // it.
            QCOMPARE(ck()->ChangeCount(), answer == Button::Cancel ? 1 : 0);
            QCOMPARE(serverValue(QStringLiteral("select WZ from CK where ID = 2")).toString(),
                     onServer);
            if (answer == Button::Cancel)
                QCOMPARE(e.RzDBEdit_WZ->text(), QStringLiteral("新地址"));
            QVERIFY(e.btnPrior_New->isEnabled() && e.btnNext_New->isEnabled());
            if (!forward) {
                // At the first record one more 前一 finds the beginning and turns itself off.
                e.btnPrior_New->click();
                QCOMPARE(ck()->FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
                QVERIFY(!e.btnPrior_New->isEnabled());
                QVERIFY(e.btnNext_New->isEnabled());
                // This second 前一 raises no new prompt, because no change is pending on record 1.
                QCOMPARE(m_messages.messages.size(), 1);
            }
        });
        // Closing discards what was not saved.
        QCOMPARE(ck()->ChangeCount(), 0);
        // Record 2 on the list must hold exactly what the server holds, so no typed address
        // survives closing except one that Yes saved.
        QVERIFY(ck()->Locate(QStringLiteral("ID"), 2));
        QCOMPARE(ck()->FieldByName(QStringLiteral("WZ"))->AsString(), onServer);
    }

    // Another workstation changed the warehouse meanwhile: the save is
    // refused with the server's reason, and what was typed is still there.
    void refusedApplyKeepsTheTyping()
    {
        QVERIFY(ck()->Locate(QStringLiteral("ID"), 3));
        runEditor(QStringLiteral("M"), [&](TfrmStockEdit &e) {
            type(e.RzDBEdit_WZ, QStringLiteral("江干区新仓路8号"));
            // The note is changed behind the editor's back after the list has loaded record 3, so
            // the editor's update no longer matches the server's row and is refused.
            QVERIFY(m_data->ExecSQL(QStringLiteral("update CK set BZ = '别处改过' where ID = 3")));
            // Two attempts show that the refusal repeats and that the typed address and the
            // pending change survive each one. The refusal is recorded among updateErrors, apart
            // from the plain messages.
            for (int attempt = 0; attempt < 2; ++attempt) {
                e.btnOk_New->click();
                QVERIFY(e.isVisible());
                QVERIFY(!e.Applied);
                QCOMPARE(m_messages.updateErrors.size(), attempt + 1);
                QCOMPARE(m_messages.updateErrors.last().message,
                         QStringLiteral("记录不存在或已被其他用户修改"));
                QCOMPARE(ck()->ChangeCount(), 1);
                QCOMPARE(ck()->FieldByName(QStringLiteral("WZ"))->AsString(),
                         QStringLiteral("江干区新仓路8号"));
                QCOMPARE(e.RzDBEdit_WZ->text(), QStringLiteral("江干区新仓路8号"));
            }
            // 取消 discards the edit, so the server keeps its old address together with the note
            // changed behind the editor's back.
            e.btnCancel_New->click();
            QVERIFY(!e.isVisible());
        });
        QCOMPARE(ck()->ChangeCount(), 0);
        QCOMPARE(serverValue(QStringLiteral("select WZ & '/' & BZ from CK where ID = 3")).toString(),
                 QStringLiteral("上城区九堡东路12号/别处改过"));
    }

    // Runs only when QINGSONG_UI_SHOTS names a folder, and saves a picture of a filled-in
    // new-warehouse editor there as editor.png. 取消 follows, so nothing is saved to the server.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        QVERIFY(ck()->Locate(QStringLiteral("ID"), 2));
        bool saved = false;
        runEditor(QStringLiteral("I"), [&](TfrmStockEdit &e) {
            type(e.RzDBEdit_Name, QStringLiteral("城西仓"));
            e.RzDBLookupCombo_BM->SelectKey(5);
            type(e.RzDBEdit_WZ, QStringLiteral("西湖区留下街道1号"));
            // The picture is taken while the editor is still open with the typed values.
            saved = e.grab().save(QDir(folder).filePath(QStringLiteral("editor.png")));
            e.btnCancel_New->click();
        });
        QVERIFY(saved);
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the editors and key events need.
QTEST_MAIN(tst_ComEdit)
#include "tst_comedit.moc"
