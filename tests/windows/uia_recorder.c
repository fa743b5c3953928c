/* A stand-in for UI Automation's core (uiautomationcore.dll) that records what a program hands
 * it for screen readers, as Windows 10 and 11 offer it: clients listen, and notifications exist.
 * Every notification (UiaRaiseNotificationEvent, what NVDA and Narrator speak unasked) and every
 * property change with a text value is written to the file named by UIA_RECORD, one line each in
 * UTF-8: "notification KIND PROCESSING TEXT" or "property ID TEXT", a line break in TEXT written
 * as \n. There is no tree for a client to walk: UiaReturnRawElementProvider answers nothing.
 * Built with MinGW-w64 by tests/windows/screen_reader.sh. */
#include <windows.h>

#include <oleauto.h>
#include <stdio.h>
#include <stdlib.h>

static void record(const char* head, const WCHAR* text) {
    char path[MAX_PATH];
    DWORD length = GetEnvironmentVariableA("UIA_RECORD", path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    int size = text ? WideCharToMultiByte(CP_UTF8, 0, text, -1, NULL, 0, NULL, NULL) : 1;
    char* utf8 = malloc(size > 0 ? size : 1);
    if (!utf8)
        return;
    utf8[0] = 0;
    if (text)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, size, NULL, NULL);
    FILE* file = fopen(path, "ab");
    if (file) {
        fputs(head, file);
        for (const char* c = utf8; *c; ++c) {
            if (*c == '\n')
                fputs("\\n", file);
            else if (*c != '\r')
                fputc(*c, file);
        }
        fputc('\n', file);
        fclose(file);
    }
    free(utf8);
}

__declspec(dllexport) BOOL WINAPI UiaClientsAreListening(void) {
    return TRUE;
}

__declspec(dllexport) LRESULT WINAPI
    UiaReturnRawElementProvider(HWND hwnd, WPARAM wParam, LPARAM lParam, void* provider) {
    (void)hwnd, (void)wParam, (void)lParam, (void)provider;
    record("asked ", NULL);
    return 0;
}

__declspec(dllexport) HRESULT WINAPI UiaHostProviderFromHwnd(HWND hwnd, void** provider) {
    (void)hwnd;
    if (provider)
        *provider = NULL;
    return E_NOTIMPL;
}

__declspec(dllexport) HRESULT WINAPI UiaRaiseAutomationEvent(void* provider, int id) {
    (void)provider, (void)id;
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseAutomationPropertyChangedEvent(void* provider, int id, VARIANT before, VARIANT after) {
    (void)provider, (void)before;
    if (after.vt == VT_BSTR) {
        char head[32];
        snprintf(head, sizeof head, "property %d ", id);
        record(head, after.bstrVal);
    }
    return S_OK;
}

__declspec(dllexport) HRESULT WINAPI
    UiaRaiseNotificationEvent(void* provider, int kind, int processing, BSTR text, BSTR activity) {
    (void)provider, (void)activity;
    char head[40];
    snprintf(head, sizeof head, "notification %d %d ", kind, processing);
    record(head, text);
    return S_OK;
}
