// A stand-alone program for the kill test under Wine (tests/windows/kill_save.sh): it reads the
// three keys of the INI file it is given, as the program does at its start, reports what it
// found, and then saves the three keys over and over, as the program does at its close, until it
// is killed. Save number i writes TapParam=i, then Top=i, then Left=i, so a file left by a kill
// shows how far the save got: (i, i-1, i-1), (i, i, i-1) or (i, i, i).
#include "IniFile.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// The files beside path that a save may leave for a moment: path.<id>.<number>.tmp or .bak.
int LeftOvers(const std::string& path) {
    int count = 0;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((path + ".*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return 0;
    }
    do {
        const std::string name = entry.cFileName;
        if (name.size() > 4 && (name.compare(name.size() - 4, 4, ".tmp") == 0 ||
                                name.compare(name.size() - 4, 4, ".bak") == 0)) {
            ++count;
        }
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return count;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ini_save_loop PATH\n";
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY); // the file's text as it is, line ends included
    const std::string path = argv[1];
    IniFile file(path);
    const int last = file.ReadInteger("Tap", "TapParam", 0);
    std::cout << "read " << last << ' ' << file.ReadInteger("Layout", "Top", 0) << ' '
              << file.ReadInteger("Layout", "Left", 0) << '\n'
              << "leftovers " << LeftOvers(path) << '\n';
    std::string text;
    {
        // Closed before the saves: a file held open without delete sharing cannot be replaced.
        std::ifstream stream(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
    std::cout << "text " << text.size() << '\n' << text << "\nsaving" << std::endl;
    for (int i = last + 1;; ++i) {
        file.WriteInteger("Tap", "TapParam", i);
        file.WriteInteger("Layout", "Top", i);
        file.WriteInteger("Layout", "Left", i);
    }
}
