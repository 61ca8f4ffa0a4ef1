/*
 * Switches Qt's own texts to Chinese. It sets the default QLocale to Chinese (China), installs a
 * small table translator for file-dialog texts, then loads and installs qtbase_zh_CN from Qt's
 * translations directory. Both translators are children of the application and are deleted with
 * it.
 */
#include "client/ui/ChineseLocale.h"

#include <QApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Texts Qt's Chinese catalogue (qtbase_zh_CN) has no entry for; the file
// dialog shows them in its type column.
class MissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    // With no file loaded, the base class would report this translator as empty; here it answers
    // from its table.
    bool isEmpty() const override { return false; }

    QString translate(const char *context,
                      const char *sourceText,
                      const char *disambiguation,
                      int n) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        static const QHash<QByteArray, QString> texts{
            {"QAbstractFileIconProvider|Drive", QStringLiteral("驱动器")},
            {"QAbstractFileIconProvider|Folder", QStringLiteral("文件夹")},
            {"QAbstractFileIconProvider|File Folder", QStringLiteral("文件夹")},
            {"QAbstractFileIconProvider|Shortcut", QStringLiteral("快捷方式")},
            {"QAbstractFileIconProvider|Alias", QStringLiteral("替身")},
            {"QAbstractFileIconProvider|Unknown", QStringLiteral("未知")},
        };
        if (!context || !sourceText)
            return QString();
        // Looks up the context and the text joined by "|", such as
        // "QAbstractFileIconProvider|Folder". Any other pair gives an empty string, which Qt
        // treats as no translation, so other translators or the source text are used.
        return texts.value(QByteArray(context) + '|' + sourceText);
    }
};

} // namespace

bool installChineseTranslations(QApplication &application)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Installed first. Qt searches the most recently installed translator first, so the table is
    // only reached when Qt's catalogue has no entry.
    QCoreApplication::installTranslator(new MissingQtTexts(&application));
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // When the catalogue is missing, the Chinese locale and the table stay in place, and only
        // the catalogue translator is dropped.
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
