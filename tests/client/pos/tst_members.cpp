// Members against a real server: the member list with each member's level,
// a search that lists every member again, the walk-in customer that stays,
// a new member's card number, issue date and discount, the card number's
// duplicate rule (a quote in it included), the member discount that is never
// 0, the pick the till makes (a level's 0.875 gives 0.88; without a level
// the company's default), the member levels with their duplicate rule, the
// points setting and the windows the menus open.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/pos/PosWindows.h"
#include "client/pos/Vip.h"
#include "client/pos/VipEdit.h"
#include "client/pos/VipLevel.h"
#include "client/pos/VipLevelEdit.h"
#include "client/pos/VipSetEdit.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/Workspace.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using Button = MessageService::Button;

namespace {

// Types text into the box as the keyboard (or the input method) would.
void typeIn(QLineEdit *edit, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

// Types over the box's text.
void type(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    typeIn(edit, text);
}

bool locate(DataSet *ds, int id)
{
    return ds->Locate(QStringLiteral("ID"), id, {});
}

} // namespace

// Runs against one server database shared by every slot, with a fresh member list window per slot
// built in init(). Slots that change rows either remove their rows first (ID 12 and above) or put
// values back at their end, because later slots read the same database.
class tst_Members : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase(). Every SQL check and direct insert goes through it.
    ServerFixture m_server;
    // Temporary home folder handed to connectedData() along with the server's port.
    QTemporaryDir m_home;
    // Created once per test case and destroyed in cleanupTestCase() before the message service is
    // uninstalled.
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    // Records each message text shown and feeds the queued answers to questions such as a delete
    // confirmation.
    RecordingMessageService m_messages;
    // Rebuilt in init() and destroyed in cleanup(), so each slot starts on a freshly loaded list.
    std::unique_ptr<TfrmVip> m_list;

    // True when the server's SQL run exits with code 0; the output is not read.
    bool exec(const QString &statement) { return m_server.sql(statement).exitCode == 0; }
    QString value(const QString &statement)
    {
        // Drops the first output line and keeps the rest trimmed. Output "count\n5" gives "5".
        // With several rows, the remaining lines come back joined by newlines.
        return m_server.sql(statement).out.trimmed().section(QLatin1Char('\n'), 1);
    }

    // Runs the member editor (增加会员 or 打开) with work done while it is open.
    void runEditor(bool add, const std::function<void(TfrmVipEdit &)> &work)
    {
        // Set by the handler, so the test fails if the action never opened a TfrmVipEdit.
        bool ran = false;
        ModalService::script([&](QDialog *dialog) {
            auto *editor = qobject_cast<TfrmVipEdit *>(dialog);
            // Any other dialog is rejected, so an unexpected window cannot stall the test.
            if (!editor)
                return int(QDialog::Rejected);
            ran = true;
            work(*editor);
            // If the work left the editor open, the handler rejects it. Otherwise the editor's own
            // result, set by its OK or Cancel, is returned.
            return editor->isVisible() ? int(QDialog::Rejected) : editor->result();
        });
        // aNew opens an empty editor; aModify opens the list's current row, so callers locate the
        // member first.
        add ? m_list->aNew->trigger() : m_list->aModify->trigger();
        QVERIFY(ran);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Order matters: the server must be up before connectedData() can connect, and both
        // services are installed before any window can show a message or a dialog.
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // Rights are loaded from the connected data once; pick() reloads them after changing the
        // company's default discount.
        m_rights.LoadSettings(*m_data);
    }
    void init()
    {
        // Clears the recorded texts and any answers left queued by the last slot.
        m_messages.clear();
        m_messages.answers.clear();
        // Forgets dialog handlers a slot registered but never used.
        ModalService::reset();
        m_list = std::make_unique<TfrmVip>(*m_data, m_rights);
        m_list->resize(1000, 560);
        m_list->show();
        // The list must have opened its dataset while being built; every slot reads it.
        QVERIFY(m_list->ListDataSet && m_list->ListDataSet->Active());
    }
    void cleanup()
    {
        // The list is destroyed before the check, so a dialog it opens while closing is also
        // caught. Any dialog shown with no handler fails the slot, with the dialogs' names joined
        // by commas.
        m_list.reset();
        QVERIFY2(ModalService::unexpected().isEmpty(),
                 qPrintable(ModalService::unexpected().join(',')));
    }
    void cleanupTestCase()
    {
        // Teardown runs in reverse of setup: the data goes before the services it may still call.
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }

