// The INI file's system layer on Windows: wide-character paths, a replacement made beside the
// file and swapped in with ReplaceFileW (or moved into place with write-through when the file
// is new), tried again while another program holds the file for a moment, and a save cut short
// finished or undone by the next read or save.
#include "IniSystemWindows.h"
#include "IniSystem.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace ini {

WindowsCallTable DefaultWindowsCalls() {
    return {::GetModuleFileNameW, ::WriteFile,   ::FlushFileBuffers,
            ::ReplaceFileW,       ::MoveFileExW, ::Sleep};
}

WindowsCallTable& WindowsCalls() {
    static WindowsCallTable table = DefaultWindowsCalls();
    return table;
}

} // namespace ini

namespace {

std::wstring Widen(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// Closes the handle when the scope ends.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Close(); }
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close() {
        const HANDLE handle = std::exchange(handle_, INVALID_HANDLE_VALUE);
        return handle == INVALID_HANDLE_VALUE || ::CloseHandle(handle);
    }

private:
    HANDLE handle_;
};

std::optional<std::string> ReadAll(const std::wstring& path) {
    // Others may go on reading, writing or replacing it meanwhile; a folder does not open.
    const Handle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid() || ::GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!::ReadFile(file.Get(), buffer, sizeof buffer, &count, nullptr)) {
            return std::nullopt;
        }
        if (count == 0) {
            return text;
        }
        text.append(buffer, count);
    }
}

