#pragma once

class QObject;
class QVariant;

// Tell assistive technology that what a widget shows has changed.
void NotifyAccessibleNameChanged(QObject* object);
void NotifyAccessibleValueChanged(QObject* object, const QVariant& value);
