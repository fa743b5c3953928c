#pragma once

#include <cstdint>
#include <deque>
#include <optional>

// Presses as the system stamped them, kept from the moment the event loop takes their input
// messages from the queue until the window handles the events those messages became. The toolkit
// turns messages into events in order, so the event of a press belongs to the oldest kept press
// of the same input; presses older than that one went to other windows or controls.
class PressLog {
public:
    // Enough for a burst of keys and buttons held up by a busy program; older ones are dropped.
    static constexpr std::size_t Capacity = 64;

    // input: a number naming the key or button, the caller's choice; stampMs: the system's
    // stamp of the press in milliseconds.
    void Record(std::uint32_t input, std::uint32_t stampMs);

    // The stamp of the oldest kept press of input, forgetting it and every press before it;
    // nothing when no such press is kept.
    std::optional<std::uint32_t> Take(std::uint32_t input);

    // Forgets every press: the event loop has handled all the events it had.
    void Clear();

private:
    struct Press {
        std::uint32_t input;
        std::uint32_t stampMs;
    };
    std::deque<Press> presses_;
};
