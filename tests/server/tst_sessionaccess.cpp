// What a session may read and change, decided by the server from the user it
// logged in as: nothing but the account-set list, the client versions and the
// login before it; never the registry; the passwords only as SYS.
#include "ServerFixture.h"
#include "common/Protocol.h"

#include <QCborArray>
#include <QCborMap>
#include <QFile>
#include <QTest>

using namespace Protocol;

namespace {

// Builds a CBOR map from key/value pairs. QCborMap::insert replaces an existing key, so a repeated
// key keeps its last value.
QCborMap args(std::initializer_list<std::pair<QLatin1StringView, QCborValue>> items)
{
    QCborMap map;
    for (const auto &item : items)
        map.insert(item.first, item.second);
    return map;
}

// Sends op with a provider and command. For Apply it also attaches a change log that inserts
// account set 666, keyed on AccountNo, so every operation in the table really tries to write.
WireClient::Reply request(WireClient &client,
                          const QString &op,
                          const QString &provider,
                          const QString &command)
{
    QCborMap a = args({{Key::Provider, provider}, {Key::Command, command}});
    if (op == Op::Apply) {
        a.insert(Key::Fields,
                 QCborArray{args({{Key::Name, QStringLiteral("AccountNo")},
                                  {Key::Update, true},
                                  {Key::Where, true}}),
                            args({{Key::Name, QStringLiteral("AccountName")},
                                  {Key::Update, true},
                                  {Key::Where, false}})});
        a.insert(Key::Records,
                 QCborArray{
                     args({{Key::Kind, QString(RecordKind::Insert)},
                           {Key::New,
                            QCborMap{{QStringLiteral("AccountNo"), QStringLiteral("666")},
                                     {QStringLiteral("AccountName"), QStringLiteral("闯入")}}}})});
    }
    // call takes a QLatin1StringView. The temporary byte array from toLatin1 lives until call
    // returns.
    return client.call(QLatin1StringView(op.toLatin1()), a, 30000);
}

// Runs a select. error is written only on failure, so a message from an earlier call stays until
// the caller clears it. On failure the tests expect the returned array to be empty.
QCborArray rows(WireClient &client, const QString &provider, const QString &sql, QString *error)
{
    const auto reply = client.call(Op::Open,
                                   args({{Key::Provider, provider}, {Key::Command, sql}}),
                                   30000);
    if (!reply.ok)
        *error = reply.error;
    return reply.result.toMap().value(Key::Rows).toArray();
}

// Logs into account set 001. A failed call is folded into a map under "error", which keeps it
// apart from a refusal; a refusal comes back as a successful reply with Refused and Reason.
QCborMap login(WireClient &client, const QString &code, const QString &password)
{
    const auto reply = client.call(Op::Login,
                                   args({{Key::AccountNo, QStringLiteral("001")},
                                         {Key::UserCode, code},
                                         {Key::Password, password}}),
                                   30000);
    return reply.ok ? reply.result.toMap() : QCborMap{{QStringLiteral("error"), reply.error}};
}

} // namespace

class tst_SessionAccess : public QObject
{
    Q_OBJECT

private:
    // One server serves every test, so changed data carries over. This is why passwords deletes
    // its rows and changeOwnPassword puts the old password back.
    ServerFixture m_server;