    void listShowsLevels()
    {
        QCOMPARE(m_list->windowTitle(), QStringLiteral("会员管理(VIP)"));
        QCOMPARE(m_list->btnNew->text(), QStringLiteral("增加会员"));
        QCOMPARE(m_list->btnPrint->text(), QStringLiteral("会员等级"));
        QCOMPARE(m_list->btnTotal->text(), QStringLiteral("积分设置"));
        QVERIFY(m_list->aDel->isVisible() && m_list->aDel->isEnabled());
        QVERIFY(m_list->aTotal->isVisible());
        QVERIFY(!m_list->aSearch->isEnabled());
        QVERIFY(m_list->TabStatus->isHidden());
        DataSet *vip = m_list->ListDataSet;
        // The list holds every member row on the server; the record count is compared as text with
        // the SQL count.
        QCOMPARE(QString::number(vip->RecordCount()), value("select count(*) from VIP"));
        QVERIFY(vip->RecordCount() > 1);
        // In card-number order, each with its level.
        vip->First();
        QCOMPARE(vip->FieldByName("VIPCardID")->AsString(), QStringLiteral("0001"));
        QVERIFY(locate(vip, 2));
        QCOMPARE(vip->FieldByName("LevelName")->AsString(), QStringLiteral("银卡会员"));
        // ZK comes from the member's level, here 0.95 for 银卡会员, not from the member's own
        // iDiscount.
        QCOMPARE(vip->FieldByName("ZK")->AsFloat(), 0.95);
        QCOMPARE(m_list->DBGrid1->ColumnByFieldName("Pile")->Visible(), false);
        QCOMPARE(m_list->DBGrid1->ColumnByFieldName("LevelName")->Title(),
                 QStringLiteral("会员等级"));
    }

    void searchListsEveryone()
    {
        const int all = m_list->ListDataSet->RecordCount();
        m_list->RzBtnNo->setFocus();
        // Typed as input-method text because the name is not a key on the keyboard.
        typeIn(m_list->RzBtnNo, QStringLiteral("王"));
        QCOMPARE(m_list->RzBtnNo->text(), QStringLiteral("王"));
        QTest::keyClick(m_list->RzBtnNo, Qt::Key_Return);
        // Enter in the search box with a name leaves the list unfiltered, with the same count as
        // before, and shows no message.
        QCOMPARE(m_list->ListDataSet->RecordCount(), all);
        QVERIFY(m_messages.texts().isEmpty());
    }

