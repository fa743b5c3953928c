#pragma once

#include "HeardNews.h"

#include <QAccessible>
#include <QStringList>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// Hears what a screen reader is told unasked while it lives, with the text of the moment, as the
// platform's screen readers get it (HeardNews.h). Qt passes updates on only while assistive
// technology is listening, so the platform's accessibility is switched on for that time.
class NewsListener {
public:
    NewsListener() {
        heard().clear();
        platform()->setActive(true);
        previous_ = QAccessible::installUpdateHandler(&Hear);
    }
    ~NewsListener() {
        QAccessible::installUpdateHandler(previous_);
        platform()->setActive(false);
    }
    NewsListener(const NewsListener&) = delete;
    NewsListener& operator=(const NewsListener&) = delete;

    static QStringList& heard() {
        static QStringList list;
        return list;
    }

private:
    static QPlatformAccessibility* platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    static void Hear(QAccessibleEvent* event) {
        const QString news = HeardNews(event);
        if (!news.isEmpty())
            heard() << news;
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};
