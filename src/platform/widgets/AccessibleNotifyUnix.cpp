/*
 * Wraps the text in a QVariant and reports it as a value change.
 */
#include "AccessibleNotify.h"

#include <QString>
#include <QVariant>

void NotifyAccessibleShownTextChanged(QObject* object, const QString& text) {
    NotifyAccessibleValueChanged(object, text);
}