    void searchFindsTheMember_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("member");
        QTest::newRow("card number") << "0007" << 7;
        // "001" is a prefix of a card number; member 10 is the one expected to be picked.
        QTest::newRow("first digits of a card") << "001" << 10;
        QTest::newRow("name") << "张敏" << 4;
        QTest::newRow("telephone") << "1360638" << 9;
        // With nothing typed, the two Enters pick the first member.
        QTest::newRow("nothing typed: the first") << "" << 1;
    }
    void searchFindsTheMember()
    {
        QFETCH(QString, typed);
        QFETCH(int, member);
        // The init() list is dropped so the only TfrmVip is the one ChooseMember shows in its
        // dialog.
        m_list.reset();
        ModalService::script([&](QDialog *dialog) {
            auto *list = dialog->findChild<TfrmVip *>();
            if (!list)
                return int(QDialog::Rejected);
            dialog->activateWindow();
            // Focus is read only once the dialog is active. A window that never activates is
            // rejected, and QVERIFY(choice) then fails.
            if (!QTest::qWaitForWindowActive(dialog))
                return int(QDialog::Rejected);
            // The cashier types the card number, Enter, and Enter again.
            QWidget *box = QApplication::focusWidget();
            // The search box must hold the focus when the dialog opens, or the cashier's typing
            // would land elsewhere.
            if (box != list->RzBtnNo)
                return int(QDialog::Rejected);
            typeIn(list->RzBtnNo, typed);
            QTest::keyClick(box, Qt::Key_Return);
            // The second Return goes to whatever took the focus after the first, which is expected
            // to pick the found row.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return dialog->result();
        });
        // Empty when the dialog closed without a choice; otherwise carries the picked member's ID,
        // name, discount and points.
        const std::optional<TMemberChoice> choice = ChooseMember(*m_data, m_rights);
        QVERIFY(choice);
        QCOMPARE(choice->ID, QString::number(member));
    }

    void walkInCustomerStays()
    {
        // Member 1 is the walk-in customer (散客).
        QVERIFY(locate(m_list->ListDataSet, 1));
        // A Yes is queued, yet the only message expected is the refusal, so no confirmation is
        // asked for this row.
        m_messages.answers = {Button::Yes};
        m_list->aDel->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("【散客】不能删除！")});
        QCOMPARE(value("select VIPName from VIP where ID = 1"), QStringLiteral("散客"));
    }

    void deleteMember()
    {
        // Added directly on the server, then refreshed so the list can locate it.
        QVERIFY(exec("insert into VIP (ID, VIPCardID, VIPName, iDiscount, IsClose) "
                     "values (90, '0090', '临时会员', 1, 0)"));
        m_list->aRefresh->trigger();
        QVERIFY(locate(m_list->ListDataSet, 90));
        // The Yes answers the confirmation checked on the next lines.
        m_messages.answers = {Button::Yes};
        m_list->aDel->trigger();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("确定要删除此项资料吗?")});
        QCOMPARE(value("select count(*) from VIP where ID = 90"), QStringLiteral("0"));
        // The row is gone both on the server and from the list's dataset.
        QVERIFY(!locate(m_list->ListDataSet, 90));
    }

    void newMember()
    {
        // Keys up to 11 in use: the new member is 12.
        QVERIFY(exec("delete from VIP where ID >= 12"));
        m_list->aRefresh->trigger();
        runEditor(true, [this](TfrmVipEdit &editor) {
            DataSet *vip = editor.EditDataSet();
            // The key after the highest in use; the card number is that key padded to four digits:
            // 12 gives "0012".
            QCOMPARE(vip->FieldByName("ID")->AsInteger(), 12);
            QCOMPARE(vip->FieldByName("VIPCardID")->AsString(), QStringLiteral("0012"));
            QCOMPARE(vip->FieldByName("iDiscount")->AsFloat(), 1.0);
            QCOMPARE(vip->FieldByName("IsClose")->AsBoolean(), false);
            // The issue date comes from the server's date, not the test machine's clock.
            QCOMPARE(vip->FieldByName("dBeginDate")->AsDateTime().date(),
                     m_data->GetServerDate().date());
            type(editor.RzDBEdit_Name, QStringLiteral("新会员"));
            editor.btnOk_New->click();
        });
        QVERIFY2(m_messages.texts().isEmpty(), qPrintable(m_messages.texts().join('\n')));
        // The server concatenates the fields with & and formats the date as yyyy-mm-dd, so one
        // string checks the card, name, discount and date together against the server's ISO date.
        QCOMPARE(value("select VIPCardID & '|' & VIPName & '|' & iDiscount & '|' & "
                       "format(dBeginDate, 'yyyy-mm-dd') from VIP where ID = 12"),
                 QStringLiteral("0012|新会员|1|")
                     + m_data->GetServerDate().date().toString(Qt::ISODate));
    }

    void cardNumberRule_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("message");
        // A card number another member already has is refused with this message and nothing is
        // saved.
        QTest::newRow("taken") << "0002"
                               << "【卡号编码】不能重复，请重新输入！";
        // An empty message means the card saves with no message: a quote in the number does not
        // break the duplicate check.
        QTest::newRow("with a quote") << "A'01"
                                      << "";
    }
    void cardNumberRule()
    {
        QFETCH(QString, card);
        QFETCH(QString, message);
        QVERIFY(exec("delete from VIP where ID >= 12"));
        m_list->aRefresh->trigger();
        runEditor(true, [&](TfrmVipEdit &editor) {
            type(editor.RzDBEdit_ID, card);
            type(editor.RzDBEdit_Name, QStringLiteral("卡号试验"));
            editor.btnOk_New->click();
            // The editor stays open exactly when a refusal is expected.
            QCOMPARE(editor.isVisible(), !message.isEmpty());
        });
        QCOMPARE(m_messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(value("select count(*) from VIP where VIPName = '卡号试验'"),
                 message.isEmpty() ? QStringLiteral("1") : QStringLiteral("0"));
        // When saved, the card is stored exactly as typed, quote included, on the new member 12.
        if (message.isEmpty())
            QCOMPARE(value("select VIPCardID from VIP where ID = 12"), card);
    }

    void discountNeverZero()
    {
        QVERIFY(locate(m_list->ListDataSet, 3));
        runEditor(false, [this](TfrmVipEdit &editor) {
            // A discount of 0 is refused on OK: the editor stays open and shows one message.
            type(editor.RzDBEdit_Discount, QStringLiteral("0"));
            editor.btnOk_New->click();
            QVERIFY(editor.isVisible());
            QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("折扣不能为零！")});
            // Put right, it saves.
            type(editor.RzDBEdit_Discount, QStringLiteral("0.9"));
            editor.btnOk_New->click();
            // Once the discount is 0.9, the same OK saves and closes the editor.
            QVERIFY(!editor.isVisible());
        });
        QCOMPARE(value("select iDiscount from VIP where ID = 3"), QStringLiteral("0.9"));
    }

    void editorShowsTheMember()
    {
        QVERIFY(locate(m_list->ListDataSet, 2));
        runEditor(false, [](TfrmVipEdit &editor) {
            QCOMPARE(editor.RzDBEdit_ID->text(), QStringLiteral("0002"));
            QCOMPARE(editor.RzDBEdit_Name->text(), QStringLiteral("王秀英"));
            QCOMPARE(editor.cbCardType->currentText(), QStringLiteral("积分卡"));
            QCOMPARE(editor.RzDBLookupCombo_Level->currentText(), QStringLiteral("银卡会员"));
            // Cancel closes without saving, so member 2 is left as it was.
            editor.btnCancel_New->click();
        });
    }

    void levelShownAfterChange()
    {
        QVERIFY(locate(m_list->ListDataSet, 5));
        runEditor(false, [](TfrmVipEdit &editor) {
            // The level is set through the dataset rather than the combo box, so only the save
            // path is under test.
            editor.EditDataSet()->Edit();
            editor.EditDataSet()->FieldByName("LevelID")->SetAsInteger(4);
            editor.btnOk_New->click();
        });
        QCOMPARE(value("select LevelID from VIP where ID = 5"), QStringLiteral("4"));
        // The list stays on member 5 and its level columns already show level 4's name and
        // discount after the save.
        QCOMPARE(m_list->ListDataSet->FieldByName("LevelName")->AsString(),
                 QStringLiteral("钻石会员"));
        QCOMPARE(m_list->ListDataSet->FieldByName("ZK")->AsFloat(), 0.85);
    }

    void pick_data()
    {
        QTest::addColumn<int>("member");
        // SQL run on the server before the pick; empty for none.
        QTest::addColumn<QString>("levelChange"); // run first
        QTest::addColumn<double>("discount");
        QTest::newRow("level at 0.875")
            << 7 << "update VIPLevel set ZK = 0.875 where ID = 1" << 0.88;
        QTest::newRow("level at 0.9") << 4 << "" << 0.9;
        QTest::newRow("no level: the company's") << 1 << "" << 0.95;
        // A level discount of 0 is passed over for the company's 0.95, as if the member had no
        // level.
        QTest::newRow("level without discount")
            << 6 << "update VIPLevel set ZK = 0 where ID = 2" << 0.95;
    }
    void pick()
    {
        QFETCH(int, member);
        QFETCH(QString, levelChange);
        QFETCH(double, discount);
        // The company default is set to 0.95 and the rights reloaded after it, so the 0.95 is in
        // what ChooseMember is given.
        QVERIFY(exec("update CompanyInfo set fZK = 0.95"));
        m_rights.LoadSettings(*m_data);
        if (!levelChange.isEmpty())
            QVERIFY(exec(levelChange));
        m_list.reset();
        QString shownCaption;
        ModalService::script([&](QDialog *dialog) {
            auto *list = dialog->findChild<TfrmVip *>();
            if (!list)
                return int(QDialog::Rejected);
            // The caption is read while the dialog is open: in picking mode the button reads 选中退出.
            shownCaption = list->btnSelectExit->text();
            if (!locate(list->ListDataSet, member))
                return int(QDialog::Rejected);
            // Enter on the row picks it.
            QTest::keyClick(list->DBGrid1->view(), Qt::Key_Return);
            return dialog->result();
        });
        const std::optional<TMemberChoice> choice = ChooseMember(*m_data, m_rights);
        QCOMPARE(shownCaption, QStringLiteral("选中退出"));
        QVERIFY(choice);
        QCOMPARE(choice->ID, QString::number(member));
        QCOMPARE(choice->Name,
                 value("select VIPName from VIP where ID = " + QString::number(member)));
        QCOMPARE(choice->Discount, discount);
        // Points are compared as text with the member's iBPile on the server.
        QCOMPARE(QString::number(choice->Points),
                 value("select iBPile from VIP where ID = " + QString::number(member)));
        // Puts the level discounts back to 0.98 and 0.95 and the company default back to 1, and
        // reloads the rights, so later slots see those values.
        QVERIFY(exec("update VIPLevel set ZK = 0.98 where ID = 1"));
        QVERIFY(exec("update VIPLevel set ZK = 0.95 where ID = 2"));
        QVERIFY(exec("update CompanyInfo set fZK = 1"));
        m_rights.LoadSettings(*m_data);
    }

    void listInItsTabKeepsItsRows()
    {
        // The list from init() stays open as its own window while ChooseMember opens a second list
        // in a dialog.
        const int rows = m_list->ListDataSet->RecordCount();
        ModalService::script([](QDialog *dialog) {
            auto *list = dialog->findChild<TfrmVip *>();
            if (!list || !locate(list->ListDataSet, 3))
                return int(QDialog::Rejected);
            // Picks member 3 as the select-and-exit button would.
            list->SelectExit();
            return dialog->result();
        });
        QVERIFY(ChooseMember(*m_data, m_rights));
        QVERIFY(m_list->ListDataSet);
        QVERIFY(m_list->ListDataSet->Active());
        // Picking in the dialog's list leaves the first list's dataset open with the same number
        // of rows.
        QCOMPARE(m_list->ListDataSet->RecordCount(), rows);
    }

    void pickLeftWithoutChoice()
    {
        m_list.reset();
        ModalService::script([](QDialog *dialog) {
            // The cancel-and-exit button closes the dialog without a choice, so ChooseMember gives
            // nothing.
            dialog->findChild<TfrmVip *>()->btnExit->click(); // 取消退出
            return dialog->result();
        });
        QVERIFY(!ChooseMember(*m_data, m_rights));
    }

    void levels()
    {
        bool ran = false;
        bool changed = false;
        ModalService::script([&](QDialog *dialog) {
            auto *levels = dialog->findChild<TfrmVipLevel *>();
            if (!levels)
                return int(QDialog::Rejected);
            ran = true;
            // Checks run inside an immediately called lambda, so a failing QCOMPARE returns only
            // from that lambda and the handler still closes the dialog.
            [&] {
                QCOMPARE(dialog->windowTitle(), QStringLiteral("会员等级"));
                QCOMPARE(levels->ListDataSet->RecordCount(), 4);
                QCOMPARE(levels->btnTotal->text(), QStringLiteral("积分"));
                // Each view lists the same levels.
                levels->rgView->button(2)->click();
                QCOMPARE(levels->ListDataSet->RecordCount(), 4);
            }();
            // A level named as one there is.
            ModalService::script([&](QDialog *editorDialog) {
                auto *editor = qobject_cast<TfrmVipLevelEdit *>(editorDialog);
                if (!editor)
                    return int(QDialog::Rejected);
                [&] {
                    // The new level gets the next key, 5.
                    QCOMPARE(editor->EditDataSet()->FieldByName("ID")->AsInteger(), 5);
                    type(editor->RzDBEdit_Name, QStringLiteral("银卡会员"));
                    // A name another level already has is refused and the editor stays open; the
                    // unique name with discount 0.8 then saves and closes it.
                    editor->btnOk_New->click();
                    QVERIFY(editor->isVisible());
                    type(editor->RzDBEdit_Name, QStringLiteral("白金会员"));
                    type(editor->RzDBEdit_ZK, QStringLiteral("0.8"));
                    editor->btnOk_New->click();
                    QVERIFY(!editor->isVisible());
                }();
                return editor->result();
            });
            levels->aNew->trigger();
            // Silver's discount changed meanwhile.
            changed = exec("update VIPLevel set ZK = 0.93 where ID = 2");
            levels->aExit->trigger();
            return dialog->result();
        });
        QVERIFY(locate(m_list->ListDataSet, 6));
        // aPrint opens the level window, as its button's 会员等级 caption shows; the member list then
        // reloads.
        m_list->aPrint->trigger();
        QVERIFY(ran);
        QVERIFY(changed);
        // The list shows the level as the level window left it, on the same member.
        QCOMPARE(m_list->ListDataSet->FieldByName("ID")->AsInteger(), 6);
        // After the level window closes, the list is back on member 6 and shows level 2's new
        // 0.93, read from the server.
        QCOMPARE(m_list->ListDataSet->FieldByName("ZK")->AsFloat(), 0.93);
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("【等级名称】不能重复，请重新输入！")});
        QCOMPARE(value("select LevelName & '|' & ZK from VIPLevel where ID = 5"),
                 QStringLiteral("白金会员|0.8"));
        // Removes level 5 and restores 0.95 for level 2, so the levels are as the slot found them.
        QVERIFY(exec("delete from VIPLevel where ID = 5"));
        QVERIFY(exec("update VIPLevel set ZK = 0.95 where ID = 2"));
    }

    void pointsSetting()
    {
        bool ran = false;
        ModalService::script([&](QDialog *dialog) {
            auto *setting = qobject_cast<TfrmVipSetEdit *>(dialog);
            if (!setting)
                return int(QDialog::Rejected);
            ran = true;
            [&] {
                QCOMPARE(setting->windowTitle(), QStringLiteral("积分设置基础资料修改"));
                // The automatic option starts checked and the points rate starts at 1.
                QVERIFY(setting->cbAuto->isChecked());
                QCOMPARE(setting->RzDBEdit_VipJF->text(), QStringLiteral("1"));
                type(setting->RzDBEdit_VipJF, QStringLiteral("2.5"));
                setting->btnOk_New->click();
                QVERIFY(!setting->isVisible());
            }();
            return setting->result();
        });
        m_list->aTotal->trigger();
        QVERIFY(ran);
        // The typed 2.5 is saved to the VipSet row with ID 1.
        QCOMPARE(value("select VipJF from VipSet where ID = 1"), QStringLiteral("2.5"));
    }

    // The member list and the editor on a member, for a person to look at.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        // Skipped unless the environment variable names a folder to write the pictures to.
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        // Set before the list is built, so the Chinese captions are drawn in this font.
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        // Replaces the init() list with one built after the font change.
        m_list = std::make_unique<TfrmVip>(*m_data, m_rights);
        m_list->resize(1000, 560);
        m_list->show();
        // The grab waits until the window is exposed, so the picture is not blank.
        QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
        QVERIFY(m_list->grab().save(QDir(folder).filePath(QStringLiteral("members.png"))));
        QVERIFY(locate(m_list->ListDataSet, 2));
        // The editor is grabbed on member 2 and closed with Cancel, leaving the data unchanged.
        runEditor(false, [&](TfrmVipEdit &editor) {
            QVERIFY(editor.grab().save(QDir(folder).filePath(QStringLiteral("member_edit.png"))));
            editor.btnCancel_New->click();
        });
    }

    void menusOpenThem()
    {
        TWorkspace workspace;
        workspace.setData(m_data.get());
        // Registers the windows that WindowFactory::Create looks up by class name.
        RegisterPosWindows(workspace);
        for (const char *name : {"TfrmVip", "TfrmVipLevel"}) {
            std::unique_ptr<QWidget> window(WindowFactory::Create(QLatin1String(name)));
            QVERIFY(window);
            // Each window created from a name is an instance of exactly that class.
            QCOMPARE(window->metaObject()->className(), name);
        }
        workspace.setData(nullptr);
        // With the workspace's data cleared, Create returns no window.
        QVERIFY(!WindowFactory::Create(QStringLiteral("TfrmVip")));
        for (const QString &name : WindowFactory::Names())
            WindowFactory::Unregister(name); // they would outlive the workspace
    }
};

// QTEST_MAIN runs the private slots in declaration order, each _data slot feeding rows to the slot
// of the same name.
QTEST_MAIN(tst_Members)
#include "tst_members.moc"
