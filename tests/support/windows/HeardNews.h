#pragma once

#include <QAccessible>
#include <QString>

// The news a screen reader on UI Automation (NVDA, Narrator) speaks unasked from an
// accessibility update: what Qt's Windows plugin raises as a UI Automation notification, an
// announcement (Qt 6.8 on) or a value change whose value is a text, from whichever control.
// Empty for any other update.
inline QString HeardNews(QAccessibleEvent* event) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    if (event->type() == QAccessible::Announcement)
        return static_cast<QAccessibleAnnouncementEvent*>(event)->message();
#endif
    if (event->type() != QAccessible::ValueChanged)
        return {};
    const QVariant value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
