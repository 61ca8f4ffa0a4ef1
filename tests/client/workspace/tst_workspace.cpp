// What the workspace holds for every business window: the window registry
// by name and kind, the rights object made once through its factory, the
// window opener the shell provides, and the login values a new start-up
// forgets.
#include "client/security/SystemFunctionRight.h"
#include "client/workspace/WindowFactory.h"
#include "client/workspace/WindowOpener.h"
#include "client/workspace/Workspace.h"

#include <QTest>
#include <QWidget>

namespace {

// An opener that records what it was asked to open.
class RecordingOpener : public TWindowOpener
{
public:
    // Each OpenWindow call appends one "class|caption|mode" entry, in call order.
    QStringList opened;
    QWidget *OpenWindow(const QString &windowClass,
                        const QString &caption,
                        const QString &mode) override
    {
        opened << windowClass + QLatin1Char('|') + caption + QLatin1Char('|') + mode;
        // Returns no widget; the tests look only at the recorded list.
        return nullptr;
    }
    bool AlreadyOpen() const override { return false; }
    int LastModalResult() const override { return 0; }
    QWidget *FindWindow(const QString &) const override { return nullptr; }
};

// Local subclass, used in place of TWorkspace by every test here.
class Workspace : public TWorkspace
{};

} // namespace

