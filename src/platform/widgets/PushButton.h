#pragma once

#include <QPushButton>

// A push button as the desktop the window was made for has it, shared by every push button of
// the window: Enter (Return or the keypad's Enter) on the focused button clicks it, as Space
// does, and only the left mouse button moves the keyboard focus onto it.
class PushButton : public QPushButton {
public:
    explicit PushButton(const QString& text, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
