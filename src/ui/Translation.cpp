#include "Translation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

void UseTranslation(const QLocale& locale) {
    // One translator for the whole run: loading another replaces its texts.
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    // ritmova_ru_RU, then ritmova_ru, ... for each of the locale's languages, in order;
    // lrelease made them from src/ui/translations and the build put them in the resources.
    if (translator.load(locale, QStringLiteral("ritmova"), QStringLiteral("_"),
                        QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(&translator);
}
