/*
 * Turns the command line into Options whose presses already have their press and release times.
 * The first argument picks one of two parsers: a plan goes through parseInput and PlanReleases,
 * while flags are gathered first and then handed to EvenPresses. Input that fails a check ends the
 * process inside the helpers, so the parsers carry no error results. Keys leave here with a keysym
 * and code 0, because the code depends on the display, which is not open yet.
 */
#include "Options.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tapdriver {

namespace {

// Shared by both forms: the plan's button names and --button.
constexpr unsigned int LastButton = 5;

void usage() {
    std::fputs(
        "usage: tapdriver [--interval MS | --intervals MS,MS,...] [--taps N] [--hold MS]\n"
        "                 [--start-delay MS] [--freeze-pid PID]... [--freeze-before K]\n"
        "                 [--freeze-ms MS] [--hold-thread TID]... [--watch ID]... [--button N]\n"
        "                 [--click X,Y] [--click-delay MS] [--echo-fd FD]\n"
        "       tapdriver KEY@MS...\n"
        "With options (or none), presses Space N times, MS apart (a list of intervals is\n"
        "cycled), on $DISPLAY. --freeze-before K stops the given processes just before press K\n"
        "(1-based) and continues them --freeze-ms later; --hold-thread holds one thread of a\n"
        "process the same way (ptrace), while its other threads run. With --watch each press's\n"
        "line ends with the state letters (/proc: T stopped, t held) of the processes or\n"
        "threads watched, read just after the press. --button presses mouse button N\n"
        "instead of Space, where the pointer is. --click clicks button 1 at root\n"
        "position X,Y after the last release. --echo-fd writes a newline to FD at each press,\n"
        "to drive a terminal program in step.\n"
        "With KEY@MS arguments (the first argument not an option; the two forms do not mix),\n"
        "presses each KEY at MS milliseconds from now, MS rising: a key by its keysym name\n"
        "(space, Return, F1, ...) or a mouse button (button1..button5). Each is released 20 ms\n"
        "later, or 1 ms before the next press if that is sooner.\n"
        "Either way one line per press goes to standard output: its number, how late it left\n"
        "in ms after its planned moment, and the X server's stamp of it in ms (-1: none).\n",
        stderr);
}

// Never returns, so callers can go on as if the value they checked were good.
[[noreturn]] void refuse(const char* what, const std::string& text) {
    std::fprintf(stderr, "tapdriver: %s: %s\n", what, text.c_str());
    std::exit(2);
}

// Accepts a whole decimal number or exits. Signs pass, so "-5" gives -5, and ranges are left to
// the callers.
long parseLong(const std::string& text) {
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would look
    // like a failure.
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    // end == text catches text without digits, such as "" or "abc"; the check of *end catches
    // leftovers, as in "12ms".
    if (errno != 0 || end == text.c_str() || *end != '\0') {
        refuse("not a number", text);
    }
    return value;
}

// Cuts the text at each comma: "300,200" gives 300 and 200. The result has at least one value, and
// an empty item, as in "300,", is refused by parseLong.
std::vector<long> parseList(const std::string& text) {
    std::vector<long> values;
    std::string rest = text;
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos;) {
        values.push_back(parseLong(rest.substr(0, comma)));
        rest.erase(0, comma + 1);
    }
    values.push_back(parseLong(rest));
    return values;
}

// button1..button5, or a keysym name; the key's code is looked up once the display is open.
Input parseInput(const std::string& name) {
    Input input;
    const std::string buttonPrefix = "button";
    // The prefix is tested before the keysym names, so a name that starts with "button" must go on
    // with a number from 1 to 5.
    if (name.compare(0, buttonPrefix.size(), buttonPrefix) == 0) {
        const long button = parseLong(name.substr(buttonPrefix.size()));
        if (button < 1 || button > static_cast<long>(LastButton)) {
            refuse("no such button", name);
        }
        input.kind = Input::Kind::Button;
        input.code = static_cast<unsigned int>(button);
        return input;
    }
    input.keysym = XStringToKeysym(name.c_str());
    if (input.keysym == NoSymbol) {
        refuse("no such key", name);
    }
    return input;
}

