// The desktop's open service on Windows: the shell's, with its default action for the address,
// which for a web address opens the user's default browser.
#include "ShellOpen.h"

#include <windows.h>

#include <shellapi.h>

void ShellOpen(const QString& address) {
    // No owner window, no verb, no parameters, no working folder; the result is not looked at:
    // a refusal is the shell's to show or not.
    ::ShellExecuteW(nullptr, nullptr, reinterpret_cast<LPCWSTR>(address.utf16()), nullptr, nullptr,
                    SW_SHOWNORMAL);
}
