// The operator publishes a client program with its digest; nothing that is
// not a program is published, and the one before is replaced.
#include "ServerFixture.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>

// Each test runs publish-client as a separate process over the fixture's data directory. The
// VersionInfor table is then read through the fixture's sql helper to see what was published.
class tst_PublishClient : public QObject
{
    Q_OBJECT

private:
    ServerFixture m_server;

    ServerFixture::Run publish(const QString &version, const QString &file)
    {
        QStringList arguments{QStringLiteral("publish-client"),
                              QStringLiteral("--data"),
                              m_server.dataDir()};
        // A null version leaves out --version entirely, which the "no version" row relies on.
        if (!version.isNull())
            arguments << QStringLiteral("--version") << version;
        arguments << file;
        return ServerFixture::run(arguments);
    }
    // Writes the bytes under the data directory and returns the path even if the write failed.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_server.dataDir() + QLatin1Char('/') + name;
        QFile out(path);
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
        return path;
    }
    QString published()
    {
        // The output is a tab-separated header line followed by one line per row.
        return m_server
            .sql(QStringLiteral("select sName, sVersion, sFileName, sDigest from VersionInfor"),
                 QString())
            .out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // The server is started once so the data directory exists, then stopped, so publishing
        // runs against the data alone.
        m_server.stop();
    }

    void refused_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // An empty name makes refused() point at dataDir/none, which no test creates.
        QTest::newRow("missing file") << QStringLiteral("1.0.1") << QString() << QByteArray()
                                      << QStringLiteral("找不到客户端程序文件");
        QTest::newRow("empty file") << QStringLiteral("1.0.1") << QStringLiteral("empty")
                                    << QByteArray() << QStringLiteral("是空的");
        QTest::newRow("no version") << QString() << QStringLiteral("program") << QByteArray("x")
                                    << QStringLiteral("--version");
    }
    void refused()
    {
        QFETCH(QString, version);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString before = published();
        const QString path = name.isEmpty() ? m_server.dataDir() + QStringLiteral("/none")
                                            : file(name, bytes);
        const ServerFixture::Run r = publish(version, path);
        QVERIFY(r.exitCode != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A refused publication must leave VersionInfor exactly as it was.
        QCOMPARE(published(), before);
    }

    void replacesThePublishedProgram()
    {
        // Publishing 1.0.2 after 1.0.1 must leave a single row for QS. That row holds the newer
        // version and the SHA-256 hex digest of "program 1.0.2", stored under the file name
        // VxClient.exe whatever the source file was called.
        for (const char *version : {"1.0.1", "1.0.2"}) {
            const QByteArray program = QByteArray("program ") + version;
            const ServerFixture::Run r = publish(QLatin1String(version),
                                                 file(QStringLiteral("p"), program));
            QVERIFY2(r.exitCode == 0, qPrintable(r.err));
            const QString digest = QString::fromLatin1(
                QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex());
            QCOMPARE(published(),
                     QStringLiteral(
                         "sName\tsVersion\tsFileName\tsDigest\nQS\t%1\tVxClient.exe\t%2\n")
                         .arg(QLatin1String(version), digest));
        }
    }
};

QTEST_GUILESS_MAIN(tst_PublishClient)
#include "tst_publishclient.moc"
