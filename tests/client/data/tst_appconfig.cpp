// SysConfig.ini and System/SystemSet.ini as the one configuration reader
// sees them: the server's address by the name=value scan, the port with the
// product's default, the address the user confirmed winning the scan, the
// first SysConfig.ini of a new program folder, and the defaults of what is
// absent or out of range.
#include "client/data/AppConfig.h"
#include "client/data/IniFile.h"
#include "common/ProductInfo.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test builds a fresh AppConfig on m_home's path, so what it reports comes from the files on
// disk at that moment and not from an earlier test's object.
class tst_AppConfig : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

    // Replaces the whole file at the path AppConfig reports, truncating any earlier text; a failed
    // open returns from this helper only, and the calling test then goes on to its comparison.
    void writeSysConfig(const QString &text)
    {
        QFile file(AppConfig(m_home.path()).sysConfigPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }

private Q_SLOTS:
    // Runs before every test function and every data row, so a row that writes nothing finds no
    // SysConfig.ini at all; removing a file that is not there just returns false.
    void init() { QFile::remove(AppConfig(m_home.path()).sysConfigPath()); }

    // Every row but one falls back to ProductInfo::DefaultPort: no file, no port line, a value
    // that is not a number, zero, 70000 (past the last TCP port, 65535), and a port line outside
    // [login].
    void port_data()
    {
        QTest::addColumn<QString>("sysConfig"); // empty: no file
        QTest::addColumn<int>("port");
        QTest::newRow("no file") << "" << ProductInfo::DefaultPort;
        QTest::newRow("no port line") << "[login]\r\nhostname=a\r\n" << ProductInfo::DefaultPort;
        QTest::newRow("a port of its own") << "[login]\r\nport=2110\r\n" << 2110;
        QTest::newRow("any case") << "[LOGIN]\r\nPort=4000\r\n" << 4000;
        QTest::newRow("no number") << "[login]\r\nport=abc\r\n" << ProductInfo::DefaultPort;
        QTest::newRow("zero") << "[login]\r\nport=0\r\n" << ProductInfo::DefaultPort;
        QTest::newRow("above the last port") << "[login]\r\nport=70000\r\n"
                                             << ProductInfo::DefaultPort;
        QTest::newRow("in another section") << "[other]\r\nport=5000\r\n"
                                            << ProductInfo::DefaultPort;
    }
    void port()
    {
        QFETCH(QString, sysConfig);
        QFETCH(int, port);
        // An empty row writes nothing, and init has already removed the file, which gives the
        // no-file case.
        if (!sysConfig.isEmpty())
            writeSysConfig(sysConfig);
        QCOMPARE(AppConfig(m_home.path()).port(), port);
    }

    void hostName_data()
    {
        QTest::addColumn<QString>("sysConfig");
        QTest::addColumn<QString>("host");
        QTest::newRow("login section") << "[login]\r\nhostname=10.0.0.5\r\n"
                                       << "10.0.0.5";
        // [hostname]'s HostName comes first in the file and wins over the [login] line, so the
        // scan takes the first line of that name whatever its section or case.
        QTest::newRow("first line of that name, any section")
            << "[hostname]\r\nHostName=pc-01\r\n[login]\r\nhostname=10.0.0.5\r\n"
            << "pc-01";
        QTest::newRow("none") << "[login]\r\nport=211\r\n"
                              << "";
    }
    void hostName()
    {
        QFETCH(QString, sysConfig);
        QFETCH(QString, host);
        writeSysConfig(sysConfig);
        QCOMPARE(AppConfig(m_home.path()).hostName(), host);
    }

    void confirmedAddressWinsTheScan()
    {
        // The only host line is under [hostname]. After setHostName, hostName() returns the
        // confirmed address even though the [hostname] line still comes first. The port line
        // written beforehand is still read back.
        writeSysConfig(QStringLiteral("[hostname]\r\nhostname=pc-01\r\n[login]\r\nport=3000\r\n"));
        AppConfig config(m_home.path());
        QVERIFY(config.setHostName(QStringLiteral("192.168.1.20")));
        QCOMPARE(config.hostName(), QStringLiteral("192.168.1.20"));
        IniFile ini(config.sysConfigPath());
        QCOMPARE(ini.readString(QStringLiteral("login"), QStringLiteral("hostname")),
                 QStringLiteral("192.168.1.20"));
        QCOMPARE(config.port(), 3000);
    }

    // init has left no SysConfig.ini here. writeComputerName creates the file and puts the name
    // under [hostname], where hostName() then finds it. With no port line written, the port falls
    // back to the default.
    void firstSysConfigNamesTheComputer()
    {
        AppConfig config(m_home.path());
        QVERIFY(!config.sysConfigExists());
        QVERIFY(config.writeComputerName(QStringLiteral("store-pc")));
        QVERIFY(config.sysConfigExists());
        QCOMPARE(config.hostName(), QStringLiteral("store-pc"));
        QCOMPARE(IniFile(config.sysConfigPath())
                     .readString(QStringLiteral("hostname"), QStringLiteral("hostname")),
                 QStringLiteral("store-pc"));
        QCOMPARE(config.port(), ProductInfo::DefaultPort);
    }

    void defaultsOfTheRest()
    {
        // A folder of its own, so no file written under m_home reaches these readings.
        QTemporaryDir empty;
        AppConfig config(empty.path());
        QCOMPARE(config.comPort(), QStringLiteral("COM1"));
        QVERIFY(!config.printReceipt());
        QCOMPARE(config.lastUser(), QString());
        QCOMPARE(config.dateRangeIndex(), 0);
        QCOMPARE(config.dateRangeDays(), 0);
        QCOMPARE(config.periodStartDay(), 1);
        // Only the index (9) and the start day (40) are out of range and fall back to 0 and 1; the
        // 30 days are read back unchanged, so each value is checked against its own range.
        QVERIFY(config.setDateRange(9, 30, 40)); // out of range: read back as the defaults
        QCOMPARE(config.dateRangeIndex(), 0);
        QCOMPARE(config.dateRangeDays(), 30);
        QCOMPARE(config.periodStartDay(), 1);
        QVERIFY(config.setDateRange(3, 7, 26));
        QCOMPARE(config.dateRangeIndex(), 3);
        QCOMPARE(config.periodStartDay(), 26);
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_AppConfig)
#include "tst_appconfig.moc"
