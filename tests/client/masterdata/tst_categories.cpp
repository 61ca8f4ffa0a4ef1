// The income and expense categories kept from the category picker against a
// real server: the picker's 增加, 修改 and 删除, the category editor with its
// 类别 radio group, a new category on the picker's side unless the user
// chooses the other, the code from the new key, the required name, and a
// category that bills use kept from deletion.
#include "ClientFixture.h"
#include "ServerFixture.h"
#include "client/data/DataModule.h"
#include "client/data/MessageService.h"
#include "client/masterdata/SrzclbEdit.h"
#include "client/masterdata/SrzclbHelp.h"
#include "client/ui/DBEdit.h"
#include "client/ui/DBRadioGroup.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using Button = MessageService::Button;

// Starts one server for the whole run and shares its connection, the recording message service and
// scripted modal dialogs across the slots. init clears the recorded messages, queued answers and
// modal state before each slot, and cleanup fails a slot when ModalService::unexpected() reports
// anything.
class tst_Categories : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    QTemporaryDir m_home;
    std::unique_ptr<TData> m_data;
    // Installed in initTestCase, so every message text can be compared afterwards and its answers
    // list supplies the replies to questions, in order.
    RecordingMessageService m_messages;

    // Returns the server's output lines after dropping the first one, so a count query leaves a
    // single line such as "1" and a query of several columns leaves tab-separated cells; empty
    // output gives an empty list.
    QStringList rows(const QString &sql)
    {
        // trimmed plus SkipEmptyParts keeps a trailing newline from becoming an empty last row.
        QStringList lines = m_server.sql(sql).out.trimmed().split(u'\n', Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    // Types text as keys carrying it (QTest's key clicks know Latin letters only).
    static void type(QWidget *widget, const QString &text)
    {
        for (const QChar c : text) {
            // Key_unknown with the character as the event text lets the edit insert Chinese
            // characters and quotes that QTest::keyClicks would not produce.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
    }

    // The caption is set before show, and the add rows show that the editor's default side follows
    // it. processEvents lets the picker finish showing, so its buttons report visible before
    // buttonsShown checks them and before any click.
    std::unique_ptr<TfrmSrzclbHelp> picker(const QString &caption)
    {
        auto pick = std::make_unique<TfrmSrzclbHelp>(*m_data);
        pick->setWindowTitle(caption);
        pick->show();
        QCoreApplication::processEvents();
        return pick;
    }

    // The editor the next 增加 or 修改 opens: work fills it in, then 确定.
    void onEditor(const std::function<void(TfrmSrzclbEdit &)> &work)
    {
        // The function runs when the next dialog is shown modally, and any dialog that is not a
        // category editor is rejected. After work, 确定 is clicked; if a check kept the editor open
        // (as in nameRequired), 取消 follows, so the modal call always gets a result.
        ModalService::script([work](QDialog *dialog) {
            auto *editor = qobject_cast<TfrmSrzclbEdit *>(dialog);
            if (!editor)
                return int(QDialog::Rejected);
            work(*editor);
            if (editor->isVisible())
                editor->btnOk_New->click();
            if (editor->isVisible())
                editor->btnCancel_New->click();
            return editor->result();
        });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // Scripted mode is switched on before the first window opens, so every modal dialog goes
        // through the scripts and none waits for a real user.
        ModalService::setScripted(true);
        m_data = connectedData(m_home.path(), m_server.port());
        QVERIFY(m_data);
        // an income line naming 杂项收入 (ID 2)
        QVERIFY(m_data->ExecSQL(QStringLiteral(
            "insert into QTSR (RECID, ZBID, HH, SRZCLBID, JE) values ('R1', 1, 1, 2, 10)")));
    }
    // Undoes initTestCase's setup: the connection is dropped, scripted dialogs are turned off, and
    // the recording service is uninstalled.
    void cleanupTestCase()
    {
        m_data.reset();
        ModalService::setScripted(false);
        MessageService::install(nullptr);
    }
    void init()
    {
        m_messages.clear();
        // Answers are cleared as well as texts, so an unused Yes from one slot cannot answer a
        // question in the next.
        m_messages.answers.clear();
        ModalService::reset();
    }
    void cleanup() { QCOMPARE(ModalService::unexpected(), QStringList()); }

    void buttonsShown()
    {
        auto pick = picker(QStringLiteral("选择收支类别 - 收入类"));
        for (QPushButton *button : {pick->btnNew, pick->btnModify, pick->btnDel})
            QVERIFY2(button->isVisible(), qPrintable(button->text()));
        // The &A and &E give the buttons their Alt shortcuts.
        QCOMPARE(pick->btnNew->text(), QStringLiteral("增加(&A)"));
        QCOMPARE(pick->btnModify->text(), QStringLiteral("修改(&E)"));
    }

    void add_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("choose"); // the radio button clicked, if any
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown"); // the side checked as the editor opens
        // SRL as the server prints it: "-1" for the income side and "0" for the expense side, the
        // values radioGroup shows the two buttons writing.
        QTest::addColumn<QString>("stored");
        QTest::newRow("income picker") << "选择收支类别 - 收入类"
                                       << ""
                                       << "租金收入"
                                       << "收入类"
                                       << "-1";
        QTest::newRow("expense picker") << "选择收支类别 - 支出类"
                                        << ""
                                        << "差旅费"
                                        << "支出类"
                                        << "0";
        QTest::newRow("income picker, expense chosen") << "选择收支类别 - 收入类"
                                                       << "rbExpense"
                                                       << "O'Neil 杂费"
                                                       << "收入类"
                                                       << "0";
        QTest::newRow("expense picker, income chosen") << "选择收支类别 - 支出类"
                                                       << "rbIncome"
                                                       << "返利"
                                                       << "支出类"
                                                       << "-1";
    }
    // 增加: the picker's side unless another is chosen; BH is the new ID in four digits.
    void add()
    {
        QFETCH(QString, caption);
        QFETCH(QString, choose);
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(QString, stored);
        auto pick = picker(caption);
        QString opened;
        onEditor([&](TfrmSrzclbEdit &editor) {
            const int index = editor.RzDBRadioGroup_SRL->ItemIndex();
            // An editor opened with no side checked leaves opened empty, which fails against every
            // shown value.
            opened = index < 0 ? QString() : editor.RzDBRadioGroup_SRL->Button(index)->text();
            if (!choose.isEmpty())
                editor.findChild<QRadioButton *>(choose)->click();
            type(editor.RzDBEdit_Name, name);
        });
        pick->btnNew->click();
        // An empty list means the save raised neither a required-field warning nor any other
        // message.
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(opened, shown);
        QString quoted = name;
        // Doubling the quote keeps a name such as "O'Neil 杂费" valid inside the SQL literal
        // ('O''Neil 杂费').
        quoted.replace(u'\'', QStringLiteral("''"));
        const QStringList found = rows(
            QStringLiteral("select ID, BH, SRL from SRZCLB where MC = '%1'").arg(quoted));
        // Exactly one row with that name means 确定 saved the category once.
        QCOMPARE(found.size(), 1);
        const QStringList cells = found.first().split(u'\t');
        // BH is the ID zero-padded to four digits; an ID of 7 must give "0007".
        QCOMPARE(cells.at(1), QStringLiteral("%1").arg(cells.at(0).toInt(), 4, 10, QChar(u'0')));
        QCOMPARE(cells.at(2), stored);
    }

    void nameRequired()
    {
        auto pick = picker(QStringLiteral("选择收支类别 - 支出类"));
        const QStringList before = rows(QStringLiteral("select count(*) from SRZCLB"));
        // Work leaves the name blank, so 确定 is refused with the required-name warning, onEditor
        // then clicks 取消, and the count stays as it was.
        onEditor([](TfrmSrzclbEdit &) {});
        pick->btnNew->click();
        QCOMPARE(m_messages.texts(), QStringList{QStringLiteral("'名称'未录入, 请继续录入!")});
        QCOMPARE(rows(QStringLiteral("select count(*) from SRZCLB")), before);
    }

    // 修改 on 办公费: the editor shows its side; a changed note is saved.
    void modify()
    {
        auto pick = picker(QStringLiteral("选择收支类别 - 支出类"));
        // Locate makes 0003 the current row, which is the row 修改 opens.
        QVERIFY(pick->dsList->DataSet()->Locate(QStringLiteral("BH"), QStringLiteral("0003")));
        QString opened, name;
        onEditor([&](TfrmSrzclbEdit &editor) {
            opened = editor.RzDBRadioGroup_SRL->Button(editor.RzDBRadioGroup_SRL->ItemIndex())
                         ->text();
            name = editor.RzDBEdit_Name->text();
            // selectAll makes the typed note replace the old one instead of adding to it.
            editor.RzDBEdit_BZ->selectAll();
            type(editor.RzDBEdit_BZ, QStringLiteral("纸张、墨盒"));
        });
        pick->btnModify->click();
        QCOMPARE(m_messages.texts(), QStringList());
        QCOMPARE(opened, QStringLiteral("支出类"));
        QCOMPARE(name, QStringLiteral("办公费"));
        // The single row holds the note and SRL 0, so saving also kept the category on the expense
        // side.
        QCOMPARE(rows(QStringLiteral("select BZ, SRL from SRZCLB where BH = '0003'")),
                 QStringList{QStringLiteral("纸张、墨盒\t0")});
    }

    void remove_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("said");
        // The number of rows still carrying the code: 1 when deletion is refused, 0 when it goes
        // through.
        QTest::addColumn<int>("left");
        QTest::newRow("used by an income line")
            << "选择收支类别 - 收入类"
            << "0002" << QStringList{"此收支类别已用在其它收入或费用开支单据中，不能删除！"} << 1;
        QTest::newRow("unused") << "选择收支类别 - 支出类"
                                << "0005" << QStringList{"确定要删除此项资料吗?"} << 0;
    }
    void remove()
    {
        QFETCH(QString, caption);
        QFETCH(QString, code);
        QFETCH(QStringList, said);
        QFETCH(int, left);
        auto pick = picker(caption);
        QVERIFY(pick->dsList->DataSet()->Locate(QStringLiteral("BH"), code));
        // The single Yes is taken by the confirmation question. In the refused row no question is
        // asked, and said holds only the refusal.
        m_messages.answers = {Button::Yes};
        pick->btnDel->click();
        QCOMPARE(m_messages.texts(), said);
        QCOMPARE(rows(QStringLiteral("select count(*) from SRZCLB where BH = '%1'").arg(code)),
                 QStringList{QString::number(left)});
    }

    // The radio group alone: a Null shows no side, a click writes its value.
    void radioGroup()
    {
        // Uses the picker's named dataset directly, reopened on the single row 0001, so the group
        // can be checked without any window.
        DataSet *list = m_data->dataSet(QStringLiteral("SrzclbHelp"));
        list->Close();
        list->SetCommandText(QStringLiteral("select * from SRZCLB where BH = '0001'"));
        list->Open();
        DataSource source;
        source.SetDataSet(list);
        DBRadioGroup group(QStringLiteral("类别"));
        group.AddItem(QStringLiteral("收入类"), true, QStringLiteral("rbIncome"));
        group.AddItem(QStringLiteral("支出类"), false, QStringLiteral("rbExpense"));
        group.SetDataSource(&source);
        group.SetDataField(QStringLiteral("SRL"));
        // Index 0 is the item added with true, so row 0001 is shown on the income side.
        QCOMPARE(group.ItemIndex(), 0);
        list->Edit();
        list->FieldByName(QStringLiteral("SRL"))->SetValue(QVariant());
        QCOMPARE(group.ItemIndex(), -1);
        group.Button(1)->click();
        // Button 1 was added with false, so clicking it writes false into SRL.
        QCOMPARE(list->FieldByName(QStringLiteral("SRL"))->Value().toBool(), false);
        QCOMPARE(group.ItemIndex(), 1);
        // Once the group is read-only, a click changes neither the checked button nor the field.
        group.SetReadOnly(true);
        group.Button(0)->click();
        QCOMPARE(group.ItemIndex(), 1);
        QCOMPARE(list->FieldByName(QStringLiteral("SRL"))->Value().toBool(), false);
        // Cancel discards the edit, so nothing from this slot reaches the server.
        list->Cancel();
        list->Close();
    }
};

QTEST_MAIN(tst_Categories)
#include "tst_categories.moc"
