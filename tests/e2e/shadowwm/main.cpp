// shadowwm: a small reparenting X11 window manager that frames windows the way weston's X
// window manager does from weston 14 on. Around the visible frame (a 6 px border and a 27 px
// title bar) lies an invisible 32 px shadow, and _NET_FRAME_EXTENTS counts the shadow too
// (38, 38, 59, 38), yet a window that asks for a place gets its visible frame there, not the
// outer edge of the shadow. The end-to-end tests use it to show that the program's window keeps
// its place from one run to the next under such a window manager.
//
// It manages just enough for those tests: it frames a window when it is mapped and places it,
// follows a window's own moves and resizes, closes a window on _NET_CLOSE_WINDOW (wmctrl -c)
// and announces itself, so that wmctrl -m and Qt see a window manager that sets
// _NET_FRAME_EXTENTS. It runs until its X server goes away or it gets TERM.
//
// Usage: shadowwm   (on the display named by DISPLAY)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <map>
#include <unistd.h>

namespace {

constexpr int Shadow = 32;   // invisible, outside the visible frame
constexpr int Border = 6;    // visible frame left, right and bottom
constexpr int TitleBar = 27; // visible frame above the client area
constexpr long Extents[4] = {Shadow + Border, Shadow + Border, Shadow + TitleBar, Shadow + Border};
constexpr useconds_t PlacingDelayUs = 200000;
// The client area's place inside the outer frame.
constexpr int ClientX = Shadow + Border;
constexpr int ClientY = Shadow + TitleBar;

struct Atoms {
    Atom frameExtents, supported, supportingCheck, wmName, utf8, closeWindow, protocols,
        deleteWindow, wmState;
};

Display* display = nullptr;
Window root = 0;
Atoms atoms{};
std::map<Window, Window> frames; // client -> outer frame

// Windows vanish while requests about them are on their way; that is no reason to stop.
int IgnoreErrors(Display*, XErrorEvent*) {
    return 0;
}

Atom Intern(const char* name) {
    return XInternAtom(display, name, False);
}

void Announce() {
    const Window check = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    for (const Window window : {root, check})
        XChangeProperty(display, window, atoms.supportingCheck, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    const char name[] = "shadowwm";
    XChangeProperty(display, check, atoms.wmName, atoms.utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name), sizeof name - 1);
    const Atom supported[] = {atoms.frameExtents, atoms.supportingCheck, atoms.closeWindow};
    XChangeProperty(display, root, atoms.supported, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 3);
}

// The visible frame's corner for a window at (x, y) that asks with its gravity: NorthWest (the
// default) names the frame's corner, Static the client area's.
void VisibleCorner(Window client, int x, int y, int& frameX, int& frameY) {
    XSizeHints hints{};
    long supplied = 0;
    const bool isStatic = XGetWMNormalHints(display, client, &hints, &supplied) &&
                          (hints.flags & PWinGravity) && hints.win_gravity == StaticGravity;
    frameX = isStatic ? x - Border : x;
    frameY = isStatic ? y - TitleBar : y;
}

// Tells the client where its area now lies on the root window, as the ICCCM asks of a window
// manager that moves a framed window.
void SendConfigure(Window client, int rootX, int rootY, int width, int height) {
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.event = client;
    event.xconfigure.window = client;
    event.xconfigure.x = rootX;
    event.xconfigure.y = rootY;
    event.xconfigure.width = width;
    event.xconfigure.height = height;
    XSendEvent(display, client, False, StructureNotifyMask, &event);
}

// Puts the visible frame's corner at (frameX, frameY) and the client area at the given size.
void Place(Window client, Window frame, int frameX, int frameY, int width, int height) {
    XMoveResizeWindow(display, frame, frameX - Shadow, frameY - Shadow,
                      width + Extents[0] + Extents[1], height + Extents[2] + Extents[3]);
    XMoveResizeWindow(display, client, ClientX, ClientY, width, height);
    SendConfigure(client, frameX + Border, frameY + TitleBar, width, height);
}

void Manage(Window client) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, client, &attributes))
        return;
    int frameX = 0, frameY = 0;
    VisibleCorner(client, attributes.x, attributes.y, frameX, frameY);
    const Window frame = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0x404040);
    XSelectInput(display, frame, SubstructureRedirectMask | SubstructureNotifyMask);
    XAddToSaveSet(display, client);
    XReparentWindow(display, client, frame, ClientX, ClientY);
    XChangeProperty(display, client, atoms.frameExtents, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Extents), 4);
    const long normalState[2] = {NormalState, None};
    XChangeProperty(display, client, atoms.wmState, atoms.wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(normalState), 2);
    // As weston does, the window is shown first with its outer frame at the desktop's corner and
    // moved where it asked to be a moment later, once the compositor has placed it: the window
    // sees its first expose before it learns its place.
    Place(client, frame, Shadow, Shadow, attributes.width, attributes.height);
    frames[client] = frame;
    XMapWindow(display, client);
    XMapWindow(display, frame);
    XSetInputFocus(display, client, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    usleep(PlacingDelayUs);
    Place(client, frame, frameX, frameY, attributes.width, attributes.height);
}

