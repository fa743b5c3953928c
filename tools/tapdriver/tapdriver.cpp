// tapdriver: presses the space bar on an X display at exact intervals through XTest.
//
// Presses are scheduled on absolute CLOCK_MONOTONIC times, the clock the X server stamps its
// input events with, so a late wake-up of this driver never shifts the following presses.
// Every event is followed by XSync: when it returns, the server has stamped the event.
// Optionally the program under test is frozen (SIGSTOP) just before one press and continued
// later, the way a loaded machine stalls it, and a mouse click follows the last tap.
//
// For each press one line goes to standard output: the tap number, how late the press left
// the driver in milliseconds after its scheduled time, and the X server's timestamp of the
// press in milliseconds (read back through XInput 2 raw events; -1 if the server has none).

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr long NsPerMs = 1000000L;

struct Options {
    std::vector<long> intervalsMs{500}; // cycled: interval k runs from press k to press k + 1
    int taps = 17;
    long holdMs = 30;
    long startDelayMs = 300;
    std::vector<pid_t> freezePids;
    int freezeBefore = 0; // 1-based tap number; 0: no freeze
    long freezeMs = 200;
    long stopLeadMs = 5; // SIGSTOP this long before the press, so the stop has landed
    bool click = false;
    int clickX = 0;
    int clickY = 0;
    long clickDelayMs = 150;
    int echoFd = -1;
};

void usage() {
    std::fputs(
        "usage: tapdriver [--interval MS | --intervals MS,MS,...] [--taps N] [--hold MS]\n"
        "                 [--start-delay MS] [--freeze-pid PID]... [--freeze-before K]\n"
        "                 [--freeze-ms MS] [--click X,Y] [--click-delay MS] [--echo-fd FD]\n"
        "Presses Space N times, MS apart (a list of intervals is cycled), on $DISPLAY.\n"
        "--freeze-before K stops the given processes just before press K (1-based) and\n"
        "continues them --freeze-ms later. --click clicks button 1 at root position X,Y after\n"
        "the last release. --echo-fd writes a newline to FD at each press, to drive a terminal\n"
        "program in step.\n",
        stderr);
}

long parseLong(const char* text) {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0') {
        std::fprintf(stderr, "tapdriver: not a number: %s\n", text);
        std::exit(2);
    }
    return value;
}

std::vector<long> parseList(const char* text) {
    std::vector<long> values;
    std::string rest = text;
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos;) {
        values.push_back(parseLong(rest.substr(0, comma).c_str()));
        rest.erase(0, comma + 1);
    }
    values.push_back(parseLong(rest.c_str()));
    return values;
}

Options parseOptions(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            std::exit(0);
        }
        if (i + 1 >= argc) {
            usage();
            std::exit(2);
        }
        const char* value = argv[++i];
        if (arg == "--interval") {
            options.intervalsMs = {parseLong(value)};
        } else if (arg == "--intervals") {
            options.intervalsMs = parseList(value);
        } else if (arg == "--taps") {
            options.taps = static_cast<int>(parseLong(value));
        } else if (arg == "--hold") {
            options.holdMs = parseLong(value);
        } else if (arg == "--start-delay") {
            options.startDelayMs = parseLong(value);
        } else if (arg == "--freeze-pid") {
            options.freezePids.push_back(static_cast<pid_t>(parseLong(value)));
        } else if (arg == "--freeze-before") {
            options.freezeBefore = static_cast<int>(parseLong(value));
        } else if (arg == "--freeze-ms") {
            options.freezeMs = parseLong(value);
        } else if (arg == "--click") {
            if (std::sscanf(value, "%d,%d", &options.clickX, &options.clickY) != 2) {
                usage();
                std::exit(2);
            }
            options.click = true;
        } else if (arg == "--click-delay") {
            options.clickDelayMs = parseLong(value);
        } else if (arg == "--echo-fd") {
            options.echoFd = static_cast<int>(parseLong(value));
        } else {
            usage();
            std::exit(2);
        }
    }
    const long shortest = *std::min_element(options.intervalsMs.begin(), options.intervalsMs.end());
    if (shortest < 2 || options.taps < 1 || options.holdMs < 1) {
        std::fputs("tapdriver: need intervals >= 2, --taps >= 1, --hold >= 1\n", stderr);
        std::exit(2);
    }
    // The key must be up again before the next press, or the server would see a repeat.
    if (options.holdMs >= shortest) {
        options.holdMs = shortest / 2;
    }
    return options;
}

timespec nowMonotonic() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

