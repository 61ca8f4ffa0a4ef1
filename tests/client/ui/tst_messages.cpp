// Talking to the user: the recording service's answers, scripted modal
// dialogs, and the desktop's real message boxes and update-error dialog.
#include "client/ui/ChineseLocale.h"
#include "client/ui/ModalService.h"
#include "client/ui/WidgetMessageService.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using Button = MessageService::Button;
using Icon = MessageService::Icon;
using Buttons = QVector<Button>;

// These registrations let the two enums serve as QTest data columns and be compared with QCOMPARE.
Q_DECLARE_METATYPE(MessageService::Button)
Q_DECLARE_METATYPE(MessageService::Icon)

namespace {

// A small form: a name box and OK/Cancel; OK is refused while the box is empty.
class NameDialog : public QDialog
{
public:
    QLineEdit *name = new QLineEdit(this);
    QDialogButtonBox *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                                     this);

    // ModalService::shown() lists dialogs by this object name.
    explicit NameDialog(const QString &objectName)
    {
        setObjectName(objectName);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(name);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // With the box empty, accept() does nothing, so the dialog stays visible. The "refused, then
    // given up" row depends on this.
    void accept() override
    {
        if (!name->text().isEmpty())
            QDialog::accept();
    }
};

// This builds an update error on data set "KH". oldValues and newValues hold "FIELD = value"
// strings, and correctable is empty unless given.
MessageService::UpdateError refused(const QString &kind,
                                    const QString &message,
                                    const QStringList &oldValues,
                                    const QStringList &newValues,
                                    const QVector<bool> &correctable = {})
{
    MessageService::UpdateError error;
    error.dataSet = QStringLiteral("KH");
    error.kind = kind;
    error.message = message;
    error.oldValues = oldValues;
    error.newValues = newValues;
    error.correctable = correctable;
    return error;
}

QPushButton *okOf(QDialog *dialog)
{
    // This relies on the dialog owning a QDialogButtonBox; for any other dialog the lookup yields
    // null.
    return dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
}

// Button::None, and any value not listed, maps to QMessageBox::NoButton.
QMessageBox::StandardButton standard(Button b)
{
    switch (b) {
    case Button::Ok:
        return QMessageBox::Ok;
    case Button::Cancel:
        return QMessageBox::Cancel;
    case Button::Yes:
        return QMessageBox::Yes;
    case Button::No:
        return QMessageBox::No;
    case Button::Abort:
        return QMessageBox::Abort;
    case Button::Retry:
        return QMessageBox::Retry;
    case Button::Ignore:
        return QMessageBox::Ignore;
    case Button::None:
        break;
    }
    return QMessageBox::NoButton;
}

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The CJK font lets the Chinese texts render. The translations must install so that the
        // box buttons read 确定, 是(&Y) and the like in messageBox().
        QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
        QVERIFY(
            installChineseTranslations(*static_cast<QApplication *>(QCoreApplication::instance())));
    }
    void init()
    {
        // The service is reset before each test so no script or record carries over. In scripted
        // mode, showModal hands each dialog to the next queued script instead of running its loop.
        ModalService::reset();
        ModalService::setScripted(true);
    }

    void recordingQueue_data()
    {
        QTest::addColumn<Buttons>("queued");
        QTest::addColumn<Buttons>("expected");
        // With no queued answers, each of the three questions returns its default, No.
        QTest::newRow("empty queue: the default")
            << Buttons{} << Buttons{Button::No, Button::No, Button::No};
        QTest::newRow("in order, then the default")
            << Buttons{Button::Yes, Button::Cancel}
            << Buttons{Button::Yes, Button::Cancel, Button::No};
        // Only three questions are asked, so one queued answer is left over.
        QTest::newRow("more than asked")
            << Buttons{Button::Cancel, Button::Yes, Button::Cancel, Button::Yes}
            << Buttons{Button::Cancel, Button::Yes, Button::Cancel};
    }
    void recordingQueue()
    {
        QFETCH(Buttons, queued);
        QFETCH(Buttons, expected);
        RecordingMessageService service;
        // Each question takes the front of answers, or returns the default once answers is empty.
        service.answers = queued;
        Buttons answers;
        for (int i = 0; i < 3; ++i)
            answers << service.question(QStringLiteral("是否保存？%1").arg(i),
                                        QStringLiteral("提示"),
                                        {Button::Yes, Button::No, Button::Cancel},
                                        Button::No);
        QCOMPARE(answers, expected);
        QCOMPARE(service.messages.size(), 3);
        QCOMPARE(service.messages.at(1).text, QStringLiteral("是否保存？1"));
        // The default goes first, the others keep their order.
        QCOMPARE(service.messages.at(0).buttons, (Buttons{Button::No, Button::Yes, Button::Cancel}));
        // The queue shrinks by the three questions asked but never below zero: 4 queued leaves 1,
        // and 2 queued leaves 0.
        QCOMPARE(service.answers.size(), qMax(0, int(queued.size()) - 3));
    }

    void scriptedModal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("leftOpen");
        QTest::newRow("filled and accepted") << "张三"
                                             << "ok" << int(QDialog::Accepted) << false;
        QTest::newRow("cancelled") << "李四"
                                   << "cancel" << int(QDialog::Rejected) << false;
        // OK refused: the handler sees the dialog still open and gives up.
        QTest::newRow("refused, then given up") << ""
                                                << "ok" << int(QDialog::Rejected) << true;
    }
    void scriptedModal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(bool, leftOpen);
        NameDialog dialog(QStringLiteral("frmName"));
        bool wasVisible = false;
        bool stillOpen = false;
        // The script's return value becomes showModal's result. It sees the dialog already
        // visible, as it would be in a real loop.
        ModalService::script([&](QDialog *d) {
            wasVisible = d->isVisible();
            auto *named = static_cast<NameDialog *>(d);
            named->name->setText(typed);
            QDialogButtonBox *box = named->buttons;
            box->button(button == "ok" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
            stillOpen = d->isVisible();
            // If OK was refused and the dialog is still open, the script gives up with Rejected.
            return d->isVisible() ? int(QDialog::Rejected) : d->result();
        });
        QCOMPARE(ModalService::showModal(&dialog), result);
        QVERIFY(wasVisible);
        QCOMPARE(stillOpen, leftOpen);
        // showModal hides the dialog afterwards, even when the script left it open.
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), result);
        QCOMPARE(dialog.name->text(), typed);
        // The one queued script was consumed.
        QCOMPARE(ModalService::pending(), 0);
        QCOMPARE(ModalService::shown(), QStringList{"frmName"});
        QVERIFY(ModalService::unexpected().isEmpty());
    }

    void scriptedNestedAndUnexpected()
    {
        NameDialog outer(QStringLiteral("frmOuter"));
        NameDialog inner(QStringLiteral("frmInner"));
        NameDialog stray(QStringLiteral("frmStray"));
        int innerResult = -1;
        // Scripts are consumed in call order. This first one serves outer and, while outer is
        // open, opens inner, which takes the second script.
        ModalService::script([&](QDialog *d) {
            static_cast<NameDialog *>(d)->name->setText(QStringLiteral("外"));
            innerResult = ModalService::showModal(&inner);
            okOf(d)->click();
            return d->result();
        });
        ModalService::script([&](QDialog *d) {
            static_cast<NameDialog *>(d)->name->setText(QStringLiteral("内"));
            okOf(d)->click();
            return d->result();
        });
        QCOMPARE(ModalService::showModal(&outer), int(QDialog::Accepted));
        QCOMPARE(innerResult, int(QDialog::Accepted));
        QCOMPARE(inner.name->text(), QStringLiteral("内"));
        // No script is left for stray, so the service rejects it, hides it and lists it as
        // unexpected.
        QCOMPARE(ModalService::showModal(&stray), int(QDialog::Rejected));
        QVERIFY(!stray.isVisible());
        // shown() lists outer before inner, in the order the dialogs were opened.
        QCOMPARE(ModalService::shown(), (QStringList{"frmOuter", "frmInner", "frmStray"}));
        QCOMPARE(ModalService::unexpected(), QStringList{"frmStray"});
    }

    void messageBox_data()
    {
        QTest::addColumn<Icon>("icon");
        QTest::addColumn<Buttons>("buttons");
        QTest::addColumn<Button>("defaultButton");
        QTest::addColumn<Button>("clicked");
        QTest::addColumn<QMessageBox::Icon>("boxIcon");
        // The button texts are sorted before the comparison, so the order written here does not
        // matter.
        QTest::addColumn<QStringList>("texts"); // of the buttons as asked, default first
        QTest::newRow("information")
            << Icon::Information << Buttons{Button::Ok} << Button::Ok << Button::Ok
            << QMessageBox::Information << QStringList{"确定"};
        QTest::newRow("warning") << Icon::Warning << Buttons{Button::Ok} << Button::Ok << Button::Ok
                                 << QMessageBox::Warning << QStringList{"确定"};
        QTest::newRow("error") << Icon::Error << Buttons{Button::Ok} << Button::Ok << Button::Ok
                               << QMessageBox::Critical << QStringList{"确定"};
        QTest::newRow("question, default no")
            << Icon::Question << Buttons{Button::Yes, Button::No} << Button::No << Button::Yes
            << QMessageBox::Question << QStringList{"否(&N)", "是(&Y)"};
        QTest::newRow("three buttons, default cancel")
            << Icon::Question << Buttons{Button::Yes, Button::No, Button::Cancel} << Button::Cancel
            << Button::No << QMessageBox::Question << QStringList{"取消", "是(&Y)", "否(&N)"};
        // Here the default is Retry and Ignore is clicked.
        QTest::newRow("abort retry ignore")
            << Icon::Question << Buttons{Button::Abort, Button::Retry, Button::Ignore}
            << Button::Retry << Button::Ignore << QMessageBox::Question
            << QStringList{"重试", "中止", "忽略"};
    }
    void messageBox()
    {
        QFETCH(Icon, icon);
        QFETCH(Buttons, buttons);
        QFETCH(Button, defaultButton);
        QFETCH(Button, clicked);
        QFETCH(QMessageBox::Icon, boxIcon);
        QFETCH(QStringList, texts);
        WidgetMessageService service;
        QMessageBox *seen = nullptr;
        QString title, text;
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QMessageBox::StandardButton seenDefault = QMessageBox::NoButton;
        QStringList seenTexts;
        ModalService::script([&](QDialog *d) {
            seen = qobject_cast<QMessageBox *>(d);
            if (!seen)
                return int(QDialog::Rejected);
            title = seen->windowTitle();
            text = seen->text();
            seenIcon = seen->icon();
            seenDefault = seen->standardButton(seen->defaultButton());
            for (QAbstractButton *b : seen->buttons())
                seenTexts << b->text();
            // The script clicks the standard button that matches the expected answer. The box's
            // result is returned as the dialog result.
            seen->button(standard(clicked))->click();
            return seen->result();
        });
        Button answer = Button::None;
        if (icon == Icon::Question)
            answer = service.question(QStringLiteral("单据已修改，是否保存？"),
                                      QStringLiteral("提示"),
                                      buttons,
                                      defaultButton);
        else
            answer = service.show(
                {QStringLiteral("单据已修改，是否保存？"), QStringLiteral("提示"), icon, buttons});
        QVERIFY(seen);
        QCOMPARE(title, QStringLiteral("提示"));
        QCOMPARE(text, QStringLiteral("单据已修改，是否保存？"));
        // A question always shows the question icon. The other kinds map Information, Warning and
        // Error to the matching QMessageBox icon.
        QCOMPARE(seenIcon, icon == Icon::Question ? QMessageBox::Question : boxIcon);
        QCOMPARE(seenDefault, standard(icon == Icon::Question ? defaultButton : buttons.first()));
        // Every button asked, in Chinese; the box orders them by platform rule.
        seenTexts.sort();
        texts.sort();
        QCOMPARE(seenTexts, texts);
        QCOMPARE(answer, clicked);
    }

    // The desktop path itself: a real modal loop, Enter answered by the
    // default button.
    void realBoxEnterPressesDefault()
    {
        // With scripting off, the real modal loop runs.
        ModalService::setScripted(false);
        WidgetMessageService service;
        QString title;
        // The timer fires inside that loop, reads the title and presses Return on the box.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            title = box->windowTitle();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // Should the box not close, this one ends the loop so the test fails, not hangs.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] {
            if (QWidget *w = QApplication::activeModalWidget())
                w->close();
        });
        // The guard is local, so it stops when the test returns.
        guard.start(5000);
        const Button answer = service.question(QStringLiteral("确实要删除当前记录吗？"),
                                               QStringLiteral("确认"),
                                               {Button::Yes, Button::No},
                                               Button::No);
        // Scripting is turned back on before the checks, because a failing QCOMPARE returns from
        // the test at once.
        ModalService::setScripted(true);
        QCOMPARE(title, QStringLiteral("确认"));
        // Return chose the default button No.
        QCOMPARE(answer, Button::No);
    }

    void updateErrorDialog_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("oldValues");
        QTest::addColumn<QStringList>("newValues");
        // Each "FIELD = value" string splits into the field and its value. A side with no values
        // leaves that column empty.
        QTest::addColumn<QStringList>("rows"); // field|old|new
        QTest::newRow("modify") << "修改" << QStringList{"ID = 7", "MC = 东区"}
                                << QStringList{"ID = 7", "MC = 西区"}
                                << QStringList{"ID|7|7", "MC|东区|西区"};
        QTest::newRow("insert") << "插入" << QStringList{} << QStringList{"ID = 8", "MC = 北区"}
                                << QStringList{"ID||8", "MC||北区"};
        // "<空>" is shown in the old column as it stands.
        QTest::newRow("delete") << "删除" << QStringList{"ID = 9", "MC = <空>"} << QStringList{}
                                << QStringList{"ID|9|", "MC|<空>|"};
    }
    void updateErrorDialog()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, oldValues);
        QFETCH(QStringList, newValues);
        QFETCH(QStringList, rows);
        WidgetMessageService service;
        QString title, kindText, message;
        QStringList seenRows;
        ModalService::script([&](QDialog *d) {
            title = d->windowTitle();
            // The dialog's parts are found by object name: lblUpdateType, lblErrorMessage,
            // gridValues and btnSkip.
            kindText = d->findChild<QLabel *>(QStringLiteral("lblUpdateType"))->text();
            message = d->findChild<QLabel *>(QStringLiteral("lblErrorMessage"))->text();
            auto *grid = d->findChild<QTableWidget *>(QStringLiteral("gridValues"));
            for (int r = 0; r < grid->rowCount(); ++r)
                seenRows << grid->item(r, 0)->text() + '|' + grid->item(r, 1)->text() + '|'
                                + grid->item(r, 2)->text();
            d->findChild<QPushButton *>(QStringLiteral("btnSkip"))->click();
            return d->result();
        });
        MessageService::UpdateError error = refused(kind,
                                                    QStringLiteral("记录不存在或已被其他用户修改"),
                                                    oldValues,
                                                    newValues);
        // Pressing 跳过 makes updateError return Skip.
        QCOMPARE(service.updateError(error), ReconcileAction::Skip);
        // The update-error dialog opens as a modal with object name "UpdateErrorDialog".
        QCOMPARE(ModalService::shown(), QStringList{"UpdateErrorDialog"});
        // The window title is the English "Update Error", while the kind label is in Chinese.
        QCOMPARE(title, QStringLiteral("Update Error"));
        QCOMPARE(kindText, QStringLiteral("更新类型：") + kind);
        QCOMPARE(message, QStringLiteral("记录不存在或已被其他用户修改"));
        QCOMPARE(seenRows, rows);
    }

    // Each of the six buttons answers its action; 更正 hands back the new
    // values as corrected in the grid, where only the values that may be
    // corrected can be edited; closing the dialog otherwise skips.
    void updateErrorActions_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("press"); // a button's name, or "close"
        QTest::addColumn<int>("action");
        QTest::addColumn<QStringList>("corrected");
        QTest::newRow("跳过") << "修改"
                              << "btnSkip" << int(ReconcileAction::Skip) << QStringList();
        QTest::newRow("撤销修改") << "修改"
                                  << "btnCancel" << int(ReconcileAction::Cancel) << QStringList();
        QTest::newRow("更正") << "修改"
                              << "btnCorrect" << int(ReconcileAction::Correct)
                              << QStringList{"7", "南区", "<Null>"};
        QTest::newRow("刷新") << "修改"
                              << "btnRefresh" << int(ReconcileAction::Refresh) << QStringList();
        QTest::newRow("合并") << "修改"
                              << "btnMerge" << int(ReconcileAction::Merge) << QStringList();
        QTest::newRow("中止") << "删除"
                              << "btnAbort" << int(ReconcileAction::Abort) << QStringList();
        // Closing the dialog without pressing a button is treated as Skip.
        QTest::newRow("closed") << "修改"
                                << "close" << int(ReconcileAction::Skip) << QStringList();
    }
    void updateErrorActions()
    {
        QFETCH(QString, kind);
        QFETCH(QString, press);
        QFETCH(int, action);
        QFETCH(QStringList, corrected);
        const bool deleted = kind == u"删除";
        // A deletion has no new values and nothing correctable. Otherwise ID may not be corrected,
        // but MC and BZ may.
        MessageService::UpdateError error
            = refused(kind,
                      QStringLiteral("“名称”的内容太长"),
                      {"ID = 7", "MC = 东区", "BZ = <Null>"},
                      deleted ? QStringList() : QStringList{"ID = 7", "MC = 西区", "BZ = <Null>"},
                      deleted ? QVector<bool>() : QVector<bool>{false, true, true});
        QStringList buttons, enabled;
        bool editsOnlyCorrectable = true;
        ModalService::script([&](QDialog *d) {
            // Every push button is recorded as name=text, in the order findChildren returns them.
            for (QPushButton *b : d->findChildren<QPushButton *>()) {
                buttons << b->objectName() + '=' + b->text();
                if (b->isEnabled())
                    enabled << b->objectName();
            }
            auto *grid = d->findChild<QTableWidget *>(QStringLiteral("gridValues"));
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < 3; ++c) {
                    // A cell is editable exactly when the record is not deleted, the cell is in
                    // the new-value column 2, and the row is not 0. That matches correctable
                    // {false, true, true}.
                    const bool editable = grid->item(r, c)->flags() & Qt::ItemIsEditable;
                    editsOnlyCorrectable = editsOnlyCorrectable
                                           && editable == (!deleted && c == 2 && r > 0);
                }
            if (press == u"btnCorrect") {
                // The new name typed into its cell, the editor still open.
                grid->setCurrentCell(1, 2);
                grid->editItem(grid->item(1, 2));
                auto *editor = grid->viewport()->findChild<QLineEdit *>();
                if (!editor)
                    return -1;
                editor->setText(QStringLiteral("南区"));
            }
            // Rejecting stands for closing the window.
            if (press == u"close")
                d->reject();
            else
                d->findChild<QPushButton *>(press)->click();
            return d->result();
        });
        WidgetMessageService service;
        QCOMPARE(int(service.updateError(error)), action);
        // For 更正, the new values come back as plain values, with the still-open edit included
        // ("南区"); BZ keeps "<Null>". Every other action leaves corrected empty.
        QCOMPARE(error.corrected, corrected);
        QCOMPARE(buttons,
                 QStringList({"btnSkip=跳过",
                              "btnCancel=撤销修改",
                              "btnCorrect=更正",
                              "btnRefresh=刷新",
                              "btnMerge=合并",
                              "btnAbort=中止"}));
        QStringList expectEnabled{"btnSkip",
                                  "btnCancel",
                                  "btnCorrect",
                                  "btnRefresh",
                                  "btnMerge",
                                  "btnAbort"};
        // A deleted record has nothing to correct, so 更正 is disabled for it.
        if (deleted)
            expectEnabled.removeOne("btnCorrect"); // nothing of a deleted record to correct
        QCOMPARE(enabled, expectEnabled);
        // Every cell passed the editability rule checked in the script.
        QVERIFY(editsOnlyCorrectable);
    }

    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        WidgetMessageService service;
        bool saved = false;
        ModalService::script([&](QDialog *d) {
            // The dialog is sized to 640 by 400 so the saved image has a fixed size.
            d->resize(640, 400);
            saved = d->grab().save(QDir(folder).filePath(QStringLiteral("update_error.png")));
            d->findChild<QPushButton *>(QStringLiteral("btnSkip"))->click();
            return d->result();
        });
        MessageService::UpdateError error = refused(QStringLiteral("修改"),
                                                    QStringLiteral("记录不存在或已被其他用户修改"),
                                                    {QStringLiteral("ID = 7"),
                                                     QStringLiteral("MC = 东区"),
                                                     QStringLiteral("DH = <Null>")},
                                                    {QStringLiteral("ID = 7"),
                                                     QStringLiteral("MC = 西区"),
                                                     QStringLiteral("DH = 0571-1234")},
                                                    {true, true, true});
        // The returned action is ignored; only the saved picture matters here.
        service.updateError(error);
        QVERIFY(saved);
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
