/* A stand-in web browser for the end-to-end test under Wine: registered in the test's Wine
   prefix as the opener of http addresses, it appends the address it was given, as UTF-8, to
   the file named by its first argument, one line per start. */
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc < 3)
        return 2;
    FILE* log = _wfopen(argv[1], L"ab");
    if (!log)
        return 1;
    for (int i = 2; i < argc; ++i) {
        char text[4096];
        const int length =
            WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, text, sizeof text, NULL, NULL);
        fprintf(log, "%s%s", i > 2 ? " " : "", length > 0 ? text : "?");
    }
    fputs("\n", log);
    fclose(log);
    return 0;
}
