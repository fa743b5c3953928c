// tapdriver: presses keys and mouse buttons on an X display through XTest at planned moments:
// Space at exact intervals for the timing tests and the benchmarks, or a plan of keys and
// buttons for the end-to-end tests (see the usage in Options.cpp).
//
// Every event is due at an absolute CLOCK_MONOTONIC time, the clock the X server stamps its
// input events with, so a late wake-up of this driver never shifts the following events.
// Optionally the program under test is frozen (SIGSTOP), or one of its threads held (ptrace),
// just before one press and continued later, and a mouse click follows the last release.
//
// For each press one line goes to standard output: the press number, how late the press left
// the driver in milliseconds after its planned moment, and the X server's timestamp of the
// press in milliseconds (read back through XInput 2 raw events; -1 if the server has none);
// with --watch, also the state letters of the watched processes or threads at the press.

#include "Deadline.h"
#include "FakeInput.h"
#include "Options.h"
#include "Schedule.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/ptrace.h>
#include <sys/wait.h>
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

// Holds a thread alone: a seized thread stops on PTRACE_INTERRUPT without a group stop, so the
// process's other threads run on.
void holdAll(const std::vector<pid_t>& threads) {
    for (const pid_t tid : threads) {
        int status = 0;
        if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0 ||
            ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) != 0 ||
            waitpid(tid, &status, __WALL) != tid) {
            std::fprintf(stderr, "tapdriver: holding thread %d: %s\n", static_cast<int>(tid),
                         std::strerror(errno));
        }
    }
}

void releaseAll(const std::vector<pid_t>& threads) {
    for (const pid_t tid : threads) {
        if (ptrace(PTRACE_DETACH, tid, nullptr, nullptr) != 0) {
            std::fprintf(stderr, "tapdriver: letting thread %d go: %s\n", static_cast<int>(tid),
                         std::strerror(errno));
        }
    }
}

// The state letter /proc gives a process or thread ("T": stopped, "t": held by a tracer).
char stateOf(const std::string& statPath) {
    std::ifstream stat(statPath);
    std::string line;
    std::getline(stat, line);
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : '?';
}

// A loaded machine may leave a stopped process runnable for a while before it takes the stop:
// the press waits for it (at most 200 ms; the press's line says how late it left).
void waitStopped(const std::vector<pid_t>& pids) {
    for (const pid_t pid : pids) {
        const timespec giveUp = AddMs(NowMonotonic(), 200);
        while (stateOf("/proc/" + std::to_string(pid) + "/stat") != 'T' &&
               MsBetween(NowMonotonic(), giveUp) > 0) {
            SleepUntil(AddMs(NowMonotonic(), 1));
        }
    }
}

void press(FakeInput& input, const Options& options, std::size_t index, timespec due) {
    input.send(options.presses[index].input, true);
    if (options.echoFd >= 0 && write(options.echoFd, "\n", 1) != 1) {
        std::perror("tapdriver: echo");
    }
    std::string states;
    for (const pid_t id : options.watched) {
        states += stateOf("/proc/" + std::to_string(id) + "/stat");
    }
    std::printf(states.empty() ? "%zu %.3f %ld\n" : "%zu %.3f %ld %s\n", index + 1,
                MsBetween(due, NowMonotonic()), input.lastServerStamp(), states.c_str());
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
            waitStopped(options.freeze.pids);
            holdAll(options.freeze.threads);
            break;
        case Action::Continue:
            signalAll(options.freeze.pids, SIGCONT);
            releaseAll(options.freeze.threads);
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
