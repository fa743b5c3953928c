#pragma once

class QObject;
class QString;
class QVariant;

// Tell assistive technology that what a widget shows has changed.
void NotifyAccessibleNameChanged(QObject* object);
void NotifyAccessibleValueChanged(QObject* object, const QVariant& value);
// A text shown for the eye ("095.50" on the LED display) changed: a value change with the text
// where screen readers take it as the control's new value (AT-SPI, AccessibleNotifyUnix.cpp);
// nothing where they would speak the text at once as it stands (UI Automation, which Qt tells of
// a text value change by a notification: AccessibleNotifyWindows.cpp). The window says what it
// shows in words through its own news.
void NotifyAccessibleShownTextChanged(QObject* object, const QString& text);
