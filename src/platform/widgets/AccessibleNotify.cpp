/*
 * Each function builds its event on the stack and passes it to Qt's accessibility layer before it
 * returns.
 */
#include "AccessibleNotify.h"

#include <QAccessible>

void NotifyAccessibleNameChanged(QObject* object) {
    QAccessibleEvent event(object, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

void NotifyAccessibleValueChanged(QObject* object, const QVariant& value) {
    QAccessibleValueChangeEvent event(object, value);
    QAccessible::updateAccessibility(&event);
}