bool WriteAll(HANDLE file, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
        DWORD written = 0;
        if (!ini::WindowsCalls().writeFile(file, text.data() + done, chunk, &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// The attributes that a replacement takes over from the file it replaces; read-only never gets
// this far, and the others (compressed, encrypted...) are the file system's to keep.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// A save's own files beside the target: <name>.<process id>.<number>.tmp is the new text while it
// is written and until it takes the target's name, <name>.<process id>.<number>.bak the old file
// while ReplaceFileW swaps the two. Windows does not swap them in one step: a save cut short
// between the two renames leaves no file under the target's name, only this pair.
const wchar_t TemporarySuffix[] = L".tmp";
const wchar_t BackupSuffix[] = L".bak";

// A new file beside target that no one else has open, or an invalid handle when the folder
// refuses one. stem receives the name without its suffix.
Handle CreateTemporaryBeside(const std::wstring& target, DWORD attributes, std::wstring& stem) {
    const std::wstring prefix = target + L"." + std::to_wstring(::GetCurrentProcessId()) + L".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        stem = prefix + std::to_wstring(attempt);
        HANDLE file =
            ::CreateFileW((stem + TemporarySuffix).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS) {
            return Handle(file);
        }
    }
    return Handle(INVALID_HANDLE_VALUE);
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MoveInto(const std::wstring& from, const std::wstring& target) {
    return ini::WindowsCalls().moveFileEx(from.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
}

// Conflicts with another program that holds the file for a moment (a virus scanner, the search
// indexer, a sync client reading the file just written), after which trying again helps. A
// replacement that ReplaceFileW could not swap keeps both files under their names (a backup name
// is always given), so trying again is safe there too.
bool Passing(DWORD error) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_ACCESS_DENIED:
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
        return true;
    default:
        return false;
    }
}

enum class Outcome { Saved, Failed, Busy };

Outcome FailedWith(DWORD error) {
    return Passing(error) ? Outcome::Busy : Outcome::Failed;
}

// Puts the flushed replacement stem.tmp in place of target. ReplaceFileW keeps what the old
// file carried beyond its bytes (creation time, security, attributes) and, given a backup name,
// never leaves the old text without a name we know; a new file is moved in with write-through,
// so the move itself is on disk when the call returns. On failure the replacement is removed:
// the key is reported as not saved.
Outcome PutInPlace(const std::wstring& stem, const std::wstring& target, bool exists) {
    const ini::WindowsCallTable& calls = ini::WindowsCalls();
    const std::wstring replacement = stem + TemporarySuffix;
    const std::wstring backup = stem + BackupSuffix;
    if (!exists) {
        if (MoveInto(replacement, target)) {
            return Outcome::Saved;
        }
        const DWORD error = ::GetLastError();
        ::DeleteFileW(replacement.c_str());
        return FailedWith(error);
    }
    if (calls.replaceFile(target.c_str(), replacement.c_str(), backup.c_str(),
                          REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        ::DeleteFileW(backup.c_str());
        return Outcome::Saved;
    }
    DWORD error = ::GetLastError();
    // Half-way (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, and whatever else leaves no file under the
    // target's name): the old text waits under the backup name, the new one under its own.
    if (!Exists(target)) {
        if (MoveInto(replacement, target)) {
            ::DeleteFileW(backup.c_str());
            return Outcome::Saved;
        }
        error = ::GetLastError();
        // When the old file cannot be put back either, its backup stays for the next read or
        // save to put back. Without one (no such failure is documented when a backup name is
        // given) the replacement is the only text left, and stays for them to move in.
        if (!MoveInto(backup, target) && !Exists(backup)) {
            return FailedWith(error);
        }
    }
    ::DeleteFileW(replacement.c_str());
    return FailedWith(error);
}

// Whether process id belongs to another program that runs now, whose save may be under way. A
// process of another user counts as running.
bool RunsElsewhere(DWORD id) {
    if (id == ::GetCurrentProcessId()) {
        return false; // one thread: no save of ours is under way while this runs
    }
    const HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr) {
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    }
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return running;
}

// A file left by a save: its stem, and whether it is the backup of the old text.
struct LeftOver {
    std::wstring stem;
    bool backup;
    FILETIME written;
    ULONGLONG size;
};

bool AllDigits(const std::wstring& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The files beside target that saves of programs no longer running have left: <name>.<process
// id>.<number>.tmp or .bak, and nothing else.
std::vector<LeftOver> LeftOversOf(const std::wstring& target) {
    std::vector<LeftOver> found;
    const std::size_t separator = target.find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
    const std::wstring name = target.substr(folder.size());
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileExW((target + L".*").c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return found;
    }
    do {
        const std::wstring file = entry.cFileName;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || file.size() < 4 ||
            file.compare(0, name.size() + 1, name + L".") != 0) {
            continue;
        }
        const std::wstring suffix = file.substr(file.size() - 4);
        const bool backup = suffix == BackupSuffix;
        if (!backup && suffix != TemporarySuffix) {
            continue;
        }
        const std::wstring middle =
            file.substr(name.size() + 1, file.size() - 4 - name.size() - 1); // "<id>.<number>"
        const std::size_t dot = middle.find(L'.');
        if (dot == std::wstring::npos || !AllDigits(middle.substr(0, dot)) ||
            !AllDigits(middle.substr(dot + 1)) || dot > 9) {
            continue;
        }
        if (RunsElsewhere(static_cast<DWORD>(std::stoul(middle.substr(0, dot))))) {
            continue;
        }
        found.push_back({folder + file.substr(0, file.size() - 4), backup, entry.ftLastWriteTime,
                         (ULONGLONG{entry.nFileSizeHigh} << 32) | entry.nFileSizeLow});
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return found;
}

// Finishes or undoes a save cut short, and removes what saves left behind. With no file under
// the target's name, a replacement whose backup exists is complete (the backup is made only
// after the replacement is flushed), so the newest such replacement is moved in; without one,
// the newest backup is put back. When the chosen file cannot be moved in, everything stays for
// the next try.
void FinishCutShortSaves(const std::wstring& target) {
    const std::vector<LeftOver> leftOvers = LeftOversOf(target);
    if (leftOvers.empty()) {
        return;
    }
    if (!Exists(target)) {
        const auto newest = [&leftOvers](const auto& wanted) {
            const LeftOver* best = nullptr;
            for (const LeftOver& file : leftOvers) {
                if (wanted(file) &&
                    (!best || ::CompareFileTime(&best->written, &file.written) < 0)) {
                    best = &file;
                }
            }
            return best;
        };
        const LeftOver* best = newest([&](const LeftOver& file) {
            return !file.backup &&
                   std::any_of(leftOvers.begin(), leftOvers.end(), [&](const LeftOver& other) {
                       return other.backup && other.stem == file.stem;
                   });
        });
        if (!best) {
            best = newest([](const LeftOver& file) { return file.backup; });
        }
        if (!best) {
            // A lone replacement is a new file's, cut off before it had its name, or the only
            // text a failed swap left. It is moved in unless it is empty: the text is written
            // with one call, so a kill leaves it empty or whole.
            best = newest([](const LeftOver& file) { return !file.backup && file.size > 0; });
        }
        if (best &&
            !MoveInto(best->stem + (best->backup ? BackupSuffix : TemporarySuffix), target)) {
            return; // all of it stays for the next try
        }
    }
    for (const LeftOver& file : leftOvers) {
        ::DeleteFileW((file.stem + (file.backup ? BackupSuffix : TemporarySuffix)).c_str());
    }
}

// One try of a save: read the present text, write the new one beside it, put it in place.
Outcome TrySave(const std::wstring& target,
                const std::function<std::string(const std::string& present)>& update) {
    const DWORD attributes = ::GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND) {
            return FailedWith(error); // no such folder, or one that may not be looked into
        }
    }
    if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return Outcome::Failed;
    }
    std::string present;
    if (exists) {
        auto text = ReadAll(target);
        if (!text) {
            return FailedWith(::GetLastError()); // its content would be lost
        }
        present = std::move(*text);
    }
    const std::string text = update(present);

    std::wstring stem;
    Handle file = CreateTemporaryBeside(target, exists ? attributes & KeptAttributes : 0, stem);
    if (!file.Valid()) {
        return Outcome::Failed;
    }
    if (WriteAll(file.Get(), text) && ini::WindowsCalls().flushFileBuffers(file.Get()) &&
        file.Close()) {
        return PutInPlace(stem, target, exists);
    }
    file.Close();
    ::DeleteFileW((stem + TemporarySuffix).c_str());
    return Outcome::Failed;
}

} // namespace

