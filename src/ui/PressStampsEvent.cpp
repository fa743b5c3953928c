// X11 and Wayland stamp input events with the monotonic clock's milliseconds.
#include "PressStamps.h"

#include <QKeyEvent>

class PressStamps::Recorder {};

PressStamps::PressStamps() = default;
PressStamps::~PressStamps() = default;

std::uint64_t PressStamps::KeyPress(const QKeyEvent& event) {
    return event.timestamp();
}

std::uint64_t PressStamps::ButtonPress(Qt::MouseButton, std::uint64_t eventStamp) {
    return eventStamp;
}

bool PressStamps::AreEventStamps() {
    return true;
}
