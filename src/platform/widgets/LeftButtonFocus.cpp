#include "LeftButtonFocus.h"

#include <QMouseEvent>
#include <QWidget>

namespace {

// The application hands the focus to a control with click focus on a press of any button,
// before the control sees the press. The control therefore keeps tab focus only, and this
// filter, which sees the press first, gives it the focus for the left button as the
// application would have: for a user's press that lands on the control.
class LeftPressFocusFilter : public QObject {
public:
    explicit LeftPressFocusFilter(QWidget* control) : QObject(control), control_(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonDblClick;
        if (watched == control_ && press && event->spontaneous()) {
            const auto& mouse = static_cast<const QMouseEvent&>(*event);
            if (mouse.button() == Qt::LeftButton &&
                control_->rect().contains(mouse.position().toPoint()))
                control_->setFocus(Qt::MouseFocusReason);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* control_;
};

} // namespace

void TakeFocusFromTheLeftButtonOnly(QWidget* control) {
    control->setFocusPolicy(Qt::TabFocus);
    control->installEventFilter(new LeftPressFocusFilter(control));
}