namespace ini {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const std::wstring target = Widen(path);
    FinishCutShortSaves(target);
    return ReadAll(target);
}

bool UpdateFile(const std::string& path,
                const std::function<std::string(const std::string& present)>& update,
                Patience& patience) {
    const std::wstring target = Widen(path);
    int wait = 5;
    for (;;) {
        FinishCutShortSaves(target);
        const Outcome outcome = TrySave(target, update);
        if (outcome == Outcome::Saved) {
            return true;
        }
        if (outcome == Outcome::Failed || patience.remainingMs <= 0) {
            FinishCutShortSaves(target);
            return false;
        }
        // Short waits first, for a scanner that reads a small file in a few milliseconds.
        wait = std::min({wait * 2, 250, patience.remainingMs});
        WindowsCalls().sleep(static_cast<DWORD>(wait));
        patience.remainingMs -= wait;
    }
}

std::optional<std::string> ExecutableFolder() {
    // Paths may be longer than MAX_PATH; the name is cut short when the buffer is too small.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = WindowsCalls().getModuleFileName(nullptr, buffer.data(), size);
        if (length == 0) {
            return std::nullopt;
        }
        if (length < size) {
            buffer.resize(length);
            break;
        }
        if (buffer.size() >= 32768) {
            return std::nullopt;
        }
        buffer.resize(buffer.size() * 2);
    }
    const std::size_t separator = buffer.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return std::nullopt;
    }
    return Narrow(buffer.substr(0, separator + 1));
}

} // namespace ini
