#pragma once

#include "PushButton.h"

// A push button that also reports the press and the release of every mouse button, as the
// window's COPY, Res and link buttons need; clicked() stays the usual left-button click.
// held: the mouse buttons down once the press or release has happened, so a listener can tell
// the first press of a hold (held is that button alone) and its last release (held is empty).
class ReportingButton : public PushButton {
    Q_OBJECT
public:
    explicit ReportingButton(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button, Qt::MouseButtons held);
    void mouseUp(Qt::MouseButton button, Qt::MouseButtons held);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
