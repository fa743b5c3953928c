#include "Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
int generation = 0;
} // namespace

int TranslationGeneration() {
    return generation;
}

void UseTranslation(const QLocale& locale) {
    ++generation;
    // One translator each for the whole run: loading another replaces its texts.
    static QTranslator translator;
    static QTranslator qtTranslator;
    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::removeTranslator(&qtTranslator);
    // ritmova_ru_RU, then ritmova_ru, ... for each of the locale's languages, in order;
    // lrelease made them from src/ui/translations and the build put them in the resources.
    if (!translator.load(locale, QStringLiteral("ritmova"), QStringLiteral("_"),
                         QStringLiteral(":/i18n")))
        return;
    QCoreApplication::installTranslator(&translator);
    // Qt's own texts (the text box's context menu, the error box's button) follow ours, so that
    // no English is left in another language, and nothing else is changed in a language we do
    // not speak. The downloads bring them beside the program; an installed Qt keeps its own.
    if (translator.language().startsWith(QLatin1String("en")))
        return;
    for (const QString& folder :
         {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (qtTranslator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(&qtTranslator);
            return;
        }
    }
}
