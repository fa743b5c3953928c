#include "AccessibleNotify.h"

#include <QString>

void NotifyAccessibleShownTextChanged(QObject* /*object*/, const QString& /*text*/) {
    // Qt would raise the text as a UI Automation notification, which NVDA and Narrator speak as
    // it is written: "zero nine five point five zero". A control that shows a text has no Value
    // for UI Automation to keep up to date, so nothing is lost.
}