timespec addMs(timespec base, long ms) {
    const long long ns =
        static_cast<long long>(base.tv_nsec) + static_cast<long long>(ms) * NsPerMs;
    base.tv_sec += static_cast<time_t>(ns / 1000000000LL);
    base.tv_nsec = static_cast<long>(ns % 1000000000LL);
    return base;
}

double msBetween(timespec from, timespec to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 +
           static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

void sleepUntil(timespec when) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &when, nullptr) == EINTR) {
    }
}

void signalAll(const std::vector<pid_t>& pids, int signal) {
    for (const pid_t pid : pids) {
        if (kill(pid, signal) != 0) {
            std::fprintf(stderr, "tapdriver: kill(%d, %d): %s\n", static_cast<int>(pid), signal,
                         std::strerror(errno));
        }
    }
}

void key(Display* display, KeyCode code, bool down) {
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    XSync(display, False);
}

// Asks for the raw key presses of every keyboard, which carry the server's own timestamps.
// Returns the XInput opcode, or -1 when the server has no XInput 2.
int watchServerStamps(Display* display) {
    int opcode = 0;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success) {
        return -1;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(display, DefaultRootWindow(display), &mask, 1);
    XSync(display, False);
    return opcode;
}

// The server time (ms) of the last raw key press queued for us; the XSync after the press made
// sure that the server has sent it. -1 if none came.
long lastServerStamp(Display* display, int opcode) {
    long stamp = -1;
    while (opcode >= 0 && XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type == GenericEvent && cookie->extension == opcode &&
            XGetEventData(display, cookie)) {
            if (cookie->evtype == XI_RawKeyPress) {
                stamp = static_cast<long>(static_cast<XIRawEvent*>(cookie->data)->time);
            }
            XFreeEventData(display, cookie);
        }
    }
    return stamp;
}

void clickAt(Display* display, int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XSync(display, False);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XSync(display, False);
    timespec release = addMs(nowMonotonic(), 40);
    sleepUntil(release);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// The first input event after start costs the server and this driver some milliseconds; a
// pointer motion onto the spot where the pointer already is pays that before the first press.
void warmUp(Display* display) {
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX,
                      &windowY, &buttons)) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    }
    XSync(display, False);
    lastServerStamp(display, -1);
}

enum class Action { Stop, Press, Release, Continue };

struct Step {
    long atMs; // after the start of the schedule
    Action action;
    int tap;
};

// Every event of the run in time order; a stop and a continue may fall anywhere between presses.
std::vector<Step> schedule(const Options& options) {
    std::vector<Step> steps;
    long pressAt = 0;
    for (int k = 1; k <= options.taps; ++k) {
        if (k > 1) {
            pressAt +=
                options.intervalsMs[static_cast<std::size_t>(k - 2) % options.intervalsMs.size()];
        }
        if (k == options.freezeBefore && !options.freezePids.empty()) {
            steps.push_back({pressAt - options.stopLeadMs, Action::Stop, k});
            steps.push_back({pressAt + options.freezeMs, Action::Continue, k});
        }
        steps.push_back({pressAt, Action::Press, k});
        steps.push_back({pressAt + options.holdMs, Action::Release, k});
    }
    std::stable_sort(steps.begin(), steps.end(),
                     [](const Step& a, const Step& b) { return a.atMs < b.atMs; });
    return steps;
}

void tap(Display* display, const Options& options) {
    const KeyCode space = XKeysymToKeycode(display, XK_space);
    const int opcode = watchServerStamps(display);
    warmUp(display);
    const timespec start = addMs(nowMonotonic(), options.startDelayMs);
    for (const Step& step : schedule(options)) {
        const timespec due = addMs(start, step.atMs);
        sleepUntil(due);
        switch (step.action) {
        case Action::Stop:
            signalAll(options.freezePids, SIGSTOP);
            break;
        case Action::Continue:
            signalAll(options.freezePids, SIGCONT);
            break;
        case Action::Press:
            key(display, space, true);
            if (options.echoFd >= 0 && write(options.echoFd, "\n", 1) != 1) {
                std::perror("tapdriver: echo");
            }
            std::printf("%d %.3f %ld\n", step.tap, msBetween(due, nowMonotonic()),
                        lastServerStamp(display, opcode));
            break;
        case Action::Release:
            key(display, space, false);
            break;
        }
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    const Options options = parseOptions(argc, argv);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fputs("tapdriver: cannot open the display (is DISPLAY set?)\n", stderr);
        return 1;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fputs("tapdriver: the display has no XTEST extension\n", stderr);
        XCloseDisplay(display);
        return 1;
    }
    tap(display, options);
    if (options.click) {
        sleepUntil(addMs(nowMonotonic(), options.clickDelayMs));
        clickAt(display, options.clickX, options.clickY);
    }
    XCloseDisplay(display);
    return 0;
}
