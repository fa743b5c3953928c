/*
 * Injects key and button events into the X server through XTest and reads the server's stamps of
 * the presses back from the same connection. The calls have an order: open must succeed before
 * anything else touches display_, lookUpKeys fills in the codes that send passes on, and prepare
 * selects the raw events before the first press. From then on a send of a press followed by
 * lastServerStamp yields that press's stamp.
 */
#include "FakeInput.h"

#include "Deadline.h"

#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <cstdio>

namespace tapdriver {

namespace {
constexpr long ClickHoldMs = 40;
} // namespace

FakeInput::~FakeInput() {
    // Also closes the connection when open failed at the XTEST check; display_ is null only if no
    // display was opened.
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

bool FakeInput::open() {
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        std::fputs("tapdriver: cannot open the display (is DISPLAY set?)\n", stderr);
        return false;
    }
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display_, &eventBase, &errorBase, &major, &minor)) {
        std::fputs("tapdriver: the display has no XTEST extension\n", stderr);
        return false;
    }
    return true;
}

bool FakeInput::lookUpKeys(std::vector<Press>& presses) {
    for (Press& press : presses) {
        // Buttons already carry their number in code, so only keys are looked up.
        if (press.input.kind != Input::Kind::Key) {
            continue;
        }
        press.input.code = XKeysymToKeycode(display_, press.input.keysym);
        if (press.input.code == 0) {
            std::fprintf(stderr, "tapdriver: no key on this display gives %s\n",
                         XKeysymToString(press.input.keysym));
            return false;
        }
    }
    return true;
}

void FakeInput::prepare() {
    watchServerStamps();
    warmUp();
}

void FakeInput::send(const Input& input, bool down) {
    if (input.kind == Input::Kind::Button) {
        XTestFakeButtonEvent(display_, input.code, down ? True : False, CurrentTime);
    } else {
        XTestFakeKeyEvent(display_, input.code, down ? True : False, CurrentTime);
    }
    XSync(display_, False);
}

// Raw presses carry the server's own timestamps, whichever window gets the press.
void FakeInput::watchServerStamps() {
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(display_, "XInputExtension", &xiOpcode_, &event, &error) ||
        XIQueryVersion(display_, &major, &minor) != Success) {
        // XQueryExtension may already have stored an opcode; -1 makes lastServerStamp skip the
        // queue.
        xiOpcode_ = -1;
        return;
    }
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_RawKeyPress);
    XISetMask(bits, XI_RawButtonPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    // Raw events are delivered only to selections on a root window.
    XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1);
    XSync(display_, False);
}

// The first input event after start costs the server and this driver some milliseconds; a
// pointer motion onto the spot where the pointer already is pays that before the first press.
void FakeInput::warmUp() {
    Window root = 0;
    Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int buttons = 0;
    // False means the pointer is on another screen, so x and y would not be its position there.
    if (XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX,
                      &windowY, &buttons)) {
        XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    }
    XSync(display_, False);
}

long FakeInput::lastServerStamp() {
    long stamp = -1;
    // Empties the queue, so a later call cannot return an older press's stamp.
    while (xiOpcode_ >= 0 && XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type == GenericEvent && cookie->extension == xiOpcode_ &&
            XGetEventData(display_, cookie)) {
            if (cookie->evtype == XI_RawKeyPress || cookie->evtype == XI_RawButtonPress) {
                stamp = static_cast<long>(static_cast<XIRawEvent*>(cookie->data)->time);
            }
            // Data fetched by XGetEventData must be freed, whatever the event type was.
            XFreeEventData(display_, cookie);
        }
    }
    return stamp;
}

void FakeInput::clickAt(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    // The pointer has to be in place before the button goes down.
    XSync(display_, False);
    const Input button1{Input::Kind::Button, 0, 1};
    send(button1, true);
    SleepUntil(AddMs(NowMonotonic(), ClickHoldMs));
    send(button1, false);
}

} // namespace tapdriver
