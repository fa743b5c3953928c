// A stand-alone program for the kill test under Wine (tests/windows/kill_save.sh): it reads the
// three keys of the INI file it is given, as the program does at its start, reports what it
// found and every entry of the file's folder as the read left it, and then saves the three keys
// over and over, as the program does at its close, until it is killed. Save number i writes
// TapParam=i, then Top=i, then Left=i, and reports "saved i" once Left is written, so a file
// left by a kill shows how far the save got: (i, i-1, i-1), (i, i, i-1) or (i, i, i).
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

// Every entry of the folder that holds path, in the order Windows lists them.
std::string FolderEntries(const std::string& path) {
    const std::string folder = path.substr(0, path.find_last_of("\\/") + 1);
    std::string names;
    WIN32_FIND_DATAA entry;
    const HANDLE search = ::FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = entry.cFileName;
        if (name != "." && name != "..") {
            names += ' ' + name;
        }
    } while (::FindNextFileA(search, &entry));
    ::FindClose(search);
    return names;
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
              << "entries" << FolderEntries(path) << '\n';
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
        std::cout << "saved " << i << std::endl;
    }
}
