// Start-up against a real server: the server-address, account-set and login
// dialogs answered through the modal service, what each refusal does, what
// is remembered in SysConfig.ini, the first run's demonstration data and the
// offer of a newer client program.
#include "ServerFixture.h"
#include "client/app/AccountSetDialog.h"
#include "client/app/Global.h"
#include "client/app/LoginDialog.h"
#include "client/app/ServerAddressDialog.h"
#include "client/app/SplashWindow.h"
#include "client/app/Startup.h"
#include "client/data/AppConfig.h"
#include "client/data/DataModule.h"
#include "client/data/IniFile.h"
#include "client/data/MessageService.h"
#include "client/security/SystemFunctionRight.h"
#include "client/ui/DBGridEh.h"
#include "client/ui/ModalService.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Object names of the three dialogs, as ModalService::shown() records them. The spelling is kept
// exactly as the dialog names itself.
const QString AddressDialog = QStringLiteral("FrmSeverAdress");
const QString AccountDialog = QStringLiteral("frmZTLogin");
const QString LoginDialog = QStringLiteral("frmLogin");

// Clicks the named button and returns the dialog's result. When the dialog stays open, as after a
// refused login, the result is whatever it held before.
int click(QDialog *dialog, const char *button)
{
    dialog->findChild<QPushButton *>(QLatin1String(button))->click();
    return dialog->result();
}

// Handler that presses one button. The button name is a pointer captured by value, so it must
// point to storage that outlives the handler, such as a string literal.
ModalService::Handler clicking(const char *button)
{
    return [button](QDialog *dialog) { return click(dialog, button); };
}

// Fills the login dialog's code edit text and password, then presses OK. The cast assumes the
// dialog handed in is the login dialog.
ModalService::Handler loggingIn(const QString &code, const QString &password)
{
    return [code, password](QDialog *dialog) {
        auto *login = static_cast<TfrmLogin *>(dialog);
        login->cbCode->setEditText(code);
        login->edtPassword->setText(password);
        return click(dialog, "btnOK");
    };
}

// Truncates the file and writes the text as UTF-8. If opening fails, QVERIFY records the failure
// and returns from this helper only, so the caller carries on.
void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

} // namespace

class tst_Startup : public QObject
{
    Q_OBJECT
private:
    ServerFixture m_server;
    RecordingMessageService m_messages;
    // Replaced by freshHome in each test, so every run gets its own program folder and
    // SysConfig.ini.
    std::unique_ptr<QTemporaryDir> m_home;
    // Counts calls to the main-window factory. Zero means start-up ended before a main window was
    // made.
    int m_mainWindows = 0;

