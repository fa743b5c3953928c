/*
 * Gives a push button an accessible interface that asks the button for its name at each query,
 * while news of a change travels separately as an event. Qt gets the interface from the factory
 * that the constructor installs, and tellNameChanged compares name_ with told_ so that an
 * unchanged name sends nothing.
 */
#include "LiveNameButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A push button read with its live name; pressing it is its action, as for any push button.
class LiveNameButtonAccessible : public QAccessibleWidget {
public:
    explicit LiveNameButtonAccessible(LiveNameButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name)
            return button()->liveName();
        return QAccessibleWidget::text(type);
    }
    QStringList actionNames() const override {
        // QAccessibleWidget does not offer a press itself, so it is added here and carried out in
        // doAction.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        if (actionName == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    LiveNameButton* button() const { return static_cast<LiveNameButton*>(widget()); }
};

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
    // A null return lets Qt go on to other factories and base class names.
    if (className == QLatin1String("LiveNameButton"))
        return new LiveNameButtonAccessible(static_cast<LiveNameButton*>(object));
    return nullptr;
}

} // namespace

LiveNameButton::LiveNameButton(const QString& text, QWidget* parent) : PushButton(text, parent) {
    // The static runs the installation once, however many buttons are made.
    static const bool installed = [] {
        QAccessible::installFactory(&CreateInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void LiveNameButton::setLiveName(const QString& name) {
    name_ = name;
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    tellNameChanged();
#endif
}

void LiveNameButton::focusInEvent(QFocusEvent* event) {
    // Qt tells a screen reader of the focus after this event.
    tellNameChanged();
    PushButton::focusInEvent(event);
}

void LiveNameButton::tellNameChanged() {
    if (told_ == name_)
        return;
    told_ = name_;
    QAccessibleEvent event(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}
