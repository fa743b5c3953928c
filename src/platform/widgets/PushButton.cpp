#include "PushButton.h"

#include "LeftButtonFocus.h"

#include <QKeyEvent>

PushButton::PushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    TakeFocusFromTheLeftButtonOnly(this);
}

void PushButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    // Enter clicks at once, on the key-down. A held key is one press: its repeats click
    // nothing more, just as a held Space clicks once, on its release.
    if (!event->isAutoRepeat())
        click();
    event->accept();
}
