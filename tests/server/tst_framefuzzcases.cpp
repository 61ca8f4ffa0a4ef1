// The inputs the frame fuzz target found, and a few made by hand, run again
// through the same code: a frame stream to a session, requests of every
// shape, replies for the client's row reader. Each must end without a fault.
#include "FrameFuzzing.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_FrameFuzzCases : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replay_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(QStringLiteral(FRAME_FUZZ_DIR));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        for (const QString &name : names) {
            if (name != u"README.md")
                QTest::newRow(qPrintable(name)) << dir.filePath(name);
        }
    }
    void replay()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray input = file.readAll();
        FrameFuzzing::run(input);
    }
};

QTEST_GUILESS_MAIN(tst_FrameFuzzCases)
#include "tst_framefuzzcases.moc"
