// The application object: Qt's own dialogs speak Chinese (a file dialog's
// captions, buttons, file types and dates), and, as the last line of
// defence, an error that escapes an event handler is shown through the
// message service while the program, its windows and its event loop go on.
#include "client/data/DataConnection.h"
#include "client/data/MessageService.h"
#include "client/ui/ClientApplication.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <memory>
#include <stdexcept>

// The test object runs under a ClientApplication created in main. The dialog translations and the
// handling of escaped exceptions checked here therefore belong to that application object.
class tst_ClientApplication : public QObject
{
    Q_OBJECT
private:
    // Records messages instead of showing them. It is installed for the whole run in initTestCase
    // and uninstalled in cleanupTestCase.
    RecordingMessageService m_messages;
    // Holds one sub-folder and one file for the dialog to list; it is removed when the test object
    // is destroyed.
    QTemporaryDir m_folder;
    // The fixed modification time given to the file; the dialog's date column is compared against
    // it.
    QDateTime m_modified;

    // A save dialog as the program makes them, in detail view over a folder
    // with a sub-folder and a file, once the dialog has listed both.
    std::unique_ptr<QFileDialog> fileDialog()
    {
        auto dialog = std::make_unique<QFileDialog>();
        // Qt's own widget dialog is required because the tests find its child labels, buttons and
        // treeView by type and object name.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setViewMode(QFileDialog::Detail);
        dialog->setDirectory(m_folder.path());
        dialog->resize(760, 460);
        // The dialog's model fills in the listing after show(), so callers poll with QTRY_VERIFY
        // until the file's date cell has text.
        dialog->show();
        return dialog;
    }
    static QTreeView *details(QFileDialog &dialog)
    {
        // treeView is the object name of the detail view inside Qt's widget file dialog; the
        // result is null if it is not found.
        return dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    }
    // Searches the rows under the view's root for one whose first column equals name, and returns
    // that row's text in the given column. If the row is not listed yet, the result is empty,
    // which lets QTRY_VERIFY keep waiting.
    static QString cell(QTreeView *view, const QString &name, int column)
    {
        const QAbstractItemModel *model = view->model();
        const QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row)
            if (model->index(row, 0, root).data().toString() == name)
                return model->index(row, column, root).data().toString();
        return QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        MessageService::install(&m_messages);
        QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("单据")));
        QFile file(m_folder.filePath(QStringLiteral("货品资料.xls")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // The file is reopened because setFileTime works on an open file. The time is fixed so the
        // expected date text is known in advance.
        QVERIFY(file.open(QIODevice::ReadWrite));
        m_modified = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
        QVERIFY(file.setFileTime(m_modified, QFileDevice::FileModificationTime));
    }
    void cleanupTestCase() { MessageService::install(nullptr); }

    void fileDialogSpeaksChinese()
    {
        const auto dialog = fileDialog();
        QTreeView *view = details(*dialog);
        QVERIFY(view);
        QTRY_VERIFY(!cell(view, QStringLiteral("货品资料.xls"), 3).isEmpty());

        QStringList labels;
        // All labels are collected and, on failure, printed joined with |, so a missing
        // translation shows what the dialog actually says.
        for (const QLabel *label : dialog->findChildren<QLabel *>())
            labels << label->text();
        QVERIFY2(labels.contains(QStringLiteral("查找范围：")), qPrintable(labels.join(u'|')));
        QStringList buttons;
        for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
            buttons << button->text() + button->toolTip();
        QVERIFY2(buttons.contains(QStringLiteral("取消")), qPrintable(buttons.join(u'|')));
        QVERIFY2(buttons.contains(QStringLiteral("新建文件夹")), qPrintable(buttons.join(u'|')));
        QCOMPARE(view->model()->headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("修改日期"));

        // Column 2 is the type column, expected 文件夹 for the folder. Column 3 is the date, expected
        // in the Chinese short format.
        QCOMPARE(cell(view, QStringLiteral("单据"), 2), QStringLiteral("文件夹"));
        QCOMPARE(cell(view, QStringLiteral("货品资料.xls"), 3),
                 QLocale(QLocale::Chinese, QLocale::China)
                     .toString(m_modified, QLocale::ShortFormat));
        // The literal pins the exact text, besides matching QLocale's own output.
        QCOMPARE(cell(view, QStringLiteral("货品资料.xls"), 3), QStringLiteral("2024/3/5 14:30"));
    }

    void screenshotFileDialog()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        const auto dialog = fileDialog();
        QTRY_VERIFY(!cell(details(*dialog), QStringLiteral("货品资料.xls"), 3).isEmpty());
        QVERIFY(dialog->grab().save(QDir(folder).filePath(QStringLiteral("filedialog.png"))));
    }

    // A DataError is expected to be shown with its own text. Any other exception is shown as
    // 程序内部错误： followed by its what().
    void escapedErrorsAreShown_data()
    {
        QTest::addColumn<bool>("dataError");
        QTest::addColumn<QString>("expected");
        QTest::newRow("server error") << true << "与服务器的连接已断开";
        QTest::newRow("other error") << false << "程序内部错误：坏了";
    }
    void escapedErrorsAreShown()
    {
        QFETCH(bool, dataError);
        QFETCH(QString, expected);
        m_messages.clear();
        QPushButton button(QStringLiteral("查找"));
        int clicks = 0;
        // The slot throws out of the event dispatch. The application is expected to catch the
        // exception and report it through MessageService with the Error icon.
        connect(&button, &QPushButton::clicked, &button, [&clicks, dataError] {
            ++clicks;
            if (dataError)
                throw DataError(QStringLiteral("与服务器的连接已断开"));
            throw std::runtime_error("坏了");
        });
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(m_messages.texts(), QStringList(expected));
        QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Error);

        // The window and the event loop go on: a second click arrives, and
        // the timer queued after it runs.
        bool later = false;
        // Queued before the second click. later turning true shows the event loop still runs after
        // two escaped exceptions, and clicks reaching 2 shows the button still gets events.
        QTimer::singleShot(0, &button, [&later] { later = true; });
        QTest::mouseClick(&button, Qt::LeftButton);
        QTRY_VERIFY(later);
        QCOMPARE(clicks, 2);
        QVERIFY(button.isVisible());
        // Each escaped exception adds one message, so two clicks give two.
        QCOMPARE(m_messages.messages.size(), 2);
    }
};

// main is written out so that the application object is a ClientApplication; it is created before
// the test object so widgets can be built during the run.
int main(int argc, char *argv[])
{
    ClientApplication app(argc, argv);
    tst_ClientApplication test;
    // Records this source's path for QFINDTESTDATA lookups.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clientapplication.moc"