void Unmanage(Window client) {
    const auto found = frames.find(client);
    if (found == frames.end())
        return;
    // A hidden window may be shown again: it goes back to the root before its frame goes.
    XWindowAttributes frame;
    if (XGetWindowAttributes(display, found->second, &frame))
        XReparentWindow(display, client, root, frame.x + ClientX, frame.y + ClientY);
    XRemoveFromSaveSet(display, client);
    XDestroyWindow(display, found->second);
    frames.erase(found);
}

void Configure(const XConfigureRequestEvent& request) {
    const auto found = frames.find(request.window);
    if (found == frames.end()) {
        XWindowChanges changes{
            request.x,     request.y,     request.width, request.height, request.border_width,
            request.above, request.detail};
        XConfigureWindow(display, request.window, request.value_mask, &changes);
        return;
    }
    XWindowAttributes client, frame;
    XGetWindowAttributes(display, request.window, &client);
    XGetWindowAttributes(display, found->second, &frame);
    int frameX = frame.x + Shadow, frameY = frame.y + Shadow;
    if (request.value_mask & (CWX | CWY)) {
        int x = 0, y = 0;
        VisibleCorner(request.window, request.x, request.y, x, y);
        if (request.value_mask & CWX)
            frameX = x;
        if (request.value_mask & CWY)
            frameY = y;
    }
    const int width = (request.value_mask & CWWidth) ? request.width : client.width;
    const int height = (request.value_mask & CWHeight) ? request.height : client.height;
    Place(request.window, found->second, frameX, frameY, width, height);
}

void Close(Window client) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = client;
    event.xclient.message_type = atoms.protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(atoms.deleteWindow);
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, client, False, NoEventMask, &event);
}

} // namespace

int main() {
    display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "shadowwm: cannot open the display\n");
        return 1;
    }
    root = DefaultRootWindow(display);
    atoms = {Intern("_NET_FRAME_EXTENTS"),
             Intern("_NET_SUPPORTED"),
             Intern("_NET_SUPPORTING_WM_CHECK"),
             Intern("_NET_WM_NAME"),
             Intern("UTF8_STRING"),
             Intern("_NET_CLOSE_WINDOW"),
             Intern("WM_PROTOCOLS"),
             Intern("WM_DELETE_WINDOW"),
             Intern("WM_STATE")};
    XSetErrorHandler(IgnoreErrors);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    Announce();
    XSync(display, False);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapRequest:
            if (frames.count(event.xmaprequest.window))
                XMapWindow(display, event.xmaprequest.window);
            else
                Manage(event.xmaprequest.window);
            break;
        case ConfigureRequest:
            Configure(event.xconfigurerequest);
            break;
        case UnmapNotify:
            // A client that hides its window (or closes) takes the frame with it.
            if (event.xunmap.event != root)
                Unmanage(event.xunmap.window);
            break;
        case DestroyNotify:
            Unmanage(event.xdestroywindow.window);
            break;
        case ClientMessage:
            if (event.xclient.message_type == atoms.closeWindow)
                Close(event.xclient.window);
            break;
        default:
            break;
        }
        XFlush(display);
    }
}
