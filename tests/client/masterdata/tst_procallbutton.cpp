// The shared button handler of the report condition boxes against a real
// server with the demo data: each box name opens its picker and leaves the
// names as the box's text and the ids as its hint; the department box gives
// the condition over the department and those below it, and "全部" none;
// cancelling leaves a box as it was; another name opens nothing.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/DataSet.h"
#include "client/data/Field.h"
#include "client/data/MessageService.h"
#include "client/masterdata/Employees.h"
#include "client/masterdata/ItemCondition.h"
#include "client/masterdata/MultiSelect.h"
#include "client/masterdata/ProcAllButton.h"
#include "client/masterdata/TreeModelFrm.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/ModalService.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class tst_ProcAllButton : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;

    // Runs the statement on the server and gives its first value as text, so expectations come
    // from the demo data rather than from names typed into the test.
    QString value(const QString &sql) { return serverValue(*m_data, sql).toString(); }
    // Each call returns the same shared handler, and the tests read its state (DeptCondition)
    // through a later call, so whatever one click leaves behind stays for the next click and the
    // next test.
    TProcAllButtonObj &handler() { return TProcAllButtonObj::Shared(*m_data, m_rights); }

    // Picks the department named name (the root when empty) in the tree picker.
    void scriptDepartment(const QString &name)
    {
        // The queued callback answers the next modal dialog in place of a person; it runs after
        // this method has returned, which is why name is captured by value.
        ModalService::script([name](QDialog *dialog) {
            auto *picker = qobject_cast<TSearchModalFrm *>(dialog);
            // Any dialog other than the tree picker is rejected, so a wrong dialog leaves the box
            // unchanged and the comparisons in the test fail.
            if (!picker)
                return int(QDialog::Rejected);
            QTreeWidgetItem *node = picker->Tree->RootNode();
            if (!name.isEmpty()) {
                // The search goes through the whole tree by display text; if two nodes share a
                // name, the first match is picked.
                const auto found = picker->Tree->findItems(name,
                                                           Qt::MatchExactly | Qt::MatchRecursive);
                node = found.isEmpty() ? nullptr : found.first();
            }
            // An unknown name rejects the dialog instead of confirming with no node selected.
            if (!node)
                return int(QDialog::Rejected);
            picker->Tree->setCurrentItem(node);
            // Clicking OK goes through the picker's own accept path, so the handler sees the same
            // result a person would produce.
            picker->btnOk->click();
            return picker->result();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        // The server must be running before connectedData can reach its port.
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // Dialogs are answered by queued scripts and recorded; cleanup fails a test that left a
        // script unused or met a dialog it did not expect.
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        m_rights.LoadSettings(*m_data);
        m_rights.SetDataModule(m_data.get());
        m_rights.SetUser(QStringLiteral("1"),
                         QStringLiteral("SYS"),
                         QStringLiteral("系统管理员"),
                         QString(),
                         QString());
        // A second user group, and 销售部 (4) gets a group below it, and the group one more level.
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into BM (ID, MC, ParentCode, ParentName, "
                                               "ZT) values (901, '销售一组', 4, '销售部', 0)")));
        // Group 2 belongs to department 3; together with group 1 it gives the group picker the two
        // ids that severalOfAKind ticks.
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into AppUserGroup (ID, gName, gMemo, bmid) values (2, '仓管组', '', 3)")));
        // 902 sits under 901, which sits under 4 (销售部), so picking 4 must bring in descendants two
        // levels deep, not only direct children.
        QVERIFY(
            m_data->ExecSQL(QStringLiteral("insert into BM (ID, MC, ParentCode, ParentName, "
                                           "ZT) values (902, '一组甲班', 901, '销售一组', 0)")));
        // Employee 赵一组 (901) belongs to department 901; the employee tests look for this person.
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into YG (ID, BH, XM, ZJM, XB, BMID, YWYBZ, LZ, HF, CB) values "
                           "(901, 'Z901', '赵一组', 'ZYZ', '男', 901, 0, 0, 0, 0)")));
    }
    void cleanup()
    {
        // Every queued script must have been used; a leftover means a dialog the test expected
        // never opened.
        QCOMPARE(ModalService::pending(), 0);
        QVERIFY(ModalService::unexpected().isEmpty());
        ModalService::reset();
        m_messages.clear();
    }

    // Each row holds the node to pick, the expected box text and hint, and the sorted ids the
    // condition must list. An empty pick selects the root, which yields 全部, an empty hint and no
    // condition.
    void department_data()
    {
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("销售部 and below") << "销售部"
                                          << "销售部"
                                          << "4" << QStringList{"4", "901", "902"};
        QTest::newRow("a leaf") << "一组甲班"
                                << "一组甲班"
                                << "902" << QStringList{"902"};
        QTest::newRow("全部") << ""
                              << "全部"
                              << "" << QStringList{};
    }
    void department()
    {
        QFETCH(QString, pick);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        QFETCH(QStringList, ids);
        // The handler chooses what to open by the box's object name; this name selects the
        // department branch.
        DBButtonEdit box;
        box.setObjectName(QStringLiteral("RzButtonEdit_Dept"));
        // A department picked before is forgotten by the next pick.
        scriptDepartment(QStringLiteral("销售一组"));
        QVERIFY(handler().ButtonClick(&box));
        // The first pick leaves a condition, so the 全部 row shows that the second pick clears it,
        // instead of passing only because nothing was ever set.
        QVERIFY(!handler().DeptCondition().isEmpty());
        scriptDepartment(pick);
        QVERIFY(handler().ButtonClick(&box));
        QCOMPARE(box.text(), text);
        QCOMPARE(box.Hint(), hint);
        const QString condition = handler().DeptCondition();
        if (ids.isEmpty()) {
            QVERIFY(condition.isEmpty());
            return;
        }
        // The prefix " and C.ID in (" has 14 characters, so mid(14) removes exactly that prefix
        // and chopped(1) removes the closing bracket; for example " and C.ID in (4,901,902)"
        // becomes "4,901,902".
        QVERIFY2(condition.startsWith(QStringLiteral(" and C.ID in (")), qPrintable(condition));
        QVERIFY(condition.endsWith(QLatin1Char(')')));
        QStringList got = condition.mid(14).chopped(1).split(QLatin1Char(','));
        for (QString &id : got)
            id = id.trimmed();
        // Only the set of ids is checked, not their order. The expected lists are already in
        // string order, so "4" sorts before "901".
        got.sort();
        QCOMPARE(got, ids);
        // The condition runs: the departments it keeps.
        QCOMPARE(value(QStringLiteral("select count(*) from BM C where 1=1") + condition),
                 QString::number(ids.size()));
    }

    void departmentCancelled()
    {
        DBButtonEdit box;
        box.setObjectName(QStringLiteral("RzButtonEdit_Dept"));
        // The box already holds an earlier choice, which a cancelled dialog must leave in place.
        box.setText(QStringLiteral("销售部"));
        box.SetHint(QStringLiteral("4"));
        // Whatever dialog opens is rejected, so the case holds no matter which picker the handler
        // chooses.
        ModalService::script([](QDialog *dialog) {
            dialog->reject();
            return dialog->result();
        });
        // ButtonClick reports false when the dialog is cancelled.
        QVERIFY(!handler().ButtonClick(&box));
        QCOMPARE(box.text(), QStringLiteral("销售部"));
        QCOMPARE(box.Hint(), QStringLiteral("4"));
    }

    void employee()
    {
        DBButtonEdit box;
        box.setObjectName(QStringLiteral("RzButtonEdit_Emp"));
        ModalService::script([](QDialog *dialog) {
            // The employee list is a child of the dialog, not the dialog itself. It must be in
            // select mode, or the script rejects and the test fails.
            auto *list = dialog->findChild<TfrmEemployee *>();
            if (!list || !list->SelectMode)
                return int(QDialog::Rejected);
            // Locate makes Z901 the current row, and btnSelectExit takes the current row.
            list->ListDataSet->Locate(QStringLiteral("BH"), QStringLiteral("Z901"));
            list->btnSelectExit->click();
            return dialog->result();
        });
        QVERIFY(handler().ButtonClick(&box));
        QCOMPARE(box.text(), QStringLiteral("赵一组"));
        // The box shows the name (XM) and keeps the id in its hint.
        QCOMPARE(box.Hint(), QStringLiteral("901"));
    }

    // Each row holds the box name, the expected picker title, and a statement that yields the
    // display name of one record by id; the statement is used to build the expected text.
    void severalOfAKind_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("table");
        QTest::newRow("warehouses") << "RzButtonEdit_Stock"
                                    << "请选择仓库"
                                    << "select MC from CK where ID = %1";
        QTest::newRow("customers") << "RzButtonEdit_KH"
                                   << "请选择客户"
                                   << "select MC from KH where ID = %1";
        QTest::newRow("suppliers") << "RzButtonEdit_GYS"
                                   << "请选择供应商"
                                   << "select MC from GYS where ID = %1";
        QTest::newRow("members") << "RzButtonEdit_VIP"
                                 << "请选择会员"
                                 << "select VIPName from VIP where ID = %1";
        QTest::newRow("items") << "RzButtonEdit_Item"
                               << "请选择货品"
                               << "select PM from HP where ID = %1";
        // The group box has the RzDBButtonEdit_ prefix rather than RzButtonEdit_, yet the same
        // handler serves it.
        QTest::newRow("groups") << "RzDBButtonEdit_Group"
                                << "请选择用户组"
                                << "select gName from AppUserGroup where ID = %1";
    }
    void severalOfAKind()
    {
        QFETCH(QString, box);
        QFETCH(QString, caption);
        QFETCH(QString, table);
        DBButtonEdit edit;
        edit.setObjectName(box);
        // The hint holds the box's earlier choice as a bracketed list, and the picker must open
        // with those ids ticked.
        edit.SetHint(QStringLiteral("(2)"));
        QString title;
        QStringList ticked;
        // The lambda runs inside ButtonClick, while title and ticked still exist, so capturing
        // them by reference lets the test read what the picker showed.
        ModalService::script([&](QDialog *dialog) {
            auto *picker = qobject_cast<TMultiSelectFrm *>(dialog);
            if (!picker)
                return int(QDialog::Rejected);
            title = picker->windowTitle();
            ticked = picker->CheckedIDs();
            // Unticking and then reticking 2 must still leave it in the result only once.
            picker->SetChecked(QStringLiteral("2"), false);
            picker->SetChecked(QStringLiteral("1"), true);
            picker->SetChecked(QStringLiteral("2"), true);
            picker->btnOk->click();
            return picker->result();
        });
        QVERIFY(handler().ButtonClick(&edit));
        QCOMPARE(title, caption);
        QCOMPARE(ticked, QStringList{QStringLiteral("2")}); // the box's choice so far
        QCOMPARE(edit.Hint(), QStringLiteral("(1,2)"));
        // The text joins the display names with commas, in the same order as the ids in the hint.
        QCOMPARE(edit.text(), value(table.arg(1)) + QLatin1Char(',') + value(table.arg(2)));
    }

    // The user editor's group box: the choice goes into its dataset too.
    void groupsIntoTheDataSet()
    {
        DataSet user;
        user.addField(QStringLiteral("gID"), FieldDataType::String, 100);
        user.addField(QStringLiteral("gName"), FieldDataType::String, 200);
        user.CreateDataSet();
        // One empty record gives the handler a current row to edit.
        user.AppendRecord({QVariant(), QVariant()});
        handler().SetGroupDataSet(&user);
        DBButtonEdit edit;
        edit.setObjectName(QStringLiteral("RzDBButtonEdit_Group"));
        ModalService::script([](QDialog *dialog) {
            auto *picker = qobject_cast<TMultiSelectFrm *>(dialog);
            picker->SetChecked(QStringLiteral("1"), true);
            picker->btnOk->click();
            return picker->result();
        });
        QVERIFY(handler().ButtonClick(&edit));
        // Cleared right away, because the handler is shared: later group clicks would otherwise
        // write into this local dataset after it is gone.
        handler().SetGroupDataSet(nullptr);
        // The handler leaves the record in Edit without posting it, so posting is left to the
        // caller.
        QCOMPARE(user.State(), DataSetState::Edit);
        // gID takes the same bracketed form as a box's hint.
        QCOMPARE(user.FieldByName(QStringLiteral("gID"))->AsString(), QStringLiteral("(1)"));
        QCOMPARE(user.FieldByName(QStringLiteral("gName"))->AsString(),
                 value(QStringLiteral("select gName from AppUserGroup where ID = 1")));
    }

    void itemCondition()
    {
        DBButtonEdit edit;
        edit.setObjectName(QStringLiteral("RzButtonEdit_ItemInfor"));
        edit.setText(QStringLiteral("所有"));
        ModalService::script([](QDialog *dialog) {
            // The filter dialog lists one row per condition; the row whose BH is PM receives its
            // value in SZ.
            auto *filter = qobject_cast<TdlgFilter_New *>(dialog);
            if (!filter)
                return int(QDialog::Rejected);
            filter->Table->Locate(QStringLiteral("BH"), QStringLiteral("PM"));
            filter->Table->Edit();
            filter->Table->FieldByName(QStringLiteral("SZ"))->SetAsString(QStringLiteral("饼'干"));
            filter->Table->Post();
            filter->btnOk->click();
            return filter->result();
        });
        QVERIFY(handler().ButtonClick(&edit));
        QCOMPARE(edit.text(), QStringLiteral("(H.PM like '%饼''干%')"));
        // The text runs as a condition on the items.
        QCOMPARE(value(QStringLiteral("select count(*) from HP H where 1=1 and ") + edit.text()),
                 QStringLiteral("0"));
    }

    // The panel's boxes answer their buttons; a box of another name opens nothing.
    void attachedPanel()
    {
        QWidget panel;
        // Both boxes are owned by the panel and are deleted with it.
        auto *stock = new DBButtonEdit(&panel);
        stock->setObjectName(QStringLiteral("RzButtonEdit_Stock"));
        auto *other = new DBButtonEdit(&panel);
        other->setObjectName(QStringLiteral("RzButtonEdit_ItemNO"));
        other->setText(QStringLiteral("0001"));
        // After this, the panel's boxes trigger the handler through their buttonClicked signal,
        // with no direct ButtonClick call.
        handler().AttachButtons(&panel);
        // RzButtonEdit_ItemNO is not a name the handler serves, so no dialog opens and the text
        // stays.
        Q_EMIT other->buttonClicked();
        QVERIFY(ModalService::shown().isEmpty());
        QCOMPARE(other->text(), QStringLiteral("0001"));
        ModalService::script([](QDialog *dialog) {
            auto *picker = qobject_cast<TMultiSelectFrm *>(dialog);
            // Ticking entry 0 must give the text 所有 and the hint (0).
            picker->SetChecked(QStringLiteral("0"), true);
            picker->btnOk->click();
            return picker->result();
        });
        Q_EMIT stock->buttonClicked();
        QCOMPARE(stock->text(), QStringLiteral("所有"));
        QCOMPARE(stock->Hint(), QStringLiteral("(0)"));
    }

    void employeeCombo()
    {
        DBComboBox combo;
        combo.setObjectName(QStringLiteral("EMPLOYEE"));
        // No script is queued, so cleanup fails if this opened a dialog; for this name the combo
        // is filled with employee names.
        QVERIFY(handler().ButtonClick(&combo));
        QVERIFY(combo.findText(QStringLiteral("赵一组")) >= 0);
    }
};

QTEST_MAIN(tst_ProcAllButton)
#include "tst_procallbutton.moc"
