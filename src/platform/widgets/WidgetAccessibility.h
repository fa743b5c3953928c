#pragma once

class QObject;
class QVariant;

// Gives the LED display, the bar meter and the track bar accessible interfaces that expose
// what they show; safe to call any number of times.
void InstallWidgetAccessibility();

// Tell assistive technology that what a widget shows has changed.
void NotifyAccessibleNameChanged(QObject* object);
void NotifyAccessibleValueChanged(QObject* object, const QVariant& value);
