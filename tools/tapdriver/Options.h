#pragma once

#include "Schedule.h"

#include <vector>

// The command line: either options (Space at even intervals, with freezing, a closing click and
// an echo) or a plan of KEY@MS arguments; the two do not mix.
namespace tapdriver {

struct Options {
    std::vector<Press> presses;
    long startDelayMs = 300;
    Freeze freeze;
    bool click = false;
    int clickX = 0;
    int clickY = 0;
    long clickDelayMs = 150;
    int echoFd = -1;
    std::vector<pid_t> watched; // processes or threads whose state each press reports
};

// Exits with the usage (status 2) on anything it cannot read, or with status 0 after --help.
Options ParseOptions(int argc, char* argv[]);

} // namespace tapdriver
