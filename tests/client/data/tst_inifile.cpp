// The client's INI files: keys and sections without regard to case, lines
// kept in their order, Chinese text, whole sections read and erased.
#include "client/data/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Every file lives in m_dir, which exists as long as the test object. write() truncates, so a test
// reusing a name starts from its own content.
class TestIniFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        // qFatal ends the whole run, not just the current test.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(content);
        return path;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // Section and key are matched without regard to case, and spaces around "=" are ignored. A key
    // named like another section still reads from its own section. A missing key or a missing
    // section gives the default.
    void readString_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as written") << "login"
                                    << "hostname"
                                    << "10.0.0.5";
        QTest::newRow("key in capitals") << "login"
                                         << "HOSTNAME"
                                         << "10.0.0.5";
        QTest::newRow("section in capitals") << "LOGIN"
                                             << "User"
                                             << "张三";
        QTest::newRow("same key, other section") << "hostname"
                                                 << "hostname"
                                                 << "192.168.1.9";
        QTest::newRow("missing key") << "login"
                                     << "ztcode"
                                     << "默认";
        QTest::newRow("missing section") << "xiaopiao"
                                         << "print"
                                         << "默认";
    }
    void readString()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path
            = write(QStringLiteral("read.ini"),
                    "\xEF\xBB\xBF[hostname]\r\nhostname=192.168.1.9\r\n\r\n"
                    "[Login]\r\nHostName = 10.0.0.5\r\nuser=\xE5\xBC\xA0\xE4\xB8\x89\r\n");
        QCOMPARE(IniFile(path).readString(section, key, QStringLiteral("默认")), expected);
    }

    // Updating an existing key keeps its spelling, HostName, and its position. A new key goes at
    // the end of its section, before the blank line. A new section is appended after a blank line,
    // and an empty value is written as "key=".
    void writeKeepsOrderAndCase()
    {
        const QString path = write(QStringLiteral("order.ini"),
                                   "[login]\r\nHostName=a\r\nztcode=001\r\nuser=SYS\r\n"
                                   "\r\n[xiaopiao]\r\nprint=0\r\n");
        IniFile ini(path);
        QVERIFY(ini.writeString(QStringLiteral("LOGIN"),
                                QStringLiteral("hostname"),
                                QStringLiteral("b")));
        QVERIFY(ini.writeString(QStringLiteral("login"),
                                QStringLiteral("showaudit"),
                                QStringLiteral("1")));
        QVERIFY(ini.writeString(QStringLiteral("pos_title"), QStringLiteral("欢迎光临"), QString()));
        QCOMPARE(ini.lines(),
                 QStringList({"[login]",
                              "HostName=b",
                              "ztcode=001",
                              "user=SYS",
                              "showaudit=1",
                              "",
                              "[xiaopiao]",
                              "print=0",
                              "",
                              "[pos_title]",
                              "欢迎光临="}));
    }

    void chineseRoundTrip()
    {
        const QString path = m_dir.filePath(QStringLiteral("chinese.ini"));
        const QString text = QStringLiteral("青松商行·欢迎光临（总店）");
        // The file does not exist yet, so writeString has to create it. The raw bytes must hold
        // the value as UTF-8.
        QVERIFY(IniFile(path).writeString(QStringLiteral("公司"), QStringLiteral("名称"), text));
        QCOMPARE(IniFile(path).readString(QStringLiteral("公司"), QStringLiteral("名称")), text);
        QVERIFY(read(path).contains(text.toUtf8()));
    }

    void sections_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("names");
        // readSectionLines returns the section's non-blank lines as written, leading spaces
        // included. readSection returns only the names: trimmed, cut at "=", with ";" comment
        // lines left out. Sections are matched without regard to case, and an empty section gives
        // the same empty lists as a missing one.
        QTest::newRow("header lines")
            << "POS_TITLE" << QStringList({"  青松超市", "电话=8888-1234"})
            << QStringList({"青松超市", "电话"});
        QTest::newRow("comment kept as a line only")
            << "pos_root" << QStringList({"; 页脚", "谢谢惠顾"}) << QStringList({"谢谢惠顾"});
        QTest::newRow("empty section") << "empty" << QStringList() << QStringList();
        QTest::newRow("no such section") << "none" << QStringList() << QStringList();
    }
    void sections()
    {
        QFETCH(QString, section);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, names);
        const QString path = write(QStringLiteral("sections.ini"),
                                   QStringLiteral(
                                       "[pos_title]\r\n  青松超市\r\n\r\n电话=8888-1234\r\n"
                                       "[empty]\r\n\r\n[pos_root]\r\n; 页脚\r\n谢谢惠顾\r\n")
                                       .toUtf8());
        const IniFile ini(path);
        QCOMPARE(ini.readSectionLines(section), lines);
        QCOMPARE(ini.readSection(section), names);
    }

    // Erasing a section removes its header, its lines and the blank line after it. Erasing the
    // last section also drops the blank line before it, so the file ends with c2=30 followed by
    // one CRLF. An absent section still returns true and leaves the file unchanged byte for byte.
    void eraseSection_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QByteArray>("expected");
        const QByteArray a = "[frmA]\r\nc1=10\r\n\r\n";
        const QByteArray b = "[FrmB]\r\nc1=20\r\nc2=30\r\n\r\n";
        const QByteArray c = "[frmC]\r\nc1=40\r\n";
        QTest::newRow("first") << "frmA" << b + c;
        QTest::newRow("middle, other case") << "frmb" << a + c;
        QTest::newRow("last") << "frmC" << a + b.chopped(2);
        QTest::newRow("absent") << "frmD" << a + b + c;
    }
    void eraseSection()
    {
        QFETCH(QString, section);
        QFETCH(QByteArray, expected);
        const QString path
            = write(QStringLiteral("erase.ini"),
                    "[frmA]\r\nc1=10\r\n\r\n[FrmB]\r\nc1=20\r\nc2=30\r\n\r\n[frmC]\r\nc1=40\r\n");
        QVERIFY(IniFile(path).eraseSection(section));
        QCOMPARE(read(path), expected);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
