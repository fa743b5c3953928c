/*
 * Keeps a bounded first-in, first-out queue of presses, in which taking one also drops whatever is
 * older.
 */
#include "PressLog.h"

#include <algorithm>

void PressLog::Record(std::uint32_t input, std::uint32_t stampMs) {
    if (presses_.size() == Capacity)
        presses_.pop_front();
    presses_.push_back({input, stampMs});
}

std::optional<std::uint32_t> PressLog::Take(std::uint32_t input) {
    const auto found = std::find_if(presses_.begin(), presses_.end(),
                                    [input](const Press& press) { return press.input == input; });
    if (found == presses_.end())
        return std::nullopt;
    const std::uint32_t stampMs = found->stampMs;
    // The end is exclusive, so + 1 removes the match too: Take(2) on inputs 1, 2, 1 leaves the
    // last 1.
    presses_.erase(presses_.begin(), found + 1);
    return stampMs;
}

void PressLog::Clear() {
    presses_.clear();
}
