#pragma once

#include <QAccessible>
#include <QString>

// The news a screen reader on AT-SPI (Orca) speaks unasked from an accessibility update, with the
// text of the moment: an announcement (Qt 6.8 on), or a notification as it appears (before).
// Empty for any other update.
inline QString HeardNews(QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        return static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#else
    if (event->type() != QAccessible::ObjectShow)
        return {};
    QAccessibleInterface* shown = event->accessibleInterface();
    if (shown && shown->role() == QAccessible::Notification)
        return shown->text(QAccessible::Name);
#endif
    return {};
}
