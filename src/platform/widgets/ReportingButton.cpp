#include "ReportingButton.h"

#include <QMouseEvent>

ReportingButton::ReportingButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent) {}

void ReportingButton::mousePressEvent(QMouseEvent* event) {
    Q_EMIT mouseDown(event->button());
    QPushButton::mousePressEvent(event);
    // The push button ignores the other buttons; they were reported here, so keep them from
    // reaching the window behind.
    event->accept();
}

void ReportingButton::mouseReleaseEvent(QMouseEvent* event) {
    QPushButton::mouseReleaseEvent(event);
    event->accept();
    Q_EMIT mouseUp(event->button());
}