// Reads each argument as one press: "space@0 Return@250" gives two presses, at 0 and 250 ms. Flags
// have no meaning here and are refused like other malformed arguments.
Options parsePlan(int argc, char* argv[]) {
    Options options;
    // Moments count from now, so the default delay of the flag form must not be added to them.
    options.startDelayMs = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Splits at the last '@'; at == 0 would leave the key name empty.
        const std::size_t at = arg.rfind('@');
        if (at == std::string::npos || at == 0) {
            refuse("not KEY@MS", arg);
        }
        const long atMs = parseLong(arg.substr(at + 1));
        // Strictly rising moments keep presses at least 1 ms apart. PlanReleases relies on this:
        // with presses at 0 and 1, the first is released at 0, not before its own press.
        if (atMs < 0 || (!options.presses.empty() && atMs <= options.presses.back().atMs)) {
            refuse("the moments must rise from 0", arg);
        }
        // The release time 0 is a placeholder until PlanReleases has seen all the presses, since
        // each release depends on the press that follows.
        options.presses.push_back({parseInput(arg.substr(0, at)), atMs, 0});
    }
    PlanReleases(options.presses);
    return options;
}

// Collects the flags in any order and builds the presses only at the end, when intervals, count,
// hold and button are all settled. A repeated flag replaces its earlier value, except
// --freeze-pid, --hold-thread and --watch, which add to their lists.
Options parseFlags(int argc, char* argv[]) {
    Options options;
    std::vector<long> intervalsMs{500}; // cycled: interval k runs from press k to press k + 1
    int taps = 17;
    long holdMs = 30;
    long button = 0; // 0: Space
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            usage();
            std::exit(0);
        }
        // Past --help every option takes a value, so a last argument standing alone is an error.
        if (i + 1 >= argc) {
            usage();
            std::exit(2);
        }
        const std::string value = argv[++i];
        if (arg == "--interval") {
            // Replaces the whole list, so of --interval and --intervals the later one wins.
            intervalsMs.assign(1, parseLong(value));
        } else if (arg == "--intervals") {
            intervalsMs = parseList(value);
        } else if (arg == "--taps") {
            taps = static_cast<int>(parseLong(value));
        } else if (arg == "--hold") {
            holdMs = parseLong(value);
        } else if (arg == "--start-delay") {
            options.startDelayMs = parseLong(value);
        } else if (arg == "--freeze-pid") {
            options.freeze.pids.push_back(static_cast<pid_t>(parseLong(value)));
        } else if (arg == "--freeze-before") {
            options.freeze.beforePress = static_cast<int>(parseLong(value));
        } else if (arg == "--freeze-ms") {
            options.freeze.ms = parseLong(value);
        } else if (arg == "--hold-thread") {
            options.freeze.threads.push_back(static_cast<pid_t>(parseLong(value)));
        } else if (arg == "--watch") {
            options.watched.push_back(static_cast<pid_t>(parseLong(value)));
        } else if (arg == "--button") {
            button = parseLong(value);
        } else if (arg == "--click") {
            if (std::sscanf(value.c_str(), "%d,%d", &options.clickX, &options.clickY) != 2) {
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
    // The list is never empty here: it starts with one value, and both interval flags store at
    // least one.
    const long shortest = *std::min_element(intervalsMs.begin(), intervalsMs.end());
    // EvenPresses may cut the hold to half the shortest interval; from 2 ms up that still leaves
    // at least 1 ms, whereas 1 / 2 would give 0.
    if (shortest < 2 || taps < 1 || holdMs < 1) {
        std::fputs("tapdriver: need intervals >= 2, --taps >= 1, --hold >= 1\n", stderr);
        std::exit(2);
    }
    if (button < 0 || button > static_cast<long>(LastButton)) {
        refuse("no such button", std::to_string(button));
    }
    // The fields are kind, keysym and code: a button needs no keysym, and Space gets its code once
    // the display is open.
    const Input input = button > 0
                            ? Input{Input::Kind::Button, 0, static_cast<unsigned int>(button)}
                            : Input{Input::Kind::Key, XK_space, 0};
    options.presses = EvenPresses(input, intervalsMs, taps, holdMs);
    return options;
}

} // namespace

// Only the first argument decides. No arguments at all means the flag form with its defaults, 17
// presses of Space 500 ms apart.
Options ParseOptions(int argc, char* argv[]) {
    if (argc > 1 && argv[1][0] != '-') {
        return parsePlan(argc, argv);
    }
    return parseFlags(argc, argv);
}

} // namespace tapdriver
