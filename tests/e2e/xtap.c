/* Presses and releases one key or mouse button through XTest at given moments, so that the
 * end-to-end tests tap at planned times instead of at whatever a chain of sleeps adds up to.
 *
 * Usage: xtap KEY@MS ...   e.g. xtap space@0 space@500 button3@900
 * MS are milliseconds after the start, in rising order; each press is sent at its moment on the
 * monotonic clock and released 20 ms later (or just before the next press, if that is sooner). */
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static struct timespec at(struct timespec start, long ms) {
    struct timespec t = start;
    t.tv_sec += ms / 1000;
    t.tv_nsec += (ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_sec += 1;
        t.tv_nsec -= 1000000000L;
    }
    return t;
}

static void sleep_until(struct timespec t) {
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, NULL) != 0) {
    }
}

/* One planned press: a key or a mouse button and its moment. */
struct press {
    unsigned keycode, button;
    long moment;
};

static int parse(Display* display, const char* arg, struct press* press) {
    char name[64];
    long moment;
    if (sscanf(arg, "%63[^@]@%ld", name, &moment) != 2)
        return 0;
    press->moment = moment;
    press->keycode = 0;
    press->button = 0;
    if (strncmp(name, "button", 6) == 0)
        press->button = (unsigned)atoi(name + 6);
    else
        press->keycode = XKeysymToKeycode(display, XStringToKeysym(name));
    return press->button != 0 || press->keycode != 0;
}

static void send(Display* display, const struct press* press, Bool down) {
    if (press->button != 0)
        XTestFakeButtonEvent(display, press->button, down, CurrentTime);
    else
        XTestFakeKeyEvent(display, press->keycode, down, CurrentTime);
    XFlush(display);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: xtap KEY@MS...  (KEY: a key name such as space, or button1..5)\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "xtap: cannot open the display\n");
        return 1;
    }
    struct press* presses = calloc((size_t)argc, sizeof *presses);
    int count = argc - 1;
    for (int i = 0; i < count; ++i) {
        if (presses == NULL || !parse(display, argv[i + 1], &presses[i])) {
            fprintf(stderr, "xtap: cannot read '%s'\n", argv[i + 1]);
            return 2;
        }
    }
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (int i = 0; i < count; ++i) {
        long release = presses[i].moment + 20;
        if (i + 1 < count && presses[i + 1].moment - 1 < release)
            release = presses[i + 1].moment - 1;
        sleep_until(at(start, presses[i].moment));
        send(display, &presses[i], True);
        sleep_until(at(start, release));
        send(display, &presses[i], False);
    }
    XSync(display, False);
    XCloseDisplay(display);
    free(presses);
    return 0;
}
