#include "OffscreenButton.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// A push button that reports itself off screen while no part of it can be seen; pressing it is
// its action, as for any push button.
class OffscreenButtonAccessible : public QAccessibleWidget {
public:
    explicit OffscreenButtonAccessible(QWidget* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->visibleRegion().isEmpty())
            state.offscreen = true;
        return state;
    }
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override {
        if (actionName == pressAction())
            static_cast<OffscreenButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("OffscreenButton"))
        return new OffscreenButtonAccessible(static_cast<OffscreenButton*>(object));
    return nullptr;
}

} // namespace

OffscreenButton::OffscreenButton(const QString& text, QWidget* parent) : PushButton(text, parent) {
    static const bool installed = [] {
        QAccessible::installFactory(&CreateInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
