// On Windows a press is stamped with the performance counter at its arrival: PressArrivals reads
// the raw keyboard and mouse input on a thread of its own and hands it to a PressStamper, and
// the key or button message the press became takes that stamp (or, where the process was
// stalled or the raw input never came, its own time mapped onto the counter) as Qt's event
// dispatcher passes the message to the application's native event filters, before dispatching
// it. The key or mouse event the message becomes is delivered later, from the posted events, so
// the stamps are kept in a PressLog until then, and each tap takes its own. The log is cleared
// whenever the event loop is about to wait: by then every event of the messages taken has been
// delivered, and a press that went to another window is forgotten.
#include "PressStamps.h"

#include "PressArrivalsWindows.h"
#include "PressClocks.h"
#include "PressLog.h"
#include "SystemClocksWindows.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <windows.h>

namespace {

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

// Mouse messages that Windows makes from a touch or pen press, which its WM_POINTERDOWN stamped.
bool FromTouchOrPen() {
    constexpr LPARAM SignatureMask = 0xFFFFFF00;
    constexpr LPARAM PointerSignature = 0xFF515700;
    return (::GetMessageExtraInfo() & SignatureMask) == PointerSignature;
}

} // namespace

class PressStamps::Recorder : public QAbstractNativeEventFilter {
public:
    Recorder() : stamper_(WindowsPressClocks()), arrivals_(stamper_) {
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
        const auto time = static_cast<std::uint32_t>(taken.time);
        if (taken.message == WM_KEYDOWN || taken.message == WM_SYSKEYDOWN) {
            const auto key = static_cast<std::uint32_t>(taken.wParam);
            Record(key, stamper_.Taken(key, time));
        } else if (const Qt::MouseButton button = PressedButton(taken);
                   button != Qt::NoButton && !FromTouchOrPen()) {
            Record(ButtonInput(button), stamper_.Taken(ButtonInput(button), time));
        } else if (taken.message == WM_POINTERDOWN) {
            // Qt makes a left button press of a touch or pen tap.
            Record(ButtonInput(Qt::LeftButton), PointerPressStamp(stamper_, taken.wParam));
        }
        return false; // only watched: every message goes on to Qt
    }

    PressLog log;

private:
    // A press without a stamp (0) is kept too, so that its event does not take the next one's.
    void Record(std::uint32_t input, std::uint64_t stamp) {
        log.Record(input, static_cast<std::uint32_t>(stamp));
    }

    PressStamper stamper_;
    PressArrivals arrivals_; // after the stamper, which it hands the arrivals to
    QObject context_;        // ends the connection with the recorder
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
