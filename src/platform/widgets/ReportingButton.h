#pragma once

#include <QPushButton>

// A push button that also reports the press and the release of every mouse button, as the
// window's COPY, Res and link buttons need; clicked() stays the usual left-button click.
class ReportingButton : public QPushButton {
    Q_OBJECT
public:
    explicit ReportingButton(const QString& text, QWidget* parent = nullptr);

Q_SIGNALS:
    void mouseDown(Qt::MouseButton button);
    void mouseUp(Qt::MouseButton button);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
