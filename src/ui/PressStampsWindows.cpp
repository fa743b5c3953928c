// On Windows a press is stamped with its input message's time (MSG::time: the tick count when
// the system queued the input, in milliseconds, in steps of the system's tick). Qt's event
// dispatcher passes every message it takes from the queue to the application's native event
// filters before dispatching it; the key or mouse event the message becomes is delivered later,
// from the posted events, when GetMessageTime already names another message. So the times of
// key-down and button-down messages are kept here as they are taken, and each tap takes its own.
// The log is cleared whenever the event loop is about to wait: by then every event of the
// messages taken has been delivered, and a press that went to another window is forgotten.
#include "PressStamps.h"

#include "PressLog.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <windows.h>

namespace {

// Buttons are numbered above every virtual-key code.
constexpr std::uint32_t ButtonInputs = 0x10000;

std::uint32_t ButtonInput(Qt::MouseButton button) {
    return ButtonInputs | static_cast<std::uint32_t>(button);
}

// The button that a button-down message presses (the second press of a double click comes as
// a double-click message); NoButton for any other message.
Qt::MouseButton PressedButton(const MSG& message) {
    switch (message.message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        return Qt::LeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        return Qt::RightButton;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return Qt::MiddleButton;
    case WM_XBUTTONDOWN:
    case WM_XBUTTONDBLCLK:
        return GET_XBUTTON_WPARAM(message.wParam) == XBUTTON1 ? Qt::XButton1 : Qt::XButton2;
    default:
        return Qt::NoButton;
    }
}

} // namespace

class PressStamps::Recorder : public QAbstractNativeEventFilter {
public:
    Recorder() {
        if (auto* app = QCoreApplication::instance())
            app->installNativeEventFilter(this);
        if (auto* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &context_,
                             [this] { log.Clear(); });
    }
    ~Recorder() override {
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "windows_generic_MSG")
            return false;
        const MSG& taken = *static_cast<const MSG*>(message);
        if (taken.message == WM_KEYDOWN || taken.message == WM_SYSKEYDOWN)
            log.Record(static_cast<std::uint32_t>(taken.wParam), taken.time);
        else if (const Qt::MouseButton button = PressedButton(taken); button != Qt::NoButton)
            log.Record(ButtonInput(button), taken.time);
        return false; // only watched: every message goes on to Qt
    }

    PressLog log;

private:
    QObject context_; // ends the connection with the recorder
};

PressStamps::PressStamps() : recorder_(std::make_unique<Recorder>()) {}
PressStamps::~PressStamps() = default;

std::uint64_t PressStamps::KeyPress(const QKeyEvent& event) {
    return recorder_->log.Take(event.nativeVirtualKey()).value_or(0);
}

std::uint64_t PressStamps::ButtonPress(Qt::MouseButton button, std::uint64_t) {
    return recorder_->log.Take(ButtonInput(button)).value_or(0);
}

bool PressStamps::AreEventStamps() {
    return false;
}
