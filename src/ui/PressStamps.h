#pragma once

#include <QtCore/qnamespace.h>

#include <cstdint>
#include <memory>

class QKeyEvent;

// The stamp of the press behind a key or mouse event, in the monotonic milliseconds that
// TapClock maps to the time of day; 0 when there is none. X11 and Wayland stamp the toolkit's
// events so (PressStampsEvent.cpp). Qt on Windows stamps them with a timer of its own, taken when
// the window procedure ran, so there each key and button message's own time, the tick count when
// the system queued the input, is kept from the moment the event loop takes it from the queue
// until the event it becomes is handled (PressStampsWindows.cpp, docs/windows-tap-time.md).
class PressStamps {
public:
    PressStamps();
    ~PressStamps();
    PressStamps(const PressStamps&) = delete;
    PressStamps& operator=(const PressStamps&) = delete;

    std::uint64_t KeyPress(const QKeyEvent& event);
    // eventStamp: the toolkit's stamp of the mouse event.
    std::uint64_t ButtonPress(Qt::MouseButton button, std::uint64_t eventStamp);

    // Whether the toolkit's own stamps are the presses' stamps.
    static bool AreEventStamps();

private:
    class Recorder;
    std::unique_ptr<Recorder> recorder_; // Windows: the messages' times, as they are taken
};
