// The employee list and editor against a real server: adding, changing and
// deleting (pictures go along), the search row, the department tree with its
// sub-departments, picking in select mode, a new employee's defaults, the
// mnemonic on leaving the name box, dictionary lists and a picture that is
// uploaded and shown again.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/BillNumbers.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/data/SharedUtilities.h"
#include "client/masterdata/Dictionary.h"
#include "client/masterdata/EmployeeEdit.h"
#include "client/masterdata/Employees.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBComboBox.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/DBImage.h"
#include "client/ui/DBTreeView.h"
#include "client/ui/GridModel.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeWidgetItem>

namespace {

// Searches every level of the tree for an item whose text matches exactly. Returns null when there
// is none, so callers check before use.
QTreeWidgetItem *nodeNamed(QTreeWidget *tree, const QString &name)
{
    const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Walks the data set from First to Eof, collecting the field as strings. The cursor is left past
// the last row, so callers must Locate again before relying on the current record.
QStringList column(DataSet &dataSet, const QString &field)
{
    QStringList values;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
        values << dataSet.FieldByName(field)->AsString();
    return values;
}

// The next file dialog picks path.
void answerFileDialog(const QString &path)
{
    // Queues one handler for the next modal dialog. If that dialog is not a QFileDialog it is
    // rejected. Otherwise path is selected, the dialog is accepted, and its result code is
    // returned to the modal call.
    ModalService::script([path](QDialog *dialog) {
        auto *files = qobject_cast<QFileDialog *>(dialog);
        if (!files)
            return int(QDialog::Rejected);
        files->selectFile(path);
        static_cast<QDialog *>(files)->accept();
        return files->result();
    });
}

} // namespace

// Test class for the employee list and editor. One server and one data module are shared by every
// test, and each test builds its own windows through shownList. initTestCase seeds group 901 under
// department 4, with employee 901 in it. departmentTree, selectMode and editorComboBoxes rely on
// those rows, which stay for the whole run.
class tst_Employees : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    // Folder for the picture and text files that the tests write before uploading them.
    QTemporaryDir m_files;
    std::unique_ptr<TData> m_data;
    TSystemFunctionRight m_rights;
    RecordingMessageService m_messages;

