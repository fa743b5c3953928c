#include "ReportingButton.h"

#include <QMouseEvent>

ReportingButton::ReportingButton(const QString& text, QWidget* parent) : PushButton(text, parent) {}

void ReportingButton::mousePressEvent(QMouseEvent* event) {
    Q_EMIT mouseDown(event->button(), event->buttons());
    PushButton::mousePressEvent(event);
    // The push button ignores the other buttons; they were reported here, so keep them from
    // reaching the window behind.
    event->accept();
}

void ReportingButton::mouseReleaseEvent(QMouseEvent* event) {
    PushButton::mouseReleaseEvent(event);
    event->accept();
    Q_EMIT mouseUp(event->button(), event->buttons());
}
