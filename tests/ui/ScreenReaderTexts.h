#pragma once

#include "FormFixture.h"
#include "NewsListener.h"

#include <QAccessible>
#include <QStringList>

// A window with its own tap.ini, driven by a script of words: a number taps Space that many ms
// after the start, "res" and "copy" click Res and COPY.
struct Scene {
    QByteArray ini;
    QString script;
};

// Everything the window gives of itself beyond its captions, as a screen reader gets it, one
// line each ("Label1 name: Averaging 6"), and what it announced on the way; with the tooltips
// too when asked for.
inline QStringList AddedTexts(const Scene& scene, bool withTooltips = true) {
    FormFixture fixture(scene.ini);
    if (!fixture.showActive())
        return {QStringLiteral("the window did not become active")};
    NewsListener listener;
    for (const QString& word : scene.script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (word == QLatin1String("res"))
            QTest::mouseClick(fixture.child<QWidget>("BitBtn1"), Qt::LeftButton);
        else if (word == QLatin1String("copy"))
            QTest::mouseClick(fixture.child<QWidget>("BitBtn2"), Qt::LeftButton);
        else
            fixture.tapSpaceAt(word.toDouble());
        QTest::qWait(250); // the announcer gathers news for a moment
    }
    QStringList texts;
    for (const QString& news : NewsListener::heard())
        texts << QStringLiteral("news: ") + news;
    const std::pair<QAccessible::Text, const char*> kinds[] = {
        {QAccessible::Name, "name"},
        {QAccessible::Description, "description"},
        {QAccessible::Value, "value"}};
    for (QWidget* control : fixture.form->findChildren<QWidget*>()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        for (const auto& [kind, word] : kinds) {
            for (const QString& line :
                 iface->text(kind).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                texts << QStringLiteral("%1 %2: %3")
                             .arg(control->objectName(), QLatin1String(word), line);
        }
        if (!withTooltips)
            continue;
        for (const QString& line : control->toolTip().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            texts << QStringLiteral("%1 tooltip: %2").arg(control->objectName(), line);
    }
    return texts;
}
