#include "WidgetAccessibility.h"

#include "BarMeter.h"
#include "DescribedLabel.h"
#include "LedDisplay.h"
#include "TrackBar.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

// The display reads out its caption, like a label; an accessible name given by the window
// takes precedence, the caption then being the value, unless the window words the value in the
// description (a display's caption is written for the eye: "095.50").
class LedDisplayAccessible : public QAccessibleWidget {
public:
    explicit LedDisplayAccessible(LedDisplay* display)
        : QAccessibleWidget(display, QAccessible::StaticText) {}

    QString text(QAccessible::Text type) const override {
        const auto* display = static_cast<const LedDisplay*>(widget());
        if (type == QAccessible::Value && !display->accessibleDescription().isEmpty())
            return display->accessibleDescription();
        if (type == QAccessible::Value ||
            (type == QAccessible::Name && display->accessibleName().isEmpty())) {
            return display->caption();
        }
        return QAccessibleWidget::text(type);
    }
};

// A text label, read as Qt reads its own, with the description made when it is asked for.
class DescribedLabelAccessible : public QAccessibleWidget {
public:
    explicit DescribedLabelAccessible(DescribedLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text type) const override {
        const auto* label = static_cast<const DescribedLabel*>(widget());
        if (type == QAccessible::Name && label->accessibleName().isEmpty())
            return label->text();
        if (type == QAccessible::Description) {
            const QString description = label->description();
            if (!description.isEmpty())
                return description;
        }
        return QAccessibleWidget::text(type);
    }
};

// A widget that shows a value in a range: its value text and the value interface.
class RangeAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    RangeAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Value) {
            return valueText();
        }
        return QAccessibleWidget::text(type);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

protected:
    virtual QString valueText() const = 0;
};

// A gauge reads as a progress bar with its percentage. A bar given words for its value is read
// as its name followed by those words: screen readers speak a progress bar's value as a
// percentage of its range whatever its text, so it is then a text without a value range.
class BarMeterAccessible : public RangeAccessible {
public:
    explicit BarMeterAccessible(BarMeter* meter)
        : RangeAccessible(meter, QAccessible::ProgressBar) {}

    QAccessible::Role role() const override {
        return inWords() ? QAccessible::StaticText : QAccessible::ProgressBar;
    }
    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name && inWords()) {
            const QString name = RangeAccessible::text(type);
            return name.isEmpty() ? meter()->spokenValue() : name + u' ' + meter()->spokenValue();
        }
        return RangeAccessible::text(type);
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && inWords()) {
            return nullptr;
        }
        return RangeAccessible::interface_cast(type);
    }

    QVariant currentValue() const override { return meter()->value(); }
    void setCurrentValue(const QVariant&) override {} // the program alone sets a meter
    QVariant maximumValue() const override { return meter()->maximum(); }
    QVariant minimumValue() const override { return meter()->minimum(); }
    QVariant minimumStepSize() const override { return 1; }

protected:
    QString valueText() const override {
        return inWords() ? meter()->spokenValue() : meter()->percentText();
    }

private:
    BarMeter* meter() const { return static_cast<BarMeter*>(widget()); }
    bool inWords() const { return !meter()->spokenValue().isEmpty(); }
};

class TrackBarAccessible : public RangeAccessible {
public:
    explicit TrackBarAccessible(TrackBar* bar) : RangeAccessible(bar, QAccessible::Slider) {}

    QVariant currentValue() const override { return bar()->position(); }
    void setCurrentValue(const QVariant& value) override { bar()->setPosition(value.toInt()); }
    QVariant maximumValue() const override { return bar()->maximum(); }
    QVariant minimumValue() const override { return bar()->minimum(); }
    QVariant minimumStepSize() const override { return bar()->pageSize(); }

protected:
    QString valueText() const override { return QString::number(bar()->position()); }

private:
    TrackBar* bar() const { return static_cast<TrackBar*>(widget()); }
};

QAccessibleInterface* CreateInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("LedDisplay")) {
        if (auto* display = qobject_cast<LedDisplay*>(object)) {
            return new LedDisplayAccessible(display);
        }
    } else if (className == QLatin1String("BarMeter")) {
        if (auto* meter = qobject_cast<BarMeter*>(object)) {
            return new BarMeterAccessible(meter);
        }
    } else if (className == QLatin1String("DescribedLabel")) {
        if (auto* label = qobject_cast<DescribedLabel*>(object)) {
            return new DescribedLabelAccessible(label);
        }
    } else if (className == QLatin1String("TrackBar")) {
        if (auto* bar = qobject_cast<TrackBar*>(object)) {
            return new TrackBarAccessible(bar);
        }
    }
    return nullptr;
}

} // namespace

void InstallWidgetAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&CreateInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
