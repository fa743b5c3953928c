#pragma once

#include <QAccessible>
#include <QList>
#include <QVariant>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

// Records the accessibility updates that widgets send while it lives, as a screen reader
// would receive them. Qt passes updates on only while assistive technology is listening, so
// the platform's accessibility is switched on for that time.
class AccessibilityRecorder {
public:
    struct Update {
        QObject* object;
        QAccessible::Event type;
        QVariant value; // the new value of a value change
        bool operator==(const Update& other) const {
            return object == other.object && type == other.type && value == other.value;
        }
    };

    AccessibilityRecorder() {
        updates().clear();
        platform()->setActive(true);
        previous_ = QAccessible::installUpdateHandler(&Record);
    }
    ~AccessibilityRecorder() {
        QAccessible::installUpdateHandler(previous_);
        platform()->setActive(false);
    }
    AccessibilityRecorder(const AccessibilityRecorder&) = delete;
    AccessibilityRecorder& operator=(const AccessibilityRecorder&) = delete;

    static QList<Update>& updates() {
        static QList<Update> list;
        return list;
    }

private:
    static QPlatformAccessibility* platform() {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    static void Record(QAccessibleEvent* event) {
        QVariant value;
        if (event->type() == QAccessible::ValueChanged) {
            value = static_cast<QAccessibleValueChangeEvent*>(event)->value();
        }
        updates().append({event->object(), event->type(), value});
    }

    QAccessible::UpdateHandler previous_ = nullptr;
};

inline char* toString(const AccessibilityRecorder::Update& update) {
    return qstrdup(QStringLiteral("%1 event %2 value %3")
                       .arg(update.object ? update.object->objectName() : QStringLiteral("-"))
                       .arg(int(update.type), 0, 16)
                       .arg(update.value.toString())
                       .toUtf8()
                       .constData());
}
