/* Preloaded into Xvfb alone by the Windows timing sweep's real-tick run: the X server's
   monotonic clock, and so every event time it stamps (which Wine hands on as the input
   messages' times), steps by a real PC's default tick, 15.625 ms, as a Windows PC's message
   times do. Wine's own clocks and the press driver's schedule stay exact. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <time.h>

int clock_gettime(clockid_t clock, struct timespec* time) {
    static int (*real)(clockid_t, struct timespec*);
    const long long tick = 15625000;
    if (!real)
        real = (int (*)(clockid_t, struct timespec*))dlsym(RTLD_NEXT, "clock_gettime");
    const int result = real(clock, time);
    if (result == 0 && (clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_COARSE ||
                        clock == CLOCK_MONOTONIC_RAW)) {
        long long ns = (long long)time->tv_sec * 1000000000LL + time->tv_nsec;
        ns -= ns % tick;
        time->tv_sec = (time_t)(ns / 1000000000LL);
        time->tv_nsec = (long)(ns % 1000000000LL);
    }
    return result;
}