    // Reads through the client's own data module rather than the server tool. Returns the first
    // column of the first row, or an invalid QVariant when there is no row.
    QVariant serverValue(const QString &sql)
    {
        std::unique_ptr<DataSet> scratch(m_data->NewTmpDataSet(nullptr));
        scratch->SetCommandText(sql);
        scratch->Open();
        return scratch->IsEmpty() ? QVariant() : scratch->Fields().at(0)->Value();
    }
    // Each call builds and shows a new list window that the caller owns.
    std::unique_ptr<TfrmEemployee> shownList()
    {
        auto list = std::make_unique<TfrmEemployee>(*m_data, m_rights);
        list->resize(1000, 600);
        list->show();
        return list;
    }
    // Opens the editor from list in mode ("A" or "M"); work runs while it is shown.
    void runEditor(TfrmEemployee &list,
                   const QString &mode,
                   const std::function<void(TfrmEmployeeEdit &)> &work)
    {
        // The handler runs when the editor's modal loop starts. After work, an editor that is
        // still visible is closed with its cancel button, so work that ends with OK or cancel is
        // not closed twice. The editor's result becomes the modal return value.
        ModalService::script([&work](QDialog *dialog) {
            auto *editor = qobject_cast<TfrmEmployeeEdit *>(dialog);
            if (!editor)
                return int(QDialog::Rejected);
            work(*editor);
            if (editor->isVisible())
                editor->btnCancel_New->click();
            return editor->result();
        });
        // "M" opens the list's current record; any other mode adds a new one.
        if (mode == QLatin1String("M"))
            list.aModifyExecute();
        else
            list.aNewExecute();
        // A zero count proves the editor was really shown and used the queued handler, and that
        // work ran before this function returned.
        QCOMPARE(ModalService::pending(), 0);
    }
    QString picturePath(const char *name, const char *format)
    {
        // A 40 by 30 filled picture. pictureRoundTrip checks that this size comes back when the
        // stored picture is shown again.
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString path = m_files.filePath(QLatin1String(name));
        image.save(path, format);
        return path;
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
        m_rights.LoadSettings(*m_data);
        // The rights also get the data module. editorComboBoxes builds its own rights object the
        // same way.
        m_rights.SetDataModule(m_data.get());
        // A group under 销售部 with one employee, two levels below the top.
        QVERIFY(m_data->ExecSQL(QStringLiteral("insert into BM (ID, MC, ParentCode, ParentName, "
                                               "ZT) values (901, '销售一组', 4, '销售部', 0)")));
        // Employee 901 (code Z901) belongs to group 901. It is the one row expected when that
        // group is picked in the tree.
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into YG (ID, BH, XM, ZJM, XB, BMID, YWYBZ, LZ, HF, CB) values "
                           "(901, 'Z901', '赵一组', 'ZYZ', '男', 901, 0, 0, 0, 0)")));
    }
    void dictionaryBoxesListTheirEntries_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("entries");
        QTest::newRow("customer source") << QStringLiteral("KHLY") << 6;
        QTest::newRow("credit grade") << QStringLiteral("XYDJ") << 5;
        // A box whose object name names no dictionary list is left empty.
        QTest::newRow("no list of its own") << QStringLiteral("XYZ") << 0;
    }
    void dictionaryBoxesListTheirEntries()
    {
        QFETCH(QString, box);
        QFETCH(int, entries);
        DBComboBox combo;
        combo.setObjectName(box);
        // The list to fill is chosen by the combo box's object name alone.
        FillFromDictionary(*m_data, &combo);
        QCOMPARE(combo.count(), entries);
    }

    // The editors' combo boxes drop down with their lists: "EMPLOYEE" the
    // employees of the departments the user may see, in name order, every
    // other box its dictionary list; the text the box shows stays.
    void editorComboBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("user");
        QTest::addColumn<int>("groupDepartment"); // 0: a group without department
        QTest::addColumn<QString>("expected");    // the statement giving the list
        // User SYS sees every department. User 001 sees the department of group 951; department 4
        // also brings in group 901 below it. A group with no department gives an empty list.
        QTest::newRow("SYS: every department")
            << "EMPLOYEE"
            << "SYS" << 0 << "select XM from YG where BMID in (select ID from BM) order by XM";
        QTest::newRow("sales: the department and its group")
            << "EMPLOYEE"
            << "001" << 4 << "select XM from YG where BMID in (4, 901) order by XM";
        QTest::newRow("purchasing alone")
            << "EMPLOYEE"
            << "001" << 3 << "select XM from YG where BMID = 3 order by XM";
        QTest::newRow("a group without department: nobody")
            << "EMPLOYEE"
            << "001" << 0 << "select XM from YG where 1 = 0";
        // A dictionary box lists the entries found under the Pub_Project row with this TypeName,
        // whatever the user's group.
        QTest::newRow("a dictionary box keeps its list")
            << "KHLY"
            << "001" << 4
            << "select TypeName from Pub_Project where ParentCode = (select ItemType from "
               "Pub_Project where TypeName = '客户来源')";
    }
    void editorComboBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, user);
        QFETCH(int, groupDepartment);
        QFETCH(QString, expected);
        // Any group 951 left over from an earlier row is removed, so the insert below does not
        // clash on the key.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from AppUserGroup where ID = 951")));
        QVERIFY(m_data->ExecSQL(
            groupDepartment
                ? QStringLiteral(
                      "insert into AppUserGroup (ID, gName, bmid) values (951, '测试组', %1)")
                      .arg(groupDepartment)
                : QStringLiteral("insert into AppUserGroup (ID, gName) values (951, '测试组')")));
        TSystemFunctionRight rights;
        // The user's group list "(951)" ties these rights to the group inserted just above.
        rights.SetUser(QStringLiteral("99"), user, QStringLiteral("测试员"), QString(), "(951)");
        rights.SetDataModule(m_data.get());
        QStringList wanted;
        // The expected list is computed on the server from the row's statement, in that
        // statement's order.
        FillListFromSQL(wanted, expected, m_data->Tmp);
        DBComboBox combo;
        combo.setObjectName(box);
        combo.setEditable(true);
        // The text is set before filling; filling must add items without replacing what the box
        // shows.
        combo.setCurrentText(QStringLiteral("原来的"));
        FillEditorComboBox(*m_data, rights, &combo);
        QStringList listed;
        for (int i = 0; i < combo.count(); ++i)
            listed << combo.itemText(i);
        QCOMPARE(listed, wanted);
        // For EMPLOYEE only the department-less group may give an empty list. Otherwise two empty
        // lists would compare equal and pass without checking anything.
        QVERIFY(box != u"EMPLOYEE" || !listed.isEmpty() || groupDepartment == 0);
        QCOMPARE(combo.currentText(), QStringLiteral("原来的"));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from AppUserGroup where ID = 951")));
    }

    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        m_messages.clear();
        ModalService::reset();
        // The mnemonic rule set in mnemonicOnLeavingName is cleared, so it cannot leak into other
        // tests.
        TfrmEmployeeEdit::SetMnemonicRule(nullptr);
    }

    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("condition"); // the rows the list must show
        QTest::newRow("code") << "000"
                              << "BH like '000%'";
        QTest::newRow("name") << "张"
                              << "XM like '张%'";
        // Lower-case text is matched as typed against BH and XM, but in upper case against ZJM.
        QTest::newRow("mnemonic, lower-case") << "zh"
                                              << "BH like 'zh%' or XM like 'zh%' or ZJM like 'ZH%'";
        QTest::newRow("nothing") << "不存在"
                                 << "1=0";
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, condition);
        auto list = shownList();
        list->RzBtnNo->setText(text);
        // Clicking find runs the search on the text now in the box.
        list->btnFind->click();
        QStringList expected;
        std::unique_ptr<DataSet> rows(m_data->NewTmpDataSet(nullptr));
        QVERIFY(m_data->OpenSQL(rows.get(),
                                QStringLiteral("select BH from YG where ") + condition
                                    + QStringLiteral(" order by BH"),
                                true));
        expected = column(*rows, QStringLiteral("BH"));
        QCOMPARE(column(*list->ListDataSet, QStringLiteral("BH")), expected);
        // Each row except "nothing" must match at least one employee, so that equal empty lists
        // cannot pass.
        if (text != u"不存在")
            QVERIFY(!expected.isEmpty());
        // The search action stays disabled even after a search has been run.
        QCOMPARE(list->aSearch->isEnabled(), false); // 查找 stays disabled
    }

    void departmentTree()
    {
        auto list = shownList();
        QVERIFY(list->PanelLeft->isVisible());
        QTreeWidget *tree = list->stDBTree1;
        // The root node shows the company name.
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("青松商贸有限公司"));
        QTreeWidgetItem *sales = nodeNamed(tree, QStringLiteral("销售部"));
        QTreeWidgetItem *group = nodeNamed(tree, QStringLiteral("销售一组"));
        QTreeWidgetItem *top = nodeNamed(tree, QStringLiteral("公司总部"));
        QVERIFY(sales && group && top);
        // The seeded group hangs under department 4, is not hidden, and its parent is expanded.
        QVERIFY(group->parent() == sales && group->isHidden() == false && sales->isExpanded());

        // Picking the group lists only its own employee.
        tree->setCurrentItem(group);
        QCOMPARE(column(*list->ListDataSet, QStringLiteral("XM")),
                 QStringList{QStringLiteral("赵一组")});
        // Picking department 4 also lists group 901's employees; the count is checked against the
        // server count for BMID in (4, 901).
        tree->setCurrentItem(sales);
        const QStringList salesRows = column(*list->ListDataSet, QStringLiteral("BH"));
        QCOMPARE(salesRows.size(),
                 serverValue(QStringLiteral("select count(*) from YG where BMID in (4, 901)"))
                     .toInt());
        QVERIFY(salesRows.contains(QStringLiteral("Z901")));
        // aBMMC shows each row's own department, so both the department's and the group's names
        // appear.
        const QStringList names = column(*list->ListDataSet, QStringLiteral("aBMMC"));
        QCOMPARE(QSet<QString>(names.begin(), names.end()),
                 (QSet<QString>{QStringLiteral("销售部"), QStringLiteral("销售一组")}));
        tree->setCurrentItem(top); // two levels down are included too
        QCOMPARE(list->ListDataSet->RecordCount(),
                 serverValue(
                     QStringLiteral("select count(*) from YG Y inner join BM C on Y.BMID = C.ID"))
                     .toInt());
        // The root lists the same rows as the top department: every employee whose BMID matches a
        // BM row.
        tree->setCurrentItem(tree->topLevelItem(0)); // the root: everyone
        QCOMPARE(list->ListDataSet->RecordCount(),
                 serverValue(
                     QStringLiteral("select count(*) from YG Y inner join BM C on Y.BMID = C.ID"))
                     .toInt());
        // Picking nodes must not show any message.
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
    }

    void selectMode_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("selected");
        QTest::newRow("取消退出") << QStringLiteral("cancel") << false;
        QTest::newRow("double-click") << QStringLiteral("dblclick") << true;
        // All three ways of leaving the window are run; only the cancel button leaves Selected
        // false.
        QTest::newRow("选中退出") << QStringLiteral("select") << true;
    }
    void selectMode()
    {
        QFETCH(QString, how);
        QFETCH(bool, selected);
        // The list lives on the stack and is shown through ShowModal. The scripted handler finds
        // it as a child of the dialog that hosts it.
        TfrmEemployee list(*m_data, m_rights);
        list.SetSelectMode(true);
        QCOMPARE(list.windowTitle(), QStringLiteral("请选择员工"));
        QStringList expected;
        // Both flags start with the opposite of what is expected, so a handler that never runs
        // fails the checks below.
        bool exportHidden = false, pictureWindow = true;
        ModalService::script([&](QDialog *dialog) {
            dialog->activateWindow();
            // Returns -1 as the dialog result when the dialog never becomes active.
            if (!QTest::qWaitForWindowActive(dialog))
                return -1;
            auto *window = dialog->findChild<TfrmEemployee *>();
            exportHidden = !window->btnExcel->isVisible() && window->btnSelectExit->isVisible();
            pictureWindow = window->PictureWindow() != nullptr;
            QTableView *view = window->DBGrid1->view();
            // The row is located first, and its five fields are recorded, so the values returned
            // later can be compared with what the grid held.
            window->ListDataSet->Locate(QStringLiteral("BH"), QStringLiteral("Z901"));
            for (const char *f : {"ID", "BH", "XM", "BMID", "aBMMC"})
                expected << window->ListDataSet->FieldByName(QLatin1String(f))->AsString();
            if (how == u"cancel") {
                window->btnExit->click();
            } else if (how == u"select") {
                window->btnSelectExit->click();
            } else {
                // RecNo counts from 1 and model rows from 0, so record 3 is model row 2; column 1
                // is the cell double-clicked.
                const QModelIndex cell = window->DBGrid1->model()->index(window->ListDataSet->RecNo()
                                                                             - 1,
                                                                         1);
                // Scrolling first puts the cell inside the viewport, so its visual rectangle gives
                // a point that can actually be clicked.
                view->scrollTo(cell);
                QTest::mouseDClick(view->viewport(),
                                   Qt::LeftButton,
                                   {},
                                   view->visualRect(cell).center());
            }
            return dialog->result();
        });
        list.ShowModal();
        QVERIFY(exportHidden);
        QVERIFY(!pictureWindow); // no picture window while picking
        QCOMPARE(list.Selected, selected);
        const QStringList got{list.ID, list.BH, list.XM, list.BMID, list.aBMMC};
        if (selected) {
            QCOMPARE(got,
                     (QStringList{QStringLiteral("901"),
                                  QStringLiteral("Z901"),
                                  QStringLiteral("赵一组"),
                                  QStringLiteral("901"),
                                  QStringLiteral("销售一组")}));
            QCOMPARE(expected, got);
        } else {
            // Cancelling leaves all five returned fields empty.
            QCOMPARE(got, QStringList(5, QString()));
        }
    }

    void newRecordDefaults()
    {
        auto list = shownList();
        // The next key is read before the editor opens, because the editor proposes max(ID) + 1.
        const int next = serverValue(QStringLiteral("select max(ID) + 1 from YG")).toInt();
        QStringList values;
        runEditor(*list, QStringLiteral("A"), [&](TfrmEmployeeEdit &editor) {
            QCOMPARE(editor.windowTitle(), QStringLiteral("员工信息"));
            QCOMPARE(editor.RzPageClient->count(), 1);
            QCOMPARE(editor.RzPageClient->tabText(0), QStringLiteral("基本信息"));
            DataSet *yg = editor.EditDataSet();
            // The first six fields are compared with fixed defaults; the last four are flags that
            // must all be off.
            for (const char *f : {"ID", "BH", "RZRQ", "QDRQ", "MZ", "XB", "YWYBZ", "LZ", "HF", "CB"})
                values << yg->FieldByName(QLatin1String(f))->AsString();
            QCOMPARE(editor.XB->currentText(), QStringLiteral("男"));
            QVERIFY(!editor.Image1->HasPicture());
        });
        const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        // The code is formed by PadNumber(4, next), and both dates are today, formatted
        // yyyy-MM-dd.
        QCOMPARE(values.mid(0, 6),
                 (QStringList{QString::number(next),
                              PadNumber(4, next),
                              today,
                              today,
                              QStringLiteral("汉族"),
                              QStringLiteral("男")}));
        // A flag may print as False, false or 0, depending on how the field is typed; each must be
        // one of these.
        for (const QString &flag : values.mid(6))
            QVERIFY2(flag == u"False" || flag == u"0" || flag == u"false", qPrintable(flag));
        // runEditor closes the editor with cancel here, so the proposed key must not have been
        // stored.
        QCOMPARE(serverValue(QStringLiteral("select count(*) from YG where ID = %1").arg(next))
                     .toInt(),
                 0);
    }

    void addChangeDelete()
    {
        auto list = shownList();
        // Add: the department name follows the key.
        QString id;
        runEditor(*list, QStringLiteral("A"), [&](TfrmEmployeeEdit &editor) {
            DataSet *yg = editor.EditDataSet();
            yg->FieldByName(QStringLiteral("XM"))->SetAsString(QStringLiteral("周新人"));
            // aBMMC follows BMID: key 5 fills in its name, and clearing the key empties it. The
            // key is set back so the save passes the department check.
            yg->FieldByName(QStringLiteral("BMID"))->SetAsInteger(5);
            QCOMPARE(yg->FieldByName(QStringLiteral("aBMMC"))->AsString(), QStringLiteral("仓储部"));
            yg->FieldByName(QStringLiteral("BMID"))->SetValue(QVariant());
            QCOMPARE(yg->FieldByName(QStringLiteral("aBMMC"))->AsString(), QString());
            yg->FieldByName(QStringLiteral("BMID"))->SetAsInteger(5);
            id = yg->FieldByName(QStringLiteral("ID"))->AsString();
            editor.btnOk_New->click();
        });
        QVERIFY2(m_messages.texts().isEmpty(),
                 qPrintable(m_messages.texts().join(QLatin1Char('\n'))));
        // MZ was never set by the test, so its stored value is the add default.
        QCOMPARE(serverValue(QStringLiteral("select XM & '|' & BMID & '|' & MZ from YG where ID = ")
                             + id)
                     .toString(),
                 QStringLiteral("周新人|5|汉族"));

        // Change.
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), id));
        // The record is put into edit mode explicitly before its fields are changed.
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            DataSet *yg = editor.EditDataSet();
            yg->Edit();
            yg->FieldByName(QStringLiteral("XM"))->SetAsString(QStringLiteral("周改名"));
            yg->FieldByName(QStringLiteral("LZ"))->SetAsBoolean(true);
            editor.btnOk_New->click();
        });
        QCOMPARE(serverValue(
                     QStringLiteral("select XM & '|' & iif(LZ, 'left', 'here') from YG where ID = ")
                     + id)
                     .toString(),
                 QStringLiteral("周改名|left"));
        // The list shows the LZ flag as a check mark once it is set.
        QCOMPARE(list->ListDataSet->FieldByName(QStringLiteral("LZ"))->DisplayText(),
                 QStringLiteral("√"));

        // Delete: the picture rows go with the employee; other rows stay.
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into yg_pict (ID, YGID, Ext) values (9001, %1, '.jpg')").arg(id)));
        // A picture of employee 14 must survive the delete of another employee.
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into yg_pict (ID, YGID, Ext) values (9002, 14, '.jpg')")));
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), id));
        // Answering No keeps both the employee and its picture row.
        m_messages.answers = {MessageService::Button::No};
        list->aDelExecute();
        QCOMPARE(serverValue(QStringLiteral("select count(*) from YG where ID = ") + id).toInt(), 1);
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = ") + id)
                     .toInt(),
                 1);
        m_messages.answers = {MessageService::Button::Yes};
        list->aDelExecute();
        QCOMPARE(serverValue(QStringLiteral("select count(*) from YG where ID = ") + id).toInt(), 0);
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = ") + id)
                     .toInt(),
                 0);
        // Only the deleted employee's pictures go; employee 14's row remains.
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = 14")).toInt(),
                 1);
        QVERIFY(!list->ListDataSet->Locate(QStringLiteral("ID"), id));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from yg_pict where ID = 9002")));
    }

    // Another user has deleted the employee meanwhile: the server refuses the
    // delete, and its pictures are not deleted either.
    void failedDeleteKeepsThePictures()
    {
        // Employee 950 and its picture exist when the list loads. The row is then deleted on the
        // server directly, so the list still shows a record that is already gone.
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into YG (ID, BH, XM, BMID, YWYBZ, LZ, HF, CB) values "
                           "(950, 'Z950', '钱已删', 5, 0, 0, 0, 0)")));
        QVERIFY(m_data->ExecSQL(
            QStringLiteral("insert into yg_pict (ID, YGID, Ext) values (9501, 950, '.jpg')")));
        auto list = shownList();
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), 950));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from YG where ID = 950")));

        m_messages.answers = {MessageService::Button::Yes};
        list->aDelExecute();
        // The refused apply is reported once through updateErrors rather than as a plain message.
        QCOMPARE(m_messages.updateErrors.size(), 1);
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = 950")).toInt(),
                 1);
        // The list shows what the server holds, with no refused delete left to send.
        QCOMPARE(list->ListDataSet->ChangeCount(), 0);
        QVERIFY(!list->ListDataSet->Locate(QStringLiteral("ID"), 950));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from yg_pict where YGID = 950")));
    }

    void requiredDepartment()
    {
        auto list = shownList();
        QString shown;
        // The texts are read inside the handler while the editor is still open; runEditor then
        // closes it with cancel.
        runEditor(*list, QStringLiteral("A"), [&](TfrmEmployeeEdit &editor) {
            editor.EditDataSet()
                ->FieldByName(QStringLiteral("XM"))
                ->SetAsString(QStringLiteral("无部门"));
            editor.btnOk_New->click();
            shown = m_messages.texts().join(QLatin1Char('\n'));
        });
        // The refusal message mentions the department, because no BMID was given.
        QVERIFY2(shown.contains(QStringLiteral("部门")), qPrintable(shown));
        // Nothing is stored for the record that had no department.
        QCOMPARE(serverValue(QStringLiteral("select count(*) from YG where XM = '无部门'")).toInt(),
                 0);
    }

    void mnemonicOnLeavingName_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty: filled") << ""
                                       << "LWH";
        QTest::newRow("typed: kept") << "ABC"
                                     << "ABC";
    }
    void mnemonicOnLeavingName()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        // The rule returns " LWH " with spaces. The "empty: filled" row expects "LWH", so the
        // stored mnemonic is trimmed. A mnemonic typed beforehand is not replaced.
        TfrmEmployeeEdit::SetMnemonicRule([](const QString &) { return QStringLiteral(" LWH "); });
        auto list = shownList();
        QString zjm;
        runEditor(*list, QStringLiteral("A"), [&](TfrmEmployeeEdit &editor) {
            // The starting mnemonic is written through the box's data link, as if typed.
            editor.RzDBEdit_ZJM->DataLink()->WriteText(before);
            QInputMethodEvent typed; // as an input method commits Chinese text
            typed.setCommitString(QStringLiteral("李文华"));
            QApplication::sendEvent(editor.RzDBEdit_Name, &typed);
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason); // Tab to the next box
            QApplication::sendEvent(editor.RzDBEdit_Name, &leave);
            // The field is read before runEditor cancels the editor, so it still holds the value
            // set on leaving the name.
            zjm = editor.EditDataSet()->FieldByName(QStringLiteral("ZJM"))->AsString();
            QCOMPARE(editor.EditDataSet()->FieldByName(QStringLiteral("XM"))->AsString(),
                     QStringLiteral("李文华"));
        });
        QCOMPARE(zjm, after);
    }

    void dictionaryCombos_data()
    {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("list");
        QTest::newRow("民族") << "MZ"
                              << "民族";
        QTest::newRow("学历") << "XL"
                              << "学历";
        QTest::newRow("录用来源") << "LYLY"
                                  << "录用来源";
        QTest::newRow("专业") << "ZY"
                              << "专业";
    }
    void dictionaryCombos()
    {
        QFETCH(QString, combo);
        QFETCH(QString, list);
        std::unique_ptr<DataSet> rows(m_data->NewTmpDataSet(nullptr));
        // The expected items are the TypeName rows whose ParentCode is the ItemType of the row
        // named by list.
        QVERIFY(
            m_data->OpenSQL(rows.get(),
                            QStringLiteral("select c.TypeName from Pub_Project c, Pub_Project p "
                                           "where c.ParentCode = p.ItemType and p.TypeName = ")
                                + QuotedSql(list),
                            true));
        const QStringList expected = column(*rows, QStringLiteral("TypeName"));
        auto window = shownList();
        QStringList items;
        runEditor(*window, QStringLiteral("A"), [&](TfrmEmployeeEdit &editor) {
            // The box is found by object name; dropDown is what fills it with its list.
            auto *box = editor.findChild<DBComboBox *>(combo);
            QVERIFY(box);
            Q_EMIT box->dropDown();
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
        });
        QCOMPARE(items, expected);
    }

    void pictureRoundTrip_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ext");
        QTest::newRow("jpeg") << "face.jpeg"
                              << ".jpeg";
        QTest::newRow("bmp") << "face.bmp"
                             << ".bmp";
    }
    void pictureRoundTrip()
    {
        QFETCH(QString, file);
        QFETCH(QString, ext);
        // The file is saved as BMP or JPG to match the extension that the stored row must carry.
        const QString path = picturePath(file.toLatin1().constData(),
                                         ext == u".bmp" ? "BMP" : "JPG");
        auto list = shownList();
        // Employee 2 is the record each editor round below changes.
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), 2));
        const QString count = QStringLiteral("select count(*) from yg_pict where YGID = 2");
        const int before = serverValue(count).toInt();
        // 上传 then 取消 stores nothing.
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            answerFileDialog(path);
            editor.btnUpload->click();
            // After the upload the picture is shown in the editor, but it is stored only on save.
            QVERIFY(editor.Image1->HasPicture());
            editor.btnCancel_New->click();
        });
        QCOMPARE(serverValue(count).toInt(), before);
        // A picture goes with the record as it is saved.
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            answerFileDialog(path);
            editor.btnUpload->click();
            // Uploading alone writes nothing to the server.
            QCOMPARE(serverValue(count).toInt(), before);
            editor.btnOk_New->click();
        });
        // Exactly one picture row is left for employee 2, and it has the uploaded file's
        // extension.
        QCOMPARE(serverValue(
                     QStringLiteral(
                         "select Ext & '|' & count(*) from yg_pict where YGID = 2 group by Ext"))
                     .toString(),
                 ext + QStringLiteral("|1"));
        // Shown again when the editor opens.
        QImage shown;
        QString leaving;
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            shown = editor.Image1->Image();
            leaving = editor.LZLX->currentText();
        });
        QCOMPARE(leaving, QString()); // not "辞职": the employee has not left
        // The picture read back from the server keeps the 40 by 30 size it was saved with.
        QCOMPARE(shown.size(), QSize(40, 30));

        // A new employee's picture goes with the save.
        QString id;
        runEditor(*list, QStringLiteral("A"), [&](TfrmEmployeeEdit &editor) {
            answerFileDialog(path);
            editor.btnUpload->click();
            // A new, unsaved employee has no picture row yet.
            QCOMPARE(serverValue(
                         QStringLiteral("select count(*) from yg_pict where YGID = ")
                         + editor.EditDataSet()->FieldByName(QStringLiteral("ID"))->AsString())
                         .toInt(),
                     0);
            editor.EditDataSet()
                ->FieldByName(QStringLiteral("XM"))
                ->SetAsString(QStringLiteral("有照片"));
            // A department is set, because a save without one is refused.
            editor.EditDataSet()->FieldByName(QStringLiteral("BMID"))->SetAsInteger(3);
            id = editor.EditDataSet()->FieldByName(QStringLiteral("ID"))->AsString();
            editor.btnOk_New->click();
        });
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = ") + id)
                     .toInt(),
                 1);

        // 清空 after the question, then 取消: the picture stays.
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), 2));
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            // The Yes answers the question asked before the picture is cleared.
            m_messages.answers = {MessageService::Button::Yes};
            editor.btnClear->click();
            QVERIFY(!editor.Image1->HasPicture());
            editor.btnCancel_New->click();
        });
        // The last message recorded is that question, with its caption and text.
        QCOMPARE(m_messages.messages.constLast().caption, QStringLiteral("询问"));
        QCOMPARE(m_messages.messages.constLast().text, QStringLiteral("确实要删除图片吗？"));
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = 2")).toInt(),
                 1);
        // 清空 and 确定: it goes.
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            m_messages.answers = {MessageService::Button::Yes};
            editor.btnClear->click();
            editor.btnOk_New->click();
        });
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = 2")).toInt(),
                 0);
        // The employee added with a picture and its picture row are removed, so later tests see
        // the seeded data.
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from YG where ID = ") + id));
        QVERIFY(m_data->ExecSQL(QStringLiteral("delete from yg_pict where YGID = ") + id));
    }

    void notAPicture()
    {
        // The file has a .jpg name but holds plain text.
        const QString path = m_files.filePath(QStringLiteral("notes.jpg"));
        QFile text(path);
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("plain text, no picture");
        text.close();
        auto list = shownList();
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), 3));
        const QVariant before = serverValue(
            QStringLiteral("select count(*) from yg_pict where YGID = 3"));
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            answerFileDialog(path);
            editor.btnUpload->click();
            // The rejected file is not kept as the picture to upload.
            QVERIFY(editor.PictureFile.isEmpty());
        });
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("不支持图片格式！")});
        // The picture the employee had is still there.
        QCOMPARE(serverValue(QStringLiteral("select count(*) from yg_pict where YGID = 3")), before);
    }

    void screenshot()
    {
        // Screenshots are taken only when the variable names a folder; otherwise the test is
        // skipped.
        if (qEnvironmentVariableIsEmpty("QINGSONG_UI_SHOTS"))
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        const QString path = picturePath("shot.jpg", "JPG");
        auto list = shownList();
        list->grab().save(folder + QStringLiteral("/employees-list.png"));
        QVERIFY(list->ListDataSet->Locate(QStringLiteral("ID"), 1));
        runEditor(*list, QStringLiteral("M"), [&](TfrmEmployeeEdit &editor) {
            answerFileDialog(path);
            editor.btnUpload->click();
            editor.grab().save(folder + QStringLiteral("/employee-edit.png"));
            // The uploaded picture is cleared again after the shot. runEditor then closes the
            // editor with cancel, so nothing is saved.
            m_messages.answers = {MessageService::Button::Yes};
            editor.btnClear->click();
        });
    }
};

QTEST_MAIN(tst_Employees)
#include "tst_employees.moc"