    QString home() const { return m_home->path(); }
    QString config() const
    {
        // The smallest SysConfig.ini that points the login section at the local server, with CRLF
        // line endings.
        return QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(m_server.port());
    }
    // A fresh program folder that has seen a first run (System exists).
    void freshHome(const QString &sysConfig)
    {
        // Assigning a new pointer deletes the previous temporary folder and its contents.
        m_home = std::make_unique<QTemporaryDir>();
        // The existence of System is what keeps demoDataOnFirstRun's first-run path out of the
        // other tests.
        QVERIFY(QDir(home()).mkdir(QStringLiteral("System")));
        // A null string means no SysConfig.ini at all, while an empty, non-null string writes an
        // empty file.
        if (!sysConfig.isNull())
            writeFile(AppConfig(home()).sysConfigPath(), sysConfig);
    }
    // Runs the whole start-up. The factory counts itself and returns a plain widget named frmMain.
    // It queues exit code 7, so 7 means a main window was reached and 0 means start-up ended
    // earlier.
    int run()
    {
        return RunStartup(*qApp, home(), [this]() -> QWidget * {
            ++m_mainWindows;
            auto *window = new QWidget;
            window->setObjectName(QStringLiteral("frmMain"));
            // A zero-delay timer fires only once control is back in the event loop, that is, after
            // RunStartup has taken the window.
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(7); });
            return window;
        });
    }
    // Reads the value as it stands on disk after the run, not from any cached configuration.
    QString ini(const QString &section, const QString &key) const
    {
        return IniFile(AppConfig(home()).sysConfigPath()).readString(section, key);
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("QINGSONG_NO_SPLASH", "1");
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        MessageService::install(&m_messages);
        // In scripted mode each modal dialog is handed to the next queued handler. Names of shown
        // dialogs and of dialogs without a handler are recorded for the checks.
        ModalService::setScripted(true);
        // Adds two account sets under the same company, 002 and A02. A02 serves the
        // case-insensitive lookup; 001 comes with the existing data.
        for (const QString &statement :
             {QStringLiteral(
                  "insert into Act_VXSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                  "values ('01', '002', '第二帐套', '青松商贸')"),
              QStringLiteral(
                  "insert into Act_VXSys (CompanyCode, AccountNo, AccountName, CompanyName) "
                  "values ('01', 'A02', '第三帐套', '青松商贸')")}) {
            const ServerFixture::Run r = m_server.sql(statement, QString());
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
        // ABC with password Pass checks that passwords are case-sensitive. The code o'k, with a
        // quote, checks that the lookup quotes user codes properly.
        for (const QString &statement :
             {QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gID) values (90, "
                             "'ABC', '大小写', 'Pass', '(1)')"),
              QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gID) values (91, "
                             "'o''k', '引号', '1', '(1)')")}) {
            const ServerFixture::Run r = m_server.sql(statement);
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        }
    }
    void cleanupTestCase()
    {
        MessageService::install(nullptr);
        ModalService::setScripted(false);
    }
    // Runs before each test: queued handlers, recorded dialogs, messages and the window count all
    // start empty.
    void init()
    {
        ModalService::reset();
        m_messages.clear();
        m_mainWindows = 0;
    }

    // Cancel in any dialog ends the program quietly, with no main window.
    void cancelEndsTheProgram_data()
    {
        // cancelAt is the dialog index where Cancel is pressed; every dialog before it gets OK.
        QTest::addColumn<int>("cancelAt");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("server address") << 0 << QStringList{AddressDialog};
        QTest::newRow("account set") << 1 << QStringList{AddressDialog, AccountDialog};
        QTest::newRow("login") << 2 << QStringList{AddressDialog, AccountDialog, LoginDialog};
    }
    void cancelEndsTheProgram()
    {
        QFETCH(int, cancelAt);
        QFETCH(QStringList, shown);
        freshHome(config());
        // Step 0 is the address dialog, 1 the account set and 2 the login. For example, cancelAt 1
        // queues OK then Cancel, so the address and account-set dialogs are shown.
        for (int step = 0; step <= cancelAt; ++step)
            ModalService::script(clicking(step == cancelAt ? "btnCancel" : "btnOK"));
        QCOMPARE(run(), 0);
        QCOMPARE(m_mainWindows, 0);
        QCOMPARE(ModalService::shown(), shown);
        // No dialog appeared beyond those the script answered.
        QVERIFY(ModalService::unexpected().isEmpty());
        QVERIFY(m_messages.messages.isEmpty());
    }

    void noServerEndsAfterTheMessage()
    {
        // Listening and closing again yields a local port with nothing listening, so the
        // connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        freshHome(QStringLiteral("[login]\r\nhostname=127.0.0.1\r\nport=%1\r\n").arg(port));
        ModalService::script(clicking("btnOK"));
        QCOMPARE(run(), 0);
        QCOMPARE(m_mainWindows, 0);
        QCOMPARE(ModalService::shown(), QStringList{AddressDialog});
        // Exactly one message, and only the address dialog was shown, so start-up does not go on
        // to the account set.
        QCOMPARE(m_messages.texts(),
                 QStringList{QStringLiteral(
                     "找不到服务器，请检查本软件包安装目录下面的SysConfig.ini配置文件！")});
    }

    // The address shown is the first HostName line of the file, whatever its
    // section or case; the address confirmed is the one used.
    void serverAddress_data()
    {
        QTest::addColumn<QString>("sysConfig");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("connects");
        const QString port = QStringLiteral("port=%1\r\n").arg(m_server.port());
        // Without a file the dialog proposes 127.0.0.1. That address is written to [login] even
        // though the dialog is cancelled here.
        QTest::newRow("no SysConfig.ini")
            << QString() << QString() << QStringLiteral("127.0.0.1") << false;
        // The [hostname] section's upper-case line comes first and wins over the unreachable host
        // under [login].
        QTest::newRow("first line wins, any section, any case")
            << QStringLiteral("[hostname]\r\nHOSTNAME=127.0.0.1\r\n[login]\r\nhostname=no.such."
                              "host.invalid\r\n")
                   + port
            << QString() << QStringLiteral("127.0.0.1") << true;
        // The unreachable host is shown, but the typed address with surrounding spaces is trimmed,
        // stored and used, so the connection succeeds.
        QTest::newRow("confirmed address beats an earlier line")
            << QStringLiteral("[hostname]\r\nHostName=no.such.host.invalid\r\n[login]\r\nHostName="
                              "no.such.host.invalid\r\n")
                   + port
            << QStringLiteral("  127.0.0.1 ") << QStringLiteral("no.such.host.invalid") << true;
        // With no HostName line the field starts empty, and Cancel ends the run.
        QTest::newRow("no HostName line")
            << QStringLiteral("[login]\r\n") + port << QString() << QString() << false;
    }
    void serverAddress()
    {
        QFETCH(QString, sysConfig);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, connects);
        freshHome(sysConfig);
        QString seen;
        // The field is read before typing, so seen holds what the dialog proposed.
        ModalService::script([&](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("EditSeverAddress"));
            seen = edit->text();
            if (!typed.isNull())
                edit->setText(typed);
            return click(dialog, connects ? "btnOK" : "btnCancel");
        });
        // Only a connection that succeeds brings up the account-set dialog, which Cancel then
        // closes.
        if (connects)
            ModalService::script(clicking("btnCancel"));
        QCOMPARE(run(), 0);
        QCOMPARE(seen, shown);
        QCOMPARE(ModalService::shown().contains(AccountDialog), connects);
        if (sysConfig.isNull())
            QCOMPARE(ini(QStringLiteral("login"), QStringLiteral("hostname")),
                     QStringLiteral("127.0.0.1"));
        if (!typed.isNull()) {
            // The trimmed address is stored under [login] hostname, and AppConfig reads back the
            // same value.
            QCOMPARE(ini(QStringLiteral("login"), QStringLiteral("hostname")), typed.trimmed());
            QCOMPARE(AppConfig(home()).hostName(), typed.trimmed());
        }
        QVERIFY(m_messages.messages.isEmpty());
    }

    // ztcode picks the row without regard to case; one that names no account
    // set leaves the first row. OK stores the row and remembers its number.
    void accountSetChoice_data()
    {
        QTest::addColumn<QString>("ztcode");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("name");
        QTest::newRow("remembered")
            << QStringLiteral("002") << QStringLiteral("002") << QStringLiteral("第二帐套");
        QTest::newRow("other case")
            << QStringLiteral("a02") << QStringLiteral("A02") << QStringLiteral("第三帐套");
        // 009 matches no row, so the selection stays on the first row, 001.
        QTest::newRow("stale") << QStringLiteral("009") << QStringLiteral("001")
                               << QStringLiteral("演示帐套");
        QTest::newRow("none") << QString() << QStringLiteral("001") << QStringLiteral("演示帐套");
    }
    void accountSetChoice()
    {
        QFETCH(QString, ztcode);
        QFETCH(QString, chosen);
        QFETCH(QString, name);
        // The key is appended after config(), whose last section is [login], so ztcode lands in
        // that section.
        freshHome(config() + QStringLiteral("ztcode=") + ztcode + QStringLiteral("\r\n"));
        QString current;
        ModalService::script(clicking("btnOK"));
        // Reads the grid's current AccountNo as the dialog opens, which is the row start-up
        // preselected.
        ModalService::script([&](QDialog *dialog) {
            auto *grid = dialog->findChild<TDBGridEh *>(QStringLiteral("DBGridEh1"));
            current = grid->DataSet()->FieldByName(QStringLiteral("AccountNo"))->AsString();
            return click(dialog, "btnOK");
        });
        // Cancelling at login still leaves the account set already stored by the OK before it.
        ModalService::script(clicking("btnCancel"));
        QCOMPARE(run(), 0);
        QCOMPARE(current, chosen);
        QCOMPARE(TGlobal::instance().AccountName, name);
        // ztcode is rewritten in the table's spelling. For example, a02 becomes A02 and the stale
        // 009 becomes 001.
        QCOMPARE(ini(QStringLiteral("login"), QStringLiteral("ztcode")), chosen);
    }

    // The user code is found without regard to case (the table's spelling is
    // kept), the password must match exactly; failures stay in the dialog.
    // Whatever happens, the typed code is remembered.
    void login_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("storedCode");
        QTest::addColumn<QString>("userName");
        // SYS has an empty password in the data. Typed as sys, it is stored as SYS.
        QTest::newRow("SYS typed in lower case") << QStringLiteral("sys") << QString() << QString()
                                                 << QStringLiteral("SYS") << QString();
        QTest::newRow("user with password")
            << QStringLiteral("001") << QStringLiteral("123") << QString() << QStringLiteral("001")
            << QStringLiteral("张伟");
        // O'K finds the row o'k, and UserCode keeps the table's spelling.
        QTest::newRow("quote in the code")
            << QStringLiteral("O'K") << QStringLiteral("1") << QString() << QStringLiteral("o'k")
            << QStringLiteral("引号");
        QTest::newRow("wrong password")
            << QStringLiteral("001") << QStringLiteral("124")
            << QStringLiteral("无效的密码, 请重新输入!") << QString() << QString();
        // abc finds ABC, but pass does not equal Pass.
        QTest::newRow("password differs in case")
            << QStringLiteral("abc") << QStringLiteral("pass")
            << QStringLiteral("无效的密码, 请重新输入!") << QString() << QString();
        QTest::newRow("empty password for a user that has one")
            << QStringLiteral("002") << QString() << QStringLiteral("无效的密码, 请重新输入!")
            << QString() << QString();
        QTest::newRow("unknown user")
            << QStringLiteral("nobody") << QStringLiteral("123")
            << QStringLiteral("无效的用户代码,请重新输入!") << QString() << QString();
    }
    void login()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, message);
        QFETCH(QString, storedCode);
        QFETCH(QString, userName);
        // A remembered user=003 must be what the login dialog offers first.
        freshHome(config() + QStringLiteral("user=003\r\n"));
        QString offered;
        bool stayed = false;
        ModalService::script(clicking("btnOK"));
        ModalService::script(clicking("btnOK"));
        // After OK, a dialog still visible means the login was refused. Cancel then closes it, so
        // the run ends with 0 rather than waiting.
        ModalService::script([&](QDialog *dialog) {
            offered = static_cast<TfrmLogin *>(dialog)->cbCode->currentText();
            const int result = loggingIn(code, password)(dialog);
            stayed = dialog->isVisible();
            if (stayed)
                return click(dialog, "btnCancel");
            return result;
        });
        const int exitCode = run();
        QCOMPARE(offered, QStringLiteral("003"));
        // The ini keeps the code as typed, not the table's spelling. For example, O'K is stored as
        // O'K while UserCode becomes o'k.
        QCOMPARE(ini(QStringLiteral("login"), QStringLiteral("user")), code);
        if (!message.isEmpty()) {
            QVERIFY(stayed);
            QCOMPARE(exitCode, 0);
            QCOMPARE(m_mainWindows, 0);
            // A refusal shows exactly one error message with the login caption and an error icon.
            QCOMPARE(m_messages.messages.size(), 1);
            QCOMPARE(m_messages.messages.first().text, message);
            QCOMPARE(m_messages.messages.first().caption, QStringLiteral("系统登录"));
            QCOMPARE(m_messages.messages.first().icon, MessageService::Icon::Error);
            return;
        }
        // 7 is the factory's queued exit code, so the main window was created.
        QCOMPARE(exitCode, 7);
        QCOMPARE(m_mainWindows, 1);
        QVERIFY(m_messages.messages.isEmpty());
        TGlobal &global = TGlobal::instance();
        QCOMPARE(global.AccountNo, QStringLiteral("001"));
        QCOMPARE(global.UserCode, storedCode);
        // The password is kept exactly as typed.
        QCOMPARE(global.UserPassword, password);
        if (!userName.isEmpty())
            QCOMPARE(global.UserName, userName);
        // The rights object is logged in as the same user. IsSys holds only for the stored code
        // SYS.
        QCOMPARE(global.SystemFunctionRight()->UserCode(), storedCode);
        QCOMPARE(global.SystemFunctionRight()->UserID(), global.UserID);
        QCOMPARE(global.SystemFunctionRight()->IsSys(), storedCode == u"SYS");
    }

    void loginRemembersTheCodeOnCancel()
    {
        freshHome(config());
        QString offered;
        ModalService::script(clicking("btnOK"));
        ModalService::script(clicking("btnOK"));
        ModalService::script([&](QDialog *dialog) {
            auto *login = static_cast<TfrmLogin *>(dialog);
            offered = login->cbCode->currentText();
            // A code changed in the dialog is stored even though Cancel ends the run.
            login->cbCode->setEditText(QStringLiteral("002"));
            return click(dialog, "btnCancel");
        });
        QCOMPARE(run(), 0);
        // With no user key in the file, the dialog offers SYS.
        QCOMPARE(offered, QStringLiteral("SYS"));
        QCOMPARE(ini(QStringLiteral("login"), QStringLiteral("user")), QStringLiteral("002"));
    }

    // First run: the folders are made and demo.txt runs line by line once
    // the user is in; a failing statement does not stop the others; the file goes.
    void demoDataOnFirstRun()
    {
        // No System folder here, so this run is a first run.
        m_home = std::make_unique<QTemporaryDir>();
        writeFile(AppConfig(home()).sysConfigPath(), config());
        // One good statement, a blank line, a statement on a missing table, then another good
        // statement.
        writeFile(AppConfig(home()).demoDataPath(),
                  QStringLiteral("insert into DQ (ID, MC) values (901, '演示一')\r\n"
                                 "\r\n"
                                 "insert into NoSuchTable (ID) values (1)\r\n"
                                 "insert into DQ (ID, MC) values (902, '演示二')\r\n"));
        ModalService::script(clicking("btnOK"));
        ModalService::script(clicking("btnOK"));
        // Demo statements run only after this login succeeds.
        ModalService::script(loggingIn(QStringLiteral("SYS"), QString()));
        // 7 shows that the main window was reached despite the failing statement.
        QCOMPARE(run(), 7);
        QCOMPARE(ModalService::shown(), (QStringList{AddressDialog, AccountDialog, LoginDialog}));
        // The failing statement raises no message to the user.
        QVERIFY(m_messages.messages.isEmpty());
        QVERIFY(QFileInfo(AppConfig(home()).systemFolder()).isDir());
        QVERIFY(QFileInfo(AppConfig(home()).reportsFolder()).isDir());
        QVERIFY(!QFile::exists(AppConfig(home()).demoDataPath()));
        const ServerFixture::Run rows = m_server.sql(
            QStringLiteral("select MC from DQ where ID in (901, 902) order by ID"));
        // Both good statements took effect, so the bad line between them did not stop the one
        // after it.
        QCOMPARE(rows.out, QStringLiteral("MC\n演示一\n演示二\n"));
    }

    // A newer client program on the server is offered; "取消" goes on with
    // the login, "升级" copies the program out and starts the update script.
    void clientUpgrade()
    {
        // On failure QVERIFY2 returns from this lambda only, not from the test.
        auto sql = [this](const QString &statement) {
            const ServerFixture::Run r = m_server.sql(statement, QString());
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        };
        // A small shell script serves as the published program, and its bytes are compared after
        // download.
        const QByteArray program = QByteArrayLiteral("#!/bin/sh\necho 1.0.1\n");
        const QString programFile = m_server.dataDir() + QStringLiteral("/published");
        writeFile(programFile, QString::fromLatin1(program));
        // Publishes programFile into the server's data as client version 1.0.1, so the start-up
        // sees a newer program.
        const ServerFixture::Run published = ServerFixture::run({QStringLiteral("publish-client"),
                                                                 QStringLiteral("--data"),
                                                                 m_server.dataDir(),
                                                                 QStringLiteral("--version"),
                                                                 QStringLiteral("1.0.1"),
                                                                 programFile});
        QVERIFY2(published.exitCode == 0, qPrintable(published.err));
        freshHome(config());
        QString label;
        ModalService::script(clicking("btnOK"));
        ModalService::script(clicking("btnOK"));
        // The download offer appears between the account set and the login. Its label is read, and
        // Cancel goes on to the login dialog.
        ModalService::script([&](QDialog *dialog) {
            label = dialog->findChild<QLabel *>(QStringLiteral("Label1"))->text();
            return click(dialog, "btnCancel");
        });
        ModalService::script(clicking("btnCancel"));
        QCOMPARE(run(), 0);
        QCOMPARE(ModalService::shown(),
                 (QStringList{AddressDialog,
                              AccountDialog,
                              QStringLiteral("frmDownLoad"),
                              LoginDialog}));
        QCOMPARE(label, QStringLiteral("服务器上有新版本，您需要升级版本吗？"));

        // A separate data module and account-set dialog on the same home let CheckClientVersion be
        // called directly.
        TData data(home());
        TfrmZTLogin accounts(data);
        QVERIFY(accounts.Connected());
        QString started;
        // The script path is captured instead of started. Returning true reports that the start
        // succeeded.
        accounts.StartUpdateScript = [&](const QString &script) {
            started = script;
            return true;
        };
        ModalService::script(clicking("btnUpgrade"));
        // btnUpgrade downloads the program to downloadPath, writes the update script and hands its
        // path to StartUpdateScript.
        QVERIFY(accounts.CheckClientVersion());
        QCOMPARE(started, AppConfig(home()).updateScriptPath());
        QFile downloaded(AppConfig(home()).downloadPath());
        QVERIFY(downloaded.open(QIODevice::ReadOnly));
        QCOMPARE(downloaded.readAll(), program);
        downloaded.close();
        QFile script(started);
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(script.readAll());
        // The script checks this process's ID with kill -0 and deletes itself through "$0".
        QVERIFY(text.contains(QStringLiteral("kill -0 %1").arg(QCoreApplication::applicationPid())));
        QVERIFY(text.contains(QStringLiteral("rm -f \"$0\"")));

        // Bytes changed on the way no longer match the published digest.
        QVERIFY(QFile::remove(AppConfig(home()).downloadPath()));
        sql(QStringLiteral("update VersionInfor set sDigest = '%1'").arg(QString(64, u'0')));
        // Clears the handlers, messages and captured path left by the first upgrade, so the counts
        // below start from zero.
        ModalService::reset();
        m_messages.clear();
        started.clear();
        ModalService::script(clicking("btnUpgrade"));
        // A mismatch starts nothing, removes the downloaded file and reports one message.
        QVERIFY(!accounts.CheckClientVersion());
        QVERIFY(started.isEmpty());
        QVERIFY(!QFile::exists(AppConfig(home()).downloadPath()));
        QCOMPARE(m_messages.messages.size(), 1);
        QVERIFY2(m_messages.messages.first().text.contains(QStringLiteral("校验码不符")),
                 qPrintable(m_messages.messages.first().text));

        sql(QStringLiteral("delete from VersionInfor"));
        ModalService::reset();
        // With no version row, no dialog is shown and the check returns false.
        QVERIFY(!accounts.CheckClientVersion());
        QVERIFY(ModalService::shown().isEmpty());
    }

    // The three dialogs and the About box as the user sees them.
    void screenshots()
    {
        const QString folder = qEnvironmentVariable("QINGSONG_UI_SHOTS");
        if (folder.isEmpty())
            QSKIP("QINGSONG_UI_SHOTS names no folder");
        freshHome(config());
        // Returns a handler that saves the dialog's image and then clicks. folder is captured by
        // reference and stays valid while screenshots() runs.
        auto grabbing = [&folder](const char *file, const char *button) {
            return [&folder, file, button](QDialog *dialog) {
                dialog->grab().save(QDir(folder).filePath(QLatin1String(file)));
                return click(dialog, button);
            };
        };
        ModalService::script(grabbing("startup-server-address.png", "btnOK"));
        ModalService::script(grabbing("startup-account-set.png", "btnOK"));
        ModalService::script(grabbing("startup-login.png", "btnCancel"));
        QCOMPARE(run(), 0);
        // The About box is built outside the start-up run and grabbed directly.
        TfrmStart about(true, home());
        QVERIFY(about.grab().save(QDir(folder).filePath(QStringLiteral("startup-splash.png"))));
    }
};

// QTEST_MAIN creates the QApplication that RunStartup and the dialogs need.
QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