class tst_Workspace : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The factory registry is shared by all test functions. Every name is removed after each one,
    // so the exact Names() checks in later tests see only their own registrations.
    void cleanup()
    {
        for (const QString &name : WindowFactory::Names())
            WindowFactory::Unregister(name);
    }

    // One row per Kind. The Command row's creator returns null, so Create yields no window even
    // though the name stays registered.
    void registry_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("createsWindow");
        QTest::newRow("child window") << "TfrmHp" << int(WindowFactory::Kind::Child) << true;
        QTest::newRow("dialog") << "TFrmJiaoBan" << int(WindowFactory::Kind::Modal) << true;
        QTest::newRow("command") << "mnuBackup" << int(WindowFactory::Kind::Command) << false;
    }
    void registry()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(bool, createsWindow);
        int made = 0;
        // The creator counts its calls. This shows that Create calls it exactly once and that,
        // after Unregister, it is not called at all.
        WindowFactory::Register(
            name,
            [&made, createsWindow]() -> QWidget * {
                ++made;
                return createsWindow ? new QWidget : nullptr;
            },
            WindowFactory::Kind(kind));
        QVERIFY(WindowFactory::Contains(name));
        QCOMPARE(int(WindowFactory::KindOf(name)), kind);
        // The caller owns what Create returns, so a unique_ptr deletes the widget, or holds null
        // for the command row.
        std::unique_ptr<QWidget> window(WindowFactory::Create(name));
        QCOMPARE(window != nullptr, createsWindow);
        QCOMPARE(made, 1);
        QCOMPARE(WindowFactory::Names(), QStringList{name});

        WindowFactory::Unregister(name);
        QVERIFY(!WindowFactory::Contains(name));
        // A name that is not registered reports Kind::Child.
        QCOMPARE(int(WindowFactory::KindOf(name)), int(WindowFactory::Kind::Child));
        QVERIFY(!WindowFactory::Create(name));
        // Still 1: Create on a removed name returns null without calling the old creator.
        QCOMPARE(made, 1);
    }

    void registeringTwiceReplaces()
    {
        // First registration gives no kind. The second gives Modal for the same name.
        WindowFactory::Register(QStringLiteral("TfrmCust"), [] {
            auto *window = new QWidget;
            window->setObjectName(QStringLiteral("first"));
            return window;
        });
        WindowFactory::Register(
            QStringLiteral("TfrmCust"),
            [] {
                auto *window = new QWidget;
                window->setObjectName(QStringLiteral("second"));
                return window;
            },
            WindowFactory::Kind::Modal);
        // Registering a name again replaces both its creator and its kind, and Names keeps a
        // single entry.
        std::unique_ptr<QWidget> window(WindowFactory::Create(QStringLiteral("TfrmCust")));
        QCOMPARE(window->objectName(), QStringLiteral("second"));
        QCOMPARE(WindowFactory::KindOf(QStringLiteral("TfrmCust")), WindowFactory::Kind::Modal);
        QCOMPARE(WindowFactory::Names().size(), 1);
    }

    void namesInOrder()
    {
        // Registered out of order. Names returns them sorted, not in the order they were
        // registered.
        for (const char *name : {"TfrmVendCust", "TDepartFrm", "TfrmHp"})
            WindowFactory::Register(QLatin1String(name), [] { return new QWidget; });
        QCOMPARE(WindowFactory::Names(),
                 (QStringList{QStringLiteral("TDepartFrm"),
                              QStringLiteral("TfrmHp"),
                              QStringLiteral("TfrmVendCust")}));
    }

    void rightsObjectIsMadeOnce()
    {
        Workspace workspace;
        // The first call makes the rights object through the workspace's default factory.
        TSystemFunctionRight *rights = workspace.SystemFunctionRight();
        QVERIFY(rights);
        // A count of 1 marks a freshly made object with default settings.
        QCOMPARE(rights->AuditLevelCount(), 1); // a fresh one, with the defaults
        rights->SetUser(QStringLiteral("7"),
                        QStringLiteral("SYS"),
                        QStringLiteral("系统管理员"),
                        QString(),
                        QString());
        // Later calls return the same object, so the user set on it is still there.
        QCOMPARE(workspace.SystemFunctionRight(), rights);
        QVERIFY(workspace.SystemFunctionRight()->IsSys());

        // A new factory makes the next one.
        int made = 0;
        // Installing a factory drops the held object. The next call builds a new one that has no
        // user, and the call after that reuses it, so the factory runs once.
        workspace.setSystemFunctionRightFactory([&made] {
            ++made;
            return std::make_shared<TSystemFunctionRight>();
        });
        QVERIFY(!workspace.SystemFunctionRight()->IsSys());
        workspace.SystemFunctionRight();
        QCOMPARE(made, 1);

        // With an empty factory, SystemFunctionRight returns null.
        workspace.setSystemFunctionRightFactory({});
        QVERIFY(!workspace.SystemFunctionRight());
    }

    void openerComesFromTheShell()
    {
        Workspace workspace;
        QVERIFY(!workspace.Opener()); // no main window yet
        int made = 0;
        workspace.setOpenerFactory([&made] {
            ++made;
            return std::make_shared<RecordingOpener>();
        });
        // The opener is made on first request and cached. Two calls return one pointer and run the
        // factory once.
        TWindowOpener *opener = workspace.Opener();
        QVERIFY(opener);
        QCOMPARE(workspace.Opener(), opener);
        QCOMPARE(made, 1);
        opener->OpenWindow(QStringLiteral("TFrmPdWork"),
                           QStringLiteral("盘点单"),
                           QStringLiteral("KCPD"));
        // The static_cast is valid only because this factory builds a RecordingOpener.
        QCOMPARE(static_cast<RecordingOpener *>(opener)->opened,
                 QStringList{QStringLiteral("TFrmPdWork|盘点单|KCPD")});
        // Clearing the factory also drops the cached opener.
        workspace.setOpenerFactory({});
        QVERIFY(!workspace.Opener());
    }

    void clearLoginForgetsTheUserOnly()
    {
        Workspace workspace;
        // ComputerName is set when the workspace is built, and clearLogin must leave it alone,
        // just as it leaves the program folder.
        const QString computer = workspace.ComputerName;
        workspace.setProgramFolder(QStringLiteral("/opt/qingsong"));
        workspace.AccountNo = QStringLiteral("001");
        workspace.AccountName = QStringLiteral("演示帐套");
        workspace.UserID = QStringLiteral("1");
        workspace.UserCode = QStringLiteral("SYS");
        workspace.UserName = QStringLiteral("系统管理员");
        workspace.UserPassword = QStringLiteral("secret");
        workspace.clearLogin();
        for (const QString *value : {&workspace.AccountNo,
                                     &workspace.AccountName,
                                     &workspace.UserID,
                                     &workspace.UserCode,
                                     &workspace.UserName,
                                     &workspace.UserPassword})
            QVERIFY(value->isEmpty());
        QCOMPARE(workspace.ComputerName, computer);
        QCOMPARE(workspace.ProgramFolder(), QStringLiteral("/opt/qingsong"));
    }
};

QTEST_MAIN(tst_Workspace)
#include "tst_workspace.moc"
