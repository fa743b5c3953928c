// The INI file's system layer on Windows: long (\\?\) wide-character paths, a replacement made
// beside the file and swapped in with ReplaceFileW (or moved into place with write-through when
// the file is new), the same flushed replacement tried again while another program holds the
// file for a moment, and a save cut short finished or undone by the next read or save.
#define _CRT_RAND_S // rand_s
#include <cstdlib>

#include "IniSystem.h"
#include "IniSystemWindows.h"
#include "SaveFileName.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

unsigned SystemRandom() {
    unsigned value = 0;
    if (::rand_s(&value) != 0) {
        // Never seen; the process id and the clock still make the name unlikely to be taken.
        value = static_cast<unsigned>(::GetTickCount64()) * 2654435761u;
    }
    return value;
}

} // namespace

namespace ini {

WindowsCallTable DefaultWindowsCalls() {
    return {::GetModuleFileNameW, ::WriteFile,   ::FlushFileBuffers,
            ::ReplaceFileW,       ::MoveFileExW, ::Sleep,
            ::GetTickCount64,     ::OpenProcess, SystemRandom};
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

// The full path in the form that every file call takes beyond MAX_PATH (260 characters): a
// save's own names are longer than the file's, so a file that can be read must be saveable too.
std::wstring LongPath(const std::wstring& path) {
    const std::wstring extended = L"\\\\?\\";
    if (path.empty() || path.compare(0, extended.size(), extended) == 0) {
        return path;
    }
    std::wstring full(::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) {
        return path;
    }
    full.resize(length);
    if (full.compare(0, 2, L"\\\\") == 0) {
        return extended + L"UNC\\" + full.substr(2);
    }
    return full.size() >= 3 && full[1] == L':' ? extended + full : full;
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

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MoveInto(const std::wstring& from, const std::wstring& target) {
    return ini::WindowsCalls().moveFileEx(from.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
}

std::uint64_t Ticks(const FILETIME& time) {
    return (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
}

// This process, as a save's file names record it.
ini::Saver Self() {
    static const ini::Saver self = [] {
        FILETIME creation{}, exit{}, kernel{}, user{};
        ::GetProcessTimes(::GetCurrentProcess(), &creation, &exit, &kernel, &user);
        return ini::Saver{::GetCurrentProcessId(), Ticks(creation)};
    }();
    return self;
}

// Whether the process that made a save's file may still be saving. The start time tells a
// process id given to another process since (after a reboot, say) from the saver itself. A
// process of another user does not tell its start time; it is taken for the saver unless the
// saver started before the system did.
bool MayStillRun(const ini::Saver& saver) {
    const ini::Saver self = Self();
    if (saver.process == self.process && saver.started == self.started) {
        return false; // one thread: no save of ours is under way while this runs
    }
    const HANDLE process = ini::WindowsCalls().openProcess(
        PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, saver.process);
    if (process == nullptr) {
        if (::GetLastError() != ERROR_ACCESS_DENIED) {
            return false; // no such process
        }
        FILETIME now{};
        ::GetSystemTimeAsFileTime(&now);
        const std::uint64_t slack = 60ull * 10000000; // a clock set while the system ran
        const std::uint64_t boot = Ticks(now) - ini::WindowsCalls().tickCount() * 10000;
        return saver.started + slack >= boot;
    }
    FILETIME creation{}, exit{}, kernel{}, user{};
    const bool same = ::GetProcessTimes(process, &creation, &exit, &kernel, &user) &&
                      Ticks(creation) == saver.started;
    const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    ::CloseHandle(process);
    return same && running;
}

// A file that a save of ours left beside the target.
struct LeftOver {
    std::wstring path;
    ini::SaveFileName name;
    FILETIME written;
    bool live; // its saver may still be at work
};

std::wstring FolderOf(const std::wstring& target) {
    const std::size_t separator = target.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : target.substr(0, separator + 1);
}

// Our saves' files beside target, and nothing else: a name that does not parse as one of
// ours (ParseSaveFileName) is a person's, however alike.
std::vector<LeftOver> LeftOversOf(const std::wstring& target) {
    std::vector<LeftOver> found;
    const std::wstring folder = FolderOf(target);
    const std::string name = Narrow(target.substr(folder.size()));
    WIN32_FIND_DATAW entry;
    const HANDLE search = ::FindFirstFileExW((target + L".ritmova-save.*").c_str(), FindExInfoBasic,
                                             &entry, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) {
        return found;
    }
    do {
        const auto parsed = ini::ParseSaveFileName(name, Narrow(entry.cFileName));
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !parsed ||
            parsed->suffix.empty()) {
            continue;
        }
        found.push_back(
            {folder + entry.cFileName, *parsed, entry.ftLastWriteTime, MayStillRun(parsed->saver)});
    } while (::FindNextFileW(search, &entry));
    ::FindClose(search);
    return found;
}

// The text of a left-over file when it is a whole one: a replacement whose content matches the
// length and checksum in its name, or a backup, which is the old file renamed whole.
std::optional<std::string> WholeText(const LeftOver& file) {
    auto text = ReadAll(file.path);
    if (text && file.name.suffix == ".tmp" && !ini::IsWholeText(file.name, *text)) {
        return std::nullopt;
    }
    return text;
}

// The newest whole text among the left-overs, with the file that holds it. A replacement is
// newer than the backup of its own save, whatever their times say: the backup is the file that
// the replacement was to replace.
const LeftOver* NewestWhole(const std::vector<LeftOver>& leftOvers, std::string* text) {
    std::vector<const LeftOver*> order;
    for (const LeftOver& file : leftOvers) {
        order.push_back(&file);
    }
    std::sort(order.begin(), order.end(), [](const LeftOver* a, const LeftOver* b) {
        return ::CompareFileTime(&a->written, &b->written) > 0;
    });
    for (const LeftOver* file : order) {
        if (file->name.suffix == ".bak") {
            for (const LeftOver& other : leftOvers) {
                if (other.name.stem == file->name.stem && other.name.suffix == ".tmp") {
                    if (auto whole = WholeText(other)) {
                        *text = std::move(*whole);
                        return &other;
                    }
                }
            }
        }
        if (auto whole = WholeText(*file)) {
            *text = std::move(*whole);
            return file;
        }
    }
    return nullptr;
}

// Finishes or undoes saves cut short. Nothing is deleted before a file stands under the
// target's name: with none, the newest whole left-over is moved in (a replacement beside its
// backup was cut between ReplaceFileW's two renames and is newer than the backup). Then the
// files of savers that no longer run are removed, except keep, the replacement that the
// caller's save still holds ready. When nothing can be moved in (the file is held, may not be
// moved, or belongs to a save that may still run) everything stays; the returned text is what
// reads and saves start from meanwhile.
std::optional<std::string> FinishCutShortSaves(const std::wstring& target,
                                               const std::wstring& keep = {}) {
    std::vector<LeftOver> leftOvers = LeftOversOf(target);
    leftOvers.erase(
        std::remove_if(leftOvers.begin(), leftOvers.end(),
                       [&](const LeftOver& file) { return !keep.empty() && file.path == keep; }),
        leftOvers.end());
    if (leftOvers.empty()) {
        return std::nullopt;
    }
    if (!Exists(target)) {
        std::string text;
        const LeftOver* best = NewestWhole(leftOvers, &text);
        if (best && (best->live || !MoveInto(best->path, target))) {
            return text;
        }
    }
    if (!Exists(target)) {
        return std::nullopt; // nothing whole: torn files stay until a file stands there
    }
    for (const LeftOver& file : leftOvers) {
        if (!file.live) {
            ::DeleteFileW(file.path.c_str());
        }
    }
    return std::nullopt;
}

// The attributes that a replacement takes over from the file it replaces; read-only never gets
// this far, and the others (compressed, encrypted...) are the file system's to keep.
constexpr DWORD KeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                 FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

const wchar_t TemporarySuffix[] = L".tmp";
const wchar_t BackupSuffix[] = L".bak";

// The replacement of one save, written and flushed once and swapped in as often as it takes.
// <stem>.tmp holds the new text until it takes the target's name; <stem>.bak is the old file
// while ReplaceFileW swaps the two (Windows does not swap them in one step: a save cut short
// between the two renames leaves no file under the target's name, only this pair).
struct Replacement {
    std::wstring stem; // empty while there is none
    std::string text;
    std::wstring Temporary() const { return stem + TemporarySuffix; }
    std::wstring Backup() const { return stem + BackupSuffix; }
    void Discard() {
        if (!stem.empty()) {
            ::DeleteFileW(Temporary().c_str());
        }
        Forget();
    }
    void Forget() { stem.clear(); }
};

std::string RandomPart() {
    char text[9];
    std::snprintf(text, sizeof text, "%08x", ini::WindowsCalls().randomNumber());
    return text;
}

// Writes and flushes text to a new file beside target, under a stem whose .tmp and .bak are both
// free, so that the backup a waiting save left is never taken for this one's.
bool WriteReplacement(const std::wstring& target, DWORD attributes, const std::string& text,
                      Replacement& replacement) {
    const std::wstring folder = FolderOf(target);
    const std::string name = Narrow(target.substr(folder.size()));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring stem = folder + Widen(ini::SaveStem(name, Self(), text, RandomPart()));
        if (Exists(stem + BackupSuffix)) {
            continue;
        }
        Handle file(::CreateFileW((stem + TemporarySuffix).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, attributes ? attributes : FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
        if (!file.Valid()) {
            if (::GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return false;
        }
        replacement.stem = stem;
        replacement.text = text;
        if (WriteAll(file.Get(), text) && ini::WindowsCalls().flushFileBuffers(file.Get()) &&
            file.Close()) {
            return true;
        }
        file.Close();
        replacement.Discard();
        return false;
    }
    return false;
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

// Saved; Failed for good; Busy while another program holds a file; Raced when another save
// created the file between our look and our move, to be tried again at once from its text.
enum class Outcome { Saved, Failed, Busy, Raced };

Outcome FailedWith(DWORD error) {
    return Passing(error) ? Outcome::Busy : Outcome::Failed;
}

// Puts the flushed replacement in place of target. ReplaceFileW keeps what the old file carried
// beyond its bytes (creation time, security, attributes) and, given a backup name, never leaves
// the old text without a name we know; a new file is moved in with write-through, so the move
// itself is on disk when the call returns. While the failure may pass, the replacement stays for
// the next try; otherwise it is removed, as the key is reported as not saved.
Outcome PutInPlace(Replacement& replacement, const std::wstring& target, bool exists) {
    const ini::WindowsCallTable& calls = ini::WindowsCalls();
    if (!exists) {
        if (MoveInto(replacement.Temporary(), target)) {
            replacement.Forget();
            return Outcome::Saved;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) {
            return Outcome::Raced; // its text is rebuilt from the other save's file
        }
        if (!Passing(error)) {
            replacement.Discard();
        }
        return FailedWith(error);
    }
    if (calls.replaceFile(target.c_str(), replacement.Temporary().c_str(),
                          replacement.Backup().c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                          nullptr)) {
        ::DeleteFileW(replacement.Backup().c_str());
        replacement.Forget();
        return Outcome::Saved;
    }
    DWORD error = ::GetLastError();
    if (Exists(target)) {
        if (!Passing(error)) {
            replacement.Discard();
        }
        return FailedWith(error);
    }
    // Half-way (ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, and whatever else leaves no file under the
    // target's name): the old text waits under the backup name, the new one under its own.
    if (MoveInto(replacement.Temporary(), target)) {
        ::DeleteFileW(replacement.Backup().c_str());
        replacement.Forget();
        return Outcome::Saved;
    }
    error = ::GetLastError();
    // When the old file cannot be put back either, its backup stays for the next read or save
    // to put back. Without one (no such failure is documented when a backup name is given) the
    // replacement is the only text left, and stays for them to move in.
    if (MoveInto(replacement.Backup(), target) || Exists(replacement.Backup())) {
        replacement.Discard();
    } else {
        replacement.Forget();
    }
    return FailedWith(error);
}

// One try of a save: read the present text, write the new one beside it unless the replacement
// of an earlier try holds it already, put it in place.
Outcome TrySave(const std::wstring& target,
                const std::function<std::string(const std::string& present)>& update,
                const std::optional<std::string>& waiting, Replacement& replacement) {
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
    // Without the file, the text of a cut-short save that could not be moved in: saving from
    // empty would drop the user's values and lines.
    std::string present = exists ? std::string() : waiting.value_or(std::string());
    if (exists) {
        auto text = ReadAll(target);
        if (!text) {
            return FailedWith(::GetLastError()); // its content would be lost
        }
        present = std::move(*text);
    }
    const std::string text = update(present);
    if (replacement.stem.empty() || replacement.text != text) {
        replacement.Discard();
        if (!WriteReplacement(target, exists ? attributes & KeptAttributes : 0, text,
                              replacement)) {
            return Outcome::Failed;
        }
    }
    return PutInPlace(replacement, target, exists);
}

} // namespace

namespace ini {

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const std::wstring target = LongPath(Widen(path));
    const std::optional<std::string> waiting = FinishCutShortSaves(target);
    auto text = ReadAll(target);
    return text || Exists(target) ? text : waiting;
}

bool UpdateFile(const std::string& path,
                const std::function<std::string(const std::string& present)>& update,
                Patience& patience) {
    const std::wstring target = LongPath(Widen(path));
    const WindowsCallTable& calls = WindowsCalls();
    // The budget counts all the time the save takes, writes included, not only its waits.
    ULONGLONG last = calls.tickCount();
    const auto spend = [&] {
        const ULONGLONG now = calls.tickCount();
        patience.remainingMs -= static_cast<int>(std::min<ULONGLONG>(now - last, 1u << 30));
        last = now;
    };
    Replacement replacement;
    int wait = 5;
    int races = 0;
    for (;;) {
        const auto waiting = FinishCutShortSaves(
            target, replacement.stem.empty() ? std::wstring() : replacement.Temporary());
        const Outcome outcome = TrySave(target, update, waiting, replacement);
        spend();
        if (outcome == Outcome::Saved) {
            FinishCutShortSaves(target);
            return true;
        }
        if (outcome == Outcome::Raced && ++races < 10) {
            continue;
        }
        if (outcome != Outcome::Busy || patience.remainingMs <= 0) {
            replacement.Discard();
            FinishCutShortSaves(target);
            return false;
        }
        // Short waits first, for a scanner that reads a small file in a few milliseconds.
        wait = std::min({wait * 2, 250, patience.remainingMs});
        calls.sleep(static_cast<DWORD>(wait));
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
