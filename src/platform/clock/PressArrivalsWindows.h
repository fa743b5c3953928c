#pragma once

#include <cstdint>
#include <thread>

class PressStamper;

// Inputs as PressStamper and the press log name them: a virtual-key code, or a mouse button
// above every key code (the button's Qt::MouseButton value).
constexpr std::uint32_t ButtonInputs = 0x10000;
constexpr std::uint32_t LeftButtonInput = ButtonInputs | 0x01;
constexpr std::uint32_t RightButtonInput = ButtonInputs | 0x02;
constexpr std::uint32_t MiddleButtonInput = ButtonInputs | 0x04;
constexpr std::uint32_t XButton1Input = ButtonInputs | 0x08;
constexpr std::uint32_t XButton2Input = ButtonInputs | 0x10;

// The raw keyboard and mouse input of the process, read on a thread of its own at a high
// priority and handed to a PressStamper as it arrives: a message-only window registered for raw
// input (RegisterRawInputDevices, without RIDEV_INPUTSINK: only while the program is in the
// foreground, never a system-wide hook) stamps each key-down and button-down's WM_INPUT with the
// performance counter, whatever the window's thread is doing.
class PressArrivals {
public:
    explicit PressArrivals(PressStamper& stamper);
    ~PressArrivals();
    PressArrivals(const PressArrivals&) = delete;
    PressArrivals& operator=(const PressArrivals&) = delete;

    // Whether the system took the registration for raw input.
    bool Registered() const { return registered_; }

private:
    void Run();

    PressStamper& stamper_;
    unsigned long threadId_ = 0;
    bool registered_ = false;
    std::thread thread_;
};

// The stamp of a touch or pen press whose WM_POINTERDOWN the window's thread has just taken
// (pointerWParam: its wParam); 0 for another kind of pointer, or when it has no information.
std::uint64_t PointerPressStamp(PressStamper& stamper, std::uintptr_t pointerWParam);
