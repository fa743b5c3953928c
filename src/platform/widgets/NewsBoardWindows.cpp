#include "NewsBoard.h"

#include <QAccessible>
#include <QWidget>

NewsBoard::NewsBoard(QWidget* window) : widget_(window) {}

void NewsBoard::post(const QString& news) {
    // Given where the user is, as the announcement of Qt 6.8 on is. The value is a text, so Qt
    // raises a notification with it; where the system has none (Windows before 10 1709, Wine 8),
    // a change of the Value property with the same text.
    QWidget* focused = widget_->focusWidget();
    QAccessibleValueChangeEvent event(focused ? focused : widget_, news);
    QAccessible::updateAccessibility(&event);
}