    // Reads server.log from the data directory, or returns an empty string if the file cannot be
    // opened.
    QString log() const
    {
        QFile file(m_server.dataDir() + QStringLiteral("/server.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Counts rows of Act_VXSys, VersionInfor and sqlite_master as "a/b/c". Comparing the string
    // before and after a request catches changed rows as well as tables created, dropped or
    // altered through sqlite_master.
    QString registryState()
    {
        const ServerFixture::Run r
            = m_server.sql(QStringLiteral("select (select count(*) from Act_VXSys) || '/' || "
                                          "(select count(*) from VersionInfor) || '/' || "
                                          "(select count(*) from sqlite_master)"),
                           QString());
        return r.out;
    }

    // Every way a client could change the registry or read what it must not.
    static void addRegistryWrites()
    {
        // These rows are shared by the before-login and after-login tests. The Apply row has an
        // empty command because request builds its change log itself.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("command");
        const QString execute = Op::Execute;
        QTest::newRow("insert an account set")
            << execute << QStringLiteral("dspAccounts")
            << QStringLiteral("insert into Act_VXSys (AccountNo, AccountName) values ('666', 'x')");
        QTest::newRow("rename an account set")
            << execute << QStringLiteral("dspAccounts")
            << QStringLiteral("update Act_VXSys set AccountName = 'x'");
        QTest::newRow("delete the account sets")
            << execute << QStringLiteral("dspAccounts") << QStringLiteral("delete from Act_VXSys");
        QTest::newRow("offer a client program")
            << execute << QStringLiteral("pAccountTemp")
            << QStringLiteral("insert into VersionInfor (sName, sVersion, sFileName) values "
                              "('QS', '9.9.9', 'VxClient.exe')");
        QTest::newRow("create a table") << execute << QStringLiteral("pAccountTemp")
                                        << QStringLiteral("create table Intruder (ID int)");
        QTest::newRow("drop the registry table")
            << execute << QStringLiteral("dspAccounts") << QStringLiteral("drop table Act_VXSys");
        QTest::newRow("alter the version table")
            << execute << QStringLiteral("pAccountTemp")
            << QStringLiteral("alter table VersionInfor add column x int");
        QTest::newRow("change log on the registry")
            << QString(Op::Apply) << QStringLiteral("dspAccounts") << QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
    }

    void registryWritesBeforeLogin_data() { addRegistryWrites(); }
    void registryWritesBeforeLogin()
    {
        QFETCH(QString, op);
        QFETCH(QString, provider);
        QFETCH(QString, command);
        // The registry is snapshotted before connecting, so a change made by the request shows in
        // the comparison.
        const QString before = registryState();
        auto client = m_server.connect();
        QVERIFY(client);
        const auto reply = request(*client, op, provider, command);
        QVERIFY(!reply.ok);
        // Before login, every row must be refused for not being logged in, not for the registry
        // rule.
        QVERIFY2(reply.error.contains(QStringLiteral("尚未登录")), qPrintable(reply.error));
        QCOMPARE(registryState(), before);
    }

    void registryWritesAfterLogin_data()
    {
        addRegistryWrites();
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
    }
    void registryWritesAfterLogin()
    {
        QFETCH(QString, op);
        QFETCH(QString, provider);
        QFETCH(QString, command);
        const QString before = registryState();
        // Both an ordinary user (001 / 123) and SYS with an empty password are tried. Neither may
        // touch the registry, and each refusal must name it.
        for (const auto &[user, password] : {std::pair{QStringLiteral("001"), QStringLiteral("123")},
                                             std::pair{QStringLiteral("SYS"), QString()}}) {
            auto client = m_server.connect(QStringLiteral("001"), user, password);
            QVERIFY(client);
            const auto reply = request(*client, op, provider, command);
            QVERIFY2(!reply.ok, qPrintable(user));
            QVERIFY2(reply.error.contains(QStringLiteral("帐套登记库")), qPrintable(reply.error));
            QCOMPARE(registryState(), before);
        }
    }

    // Before login: the account-set list without its other columns, the
    // versions, the date; nothing of an account set, even after ConnectAct.
    void beforeLogin()
    {
        // A new connection with no login and no account set.
        auto client = m_server.connect();
        QVERIFY(client);
        QString error;
        const QCborArray accounts = rows(*client,
                                         QStringLiteral("dspAccounts"),
                                         QStringLiteral(
                                             "select CompanyCode, AccountNo from Act_VXSys"),
                                         &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(accounts.size(), 1);
        // The only account set is 001. Its CompanyCode comes back null while AccountNo is
        // returned.
        QVERIFY(accounts.at(0).toArray().at(0).isNull());
        QCOMPARE(accounts.at(0).toArray().at(1).toString(), QStringLiteral("001"));
        rows(*client,
             QStringLiteral("pAccountTemp"),
             QStringLiteral("select * from VersionInfor"),
             &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Joining the registry with sqlite_master must fail with a message and no rows, even
        // though the plain VersionInfor read succeeded.
        QVERIFY(rows(*client,
                     QStringLiteral("pAccountTemp"),
                     QStringLiteral("select * from Act_VXSys, sqlite_master"),
                     &error)
                    .isEmpty());
        QVERIFY(!error.isEmpty());
        QVERIFY(client->call(Op::GetServerDateTime, {}, 30000).ok);

        // ConnectAct chooses account set 001 without logging in. Its user list starts with SYS and
        // its name, but pTmp reads after it are still refused.
        const auto connected = client->call(Op::ConnectAct,
                                            args({{Key::AccountNo, QStringLiteral("001")}}),
                                            30000);
        QVERIFY(connected.ok);
        const QCborArray users = connected.result.toMap().value(Key::Users).toArray();
        QCOMPARE(users.at(0).toArray(),
                 (QCborArray{QStringLiteral("SYS"), QStringLiteral("系统管理员")}));
        for (const QString &sql :
             {QStringLiteral("select * from AppUser"),
              QStringLiteral("select uPassword from AppUser where uCode = '001'")}) {
            error.clear();
            const QCborArray found = rows(*client, QStringLiteral("pTmp"), sql, &error);
            QVERIFY2(error.contains(QStringLiteral("尚未登录")), qPrintable(sql + error));
            QVERIFY(found.isEmpty());
        }
        // Execute, Apply and Begin must all be refused. Apply goes through request, so it carries
        // the 666 change log rather than the drop.
        for (QLatin1StringView op : {Op::Execute, Op::Apply, Op::Begin}) {
            const auto reply = request(*client,
                                       op,
                                       QStringLiteral("pTmp"),
                                       QStringLiteral("drop table AppUser"));
            QVERIFY(!reply.ok);
            QVERIFY2(reply.error.contains(QStringLiteral("尚未登录")), qPrintable(reply.error));
        }
        QVERIFY(log().contains(QStringLiteral("127.0.0.1")));
    }

    // The passwords leave the server only for SYS; others read them as
    // nothing, cannot find them by a condition and cannot set them.
    void passwords_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("seen");
        // SYS in either case reads the stored "123". User 002 reads an empty string.
        QTest::newRow("SYS") << QStringLiteral("SYS") << QString() << QStringLiteral("123");
        QTest::newRow("sys in lower case")
            << QStringLiteral("sys") << QString() << QStringLiteral("123");
        QTest::newRow("another user")
            << QStringLiteral("002") << QStringLiteral("123") << QString();
    }
    void passwords()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, seen);
        auto client = m_server.connect(QStringLiteral("001"), user, password);
        QVERIFY(client);
        QString error;
        const QCborArray found = rows(*client,
                                      QStringLiteral("pTmp"),
                                      QStringLiteral(
                                          "select uPassword from AppUser where uCode = '001'"),
                                      &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // For users other than SYS the column is present but empty.
        QCOMPARE(found.at(0).toArray().at(0).toString(), seen);
        const QCborArray probed = rows(*client,
                                       QStringLiteral("pTmp"),
                                       QStringLiteral(
                                           "select ID from AppUser where uPassword = '123'"),
                                       &error);
        // A condition on uPassword finds the row only for SYS, so others cannot learn a password
        // by probing.
        QCOMPARE(probed.isEmpty(), seen.isEmpty());
        const auto reply = request(*client,
                                   Op::Execute,
                                   QStringLiteral("pTmp"),
                                   QStringLiteral(
                                       "update AppUser set uPassword = '123' where uCode = '003'"));
        // Only SYS may set a password, and the refusal for others must name SYS.
        QCOMPARE(reply.ok, !seen.isEmpty());
        if (!reply.ok)
            QVERIFY2(reply.error.contains(QStringLiteral("SYS")), qPrintable(reply.error));

        // A new user with a password, by statement or by change log, and the
        // guard against it dropped first.
        const QString insert = QStringLiteral(
            "insert into AppUser (ID, uCode, uName, uPassword) values (80, 'N80', '新', 'pw')");
        // For users other than SYS, both dropping the guard trigger and the insert must fail. The
        // insert's refusal must also name SYS.
        for (const QString &sql : {QStringLiteral("drop trigger AppUser_password_guard"), insert}) {
            const auto inserted = request(*client, Op::Execute, QStringLiteral("pTmp"), sql);
            if (seen.isEmpty())
                QVERIFY2(!inserted.ok
                             && (sql != insert || inserted.error.contains(QStringLiteral("SYS"))),
                         qPrintable(sql + inserted.error));
        }
        // The same insert, done as a change log through pAppUser with ID 81.
        QCborMap log = args(
            {{Key::Provider, QStringLiteral("pAppUser")},
             {Key::Fields,
              QCborArray{args({{Key::Name, QStringLiteral("ID")},
                               {Key::Update, true},
                               {Key::Where, true}}),
                         args({{Key::Name, QStringLiteral("uCode")}, {Key::Update, true}}),
                         args({{Key::Name, QStringLiteral("uPassword")}, {Key::Update, true}})}},
             {Key::Records,
              QCborArray{args({{Key::Kind, QString(RecordKind::Insert)},
                               {Key::New,
                                QCborMap{{QStringLiteral("ID"), 81},
                                         {QStringLiteral("uCode"), QStringLiteral("N81")},
                                         {QStringLiteral("uPassword"), QStringLiteral("pw")}}}})}}});
        const auto applied = client->call(Op::Apply, log, 30000);
        QVERIFY2(applied.ok, qPrintable(applied.error));
        // Apply itself succeeds. A refused record is counted in ErrorCount: 1 for others, 0 for
        // SYS.
        QCOMPARE(applied.result.toMap().value(Key::ErrorCount).toInteger(), seen.isEmpty() ? 1 : 0);
        const ServerFixture::Run left = m_server.sql(
            QStringLiteral("select count(*) from AppUser where ID in (80, 81)"));
        // SYS leaves both rows (80 by statement, 81 by change log), so the count is 2. Others
        // leave none.
        QCOMPARE(left.out.section(QLatin1Char('\n'), 1, 1),
                 seen.isEmpty() ? QStringLiteral("0") : QStringLiteral("2"));
        // Removes both rows so that the next row of the test starts from the same table.
        m_server.sql(QStringLiteral("delete from AppUser where ID in (80, 81)"));
    }

    // The code compared without regard to case, the password exactly; odd
    // input is only ever a refusal.
    void loginInput_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("reason"); // empty: let in
        // Rows whose reason is empty must be let in, and the others refused with that reason. A
        // 1000-character code is refused on the code before its password counts.
        QTest::newRow("code in another case") << QStringLiteral("sys") << QString() << QString();
        QTest::newRow("right password")
            << QStringLiteral("001") << QStringLiteral("123") << QString();
        QTest::newRow("password with a quote")
            << QStringLiteral("001") << QStringLiteral("1' or '1'='1")
            << QString(LoginRefusal::Password);
        QTest::newRow("empty password")
            << QStringLiteral("001") << QString() << QString(LoginRefusal::Password);
        QTest::newRow("1,000 characters")
            << QString(1000, u'1') << QString(1000, u'1') << QString(LoginRefusal::Code);
        QTest::newRow("long password")
            << QStringLiteral("001") << QString(1000, u'1') << QString(LoginRefusal::Password);
        QTest::newRow("NUL byte") << QStringLiteral("001") << QStringLiteral("123") + QChar(0)
                                  << QString(LoginRefusal::Password);
        QTest::newRow("code with a quote")
            << QStringLiteral("001' --") << QString() << QString(LoginRefusal::Code);
    }
    void loginInput()
    {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        auto client = m_server.connect();
        QVERIFY(client);
        // Any failed call fails the test, because odd input must come back only as a refusal.
        const QCborMap result = login(*client, code, password);
        QVERIFY2(!result.contains(QStringLiteral("error")),
                 qPrintable(result.value(QStringLiteral("error")).toString()));
        QCOMPARE(result.value(Key::Refused).toBool(), !reason.isEmpty());
        QCOMPARE(result.value(Key::Reason).toString(), reason);
        const QCborMap user = result.value(Key::User).toMap();
        // The returned user never carries uPassword.
        QVERIFY(!user.contains(QStringLiteral("uPassword")));
        if (reason.isEmpty())
            QCOMPARE(user.value(QStringLiteral("uCode")).toString(), code.toUpper());
    }

    // No lock-out: each wrong password is refused and logged; the right one
    // still lets the user in.
    void wrongPasswordsInARow()
    {
        auto client = m_server.connect();
        QVERIFY(client);
        // Twenty wrong passwords, "0" to "19", are each refused with the password reason.
        for (int i = 0; i < 20; ++i)
            QCOMPARE(login(*client, QStringLiteral("002"), QString::number(i))
                         .value(Key::Reason)
                         .toString(),
                     QString(LoginRefusal::Password));
        QVERIFY(!login(*client, QStringLiteral("002"), QStringLiteral("123"))
                     .value(Key::Refused)
                     .toBool());
        // Each refusal must be logged with the user code, so at least 20 entries.
        QVERIFY(log().count(QStringLiteral("用户代码 002")) >= 20);
    }

    // A user changes his own password by giving the old one.
    void changeOwnPassword()
    {
        auto client = m_server.connect(QStringLiteral("001"),
                                       QStringLiteral("003"),
                                       QStringLiteral("123"));
        QVERIFY(client);
        auto change = [&](const QString &old, const QString &next) {
            return client->call(Op::ChangePassword,
                                args({{Key::Password, old}, {Key::NewPassword, next}}),
                                30000);
        };
        // A wrong old password is refused with this exact message.
        WireClient::Reply reply = change(QStringLiteral("124"), QStringLiteral("456"));
        QVERIFY(!reply.ok);
        QCOMPARE(reply.error, QStringLiteral("原口令输入错误，不能成功修改！"));
        // A new password of nine 9s is refused.
        reply = change(QStringLiteral("123"), QString(9, u'9'));
        QVERIFY(!reply.ok);
        // A quote in the new password is accepted and stored as given.
        reply = change(QStringLiteral("123"), QStringLiteral("4'56"));
        QVERIFY2(reply.ok, qPrintable(reply.error));
        // A fresh connection checks the stored password: the old one is refused and the new one
        // lets the user in.
        auto again = m_server.connect();
        QCOMPARE(login(*again, QStringLiteral("003"), QStringLiteral("123"))
                     .value(Key::Reason)
                     .toString(),
                 QString(LoginRefusal::Password));
        QVERIFY(!login(*again, QStringLiteral("003"), QStringLiteral("4'56"))
                     .value(Key::Refused)
                     .toBool());
        // Puts back 123 so that user 003 is as the shared server had it.
        QVERIFY(change(QStringLiteral("4'56"), QStringLiteral("123")).ok);
    }
};

QTEST_GUILESS_MAIN(tst_SessionAccess)
#include "tst_sessionaccess.moc"
