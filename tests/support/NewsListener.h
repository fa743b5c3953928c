#pragma once

#include <QAccessible>
#include <QStringList>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// Hears what a screen reader is told unasked while it lives, with the text of the moment: the
// announcements (Qt 6.8 on), or the notifications as they appear (before). Qt passes updates on
// only while assistive technology is listening, so the platform's accessibility is switched on
// for that time.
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
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        if (event->type() == QAccessible::Announcement)
            heard() << static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#else
        if (event->type() != QAccessible::ObjectShow)
            return;
        QAccessibleInterface* shown = event->accessibleInterface();
        if (shown && shown->role() == QAccessible::Notification)
            heard() << shown->text(QAccessible::Name);
#endif
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};
