// stampexec: runs a program with RITMOVA_PROBE_T0 set to the CLOCK_MONOTONIC time, in ns,
// just before the exec, so that the probe can time the start-up from the very first step.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fputs("usage: stampexec PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    setenv("RITMOVA_PROBE_T0", std::to_string(ns).c_str(), 1);
    execvp(argv[1], argv + 1);
    std::perror("stampexec");
    return 127;
}
