#pragma once

#include <cstddef>
#include <sys/types.h>
#include <vector>

// The presses of a run and every event they make, in time order. Both ways of asking for
// presses (evenly spaced taps, or a plan of keys and buttons at given moments) end up here.
namespace tapdriver {

struct Input {
    enum class Kind { Key, Button };
    Kind kind = Kind::Key;
    unsigned long keysym = 0; // an X KeySym; the schedule itself needs no X
    unsigned int code = 0;    // the button, or the key's code on the display once it is known
};

struct Press {
    Input input;
    long atMs = 0;      // after the start of the run
    long releaseMs = 0; // after the start of the run, before the next press
};

// Stops the processes (SIGSTOP) leadMs before press number beforePress (1-based; 0: never)
// and continues them ms after it, the way a loaded machine stalls a program; holds the threads
// (ptrace) the same way, the way a busy thread of a program that otherwise runs is held up.
struct Freeze {
    std::vector<pid_t> pids;
    std::vector<pid_t> threads;
    int beforePress = 0;
    long ms = 200;
    long leadMs = 5; // so that the stop has landed when the press comes
};

enum class Action { Stop, Press, Release, Continue };

struct Step {
    long atMs = 0; // after the start of the run
    Action action = Action::Press;
    std::size_t press = 0; // index into the presses
};

// count presses of input, the first at 0, then each intervalsMs[k] after the one before (the
// list is cycled), each held holdMs but never into the next press.
std::vector<Press> EvenPresses(const Input& input, const std::vector<long>& intervalsMs, int count,
                               long holdMs);

// Planned presses at their rising moments: each released ReleaseAfterMs later, or 1 ms before
// the next press if that is sooner. The presses' releaseMs is filled in.
constexpr long ReleaseAfterMs = 20;
void PlanReleases(std::vector<Press>& presses);

// Every event of the run in time order; a stop and a continue may fall anywhere between presses.
std::vector<Step> Steps(const std::vector<Press>& presses, const Freeze& freeze);

} // namespace tapdriver
