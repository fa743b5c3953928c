// Rhythm games that need a press's time to the millisecond on Windows read input on a thread of
// their own and stamp it with the performance counter: the window's thread may be busy for
// hundreds of milliseconds before it takes the press's message.
#include "PressArrivalsWindows.h"

#include "PressClocks.h"

#include <future>

#include <windows.h>

namespace {

constexpr wchar_t WindowClass[] = L"RitmovaPressArrivals";
constexpr USHORT GenericDesktop = 0x01;
constexpr USHORT Mouse = 0x02;
constexpr USHORT Keyboard = 0x06;

void ButtonsArrived(PressStamper& stamper, USHORT flags, std::uint32_t time) {
    // Raw input names the physical buttons; the messages follow the user's swapped buttons.
    const bool swapped = ::GetSystemMetrics(SM_SWAPBUTTON) != 0;
    if (flags & RI_MOUSE_LEFT_BUTTON_DOWN)
        stamper.Arrived(swapped ? RightButtonInput : LeftButtonInput, time);
    if (flags & RI_MOUSE_RIGHT_BUTTON_DOWN)
        stamper.Arrived(swapped ? LeftButtonInput : RightButtonInput, time);
    if (flags & RI_MOUSE_MIDDLE_BUTTON_DOWN)
        stamper.Arrived(MiddleButtonInput, time);
    if (flags & RI_MOUSE_BUTTON_4_DOWN)
        stamper.Arrived(XButton1Input, time);
    if (flags & RI_MOUSE_BUTTON_5_DOWN)
        stamper.Arrived(XButton2Input, time);
}

LRESULT CALLBACK ArrivalsProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INPUT) {
        auto* stamper = reinterpret_cast<PressStamper*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
        RAWINPUT input{};
        UINT size = sizeof(input);
        if (stamper && ::GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input,
                                         &size, sizeof(RAWINPUTHEADER)) != static_cast<UINT>(-1)) {
            // The time of the input, the same as its key or button message's.
            const auto time = static_cast<std::uint32_t>(::GetMessageTime());
            if (input.header.dwType == RIM_TYPEKEYBOARD &&
                !(input.data.keyboard.Flags & RI_KEY_BREAK))
                stamper->Arrived(input.data.keyboard.VKey, time);
            else if (input.header.dwType == RIM_TYPEMOUSE)
                ButtonsArrived(*stamper, input.data.mouse.usButtonFlags, time);
        }
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

PressArrivals::PressArrivals(PressStamper& stamper) : stamper_(stamper) {
    std::promise<void> started;
    std::future<void> ready = started.get_future();
    thread_ = std::thread([this, &started] {
        threadId_ = ::GetCurrentThreadId();
        // Its message queue exists before the window's thread may post to it.
        MSG message{};
        ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ArrivalsProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = WindowClass;
        ::RegisterClassExW(&windowClass); // fails harmlessly when registered already
        HWND window = ::CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        windowClass.hInstance, nullptr);
        if (window) {
            ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&stamper_));
            const RAWINPUTDEVICE devices[] = {{GenericDesktop, Keyboard, 0, window},
                                              {GenericDesktop, Mouse, 0, window}};
            registered_ = ::RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
        }
        started.set_value();
        Run();
        if (registered_) {
            const RAWINPUTDEVICE removed[] = {{GenericDesktop, Keyboard, RIDEV_REMOVE, nullptr},
                                              {GenericDesktop, Mouse, RIDEV_REMOVE, nullptr}};
            ::RegisterRawInputDevices(removed, 2, sizeof(RAWINPUTDEVICE));
        }
        if (window)
            ::DestroyWindow(window);
    });
    ready.wait();
}

PressArrivals::~PressArrivals() {
    ::PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
}

void PressArrivals::Run() {
    // Where the tick count steps, found again whenever the input was quiet this long: longer than
    // the 2.5 s after which a sequence of taps ends, so that a watch never moves the stamps'
    // mapping between two taps of one sequence. Until it has been found, the same holds.
    constexpr DWORD FindStepEveryMs = 10000;
    constexpr DWORD TryAgainMs = 3000;
    const auto inputWaiting = [] { return HIWORD(::GetQueueStatus(QS_ALLINPUT)) != 0; };
    // The first watch, as the program starts, is not cut short: the input of its start (the
    // window's activation, the pointer) would put it off past the first taps.
    bool found = stamper_.FindStep();
    for (;;) {
        MSG message{};
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return;
            ::DispatchMessageW(&message);
        }
        if (::MsgWaitForMultipleObjectsEx(0, nullptr, found ? FindStepEveryMs : TryAgainMs,
                                          QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT)
            found = stamper_.FindStep(inputWaiting);
    }
}

std::uint64_t PointerPressStamp(PressStamper& stamper, std::uintptr_t pointerWParam) {
    POINTER_INFO info{};
    if (!::GetPointerInfo(GET_POINTERID_WPARAM(pointerWParam), &info))
        return 0;
    if (info.pointerType != PT_TOUCH && info.pointerType != PT_PEN)
        return 0;
    // PerformanceCount: the counter when the device's input came, where the driver gives it.
    return stamper.Pointer(static_cast<std::int64_t>(info.PerformanceCount),
                           static_cast<std::uint32_t>(info.dwTime));
}
