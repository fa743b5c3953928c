// tapdriver: presses keys and mouse buttons on an X display through XTest at planned moments:
// Space at exact intervals for the timing tests and the benchmarks, or a plan of keys and
// buttons for the end-to-end tests (see the usage in Options.cpp).
//
// Every event is due at an absolute CLOCK_MONOTONIC time, the clock the X server stamps its
// input events with, so a late wake-up of this driver never shifts the following events.
// Optionally the program under test is frozen (SIGSTOP) just before one press and continued
// later, and a mouse click follows the last release.
//
// For each press one line goes to standard output: the press number, how late the press left
// the driver in milliseconds after its planned moment, and the X server's timestamp of the
// press in milliseconds (read back through XInput 2 raw events; -1 if the server has none).

#include "Deadline.h"
#include "FakeInput.h"
#include "Options.h"
#include "Schedule.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

using namespace tapdriver;

void signalAll(const std::vector<pid_t>& pids, int signal) {
    for (const pid_t pid : pids) {
        if (kill(pid, signal) != 0) {
            std::fprintf(stderr, "tapdriver: kill(%d, %d): %s\n", static_cast<int>(pid), signal,
                         std::strerror(errno));
        }
    }
}

void press(FakeInput& input, const Options& options, std::size_t index, timespec due) {
    input.send(options.presses[index].input, true);
    if (options.echoFd >= 0 && write(options.echoFd, "\n", 1) != 1) {
        std::perror("tapdriver: echo");
    }
    std::printf("%zu %.3f %ld\n", index + 1, MsBetween(due, NowMonotonic()),
                input.lastServerStamp());
}

void run(FakeInput& input, const Options& options) {
    input.prepare();
    const timespec start = AddMs(NowMonotonic(), options.startDelayMs);
    for (const Step& step : Steps(options.presses, options.freeze)) {
        const timespec due = AddMs(start, step.atMs);
        SleepUntil(due);
        switch (step.action) {
        case Action::Stop:
            signalAll(options.freeze.pids, SIGSTOP);
            break;
        case Action::Continue:
            signalAll(options.freeze.pids, SIGCONT);
            break;
        case Action::Press:
            press(input, options, step.press, due);
            break;
        case Action::Release:
            input.send(options.presses[step.press].input, false);
            break;
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    Options options = ParseOptions(argc, argv);
    FakeInput input;
    if (!input.open() || !input.lookUpKeys(options.presses)) {
        return 1;
    }
    run(input, options);
    if (options.click) {
        SleepUntil(AddMs(NowMonotonic(), options.clickDelayMs));
        input.clickAt(options.clickX, options.clickY);
    }
    return 0;
}
