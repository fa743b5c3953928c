#pragma once

#include "Schedule.h"

#include <X11/Xlib.h>

#include <vector>

// The X side of a run: presses and releases through XTest, each followed by XSync (when it
// returns, the server has stamped the event), and the server's own stamps of the presses read
// back through XInput 2 raw events.
namespace tapdriver {

class FakeInput {
public:
    FakeInput() = default;
    FakeInput(const FakeInput&) = delete;
    FakeInput& operator=(const FakeInput&) = delete;
    ~FakeInput();

    // Opens $DISPLAY and checks for XTest; says why on standard error when it cannot.
    bool open();
    // Fills in the key codes of the presses' keys; says which key is missing if one is.
    bool lookUpKeys(std::vector<Press>& presses);
    // Asks for the raw presses of every device and pays the cost of the first input event, so
    // that neither falls on the first press.
    void prepare();

    void send(const Input& input, bool down);
    // The server time (ms) of the last raw press queued for us; the XSync after the press made
    // sure that the server has sent it. -1 if none came or the server has no XInput 2.
    long lastServerStamp();
    void clickAt(int x, int y);

private:
    void watchServerStamps();
    void warmUp();

    Display* display_ = nullptr;
    int xiOpcode_ = -1;
};

} // namespace tapdriver
