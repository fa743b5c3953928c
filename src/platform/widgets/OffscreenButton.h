#pragma once

#include "PushButton.h"

// A push button kept out of sight (the focus holder, below the window's area) that says so to
// screen readers: they read it when the focus comes to it and for "where am I", but do not speak
// the changes of its name, which carries a value that changes with every tap ("Tap with Space;
// tempo 118.02 beats per minute"). Otherwise a screen reader speaks the focused button's new name
// at every tap (Orca does from Qt 6.8 on, where the change carries the new text), and with the
// tempo announced as well every tap would be heard twice. The change itself still goes out, so that
// a screen reader's copy of the name is never stale.
class OffscreenButton : public PushButton {
    Q_OBJECT

public:
    explicit OffscreenButton(const QString& text, QWidget* parent = nullptr);
};
