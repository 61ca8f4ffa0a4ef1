// The client's libraries stand on floors: each includes only the libraries
// on the floors below it (common; data; ui and security; workspace; the
// subsystems; app on top), and the headless ones (data, security,
// workspace) include no class of Qt Gui or Qt Widgets, so they run and are
// tested without a screen.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {

// One include line found: the file relative to src/client, the line counted from 1, and the text
// between the brackets or quotes.
struct Include
{
    QString file; // relative to src/client
    int line;
    QString header;
};

// Every .h and .cpp file in the library's folder and its subfolders is read. A file that cannot be
// opened is skipped without notice.
QVector<Include> includesOf(const QString &library)
{
    // Spaces are allowed before and after '#'. Only the path inside <> or "" is captured, so `#
    // include "client/ui/X.h"` gives client/ui/X.h.
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"));
    QVector<Include> found;
    const QDir client(QStringLiteral(QINGSONG_SOURCE_DIR "/src/client"));
    QDirIterator files(client.filePath(library),
                       {QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        // The counter goes up before each read, so the first line is 1.
        int number = 0;
        while (!file.atEnd()) {
            ++number;
            const QString line = QString::fromUtf8(file.readLine());
            const QRegularExpressionMatch match = include.match(line);
            if (match.hasMatch())
                found.append({client.relativeFilePath(path), number, match.captured(1)});
        }
    }
    return found;
}

QString where(const Include &include)
{
    // For example, "data/A.cpp:12 includes client/ui/B.h".
    return QStringLiteral("%1:%2 includes %3")
        .arg(include.file)
        .arg(include.line)
        .arg(include.header);
}

} // namespace

class tst_Floors : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void librariesIncludeOnlyFloorsBelow_data()
    {
        QTest::addColumn<QString>("library");
        QTest::addColumn<QStringList>("allowed"); // the client libraries it may include
        QTest::newRow("data") << "data" << QStringList{"data"};
        QTest::newRow("ui") << "ui" << QStringList{"data", "ui"};
        QTest::newRow("security") << "security" << QStringList{"data", "security"};
        QTest::newRow("workspace")
            << "workspace" << QStringList{"data", "ui", "security", "workspace"};
        QTest::newRow("masterdata")
            << "masterdata" << QStringList{"data", "ui", "security", "workspace", "masterdata"};
        QTest::newRow("app") << "app"
                             << QStringList{"data",
                                            "ui",
                                            "security",
                                            "workspace",
                                            "masterdata",
                                            "app"};
    }
    void librariesIncludeOnlyFloorsBelow()
    {
        QFETCH(QString, library);
        QFETCH(QStringList, allowed);
        const QVector<Include> includes = includesOf(library);
        // A library with no sources fails. A wrong or renamed folder would otherwise find no
        // includes and pass.
        QVERIFY2(!includes.isEmpty(), qPrintable(library + QStringLiteral(" has no sources")));
        QStringList wrong;
        for (const Include &include : includes) {
            // Only headers under client/ belong to the floors. Qt and standard headers are
            // skipped.
            if (!include.header.startsWith(u"client/"))
                continue;
            // The second path part names the library, so "client/ui/Foo.h" gives "ui".
            const QString target = include.header.section(QLatin1Char('/'), 1, 1);
            if (!allowed.contains(target))
                wrong << where(include);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }

    void headlessLibrariesUseNoScreen_data()
    {
        QTest::addColumn<QString>("library");
        QTest::newRow("data") << "data";
        QTest::newRow("security") << "security";
        QTest::newRow("workspace") << "workspace";
    }
    void headlessLibrariesUseNoScreen()
    {
        QFETCH(QString, library);
        // Both folders are checked first by looking for QWidget or QFont in them. A wrong path
        // fails here instead of letting every include pass.
        const QStringList screenFolders{QStringLiteral(QINGSONG_QTGUI_DIR),
                                        QStringLiteral(QINGSONG_QTWIDGETS_DIR)};
        for (const QString &folder : screenFolders)
            QVERIFY2(QFileInfo::exists(folder + QStringLiteral("/QWidget"))
                         || QFileInfo::exists(folder + QStringLiteral("/QFont")),
                     qPrintable(folder));
        QStringList wrong;
        for (const Include &include : includesOf(library)) {
            if (include.header.contains(QLatin1Char('/')))
                continue; // ours, or a module path such as QtCore/qglobal.h
            // A header is wrong when a file of that exact name exists in either folder, as with
            // <QWidget>. <QString> is in neither folder and passes.
            for (const QString &folder : screenFolders)
                if (QFileInfo::exists(folder + QLatin1Char('/') + include.header))
                    wrong << where(include);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(tst_Floors)
#include "tst_floors.moc"
