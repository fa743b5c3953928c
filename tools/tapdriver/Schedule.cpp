/*
 * Works out a run's timing as plain millisecond offsets from its start, without a clock or a
 * display. EvenPresses or PlanReleases settles when each press begins and ends; Steps then merges
 * the presses and the freeze into one sorted list to be played in order.
 */
#include "Schedule.h"

#include <algorithm>

namespace tapdriver {

// intervalsMs must not be empty.
std::vector<Press> EvenPresses(const Input& input, const std::vector<long>& intervalsMs, int count,
                               long holdMs) {
    // The key must be up again before the next press, or the server would see a repeat.
    const long shortest = *std::min_element(intervalsMs.begin(), intervalsMs.end());
    if (holdMs >= shortest) {
        // One hold serves every press, so the shortest interval sets it: with intervals 300 and
        // 100, a hold of 150 becomes 50.
        holdMs = shortest / 2;
    }
    std::vector<Press> presses;
    long atMs = 0;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            // Intervals 300 and 200 put the presses at 0, 300, 500, 800.
            atMs += intervalsMs[static_cast<std::size_t>(k - 1) % intervalsMs.size()];
        }
        presses.push_back({input, atMs, atMs + holdMs});
    }
    return presses;
}

void PlanReleases(std::vector<Press>& presses) {
    for (std::size_t i = 0; i < presses.size(); ++i) {
        presses[i].releaseMs = presses[i].atMs + ReleaseAfterMs;
        if (i + 1 < presses.size()) {
            // Presses at 0 and 15 release the first at 14 instead of 20.
            presses[i].releaseMs = std::min(presses[i].releaseMs, presses[i + 1].atMs - 1);
        }
    }
}

std::vector<Step> Steps(const std::vector<Press>& presses, const Freeze& freeze) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < presses.size(); ++i) {
        const Press& press = presses[i];
        if (static_cast<int>(i + 1) == freeze.beforePress &&
            (!freeze.pids.empty() || !freeze.threads.empty())) {
            // Negative for a press at 0, so the stop falls before the start.
            steps.push_back({press.atMs - freeze.leadMs, Action::Stop, i});
            steps.push_back({press.atMs + freeze.ms, Action::Continue, i});
        }
        steps.push_back({press.atMs, Action::Press, i});
        steps.push_back({press.releaseMs, Action::Release, i});
    }
    // Stable: a release due at the moment of its own press still comes after it.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.atMs < b.atMs; });
    return steps;
}

} // namespace tapdriver
