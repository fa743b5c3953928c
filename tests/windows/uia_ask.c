/* What a screen reader does first on meeting a window: it asks the window for its UI Automation
 * element (WM_GETOBJECT with UiaRootObjectId), which is what switches a Qt program's
 * accessibility on. Usage: uia_ask.exe TITLE; fails when no top-level window has that title.
 * Built with MinGW-w64 by tests/windows/screen_reader.sh. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: uia_ask.exe TITLE\n");
        return 2;
    }
    HWND window = FindWindowW(NULL, argv[1]);
    if (!window) {
        fprintf(stderr, "uia_ask: no window titled %ls\n", argv[1]);
        return 1;
    }
    const LPARAM UiaRootObjectId = -25;
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(window, WM_GETOBJECT, 0, UiaRootObjectId, SMTO_ABORTIFHUNG, 5000,
                             &answer)) {
        fprintf(stderr, "uia_ask: the window did not answer within 5 s\n");
        return 1;
    }
    return 0;
}
